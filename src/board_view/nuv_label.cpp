// SPDX-License-Identifier: GPL-3.0-or-later
#include "board_view/nuv_label.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>

#include "board_view/fonts.h"
#include "board_view/geometry.h"

namespace quarnel::board_view {

namespace {

// Lays out, paints and fades an embossed caption. Free functions do the arithmetic on plain
// numbers and pictures, and the widget feeds them its measured text. A setter that changes a value
// goes through Changed, where Refit stores the new placement in m_layout and adjusts the widget's
// size before a repaint is requested. The paint reads its text origin from m_layout, so Refit must
// come before any drawing. With the gradient on, the caption is drawn into a picture that
// ApplyNuvGradient fades before it reaches the screen.
double Radians(int degrees) { return degrees * std::numbers::pi / 180.0; }

// Clamps before narrowing, because a bare cast would wrap 256 round to 0.
std::uint8_t Channel(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

}  // namespace

int MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  const std::int64_t product = static_cast<std::int64_t>(number) * numerator;
  const bool negative = (product < 0) != (denominator < 0);
  const std::int64_t p = product < 0 ? -product : product;
  // Widened before the sign change, since the lowest int has no positive counterpart in 32 bits.
  const std::int64_t d = denominator < 0 ? -static_cast<std::int64_t>(denominator) : denominator;
  // Adding half the divisor makes the truncating division round: 5 / 2 gives (5 + 1) / 2 = 3. The
  // sign is put back afterwards, so -5 / 2 gives -3.
  const std::int64_t q = (p + d / 2) / d;
  return static_cast<int>(negative ? -q : q);
}

// Expects -180..180, the range SetAngle clamps to. Both 120 and -120 reduce to 60, so sine and
// cosine of the result are not negative and the size formulas need no sign handling.
int ReducedAngle(int angle) {
  if (angle >= 0 && angle <= 90) return angle;
  if (angle > 90) return 180 - angle;
  if (angle >= -90) return -angle;
  return angle + 180;
}

NuvLayout NuvLabelLayout(const NuvLayoutInput& in) {
  NuvLayout out{in.width, in.height, 0, 0};
  if (in.angle == 0) {
    if (in.autoSize) {
      out.width = in.textWidth + 4;
      out.height = in.textHeight + 4;
    }
    switch (in.align) {
      case TAlign::DLeft:
        out.x = 0;
        break;
      case TAlign::DCenter:
        // The 4 is the same margin that auto-size adds. A 100 pixel text in a 150 pixel label
        // starts at (150 - 104) / 2 = 23; a text wider than the label gets a negative origin and
        // loses both ends.
        out.x = Rnd((out.width - in.textWidth - 4) / 2.0);
        break;
      case TAlign::DRight:
        out.x = out.width - in.textWidth - 4;
        break;
    }
    return out;
  }
  // A turned caption always takes the size of its turned text cell.
  const double w0 = in.textWidth + 4;
  const double h0 = in.textHeight + 4;
  const double a = Radians(ReducedAngle(in.angle));
  const double sinA = std::sin(a);
  const double cosA = std::cos(a);
  // Bounding box of the turned cell. A 100 x 20 text has a 104 x 24 cell, which at 90 degrees
  // becomes 24 wide and 104 high.
  out.height = Rnd(sinA * w0 + cosA * h0);
  out.width = Rnd(cosA * w0 + sinA * h0);
  // The origin is where the cell's top-left corner lands after turning, chosen so that the cell
  // fills the box from 0. For the 104 x 24 cell it is (0, 104) at 90 degrees, (104, 24) at 180 and
  // (24, 0) at -90.
  if (in.angle > 0 && in.angle <= 90) {
    out.x = 0;
    out.y = Rnd(sinA * w0);
  } else if (in.angle > 90) {
    out.x = Rnd(cosA * w0);
    out.y = out.height;
  } else if (in.angle >= -90) {
    out.x = Rnd(sinA * h0);
    out.y = 0;
  } else {
    out.x = out.width;
    out.y = Rnd(cosA * h0);
  }
  return out;
}

EmbossColors NuvEmbossColors(Rgb font) {
  const auto dark = [](int c) { return Channel(Rnd(2.0 * c / 4.0)); };
  // For a channel of 128 the dark copy gets 64 and the light one 229.6 before rounding.
  const auto light = [](int c) { return Channel(Rnd((255 - c) * 0.8 + c)); };
  return {{dark(font.r), dark(font.g), dark(font.b)}, {light(font.r), light(font.g), light(font.b)}};
}

int VerticalGradientChannel(int s, int t, int y, int height) {
  if (height <= 0) return s;
  // The last row is height - 1, so the fade stops one step short of t: from 0 to 100 over 50 rows,
  // row 49 gets 98.
  return Rnd(s - static_cast<double>(s - t) / height * y);
}

// Folds the angle into a start corner and an acute angle c, so one set of formulas serves all four
// directions. For example, 120 becomes TopRight with c = 60.
AngledGradientPlan PlanAngledGradient(int angleGrad, int width, int height) {
  AngledGradientPlan plan;
  if (angleGrad >= 1 && angleGrad <= 89) {
    plan.corner = GradientCorner::TopLeft;
    plan.c = angleGrad;
  } else if (angleGrad >= 91 && angleGrad <= 179) {
    plan.corner = GradientCorner::TopRight;
    plan.c = 180 - angleGrad;
  } else if (angleGrad >= -179 && angleGrad <= -91) {
    plan.corner = GradientCorner::BottomRight;
    plan.c = angleGrad + 180;
  } else if (angleGrad >= -89 && angleGrad <= -1) {
    plan.corner = GradientCorner::BottomLeft;
    plan.c = -angleGrad;
  } else {
    return plan;
  }
  const double c = Radians(plan.c);
  // Multiplied by cos c, this length is the reach along the horizontal edge, height / tan c +
  // width, which takes in the opposite corner. A 100 x 100 label at 45 degrees has length 282.8
  // and reach 200, so it gets 256 bands with scale 1.105.
  plan.length = (height / std::tan(c) + width) / std::cos(c);
  if (plan.length >= 256) {
    plan.bands = 256;
    plan.scale = plan.length / 256;
  } else {
    plan.bands = Rnd(plan.length);
    plan.scale = 1;
  }
  plan.active = plan.bands > 0;
  return plan;
}

// Edges never decrease as u grows, which the search in BandOfPixel relies on. Rounding can make
// neighbours equal, and the later band then holds no pixels.
int BandEdge(const AngledGradientPlan& plan, int u) { return Rnd(plan.scale * std::cos(Radians(plan.c)) * (u + 1)); }

int BandOfPixel(const AngledGradientPlan& plan, int x, int y, int width, int height) {
  if (!plan.active) return -1;
  int px = x;
  int py = y;
  // Mirrors the coordinates so that the start corner becomes (0, 0) whichever corner the plan
  // names.
  if (plan.corner == GradientCorner::TopRight || plan.corner == GradientCorner::BottomRight) px = width - 1 - x;
  if (plan.corner == GradientCorner::BottomRight || plan.corner == GradientCorner::BottomLeft) py = height - 1 - y;
  // Edge u is the line through (v, 0) and (0, v tan c) seen from the corner;
  // a pixel is on the corner's side when px + py / tan c < v.
  const double key = px + py / std::tan(Radians(plan.c));
  int lo = 0;
  int hi = plan.bands - 1;
  if (key >= BandEdge(plan, hi)) return -1;
  // Binary search for the first edge beyond the key. The check above guarantees that one exists.
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (key < BandEdge(plan, mid)) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return lo;
}

int AngledGradientChannel(int p, int end, int u, int bands) {
  // With a single band there is nothing to fade over; the platform's
  // multiply-then-divide would answer -1 for the zero divisor.
  if (bands <= 1) return p;
  // Band 0 keeps p and the last band reaches end exactly: from 100 to 200 over 5 bands, band 2
  // gives 100 + 50 = 150.
  return p + MulDiv(u, end - p, bands - 1);
}

void ApplyNuvGradient(QImage& picture, Rgb colorTo, int angleGrad) {
  // The loops below treat each scan line as an array of QRgb, so the format must be 32-bit and not
  // premultiplied.
  if (picture.format() != QImage::Format_RGB32) picture = picture.convertToFormat(QImage::Format_RGB32);
  const int w = picture.width();
  const int h = picture.height();
  if (angleGrad == 0) {
    for (int y = 0; y < h; ++y) {
      auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
      for (int x = 0; x < w; ++x) {
        const QRgb p = line[x];
        line[x] =
            qRgb(VerticalGradientChannel(qRed(p), colorTo.r, y, h), VerticalGradientChannel(qGreen(p), colorTo.g, y, h),
                 VerticalGradientChannel(qBlue(p), colorTo.b, y, h));
      }
    }
    return;
  }
  const AngledGradientPlan plan = PlanAngledGradient(angleGrad, w, h);
  if (!plan.active) return;
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const int u = BandOfPixel(plan, x, y, w, h);
      if (u < 0) continue;
      const QRgb p = line[x];
      line[x] = qRgb(Channel(AngledGradientChannel(qRed(p), colorTo.r, u, plan.bands)),
                     Channel(AngledGradientChannel(qGreen(p), colorTo.g, u, plan.bands)),
                     Channel(AngledGradientChannel(qBlue(p), colorTo.b, u, plan.bands)));
    }
  }
}

