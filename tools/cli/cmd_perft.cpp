// SPDX-License-Identifier: GPL-3.0-or-later
#include <chrono>
#include <cinttypes>
#include <cstdio>

#include "cli.h"
#include "engine/perft.h"

namespace quarnel::cli {

// perft DEPTH [FILE.orn]: side 2 moves first, as after loading a game.
int RunPerft(const Args& args) {
  if (args.empty() || args.size() > 2) return Fail("usage: quarnel-cli perft DEPTH [FILE.orn]");
  // A nullopt covers both text that is not a number and a number outside 1 to 30, so one message
  // serves for both.
  const auto depth = ParseNumber(args[0], 1, 30);
  if (!depth) return Fail("perft: DEPTH must be a whole number from 1 to 30, not '" + args[0] + "'");
  const auto board = BoardFromArg(args.size() == 2 ? std::optional(args[1]) : std::nullopt);
  // BoardFromArg has already printed why the file failed, so only the exit code is left to return.
  if (!board) return kExitUsage;
  const auto pos = engine::FromBoard(*board);
  // Each depth is counted afresh from the same position, and its time covers that depth alone.
  for (int d = 1; d <= *depth; ++d) {
    const auto start = std::chrono::steady_clock::now();
    const std::uint64_t n = engine::Perft(pos, rules::kSide2, d);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("perft %d = %" PRIu64 "\n", d, n);
    // Timings go to stderr, so stdout holds just the counts and can be compared between runs.
    std::fprintf(stderr, "  (%.1f ms)\n", ms);
  }
  return kExitOk;
}

}  // namespace quarnel::cli
