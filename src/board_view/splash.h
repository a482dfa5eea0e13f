// SPDX-License-Identifier: GPL-3.0-or-later
// The splash shown from start-up until the first click: two bevelled silver
// panels on black with the date, the author, the version, the turned
// subtitle and the logo; the program's title in eleven colours that walk
// one letter to the right every twelve steps; and four sprites running
// clockwise round a rectangle. The arithmetic is plain C++; SplashPainter
// draws it into a 900 x 600 picture that the main window shows.
#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QString>
#include <array>
#include <vector>

#include "board_view/fonts.h"

namespace quarnel::board_view {

inline constexpr int kSplashWidth = 900;
inline constexpr int kSplashHeight = 600;
inline constexpr int kSplashColours = 11;
inline constexpr int kSplashRotateEvery = 12;
inline constexpr int kSplashPathLeft = 185;
inline constexpr int kSplashPathTop = 132;
inline constexpr int kSplashPathRight = 670;
inline constexpr int kSplashPathBottom = 428;

// Where the title's letters go. Letters are placed one by one: letter k at
// start + k * pitch + its shift + 2k. A wide letter (Ш, Latin M, Cyrillic
// М, W) pushes every later letter 8 pixels right and the start 5 pixels
// left; a narrow I pulls every later letter 8 pixels left and the start 5
// pixels right. Titles of more than nine letters use a smaller font.
struct SplashTitleLayout {
  int pixelHeight = 44;
  int pitch = 36;
  int baselineY = 225;
  int startX = 0;
  std::vector<int> letterX;  // at most 11 letters
};
SplashTitleLayout LayoutSplashTitle(const std::u32string& title);

// One pixel clockwise along the edges of the sprites' path rectangle.
QPoint NextSpritePosition(QPoint at);

// The texts of the splash in the current language.
struct SplashTexts {
  QString title;     // entry 6, the title in capitals
  QString date;      // entry 0
  QString author;    // entry 12
  QString subtitle;  // entry 10, turned 30 degrees
  QString version = QStringLiteral("V 4.0");
  int charset = kEastEuropeCharset;  // of the language the texts are in
};

class SplashPainter {
 public:
  // `sprites` are the four images of the splash image list, `logo` the
  // 64 x 64 "Logo" picture.
  SplashPainter(SplashTexts texts, std::array<QImage, 4> sprites, QImage logo);

  // The first call: builds the still picture (panels, texts, logo) and sets
  // the sprites, colours and step counter to their start.
  void DrawFirst();
  // One animation step: the title in the current colours, the sprites, then
  // the colours rotate when twelve steps have passed and the sprites move.
  void Step();

  const QImage& Picture() const { return m_picture; }
  const std::array<QPoint, 4>& SpritePositions() const { return m_spritePos; }
  // Colour 1 .. colour 11 at index 0 .. 10; letter k is drawn in colour 11 - k.
  const std::array<QColor, kSplashColours>& Colours() const { return m_colours; }
  int StepCounter() const { return m_counter; }
  const SplashTitleLayout& TitleLayout() const { return m_title; }

  static const std::array<QColor, kSplashColours>& StartColours();

 private:
  void DrawPanel(QPainter& p, const QRect& outer);

  SplashTexts m_texts;
  std::array<QImage, 4> m_sprites;
  QImage m_logo;
  QImage m_still;    // everything that does not move
  QImage m_picture;  // the still picture with this step's title and sprites
  SplashTitleLayout m_title;
  std::u32string m_titleLetters;
  std::array<QPoint, 4> m_spritePos{};
  std::array<QColor, kSplashColours> m_colours{};
  int m_counter = 0;
};

}  // namespace quarnel::board_view