TNuvLabel::TNuvLabel(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_NoSystemBackground);
  setAutoFillBackground(false);
  QWidget::setFont(FontBySize(FontFace::Comic, 30));
  resize(150, 50);
  // Fills m_layout, so that Layout() is valid before the first paint.
  Refit();
}

void TNuvLabel::SetAlign(TAlign align) {
  if (align == m_align) return;
  m_align = align;
  Changed();
}

void TNuvLabel::SetAngle(int angle) {
  // Clamped before the comparison, so asking for 500 when the angle is already 180 counts as no
  // change.
  angle = std::clamp(angle, -180, 180);
  if (angle == m_angle) return;
  m_angle = angle;
  Changed();
}

void TNuvLabel::SetAngleGrad(int angle) {
  angle = std::clamp(angle, -180, 180);
  if (angle == m_angleGrad) return;
  m_angleGrad = angle;
  Changed();
}

void TNuvLabel::SetColorTo(const QColor& colour) {
  if (colour == m_colorTo) return;
  m_colorTo = colour;
  Changed();
}

void TNuvLabel::SetAutoSize(bool on) {
  if (on == m_autoSize) return;
  m_autoSize = on;
  Changed();
}

void TNuvLabel::SetDown(bool on) {
  if (on == m_down) return;
  m_down = on;
  Changed();
}

