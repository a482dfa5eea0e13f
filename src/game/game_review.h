// SPDX-License-Identifier: GPL-3.0-or-later
// Stepping through a finished or opened game: the positions one by one,
// the timed search's value and best line for each (searched by a
// ComputerPlayer, off the window's thread in the program, for a time per
// position) and the turns where the value of the side that moved dropped
// most. Positions are searched in the order of the game from the one shown,
// each on the table the previous one left, so values stay steady from
// move to move instead of swinging with the depth.
//
// The position shown is searched first; when its search is done the others
// are searched one after another in the background. Stepping to a position
// whose value is not known cancels the search under way and starts that one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "game/computer_player.h"
#include "rules/game_record.h"

namespace quarnel::game {

// How long each position is searched: a time, a depth, or both (the first
// reached ends the search).
struct ReviewBudget {
  std::int64_t ms = 1000;
  int maxDepth = 0;  // 0: as deep as the time allows
};

class GameReview {
 public:
  // A drop of at least this much (a man is 1) is worth a mark.
  static constexpr double kMarkedDrop = 1.0;
  // At most this many turns are marked.
  static constexpr std::size_t kMarkedTurns = 3;

  // `search` must outlive the review.
  explicit GameReview(ComputerPlayer& search, ReviewBudget budget = {});
  ~GameReview();
  GameReview(const GameReview&) = delete;
  GameReview& operator=(const GameReview&) = delete;

  // Called after every change of the shown position or of a value.
  void SetChanged(std::function<void()> changed) { m_changed = std::move(changed); }

  // Starts the review of `record` at its last position (a game that does
  // not replay through the rules is reviewed up to its first bad turn).
  void Open(const rules::GameRecord& record);
  // Stops every search; the review shows nothing.
  void Close();
  bool IsOpen() const { return !m_positions.empty(); }

  const rules::GameRecord& Record() const { return m_record; }
  // Positions: index 0 the start, index k the position after turn k.
  std::size_t PositionCount() const { return m_positions.size(); }
  std::size_t Current() const { return m_current; }
  const rules::Position& PositionAt(std::size_t index) const { return m_positions.at(index); }

  void First() { GoTo(0); }
  void Back() { GoTo(m_current == 0 ? 0 : m_current - 1); }
  void Forward() { GoTo(m_current + 1); }
  void Last() { GoTo(m_positions.empty() ? 0 : m_positions.size() - 1); }
  void GoTo(std::size_t index);

  // The value of a position from side 2's point of view, once searched.
  std::optional<double> Value(std::size_t index) const { return m_values.at(index); }
  // Plies to the end of a game the search saw to its end from the position
  // (Value() then tells who wins); nullopt otherwise.
  std::optional<int> WinPlies(std::size_t index) const {
    return m_wins.at(index) > 0 ? std::optional<int>(m_wins.at(index)) : std::nullopt;
  }
  // The best continuation from a searched position, turn by turn.
  const std::vector<std::vector<rules::Move>>& BestLine(std::size_t index) const { return m_lines.at(index); }
  // The side to move had a single possible turn there.
  bool Forced(std::size_t index) const { return m_forced.at(index); }
  // The position being searched, if any.
  std::optional<std::size_t> Searching() const { return m_searching; }
  // The turns (1-based: turn k leads to position k) where the mover's value
  // dropped by kMarkedDrop or more, at most kMarkedTurns of the largest, in
  // ascending order. Only turns whose two positions have values count; a
  // forced turn, or the turn the search itself would have played, is never
  // marked.
  std::vector<std::size_t> MarkedTurns() const;

 private:
  void SearchNext();
  void Notify() {
    if (m_changed) m_changed();
  }

  ComputerPlayer& m_search;
  ReviewBudget m_budget;
  std::function<void()> m_changed;
  rules::GameRecord m_record;
  std::vector<rules::Position> m_positions;
  std::vector<std::optional<double>> m_values;
  std::vector<int> m_wins;
  std::vector<bool> m_forced;
  std::vector<std::vector<std::vector<rules::Move>>> m_lines;
  std::size_t m_current = 0;
  std::optional<std::size_t> m_searching;
  // Which Open the running search belongs to, so an answer for another
  // review is dropped.
  unsigned m_generation = 0;
};

}  // namespace quarnel::game
