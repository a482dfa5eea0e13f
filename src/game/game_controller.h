// SPDX-License-Identifier: GPL-3.0-or-later
// One game at a time, without a window: the kind of game, whose turn it is,
// the opponent's turns, the local player's legs, the clocks, the end of the
// game and the commands that end it early. The main window owns one
// instance, forwards its events here and draws what the view calls ask for;
// tests drive whole games through the same calls.
//
// Side 1 is an Opponent: the computer, or a person at another copy of the
// program. The controller asks it what it may count on (whether its legs
// come unasked, whose clock counts, whether it speaks for itself, whether
// the game is shared) rather than knowing which it is. Its legs are played
// by the opponent tick: an opponent that is asked gets asked at the tick
// and its answer is played as soon as it comes; legs that come unasked
// wait in arrival order and the tick plays one each time. Every leg is
// checked against the rules before it touches the board.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "files/move_list.h"
#include "files/saved_game.h"
#include "game/clocks.h"
#include "game/club_tournament.h"
#include "game/computer_player.h"
#include "game/game_types.h"
#include "game/game_view.h"
#include "game/opponent.h"
#include "rules/game_record.h"
#include "rules/play.h"

namespace quarnel::game {

// The options the game reads while it runs (from the settings).
struct GameOptions {
  Side firstCourse = Side::Player;  // who moves first in a single game against the computer
  bool sound = true;
  bool voice = true;
};

class GameController : private OpponentListener {
 public:
  // Things outside the game that react to it; each may be left empty.
  struct Hooks {
    // The club statistics report of a finished game.
    std::function<void(int resultValue, bool localGame)> statistics;
    // A local tournament cycle is complete: its score goes to the World Top
    // Ten window.
    std::function<void(int cycleScore)> worldTopTen;
    // A network tournament game is over (or abandoned, as lost): its result
    // goes into the network games history.
    std::function<void(Result result)> networkTournamentResult;
    // A game for the global rating is over and counted in slot 10: its
    // record goes to the club service before the result is announced, so
    // that a program closed over the announcement has already written it.
    std::function<void()> clubRatedRecord;
    // A game for the global rating was left before its end (to the menu, or
    // the program closed): the club keeps the lost round of its start.
    std::function<void()> clubRatedLeft;
    // After the announcement of a game for the global rating: a completed
    // cycle goes to the club's Top Ten list.
    std::function<void(bool cycleComplete, int cycleScore)> clubRatedCycle;
    // A world tournament game is over with this result (a draw by
    // repetition comes as Drawn): the new rating goes to the club.
    std::function<void(Result result)> worldTournamentResult;
  };

  // Against the computer, a draw may be agreed from move 73 on.
  static constexpr int kDrawAllowedAfter = 72;
  // The thinking time each player has in a world tournament game.
  static constexpr int kWorldTournamentMinutes = 10;
  // A remote opponent whose own clock report does not come: their running
  // clock may pass the limit by this much before the game is theirs lost.
  static constexpr int kRemoteClockGraceSeconds = 30;
  // How long an opponent who may fall silent can say nothing in their turn
  // before the player is told.
  static constexpr int kSilenceSeconds = 60;
  // The opponent tick runs every second; when none ran for this long, this
  // copy itself was not running (stopped, suspended): what it hears of the
  // other copy's going may have happened while nobody here could answer.
  static constexpr int kStalledSeconds = 10;
  // Events an opponent may send while a question is open; more ends the
  // connection as invalid.
  static constexpr std::size_t kMaxHeldEvents = 256;

  // `computer` plays side 1 in local games; it must outlive the controller.
  GameController(GameView& view, Opponent& computer, const TimeSource& time);
  ~GameController() override;

  GameOptions& Options() { return m_options; }
  // The local club whose tournament games this controller plays; without
  // one, only single games are possible.
  void SetClub(ClubTournament* club) { m_club = club; }
  Hooks& GameHooks() { return m_hooks; }

  // Starts a local game of the given kind against the computer. Names of
  // tournament players are set with SetNames before; single games name the
  // sides themselves.
  void StartGameMode(Mode mode);
  // Starts a game against a remote person: the server's player moves first
  // (`playerColour` Player), the client's second. Like the computer, `peer`
  // must outlive the controller.
  void StartNetworkGame(Mode mode, Opponent& peer, Side playerColour);
  void SetNames(const std::string& own, const std::string& opponent);
  void SetUpNewGame();

