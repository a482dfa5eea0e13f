// SPDX-License-Identifier: GPL-3.0-or-later
// Whoever plays side 1: the computer, or a person at another copy of the
// program. The controller tells its opponent what happens on the local side
// and hears back through an OpponentListener; both directions run on the
// controller's thread, and an answer may come any time later. The
// controller validates everything it hears before it touches the game.
#pragma once

#include <cstdint>
#include <string>

#include "game/game_types.h"
#include "rules/play.h"

namespace quarnel::game {

// What an opponent is told when side 1 is to move.
struct TurnRequest {
  rules::Board board;
  rules::Movable movable;  // side 1's map (cut to one piece mid-capture)
  Mode mode = Mode::Single;
  int moveNumber = 1;
  bool savedGameLoaded = false;
  bool continuingCapture = false;  // the next jump of a capture already begun
};

// Why a remote opponent is gone.
//  - Disconnected: the connection was cut without a word (the network or the
//    relay went, or an older copy closed): nobody can tell who went.
//  - PeerClosed: the relay said the other end closed its side while this
//    copy was still there.
//  - InvalidMessage: the other copy sent what no copy of this program sends.
//  - NoResult: the other copy ended the game without a result (its player
//    left while this copy was not answering).
enum class GoneReason { Disconnected, InvalidMessage, PeerClosed, NoResult };

// The controller's ear. Callers on the opponent's side may call these at
// any time; the controller drops what does not fit the game's state.
class OpponentListener {
 public:
  virtual ~OpponentListener() = default;
  // One leg of side 1 (in the local board's coordinates).
  virtual void OpponentLeg(const rules::Move& leg) = 0;
  // Asked for a leg, the opponent found none: side 1 cannot move.
  virtual void OpponentCannotMove() = 0;
  // Share of the root searched so far, in percent.
  virtual void OpponentThinking(int percent) = 0;
  virtual void OpponentSurrendered() = 0;
  virtual void OpponentTimeUp() = 0;
  virtual void OpponentOffersDraw() = 0;
  virtual void OpponentAnswersDraw(bool accepted) = 0;
  // The opponent's thinking-time total, as a fraction of a day.
  virtual void OpponentTime(double total) = 0;
  virtual void OpponentChat(const std::string& line) = 0;
  virtual void OpponentGone(GoneReason reason) = 0;
  // Something came from the opponent, whatever it was: a sign of life.
  virtual void OpponentAlive() {}
};

class Opponent {
 public:
  virtual ~Opponent() = default;

  void SetListener(OpponentListener* listener) { m_listener = listener; }

  // What the controller may count on with this opponent. The defaults are
  // the computer's: it plays on this program's board alone, answers when
  // asked and says nothing else.
  //
  // The game is shared with another copy of the program, which keeps its
  // own course and record: nothing here may change the course (no loading,
  // taking back or hint), the local club does not count it, and its result
  // goes to the records of network games.
  virtual bool SharesTheGame() const { return false; }
  // Legs come unasked, in arrival order, and only in side 1's turn; the
  // opponent is never asked for one.
  virtual bool LegsComeUnasked() const { return false; }
  // The opponent speaks for itself: it may surrender, run out of time,
  // offer or answer a draw and chat, and is told when the local player's
  // time is up. A draw is offered to it, from the first move on, rather than
  // agreed by the player alone.
  virtual bool SpeaksForItself() const { return false; }
  // The opponent reports its own thinking time, and the controller does not
  // count it; in a game with a time limit the controller watches the
  // running clock for one who never reports.
  virtual bool KeepsOwnClock() const { return false; }
  // The player may leave at any moment, also during the opponent's turn
  // (nothing of the opponent's runs inside this program).
  virtual bool PlayerMayLeaveAnyTime() const { return false; }
  // Leaving the game ends a connection to the opponent: it is told through
  // PlayerLeft.
  virtual bool LeavingEndsConnection() const { return false; }
  // The opponent may fall silent without a word (a stopped program, a
  // broken line); the controller tells the player after a minute of it.
  // An opponent whose copy sends signs of life while its player thinks is
  // silent only when it really is; leaving during a silence counts no
  // result either way, since the silent copy may come back.
  virtual bool MayFallSilent() const { return false; }
  // A chat line sent now can still reach the opponent.
  virtual bool CanHear() const { return true; }

  // A new game begins on the start position.
  virtual void GameStarted(Mode /*mode*/) {}
  // Side 1 is to move: answer with one leg (or OpponentCannotMove). Never
  // asked of an opponent whose legs come unasked.
  virtual void YourTurn(const TurnRequest& /*request*/) {}
  // One leg of the local player, as played; `turnOver` after the turn's last.
  virtual void LocalLeg(const rules::Move& /*leg*/, bool /*turnOver*/) {}
  // The local player's thinking-time total after a turn.
  virtual void LocalTime(double /*total*/) {}
  virtual void LocalSurrendered() {}
  virtual void LocalTimeUp() {}
  virtual void LocalOffersDraw() {}
  virtual void LocalAnswersDraw(bool /*accepted*/) {}
  virtual void LocalChat(const std::string& /*line*/) {}
  // The local player leaves while the opponent is not answering: the game
  // ends without a result, and an opponent who can hear it is told so.
  virtual void LocalEndsWithoutResult() {}
  // The game is over, or another position was loaded: forget any pending
  // answer. An answer already on its way is dropped by the controller.
  virtual void Stop() = 0;
  // The local player leaves the game (for the menu or by closing).
  virtual void PlayerLeft() {}

 protected:
  OpponentListener* Listener() const { return m_listener; }

 private:
  OpponentListener* m_listener = nullptr;
};

}  // namespace quarnel::game
