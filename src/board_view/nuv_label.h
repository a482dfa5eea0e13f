// SPDX-License-Identifier: GPL-3.0-or-later
// TNuvLabel: the program's embossed caption label, used for titles, names,
// clocks and messages. The first half of this header is the label's
// arithmetic in plain C++ (sizes, text origin, emboss colours, the two
// gradients); the widget below only measures text and paints with it.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>
#include <cstdint>

#include "board_view/color_scheme.h"

namespace quarnel::board_view {

// Horizontal placement of unturned text.
enum class TAlign { DLeft, DCenter, DRight };

// Multiply-then-divide of 32-bit integers through a 64-bit product, rounded
// to the nearest integer (halves away from zero). A zero divisor gives -1,
// as the platform's own function does.
int MulDiv(int number, int numerator, int denominator);

// The angle reduced to 0..90 for the size formulas: a for 0..90, 180 - a for
// 90..180, -a for -90..0, a + 180 for -180..-90.
int ReducedAngle(int angle);

// What the label needs to know to place its text, and what it works out.
struct NuvLayoutInput {
  int width = 0;  // current control size
  int height = 0;
  int textWidth = 0;  // measured caption
  int textHeight = 0;
  int angle = 0;  // -180..180
  TAlign align = TAlign::DLeft;
  bool autoSize = false;
};
struct NuvLayout {
  int width = 0;  // control size after the paint's sizing step
  int height = 0;
  int x = 0;  // text origin: top-left of the (turned) text cell
  int y = 0;
  friend bool operator==(const NuvLayout&, const NuvLayout&) = default;
};
NuvLayout NuvLabelLayout(const NuvLayoutInput& in);

// The two emboss colours of a font colour c: dark rnd(2c / 4), light
// rnd((255 - c) * 0.8 + c), per channel.
struct EmbossColors {
  Rgb dark;
  Rgb light;
};
EmbossColors NuvEmbossColors(Rgb font);

// One channel of the vertical gradient at row y of a control H rows high:
// rnd(s - (s - t) / H * y).
int VerticalGradientChannel(int s, int t, int y, int height);

// The plan of an angled gradient: where it starts, its angle c, the number
// of bands n and the band scale s. `active` is false for angles 0, +-90 and
// +-180, where nothing is faded.
enum class GradientCorner { TopLeft, TopRight, BottomRight, BottomLeft };
struct AngledGradientPlan {
  bool active = false;
  GradientCorner corner = GradientCorner::TopLeft;
  int c = 0;          // degrees, 1..89
  double length = 0;  // L = (H / tan c + W) / cos c
  int bands = 0;      // n
  double scale = 1;   // s
};
AngledGradientPlan PlanAngledGradient(int angleGrad, int width, int height);

// Distance of band u's far edge from the start corner along the horizontal
// edge: rnd(s * cos c * (u + 1)).
int BandEdge(const AngledGradientPlan& plan, int u);

// The band (0 .. n - 1) of the pixel (x, y) of a W x H control, or -1 for a
// pixel beyond the last edge. A pixel lies in band u when it is on the start
// corner's side of edge u but not of edge u - 1.
int BandOfPixel(const AngledGradientPlan& plan, int x, int y, int width, int height);

// One channel of a pixel p in band u of n: p + MulDiv(u, end - p, n - 1).
// A pixel of exactly the font colour uses the font colour as p, so both rules
// of the gradient are this one formula.
int AngledGradientChannel(int p, int end, int u, int bands);

// Applies the label's gradient to a picture of the label (what lies under it
// with the embossed caption drawn in): vertical when angleGrad is 0,
// otherwise the angled one. Pixels of exactly the font colour fade from the
// font colour and all others from their own colour, which is one rule: every
// pixel fades from what it is. The picture ends up opaque.
void ApplyNuvGradient(QImage& picture, Rgb colorTo, int angleGrad);

// The embossed caption control. A transparent child widget: it paints its
// caption three times (light and dark copies one pixel apart, then the
// font colour) over whatever lies under it, optionally turned by an angle
// and faded into `ColorTo`. Every setter repaints only when the value changes.
class TNuvLabel : public QWidget {
  Q_OBJECT
 public:
  explicit TNuvLabel(QWidget* parent = nullptr);

  TAlign Align() const { return m_align; }
  void SetAlign(TAlign align);
  int Angle() const { return m_angle; }
  void SetAngle(int angle);  // clamped to -180..180
  int AngleGrad() const { return m_angleGrad; }
  void SetAngleGrad(int angle);  // clamped to -180..180
  QColor ColorTo() const { return m_colorTo; }
  void SetColorTo(const QColor& colour);
  bool AutoSize() const { return m_autoSize; }
  void SetAutoSize(bool on);
  bool Down() const { return m_down; }
  void SetDown(bool on);
  bool Grad() const { return m_grad; }
  void SetGrad(bool on);
  QString Caption() const { return m_caption; }
  void SetCaption(const QString& caption);
  QColor FontColor() const { return m_fontColor; }
  void SetFontColor(const QColor& colour);
  // The font is the widget's own (QWidget::setFont); this also refits the size.
  void SetLabelFont(const QFont& font);

  // The placement the last sizing step worked out (text origin and size).
  NuvLayout Layout() const { return m_layout; }

 signals:
  void Clicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void Refit();
  void Changed();

  TAlign m_align = TAlign::DLeft;
  int m_angle = 0;
  int m_angleGrad = 0;
  QColor m_colorTo = Qt::white;
  bool m_autoSize = false;
  bool m_down = false;
  bool m_grad = false;
  QString m_caption = QStringLiteral("Nuv Label");
  QColor m_fontColor = QColor(128, 128, 128);
  NuvLayout m_layout;
  bool m_pressed = false;
};

}  // namespace quarnel::board_view
