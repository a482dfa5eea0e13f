// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/game_controller.h"

#include <utility>

#include "files/text.h"
#include "words/entries.h"

namespace quarnel::game {

namespace {
constexpr int kComputerEntry = words::Entry::Computer;  // "Computer"
constexpr int kYouEntry = words::Entry::You;            // "You"
constexpr int kNameLength = 10;

// Seconds from `from` to `to`, two times of day; across midnight the day
// wraps.
double SecondsBetween(double from, double to) {
  double d = to - from;
  if (d < 0) d += 1.0;
  return d / kSecond + 1e-6;  // whole seconds stay whole
}
}  // namespace

GameController::GameController(GameView& view, Opponent& computer, const TimeSource& time)
    : m_view(view), m_computer(computer), m_opponent(&computer), m_time(time) {
  m_pos.sideToMove = 0;
  m_computer.SetListener(this);
}

GameController::~GameController() {
  m_opponent->Stop();
  m_opponent->SetListener(nullptr);
}

void GameController::SetNames(const std::string& own, const std::string& opponent) {
  m_ownName = files::FirstChars(own, kNameLength);
  m_opponentName = files::FirstChars(opponent, kNameLength);
}

void GameController::Play(Sound s, bool wait) {
  if (m_options.sound) m_view.PlaySound(s, wait);
}

void GameController::Speak(SquareEvent event, int row, int col, bool wait) {
  if (m_options.voice) m_view.SpeakSquare(event, row, col, wait);
}

void GameController::SetCommands(const Commands& c) {
  m_commands = c;
  m_view.CommandsChanged(m_commands);
}

void GameController::ShowClocks() {
  m_view.ClocksChanged({ClocksText(), m_playerClock.running, m_opponentClock.running});
}

int GameController::Ask(int messageId) {
  ++m_questionDepth;
  const int answer = m_view.Ask(messageId);
  --m_questionDepth;
  return answer;
}

bool GameController::HoldWhileAsking(std::function<void()> replay) {
  if (m_questionDepth == 0) return false;
  if (m_heldFlooded) return true;  // the connection is ended; nothing more counts
  if (m_heldEvents.size() >= kMaxHeldEvents) {
    m_heldFlooded = true;
    // Nobody plays that much while a question is open: the connection ends
    // as invalid, and that is all that is left to tell after the question.
    m_heldEvents.clear();
    m_opponent->PlayerLeft();
    m_heldEvents.push_back([this] { OpponentGone(GoneReason::InvalidMessage); });
    return true;
  }
  m_heldEvents.push_back(std::move(replay));
  return true;
}

// Whatever the opponent was doing belongs to a game or position that is gone.
void GameController::ForgetOpponent() {
  m_opponent->Stop();
  m_awaitingLeg = false;
  m_unaskedLegs.clear();
  m_heldEvents.clear();
  m_heldFlooded = false;
}

// --- starting a game --------------------------------------------------------------

void GameController::StartGameMode(Mode mode) {
  Side first = m_options.firstCourse == Side::Opponent ? Side::Opponent : Side::Player;
  // Club games alternate the first mover game by game.
  if (IsClubMode(mode)) first = m_club ? SideOf(m_club->FirstMover(ModeNumber(mode))) : Side::Opponent;
  Begin(mode, m_computer, first);
}

void GameController::StartNetworkGame(Mode mode, Opponent& peer, Side playerColour) {
  Begin(mode, peer, playerColour == Side::Opponent ? Side::Opponent : Side::Player);
}

void GameController::Begin(Mode mode, Opponent& opponent, Side playerColour) {
  ForgetOpponent();
  if (m_opponent != &opponent) {
    m_opponent->SetListener(nullptr);
    m_opponent = &opponent;
    m_opponent->SetListener(this);
  }
  m_mode = mode;
  const bool shared = m_opponent->SharesTheGame();
  // 1. Fresh per-game flags.
  m_gameStopped = false;
  m_drawOfferPending = false;
  m_savedGameLoaded = false;
  m_opponentSilent = false;
  m_silenceFrom = m_time.Now();
  m_lastTick = m_silenceFrom;
  m_stallEndedAt.reset();
  // 2. The game scene is up.
  m_gameActive = true;
  // 3. Single games against the computer name the sides themselves.
  if (mode == Mode::Single && !shared) SetNames(m_view.Word(kYouEntry), m_view.Word(kComputerEntry));
  // 4. The scene for this first mover, then the new game on it.
  m_playerColour = playerColour;
  m_view.ShowGame(mode, shared, playerColour);
  m_opponent->GameStarted(mode);
  SetUpNewGame();
  // The world tournament's clocks run from the start: the first mover's at once.
  if (mode == Mode::WorldTournament) {
    if (playerColour == Side::Player)
      m_playerClock.Start(m_time.Now());
    else
      m_opponentClock.Start(m_time.Now());
    ShowClocks();
  }
  // 5. Commands of the game scene; saving only on the player's own turn.
  Commands c;
  c.surrender = true;
  c.draw = m_opponent->SpeaksForItself();
  c.save = m_pos.sideToMove == SideNumber(Side::Player);
  c.load = mode == Mode::Single && !shared;
  c.toMenu = true;
  c.score = !shared && mode <= Mode::NewPlayer;
  c.startGames = false;
  SetCommands(c);
  // 6. A new club player's ratings start afresh.
  if (m_club && !shared) m_club->PrepareGame(ModeNumber(mode));
}

void GameController::SetUpNewGame() {
  m_pos = rules::Position::Start(SideNumber(m_playerColour));
  m_phase = Phase::SetUp;
  // A new game starts with no previous leg: the first lift is spoken
  // whoever moves first.
  m_lastMover = Side::None;
  m_moveList = files::StartMoveList(files::StartStamp::Now(), m_ownName, m_opponentName, SideNumber(m_playerColour));
  RestartRecord(m_pos.board, m_playerColour);
  m_playerClock = PlayerClock{};
  m_opponentClock = PlayerClock{};
  m_result = Result::InPlay;
  m_view.BoardChanged();
  m_view.MoveListChanged();
  m_view.NamesChanged();
  RefreshMaterial();
  m_view.TurnIndicator(SideOf(m_pos.sideToMove));
  ShowClocks();
  if (m_playerColour == Side::Player) RememberTurnStart();
}

void GameController::RefreshMaterial() { m_view.MaterialChanged(); }

std::string GameController::ClocksText() const {
  return TimeText(m_playerClock.total) + " : " + TimeText(m_opponentClock.total);
}

// --- the opponent's turn ----------------------------------------------------------

void GameController::OpponentTick() {
  const double now = m_time.Now();
  if (SecondsBetween(m_lastTick, now) > kStalledSeconds) m_stallEndedAt = now;
  m_lastTick = now;
  if (m_questionDepth > 0) return;
  // What the opponent said while a question was open comes now.
  auto held = std::move(m_heldEvents);
  m_heldEvents.clear();
  m_heldFlooded = false;
  for (auto& event : held) event();
  WatchSilence();

  if (!InPlay() || m_pos.sideToMove != SideNumber(Side::Opponent) || m_awaitingLeg) return;
  if (m_opponent->LegsComeUnasked()) {
    if (m_unaskedLegs.empty()) return;
    const rules::Move leg = m_unaskedLegs.front();
    m_unaskedLegs.pop_front();
    PlayOpponentLeg(leg);
    return;
  }
  // The turn is taken away from side 1 until the leg is played; the map
  // still belongs to side 1, so no piece of the player's can be picked.
  TurnRequest request;
  request.board = m_pos.board;
  request.movable = m_pos.movable;
  request.mode = m_mode;
  request.moveNumber = m_moveList.moveNumber;
  request.savedGameLoaded = m_savedGameLoaded;
  request.continuingCapture = m_lastMover == Side::Opponent;
  m_pos.sideToMove = SideNumber(Side::Player);
  m_thinkStart = m_time.Now();
  m_awaitingLeg = true;
  m_view.ThinkingStarted();
  m_opponent->YourTurn(request);
}

void GameController::OpponentThinking(int percent) {
  if (m_awaitingLeg) m_view.ThinkingProgress(percent);
}

void GameController::OpponentLeg(const rules::Move& leg) {
  if (HoldWhileAsking([this, leg] { OpponentLeg(leg); })) return;
  if (!InPlay()) return;
  if (m_opponent->LegsComeUnasked()) {
    // Legs that come unasked count only on side 1's turn.
    if (m_pos.sideToMove != SideNumber(Side::Opponent)) return OpponentGone(GoneReason::InvalidMessage);
    m_unaskedLegs.push_back(leg);
    return;
  }
  if (!m_awaitingLeg) return;  // nobody asked: an answer for a position that is gone
  m_awaitingLeg = false;
  m_pos.sideToMove = SideNumber(Side::Opponent);
  m_view.ThinkingFinished(m_time.Now() - m_thinkStart);
  PlayOpponentLeg(leg);
}

void GameController::OpponentCannotMove() {
  if (HoldWhileAsking([this] { OpponentCannotMove(); })) return;
  if (!InPlay() || !m_awaitingLeg) return;
  m_awaitingLeg = false;
  m_pos.sideToMove = SideNumber(Side::Opponent);
  m_view.ThinkingFinished(m_time.Now() - m_thinkStart);
  // Side 1 has nothing to play: the local player has won.
  m_result = Result::Won;
  FinishGame();
}

void GameController::PlayOpponentLeg(const rules::Move& leg) {
  constexpr int side = SideNumber(Side::Opponent);
  if (rules::LegalKindOf(m_pos.board, m_pos.movable, side, leg) == 0) return OpponentGone(GoneReason::InvalidMessage);
  // The square the piece leaves is spoken on the first leg of the turn.
  if (m_lastMover != Side::Opponent) Speak(SquareEvent::Lift, leg.fromRow, leg.fromCol, true);
  m_lastMover = Side::Opponent;
  rules::ApplyLeg(m_pos.board, leg);
  RecordPathLeg(leg);
  if (!m_options.voice) Play(leg.IsJump() ? Sound::Jump : Sound::Step, false);
  rules::CrownMen(m_pos.board);
  m_view.BoardChanged();
  if (leg.IsJump()) Play(Sound::Jump, true);
  // The same piece jumps on at the next tick.
  if (leg.IsJump() && rules::MustContinueCapture(m_pos.board, side, leg.toRow, leg.toCol, m_pos.movable)) {
    m_pos.sideToMove = side;
    return;
  }
  // The turn passes to the player; a person who sent more legs than the
  // turn had has sent something no copy of this program sends.
  if (!m_unaskedLegs.empty()) return OpponentGone(GoneReason::InvalidMessage);
  Speak(SquareEvent::Land, leg.toRow, leg.toCol, false);
  m_pos.movable = rules::FindMovable(SideNumber(Side::Player), m_pos.board);
  m_pos.sideToMove = SideNumber(Side::Player);
  files::RecordLeg(m_moveList, side, leg.fromRow, leg.fromCol, leg.toRow, leg.toCol);
  RecordTurn(Side::Opponent);
  m_view.MoveListChanged();
  // The computer's time is counted here; an opponent who keeps their own
  // clock reports it. The computer's very first turn of a game is not
  // charged.
  const double now = m_time.Now();
  const bool veryFirstTurn = m_playerColour == Side::Opponent && m_moveList.moveNumber == 1;
  if (m_opponent->KeepsOwnClock() || veryFirstTurn)
    m_opponentClock.running = false;
  else
    m_opponentClock.Stop(now);
  m_playerClock.Start(now);
  ShowClocks();
  RememberTurnStart();
  m_result = static_cast<Result>(rules::CheckGameEnd(m_pos.board, m_pos.movable.map, SideNumber(Side::Player)));
  if (m_playerColour == Side::Player && m_result == Result::InPlay && files::RepeatedCourses(m_moveList))
    m_result = Result::ThreeCourses;
  AfterTurn(Side::Player);
  if (!m_gameActive) return;  // the player chose the menu

  Commands c = m_commands;
  if (m_result != Result::InPlay) {
    c.surrender = c.draw = c.save = false;
    c.toMenu = true;
  } else {
    c.surrender = true;
    if (m_opponent->SpeaksForItself() || m_moveList.moveNumber > kDrawAllowedAfter) c.draw = true;
    c.save = c.toMenu = true;
  }
  SetCommands(c);
}

// The bookkeeping after either side's completed turn: the phase, the
// strip, the indicator and the end of the game.
void GameController::AfterTurn(Side nextToMove) {
  if (m_phase == Phase::SetUp) m_phase = Phase::InProgress;
  if (m_result != Result::InPlay) m_phase = m_phase == Phase::Loaded ? Phase::LoadedEnded : Phase::Over;
  RefreshMaterial();
  m_view.TurnIndicator(nextToMove);
  if (m_result != Result::InPlay) FinishGame();
}

// --- the local player's turn ------------------------------------------------------

bool GameController::InputAccepted() const {
  return InPlay() && m_pos.sideToMove != SideNumber(Side::Opponent) && !m_awaitingLeg && !m_drawOfferPending &&
         m_questionDepth == 0;
}

bool GameController::CanPick(int row, int col) const {
  if (!InputAccepted() || !rules::IsPlayable(row, col)) return false;
  return rules::IsOwnPiece(m_pos.board.at(row, col), SideNumber(Side::Player)) && m_pos.movable.map.at(row, col) == 1;
}

void GameController::PiecePicked(int row, int col) {
  if (m_lastMover != Side::Player) Speak(SquareEvent::Lift, row, col, false);
}

GameController::Drop GameController::DropPiece(int fromRow, int fromCol, int toRow, int toCol) {
  if (!CanPick(fromRow, fromCol)) return Drop::Illegal;
  const rules::Move leg{fromRow, fromCol, toRow, toCol};
  constexpr int side = SideNumber(Side::Player);
  if (rules::LegalKindOf(m_pos.board, m_pos.movable, side, leg) == 0) return Drop::Illegal;

  rules::ApplyLeg(m_pos.board, leg);
  rules::CrownMen(m_pos.board);
  RecordPathLeg(leg);
  ClearHint();
  m_view.BoardChanged();
  if (!leg.IsJump()) {
    if (m_options.voice)
      Speak(SquareEvent::Land, toRow, toCol, true);
    else
      Play(Sound::Step, false);
    TurnHandOver(leg);
    return Drop::TurnOver;
  }
  Play(Sound::Jump, m_options.voice);
  if (rules::MustContinueCapture(m_pos.board, side, toRow, toCol, m_pos.movable)) {
    m_lastMover = Side::Player;
    m_opponent->LocalLeg(leg, false);
    return Drop::MustContinue;
  }
  Speak(SquareEvent::Land, toRow, toCol, true);
  TurnHandOver(leg);
  return Drop::TurnOver;
}

void GameController::TurnHandOver(const rules::Move& lastLeg) {
  m_opponent->LocalLeg(lastLeg, true);
  rules::CrownMen(m_pos.board);
  m_pos.movable = rules::FindMovable(SideNumber(Side::Opponent), m_pos.board);
  files::RecordLeg(m_moveList, SideNumber(Side::Player), lastLeg.fromRow, lastLeg.fromCol, lastLeg.toRow,
                   lastLeg.toCol);
  RecordTurn(Side::Player);
  m_view.MoveListChanged();
  m_pos.sideToMove = SideNumber(Side::Opponent);
  m_lastMover = Side::Player;
  // The player's very first turn of a game is not charged (except in the
  // world tournament, whose clocks run from the start).
  const double now = m_time.Now();
  const bool veryFirstTurn =
      m_playerColour == Side::Player && m_moveList.moveNumber == 1 && m_mode != Mode::WorldTournament;
  if (veryFirstTurn)
    m_playerClock.running = false;
  else
    m_playerClock.Stop(now);
  m_opponentClock.Start(now);
  m_silenceFrom = now;
  ShowClocks();
  if (!veryFirstTurn) m_opponent->LocalTime(m_playerClock.total);
  m_result = static_cast<Result>(rules::CheckGameEnd(m_pos.board, m_pos.movable.map, SideNumber(Side::Opponent)));
  if (m_playerColour == Side::Opponent && m_result == Result::InPlay && files::RepeatedCourses(m_moveList))
    m_result = Result::ThreeCourses;
  AfterTurn(Side::Opponent);
  if (!m_gameActive) return;
  // Nothing to command while the opponent thinks, except leaving when the
  // opponent lets the player go at any moment.
  Commands c = m_commands;
  c.surrender = c.draw = c.save = false;
  c.toMenu = m_result != Result::InPlay || m_opponent->PlayerMayLeaveAnyTime();
  SetCommands(c);
}

void GameController::PlayerClockTick() {
  if (!m_playerClock.running) return;
  m_playerClock.Update(m_time.Now());
  ShowClocks();
  // The world tournament's limit: lost once the total reaches ten minutes.
  // A question open now (a draw offer) is answered first; the next tick
  // after it decides.
  const long seconds = static_cast<long>(m_playerClock.total * 86400.0 + 1e-6);
  if (m_mode == Mode::WorldTournament && InPlay() && m_questionDepth == 0 && seconds >= kWorldTournamentMinutes * 60L)
    LocalTimeUp();
}

void GameController::LocalTimeUp() {
  m_playerClock.running = m_opponentClock.running = false;
  m_result = Result::Lost;
  if (m_opponent->SpeaksForItself()) m_opponent->LocalTimeUp();
  m_gameStopped = true;
  ShowClocks();
  m_endNotice = msg::TimeUp;
  FinishGame();
}

void GameController::OpponentClockTick() {
  if (!m_opponentClock.running) return;
  m_opponentClock.Update(m_time.Now());
  ShowClocks();
  // An opponent who keeps their own clock reports it after every turn; one
  // whose clock runs on past the limit and the grace has run out of time,
  // as if they had said so.
  const long seconds = static_cast<long>(m_opponentClock.total * 86400.0 + 1e-6);
  if (m_mode == Mode::WorldTournament && InPlay() && m_questionDepth == 0 && m_opponent->KeepsOwnClock() &&
      seconds >= kWorldTournamentMinutes * 60L + kRemoteClockGraceSeconds)
    OpponentTimeUp();
}

void GameController::WatchSilence() {
  if (!m_opponent->MayFallSilent() || !InPlay() || m_opponentSilent) return;
  const bool waiting = m_pos.sideToMove == SideNumber(Side::Opponent) || m_drawOfferPending;
  if (!waiting || SecondsBetween(m_silenceFrom, m_time.Now()) < kSilenceSeconds) return;
  m_opponentSilent = true;
  m_view.OpponentSilent(true);
}

void GameController::OpponentAlive() {
  m_silenceFrom = m_time.Now();
  if (!m_opponentSilent) return;
  m_opponentSilent = false;
  m_view.OpponentSilent(false);
}

// --- commands ---------------------------------------------------------------------

void GameController::Surrender() {
  if (!InPlay()) return;
  if (Ask(msg::Surrender) != 1 || !InPlay()) return;
  m_opponent->LocalSurrendered();
  m_result = Result::Lost;
  m_gameStopped = true;
  FinishGame();
}

void GameController::Draw() {
  if (!InPlay()) return;
  if (!m_opponent->SpeaksForItself()) {
    if (Ask(msg::AgreeDraw) != 1 || !InPlay()) return;
    m_result = Result::Drawn;
    FinishGame();
    return;
  }
  if (m_drawOfferPending || Ask(msg::OfferDraw) != 1 || !InPlay()) return;
  m_opponent->LocalOffersDraw();
  m_drawOfferPending = true;
  // The opponent's clock runs while they consider the offer.
  const double now = m_time.Now();
  m_silenceFrom = now;
  m_playerClock.Stop(now);
  m_opponentClock.Start(now);
  ShowClocks();
}

void GameController::Chat(const std::string& line) {
  if (!m_opponent->SpeaksForItself() || !m_gameActive || line.empty()) return;
  if (!m_opponent->CanHear()) {
    m_view.ChatNotDelivered();
    return;
  }
  m_opponent->LocalChat(line);
  m_view.ChatLine(Side::Player, line);
}

void GameController::FinishGame() {
  ForgetOpponent();
  ClearHint();
  m_phase = Phase::Over;
  if (m_result == Result::Lost) Play(Sound::Lost, false);
  if (m_result == Result::Won) Play(Sound::Won, false);
  m_view.TurnIndicator(Side::None);
  m_playerClock.running = m_opponentClock.running = false;
  m_opponentSilent = false;
  ShowClocks();
  Commands c = m_commands;
  c.surrender = c.draw = false;
  SetCommands(c);
  // A repetition counts as a draw from here on.
  const Result cameAs = m_result;
  if (m_result == Result::ThreeCourses) m_result = Result::Drawn;
  m_lastResultValue = m_result == Result::Lost ? -1 : m_result == Result::Won ? 1 : 0;
  m_view.LeaderFigures(m_lastResultValue);
  // The club's bookkeeping; a game without a winner counts nowhere (the
  // world tournament hears of it, so that its provisional loss goes).
  const bool interrupted = m_result == Result::Interrupted;
  const bool shared = m_opponent->SharesTheGame();
  if (m_hooks.statistics && !interrupted) m_hooks.statistics(m_lastResultValue, !shared);
  const Mode playedMode = m_mode;
  ClubTournament::Outcome club;
  if (!shared && IsClubMode(playedMode) && m_club) {
    club = m_club->RecordResult(ModeNumber(playedMode), m_lastResultValue);
    m_mode = ModeOf(club.newGameMode);
    if (club.writeError) m_view.FileWriteFailed(club.writeError->path);
  }
  if (playedMode == Mode::ClubRated && m_club && m_hooks.clubRatedRecord) m_hooks.clubRatedRecord();
  if (shared && playedMode == Mode::NewPlayer && m_hooks.networkTournamentResult && !interrupted)
    m_hooks.networkTournamentResult(m_result);
  if (shared && playedMode == Mode::WorldTournament && m_hooks.worldTournamentResult)
    m_hooks.worldTournamentResult(m_result);
  // The announcement: how the game ended, then its result.
  if (const int notice = std::exchange(m_endNotice, 0)) Ask(notice);
  if (cameAs == Result::ThreeCourses && !m_leaving) Ask(msg::ThreeCourses);
  const int message = interrupted                ? msg::Interrupted
                      : m_result == Result::Lost ? msg::Lost
                      : m_result == Result::Won  ? msg::Won
                                                 : msg::Drawn;
  // A player who leaves has seen enough: the game is left as "To menu" would.
  // The answer: 1 "Ok", 2 "To menu".
  const int answer = m_leaving ? 2 : Ask(message);
  if (playedMode == Mode::ClubRated && m_club && m_hooks.clubRatedCycle)
    m_hooks.clubRatedCycle(club.cycleComplete, club.cycleScore);
  // A completed tournament cycle meets the Champions Top 10.
  if (club.cycleComplete && playedMode <= Mode::NewPlayer) {
    Play(club.top.in ? Sound::Top10Yes : Sound::Top10No, false);
    m_view.AnnounceTop10(club.top.in, club.cycleScore, club.top.place);
    if (m_hooks.worldTopTen) m_hooks.worldTopTen(club.cycleScore);
  }
  if (answer == 2) {
    LeaveGameScene();
  } else if (m_opponent->SpeaksForItself()) {
    // The players may still talk and save the final position.
    Commands after = m_commands;
    after.save = after.toMenu = true;
    SetCommands(after);
  }
}

void GameController::LeaveGameScene() {
  ForgetOpponent();
  ClearHint();
  if (m_opponent->LeavingEndsConnection()) m_opponent->PlayerLeft();
  m_result = Result::LeftForMenu;
  m_mode = Mode::None;
  m_playerClock.running = m_opponentClock.running = false;
  m_gameActive = false;
  Commands c;
  c.startGames = true;
  SetCommands(c);
  m_view.ShowMenu();
}

void GameController::ReturnToMenu() {
  if (InPlay() && m_opponentSilent) {
    // The opponent stopped answering: nobody can tell whether their copy
    // is gone or only stopped and will come back, so leaving ends the game
    // without a result here and, when it comes back, there too.
    m_leaving = true;
    EndInterrupted(true);
    m_leaving = false;
    if (m_gameActive) LeaveGameScene();
    return;
  }
  if (InPlay()) {
    const int question = m_opponent->SharesTheGame() ? msg::LeaveToMenuNetwork
                         : m_mode == Mode::Single    ? msg::LeaveToMenu
                                                     : msg::LeaveToMenuScoreLost;
    if (Ask(question) != 1) return;
  }
  Abandon();
  LeaveGameScene();
}

// A tournament game left while in play costs the member their place; a
// network tournament game left so counts as lost.
void GameController::Abandon() {
  if (!InPlay()) return;
  if (m_opponent->SharesTheGame()) {
    if (m_opponentSilent) {
      // As leaving for the menu during the silence: no result anywhere.
      m_opponent->LocalEndsWithoutResult();
      if (m_mode == Mode::WorldTournament && m_hooks.worldTournamentResult)
        m_hooks.worldTournamentResult(Result::Interrupted);
      return;
    }
    // Leaving on purpose is giving the game up: the other copy hears it
    // before the connection goes, so it does not take the close for a cut
    // line, and both count the same result.
    if (m_opponent->SpeaksForItself()) m_opponent->LocalSurrendered();
    if (m_mode == Mode::NewPlayer && m_hooks.networkTournamentResult) m_hooks.networkTournamentResult(Result::Lost);
    return;
  }
  if (m_mode == Mode::ClubRated && m_hooks.clubRatedLeft) m_hooks.clubRatedLeft();
  if (!m_club) return;
  if (auto error = m_club->Abandon(ModeNumber(m_mode))) m_view.FileWriteFailed(error->path);
}

bool GameController::FormCloseQuery() {
  if (!m_gameActive) return true;
  int question = msg::LeaveGame;
  const bool shared = m_opponent->SharesTheGame();
  if (InPlay() && shared && !m_opponentSilent) question = msg::LeaveGameNetwork;
  if (InPlay() && !shared && m_mode != Mode::Single) question = msg::LeaveGameScoreLost;
  return Ask(question) == 1;
}

void GameController::Closing() {
  ForgetOpponent();
  Abandon();
  if (m_opponent->LeavingEndsConnection() && m_gameActive) m_opponent->PlayerLeft();
  m_gameActive = false;
}

void GameController::LoadGame(const files::SavedGame& game) {
  if (!m_gameActive || m_mode != Mode::Single || m_opponent->SharesTheGame()) return;
  // A search still running belongs to the position being replaced.
  ForgetOpponent();
  m_pos.board = game.board;
  m_playerColour = SideOf(game.playerColour);
  m_moveList.playerColour = game.playerColour;
  m_pos.sideToMove = SideNumber(Side::Player);
  m_savedGameLoaded = true;
  m_lastMover = Side::None;
  RestartRecord(m_pos.board, Side::Player);
  m_pos.movable = rules::FindMovable(SideNumber(Side::Player), m_pos.board);
  RefreshMaterial();
  m_view.BoardChanged();
  m_phase = Phase::Loaded;
  m_result = Result::InPlay;
  m_opponentClock.running = false;
  m_playerClock.Start(m_time.Now());
  ShowClocks();
  m_view.TurnIndicator(Side::Player);
  RememberTurnStart();
  OpenPlayerTurnCommands();
  // A position the player cannot move in is over at once, rather than
  // leaving a game nobody can continue.
  m_result = static_cast<Result>(rules::CheckGameEnd(m_pos.board, m_pos.movable.map, SideNumber(Side::Player)));
  if (m_result != Result::InPlay) FinishGame();
}

// --- what an opponent who speaks for itself says --------------------------------------------------

void GameController::EndByOpponent(Result result, int message) {
  m_result = result;
  m_playerClock.running = m_opponentClock.running = false;
  ShowClocks();
  // The notice waits until the result is kept: a player who closes the
  // program while it is open keeps what the game gave.
  m_endNotice = message;
  FinishGame();
}

void GameController::OpponentSurrendered() {
  if (HoldWhileAsking([this] { OpponentSurrendered(); })) return;
  if (!InPlay() || !m_opponent->SpeaksForItself()) return;
  m_gameStopped = true;
  EndByOpponent(Result::Won, msg::OpponentSurrendered);
}

void GameController::OpponentTimeUp() {
  if (HoldWhileAsking([this] { OpponentTimeUp(); })) return;
  if (!InPlay() || !m_opponent->SpeaksForItself()) return;
  m_gameStopped = true;
  EndByOpponent(Result::Won, msg::OpponentTimeUp);
}

void GameController::OpponentOffersDraw() {
  if (HoldWhileAsking([this] { OpponentOffersDraw(); })) return;
  if (!InPlay() || !m_opponent->SpeaksForItself()) return;
  // The player's clock runs while they consider it.
  double now = m_time.Now();
  m_opponentClock.Stop(now);
  m_playerClock.Start(now);
  ShowClocks();
  const bool agreed = Ask(msg::AgreeDraw) == 1;
  if (!InPlay()) return;
  m_opponent->LocalAnswersDraw(agreed);
  now = m_time.Now();
  m_playerClock.Stop(now);
  if (agreed) {
    m_result = Result::Drawn;
    FinishGame();
    return;
  }
  m_opponentClock.Start(now);
  ShowClocks();
}

void GameController::OpponentAnswersDraw(bool accepted) {
  if (HoldWhileAsking([this, accepted] { OpponentAnswersDraw(accepted); })) return;
  if (!InPlay() || !m_opponent->SpeaksForItself() || !m_drawOfferPending) return;
  if (accepted) {
    EndByOpponent(Result::Drawn, msg::OpponentAgreed);
    return;
  }
  const double now = m_time.Now();
  m_opponentClock.Stop(now);
  m_playerClock.Start(now);
  ShowClocks();
  Ask(msg::OpponentRefused);
  m_drawOfferPending = false;
}

void GameController::OpponentTime(double total) {
  if (!InPlay() || !m_opponent->KeepsOwnClock()) return;
  m_opponentClock.running = false;
  m_opponentClock.total = total;
  ShowClocks();
}

void GameController::OpponentChat(const std::string& line) {
  if (!m_opponent->SpeaksForItself() || !m_gameActive) return;
  Play(Sound::Message, false);
  m_view.ChatLine(Side::Opponent, line);
}

void GameController::OpponentGone(GoneReason reason) {
  if (HoldWhileAsking([this, reason] { OpponentGone(reason); })) return;
  if (!InPlay()) return;
  // The copy left behind wins only when the other copy is shown to have
  // gone while this one was there to see it: the relay's word that the
  // other end closed, heard by a copy that was running all along, or a
  // message no copy of this program sends. A line cut without a word may
  // have been cut for both; a copy that was itself stopped cannot know who
  // went first. Then nobody wins, and the other copy, if it is there,
  // sees the same cut.
  const double now = m_time.Now();
  const bool stalled = SecondsBetween(m_lastTick, now) > kStalledSeconds ||
                       (m_stallEndedAt && SecondsBetween(*m_stallEndedAt, now) <= kStalledSeconds);
  const bool won = reason == GoneReason::InvalidMessage || (reason == GoneReason::PeerClosed && !stalled);
  if (!won) {
    EndInterrupted(false);
    return;
  }
  // Whatever else it sent is not played.
  m_unaskedLegs.clear();
  m_opponent->PlayerLeft();
  m_gameStopped = true;
  m_result = Result::Won;
  m_view.OpponentGone(reason);
  FinishGame();
}

void GameController::EndInterrupted(bool tellOpponent) {
  m_unaskedLegs.clear();
  m_heldEvents.clear();
  if (tellOpponent) m_opponent->LocalEndsWithoutResult();
  m_opponent->PlayerLeft();
  m_gameStopped = true;
  m_result = Result::Interrupted;
  FinishGame();
}

}  // namespace quarnel::game
