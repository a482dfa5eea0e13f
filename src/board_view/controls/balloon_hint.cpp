// SPDX-License-Identifier: GPL-3.0-or-later
#include "board_view/controls/balloon_hint.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <algorithm>

#include "board_view/fonts.h"

namespace quarnel::board_view {

namespace {

// Shows text in a frameless balloon whose arrow touches a given screen point, and puts the tool
// tips of watched widgets into it. Watch registers root widgets and hooks the application's
// events; the event filter then turns tool tip requests inside those roots into ShowHint calls and
// hides the balloon on leave, press, wheel or key. ShowHint measures the text, chooses side and
// position and leaves the arrow's place in m_arrowUp and m_arrowX, from which paintEvent draws.
constexpr int kPadding = 8;
constexpr int kArrowHeight = 12;
constexpr int kArrowHalfWidth = 8;
constexpr int kRadius = 8;
constexpr int kMaxTextWidth = 320;
constexpr int kFontHeight = 16;

}  // namespace

BalloonHint::BalloonHint(QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  // Without this the corners around the rounded body and the space beside the arrow would not be
  // see-through.
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  SetCharset(kEastEuropeCharset);
  ApplyScheme(ColorSchemeAt(0));
  m_hideTimer.setSingleShot(true);
  connect(&m_hideTimer, &QTimer::timeout, this, &BalloonHint::HideHint);
}

void BalloonHint::SetCharset(int charset) {
  setFont(FontByHeight(FontFace::Comic, kFontHeight, false, false, charset));
}

void BalloonHint::SetColors(const QColor& arrow, const QColor& arrowBack, const QColor& back, const QColor& border) {
  m_arrow = arrow;
  m_arrowBack = arrowBack;
  m_back = back;
  m_border = border;
  // Resets the text colour as well, so SetTextColor has to be called after SetColors or
  // ApplyScheme to last.
  m_text = border;
  update();
}

void BalloonHint::SetTextColor(const QColor& colour) {
  m_text = colour;
  update();
}

void BalloonHint::ApplyScheme(const ColorScheme& scheme) {
  SetColors(ToQColor(scheme.hintArrow), ToQColor(scheme.hintArrowBack), ToQColor(scheme.hintBack),
            ToQColor(scheme.hintBorder));
}

void BalloonHint::ShowHint(const QPoint& globalTip, const QString& text, int timeoutMs) {
  if (text.isEmpty()) {
    HideHint();
    return;
  }
  m_textValue = text;
  const QFontMetrics metrics(font());
  const QRect textRect = metrics.boundingRect(QRect(0, 0, kMaxTextWidth, 10000), Qt::TextWordWrap, text);
  const int bodyW = textRect.width() + 2 * kPadding + 2;  // +2: the border and rounding
  const int bodyH = textRect.height() + 2 * kPadding;
  // The minimum, 2 * (8 + 8) + 2 = 34, leaves room for the arrow between the rounded corners and
  // keeps the bounds of the m_arrowX clamp in order: 16 to 18 at this width.
  const int w = std::max(bodyW, 2 * (kRadius + kArrowHalfWidth) + 2);
  const int h = bodyH + kArrowHeight;

  // Hang below the tip unless the screen ends there; keep the arrow within
  // the straight part of the edge.
  QRect screen(0, 0, 1 << 16, 1 << 16);
  if (const QScreen* s = QGuiApplication::screenAt(globalTip)) screen = s->availableGeometry();
  // With h = 44, a tip at y = 1000 and a screen bottom of 1039, the balloon would reach 1044, so
  // it goes above the tip with its top at 956.
  m_arrowUp = globalTip.y() + h <= screen.bottom();
  int left = globalTip.x() - (kRadius + kArrowHalfWidth + 4);
  // The inner max keeps the upper bound from falling below the lower one when the balloon is wider
  // than the screen, which std::clamp does not allow.
  left = std::clamp(left, screen.left(), std::max(screen.left(), screen.right() - w));
  // Normally 20. Near the right edge the body shifts and the arrow moves along it: a tip at 1900,
  // w = 200 and a right edge of 1919 give left = 1719 and an arrow at 181.
  m_arrowX = std::clamp(globalTip.x() - left, kRadius + kArrowHalfWidth, w - kRadius - kArrowHalfWidth);
  const int top = m_arrowUp ? globalTip.y() : globalTip.y() - h;
  setGeometry(left, top, w, h);
  update();
  show();
  raise();
  if (timeoutMs > 0) {
    m_hideTimer.start(timeoutMs);
  } else {
    // A timer left over from an earlier hint would otherwise hide this one.
    m_hideTimer.stop();
  }
}

void BalloonHint::HideHint() {
  m_hideTimer.stop();
  m_owner = nullptr;
  hide();
}

void BalloonHint::Watch(QWidget* root) {
  if (!root) return;
  // The filter is installed once, with the first root; later roots only join the list.
  if (m_roots.isEmpty()) qApp->installEventFilter(this);
  m_roots.append(root);
}

bool BalloonHint::eventFilter(QObject* watched, QEvent* event) {
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || widget == this) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::ToolTip: {
      bool ours = false;
      for (const auto& root : m_roots) {
        if (root && (root == widget || root->isAncestorOf(widget))) ours = true;
      }
      if (!ours) break;
      // The nearest widget up the chain that has a hint speaks for this one.
      QWidget* owner = widget;
      while (owner && owner->toolTip().isEmpty() && !owner->isWindow()) owner = owner->parentWidget();
      const auto* help = static_cast<QHelpEvent*>(event);
      if (!owner || owner->toolTip().isEmpty()) {
        HideHint();
      } else {
        m_owner = owner;
        ShowHint(help->globalPos() + QPoint(0, 16), owner->toolTip());
      }
      // Consuming the event keeps the system tool tip from appearing beside the balloon.
      return true;
    }
    case QEvent::Leave:
      // The owner may be a parent of the widget that asked, so leaving just the child keeps the
      // hint.
      if (widget == m_owner) HideHint();
      break;
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    case QEvent::KeyPress:
      if (isVisible()) HideHint();
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

void BalloonHint::mousePressEvent(QMouseEvent*) { HideHint(); }

void BalloonHint::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF body = m_arrowUp ? QRectF(0.5, kArrowHeight + 0.5, width() - 1, height() - kArrowHeight - 1)
                                : QRectF(0.5, 0.5, width() - 1, height() - kArrowHeight - 1);
  QPainterPath balloon;
  balloon.addRoundedRect(body, kRadius, kRadius);
  p.setPen(QPen(m_border, 1));
  p.setBrush(m_back);
  p.drawPath(balloon);

  // The arrow: a triangle in the arrow background colour, edged in the arrow
  // colour, joining the body.
  const double baseY = m_arrowUp ? body.top() + 1 : body.bottom() - 1;
  const double tipY = m_arrowUp ? 0.5 : height() - 0.5;
  // The path stays open: the brush fills the triangle, but the pen draws only its two slanted
  // sides. The base lies one pixel inside the body, so the fill covers the body's border there.
  QPainterPath arrow;
  arrow.moveTo(m_arrowX - kArrowHalfWidth, baseY);
  arrow.lineTo(m_arrowX, tipY);
  arrow.lineTo(m_arrowX + kArrowHalfWidth, baseY);
  p.setPen(QPen(m_arrow, 1));
  p.setBrush(m_arrowBack);
  p.drawPath(arrow);

  p.setPen(m_text);
  p.setFont(font());
  p.drawText(body.adjusted(kPadding, kPadding, -kPadding, -kPadding),
             Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignVCenter, m_textValue);
}

}  // namespace quarnel::board_view
