// SPDX-License-Identifier: GPL-3.0-or-later
#include "board_view/color_scheme.h"

#include <QPainter>
#include <array>

#include "board_view/geometry.h"

namespace quarnel::board_view {

namespace {

constexpr std::array<ColorScheme, kColorSchemeCount> kSchemes = {{
    // 0 "Dark blue - green"
    {
        .labelText = {0, 0, 200},
        .dialogText = {0, 0, 128},
        .inputBack = {200, 200, 255},
        .buttonFace = {0, 128, 255},
        .buttonText = {0, 0, 128},
        .buttonHot = {0, 0, 255},
        .buttonHotText = {0, 255, 0},
        .buttonLight = {0, 255, 255},
        .buttonShadow = {0, 0, 255},
        .hintArrow = {0, 0, 128},
        .hintArrowBack = {150, 150, 255},
        .hintBack = {225, 255, 225},
        .hintBorder = {0, 0, 128},
        .mainTop = {0, 128, 0},
        .mainBottom = {255, 255, 255},
        .dialogTop = {0, 200, 0},
        .dialogBottom = {255, 255, 255},
    },
    // 1 "Red-yellow"
    {
        .labelText = {255, 100, 100},
        .dialogText = {128, 0, 0},
        .inputBack = {255, 200, 200},
        .buttonFace = {255, 128, 128},
        .buttonText = {128, 0, 0},
        .buttonHot = {255, 0, 0},
        .buttonHotText = {255, 255, 0},
        .buttonLight = {255, 192, 192},
        .buttonShadow = {192, 0, 0},
        .hintArrow = {128, 0, 0},
        .hintArrowBack = {255, 125, 125},
        .hintBack = {255, 255, 225},
        .hintBorder = {128, 0, 0},
        .mainTop = {200, 200, 0},
        .mainBottom = {255, 255, 255},
        .dialogTop = {255, 255, 0},
        .dialogBottom = {255, 255, 255},
    },
}};

int g_activeScheme = 0;

int ValidScheme(int scheme) { return scheme >= 0 && scheme < kColorSchemeCount ? scheme : 0; }

std::uint8_t GradientChannel(int from, int to, int n, int i) {
  // A single line would divide by zero: it is the "from" colour.
  if (n <= 1) return static_cast<std::uint8_t>(from);
  const double value = from - static_cast<double>(from - to) / (n - 1) * i;
  return static_cast<std::uint8_t>(Rnd(value));
}

}  // namespace

const ColorScheme& ColorSchemeAt(int scheme) { return kSchemes[static_cast<std::size_t>(ValidScheme(scheme))]; }

int ActiveColorSchemeIndex() { return g_activeScheme; }
void SetActiveColorScheme(int scheme) { g_activeScheme = ValidScheme(scheme); }
const ColorScheme& ActiveColorScheme() { return ColorSchemeAt(g_activeScheme); }

Rgb GradientLineColor(Rgb from, Rgb to, int n, int i) {
  return {GradientChannel(from.r, to.r, n, i), GradientChannel(from.g, to.g, n, i),
          GradientChannel(from.b, to.b, n, i)};
}

QColor ToQColor(Rgb colour) { return QColor(colour.r, colour.g, colour.b); }

Rgb FromQColor(const QColor& colour) {
  const QColor rgb = colour.toRgb();
  return {static_cast<std::uint8_t>(rgb.red()), static_cast<std::uint8_t>(rgb.green()),
          static_cast<std::uint8_t>(rgb.blue())};
}

void GradientFill(QPainter& painter, Rgb from, Rgb to, int top, int bottom, int width) {
  const int n = bottom - top;
  if (n <= 0) return;
  painter.save();
  painter.setPen(Qt::NoPen);
  painter.setRenderHint(QPainter::Antialiasing, false);
  for (int i = 0; i < n; ++i) {
    painter.fillRect(0, top + i, width, 1, ToQColor(GradientLineColor(from, to, n, i)));
  }
  painter.restore();
}

}  // namespace quarnel::board_view