  // Timer1: plays the opponent's leg when it is due.
  void OpponentTick();
  // TimerPl2 and TimerPl1.
  void PlayerClockTick();
  void OpponentClockTick();

  // Board input. True while the local player may pick and drop pieces.
  bool InputAccepted() const;
  // A piece of the local player's that may be picked now.
  bool CanPick(int row, int col) const;
  // The pick succeeded (speaks the square the first leg of a turn leaves).
  void PiecePicked(int row, int col);
  enum class Drop { Illegal, MustContinue, TurnOver };
  Drop DropPiece(int fromRow, int fromCol, int toRow, int toCol);

  // Commands.
  void Surrender();  // asks first
  void Draw();       // asks first: agrees with the computer, offers to a person
  // A chat line of the local player to a remote opponent.
  void Chat(const std::string& line);
  // Takes a loaded game; the controller goes on from it with the player to
  // move. Only in a local single game.
  void LoadGame(const files::SavedGame& game);
  files::SavedGame CurrentGame() const { return {m_pos.board, SideNumber(m_playerColour)}; }
  void ReturnToMenu();  // asks first while a game is in play
  // The window asks whether it may close; true when it may.
  bool FormCloseQuery();
  // The window closes: an unfinished game is abandoned.
  void Closing();
  void FinishGame();

  // State, named as the rest of the program knows it.
  Mode GameMode() const { return m_mode; }
  // A game shared with another copy of the program.
  bool NetworkGame() const { return m_opponent->SharesTheGame(); }
  Side SideToMove() const { return SideOf(m_pos.sideToMove); }
  Side PlayerColour() const { return m_playerColour; }
  Result GameResult() const { return m_result; }
  Phase GamePhase() const { return m_phase; }
  Side LastMover() const { return m_lastMover; }
  bool GameActive() const { return m_gameActive; }
  bool GameStopped() const { return m_gameStopped; }
  bool DrawOfferPending() const { return m_drawOfferPending; }
  // The opponent has said nothing for a minute of their turn; leaving now
  // ends the game without a result.
  bool OpponentSilent() const { return m_opponentSilent; }
  // The computer is searching for its leg.
  bool Thinking() const { return m_awaitingLeg; }
  bool SavedGameLoaded() const { return m_savedGameLoaded; }
  const rules::Board& Board() const { return m_pos.board; }
  const rules::Movable& Movable() const { return m_pos.movable; }
  const files::MoveList& MoveList() const { return m_moveList; }
  int MoveNumber() const { return m_moveList.moveNumber; }
  const std::string& OwnName() const { return m_ownName; }
  const std::string& OpponentName() const { return m_opponentName; }
  const PlayerClock& PlayerTime() const { return m_playerClock; }
  const PlayerClock& OpponentTime() const { return m_opponentClock; }
  // "player : opponent" as the clock label shows it.
  std::string ClocksText() const;
  // The last finished game's result from the player's side: -1, 1, 0.
  int LastResultValue() const { return m_lastResultValue; }

  // The game so far with every leg of every turn, from its start (the
  // initial position or a loaded one).
  const rules::GameRecord& Record() const { return m_record; }

  // Take-back, only in a single game against the computer while it is in
  // play: the player's last turn and the computer's answer go, with the
  // move list and the clocks as they were. A turn the player has begun, or
  // one the computer is still answering, is taken back to its start.
  bool CanTakeBack() const;
  void TakeBack();

  // Hint, only in a single game against the computer on the player's turn:
  // the computer's choice of leg for the player at `depth` (a function of
  // the move number and whether a saved game was loaded), searched by
  // `search` and shown until the player moves.
  void SetHintSearch(ComputerPlayer* search, std::function<int(int moveNumber, bool savedGameLoaded)> depth);
  // When above zero the hint asks the timed search for this long instead of
  // the classic search to the depth above.
  void SetHintTime(std::int64_t ms) { m_hintMs = ms; }
  bool CanHint() const;
  void Hint();
  bool HintPending() const { return m_hintPending; }
  const std::optional<rules::Move>& CurrentHint() const { return m_hint; }