void TNuvLabel::SetGrad(bool on) {
  if (on == m_grad) return;
  m_grad = on;
  Changed();
}

void TNuvLabel::SetCaption(const QString& caption) {
  if (caption == m_caption) return;
  m_caption = caption;
  Changed();
}

void TNuvLabel::SetFontColor(const QColor& colour) {
  if (colour == m_fontColor) return;
  m_fontColor = colour;
  Changed();
}

void TNuvLabel::SetLabelFont(const QFont& font) {
  if (font == QWidget::font()) return;
  QWidget::setFont(font);  // the FontChange event refits and repaints
}

void TNuvLabel::Changed() {
  Refit();
  update();
}

// The sizing step of the paint, done when something that affects it changes
// so the widget never resizes itself while painting.
void TNuvLabel::Refit() {
  const QFontMetrics metrics(font());
  NuvLayoutInput in;
  in.width = width();
  in.height = height();
  in.textWidth = metrics.horizontalAdvance(m_caption);
  in.textHeight = metrics.height();
  in.angle = m_angle;
  in.align = m_align;
  in.autoSize = m_autoSize;
  m_layout = NuvLabelLayout(in);
  // Settles after one resize: a turned or auto-sized result depends on the text alone, and
  // otherwise the current size comes back unchanged.
  if (m_layout.width != width() || m_layout.height != height()) resize(m_layout.width, m_layout.height);
}

