// SPDX-License-Identifier: GPL-3.0-or-later
// Surroundings of some perspective boards: a castle wall, a savanna sky,
// and small objects standing beside the board.
#pragma once

#include <QPainter>
#include <QSize>

#include "board_mapper.h"

namespace quarnel::assetgen {

enum class SceneKind { None, Island, Shamrocks, Pebbles, NutsAndBolts, Castle, Halloween, Plate, Teacup, Savanna };

// Drawn before the board (backdrops above the far edge).
void DrawSceneBehind(QPainter& p, SceneKind scene, const BoardMapper& m, QSize size);

// Drawn after the board: objects in the free space right of it.
// `frameRight` is the frame's width beyond the playing area in board units.
void DrawSceneInFront(QPainter& p, SceneKind scene, const BoardMapper& m, QSize size, double frameRight);

}  // namespace quarnel::assetgen
