// SPDX-License-Identifier: GPL-3.0-or-later
// The game as the main window sees it: joins the window-free game
// controller to the game screen, the program's other windows, the program
// state and the club session. Window events become controller calls
// (GamePort); what the controller decides becomes drawing on the game
// screen, sounds, dialogs and command states (GameView). Whether a pick or a drop is
// allowed is the controller's to say; the session only follows the pointer.
#pragma once

#include <QMessageBox>
#include <QPoint>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>

#include "app/game_port.h"
#include "dialogs/world_tournament.h"
#include "files/pdn.h"
#include "game/club_tournament.h"
#include "game/computer_opponent.h"
#include "game/game_controller.h"
#include "game/game_review.h"
#include "game/threaded_computer.h"
#include "net/peer_connection.h"
#include "net/remote_peer.h"

namespace quarnel::dialogs {
class TFormPw;
class TFormTable;
}  // namespace quarnel::dialogs

namespace quarnel::app {

class ClubSession;
class GameScreen;
class PeerSetup;
class ProgramState;
class ProgramWindows;

class GameSession : public GamePort, public game::GameView {
 public:
  // Call after the window's first paint: the club log has been read then.
  // The game draws on `screen` and opens the program's other `windows`;
  // the settings and logs are `state`'s, the club's client and account
  // `club`'s. `computer` plays side 1 in local games; without one the
  // session's own computer searches on a worker thread.
  GameSession(GameScreen& screen, ProgramWindows& windows, ProgramState& state, ClubSession& club,
              game::Opponent* computer = nullptr);
  ~GameSession() override;

  game::GameController& Controller() { return m_controller; }
  game::ComputerOpponent& Computer() { return m_computer; }
  game::ClubTournament& Club() { return *m_club; }
  // The club members window, once a tournament has been chosen (tests).
  dialogs::TFormTable* MembersWindow() { return m_members.get(); }
  dialogs::TFormPw* WelcomeWindow() { return m_welcome.get(); }
  // A game for the global rating for the logged-in member (the account in
  // state 3): the provisional lost round is sent; when the service has it,
  // slot 10 of the club table is filled from the member's record and the
  // game starts. When the service could not be reached the member is logged
  // out and the club members window comes back. False when no start was
  // sent (not in state 3, or a start or rated game already under way).
  bool StartClubRatedGame();
  // Copies the options the game reads from the window's settings.
  void SyncOptions();
  // Called whenever the timed search is about to be used (a master game, a
  // hint, a review): the program makes its endgame databases then.
  void SetEndgamesNeeded(std::function<void()> needed) { m_endgamesNeeded = std::move(needed); }

  // GamePort
  void StartGame(GameKind kind) override;
  void StartWorldTournament() override;
  void JoinByLink(const club::InviteLink& link) override;
  // The question an invite link asks, while it is open (tests answer it).
  QMessageBox* LinkQuestion() const { return m_linkQuestion; }
  // The world tournament game being played (its ratings), and whether the
  // service took its last result report (tests).
  const std::optional<dialogs::WorldGame>& CurrentWorldGame() const { return m_worldGame; }
  std::optional<bool> LastWorldReport() const { return m_lastWorldReport; }
  // Starts the world tournament game over a connection already made (the
  // tournament window's doing).
  void StartWorldGame(const dialogs::WorldGame& game);
  void Surrender() override { m_controller.Surrender(); }
  void Draw() override { m_controller.Draw(); }
  void SaveGame() override;
  void LoadGame() override;
  void SaveMoveList() override;
  void ReturnToMenu() override { m_controller.ReturnToMenu(); }
  void OpponentTick() override { m_controller.OpponentTick(); }
  void OpponentClockTick() override { m_controller.OpponentClockTick(); }
  void PlayerClockTick() override { m_controller.PlayerClockTick(); }
  void BoardMouseDown(QPoint at) override;
  void BoardMouseMove(QPoint at) override;
  void BoardMouseUp(QPoint at) override;
  bool FormCloseQuery() override { return m_controller.FormCloseQuery(); }
  void Closing() override { m_controller.Closing(); }
  bool FinalOutcome(int& outcome) const override;
  void SettingsChanged() override { SyncOptions(); }
  int CurrentGameMode() const override;
  void Chat(const QString& line) override;

