// SPDX-License-Identifier: GPL-3.0-or-later
// The fixed positions the engine is measured on, side 1 to move at the
// start of its turn. Rows 3..10 from the top, columns 3..10: '.' empty,
// 'x' man of side 1, 'X' its king, 'o' man of side 2, 'O' its king.
// Changing this list changes every published figure: add, never edit.
#pragma once

#include <array>

namespace quarnel::bench {

struct SuitePosition {
  const char* name;
  std::array<const char*, 8> rows;
};

inline constexpr SuitePosition kSuite[] = {
    {"start", {".x.x.x.x", "x.x.x.x.", ".x.x.x.x", "........", "........", "o.o.o.o.", ".o.o.o.o", "o.o.o.o."}},
    {"opening-a", {".x.x.x.x", "x.x.x.x.", "...x.x.x", "........", ".......o", "x.o.o...", ".o.o.o.o", "o.o.o.o."}},
    {"opening-b", {".x.x.x.x", "x.....x.", ".x.....x", "....x...", ".......x", "o.o.o.o.", ".....o.o", "o.o.o.o."}},
    {"opening-c", {".x.x.x.x", "x.x.x.x.", ".x.x....", "......o.", ".o...o..", "..o.....", ".o.o.o..", "o.o.o.o."}},
    {"middle-capture",
     {".x.x.x.x", "x...x...", ".......x", "....x...", "...x.o..", "o.......", ".o.o.o..", "o.o.o.o."}},
    {"middle-exchange",
     {".x.x.x.x", "x.......", ".x.....x", "..x.x...", ".o......", "..o...o.", ".....o.o", "o.o.o.o."}},
    {"middle-king", {".x.x...x", "x.x.....", ".x...x..", "........", ".....O..", "o...o...", ".o.o.o.o", "o.o.o.o."}},
    {"kings-a", {"........", "O.....x.", "........", "x.......", ".......x", "o.....x.", "...x....", "X......."}},
    {"kings-b", {".....O..", "x.....O.", "........", "..x.....", ".......o", "o...X...", ".o...X..", "........"}},
    {"capture-run", {".......x", "..x.....", "...x.o.x", "x.....o.", "........", "..o.....", ".x......", "o.X...o."}},
    {"capture-choice",
     {".....x.x", "x.x.....", ".x......", "..x.....", ".....x..", "o.o...o.", "...o....", "o.o....."}},
    {"ending-a", {".O.O....", "o.......", "........", "..X.....", "........", "........", "........", "........"}},
    {"ending-b", {".O......", "....O.o.", "........", "........", "........", "........", "........", "o.X....."}},
    {"ending-c", {"...X....", "........", "...O....", "....x...", "........", "........", "........", "........"}},
    {"few-men", {".......x", "....O...", ".....o..", "x.......", ".....o..", "........", ".x...X..", "........"}},
};

}  // namespace quarnel::bench
