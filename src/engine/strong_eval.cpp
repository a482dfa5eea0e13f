// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/strong_eval.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>

namespace quarnel::engine::strong {

namespace {

constexpr int RowIndex(int sq) { return sq / 8; }
constexpr int ColIndex(int sq) { return sq % 8; }

// The cells ahead of a man that a piece standing in them could reach in
// time to stop it: every dark cell of the rows ahead within as many columns
// as it is rows away.
constexpr std::array<std::array<Bits, 64>, 3> kCone = [] {
  std::array<std::array<Bits, 64>, 3> cone{};
  for (int side = 1; side <= 2; ++side)
    for (int sq = 0; sq < 64; ++sq) {
      Bits b = 0;
      for (int other = 0; other < 64; ++other) {
        const int rows = side == 1 ? RowIndex(other) - RowIndex(sq) : RowIndex(sq) - RowIndex(other);
        const int cols =
            ColIndex(other) > ColIndex(sq) ? ColIndex(other) - ColIndex(sq) : ColIndex(sq) - ColIndex(other);
        if (rows > 0 && cols <= rows + 1) b |= Bit(other);
      }
      cone[side][sq] = b & kDarkCells;
    }
  return cone;
}();

constexpr Bits kHomeRow[3] = {0, kRowFirst, kRowLast};
constexpr Bits kEdge = kRowFirst | kRowLast | kColumnFirst | kColumnLast;
constexpr Bits kCentre = [] {
  Bits b = 0;
  for (int r = 2; r <= 5; ++r)
    for (int c = 2; c <= 5; ++c) b |= Bit(r * 8 + c);
  return b & kDarkCells;
}();
// The two cells of each double corner: rows 3 and 4 at columns 4 and 3, rows
// 10 and 9 at columns 9 and 10.
constexpr Bits kDoubleCorners = Bit(SquareOf(3, 4)) | Bit(SquareOf(4, 3)) | Bit(SquareOf(10, 9)) | Bit(SquareOf(9, 10));

int Distance(int a, int b) {
  const int dr = std::abs(RowIndex(a) - RowIndex(b));
  const int dc = std::abs(ColIndex(a) - ColIndex(b));
  return dr > dc ? dr : dc;
}

int FreeSteps(const BitPosition& p, int side) {
  const Bits empty = p.Empty();
  int n = 0;
  for (int i = 0; i < 4; ++i) {
    const Bits movers = i < 2 ? p.Pieces(side) : p.kings[side];
    n += std::popcount(Shift(movers, kDirs[side].king[i]) & empty);
  }
  return n;
}

// Side 1's view of everything that depends on one side only.
int SideTerms(const BitPosition& p, int side, int pieces, const EvalWeights& w) {
  const int other = 3 - side;
  int v = 0;
  if (!p.kings[other]) v += w.backRank * std::popcount(p.men[side] & kHomeRow[side]);
  v += w.centre * std::popcount(p.men[side] & kCentre);
  v += w.kingCentre * std::popcount(p.kings[side] & ~kEdge);
  const int tempoScale = 1 + (24 - pieces) / 6;
  const Bits opponents = p.Pieces(other);
  // A man never counts for more than half of what crowning adds, or the
  // search would keep it from the crowning row.
  const int manBonusLimit = std::max(0, (w.king - w.man) / 2);
  for (Bits men = p.men[side]; men; men &= men - 1) {
    const int sq = std::countr_zero(men);
    const int advanced = side == 1 ? RowIndex(sq) : 7 - RowIndex(sq);
    int bonus = w.tempo * tempoScale * advanced;
    if (!(kCone[side][sq] & opponents)) bonus += std::max(0, w.runaway - 5 * (7 - advanced));
    v += std::min(bonus, manBonusLimit);
  }
  return v;
}

}  // namespace

int Evaluate(const BitPosition& p, int side, const EvalWeights& w) {
  const int men1 = std::popcount(p.men[1]), men2 = std::popcount(p.men[2]);
  const int kings1 = std::popcount(p.kings[1]), kings2 = std::popcount(p.kings[2]);
  const int pieces = men1 + men2 + kings1 + kings2;
  const int material1 = w.man * men1 + w.king * kings1;
  const int material2 = w.man * men2 + w.king * kings2;
  int v = material1 - material2;
  // Ahead, every exchange brings the win nearer.
  v += (material1 - material2) * w.tradeDown * (24 - pieces) / (24 * 100);
  v += SideTerms(p, 1, pieces, w) - SideTerms(p, 2, pieces, w);
  v += w.mobility * (FreeSteps(p, 1) - FreeSteps(p, 2));

  // Endings where the weaker side has only kings: it runs for a double
  // corner, the stronger side closes in.
  if (material1 != material2 && pieces <= 8) {
    const int strong = material1 > material2 ? 1 : 2;
    const int weak = 3 - strong;
    if (!p.men[weak] && p.kings[strong]) {
      const int sign = strong == 1 ? 1 : -1;
      v -= sign * w.doubleCorner * std::popcount(p.kings[weak] & kDoubleCorners);
      v -= sign * w.kingCentre * std::popcount(p.kings[weak] & ~kEdge);
      int distance = 0;
      for (Bits k = p.kings[strong]; k; k &= k - 1)
        for (Bits o = p.kings[weak]; o; o &= o - 1) distance += Distance(std::countr_zero(k), std::countr_zero(o));
      v -= sign * w.chase * distance;
    }
  }
  return side == 1 ? v : -v;
}

namespace {

struct NamedWeight {
  const char* name;
  int EvalWeights::*field;
};

constexpr NamedWeight kNamed[] = {
    {"man", &EvalWeights::man},
    {"king", &EvalWeights::king},
    {"tradeDown", &EvalWeights::tradeDown},
    {"backRank", &EvalWeights::backRank},
    {"runaway", &EvalWeights::runaway},
    {"tempo", &EvalWeights::tempo},
    {"mobility", &EvalWeights::mobility},
    {"centre", &EvalWeights::centre},
    {"kingCentre", &EvalWeights::kingCentre},
    {"doubleCorner", &EvalWeights::doubleCorner},
    {"chase", &EvalWeights::chase},
};

}  // namespace

std::optional<EvalWeights> EvalWeights::Parse(std::string_view text, EvalWeights base) {
  while (!text.empty()) {
    const auto comma = text.find(',');
    const std::string_view item = text.substr(0, comma);
    text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
    const auto eq = item.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    const std::string_view name = item.substr(0, eq), number = item.substr(eq + 1);
    int value = 0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (ec != std::errc{} || end != number.data() + number.size() || value < -1000 || value > 1000) return std::nullopt;
    bool known = false;
    for (const auto& n : kNamed)
      if (name == n.name) {
        base.*(n.field) = value;
        known = true;
      }
    if (!known) return std::nullopt;
  }
  return base;
}

std::string EvalWeights::Text() const {
  std::string out;
  for (const auto& n : kNamed) {
    if (!out.empty()) out += ',';
    out += n.name;
    out += '=';
    out += std::to_string(this->*(n.field));
  }
  return out;
}

}  // namespace quarnel::engine::strong
