// SPDX-License-Identifier: GPL-3.0-or-later
// The 25 board pictures with their reversed coordinate strips.
#pragma once

#include <QImage>
#include <QRect>

namespace quarnel::assetgen {

class AssetSink;

// A drawn theme: the picture with the standard labels (A..H along the near
// edge, 8..1 from the far edge) and the two reversed strips, to be laid at
// the theme's strip positions when the first mover is side 1.
struct BoardPictures {
  QImage board;
  QImage reversedFiles;  // letters H..A
  QImage reversedRanks;  // digits 1..8 from the far edge
  QRect fileStrip;       // where the strips lie in the board picture
  QRect rankStrip;
};

BoardPictures DrawBoardTheme(int theme);

// Draws every theme the sink's pack wants and hands it the pictures.
void MakeBoards(AssetSink& sink);

}  // namespace quarnel::assetgen
