// SPDX-License-Identifier: GPL-3.0-or-later
// The timed search's evaluation, in hundredths of a man, from the point of
// view of the side given. It knows material (and trading down when ahead),
// the back rank, runaway men, tempo, mobility, the centre, and in endings the
// edges and the double corners. Its weights are named so that the tuning
// script can change them one at a time from the command line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/bitboard.h"

namespace quarnel::engine::strong {

struct EvalWeights {
  int man = 100;
  int king = 135;
  int tradeDown = 60;     // when ahead, per man ahead, scaled by how few pieces are left
  int backRank = 7;       // a man still on its home row while the opponent has no king
  int runaway = 45;       // a man no opposing piece can stop from crowning (less per row to go)
  int tempo = 2;          // per row a man has advanced, grows as the board empties
  int mobility = 3;       // per free step, against the opponent's
  int centre = 4;         // a man on the four central cells of rows 5..8
  int kingCentre = 8;     // a king away from the edge
  int doubleCorner = 25;  // the weaker side's king in a double corner in a king ending
  int chase = 3;          // the stronger side's kings near the weaker side's, per cell

  // "name=value,name=value": the named weights changed; nullopt on an
  // unknown name or a bad number.
  static std::optional<EvalWeights> Parse(std::string_view text);
  static std::optional<EvalWeights> Parse(std::string_view text, EvalWeights base);
  std::string Text() const;
};

inline std::optional<EvalWeights> EvalWeights::Parse(std::string_view text) { return Parse(text, EvalWeights{}); }

// Value of `p` for `side` (1 or 2), the side to move.
int Evaluate(const BitPosition& p, int side, const EvalWeights& w);

}  // namespace quarnel::engine::strong
