// SPDX-License-Identifier: GPL-3.0-or-later
#include "board_view/controls/text_fader.h"

#include <QPainter>
#include <algorithm>

namespace quarnel::board_view {

namespace {
// Shows lines of text in turn, fading each in and out on a repeating timer. Tick adds up the
// elapsed time, derives the opacity from it and moves to the next line when the cycle ends;
// paintEvent only reads the line and opacity. Start needs lines set beforehand.
constexpr int kTickMs = 40;
}

TextFader::TextFader(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_NoSystemBackground);
  m_timer.setInterval(kTickMs);
  connect(&m_timer, &QTimer::timeout, this, &TextFader::Tick);
}

void TextFader::SetLines(const QStringList& lines) {
  m_lines = lines;
  m_line = -1;
  m_elapsed = 0;
  m_opacity = 0;
  update();
}

void TextFader::SetLineDelay(int ms) { m_lineDelay = std::max(0, ms); }

void TextFader::SetFadeTime(int ms) { m_fadeTime = std::max(0, ms); }

void TextFader::SetTextColor(const QColor& colour) {
  m_textColor = colour;
  update();
}

void TextFader::SetTransparent(bool on) {
  m_transparent = on;
  update();
}

void TextFader::Start() {
  if (m_lines.isEmpty()) return;
  m_line = 0;
  m_elapsed = 0;
  // Without a fade the line must show at once, not from the first tick.
  m_opacity = m_fadeTime > 0 ? 0.0 : 1.0;
  emit LineShown(m_line);
  update();
  m_timer.start();
}

void TextFader::Stop() {
  m_timer.stop();
  m_opacity = 0;
  update();
}

// Each line's cycle: fade in, stand for the line delay, fade out; then the
// next line, and after the last the first again.
void TextFader::Tick() {
  if (m_lines.isEmpty()) {
    Stop();
    return;
  }
  m_elapsed += kTickMs;
  // With a fade of 400 and a delay of 2000 the cycle is 2800: the opacity is 0.5 at 200, 1 from
  // 400, and 0.5 again at 2600.
  const int cycle = 2 * m_fadeTime + m_lineDelay;
  if (m_elapsed >= cycle) {
    m_line = (m_line + 1) % static_cast<int>(m_lines.size());
    m_elapsed = 0;
    emit LineShown(m_line);
  }
  // Handled first because the branches below divide by the fade time.
  if (m_fadeTime == 0) {
    m_opacity = 1;
  } else if (m_elapsed < m_fadeTime) {
    m_opacity = static_cast<double>(m_elapsed) / m_fadeTime;
  } else if (m_elapsed < m_fadeTime + m_lineDelay) {
    m_opacity = 1;
  } else {
    m_opacity = std::max(0.0, static_cast<double>(cycle - m_elapsed) / m_fadeTime);
  }
  update();
}

void TextFader::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (!m_transparent) p.fillRect(rect(), palette().color(QPalette::Window));
  if (m_line < 0 || m_line >= m_lines.size() || m_opacity <= 0) return;
  QColor colour = m_textColor;
  // Scales the colour's own alpha, so a translucent text colour never becomes more opaque than it
  // was set.
  colour.setAlphaF(static_cast<float>(m_opacity * m_textColor.alphaF()));
  p.setPen(colour);
  p.setFont(font());
  p.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, m_lines[m_line]);
}

}  // namespace quarnel::board_view
