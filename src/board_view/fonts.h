// The program's three type faces and the one place that maps them to fonts
// installed here. Texts name "Comic Sans MS", "Arial" and "Courier"; this
// system carries Comic Neue, Liberation Sans and Liberation Mono instead.
// Comic Neue has no Cyrillic letters, so every face lists fallbacks that do:
// Russian captions then come out in DejaVu or Liberation Sans letter by letter.
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace quarnel::board_view {

enum class FontFace {
  Comic,    // "Comic Sans MS": buttons, captions, dialogs
  Arial,    // "Arial": the splash title
  Courier,  // "Courier": fixed-width lists
};

// The families to try for a face, best first.
inline QStringList FontFamilies(FontFace face) {
  switch (face) {
    case FontFace::Comic:
      return {"Comic Neue", "DejaVu Sans", "Liberation Sans"};
    case FontFace::Arial:
      return {"Liberation Sans", "DejaVu Sans"};
    case FontFace::Courier:
      return {"Liberation Mono", "DejaVu Sans Mono"};
  }
  return {"DejaVu Sans"};
}

// The family a font name of the original layout stands for ("Comic Sans MS",
// "Arial", "Courier" or "Courier New"); anything else is taken as Arial.
inline FontFace FaceForName(const QString& windowsName) {
  if (windowsName.startsWith("Comic", Qt::CaseInsensitive)) return FontFace::Comic;
  if (windowsName.startsWith("Courier", Qt::CaseInsensitive)) return FontFace::Courier;
  return FontFace::Arial;
}

// Points to pixels at the 96 dots per inch the layout was made for, rounded
// to nearest. Sizes are turned into pixels here so that text measures the same
// on every screen and in offscreen tests.
inline int PointsToPixels(int points) { return (points * 96 + (points >= 0 ? 36 : -36)) / 72; }

// A font of `face` whose characters are `pixelHeight` pixels high (a "height"
// of the layout).
inline QFont FontByHeight(FontFace face, int pixelHeight, bool bold = false, bool italic = false) {
  QFont font;
  font.setFamilies(FontFamilies(face));
  font.setPixelSize(pixelHeight > 0 ? pixelHeight : 1);
  font.setBold(bold);
  font.setItalic(italic);
  font.setStyleStrategy(QFont::PreferAntialias);
  return font;
}

// A font of `face` in points (a "size" of the layout).
inline QFont FontBySize(FontFace face, int points, bool bold = false, bool italic = false) {
  return FontByHeight(face, PointsToPixels(points), bold, italic);
}

}  // namespace quarnel::board_view
