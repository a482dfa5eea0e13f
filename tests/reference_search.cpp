// SPDX-License-Identifier: GPL-3.0-or-later
#include "reference_search.h"

#include <cmath>

#include "engine/evaluate.h"
#include "rules/play.h"

namespace quarnel::testing {

using namespace rules;

namespace {

// Compares the 64 cells with each pattern, entries in their order.
bool InTable(const Board& board) {
  for (const auto& entry : engine::BuildEndgameTable()) {
    bool same = true;
    for (int r = 3; r <= 10 && same; ++r)
      for (int c = 3; c <= 10 && same; ++c) {
        // Bit 0 is cell (3, 3) and bit 63 is cell (10, 10); cell (4, 5) is bit 10. The codes built
        // from an entry are 0, 3 and 4, so a board with a man on it never matches.
        const int sq = (r - 3) * 8 + (c - 3);
        const int code = (entry.kings1 >> sq & 1) ? 3 : (entry.kings2 >> sq & 1) ? 4 : 0;
        same = board.at(r, c) == code;
      }
    if (same) return true;
  }
  return false;
}

}  // namespace

// Scores for side 1: a man counts 1 and a king 1.5, and side 2's pieces count the same with a
// minus sign.
double ReferenceSearch::Evaluate(const Board& board, bool endgameMode) {
  int men1 = 0, men2 = 0, kings1 = 0, kings2 = 0;
  for (int r = 3; r <= 10; ++r)
    for (int c = 3; c <= 10; ++c) {
      switch (board.at(r, c)) {
        case 1:
          ++men1;
          break;
        case 2:
          ++men2;
          break;
        case 3:
          ++kings1;
          break;
        case 4:
          ++kings2;
          break;
        default:
          break;
      }
    }
  double e = men1 + 1.5 * kings1 - 1.5 * kings2 - men2;
  // With more kings than side 2, side 1 gains slightly by closing in. Kings at (3, 4) and (3, 6)
  // average (3, 5); against one at (7, 8) the distance is 5, so 1.5 becomes 1.5 - 0.02 - 0.00051,
  // about 1.4795. Both king counts are above zero here, which keeps the averages' divisions valid.
  if (kings1 > kings2 && kings2 != 0) {
    e = e - 0.01 * kings1;
    double r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    for (int r = 3; r <= 10; ++r)
      for (int c = 3; c <= 10; ++c) {
        if (board.at(r, c) == 3) r1 += r, c1 += c;
        if (board.at(r, c) == 4) r2 += r, c2 += c;
      }
    r1 = r1 / kings1, c1 = c1 / kings1, r2 = r2 / kings2, c2 = c2 / kings2;
    const double d = std::sqrt((r1 - r2) * (r1 - r2) + (c1 - c2) * (c1 - c2)) / std::sqrt(96.0);
    e = e - 0.001 * d;
  }
  if (endgameMode && InTable(board)) return engine::kEndgameTableValue;
  return e;
}

// Each row becomes a decimal number with column 3 as its units: cells 0 1 0 2 0 0 0 0 give 2010.
// With codes 0 to 4 different rows get different keys, and the largest, 44444444, fits 32 bits.
void ReferenceSearch::RowKeys(const Board& board, std::int32_t keys[8]) {
  for (int r = 3; r <= 10; ++r) {
    std::int32_t key = 0;
    for (int c = 3; c <= 10; ++c)
      key += static_cast<std::int32_t>(std::lround(board.at(r, c) * std::pow(10.0f, static_cast<float>(c - 3))));
    keys[r - 3] = key;
  }
}

// A smaller stored `a` means more plies were left below that position, so its result also serves a
// later visit. The first match in storing order wins.
bool ReferenceSearch::Lookup(const Bucket& bucket, const std::int32_t keys[8], int a, double& res) {
  for (std::uint32_t i = 1; i <= bucket.count; ++i) {
    const HashEntry& e = bucket.slots[i];
    bool same = true;
    for (int k = 0; k < 8; ++k) same = same && e.st[k] == keys[k];
    if (same && e.it <= a) {
      res = e.res;
      return true;
    }
  }
  return false;
}

void ReferenceSearch::Store(Bucket& bucket, const std::int32_t keys[8], int a, double res) {
  if (bucket.count > 1'000'000) return;
  // Counting before the resize leaves slot 0 unused, which is why Lookup starts at 1.
  bucket.count += 1;
  bucket.slots.resize(bucket.count + 1);
  HashEntry& e = bucket.slots[bucket.count];
  for (int k = 0; k < 8; ++k) e.st[k] = keys[k];
  e.it = static_cast<std::uint8_t>(a);
  e.res = res;
}

ReferenceSearch::Result ReferenceSearch::Run(const Board& board, const Movable& movable) {
  m_nodes = 0;
  m_rootList.clear();
  Result result;
  result.value = SearchMax(board, movable.map, movable.captureDue, 1, true, 1000.0);
  result.nodes = m_nodes;
  // Exact comparison works because the value is copied from this same list. The list stays empty,
  // and so do the best legs, when side 1 has no leg or the limit is reached at the root.
  for (const auto& s : m_rootList)
    if (s.value == result.value) result.bestLegs.push_back(s.move);
  return result;
}

// Side 1 to move. `a` counts turns upwards to m_itMax, where the board is evaluated; `bound` is
// the value above which the caller no longer needs the exact result.
double ReferenceSearch::SearchMax(Board board, MovableMap map, bool captureDue, int a, bool isRoot, double bound) {
  ++m_nodes;
  if (m_itMax <= a) return Evaluate(board, m_endgameMode);
  if (isRoot) {
    for (auto& b : m_maxCache) b = Bucket{};
    for (auto& b : m_minCache) b = Bucket{};
  }
  std::int32_t keys[8];
  RowKeys(board, keys);
  // Equal boards have equal piece counts, so a lookup need scan only one bucket.
  const int bucket = CountPieces(board);
  const bool cacheable = m_caches && 3 <= a && a <= m_itMax - 3;
  double res;
  if (cacheable && Lookup(m_maxCache[bucket], keys, a, res)) return res;
  // The root skips this shortcut, since Run needs its list of legs and not just a value.
  if (!isRoot && m_endgameMode && InTable(board)) return engine::kEndgameTableValue;
  double alpha = -1000.0;
  std::vector<ScoredMove> list;
  bool complete = true;
  for (int r = 3; r <= 10 && complete; ++r)
    for (int c = 3; c <= 10 && complete; ++c) {
      if ((r + c) % 2 == 1) {
        for (int kind = 1; kind <= 12; ++kind) {
          if (map.at(r, c) != 1) continue;
          if (kLegKinds[kind].jump != captureDue) continue;
          if (!IsLegalKind(board, 1, kind, r, c)) continue;
          const Move leg = LegOf(1, kind, r, c);
          Board child = board;
          ApplyLeg(child, leg);
          CrownMen(child);
          double v;
          Movable m1 = FindMovable(1, child);
          // A capture that the same piece can continue is still the same turn: the map is cut to
          // the landing cell and `a` does not grow.
          if (leg.IsJump() && m1.captureDue && m1.map.at(leg.toRow, leg.toCol) == 1) {
            MovableMap cut{};
            cut.at(leg.toRow, leg.toCol) = 1;
            v = SearchMax(child, cut, true, a, false, -alpha);
          } else {
            Movable m2 = FindMovable(2, child);
            v = SearchMin(child, m2.map, m2.captureDue, a + 1, alpha);
          }
          // Listed before the cut is tested, so the leg that causes the cut still counts in the
          // result.
          list.push_back({leg, v});
          if (v > bound) {
            complete = false;
            break;
          }
          alpha = std::max(alpha, v);
        }
      }
    }
  // No legal leg is a loss for side 1, worth -100 at whatever depth it happens.
  double result = -100.0;
  if (!list.empty()) {
    result = list[0].value;
    for (const auto& s : list)
      if (s.value > result) result = s.value;
  }
  if (isRoot) m_rootList = list;
  // After a cut some legs were not tried, so the value is only a limit and must not be stored as
  // the exact result.
  if (cacheable && complete) Store(m_maxCache[bucket], keys, a, result);
  return result;
}

// The mirror of SearchMax for side 2, keeping the lowest value. It meets the endgame table only
// through Evaluate, at the depth limit.
double ReferenceSearch::SearchMin(Board board, MovableMap map, bool captureDue, int a, double bound) {
  ++m_nodes;
  if (m_itMax <= a) return Evaluate(board, m_endgameMode);
  std::int32_t keys[8];
  RowKeys(board, keys);
  const int bucket = CountPieces(board);
  // One turn deeper than SearchMax allows: with m_itMax 8 this stores at 3 to 6, SearchMax at 3 to
  // 5.
  const bool cacheable = m_caches && 3 <= a && a <= m_itMax - 2;
  double res;
  if (cacheable && Lookup(m_minCache[bucket], keys, a, res)) return res;
  double beta = 1000.0;
  std::vector<ScoredMove> list;
  bool complete = true;
  for (int r = 3; r <= 10 && complete; ++r)
    for (int c = 3; c <= 10 && complete; ++c) {
      if ((r + c) % 2 == 1) {
        for (int kind = 1; kind <= 12; ++kind) {
          if (map.at(r, c) != 1) continue;
          if (kLegKinds[kind].jump != captureDue) continue;
          if (!IsLegalKind(board, 2, kind, r, c)) continue;
          const Move leg = LegOf(2, kind, r, c);
          Board child = board;
          ApplyLeg(child, leg);
          CrownMen(child);
          double v;
          Movable m2 = FindMovable(2, child);
          if (leg.IsJump() && m2.captureDue && m2.map.at(leg.toRow, leg.toCol) == 1) {
            MovableMap cut{};
            cut.at(leg.toRow, leg.toCol) = 1;
            v = SearchMin(child, cut, true, a, -beta);
          } else {
            Movable m1 = FindMovable(1, child);
            v = SearchMax(child, m1.map, m1.captureDue, a + 1, false, beta);
          }
          list.push_back({leg, v});
          // If side 1 already has 1 elsewhere and this leg gives 0.5, side 1 will avoid this
          // position, so the other legs do not matter. An equal value does not cut.
          if (v < bound) {
            complete = false;
            break;
          }
          beta = std::min(beta, v);
        }
      }
    }
  double result = 100.0;
  if (!list.empty()) {
    result = list[0].value;
    for (const auto& s : list)
      if (s.value < result) result = s.value;
  }
  if (cacheable && complete) Store(m_minCache[bucket], keys, a, result);
  return result;
}

}  // namespace quarnel::testing
