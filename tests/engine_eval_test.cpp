// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <set>

#include "board_text.h"
#include "engine/evaluate.h"
#include "engine/perft.h"
#include "engine/position_cache.h"
#include "random_positions.h"
#include "reference_search.h"
#include "rules/perft.h"

namespace {

using namespace quarnel;
using engine::Evaluate;
using quarnel::testing::BoardFromRows;

TEST(Evaluate, MaterialAndKingTerms) {
  EXPECT_EQ(Evaluate(rules::Board::Start(), false), 0.0);

  // 3 men + 2 kings against 4 men + 1 king.
  const rules::Board b =
      BoardFromRows({".x.x.x..", "........", "...X....", "......X.", "...o....", "o.o.o...", ".......O", "........"});
  // The first row string is row 3 and its first character column 3. Side 1's kings on (5,6) and
  // (6,9) average to (5.5, 7.5), and side 2's only king stands on (9,10).
  const double d = std::sqrt((5.5 - 9.0) * (5.5 - 9.0) + (7.5 - 10.0) * (7.5 - 10.0)) / std::sqrt(96.0);
  // A king weighs 1.5 men, so material is (3 + 3.0) - (4 + 1.5) = 0.5. EXPECT_EQ compares doubles
  // exactly, so keep the order of the subtractions: regrouping them can round differently.
  EXPECT_EQ(Evaluate(b, false), 0.5 - 0.02 - 0.001 * d);
  const auto [row, col] = engine::KingCentroid(1, b);
  EXPECT_EQ(row, 5.5);
  EXPECT_EQ(col, 7.5);

  // The king terms need a side-2 king.
  const rules::Board noKing2 =
      BoardFromRows({"........", "........", "...X....", "......X.", "........", "........", "........", "........"});
  EXPECT_EQ(Evaluate(noKing2, false), 3.0);
}

TEST(Evaluate, EndgameTableOnlyInEndgameMode) {
  rules::Board entry1 =
      BoardFromRows({".O......", "........", ".X......", "..X.....", "........", "........", "........", "........"});
  const double d = std::sqrt((5.5 - 3.0) * (5.5 - 3.0) + (4.5 - 4.0) * (4.5 - 4.0)) / std::sqrt(96.0);
  EXPECT_EQ(Evaluate(entry1, false), 3.0 - 1.5 - 0.02 - 0.001 * d);
  // The table value replaces the whole score, king terms included: 99.0 instead of about 1.48.
  EXPECT_EQ(Evaluate(entry1, true), 99.0);
  EXPECT_EQ(engine::LookupEndgame(entry1), std::make_pair(true, 99.0));
  entry1.at(9, 4) = rules::Man1;  // one more man: scored by material
  // The three kings have not moved, yet the extra man makes the lookup miss: an entry matches the
  // whole board, not a part of it.
  EXPECT_FALSE(engine::LookupEndgame(entry1).first);
  EXPECT_EQ(Evaluate(entry1, true), Evaluate(entry1, false));
}

TEST(EndgameTable, SixtySevenDistinctKingEndings) {
  const auto& table = engine::BuildEndgameTable();
  std::set<std::pair<engine::Bits, engine::Bits>> seen;
  for (std::size_t i = 0; i < table.size(); ++i) {
    const auto& e = table[i];
    // The set merges equal pairs, so a repeated ending would leave it short of the count expected
    // below.
    seen.insert({e.kings1, e.kings2});
    const int k1 = std::popcount(e.kings1), k2 = std::popcount(e.kings2);
    // The order of the table matters: indices 0 to 17 hold two kings against one, the rest three
    // against two.
    if (i < 18) {
      EXPECT_EQ(k1, 2) << "entry " << i + 1;
      EXPECT_EQ(k2, 1) << "entry " << i + 1;
    } else {
      EXPECT_EQ(k1, 3) << "entry " << i + 1;
      EXPECT_EQ(k2, 2) << "entry " << i + 1;
    }
    EXPECT_EQ((e.kings1 | e.kings2) & ~engine::kDarkCells, 0u) << "entry " << i + 1;
    EXPECT_EQ(e.kings1 & e.kings2, 0u);
  }
  EXPECT_EQ(seen.size(), 67u);
  // Entry 67 adds a pair of kings to entry 2.
  EXPECT_EQ(table[66].kings1 & table[1].kings1, table[1].kings1);
  // x & y == y means x contains y. With 3 against 2 kings here and 2 against 1 in entry 2, exactly
  // one king per side is new.
  EXPECT_EQ(table[66].kings2 & table[1].kings2, table[1].kings2);
}

TEST(Evaluate, AgreesBitForBitWithTheLiteralEvaluation) {
  for (const auto& pos : quarnel::testing::RandomPositions(400, 2024)) {
    for (bool endgame : {false, true})
      ASSERT_EQ(Evaluate(pos.board, endgame), quarnel::testing::ReferenceSearch::Evaluate(pos.board, endgame));
  }
}

TEST(PositionCache, AnEntryAnswersItsOwnDepthIndexAndDeeperOnly) {
  engine::PositionCache cache;
  const auto p = engine::FromBoard(rules::Board::Start());
  double v = 0;
  EXPECT_FALSE(cache.Lookup(p, 9, v));
  cache.Store(p, 4, 1.5);
  EXPECT_FALSE(cache.Lookup(p, 3, v));
  ASSERT_TRUE(cache.Lookup(p, 4, v));
  EXPECT_EQ(v, 1.5);
  ASSERT_TRUE(cache.Lookup(p, 5, v));
  EXPECT_EQ(v, 1.5);
  // A later, shallower entry answers only where the first does not.
  cache.Store(p, 6, 7.0);
  cache.Store(p, 3, -2.0);
  // All three stored indices (4, 6, 3) are at most 6, and the earliest store wins, not the nearest
  // index or the newest value. Asked for 3, only the last one qualifies.
  ASSERT_TRUE(cache.Lookup(p, 6, v));
  EXPECT_EQ(v, 1.5);
  ASSERT_TRUE(cache.Lookup(p, 3, v));
  EXPECT_EQ(v, -2.0);
  cache.Clear();
  EXPECT_FALSE(cache.Lookup(p, 9, v));
}

TEST(PositionCache, SurvivesGrowthAndKeepsPositionsApart) {
  engine::PositionCache cache;
  const auto positions = quarnel::testing::RandomPositions(3000, 7);
  for (std::size_t i = 0; i < positions.size(); ++i)
    cache.Store(engine::FromBoard(positions[i].board), 5, static_cast<double>(i));
  std::map<std::string, std::size_t> firstStore;  // equal positions keep their first value
  for (std::size_t i = 0; i < positions.size(); ++i) {
    // emplace leaves an existing key alone and returns it, so if boards 3 and 10 were equal, both
    // would have to answer 3.0.
    const std::size_t first = firstStore.emplace(rules::PictureOf(positions[i].board), i).first->second;
    double v = -1;
    ASSERT_TRUE(cache.Lookup(engine::FromBoard(positions[i].board), 5, v));
    EXPECT_EQ(v, static_cast<double>(first));
  }
}

TEST(PositionCache, ABucketTakesNoEntryPastItsLimit) {
  engine::PositionCache cache;
  const auto start = engine::FromBoard(rules::Board::Start());
  // Repeated stores of one position are not merged: each adds an entry, which is how a single
  // position fills its bucket.
  for (std::uint32_t i = 0; i <= engine::PositionCache::kBucketLimit; ++i) cache.Store(start, 5, 0.0);
  EXPECT_EQ(cache.StoredCount(), engine::PositionCache::kBucketLimit + 1);
  auto other = start;
  // The XOR clears the man on (10,3) and sets the empty cell (7,4), so a man moves and none is
  // lost.
  other.men[2] ^= engine::Bit(engine::SquareOf(10, 3)) | engine::Bit(engine::SquareOf(7, 4));
  cache.Store(other, 5, 1.0);  // same piece count: the bucket is full
  double v;
  // Index 9 lies above the stored 5, so a miss here means the entry was refused, not that it was
  // too deep to answer.
  EXPECT_FALSE(cache.Lookup(other, 9, v));
  auto fewer = start;
  fewer.men[2] ^= engine::Bit(engine::SquareOf(10, 3));
  cache.Store(fewer, 5, 1.0);  // another bucket still takes it
  EXPECT_TRUE(cache.Lookup(fewer, 9, v));
}

TEST(Perft, BitboardCounterAgreesWithTheRulesCounter) {
  auto positions = quarnel::testing::RandomPositions(60, 99);
  positions.push_back(rules::Position::Start(2));
  for (const auto& pos : positions) {
    for (int d = 1; d <= 4; ++d)
      ASSERT_EQ(engine::Perft(engine::FromBoard(pos.board), pos.sideToMove, d), rules::Perft(pos, d)) << "depth " << d;
  }
  // The loop only compares the two counters with each other; this fixed count would also expose a
  // mistake they share.
  EXPECT_EQ(engine::Perft(engine::FromBoard(rules::Board::Start()), 2, 8), 845931u);
}

}  // namespace
