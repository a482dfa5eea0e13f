// SPDX-License-Identifier: GPL-3.0-or-later
// The computer's fixed-depth search for side 1: minimax with the cut-off
// rules, position caches and leg order that make its choice reproducible.
// Every rule here is deliberate; changing any of them changes the program's
// play, so the tests compare it with a literal, slow model of the same rules.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/bitboard.h"
#include "engine/position_cache.h"
#include "engine/strong_eval.h"
#include "rules/board.h"
#include "rules/movegen.h"

namespace quarnel::engine {

constexpr double kWindow = 1000.0;       // the root's bound and each node's starting best
constexpr double kNoLegValue = 100.0;    // a side with no leg at an inner node
constexpr double kKnownWinValue = 99.0;  // the timed search's endgame database says won

// Caches are used only at these depth limits.
constexpr bool CachesFor(int itMax) { return itMax >= 9 && itMax <= 11; }

// What the game hands to a search: its own copy of everything.
struct SearchRequest {
  rules::Board board;
  rules::Movable movable;  // side 1's map and flag (cut to one piece mid-capture)
  int itMax = 7;
  bool cachesOn = false;
  bool endgameMode = false;
  std::uint64_t seed = 0;  // chooses among equally good root legs

  // The timed search of the strongest level, the hint and the review
  // instead of the fixed-depth one; none of the fields above but the
  // position and the map apply to it.
  bool timed = false;
  // The side to move in `board` (the timed search only: the fixed-depth
  // search always plays side 1). Legs and values are that side's.
  int side = rules::kSide1;
  std::int64_t timeMs = 1000;    // 0: no limit
  int maxDepth = 0;              // 0: as deep as the time allows
  std::uint64_t nodeLimit = 0;   // 0: none
  bool quickWhenForced = false;  // a single possible turn is answered at once
  strong::EvalWeights weights;
  // The boards earlier in the game with the same side to move, since the
  // last man moved or piece was taken: the timed search counts a return to
  // one as a draw.
  std::vector<rules::Board> earlier;
};

struct SearchResult {
  double value = -kNoLegValue;
  bool hasMove = false;
  rules::Move move;                   // the chosen leg (first jump of a capture)
  std::vector<rules::Move> bestLegs;  // every root leg with the best value, in the order tried
  std::uint64_t nodes = 0;            // every SearchMax and SearchMin call
  bool stopped = false;               // abandoned on request; nothing else is valid

  // Only from the timed search:
  int depth = 0;                               // of its last complete iteration
  int legalTurns = 0;                          // whole turns side 1 could play
  int winPlies = 0;                            // > 0: the game ends in that many turns, `value` tells who wins
  std::vector<std::vector<rules::Move>> line;  // the expected continuation, turn by turn, legs each
};

namespace strong {
class Searcher;
}
namespace egdb {
class Database;
}

// Root progress in percent, reported once per movable piece.
using ProgressFn = std::function<void(int percent)>;

// Runs searches; keeps its caches between them so their memory is reused.
// Not thread-safe: one search at a time per object.
class Searcher {
 public:
  Searcher();
  ~Searcher();
  Searcher(Searcher&&) noexcept;
  Searcher& operator=(Searcher&&) noexcept;

  SearchResult Run(const SearchRequest& request, const ProgressFn& progress = {},
                   const std::atomic<bool>* stop = nullptr);

  // The clock the timed search's budget is measured on (milliseconds from
  // any fixed point); the wall clock unless set.
  void SetTimedClock(std::function<std::int64_t()> clock) { m_timedClock = std::move(clock); }

  const PositionCache& MaxCache() const { return m_maxCache; }
  const PositionCache& MinCache() const { return m_minCache; }

 private:
  struct RootLeg {
    rules::Move move;
    double value;
  };

  SearchResult RunTimed(const SearchRequest& request, const ProgressFn& progress, const std::atomic<bool>* stop);
  double SearchMax(const BitPosition& p, Bits movable, bool captureDue, int a, bool isRoot, double bound);
  double SearchMin(const BitPosition& p, Bits movable, bool captureDue, int a, double bound);
  bool Stopping() const { return m_stop && m_stop->load(std::memory_order_relaxed); }

  int m_itMax = 7;
  bool m_caches = false;
  bool m_endgameMode = false;
  std::uint64_t m_nodes = 0;
  const std::atomic<bool>* m_stop = nullptr;
  const ProgressFn* m_progress = nullptr;
  std::vector<RootLeg> m_rootLegs;
  PositionCache m_maxCache;
  PositionCache m_minCache;
  // The timed search, made at its first use: its table is large.
  std::unique_ptr<strong::Searcher> m_timed;
  std::shared_ptr<const egdb::Database> m_database;  // held while a search uses it
  std::function<std::int64_t()> m_timedClock;
};

}  // namespace quarnel::engine
