// SPDX-License-Identifier: GPL-3.0-or-later
// The socket into which the game logic plugs. The main window translates
// menu commands, button clicks, timer ticks and mouse input on the board
// into these calls and keeps no game rules of its own; with nothing
// plugged in it only shows the scenes.
#pragma once

#include <QPoint>

#include "club_wire/invite_link.h"

namespace quarnel::app {

class GamePort {
 public:
  virtual ~GamePort() = default;

  // The four entries of the Game menu (and their menu-scene pictures).
  enum class GameKind { SingleComputer, TournamentComputer, SingleNetwork, TournamentNetwork };
  virtual void StartGame(GameKind kind) = 0;
  // The tournament icon: the world tournament window, then its game.
  virtual void StartWorldTournament() = 0;
  // An invite link opened (`quarnel LINK`, or handed on by another start):
  // the player is asked, then joins its game.
  virtual void JoinByLink(const club::InviteLink& link) { (void)link; }
  virtual void Surrender() = 0;
  virtual void Draw() = 0;
  virtual void SaveGame() = 0;
  virtual void LoadGame() = 0;
  virtual void SaveMoveList() = 0;
  // "To menu": the game asks, does its bookkeeping and then calls the
  // window's LeaveGameScene.
  virtual void ReturnToMenu() = 0;
  // Timer1, TimerPl1, TimerPl2.
  virtual void OpponentTick() = 0;
  virtual void OpponentClockTick() = 0;
  virtual void PlayerClockTick() = 0;
  // Mouse on the board picture, in board picture pixels.
  virtual void BoardMouseDown(QPoint at) = 0;
  virtual void BoardMouseMove(QPoint at) = 0;
  virtual void BoardMouseUp(QPoint at) = 0;
  // The window asks whether it may close; true when it may.
  virtual bool FormCloseQuery() = 0;
  // The window closes: an unfinished game is abandoned.
  virtual void Closing() = 0;
  // The kind of game now shown (0 none), for the score page.
  virtual int CurrentGameMode() const = 0;
  // The player changed an option the game reads (first mover, level,
  // sound, voice); the settings already hold the new values.
  virtual void SettingsChanged() = 0;
  // The player sent a chat line (Enter in the chat line of a network game).
  virtual void Chat(const QString& line) = 0;
  // The game's result for the leader figures once it has one: -1 lost,
  // 1 won, 0 draw; nothing (false) while it is still being played.
  virtual bool FinalOutcome(int& outcome) const = 0;

  // What a player expects beyond the game's own commands: games in the
  // interchange notation (PDN), take-back, hint and the review of a game.
  // Each does nothing where it is not possible now (see ExtrasAvailable).
  virtual void SavePdn() {}
  virtual void OpenPdn() {}
  virtual void CopyPdn() {}
  virtual void TakeBack() {}
  virtual void Hint() {}
  virtual void Review() {}
  struct Extras {
    bool savePdn = false;  // also "Copy game as PDN"
    bool openPdn = false;
    bool takeBack = false;
    bool hint = false;
    bool review = false;
  };
  virtual Extras ExtrasAvailable() const { return {}; }
  // Stepping through the reviewed game; Leave ends the review.
  enum class ReviewStep { First, Back, Forward, Last, Leave };
  virtual void StepReview(ReviewStep) {}
  // Straight to position `index` (0 the start, k after turn k).
  virtual void ReviewGoTo(int index) { (void)index; }
  virtual bool Reviewing() const { return false; }
};

}  // namespace quarnel::app
