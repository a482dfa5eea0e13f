// SPDX-License-Identifier: GPL-3.0-or-later
// Ordered counts of ratings, kept beside the players so a place costs a few
// index reads whatever the size of the club.
//
// A rating (a double) maps to a 64-bit key that sorts as the ratings do.
// The table rating_counts holds, for each board (the club's members, or one
// tournament list) and each of 16 levels, how many players have a key with a
// given prefix: level k counts the keys by their bits above bit k, in steps
// of four bits. The players above a rating are then the sum, at each level,
// of the up to 15 prefixes that follow the rating's own prefix under the same
// parent: 16 short index ranges. A change of rating touches at most 32 rows.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <utility>

#include "server/database.h"

namespace quarnel::server {

// The board of the club's members; a tournament list uses its own number.
inline constexpr int kMembersBoard = -1;

class RatingTally {
 public:
  static constexpr int kLevels = 16;
  static constexpr int kBitsPerLevel = 4;

  // The key of a rating: sorts as the ratings do; -0 and +0 are one key.
  static std::uint64_t Key(double rating);
  // The row of a key at a level (level 0: the whole key).
  static std::int64_t Node(std::uint64_t key, int level);

  explicit RatingTally(Database& db) : m_db(db) {}

  // Runs inside the caller's transaction. False when a statement fails.
  bool Add(int board, double rating) { return Change(board, {}, rating); }
  // A player's rating moves from `from` to `to` (nothing to change when
  // equal).
  bool Move(int board, double from, double to) { return Change(board, from, to); }

  // How many players of the board have a rating above `rating`.
  std::optional<long long> CountAbove(int board, double rating);
  // How many players the board has.
  std::optional<long long> Count(int board);

  // The rows for a set of ratings, for filling the table from the players
  // already there: (level, node) -> players.
  static void Tally(std::map<std::pair<int, std::int64_t>, long long>& rows, double rating);

 private:
  bool Change(int board, std::optional<double> from, double to);

  Database& m_db;
};

}  // namespace quarnel::server
