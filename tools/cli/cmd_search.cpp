// SPDX-License-Identifier: GPL-3.0-or-later
#include <chrono>
#include <cinttypes>
#include <cstdio>

#include "bench/suite.h"
#include "cli.h"
#include "engine/perft.h"
#include "engine/search.h"
#include "rules/picture.h"

namespace quarnel::cli {

namespace {

// Takes a steady_clock point because that clock never steps backwards, so a change of the system
// time during a search cannot distort the result. The fraction is kept, as short runs may take
// less than a millisecond.
double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

// search ITMAX [FILE.orn] [--seed N] [--endgame] [--nocache]: one root
// search for side 1, printed in lines that scripts can read.
int RunSearch(const Args& args) {
  const char* usage = "usage: quarnel-cli search ITMAX [FILE.orn] [--seed N] [--endgame] [--nocache]";
  if (args.empty()) return Fail(usage);
  const auto itMax = ParseNumber(args[0], 1, 30);
  if (!itMax) return Fail("search: ITMAX must be a whole number from 1 to 30, not '" + args[0] + "'");
  std::optional<std::string> file;
  std::optional<long> seed;
  // The depth decides whether caches start on; --nocache can only turn them off, and no option
  // forces them on.
  bool endgame = false, caches = engine::CachesFor(static_cast<int>(*itMax));
  for (std::size_t i = 1; i < args.size(); ++i) {
    // A --seed with nothing after it fails this test and, since it starts with "--", is not taken
    // for a file either, so it ends in the usage message.
    if (args[i] == "--seed" && i + 1 < args.size()) {
      // The increment consumes the value, so the loop does not see it again as a file name. The
      // upper limit fits a long even where that has 32 bits.
      seed = ParseNumber(args[++i], 0, 0x7fffffffL);
      if (!seed) return Fail("search: --seed takes a whole number, not '" + args[i] + "'");
    } else if (args[i] == "--endgame") {
      endgame = true;
    } else if (args[i] == "--nocache") {
      caches = false;
    } else if (!file && args[i].rfind("--", 0) != 0) {
      // Only the first argument without a leading "--" becomes the file; a second one falls
      // through to the usage message.
      file = args[i];
    } else {
      return Fail(usage);
    }
  }
  // The file is read after all options have been parsed, so a mistyped option is reported first.
  // With no file given this is the start board.
  const auto board = BoardFromArg(file);
  if (!board) return kExitUsage;

  engine::SearchRequest request;
  request.board = *board;
  request.movable = rules::FindMovable(rules::kSide1, *board);
  request.itMax = static_cast<int>(*itMax);
  request.cachesOn = caches;
  request.endgameMode = endgame;
  // Without --seed the clock's tick count is used, so the seed differs between runs; pass --seed
  // to repeat a request exactly.
  request.seed = seed ? static_cast<std::uint64_t>(*seed)
                      : static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  engine::Searcher searcher;
  const auto start = std::chrono::steady_clock::now();
  const auto result = searcher.Run(request);
  const double ms = MillisecondsSince(start);

  // Seventeen significant digits are enough to read a double back unchanged.
  std::printf("value %.17g\n", result.value);
  for (const auto& m : result.bestLegs) std::printf("best %d %d %d %d\n", m.fromRow, m.fromCol, m.toRow, m.toCol);
  // The chosen line is left out when the search reports no move, so a script must not count on it.
  if (result.hasMove)
    std::printf("chosen %d %d %d %d\n", result.move.fromRow, result.move.fromCol, result.move.toRow, result.move.toCol);
  std::printf("nodes %" PRIu64 "\nms %.0f\n", result.nodes, ms);
  return kExitOk;
}

// bench [ITMAX...]: the suite at each depth, then the move generator.
int RunBench(const Args& args) {
  std::vector<int> depths;
  for (const auto& a : args) {
    const auto d = ParseNumber(a, 1, 15);
    if (!d) return Fail("bench: depths are whole numbers from 1 to 15, not '" + a + "'");
    depths.push_back(static_cast<int>(*d));
  }
  // The defaults apply only when no depth was given; any argument replaces the whole list.
  if (depths.empty()) depths = {7, 9, 10, 11};

  // One searcher serves every position and depth, so the cache sizes printed below are read from
  // this same object after each run.
  engine::Searcher searcher;
  for (int itMax : depths) {
    std::printf("ItMax %d%s\n%-16s %12s %10s %10s %10s\n", itMax, engine::CachesFor(itMax) ? " (caches on)" : "",
                "position", "nodes", "ms", "Mnodes/s", "cache MB");
    std::uint64_t totalNodes = 0;
    double totalMs = 0, worstMs = 0;
    for (const auto& entry : bench::kSuite) {
      engine::SearchRequest request;
      // The result is dereferenced directly, so every suite entry must be a picture that parses.
      request.board = *rules::BoardFromPicture(entry.rows);
      request.movable = rules::FindMovable(rules::kSide1, request.board);
      request.itMax = itMax;
      request.cachesOn = engine::CachesFor(itMax);
      const auto start = std::chrono::steady_clock::now();
      const auto result = searcher.Run(request);
      const double ms = MillisecondsSince(start);
      totalNodes += result.nodes;
      totalMs += ms;
      worstMs = std::max(worstMs, ms);
      const double cacheMb =
          static_cast<double>(searcher.MaxCache().MemoryBytes() + searcher.MinCache().MemoryBytes()) / (1 << 20);
      // Nodes per millisecond divided by 1000 gives millions per second: 5,000,000 nodes in 2,000
      // ms is 2,500 per ms, printed as 2.50.
      std::printf("%-16s %12" PRIu64 " %10.1f %10.2f %10.1f\n", entry.name, result.nodes, ms,
                  result.nodes / ms / 1000.0, cacheMb);
    }
    // The total rate comes from the summed nodes and times, so long searches weigh more than they
    // would in an average of the rows.
    std::printf("%-16s %12" PRIu64 " %10.1f %10.2f   (slowest %.1f ms)\n\n", "total", totalNodes, totalMs,
                totalNodes / totalMs / 1000.0, worstMs);
  }

  const auto start = engine::FromBoard(rules::Board::Start());
  for (int d : {9, 11}) {
    const auto t = std::chrono::steady_clock::now();
    const std::uint64_t n = engine::Perft(start, rules::kSide2, d);
    const double ms = MillisecondsSince(t);
    std::printf("perft %d = %" PRIu64 "  %.1f ms  %.1f M turns/s\n", d, n, ms, n / ms / 1000.0);
  }
  return kExitOk;
}

}  // namespace quarnel::cli
