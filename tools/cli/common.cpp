// SPDX-License-Identifier: GPL-3.0-or-later
#include <charconv>
#include <cstdio>

#include "cli.h"
#include "files/saved_game.h"

namespace quarnel::cli {

// Returns the usage exit code so that a command can print its message and leave in one statement.
int Fail(const std::string& message) {
  std::fprintf(stderr, "quarnel-cli: %s\n", message.c_str());
  return kExitUsage;
}

std::optional<long> ParseNumber(const std::string& text, long lo, long hi) {
  long value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // The whole text must be consumed: "12x" stops at the x and is refused, as are "+5", " 5" and a
  // value too large for long.
  if (text.empty() || ec != std::errc() || ptr != end || value < lo || value > hi) return std::nullopt;
  return value;
}

std::optional<rules::Board> BoardFromArg(const std::optional<std::string>& path) {
  if (!path) return rules::Board::Start();
  auto game = files::LoadGame(*path);
  if (!game) {
    // The message is printed here, so callers must not report it again.
    Fail(game.error().Message());
    return std::nullopt;
  }
  return game->board;
}

}  // namespace quarnel::cli
