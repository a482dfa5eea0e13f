// SPDX-License-Identifier: GPL-3.0-or-later
// The timed search behind the strongest level, the hint and the review:
// iterative deepening within a time budget, alpha-beta with a principal
// variation, a transposition table on Zobrist keys that lives from one
// search to the next, move ordering (the table's move, two killers per ply,
// history), capture extensions and a capture-only quiescence. It knows
// nothing of the fixed-depth search of the four classic levels and leaves it
// alone.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/bitboard.h"
#include "engine/egdb.h"
#include "engine/strong_eval.h"
#include "engine/strong_moves.h"

namespace quarnel::engine::strong {

constexpr int kWin = 30000;  // a won position; less one per ply to the win
constexpr int kWinBound = kWin - 1000;
constexpr int kMaxPly = 120;
// A win or loss the endgame database knows, not yet seen to its end; the
// evaluation is added so that the stronger side makes progress.
constexpr int kKnownWin = 20000;

constexpr bool IsWinScore(int score) { return score >= kWinBound || score <= -kWinBound; }
// Plies to the end of the game for a win score (positive: the side to move wins).
constexpr int PliesToEnd(int score) { return score > 0 ? kWin - score : kWin + score; }

// Milliseconds from any fixed point; tests give a clock of their own.
using Clock = std::function<std::int64_t()>;
std::int64_t SteadyMilliseconds();
// The processor time the calling thread has used: a budget measured on it
// does not shrink when other programs share the machine (matches use it).
std::int64_t ThreadCpuMilliseconds();

struct Request {
  BitPosition position;
  int side = 1;      // the side to move
  Bits movable = 0;  // its pieces that may move (one, mid-capture)
  bool captureDue = false;
  std::int64_t timeMs = 0;       // 0: no time limit
  int maxDepth = 0;              // 0: as deep as time allows (up to kMaxPly)
  std::uint64_t nodeLimit = 0;   // 0: none
  bool quickWhenForced = false;  // one legal turn: answer after the first iteration
  // Keys of the positions earlier in the game since the last man moved or
  // piece was taken: a line that comes back to one of them is a draw, so a
  // winning side makes progress instead of going round.
  std::vector<std::uint64_t> earlier;
};

struct Result {
  bool hasMove = false;
  Turn best;
  int score = 0;  // hundredths of a man, for the side to move
  int depth = 0;  // of the last iteration completed
  std::uint64_t nodes = 0;
  int legalTurns = 0;
  std::vector<Turn> line;  // the principal variation, `best` first
  bool stopped = false;    // stopped from outside before any iteration completed
};

class Searcher {
 public:
  explicit Searcher(int tableBits = 20);

  void SetWeights(const EvalWeights& w) { m_weights = w; }
  const EvalWeights& Weights() const { return m_weights; }
  void SetClock(Clock clock) { m_clock = std::move(clock); }
  // The endgame database to consult below the root; null for none. It must
  // outlive the searches.
  void SetDatabase(const egdb::Database* db) { m_db = db; }
  // Forgets every stored position (a new game, or a test that needs it).
  void Clear();

  Result Run(const Request& request, const std::atomic<bool>* stop = nullptr);

  // The key of a position with `side` to move.
  static std::uint64_t Key(const BitPosition& p, int side);

  // What the table holds for a position, for the tests of its consistency.
  struct Probe {
    bool found = false;
    int depth = 0;
    int score = 0;
    int bound = 0;  // 1 upper, 2 lower, 3 exact
  };
  Probe Lookup(const BitPosition& p, int side) const;

 private:
  struct Entry {
    std::uint64_t key = 0;
    std::int16_t score = 0;
    std::int8_t depth = -1;
    std::uint8_t bound = 0;
    std::uint8_t from = 0, to = 0;
    std::uint8_t age = 0;
  };

  int Search(const BitPosition& p, int side, int depth, int alpha, int beta, int ply, bool reversible);
  void Order(TurnList& list, int side, int ply, int hashFrom, int hashTo, int* scores) const;
  void Store(std::uint64_t key, int depth, int score, int bound, int ply, const Turn* best);
  bool TimeUp();
  std::vector<Turn> LineFrom(const BitPosition& p, int side, const Turn& first);

  EvalWeights m_weights;
  Clock m_clock;
  const egdb::Database* m_db = nullptr;
  std::vector<Entry> m_table;
  std::uint64_t m_mask = 0;
  std::uint8_t m_age = 0;
  std::vector<TurnList> m_lists;  // one per ply, so deep lines need no stack
  std::uint64_t m_pathKeys[kMaxPly + 2] = {};
  bool m_pathReversible[kMaxPly + 2] = {};
  bool m_pathQuiet[kMaxPly + 2] = {};  // nothing but king moves since the root
  std::vector<std::uint64_t> m_earlier;
  BitPosition m_root;
  bool m_rootKnown = false;  // the database holds the root's material
  std::uint16_t m_killers[kMaxPly + 2][2] = {};
  int m_history[3][64][64] = {};

  const std::atomic<bool>* m_stop = nullptr;
  std::int64_t m_deadline = 0;
  std::uint64_t m_nodeLimit = 0;
  std::uint64_t m_nodes = 0;
  bool m_abort = false;
};

}  // namespace quarnel::engine::strong
