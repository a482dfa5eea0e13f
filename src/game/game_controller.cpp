#include "game/game_controller.h"

#include <chrono>

#include "engine/search.h"
#include "files/text.h"
#include "words/words.h"

namespace quarnel::game {

namespace {
constexpr int kComputerEntry = 127;  // "Computer"
constexpr int kYouEntry = 161;       // "You"
constexpr int kDrawAllowedAfter = 72;  // against the computer, a draw from move 73 on
}  // namespace

GameController::GameController(GameView& view, ComputerPlayer& computer, const TimeSource& time)
    : m_view(view), m_computer(computer), m_time(time) {
  m_pos.sideToMove = 0;
}

void GameController::SetNames(const std::string& own, const std::string& opponent) {
  m_ownName = files::FirstChars(own, 10);
  m_opponentName = files::FirstChars(opponent, 10);
}

void GameController::Play(Sound s, bool wait) {
  if (m_options.sound) m_view.PlaySound(s, wait);
}

void GameController::Speak(char liftOrLand, int row, int col, bool wait) {
  if (m_options.voice) m_view.SpeakSquare(liftOrLand, row, col, wait);
}

void GameController::SetCommands(const Commands& c) {
  m_commands = c;
  m_view.CommandsChanged(m_commands);
}

void GameController::StartGameMode(int gameMode) {
  m_computer.Cancel();
  m_thinking = false;
  ++m_gameNumber;
  m_gameMode = gameMode;
  // 1. Fresh per-game flags; the view resets its leader animation.
  m_menuActive = false;
  m_gameStopped = false;
  // 2.
  m_itMax = 7;
  // 3-4.
  m_gameActive = true;
  // 5. Single and club games name the sides themselves.
  if (gameMode == mode::Single) SetNames(words::WordText(kYouEntry), words::WordText(kComputerEntry));
  // 9. Who moves first: the setting in single games, alternating game by
  // game for club members.
  const bool clubGame = gameMode <= mode::NewTournamentPlayer || gameMode == mode::ClubRated;
  if (clubGame && m_club) {
    m_playerColour = m_club->FirstMover(gameMode);
  } else if (clubGame) {
    m_playerColour = 1;
  } else {
    m_playerColour = m_options.firstCourse == 1 ? 1 : 2;
  }
  // 10-11. The scene for this first mover, then the new game on it.
  m_view.ShowGame(gameMode, m_playerColour);
  SetUpNewGame();
  // 12. Commands of the game scene.
  Commands c;
  c.surrender = true;
  c.draw = false;
  c.save = true;
  c.load = gameMode == mode::Single;
  c.toMenu = true;
  c.score = gameMode <= mode::NewTournamentPlayer;
  c.startGames = false;
  SetCommands(c);
  // 13.
  if (m_club) m_club->PrepareGame(gameMode);
}

void GameController::SetUpNewGame() {
  m_pos = rules::Position::Start(m_playerColour);
  m_gamePhase = 1;
  m_endgameMode = false;
  // A new game starts with no previous leg: the first lift is spoken
  // whoever moves first.
  m_lastMover = 0;
  m_moveList = files::StartMoveList(files::StartStamp::Now(), m_ownName, m_opponentName, m_playerColour);
  m_playerClock = PlayerClock{};
  m_opponentClock = PlayerClock{};
  m_gameResult = result::InPlay;
  m_view.BoardChanged();
  m_view.MoveListChanged();
  m_view.NamesChanged();
  RefreshMaterial();
  m_view.TurnIndicator(m_pos.sideToMove);
  m_view.ClocksChanged();
}

void GameController::RefreshMaterial() {
  if (rules::CountPieces(m_pos.board) <= 5) m_endgameMode = true;
  m_view.MaterialChanged();
}

std::string GameController::ClocksText() const {
  return TimeText(m_playerClock.total) + " : " + TimeText(m_opponentClock.total);
}

int GameController::ChooseItMax() const {
  const bool opening = m_moveList.moveNumber <= 2;
  if (m_gameMode == mode::Single) return opening && !m_savedGameLoaded ? 7 : m_options.level;
  return opening ? 7 : 10;  // tournament and club-rated games
}

void GameController::OpponentTick() {
  if (m_gameResult != result::InPlay || m_pos.sideToMove != 1 || !m_gameActive || m_thinking) return;
  // 1. The turn is taken away from side 1 until the leg is played; the map
  // still belongs to side 1, so no piece of the player's can be picked.
  m_pos.sideToMove = 2;
  // 2. The computer searches on its own copy of the position.
  m_itMax = ChooseItMax();
  engine::SearchRequest request;
  request.board = m_pos.board;
  request.movable = m_pos.movable;
  request.itMax = m_itMax;
  request.cachesOn = engine::CachesFor(m_itMax);
  request.endgameMode = m_endgameMode;
  request.seed = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  m_thinkStart = m_time.Now();
  m_thinking = true;
  m_view.ThinkingStarted();
  const std::uint64_t game = m_gameNumber;
  m_computer.Think(
      request, [this](int percent) { m_view.ThinkingProgress(percent); },
      [this, game](const engine::SearchResult& r) { ComputerLegFound(game, r); });
}

void GameController::ComputerLegFound(std::uint64_t game, const engine::SearchResult& r) {
  if (game != m_gameNumber || !m_thinking) return;  // an answer for a game that was left
  m_thinking = false;
  m_view.ThinkingFinished(m_time.Now() - m_thinkStart);
  if (r.stopped || m_gameResult != result::InPlay) return;
  if (!r.hasMove) {
    // Side 1 has nothing to play: the local player has won.
    m_gameResult = result::Won;
    FinishGame();
    return;
  }
  PlayOpponentLeg(r.move);
}

void GameController::PlayOpponentLeg(const rules::Move& leg) {
  // 3. The square the piece leaves is spoken on the first leg of the turn.
  if (m_lastMover == 2) Speak('1', leg.fromRow, leg.fromCol, true);
  m_lastMover = 1;
  // 4-7.
  rules::ApplyLeg(m_pos.board, leg);
  if (!m_options.voice) Play(leg.IsJump() ? Sound::Jump : Sound::Step, false);
  rules::CrownMen(m_pos.board);
  m_view.BoardChanged();
  // 8.
  if (leg.IsJump()) Play(Sound::Jump, true);
  // 9. The same piece jumps on at the next tick.
  if (leg.IsJump() && rules::MustContinueCapture(m_pos.board, 1, leg.toRow, leg.toCol, m_pos.movable)) {
    m_pos.sideToMove = 1;
    return;
  }
  // 10. The turn passes to the player.
  Speak('2', leg.toRow, leg.toCol, false);
  m_pos.movable = rules::FindMovable(2, m_pos.board);
  m_pos.sideToMove = 2;
  files::RecordLeg(m_moveList, 1, leg.fromRow, leg.fromCol, leg.toRow, leg.toCol);
  m_view.MoveListChanged();
  const double now = m_time.Now();
  const bool veryFirstTurn = m_playerColour == 1 && m_moveList.moveNumber == 1;
  if (!veryFirstTurn) {
    m_opponentClock.Stop(now);
    m_view.ClocksChanged();
  }
  m_opponentClock.running = false;
  m_playerClock.Start(now);
  m_gameResult = rules::CheckGameEnd(m_pos.board, m_pos.movable.map, 2);
  if (m_gamePhase == 1) m_gamePhase = 2;
  if (m_gamePhase == 2) m_view.ClocksChanged();
  if (m_gameResult != result::InPlay) ++m_gamePhase;
  RefreshMaterial();
  m_view.TurnIndicator(2);
  if (m_playerColour == 2 && files::RepeatedCourses(m_moveList)) m_gameResult = result::ThreeCourses;
  if (m_gameResult != result::InPlay) FinishGame();
  if (!m_gameActive) return;  // the player chose the menu

  Commands c = m_commands;
  if (m_gameResult != result::InPlay) {
    c.surrender = c.draw = c.save = false;
    c.toMenu = true;
  } else {
    c.surrender = true;
    if (m_moveList.moveNumber > kDrawAllowedAfter) c.draw = true;
    c.save = c.toMenu = true;
  }
  SetCommands(c);
}

bool GameController::InputAccepted() const {
  return m_gameResult == result::InPlay && m_pos.sideToMove != 1 && m_gameActive && !m_thinking;
}

bool GameController::CanPick(int row, int col) const {
  if (!InputAccepted() || !rules::IsPlayable(row, col)) return false;
  return rules::IsOwnPiece(m_pos.board.at(row, col), 2) && m_pos.movable.map.at(row, col) == 1;
}

void GameController::PiecePicked(int row, int col) {
  if (m_lastMover < 2) Speak('1', row, col, false);
}

GameController::Drop GameController::DropPiece(int fromRow, int fromCol, int toRow, int toCol) {
  if (!CanPick(fromRow, fromCol)) return Drop::Illegal;
  const rules::Move leg{fromRow, fromCol, toRow, toCol};
  if (rules::LegalKindOf(m_pos.board, m_pos.movable, 2, leg) == 0) return Drop::Illegal;

  rules::ApplyLeg(m_pos.board, leg);
  rules::CrownMen(m_pos.board);
  m_view.BoardChanged();
  if (!leg.IsJump()) {
    if (m_options.voice) Speak('2', toRow, toCol, true);
    else Play(Sound::Step, false);
    TurnHandOver(leg);
    return Drop::TurnOver;
  }
  Play(Sound::Jump, m_options.voice);
  if (rules::MustContinueCapture(m_pos.board, 2, toRow, toCol, m_pos.movable)) {
    m_lastMover = 2;
    return Drop::MustContinue;
  }
  Speak('2', toRow, toCol, true);
  TurnHandOver(leg);
  return Drop::TurnOver;
}

void GameController::TurnHandOver(const rules::Move& lastLeg) {
  // 1-3.
  rules::CrownMen(m_pos.board);
  m_pos.movable = rules::FindMovable(1, m_pos.board);
  files::RecordLeg(m_moveList, 2, lastLeg.fromRow, lastLeg.fromCol, lastLeg.toRow, lastLeg.toCol);
  m_view.MoveListChanged();
  m_pos.sideToMove = 1;
  m_lastMover = 2;
  // 4-6.
  m_gameResult = rules::CheckGameEnd(m_pos.board, m_pos.movable.map, 1);
  if (m_gamePhase == 1) m_gamePhase = 2;
  if (m_gamePhase == 2) m_view.ClocksChanged();
  if (m_gameResult != result::InPlay) ++m_gamePhase;
  RefreshMaterial();
  // 7. The player's very first turn of a game is not charged.
  const double now = m_time.Now();
  const bool veryFirstTurn =
      m_playerColour == 2 && m_moveList.moveNumber == 1 && m_gameMode != mode::WorldTournament;
  if (!veryFirstTurn) {
    m_playerClock.Stop(now);
    m_view.ClocksChanged();
  }
  m_playerClock.running = false;
  m_opponentClock.Start(now);
  // 8-10.
  m_view.TurnIndicator(1);
  if (m_playerColour == 1 && files::RepeatedCourses(m_moveList)) m_gameResult = result::ThreeCourses;
  if (m_gameResult != result::InPlay) FinishGame();
  if (!m_gameActive) return;
  // 11. Nothing to command while the opponent thinks.
  Commands c = m_commands;
  c.surrender = c.draw = c.save = false;
  c.toMenu = m_gameResult != result::InPlay;
  SetCommands(c);
}

void GameController::PlayerClockTick() {
  if (!m_playerClock.running) return;
  m_playerClock.Update(m_time.Now());
  m_view.ClocksChanged();
}

void GameController::OpponentClockTick() {
  if (!m_opponentClock.running) return;
  m_opponentClock.Update(m_time.Now());
  m_view.ClocksChanged();
}

void GameController::Surrender() {
  if (!m_gameActive || m_gameResult != result::InPlay) return;
  if (m_view.Ask(msg::Surrender) != 1) return;
  m_gameResult = result::Lost;
  m_gameStopped = true;
  FinishGame();
}

void GameController::Draw() {
  if (!m_gameActive || m_gameResult != result::InPlay) return;
  if (m_view.Ask(msg::AgreeDraw) != 1) return;
  m_gameResult = result::Drawn;
  FinishGame();
}

void GameController::FinishGame() {
  m_computer.Cancel();
  m_thinking = false;
  // 1.
  m_gamePhase = 3;
  if (m_gameResult == result::Lost) Play(Sound::Lost, false);
  if (m_gameResult == result::Won) Play(Sound::Won, false);
  m_view.TurnIndicator(0);
  m_playerClock.running = m_opponentClock.running = false;
  Commands c = m_commands;
  c.surrender = c.draw = false;
  SetCommands(c);
  // 2-3. A repetition counts as a draw from here on.
  const int cameAs = m_gameResult;
  if (m_gameResult == result::ThreeCourses) m_gameResult = result::Drawn;
  m_lastResultValue = m_gameResult == result::Lost ? -1 : m_gameResult == result::Won ? 1 : 0;
  m_view.LeaderFigures(m_lastResultValue);
  // 6-7. The club's bookkeeping.
  if (m_hooks.statistics) m_hooks.statistics(m_lastResultValue, true);
  const int playedMode = m_gameMode;
  const bool clubGame = playedMode <= mode::NewTournamentPlayer || playedMode == mode::ClubRated;
  ClubTournament::Outcome club;
  if (clubGame && m_club) {
    club = m_club->RecordResult(playedMode, m_lastResultValue);
    m_gameMode = club.newGameMode;
    if (club.writeError) m_view.FileWriteFailed(club.writeError->path);
  }
  // 9. The announcement.
  if (cameAs == result::ThreeCourses) m_view.Ask(msg::ThreeCourses);
  const int message = m_gameResult == result::Lost ? msg::Lost : m_gameResult == result::Won ? msg::Won : msg::Drawn;
  m_resultAnswer = m_view.Ask(message);
  // 10-11. A completed tournament cycle meets the Champions Top 10.
  if (club.cycleComplete && playedMode <= mode::NewTournamentPlayer) {
    Play(club.top.in ? Sound::Top10Yes : Sound::Top10No, false);
    m_view.AnnounceTop10(club.top.in, club.cycleScore, club.top.place);
    if (m_hooks.worldTopTen) m_hooks.worldTopTen(club.cycleScore);
  }
  // 13.
  if (m_resultAnswer == 2) LeaveGameScene();
}

void GameController::LeaveGameScene() {
  m_computer.Cancel();
  m_thinking = false;
  ++m_gameNumber;
  m_gameResult = result::LeftForMenu;
  m_gameMode = mode::None;
  m_playerClock.running = m_opponentClock.running = false;
  m_gameActive = false;
  m_menuActive = true;
  Commands c;
  c.startGames = true;
  SetCommands(c);
  m_view.ShowMenu();
}

void GameController::ReturnToMenu() {
  if (m_gameResult == result::InPlay && m_gameActive) {
    const int question = m_gameMode == mode::Single ? msg::LeaveToMenu : msg::LeaveToMenuScoreLost;
    if (m_view.Ask(question) != 1) return;
  }
  Abandon();
  LeaveGameScene();
}

// A tournament game left while in play costs the member their place.
void GameController::Abandon() {
  if (!m_gameActive || m_gameResult != result::InPlay || !m_club) return;
  if (auto error = m_club->Abandon(m_gameMode)) m_view.FileWriteFailed(error->path);
}

bool GameController::FormCloseQuery() {
  if (!m_gameActive) return true;
  int question = msg::LeaveGame;
  if (m_gameResult == result::InPlay && m_gameMode != mode::Single) question = msg::LeaveGameScoreLost;
  return m_view.Ask(question) == 1;
}

void GameController::Closing() {
  m_computer.Cancel();
  m_thinking = false;
  Abandon();
  m_gameActive = false;
}

void GameController::LoadGame(const files::SavedGame& game) {
  if (!m_gameActive || m_gameMode != mode::Single) return;
  m_computer.Cancel();
  m_thinking = false;
  ++m_gameNumber;
  m_pos.board = game.board;
  m_playerColour = game.playerColour;
  m_moveList.playerColour = game.playerColour;
  m_pos.sideToMove = 2;
  m_savedGameLoaded = true;
  m_pos.movable = rules::FindMovable(2, m_pos.board);
  RefreshMaterial();
  m_view.BoardChanged();
  m_gamePhase = 4;
  m_gameResult = result::InPlay;
  m_opponentClock.running = false;
  m_playerClock.Start(m_time.Now());
  m_view.TurnIndicator(2);
  Commands c = m_commands;
  c.surrender = c.save = c.toMenu = true;
  c.draw = m_moveList.moveNumber > kDrawAllowedAfter;
  SetCommands(c);
  // A position the player cannot move in is over at once, rather than
  // leaving a game nobody can continue.
  m_gameResult = rules::CheckGameEnd(m_pos.board, m_pos.movable.map, 2);
  if (m_gameResult != result::InPlay) FinishGame();
}

}  // namespace quarnel::game
