// SPDX-License-Identifier: GPL-3.0-or-later
#include "board_view/splash.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <utility>

#include "board_view/fonts.h"

namespace quarnel::board_view {

namespace {

// Computes the letter positions of the splash title and the track of four sprites, and paints both
// over a prepared background. The constructor lays the title out once; DrawFirst paints the parts
// that stay still and resets the animation. Step then starts from a copy of that background, draws
// the title and the sprites on it, and moves colours and sprites on for the following step. Step
// calls DrawFirst itself if no background exists yet, while a later call of DrawFirst restarts the
// animation. The colour table has one entry for each of the eleven letters that can be drawn, so
// the two limits belong together.
constexpr int kMaxTitleLetters = 11;
const QColor kSilver(192, 192, 192);

int TitleStartX(std::size_t length) {
  switch (length) {
    case 5:
      return 360;
    case 6:
      return 345;
    case 7:
      return 323;
    case 8:
      return 305;
    case 9:
      return 285;
    case 10:
      // From ten letters on the smaller pitch applies, so the start jumps back to the right after
      // the 285 of nine letters.
      return 305;
    case 11:
      return 290;
    default:
      return length < 5 ? 360 : 290;
  }
}

bool IsWideLetter(char32_t ch) { return ch == U'Ш' || ch == U'M' || ch == U'М' || ch == U'W'; }
bool IsNarrowLetter(char32_t ch) { return ch == U'I'; }

// Text centred between two x positions with its top at y, as the splash's
// lines are placed.
void DrawCentred(QPainter& p, const QString& text, int left, int right, int top) {
  const QFontMetrics fm(p.font());
  const int x = left + (right - left - fm.horizontalAdvance(text)) / 2;
  p.drawText(x, top + fm.ascent(), text);
}

}  // namespace

SplashTitleLayout LayoutSplashTitle(const std::u32string& title) {
  SplashTitleLayout out;
  const std::size_t length = title.size();
  if (length > 9) {
    out.pixelHeight = 38;
    out.pitch = 28;
    out.baselineY = 230;
  }
  out.startX = TitleStartX(length);
  const std::size_t drawn = std::min<std::size_t>(length, kMaxTitleLetters);
  std::vector<int> shift(drawn, 0);
  for (std::size_t i = 0; i < drawn; ++i) {
    int move = 0;
    if (IsWideLetter(title[i])) {
      move = 8;
      out.startX -= 5;
    } else if (IsNarrowLetter(title[i])) {
      move = -8;
      out.startX += 5;
    }
    for (std::size_t later = i + 1; later < drawn; ++later) shift[later] += move;
  }
  // Positions are built in a second pass because a letter late in the title still changes the
  // start of the first one.
  for (std::size_t k = 0; k < drawn; ++k) {
    const int ki = static_cast<int>(k);
    out.letterX.push_back(out.startX + ki * out.pitch + shift[k] + 2 * ki);
  }
  return out;
}

// At a corner two edges meet, and the strict comparison on the finished edge hands the point to
// the next one: at the top right the first test fails on x and the second moves it down. A point
// off the rectangle stays where it is.
QPoint NextSpritePosition(QPoint at) {
  if (at.y() == kSplashPathTop && at.x() < kSplashPathRight) return at + QPoint(1, 0);
  if (at.x() == kSplashPathRight && at.y() < kSplashPathBottom) return at + QPoint(0, 1);
  if (at.y() == kSplashPathBottom && at.x() > kSplashPathLeft) return at + QPoint(-1, 0);
  if (at.x() == kSplashPathLeft && at.y() > kSplashPathTop) return at + QPoint(0, -1);
  return at;
}

const std::array<QColor, kSplashColours>& SplashPainter::StartColours() {
  static const std::array<QColor, kSplashColours> colours = {
      QColor(128, 0, 0),   QColor(0, 0, 255), QColor(255, 255, 0),  QColor(0, 128, 0),
      QColor(255, 0, 0),   QColor(0, 0, 128), QColor(255, 128, 64), QColor(0, 255, 255),
      QColor(128, 0, 128), QColor(0, 255, 0), QColor(255, 0, 255)};
  return colours;
}

SplashPainter::SplashPainter(SplashTexts texts, std::array<QImage, 4> sprites, QImage logo)
    : m_texts(std::move(texts)), m_sprites(std::move(sprites)), m_logo(std::move(logo)) {
  m_titleLetters = m_texts.title.toStdU32String();
  m_title = LayoutSplashTitle(m_titleLetters);
}

// A raised silver panel: white top and left edges, black bottom and right
// edges, and a second, sunken bevel five pixels inside.
void SplashPainter::DrawPanel(QPainter& p, const QRect& outer) {
  p.fillRect(outer, kSilver);
  const auto bevel = [&p](const QRect& r, const QColor& lightEdge, const QColor& darkEdge) {
    p.setPen(lightEdge);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(darkEdge);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
  };
  bevel(outer, Qt::white, Qt::black);
  bevel(outer.adjusted(1, 1, -1, -1), Qt::white, QColor(128, 128, 128));
  const QRect inner = outer.adjusted(5, 5, -5, -5);
  bevel(inner, QColor(128, 128, 128), Qt::white);
}

void SplashPainter::DrawFirst() {
  m_still = QImage(kSplashWidth, kSplashHeight, QImage::Format_ARGB32_Premultiplied);
  m_still.fill(Qt::black);
  QPainter p(&m_still);
  p.setRenderHint(QPainter::TextAntialiasing);

  // The outer panel carries the sprites' track; the inner one, inside the
  // track, carries the title and the texts.
  const QSize sprite = m_sprites[0].isNull() ? QSize(48, 48) : m_sprites[0].size();
  DrawPanel(p, QRect(QPoint(150, 100), QPoint(750, 500)));
  // With 48-pixel sprites the panel spans 237,184 to 665,423, which leaves four free pixels
  // between it and a sprite on any side of the track.
  DrawPanel(p, QRect(QPoint(kSplashPathLeft + sprite.width() + 4, kSplashPathTop + sprite.height() + 4),
                     QPoint(kSplashPathRight - 5, kSplashPathBottom - 5)));

  p.setFont(FontByHeight(FontFace::Comic, 24, false, false, m_texts.charset));
  p.setPen(QColor(255, 0, 0));
  DrawCentred(p, m_texts.date, 155, 745, 282);
  p.setPen(QColor(0, 0, 255));
  DrawCentred(p, m_texts.author, 155, 745, 307);
  p.setPen(QColor(0, 100, 100));
  DrawCentred(p, m_texts.version, 380, 745, 365);

  // The subtitle rises at 30 degrees from its top-left corner.
  p.save();
  p.setFont(FontByHeight(FontFace::Comic, 20, false, true, m_texts.charset));
  p.setPen(QColor(255, 255, 0));
  p.translate(500, 350);
  p.rotate(-30);
  p.drawText(0, QFontMetrics(p.font()).ascent(), m_texts.subtitle);
  p.restore();

  if (!m_logo.isNull()) p.drawImage(418, 328, m_logo);
  p.end();

  m_spritePos = {QPoint(kSplashPathLeft, kSplashPathTop), QPoint(kSplashPathRight, kSplashPathTop),
                 QPoint(kSplashPathLeft, kSplashPathBottom), QPoint(kSplashPathRight, kSplashPathBottom)};
  m_colours = StartColours();
  m_counter = 0;
  m_picture = m_still.copy();
}

void SplashPainter::Step() {
  if (m_still.isNull()) DrawFirst();
  m_picture = m_still.copy();
  QPainter p(&m_picture);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setRenderHint(QPainter::Antialiasing);

  p.setFont(FontByHeight(FontFace::Arial, m_title.pixelHeight, true));
  for (std::size_t k = 0; k < m_title.letterX.size(); ++k) {
    // The title has at most eleven letters, so the index runs from 10 down to 0 and stays in
    // range.
    p.setPen(m_colours[kSplashColours - 1 - k]);
    p.drawText(m_title.letterX[k], m_title.baselineY, QString::fromStdU32String(m_titleLetters.substr(k, 1)));
  }

  // Every twelve steps each colour moves one letter to the right.
  if (m_counter == kSplashRotateEvery) {
    // After the rotation letter k finds the colour that letter k - 1 had, and the first letter
    // gets that of the eleventh place. The title is already drawn by now, so the change shows in
    // the next step.
    std::rotate(m_colours.begin(), m_colours.begin() + 1, m_colours.end());
    m_counter = 0;
  }
  ++m_counter;

  for (std::size_t i = 0; i < m_sprites.size(); ++i) {
    if (!m_sprites[i].isNull()) p.drawImage(m_spritePos[i], m_sprites[i]);
    m_spritePos[i] = NextSpritePosition(m_spritePos[i]);
  }
}

}  // namespace quarnel::board_view
