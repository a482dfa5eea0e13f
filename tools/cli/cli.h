// SPDX-License-Identifier: GPL-3.0-or-later
// Shared pieces of the command-line tool: each command is a function taking
// its arguments (without the command name) and returning the exit code.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "rules/board.h"

namespace quarnel::cli {

using Args = std::vector<std::string>;

constexpr int kExitOk = 0;
constexpr int kExitUsage = 2;
// A file that was read and refused.
constexpr int kExitBadInput = 1;

// Prints "quarnel-cli: <message>" on stderr and returns the usage exit code.
int Fail(const std::string& message);

// Parses a whole non-negative decimal number within [lo, hi].
std::optional<long> ParseNumber(const std::string& text, long lo, long hi);

// The start position, or the position of a saved game; prints the reason and
// returns nullopt when the file is refused.
std::optional<rules::Board> BoardFromArg(const std::optional<std::string>& path);

int RunPerft(const Args& args);
int RunShow(const Args& args);
int RunSearch(const Args& args);
int RunBench(const Args& args);
int RunInitData(const Args& args);
int RunCheckLog(const Args& args);
int RunPdn(const Args& args);
int RunImport(const Args& args);
int RunAnalyze(const Args& args);
int RunMatch(const Args& args);
int RunBallots(const Args& args);
int RunEgdb(const Args& args);

}  // namespace quarnel::cli