 private:
  // OpponentListener
  void OpponentLeg(const rules::Move& leg) override;
  void OpponentCannotMove() override;
  void OpponentThinking(int percent) override;
  void OpponentSurrendered() override;
  void OpponentTimeUp() override;
  void OpponentOffersDraw() override;
  void OpponentAnswersDraw(bool accepted) override;
  void OpponentTime(double total) override;
  void OpponentChat(const std::string& line) override;
  void OpponentGone(GoneReason reason) override;
  void OpponentAlive() override;

  // Tells the player once the opponent has been silent too long.
  void WatchSilence();
  void Begin(Mode mode, Opponent& opponent, Side playerColour);
  // True when an event of the opponent must wait for an open question; it
  // is then kept and replayed by the next tick.
  bool HoldWhileAsking(std::function<void()> replay);
  int Ask(int messageId);
  bool InPlay() const { return m_gameActive && m_result == Result::InPlay; }
  void PlayOpponentLeg(const rules::Move& leg);
  void TurnHandOver(const rules::Move& lastLeg);
  void AfterTurn(Side nextToMove);
  void ForgetOpponent();
  void RefreshMaterial();
  void ShowClocks();
  void SetCommands(const Commands& c);
  void LeaveGameScene();
  void Play(Sound s, bool wait);
  void Abandon();
  void Speak(SquareEvent event, int row, int col, bool wait);
  void EndByOpponent(Result result, int message);
  // The game ends with no winner; the other copy is told when it can hear.
  void EndInterrupted(bool tellOpponent);
  // The local player's world tournament time is used up.
  void LocalTimeUp();
  // The full-path record: a leg of the turn in progress, the turn complete.
  void RecordPathLeg(const rules::Move& leg) { m_turnLegs.push_back(leg); }
  void RecordTurn(Side side);
  void RestartRecord(const rules::Board& start, Side startSide);
  // The player's turn begins: what a take-back returns to.
  void RememberTurnStart();
  void OpenPlayerTurnCommands();
  void ClearHint();
  bool SingleAgainstComputer() const { return InPlay() && m_mode == Mode::Single && !m_opponent->SharesTheGame(); }

  GameView& m_view;
  Opponent& m_computer;
  Opponent* m_opponent;
  const TimeSource& m_time;
  ClubTournament* m_club = nullptr;
  GameOptions m_options;
  Hooks m_hooks;

  Mode m_mode = Mode::None;
  Side m_playerColour = Side::Player;
  Result m_result = Result::InPlay;
  Phase m_phase = Phase::SetUp;
  Side m_lastMover = Side::None;
  bool m_gameActive = false;
  bool m_gameStopped = false;
  bool m_drawOfferPending = false;
  bool m_awaitingLeg = false;  // the computer has been asked and not answered
  bool m_savedGameLoaded = false;
  int m_questionDepth = 0;
  // Silence of the opponent is counted from here (the start of their turn,
  // or the last sign of life since).
  double m_silenceFrom = 0;
  // When the opponent tick last ran, and when it last ran after a stall.
  double m_lastTick = 0;
  std::optional<double> m_stallEndedAt;
  bool m_opponentSilent = false;
  // The game ends while the player leaves it: no announcement.
  bool m_leaving = false;
  // How the game ended, said once its result is kept (0: nothing to say).
  int m_endNotice = 0;
  std::vector<std::function<void()>> m_heldEvents;
  bool m_heldFlooded = false;  // too many were held: the connection was ended
  std::deque<rules::Move> m_unaskedLegs;
  rules::Position m_pos;
  files::MoveList m_moveList;
  std::string m_ownName, m_opponentName;
  PlayerClock m_playerClock, m_opponentClock;
  double m_thinkStart = 0;
  Commands m_commands;
  int m_lastResultValue = 0;

  rules::GameRecord m_record;
  std::vector<rules::Move> m_turnLegs;
  struct TurnStart {
    rules::Position pos;
    files::MoveList moveList;
    PlayerClock player, opponent;
    std::size_t turns = 0;
    Side lastMover = Side::None;
    Phase phase = Phase::SetUp;
  };
  std::vector<TurnStart> m_turnStarts;
  ComputerPlayer* m_hintSearch = nullptr;
  std::int64_t m_hintMs = 0;
  std::function<int(int, bool)> m_hintDepth;
  bool m_hintPending = false;
  std::optional<rules::Move> m_hint;
};

}  // namespace quarnel::game
