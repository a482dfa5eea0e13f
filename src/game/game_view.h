// SPDX-License-Identifier: GPL-3.0-or-later
// What the game controller asks of whoever shows the game: drawing, sounds,
// spoken squares, questions. The main window implements it; tests record the
// calls. The controller decides what happens and in which order; the view
// only presents it.
#pragma once

#include <string>

#include "game/game_types.h"
#include "game/opponent.h"

namespace quarnel::game {

enum class Sound { Step, Jump, Lost, Won, Top10Yes, Top10No, Message };

// Messages of the question dialog by number (the answer is 1 for the first
// button, 2 for the second).
namespace msg {
constexpr int Won = 1, Lost = 2, Top10In = 3, Top10Out = 4;
constexpr int LeaveGame = 5, LeaveGameNetwork = 6, LeaveGameScoreLost = 7;
constexpr int LeaveToMenu = 8, LeaveToMenuNetwork = 9, LeaveToMenuScoreLost = 10;
constexpr int ThreeCourses = 11, Surrender = 12, OfferDraw = 13, AgreeDraw = 14, OpponentSurrendered = 15;
constexpr int OpponentAgreed = 16, OpponentRefused = 17, Drawn = 18, TimeUp = 19, OpponentTimeUp = 20;
// A club write failed; Yes tries it again.
constexpr int RepeatConnect = 21, RepeatResult = 22;
// A network game ended with no winner: nothing is counted.
constexpr int Interrupted = 23;
}  // namespace msg

// The commands the window offers, as the controller switches them.
struct Commands {
  bool surrender = false;  // MWon, CButton2
  bool draw = false;       // MNih, CButton3
  bool save = false;       // MSave, CButton4
  bool toMenu = false;     // MExitM, CButton6
  bool load = false;       // MLoad
  bool score = false;      // MScore, CButton1
  bool startGames = true;  // the four game-start items of the Game menu
  friend bool operator==(const Commands&, const Commands&) = default;
};

// The two clocks as shown: "player : opponent", and which one runs (the
// window ticks exactly the running one).
struct ClockDisplay {
  std::string text;
  bool playerRunning = false;
  bool opponentRunning = false;
  friend bool operator==(const ClockDisplay&, const ClockDisplay&) = default;
};

// What happens on a spoken square: a piece leaves it or lands on it (the
// values are the speech clips' own marks).
enum class SquareEvent : char { Lift = '1', Land = '2' };

class GameView {
 public:
  virtual ~GameView() = default;

  // The whole board changed: redraw the 64 cells and show it.
  virtual void BoardChanged() = 0;
  // The material strip, names, clocks or move list need redrawing.
  virtual void MaterialChanged() = 0;
  // Called after every change of a clock's total or of which clock runs.
  virtual void ClocksChanged(const ClockDisplay& clocks) = 0;
  virtual void MoveListChanged() = 0;
  virtual void NamesChanged() = 0;
  virtual void CommandsChanged(const Commands& commands) = 0;
  // Whose turn the indicator shows; Side::None hides it.
  virtual void TurnIndicator(Side side) = 0;
  // The computer starts or stops thinking; percent of the root searched.
  virtual void ThinkingStarted() = 0;
  virtual void ThinkingProgress(int percent) = 0;
  virtual void ThinkingFinished(double thinkingTime) = 0;
  // A sound, only ever called while sound is on. `wait` asks that what
  // follows is heard after it (never that the window blocks).
  virtual void PlaySound(Sound sound, bool wait) = 0;
  // The square a piece leaves or lands on; only called while the voice is on.
  virtual void SpeakSquare(SquareEvent event, int row, int col, bool wait) = 0;
  // The leader figures: -1 lost, 1 won, 0 draw; or the material balance
  // while the game goes on.
  virtual void LeaderFigures(int outcome) = 0;
  // A modal message or question; returns 1 or 2. While it is open the
  // controller holds back the opponent: its tick does nothing and whatever
  // the opponent answers waits until the question is closed.
  virtual int Ask(int messageId) = 0;
  // The Champions Top 10 decision of a completed cycle (messages 3 and 4).
  virtual void AnnounceTop10(bool in, int score, int place) = 0;
  // A file could not be written ("Can`t find " and its name).
  virtual void FileWriteFailed(const std::string& path) = 0;
  // The game scene goes away and the menu scene comes.
  virtual void ShowMenu() = 0;
  // The game scene comes up for a new game of `mode` whose first mover is
  // `playerColour` (the board's labels follow it).
  virtual void ShowGame(Mode mode, bool networkGame, Side playerColour) = 0;
  // An entry of the words table in the current language.
  virtual std::string Word(int entry) const = 0;
  // A chat line from `side`, to add to the chat list.
  virtual void ChatLine(Side side, const std::string& text) = 0;
  // A remote opponent is gone or sent something invalid and the game is
  // won by the player (PeerClosed, InvalidMessage); a game cut off without
  // a winner is announced by the controller itself (msg::Interrupted).
  virtual void OpponentGone(GoneReason reason) = 0;
  // A remote opponent has not been heard from for a minute in their turn
  // (true), or has been heard again while the game goes on (false). Shown without a modal box: the
  // player may wait on, or leave the game, which then counts no result.
  virtual void OpponentSilent(bool /*silent*/) {}
  // A chat line was not sent: the opponent is gone.
  virtual void ChatNotDelivered() {}
  // The hint for the player came or went (the controller's CurrentHint).
  virtual void HintChanged() {}
};

}  // namespace quarnel::game
