// One game at a time, without a window: the kind of game, whose turn it is,
// the computer's turns, the local player's legs, the clocks, the end of the
// game and the commands that end it early. The main window owns one
// instance, forwards its events here and draws what the view calls ask for;
// tests drive whole games through the same calls.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "files/move_list.h"
#include "files/saved_game.h"
#include "game/clocks.h"
#include "game/club_tournament.h"
#include "game/computer_player.h"
#include "game/game_view.h"
#include "rules/play.h"

namespace quarnel::game {

// Kinds of game (`GameMode`).
namespace mode {
constexpr int None = 0;
constexpr int NewTournamentPlayer = 6;  // also a network tournament game
constexpr int Single = 7;
constexpr int WorldTournament = 9;
constexpr int ClubRated = 10;
constexpr bool IsTournamentSlot(int m) { return m >= 1 && m <= 5; }
}  // namespace mode

// `GameResult`.
namespace result {
constexpr int InPlay = 0, Lost = 1, Won = 2, Drawn = 3, ThreeCourses = 4, LeftForMenu = 5;
}

// The options the game reads while it runs (from the settings).
struct GameOptions {
  int firstCourse = 2;  // who moves first in a single game: 2 the player, 1 the computer
  int level = 7;        // depth limit of single games: 7, 9, 10 or 11
  bool sound = true;
  bool voice = true;
};

class GameController {
 public:
  // Things outside the game that react to it; each may be left empty.
  struct Hooks {
    // The club statistics report of a finished game.
    std::function<void(int resultValue, bool localGame)> statistics;
    // A local tournament cycle is complete: its score goes to the World Top
    // Ten window.
    std::function<void(int cycleScore)> worldTopTen;
  };

  GameController(GameView& view, ComputerPlayer& computer, const TimeSource& time);

  GameOptions& Options() { return m_options; }
  // The local club whose tournament games this controller plays; without
  // one, only single games are possible.
  void SetClub(ClubTournament* club) { m_club = club; }
  Hooks& GameHooks() { return m_hooks; }

  // Starts a game of the given kind (local games). Names of tournament
  // players are set with SetNames before; single games name the sides
  // themselves.
  void StartGameMode(int gameMode);
  void SetNames(const std::string& own, const std::string& opponent);
  void SetUpNewGame();

  // Timer1: plays the computer's leg when it is due.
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
  void Draw();       // asks first
  // Takes a loaded game; the controller goes on from it with the player to
  // move. Only in a local single game.
  void LoadGame(const files::SavedGame& game);
  files::SavedGame CurrentGame() const { return {m_pos.board, m_playerColour}; }
  void ReturnToMenu();  // asks first while a game is in play
  // The window asks whether it may close; true when it may.
  bool FormCloseQuery();
  // The window closes: an unfinished game is abandoned.
  void Closing();
  void FinishGame();

  // State, named as the rest of the program knows it.
  int GameMode() const { return m_gameMode; }
  int SideToMove() const { return m_pos.sideToMove; }
  int PlayerColour() const { return m_playerColour; }
  int GameResult() const { return m_gameResult; }
  int GamePhase() const { return m_gamePhase; }
  int LastMover() const { return m_lastMover; }
  bool GameActive() const { return m_gameActive; }
  bool MenuActive() const { return m_menuActive; }
  bool EndgameMode() const { return m_endgameMode; }
  bool Thinking() const { return m_thinking; }
  int ItMax() const { return m_itMax; }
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
  const Commands& CurrentCommands() const { return m_commands; }
  // The last finished game's result from the player's side: -1, 1, 0.
  int LastResultValue() const { return m_lastResultValue; }
  // The answer given to the result announcement: 1 "Ok", 2 "To menu".
  int ResultAnswer() const { return m_resultAnswer; }

 private:
  void ComputerLegFound(std::uint64_t game, const engine::SearchResult& result);
  void PlayOpponentLeg(const rules::Move& leg);
  void TurnHandOver(const rules::Move& lastLeg);
  void RefreshMaterial();
  void SetCommands(const Commands& c);
  void LeaveGameScene();
  int ChooseItMax() const;
  void Play(Sound s, bool wait);
  void Abandon();
  void Speak(char liftOrLand, int row, int col, bool wait);

  GameView& m_view;
  ComputerPlayer& m_computer;
  const TimeSource& m_time;
  ClubTournament* m_club = nullptr;
  GameOptions m_options;
  Hooks m_hooks;

  int m_gameMode = mode::None;
  int m_playerColour = 2;
  int m_gameResult = result::InPlay;
  int m_gamePhase = 1;
  int m_lastMover = 0;
  bool m_gameActive = false;
  bool m_menuActive = false;
  bool m_gameStopped = false;
  bool m_endgameMode = false;
  bool m_thinking = false;
  bool m_savedGameLoaded = false;
  int m_itMax = 7;
  std::uint64_t m_gameNumber = 0;  // tells a late search answer from a current one
  rules::Position m_pos;
  files::MoveList m_moveList;
  std::string m_ownName, m_opponentName;
  PlayerClock m_playerClock, m_opponentClock;
  double m_thinkStart = 0;
  Commands m_commands;
  int m_lastResultValue = 0;
  int m_resultAnswer = 0;
};

}  // namespace quarnel::game
