// SPDX-License-Identifier: GPL-3.0-or-later
// What the game may ask of the main window's game screen, and nothing more:
// the game session draws through this view and never touches the window's
// controls. The window keeps only what it was last told to show, so that a
// new board theme, piece set or colour scheme can draw it again.
#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

#include "game/game_types.h"
#include "game/game_view.h"
#include "rules/board.h"

class QWidget;

namespace quarnel::app {

class GameScreen {
 public:
  virtual ~GameScreen() = default;

  // The game scene for a new game whose first mover is `playerColour`, with
  // the start position until the game shows another.
  virtual void ShowGameScene(game::Mode mode, bool networkGame, game::Side playerColour) = 0;
  // The game scene goes and the menu scene comes.
  virtual void LeaveGameScene() = 0;
  // A loaded game names another first mover: labels and piece colours follow.
  virtual void SetPlayerColour(game::Side playerColour) = 0;
  virtual void ShowPosition(const rules::Board& board) = 0;
  virtual void ShowMoveList(const QStringList& lines) = 0;
  virtual void ShowNames(const QString& names) = 0;
  // The clock label, and the two clock timers following the running clocks.
  virtual void ShowClocks(const QString& text, bool playerRunning, bool opponentRunning) = 0;
  virtual void ShowCommands(const game::Commands& commands) = 0;
  // Whose turn the hand points at; Side::None hides it.
  virtual void ShowTurnIndicator(game::Side side) = 0;
  virtual void ShowThinkingStarted() = 0;
  virtual void ShowThinkingProgress(int percent) = 0;
  virtual void ShowThinkingTime(const QString& time) = 0;
  virtual void UpdateLeaderFigures(int balance) = 0;
  virtual void AddChatLine(game::Side side, const QString& text) = 0;

  // Dragging a piece. The board cell under a point of the board picture,
  // (0, 0) when none.
  virtual std::pair<int, int> CellAt(QPoint at) const = 0;
  // The hand cursor over pieces that may be picked.
  virtual void SetBoardCursor(bool overMovablePiece) = 0;
  // The piece of `code` leaves its cell and follows the pointer over the
  // whole window until it is put down.
  virtual void LiftPiece(int row, int col, int code, QPoint at) = 0;
  virtual void MovePiece(QPoint at) = 0;
  // The lifted piece goes: the game shows where it ends up.
  virtual void PutDownPiece() = 0;
  virtual bool PieceLifted() const = 0;

  // The window the game's dialogs belong to.
  virtual QWidget* DialogParent() = 0;

  // The cells of the hinted leg marked on the board, or no marks.
  virtual void ShowHint(const std::optional<rules::Move>& leg) { (void)leg; }
  // The review column: one row per position (the start, then each turn
  // with its value), `current` highlighted, `marked` rows flagged as the
  // turns that lost most. Hidden when `visible` is false.
  virtual void ShowReview(const QStringList& rows, int current, const QList<int>& marked, bool visible) {
    (void)rows, (void)current, (void)marked, (void)visible;
  }
};

}  // namespace quarnel::app