  // GameView
  void BoardChanged() override;
  void MaterialChanged() override {}
  void ClocksChanged(const game::ClockDisplay& clocks) override;
  void MoveListChanged() override;
  void NamesChanged() override;
  void CommandsChanged(const game::Commands& commands) override;
  void TurnIndicator(game::Side side) override;
  void ThinkingStarted() override;
  void ThinkingProgress(int percent) override;
  void ThinkingFinished(double thinkingTime) override;
  void PlaySound(game::Sound sound, bool wait) override;
  void SpeakSquare(game::SquareEvent event, int row, int col, bool wait) override;
  void LeaderFigures(int outcome) override;
  int Ask(int messageId) override;
  void AnnounceTop10(bool in, int score, int place) override;
  void FileWriteFailed(const std::string& path) override;
  void ShowMenu() override;
  void ShowGame(game::Mode mode, bool networkGame, game::Side playerColour) override;
  std::string Word(int entry) const override;
  void ChatLine(game::Side side, const std::string& text) override;
  void OpponentGone(game::GoneReason reason) override;
  void OpponentSilent(bool silent) override;
  void ChatNotDelivered() override;
  void HintChanged() override;

  // PDN, take-back, hint and review (game_session_extras.cpp).
  void SavePdn() override;
  void OpenPdn() override;
  void CopyPdn() override;
  void TakeBack() override;
  void Hint() override;
  void Review() override;
  Extras ExtrasAvailable() const override;
  void StepReview(ReviewStep step) override;
  void ReviewGoTo(int index) override;
  bool Reviewing() const override { return m_review.IsOpen(); }
  // Opens a PDN file for review; with several games, `pick` chooses one
  // (a 0-based index, or -1 to give up). False when nothing was opened; a
  // refused file is announced.
  bool OpenPdnFile(const QString& path, const std::function<int(const QStringList& games)>& pick);
  // The current game (or the reviewed one) as a PDN game.
  files::PdnGame CurrentPdn() const;
  game::GameReview& ReviewModel() { return m_review; }

  // The drag in progress, for tests.
  bool Dragging() const { return m_pickedRow != 0; }
  // The connection of network games (tests).
  net::PeerConnection& Connection() { return m_connection; }

 private:
  dialogs::TFormPw& Welcome();
  void AskToJoin(const club::InviteLink& link);
  // Asks `text` without a loop of its own; `yes` runs after the box closed with Yes.
  void AskAboutLink(const QString& text, std::function<void()> yes);
  void StartNetworkGame(game::Mode mode);
  void RecordNetworkResult(game::Result result);
  void RecordClubRatedCycle(bool cycleComplete, int cycleScore);
  void ReportWorldResult(game::Result result);
  void ShowReviewColumn();
  void LeaveReview(bool toMenu);

  GameScreen& m_screen;
  ProgramWindows& m_windows;
  ProgramState& m_state;
  ClubSession& m_clubSession;
  game::SystemTime m_time;
  game::ThreadedComputer m_search;
  game::ComputerOpponent m_computer;
  std::unique_ptr<game::ClubTournament> m_club;
  // Network games: the connection to the other copy and its player (made
  // before the controller that plays them, gone after it).
  net::PeerConnection m_connection;
  net::RemotePeer m_peer{m_connection};
  game::GameController m_controller;
  std::unique_ptr<PeerSetup> m_setup;
  // The club's entry windows, made when a tournament is first chosen.
  std::unique_ptr<dialogs::TFormPw> m_welcome;
  QPointer<QMessageBox> m_linkQuestion;
  std::unique_ptr<dialogs::TFormTable> m_members;

  std::optional<dialogs::WorldGame> m_worldGame;
  // A network game's way (direct or through the club), shown beside the
  // names; nothing for a game on this machine.
  std::optional<net::Way> m_way;
  std::optional<bool> m_lastWorldReport;

  int m_pickedRow = 0, m_pickedCol = 0;

  // The hint and the review search on workers of their own.
  game::ThreadedComputer m_hintSearch;
  game::ThreadedComputer m_reviewSearch;
  game::GameReview m_review{m_reviewSearch};
  // The tags of the game under review when it came from a PDN file.
  std::optional<files::PdnGame> m_reviewedPdn;
  // Answers of the club that arrive after the session is gone find it expired.
  std::shared_ptr<int> m_life = std::make_shared<int>(0);
  std::function<void()> m_endgamesNeeded;
};

}  // namespace quarnel::app
