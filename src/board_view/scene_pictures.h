// SPDX-License-Identifier: GPL-3.0-or-later
// Small picture operations of the scenes: recolouring the title picture for
// the game screen.
#pragma once

#include <QImage>
#include <QString>

namespace quarnel::board_view {

// Green to blue: the blue channel takes the green value. Swap: the red and
// green channels change places. Alpha stays as it is.
enum class Recolor { GreenToBlue, SwapRedGreen };

// Applies `operation` to every pixel of `picture` (converted to ARGB32).
void RecolorPicture(QImage& picture, Recolor operation);

}  // namespace quarnel::board_view
