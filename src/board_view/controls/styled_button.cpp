// SPDX-License-Identifier: GPL-3.0-or-later
#include "board_view/controls/styled_button.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace quarnel::board_view {

// Draws a raised button in a scheme's colours and passes on only the clicks it accepts. Pointer
// moves and keys set the armed flag and leaving clears it, while QAbstractButton follows the press
// and emits clicked; OnClicked then checks the flag and emits Activated. Callers that want the
// guard must connect to Activated, since clicked is emitted for refused clicks too.
ButtonColors ButtonColorsOf(const ColorScheme& scheme) {
  return {ToQColor(scheme.buttonFace),    ToQColor(scheme.buttonText),  ToQColor(scheme.buttonHot),
          ToQColor(scheme.buttonHotText), ToQColor(scheme.buttonLight), ToQColor(scheme.buttonShadow)};
}

StyledButton::StyledButton(QWidget* parent) : StyledButton(QString(), parent) {}

StyledButton::StyledButton(const QString& caption, QWidget* parent) : QAbstractButton(parent) {
  setText(caption);
  setMouseTracking(true);  // pointer moves arm the button without a press
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_Hover);
  m_colors = ButtonColorsOf(ColorSchemeAt(0));
  connect(this, &QAbstractButton::clicked, this, &StyledButton::OnClicked);
}

void StyledButton::SetColors(const ButtonColors& colors) {
  m_colors = colors;
  update();
}

void StyledButton::ApplyScheme(const ColorScheme& scheme) { SetColors(ButtonColorsOf(scheme)); }

void StyledButton::SetHotFont(const QFont& font) {
  m_hotFont = font;
  // A default QFont is a usable font, so only this flag can tell that no hot font was given.
  m_hotFontSet = true;
  update();
}

void StyledButton::SetFonts(const QFont& normal, const QFont& hot) {
  setFont(normal);
  SetHotFont(hot);
}

QSize StyledButton::sizeHint() const {
  const QFontMetrics normal(font());
  const QFontMetrics hot(m_hotFontSet ? m_hotFont : font());
  // The wider of the two fonts counts, so the caption still fits when the pointer changes the
  // font.
  const int w = std::max(normal.horizontalAdvance(text()), hot.horizontalAdvance(text())) + 16;
  const int h = std::max(normal.height(), hot.height()) + 8;
  return {w, h};
}

void StyledButton::OnClicked() {
  // Entering alone does not arm, so a click with no pointer move or key before it is dropped. An
  // accepted click leaves the button armed.
  if (m_guarded && !m_armed) return;
  emit Activated();
}

void StyledButton::mouseMoveEvent(QMouseEvent* event) {
  // Inside means 0 <= x <= width and 0 <= y <= height, edges included.
  const QPointF p = event->position();
  m_armed = p.x() >= 0 && p.x() <= width() && p.y() >= 0 && p.y() <= height();
  QAbstractButton::mouseMoveEvent(event);
}

void StyledButton::keyPressEvent(QKeyEvent* event) {
  // Must come before click(), which runs OnClicked at once and would find the button unarmed.
  m_armed = true;
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
    event->accept();
    click();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

void StyledButton::enterEvent(QEnterEvent* event) {
  m_hot = true;
  update();
  QAbstractButton::enterEvent(event);
}

void StyledButton::leaveEvent(QEvent* event) {
  // Nothing moves inside a button the pointer has left.
  m_hot = false;
  m_armed = false;
  update();
  QAbstractButton::leaveEvent(event);
}

void StyledButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const bool hot = m_hot && isEnabled();
  const QRect r = rect();
  p.fillRect(r, hot ? m_colors.hot : m_colors.face);

  // Raised edges: light along the top and left, shadow along the bottom and
  // right; a pressed button swaps them.
  const QColor topLeft = isDown() ? m_colors.shadow : m_colors.light;
  const QColor bottomRight = isDown() ? m_colors.light : m_colors.shadow;
  // Two nested one-pixel rings. The bottom and right lines are drawn second, so they own the
  // corners they share with the top and left.
  for (int i = 0; i < 2; ++i) {
    const QRect e = r.adjusted(i, i, -i, -i);
    p.setPen(topLeft);
    p.drawLine(e.topLeft(), e.topRight());
    p.drawLine(e.topLeft(), e.bottomLeft());
    p.setPen(bottomRight);
    p.drawLine(e.bottomLeft(), e.bottomRight());
    p.drawLine(e.topRight(), e.bottomRight());
  }

  QColor textColour = hot ? m_colors.hotText : m_colors.text;
  if (!isEnabled()) textColour = QColor(128, 128, 128);
  p.setFont(hot && m_hotFontSet ? m_hotFont : font());
  p.setPen(textColour);
  const QRect textRect = isDown() ? r.translated(1, 1) : r;
  p.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, text());

  if (hasFocus()) {
    p.setPen(QPen(textColour, 1, Qt::DotLine));
    // A one-pixel outline reaches one pixel past the rectangle's width and height, hence -5
    // against 4: on a button 100 wide it runs from x = 4 to 95, leaving 4 pixels on both sides.
    p.drawRect(r.adjusted(4, 4, -5, -5));
  }
}

}  // namespace quarnel::board_view