void TNuvLabel::changeEvent(QEvent* event) {
  // Also catches a font inherited from the parent, which never passes through SetLabelFont.
  if (event->type() == QEvent::FontChange) Changed();
  QWidget::changeEvent(event);
}

void TNuvLabel::paintEvent(QPaintEvent*) {
  // Picks up a size set from outside, on which the centred and right-aligned origins depend.
  Refit();
  // The caption is drawn without smoothing: the label clips to the text
  // outline as a pixel region, so every pixel is one of the three colours
  // and the caption's edge stays sharp on any background.
  QFont font = this->font();
  font.setStyleStrategy(QFont::NoAntialias);
  const QFontMetrics metrics(font);
  const Rgb fontRgb = FromQColor(m_fontColor);
  const EmbossColors emboss = NuvEmbossColors(fontRgb);
  // The first copy goes up and to the left. Light there makes the caption look raised, and m_down
  // swaps the two so that it looks sunken.
  const QColor first = ToQColor(m_down ? emboss.dark : emboss.light);
  const QColor second = ToQColor(m_down ? emboss.light : emboss.dark);

  const auto drawCaption = [&](QPainter& p) {
    p.setFont(font);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setRenderHint(QPainter::Antialiasing, false);
    const auto copy = [&](int dx, int dy, const QColor& colour) {
      p.save();
      // Translating before rotating keeps the one-pixel offsets in screen directions, so the light
      // falls from the same side at every angle.
      p.translate(m_layout.x + dx, m_layout.y + dy);
      p.rotate(-m_angle);  // positive angles turn counter-clockwise
      p.setPen(colour);
      // drawText takes a baseline, so the ascent puts the top of the text cell at the origin.
      p.drawText(0, metrics.ascent(), m_caption);
      p.restore();
    };
    copy(-1, -1, first);
    copy(1, 1, second);
    // Drawn last so that it covers the middle of both emboss copies and leaves only their rims.
    copy(0, 0, m_fontColor);
  };

  QPainter painter(this);
  if (!m_grad) {
    drawCaption(painter);
    return;
  }
  // The gradient fades what lies under the label too: take a picture of the
  // parent's own painting under the label, draw the caption into it, fade it.
  QImage picture(size(), QImage::Format_ARGB32_Premultiplied);
  picture.fill(palette().color(QPalette::Window));
  if (QWidget* parent = parentWidget()) {
    // Without DrawChildren the parent does not paint this label again from inside its own paint;
    // sibling widgets are left out of the picture too.
    parent->render(&picture, QPoint(), QRegion(geometry()), QWidget::DrawWindowBackground);
  }
  {
    // The inner block ends this painter before the picture's pixels are converted and rewritten.
    QPainter p(&picture);
    drawCaption(p);
  }
  ApplyNuvGradient(picture, FromQColor(m_colorTo), m_angleGrad);
  painter.drawImage(0, 0, picture);
}

void TNuvLabel::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) m_pressed = true;
  QWidget::mousePressEvent(event);
}

void TNuvLabel::mouseReleaseEvent(QMouseEvent* event) {
  // A click needs a left press on the label and a left release inside it; dragging off before
  // letting go cancels it.
  const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  // Cleared on the release of any button, and before Clicked runs its slots.
  m_pressed = false;
  if (click) emit Clicked();
  QWidget::mouseReleaseEvent(event);
}

}  // namespace quarnel::board_view
