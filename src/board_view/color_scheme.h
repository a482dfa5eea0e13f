// SPDX-License-Identifier: GPL-3.0-or-later
// The two colour schemes that colour every window, and the vertical
// two-colour gradient that paints the game screen, its panels and every
// dialog. The records and the gradient arithmetic are plain C++; only the
// painter and the QColor conversions touch Qt.
#pragma once

#include <QColor>
#include <cstdint>

class QPainter;

namespace quarnel::board_view {

// One RGB colour; a plain value so the arithmetic can be tested without Qt.
struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The colours of one scheme. Each field names where the colour is used.
struct ColorScheme {
  Rgb labelText;      // caption labels of the main window and dialog titles
  Rgb dialogText;     // ordinary labels in dialogs
  Rgb inputBack;      // lists, radio groups and edit fields in dialogs
  Rgb buttonFace;     // styled buttons: face
  Rgb buttonText;     // styled buttons: font
  Rgb buttonHot;      // styled buttons: face under the pointer
  Rgb buttonHotText;  // styled buttons: font under the pointer
  Rgb buttonLight;    // styled buttons: highlight edge
  Rgb buttonShadow;   // styled buttons: shadow edge
  Rgb hintArrow;      // balloon hint: arrow
  Rgb hintArrowBack;  // balloon hint: arrow background
  Rgb hintBack;       // balloon hint: background
  Rgb hintBorder;     // balloon hint: border and font
  Rgb mainTop;        // game screen gradient, top
  Rgb mainBottom;     // game screen gradient, bottom
  Rgb dialogTop;      // dialog gradient, top
  Rgb dialogBottom;   // dialog gradient, bottom; the options dialog's own colour
};

inline constexpr int kColorSchemeCount = 2;
// Width of the main window's client area: the gradient's default span.
inline constexpr int kMainWindowWidth = 900;

// The constant record of a colour-theme setting: 0 "Dark blue - green",
// 1 "Red-yellow"; any other value gives scheme 0.
const ColorScheme& ColorSchemeAt(int scheme);

// The scheme the windows are coloured with now. It follows the colour-theme
// setting and changes only where that setting does: the main window applies
// it at start-up and when told of a new scheme, and the options dialog
// applies the player's choice to itself at once. Everything else only reads
// it when it paints.
int ActiveColorSchemeIndex();
void SetActiveColorScheme(int scheme);
const ColorScheme& ActiveColorScheme();

// Colour of line i (0 .. n - 1) of a gradient of n lines from `from` to `to`:
// per channel rnd(from - (from - to) / (n - 1) * i), halves to even. The
// first line is exactly `from`, the last exactly `to`; a single line (n = 1)
// is `from`.
Rgb GradientLineColor(Rgb from, Rgb to, int n, int i);

QColor ToQColor(Rgb colour);
Rgb FromQColor(const QColor& colour);

// Paints one-pixel-high lines from x = 0 to x = width at y = top .. bottom - 1
// in the gradient's colours; nothing when bottom <= top. A negative top
// continues a window's gradient inside a child placed at y = -top.
void GradientFill(QPainter& painter, Rgb from, Rgb to, int top, int bottom, int width = kMainWindowWidth);

}  // namespace quarnel::board_view
