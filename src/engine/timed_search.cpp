// SPDX-License-Identifier: GPL-3.0-or-later
// The timed search answering the game's questions in the game's terms: legs
// in rows and columns, values in men for the side to move.
#include "engine/egdb.h"
#include "engine/search.h"
#include "engine/strong_search.h"

namespace quarnel::engine {

// Defaulted here, where strong::Searcher is a complete type, as destroying the object that
// `m_timed` owns requires.
Searcher::Searcher() = default;
Searcher::~Searcher() = default;
Searcher::Searcher(Searcher&&) noexcept = default;
Searcher& Searcher::operator=(Searcher&&) noexcept = default;

namespace {

// Pairs neighbouring squares of the path: squares a, b, c give the legs a-b and b-c.
std::vector<rules::Move> LegsOf(const strong::Turn& t) {
  std::vector<rules::Move> legs;
  for (int i = 1; i < t.length; ++i)
    legs.push_back({RowOf(t.path[i - 1]), ColOf(t.path[i - 1]), RowOf(t.path[i]), ColOf(t.path[i])});
  return legs;
}

}  // namespace

SearchResult Searcher::RunTimed(const SearchRequest& request, const ProgressFn& progress,
                                const std::atomic<bool>* stop) {
  // Created on first use and then kept, so its table carries over between calls. Clock, weights
  // and database are set again for every request.
  if (!m_timed) m_timed = std::make_unique<strong::Searcher>();
  m_timed->SetClock(m_timedClock ? m_timedClock : strong::Clock(strong::SteadyMilliseconds));
  m_timed->SetWeights(request.weights);
  // The searcher gets only a raw pointer, so `m_database` holds on to the database while it is in
  // use.
  m_database = egdb::Shared();
  m_timed->SetDatabase(m_database.get());
  strong::Request r;
  r.position = FromBoard(request.board);
  r.side = request.side == rules::kSide2 ? rules::kSide2 : rules::kSide1;
  r.movable = FromMap(request.movable.map);
  r.captureDue = request.movable.captureDue;
  r.timeMs = request.timeMs;
  r.maxDepth = request.maxDepth;
  r.nodeLimit = request.nodeLimit;
  r.quickWhenForced = request.quickWhenForced;
  // A key includes the side to move, so `r.side` must be settled before this loop.
  for (const auto& board : request.earlier) r.earlier.push_back(strong::Searcher::Key(FromBoard(board), r.side));
  if (progress) progress(0);
  const strong::Result found = m_timed->Run(r, stop);
  if (progress) progress(100);

  SearchResult result;
  result.nodes = found.nodes;
  result.depth = found.depth;
  result.legalTurns = found.legalTurns;
  result.stopped = found.stopped;
  if (!found.hasMove) {
    result.value = -kNoLegValue;
    return result;
  }
  result.hasMove = true;
  for (const auto& t : found.line) result.line.push_back(LegsOf(t));
  // Safe to take the front twice: the line starts with the best turn, and a turn has at least two
  // squares, hence one leg.
  result.move = result.line.front().front();
  result.bestLegs = {result.move};
  // Must be tested before the database range, which win scores also satisfy. A score of 29995
  // gives winPlies 5.
  if (strong::IsWinScore(found.score)) {
    result.winPlies = strong::PliesToEnd(found.score);
    result.value = found.score > 0 ? kNoLegValue : -kNoLegValue;
  } else if (found.score >= strong::kKnownWin / 2 || found.score <= -strong::kKnownWin / 2) {
    // The endgame database's verdict: a win, with no count of moves.
    result.value = found.score > 0 ? kKnownWinValue : -kKnownWinValue;
  } else {
    // Hundredths become men: 150 gives 1.5.
    result.value = found.score / 100.0;
  }
  return result;
}

}  // namespace quarnel::engine
