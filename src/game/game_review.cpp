// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/game_review.h"

#include <algorithm>

#include "engine/search.h"
#include "game/side_search.h"

namespace quarnel::game {

// Replays a game record into one position per turn and fills vectors, indexed like the positions,
// with what a timed search says of each. One search runs at a time: SearchNext picks a position
// without a value, and the search's callback stores the answer and calls SearchNext again.
// m_searching holds the index under way, and m_generation tells a callback whether its answer is
// still wanted. Open and GoTo set this chain going, Close ends it, and MarkedTurns works from
// whatever values are there so far.
GameReview::GameReview(ComputerPlayer& search, ReviewBudget budget) : m_search(search), m_budget(budget) {}

GameReview::~GameReview() {
  if (m_searching) m_search.Cancel();
}

void GameReview::Open(const rules::GameRecord& record) {
  Close();
  m_record = record;
  rules::Position pos = record.StartPosition();
  m_positions.push_back(pos);
  for (const auto& turn : record.turns) {
    if (!rules::PlayTurn(pos, turn)) break;
    m_positions.push_back(pos);
  }
  // Drops the turns that did not replay, so turns[k - 1] leads to position k for every k. The
  // start position is already in, so the subtraction cannot wrap.
  m_record.turns.resize(m_positions.size() - 1);
  m_values.assign(m_positions.size(), std::nullopt);
  m_wins.assign(m_positions.size(), 0);
  m_forced.assign(m_positions.size(), false);
  m_lines.assign(m_positions.size(), {});
  m_current = m_positions.size() - 1;
  SearchNext();
  Notify();
}

void GameReview::Close() {
  if (m_searching) m_search.Cancel();
  m_searching.reset();
  ++m_generation;
  m_positions.clear();
  m_values.clear();
  m_wins.clear();
  m_forced.clear();
  m_lines.clear();
  m_current = 0;
}

void GameReview::GoTo(std::size_t index) {
  if (m_positions.empty()) return;
  index = std::min(index, m_positions.size() - 1);
  if (index == m_current) return;
  m_current = index;
  // The player moved on: the position now shown comes first.
  if (m_searching && *m_searching != m_current && !m_values[m_current]) {
    m_search.Cancel();
    m_searching.reset();
    // The index alone would not tell a late answer of the cancelled search from a new search of
    // the same position.
    ++m_generation;
  }
  SearchNext();
  Notify();
}

void GameReview::SearchNext() {
  if (m_searching || m_positions.empty()) return;
  // The shown position, then the rest from there on, then from the start.
  std::optional<std::size_t> next;
  for (std::size_t k = 0; k < m_positions.size() && !next; ++k) {
    // With 5 positions and 3 shown, the order is 3, 4, 0, 1, 2.
    const std::size_t i = (m_current + k) % m_positions.size();
    if (!m_values[i]) next = i;
  }
  if (!next) return;
  const std::size_t index = *next;
  const rules::Position& pos = m_positions[index];
  if (pos.movable.map.Count() == 0) {
    // Nothing to play: the side to move has lost, no search needed.
    m_values[index] = pos.sideToMove == rules::kSide2 ? -engine::kNoLegValue : engine::kNoLegValue;
    // The value just stored keeps this index from being picked again, so the recursion ends.
    SearchNext();
    return;
  }
  m_searching = index;
  const unsigned generation = m_generation;
  m_search.Think(TimedSearchFor(pos, m_budget.ms, m_budget.maxDepth), {},
                 [this, index, generation](const engine::SearchResult& result) {
                   if (generation != m_generation || !m_searching || *m_searching != index) return;
                   m_searching.reset();
                   // The position stays without a value, so a later SearchNext can pick it again.
                   if (result.stopped) return;
                   m_values[index] = ValueForSide2(m_positions[index], result);
                   m_wins[index] = result.winPlies;
                   m_forced[index] = result.legalTurns == 1;
                   m_lines[index] = result.line;
                   SearchNext();
                   Notify();
                 });
}

std::vector<std::size_t> GameReview::MarkedTurns() const {
  std::vector<std::pair<double, std::size_t>> drops;
  for (std::size_t k = 1; k < m_positions.size(); ++k) {
    if (!m_values[k - 1] || !m_values[k]) continue;
    // No choice, no mistake; and the search's own choice is no mistake either.
    if (m_forced[k - 1]) continue;
    const auto& best = m_lines[k - 1];
    if (!best.empty() && best.front() == m_record.turns[k - 1].legs) continue;
    const double change = *m_values[k] - *m_values[k - 1];  // side 2's gain
    // If side 2's own turn takes the value from 0.5 to -1, change is -1.5 and drop 1.5; for side 1
    // the same change is a gain.
    const double drop = m_record.turns[k - 1].side == rules::kSide2 ? -change : change;
    if (drop >= kMarkedDrop) drops.emplace_back(drop, k);
  }
  // Stable, so of equal drops the earlier turn survives the cut.
  std::stable_sort(drops.begin(), drops.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  if (drops.size() > kMarkedTurns) drops.resize(kMarkedTurns);
  std::vector<std::size_t> turns;
  for (const auto& d : drops) turns.push_back(d.second);
  std::sort(turns.begin(), turns.end());
  return turns;
}

}  // namespace quarnel::game
