// SPDX-License-Identifier: GPL-3.0-or-later
// The program's three type faces and the one place that maps them to fonts
// installed here. Texts name "Comic Sans MS", "Arial" and "Courier"; this
// system carries Comic Neue, Liberation Sans and Liberation Mono instead.
// Comic Neue has no Cyrillic letters, so every face lists fallbacks that do.
//
// Two ways to size a font, both in pixels of a 96 dots per inch screen so
// that text measures the same on every screen and in offscreen tests:
// - a height is the height of the font's character cell, ascent plus
//   descent, the vertical room one line of text takes;
// - a size is in points, the font's em square at 96 dots per inch.
// A font's em square is smaller than its cell (Comic Neue's cell is 1.15
// em), so the two must not be mixed up: a height taken as a pixel size
// makes every text too large for the box it was measured for.
//
// A character set names the script a text is written in (204 Cyrillic, 238
// East European; anything else is taken as Latin). It decides which of a
// face's families comes first, so that a text is drawn in one family that
// has every letter of its script, Latin and Cyrillic alike, instead of
// borrowing letters one by one from the next family.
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

// The character sets the program writes in.
inline constexpr int kCyrillicCharset = 204;
inline constexpr int kEastEuropeCharset = 238;

// The families to try for a face, best first.
QStringList FontFamilies(FontFace face);

// The families of `face` for character set `charset`: the families that
// write the script first, in the face's own order, then the rest.
QStringList CharsetFamilies(FontFace face, int charset);

// The face a font name of the layout tables stands for ("Comic Sans MS",
// "Arial", "Courier" or "Courier New"); anything else is taken as Arial.
FontFace FaceForName(const QString& windowsName);

// Points to pixels at 96 dots per inch, rounded to nearest.
inline int PointsToPixels(int points) { return (points * 96 + (points >= 0 ? 36 : -36)) / 72; }

// The height of `font`'s character cell in pixels, ascent plus descent
// rounded up: the room one line of text takes.
int CellHeight(const QFont& font);

// A font of `face` whose character cell (ascent plus descent) is
// `cellHeight` pixels high: the largest pixel size whose cell is not taller.
QFont FontByHeight(FontFace face, int cellHeight, bool bold = false, bool italic = false,
                   int charset = kEastEuropeCharset);

// A font of `face` of `points` points at 96 dots per inch.
QFont FontBySize(FontFace face, int points, bool bold = false, bool italic = false, int charset = kEastEuropeCharset);

}  // namespace quarnel::board_view
