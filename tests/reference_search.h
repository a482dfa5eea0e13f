// SPDX-License-Identifier: GPL-3.0-or-later
// A model of the computer's search written as plainly as its rules read:
// whole boards and maps copied per node, the twelve leg kinds tried cell by
// cell, caches kept as arrays of row keys scanned from slot 1. It is slow on
// purpose; the engine must give the same values, the same equal-best root
// legs and the same node counts.
#pragma once

#include <cstdint>
#include <vector>

#include "rules/board.h"
#include "rules/movegen.h"

namespace quarnel::testing {

class ReferenceSearch {
 public:
  struct Result {
    double value = 0;
    std::vector<rules::Move> bestLegs;
    std::uint64_t nodes = 0;
  };

  ReferenceSearch(int itMax, bool cachesOn, bool endgameMode)
      : m_itMax(itMax), m_caches(cachesOn), m_endgameMode(endgameMode) {}

  Result Run(const rules::Board& board, const rules::Movable& movable);

  static double Evaluate(const rules::Board& board, bool endgameMode);

 private:
  struct ScoredMove {
    rules::Move move;
    double value;
  };
  struct HashEntry {
    std::int32_t st[8];
    std::uint8_t it;
    double res;
  };
  struct Bucket {
    std::vector<HashEntry> slots = std::vector<HashEntry>(1);  // slot 0 unused
    std::uint32_t count = 0;
  };

  double SearchMax(rules::Board board, rules::MovableMap map, bool captureDue, int a, bool isRoot, double bound);
  double SearchMin(rules::Board board, rules::MovableMap map, bool captureDue, int a, double bound);
  static void RowKeys(const rules::Board& board, std::int32_t keys[8]);
  static bool Lookup(const Bucket& bucket, const std::int32_t keys[8], int a, double& res);
  static void Store(Bucket& bucket, const std::int32_t keys[8], int a, double res);

  int m_itMax;
  bool m_caches;
  bool m_endgameMode;
  std::uint64_t m_nodes = 0;
  Bucket m_maxCache[25];
  Bucket m_minCache[25];
  std::vector<ScoredMove> m_rootList;
};

}  // namespace quarnel::testing
