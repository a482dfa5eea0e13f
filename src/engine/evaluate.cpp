// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/evaluate.h"

#include <cmath>

namespace quarnel::engine {

namespace {

// Scores a position from side 1's point of view by material, with a fixed value for a list of
// known king endings. The coordinate lists are turned into bit masks once, and InEndgameTable
// compares a position's king masks with them. Evaluate tries that table first when endgameMode is
// set and otherwise leaves the score to Combine, which also rewards side 1 for bringing its kings
// closer when it has more of them. The Board overloads convert with FromBoard and then share the
// bitboard code.
struct Entry {
  std::initializer_list<std::pair<int, int>> kings1;
  std::initializer_list<std::pair<int, int>> kings2;
};

// (row, column) of every king, entries 1..67.
const Entry kEntries[67] = {
    {{{5, 4}, {6, 5}}, {{3, 4}}},
    {{{3, 4}, {6, 5}}, {{3, 6}}},
    {{{3, 4}, {6, 7}}, {{3, 6}}},
    {{{6, 5}, {7, 4}}, {{3, 4}}},
    {{{4, 5}, {5, 6}}, {{4, 3}}},
    {{{4, 3}, {5, 6}}, {{6, 3}}},
    {{{4, 3}, {7, 6}}, {{6, 3}}},
    {{{4, 7}, {5, 6}}, {{4, 3}}},
    {{{7, 8}, {8, 9}}, {{10, 9}}},
    {{{7, 8}, {10, 9}}, {{10, 7}}},
    {{{7, 6}, {10, 9}}, {{10, 7}}},
    {{{6, 9}, {7, 8}}, {{10, 9}}},
    {{{8, 7}, {9, 8}}, {{9, 10}}},
    {{{8, 7}, {9, 10}}, {{7, 10}}},
    {{{6, 7}, {9, 10}}, {{7, 10}}},
    {{{8, 7}, {9, 6}}, {{9, 10}}},
    {{{6, 3}, {8, 5}}, {{3, 4}}},
    {{{5, 4}, {6, 5}}, {{4, 3}}},
    {{{5, 4}, {6, 5}, {7, 8}}, {{3, 4}, {7, 10}}},
    {{{3, 4}, {6, 5}, {7, 8}}, {{3, 6}, {7, 10}}},
    {{{3, 4}, {6, 7}, {7, 8}}, {{3, 6}, {7, 10}}},
    {{{6, 5}, {7, 4}, {7, 8}}, {{3, 4}, {7, 10}}},
    {{{5, 4}, {6, 5}, {8, 7}}, {{3, 4}, {10, 7}}},
    {{{3, 4}, {6, 5}, {8, 7}}, {{3, 6}, {10, 7}}},
    {{{3, 4}, {6, 7}, {8, 7}}, {{3, 6}, {10, 7}}},
    {{{6, 5}, {7, 4}, {8, 7}}, {{3, 4}, {10, 7}}},
    {{{5, 4}, {6, 5}, {8, 5}}, {{3, 4}, {10, 5}}},
    {{{3, 4}, {6, 5}, {8, 5}}, {{3, 6}, {10, 5}}},
    {{{3, 4}, {6, 7}, {8, 5}}, {{3, 6}, {10, 5}}},
    {{{6, 5}, {7, 4}, {8, 5}}, {{3, 4}, {10, 5}}},
    {{{4, 5}, {5, 6}, {7, 8}}, {{4, 3}, {7, 10}}},
    {{{4, 3}, {5, 6}, {7, 8}}, {{6, 3}, {7, 10}}},
    {{{4, 3}, {7, 6}, {7, 8}}, {{6, 3}, {7, 10}}},
    {{{4, 7}, {5, 6}, {7, 8}}, {{4, 3}, {7, 10}}},
    {{{4, 5}, {5, 6}, {8, 7}}, {{4, 3}, {10, 7}}},
    {{{4, 3}, {5, 6}, {8, 7}}, {{6, 3}, {10, 7}}},
    {{{4, 3}, {7, 6}, {8, 7}}, {{6, 3}, {10, 7}}},
    {{{4, 7}, {5, 6}, {8, 7}}, {{4, 3}, {10, 7}}},
    {{{4, 5}, {5, 6}, {8, 5}}, {{4, 3}, {10, 5}}},
    {{{4, 3}, {5, 6}, {8, 5}}, {{6, 3}, {10, 5}}},
    {{{4, 3}, {7, 6}, {8, 5}}, {{6, 3}, {10, 5}}},
    {{{4, 7}, {5, 6}, {8, 5}}, {{4, 3}, {10, 5}}},
    {{{7, 8}, {8, 5}, {8, 9}}, {{8, 3}, {10, 9}}},
    {{{7, 8}, {8, 5}, {10, 9}}, {{8, 3}, {10, 7}}},
    {{{7, 6}, {8, 5}, {10, 9}}, {{8, 3}, {10, 7}}},
    {{{6, 9}, {7, 8}, {8, 5}}, {{8, 3}, {10, 9}}},
    {{{6, 5}, {7, 8}, {8, 9}}, {{6, 3}, {10, 9}}},
    {{{6, 5}, {7, 8}, {10, 9}}, {{6, 3}, {10, 7}}},
    {{{6, 5}, {7, 6}, {10, 9}}, {{6, 3}, {10, 7}}},
    {{{6, 5}, {6, 9}, {7, 8}}, {{6, 3}, {10, 9}}},
    {{{5, 6}, {7, 8}, {8, 9}}, {{3, 6}, {10, 9}}},
    {{{5, 6}, {7, 8}, {10, 9}}, {{3, 6}, {10, 7}}},
    {{{5, 6}, {7, 6}, {10, 9}}, {{3, 6}, {10, 7}}},
    {{{5, 6}, {6, 9}, {7, 8}}, {{3, 6}, {10, 9}}},
    {{{8, 5}, {8, 7}, {9, 8}}, {{8, 3}, {9, 10}}},
    {{{8, 5}, {8, 7}, {9, 10}}, {{7, 10}, {8, 3}}},
    {{{6, 7}, {8, 5}, {9, 10}}, {{7, 10}, {8, 3}}},
    {{{8, 5}, {8, 7}, {9, 6}}, {{8, 3}, {9, 10}}},
    {{{6, 5}, {8, 7}, {9, 8}}, {{6, 3}, {9, 10}}},
    {{{6, 5}, {8, 7}, {9, 10}}, {{6, 3}, {7, 10}}},
    {{{6, 5}, {6, 7}, {9, 10}}, {{6, 3}, {7, 10}}},
    {{{6, 5}, {8, 7}, {9, 6}}, {{6, 3}, {9, 10}}},
    {{{5, 6}, {8, 7}, {9, 8}}, {{3, 6}, {9, 10}}},
    {{{5, 6}, {8, 7}, {9, 10}}, {{3, 6}, {7, 10}}},
    {{{5, 6}, {6, 7}, {9, 10}}, {{3, 6}, {7, 10}}},
    {{{5, 6}, {8, 7}, {9, 6}}, {{3, 6}, {9, 10}}},
    {{{3, 4}, {6, 5}, {7, 8}}, {{3, 6}, {9, 8}}},
};

// The order of the listed cells does not matter, since the result is a set.
Bits MaskOf(std::initializer_list<std::pair<int, int>> cells) {
  Bits b = 0;
  for (auto [r, c] : cells) b |= Bit(SquareOf(r, c));
  return b;
}

// The sums of rows and columns of the kings in `kings`.
void KingSums(Bits kings, int& rows, int& cols) {
  // Both sums are reset here, so callers may pass uninitialised variables; an empty set leaves
  // them at 0.
  rows = cols = 0;
  for (; kings; kings &= kings - 1) {
    const int sq = std::countr_zero(kings);
    rows += RowOf(sq);
    cols += ColOf(sq);
  }
}

// Steps 2..4 of the evaluation from the piece counts and king sums, shared
// by both entry points so they cannot drift apart.
double Combine(int men1, int men2, int kings1, int kings2, Bits k1, Bits k2) {
  // A king weighs one and a half men, and a positive score favours side 1.
  double e = men1 + 1.5 * kings1 - 1.5 * kings2 - men2;
  // Applies only when side 1 has more kings and side 2 has at least one, so both divisions below
  // have a non-zero count.
  if (kings1 > kings2 && kings2 != 0) {
    // With equal king surplus, fewer kings on the board score slightly higher, which favours
    // exchanges.
    e = e - 0.01 * kings1;
    int r1, c1, r2, c2;
    KingSums(k1, r1, c1);
    KingSums(k2, r2, c2);
    const double mr1 = static_cast<double>(r1) / kings1, mc1 = static_cast<double>(c1) / kings1;
    const double mr2 = static_cast<double>(r2) / kings2, mc2 = static_cast<double>(c2) / kings2;
    // Distance between the average king cells of the two sides. Kings on (5,4) and (6,5) against
    // (3,4) average (5.5,4.5), so the distance is the root of 6.5, about 2.55, or 0.26 after
    // scaling. The score becomes 3 - 1.5 - 0.02 - 0.00026, about 1.4797.
    const double d = std::sqrt((mr1 - mr2) * (mr1 - mr2) + (mc1 - mc2) * (mc1 - mc2)) / std::sqrt(96.0);
    e = e - 0.001 * d;
  }
  return e;
}

}  // namespace

const EndgameTable& BuildEndgameTable() {
  // A function-local static is built once, even when several threads ask first, and the returned
  // reference stays valid until program exit.
  static const EndgameTable table = [] {
    EndgameTable t{};
    for (std::size_t i = 0; i < t.size(); ++i) t[i] = {MaskOf(kEntries[i].kings1), MaskOf(kEntries[i].kings2)};
    return t;
  }();
  return table;
}

bool InEndgameTable(const BitPosition& p) {
  // The entries hold kings only, so a single man rules out a match and saves the scan.
  if (p.men[1] | p.men[2]) return false;
  for (const auto& e : BuildEndgameTable())
    if (e.kings1 == p.kings[1] && e.kings2 == p.kings[2]) return true;
  return false;
}

std::pair<bool, double> LookupEndgame(const rules::Board& board) {
  const bool found = InEndgameTable(FromBoard(board));
  // The 0.0 is a filler, not a score; callers must look at the flag first.
  return {found, found ? kEndgameTableValue : 0.0};
}

std::pair<double, double> KingCentroid(int side, const rules::Board& board) {
  int rows, cols;
  const Bits kings = FromBoard(board).kings[side];
  KingSums(kings, rows, cols);
  // The side must have at least one king, because the sums are divided by this count.
  const int n = std::popcount(kings);
  return {static_cast<double>(rows) / n, static_cast<double>(cols) / n};
}

double Evaluate(const BitPosition& p, bool endgameMode) {
  // The table value replaces the material score entirely instead of adding to it.
  if (endgameMode && InEndgameTable(p)) return kEndgameTableValue;
  return Combine(std::popcount(p.men[1]), std::popcount(p.men[2]), std::popcount(p.kings[1]), std::popcount(p.kings[2]),
                 p.kings[1], p.kings[2]);
}

double Evaluate(const rules::Board& board, bool endgameMode) { return Evaluate(FromBoard(board), endgameMode); }

}  // namespace quarnel::engine
