// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/rating_tally.h"

#include <array>
#include <bit>
#include <string>

namespace quarnel::server {

namespace {

constexpr std::uint64_t kSignBit = std::uint64_t{1} << 63;
constexpr std::uint64_t kDigitMask = (std::uint64_t{1} << RatingTally::kBitsPerLevel) - 1;
constexpr int kMostRows = 2 * RatingTally::kLevels;

// A prefix at a level as the row stores it: a signed 64-bit number that
// sorts as the prefixes do (only the whole key needs its top bit turned).
std::int64_t NodeOfPrefix(std::uint64_t prefix, int level) {
  return static_cast<std::int64_t>(level == 0 ? prefix ^ kSignBit : prefix);
}

std::string CountAboveSql() {
  std::string parts;
  for (int level = RatingTally::kLevels - 1; level >= 0; --level) {
    if (!parts.empty()) parts += " UNION ALL ";
    parts += "SELECT SUM(players) AS n FROM rating_counts WHERE board = ? AND level = ? AND node BETWEEN ? AND ?";
  }
  return "SELECT COALESCE(SUM(n), 0) FROM (" + parts + ") AS parts";
}

// The statement adding to `rows` rows at once, for 1 to kMostRows rows.
const std::array<std::string, kMostRows + 1>& ChangeSql() {
  static const std::array<std::string, kMostRows + 1> sql = [] {
    std::array<std::string, kMostRows + 1> out;
    for (int rows = 1; rows <= kMostRows; ++rows) {
      std::string s = "INSERT INTO rating_counts (board, level, node, players) VALUES ";
      for (int r = 0; r < rows; ++r) s += r ? ", (?, ?, ?, ?)" : "(?, ?, ?, ?)";
      s += " ON CONFLICT (board, level, node) DO UPDATE SET players = rating_counts.players + excluded.players";
      out[rows] = s;
    }
    return out;
  }();
  return sql;
}

}  // namespace

std::uint64_t RatingTally::Key(double rating) {
  if (rating == 0) rating = 0;  // -0 compares equal to +0
  const auto bits = std::bit_cast<std::uint64_t>(rating);
  return (bits & kSignBit) ? ~bits : bits | kSignBit;
}

std::int64_t RatingTally::Node(std::uint64_t key, int level) {
  return NodeOfPrefix(key >> (level * kBitsPerLevel), level);
}

void RatingTally::Tally(std::map<std::pair<int, std::int64_t>, long long>& rows, double rating) {
  const std::uint64_t key = Key(rating);
  for (int level = 0; level < kLevels; ++level) ++rows[{level, Node(key, level)}];
}

bool RatingTally::Change(int board, std::optional<double> from, double to) {
  std::map<std::pair<int, std::int64_t>, long long> delta;
  const std::uint64_t toKey = Key(to);
  for (int level = kLevels - 1; level >= 0; --level) {
    if (from) --delta[{level, Node(Key(*from), level)}];
    ++delta[{level, Node(toKey, level)}];
  }
  // Rows in one order for every writer, so two instances moving ratings at
  // once never wait on each other in a circle.
  std::vector<QVariant> values;
  for (const auto& [row, n] : delta) {
    if (n == 0) continue;
    values.insert(values.end(), {board, row.first, QVariant::fromValue(row.second), QVariant::fromValue(n)});
  }
  if (values.empty()) return true;
  return m_db.Run(ChangeSql()[values.size() / 4].c_str(), values) != nullptr;
}

std::optional<long long> RatingTally::CountAbove(int board, double rating) {
  static const std::string sql = CountAboveSql();
  const std::uint64_t key = Key(rating);
  std::vector<QVariant> values;
  for (int level = kLevels - 1; level >= 0; --level) {
    const std::uint64_t prefix = key >> (level * kBitsPerLevel);
    values.insert(values.end(), {board, level});
    if ((prefix & kDigitMask) == kDigitMask) {
      // The last under its parent: nothing follows it at this level.
      values.insert(values.end(), {QVariant::fromValue(std::int64_t{1}), QVariant::fromValue(std::int64_t{0})});
    } else {
      values.insert(values.end(), {QVariant::fromValue(NodeOfPrefix(prefix + 1, level)),
                                   QVariant::fromValue(NodeOfPrefix(prefix | kDigitMask, level))});
    }
  }
  QSqlQuery* q = m_db.Run(sql.c_str(), values);
  if (!q || !q->next()) return std::nullopt;
  return q->value(0).toLongLong();
}

std::optional<long long> RatingTally::Count(int board) {
  QSqlQuery* q = m_db.Run("SELECT COALESCE(SUM(players), 0) FROM rating_counts WHERE board = ? AND level = ?",
                          {board, kLevels - 1});
  if (!q || !q->next()) return std::nullopt;
  return q->value(0).toLongLong();
}

}  // namespace quarnel::server
