// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/game_session.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <chrono>

#include "app/club_reports.h"
#include "app/club_session.h"
#include "app/game_screen_view.h"
#include "app/invite_links.h"
#include "app/program_state.h"
#include "app/program_windows.h"
#include "board_view/asset_store.h"
#include "board_view/geometry.h"
#include "board_view/sound_board.h"
#include "club/account.h"
#include "club/club_client.h"
#include "club/outbox_sender.h"
#include "dialogs/form_info.h"
#include "dialogs/form_link.h"
#include "dialogs/form_pw.h"
#include "dialogs/form_quest.h"
#include "dialogs/form_table.h"
#include "dialogs/form_tour.h"
#include "dialogs/network_setup.h"
#include "dialogs/welcome_checks.h"
#include "files/history_logs.h"
#include "files/saved_game.h"
#include "files/text.h"
#include "net/rendezvous.h"
#include "words/qt_words.h"
#include "words/words.h"

namespace quarnel::app {

namespace bv = board_view;

// The welcome dialog's view of the session's way to meet an opponent; the
// club client gives the relay's address and the outside address.
class PeerSetup : public dialogs::NetworkSetup {
 public:
  // The three connections use the rendezvous as both sender and context, so they end with it. The
  // callbacks are tested when a signal arrives, not here: the dialog may set them after
  // construction, and one left empty is skipped.
  PeerSetup(net::PeerConnection& connection, club::ClubClient& client)
      : m_connection(connection), m_client(client), m_rendezvous(connection) {
    QObject::connect(&m_rendezvous, &net::Rendezvous::Met, &m_rendezvous, [this](const QString& name) {
      if (handshakeDone) handshakeDone(name);
    });
    QObject::connect(&m_rendezvous, &net::Rendezvous::Failed, &m_rendezvous, [this] {
      if (connectFailed) connectFailed();
    });
    // A code given, or ("") let go by the relay (its time ran out, the club
    // went): the port still waits either way.
    QObject::connect(&m_rendezvous, &net::Rendezvous::CodeChanged, &m_rendezvous, [this](const QString& code) {
      if (codeGiven) codeGiven(code);
    });
  }
  // The relay address is set again at each start, here and in the two connecting methods, because
  // the club behind it can change between games. The rendezvous's result is then translated into
  // the dialog's own enum, so the dialog needs no knowledge of the net classes.
  dialogs::ListenResult Listen(quint16 port, const QString& ownName) override {
    m_rendezvous.SetRelay(Relay());
    switch (m_rendezvous.HostGame(port, ownName.toStdString())) {
      case net::Rendezvous::HostResult::Listening:
        return dialogs::ListenResult::Listening;
      case net::Rendezvous::HostResult::PortInUse:
        return dialogs::ListenResult::PortInUse;
      // Leaves the switch for the return below it, which also covers a value outside the enum, so
      // no path ends without a result.
      case net::Rendezvous::HostResult::Refused:
        break;
    }
    return dialogs::ListenResult::Refused;
  }
  // Returns nothing to the caller: success is told through handshakeDone and failure through
  // connectFailed, as with joining by code.
  void Connect(const QString& address, quint16 port, const QString& ownName) override {
    m_rendezvous.SetRelay(Relay());
    m_rendezvous.JoinAddress(address, port, ownName.toStdString());
  }
  void ConnectByCode(const QString& code, const QString& ownName) override {
    m_rendezvous.SetRelay(Relay());
    m_rendezvous.JoinCode(code, ownName.toStdString());
  }
  // The address text is taken before the request goes out, so what `done` receives names the club
  // that was asked, even if another club is in use when the answer comes.
  void AskOutsideAddress(std::function<void(const QString&, const QString&)> done) override {
    const QString hint = m_client.ServiceUrl(QStringLiteral("/")).toString();
    m_client.FetchOutsideAddress([done = std::move(done), hint](const QString& address) { done(address, hint); });
  }
  // An empty string means that no link could be made from the club's address and this code; the
  // caller has to allow for it.
  QString InviteLink(const QString& code) const override {
    const std::optional<club::InviteLink> link = InviteLinkAt(m_client.ServiceUrl(QStringLiteral("/")), code);
    return link ? QString::fromStdString(club::InviteLinkText(*link)) : QString();
  }
  // Ends the attempt to meet before closing the connection that attempt works on. StartNetworkGame
  // calls this when the dialog was cancelled or the connection has already gone.
  void Stop() override {
    m_rendezvous.Stop();
    m_connection.Close();
  }

 private:
  // The club in use now: the player may have chosen another since the last game.
  QUrl Relay() const { return m_client.ServiceUrl(QStringLiteral("/relay"), true); }

  // Both references are borrowed and have to outlive this object.
  net::PeerConnection& m_connection;
  club::ClubClient& m_client;
  // Declared last, so it is destroyed first, and its signals stop while the references above still
  // stand.
  net::Rendezvous m_rendezvous;
};

namespace {

constexpr int kSaveEntry = words::Entry::MenuSave, kLoadEntry = words::Entry::MenuLoad,
              kSaveHistoryEntry = words::Entry::MenuSaveHistory;
constexpr int kCantFindEntry = words::Entry::CantFind, kBadFileEntry = words::Entry::FileIncorrectOrAbsent;
constexpr int kComputerWord = words::Entry::Computer;  // "Computer"
constexpr const char* kGameFilter = "Orlune Files (*.orn)";
constexpr const char* kTextFilter = "Text Files (*.txt)";
// The hint thinks for a second with the timed search, the strongest advice
// the program has.
constexpr std::int64_t kHintMs = 1000;

// The names are those the sound board looks clips up by. There is no default case, so a compiler
// can warn when a new sound is left out; a value outside the enum gives an empty name.
QString SoundName(game::Sound s) {
  switch (s) {
    case game::Sound::Step:
      return "WHod";
    case game::Sound::Jump:
      return "WRub";
    case game::Sound::Lost:
      return "WBad";
    case game::Sound::Won:
      return "WWin";
    case game::Sound::Top10Yes:
      return "STop10Y";
    case game::Sound::Top10No:
      return "STop10N";
    case game::Sound::Message:
      return "SMessage";
  }
  return {};
}

// Keeps the last part of the path for messages: "/home/games/Game1.orn" becomes "Game1.orn".
QString FileName(const std::string& path) { return QFileInfo(QString::fromStdString(path)).fileName(); }

}  // namespace

// The session is the controller's view and also owns what the controller works with. A non-null
// `computer` plays in place of the built-in one, while SyncOptions and the hint go on using
// m_computer for the level.
GameSession::GameSession(GameScreen& screen, ProgramWindows& windows, ProgramState& state, ClubSession& club,
                         game::Opponent* computer)
    : m_screen(screen),
      m_windows(windows),
      m_state(state),
      m_clubSession(club),
      m_search([this](std::function<void()> call) {
        // Search results are handed over through the event queue of the dialog parent's thread, so
        // they touch the game and the widgets there and not on the search's own thread. A queued
        // call also runs later when posted from that same thread, and is dropped if the widget is
        // destroyed first.
        QMetaObject::invokeMethod(m_screen.DialogParent(), std::move(call), Qt::QueuedConnection);
      }),
      m_computer(m_search, static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())),
      m_club(std::make_unique<game::ClubTournament>(state.DataFile(ProgramState::kClubFile).toStdString(),
                                                    state.ClubLogForUpdate())),
      m_controller(*this, computer ? *computer : m_computer, m_time),
      m_setup(std::make_unique<PeerSetup>(m_connection, club.Client())),
      m_hintSearch([this](std::function<void()> call) {
        // The hint has a search object of its own, apart from the computer player's, with the same
        // hand-over to the window's thread.
        QMetaObject::invokeMethod(m_screen.DialogParent(), std::move(call), Qt::QueuedConnection);
      }),
      m_reviewSearch([this](std::function<void()> call) {
        QMetaObject::invokeMethod(m_screen.DialogParent(), std::move(call), Qt::QueuedConnection);
      }) {
  // The controller gets a plain pointer; m_club stays the owner.
  m_controller.SetClub(m_club.get());
  // The mode passed on is Single whatever game is being played. The level is read when the hint is
  // asked for, so a change made by SyncOptions after construction counts.
  m_controller.SetHintSearch(&m_hintSearch, [this](int moveNumber, bool savedGameLoaded) {
    return game::ComputerOpponent::ChooseItMax(game::Mode::Single, moveNumber, savedGameLoaded, m_computer.Level());
  });
  m_controller.SetHintTime(kHintMs);
  m_review.SetChanged([this] { ShowReviewColumn(); });
  m_controller.GameHooks().networkTournamentResult = [this](game::Result r) { RecordNetworkResult(r); };
  // Both copies of a network game finish it; only the server's counts it.
  m_controller.GameHooks().statistics = [this](int resultValue, bool localGame) {
    // In a local game the role is not asked at all, so one left from an earlier connection cannot
    // mark the game as the server's.
    const bool server = !localGame && m_connection.Role() == net::NetRole::Server;
    m_clubSession.ReportGameStatistics(GameStatistics(resultValue, localGame, server));
  };
  m_controller.GameHooks().clubRatedRecord = [this] {
    // m_life is the session's token: the weak pointer expires with the session, and an answer from
    // the club that arrives later returns without touching `this`. The other callbacks that
    // capture `life` rely on the same check.
    std::weak_ptr<int> life = m_life;
    m_clubSession.Account().EndRatedGame(m_club->Log().table[files::ClubTable::kClubGameSlot], [this, life] {
      if (!life.expired()) m_windows.ShowAccountIcon();
    });
  };
  // A rated game left unfinished keeps the lost round written at its start;
  // the account is free at once.
  m_controller.GameHooks().clubRatedLeft = [this] {
    m_clubSession.Account().AbandonRatedGame();
    m_windows.ShowAccountIcon();
  };
  m_controller.GameHooks().clubRatedCycle = [this](bool complete, int score) { RecordClubRatedCycle(complete, score); };
  m_controller.GameHooks().worldTopTen = [this](int cycleScore) { m_windows.OpenWorldTopTenSending(cycleScore); };
  m_controller.GameHooks().worldTournamentResult = [this](game::Result r) { ReportWorldResult(r); };
}

// The windows go before the club they show; the hint search before the
// controller that asked for it.
GameSession::~GameSession() { m_controller.SetHintSearch(nullptr, {}); }

// Copies the stored settings into the controller, the computer player and the sound board.
// StartGame, StartClubRatedGame, StartWorldTournament and LoadGame call it before the game begins,
// so a setting changed earlier holds from then on.
void GameSession::SyncOptions() {
  const files::Settings& s = m_state.Settings();
  game::GameOptions& o = m_controller.Options();
  o.firstCourse = game::SideOf(s.firstCourse);
  m_computer.SetLevel(s.level);
  // Seconds become milliseconds, so 5 gives 5000. The widening comes before the multiplication, so
  // a large setting does not overflow an int.
  m_computer.SetMaster(s.masterLevel, std::int64_t{s.moveSeconds} * 1000);
  // The callback is optional and runs again at each sync while the master level is on, so it has
  // to bear repeated calls.
  if (s.masterLevel && m_endgamesNeeded) m_endgamesNeeded();
  o.sound = s.sound;
  // A locked voice silences speech for the game but leaves the player's own setting as it was.
  o.voice = s.voice && !m_windows.VoiceLocked();
  m_windows.Sounds().SetSoundOn(o.sound);
  m_windows.Sounds().SetVoiceOn(o.voice);
}

// --- commands ---------------------------------------------------------------------

void GameSession::StartGame(GameKind kind) {
  SyncOptions();
  if (kind == GameKind::SingleComputer) {
    m_controller.StartGameMode(game::Mode::Single);
  } else if (kind == GameKind::TournamentComputer) {
    // The members window picks the player; the welcome dialog checks them,
    // or the account window starts a game for the global rating.
    Welcome();
    // Welcome() has just made sure that both m_welcome and m_members exist; neither may be used
    // before that call.
    m_welcome->SetLastPlayerName(m_state.Settings().LastPlayerName);
    // The choice is a mode number or the special kClubRatedMode; no value means the player left
    // without choosing.
    const std::optional<int> chosen = m_members->Choose();
    // Stored before the choice is looked at, so the name is remembered even when the player backs
    // out.
    m_state.Settings().LastPlayerName = m_welcome->LastPlayerName();
    if (!chosen) return;
    // A new player waits in the working slot until their first game counts.
    if (const auto& newPlayer = m_welcome->ConfirmedNewPlayer();
        newPlayer && *chosen == game::ModeNumber(game::Mode::NewPlayer))
      m_club->EnterNewPlayer(newPlayer->name, newPlayer->password);
    // Has to be caught before ModeOf below, because a rated game is started by the club's answer
    // and takes its names from the account, not from the welcome dialog.
    if (*chosen == dialogs::TFormTable::kClubRatedMode) {
      StartClubRatedGame();
      return;
    }
    m_controller.SetNames(m_welcome->OwnName(), m_welcome->OpponentName());
    m_controller.StartGameMode(game::ModeOf(*chosen));
  }
  if (kind == GameKind::SingleNetwork) StartNetworkGame(game::Mode::Single);
  // A network tournament runs under Mode::NewPlayer; the same mode goes to the welcome dialog as a
  // number and then to the controller.
  if (kind == GameKind::TournamentNetwork) StartNetworkGame(game::Mode::NewPlayer);
}

// True means that the start was requested, not that a game has begun: the game starts in the
// callback once the club agrees. False means nothing was sent, because the account is not in the
// Rated state, a start is already pending or a rated game is in progress.
bool GameSession::StartClubRatedGame() {
  club::Account& account = m_clubSession.Account();
  if (account.State() != club::AccountState::Rated || account.RatedStartPending() || account.RatedGameInProgress())
    return false;
  SyncOptions();
  std::weak_ptr<int> life = m_life;
  account.StartRatedGame([this, life](bool started) {
    if (life.expired()) return;
    m_windows.ShowAccountIcon();
    club::Account& current = m_clubSession.Account();
    if (!started) {
      // The member chooses again, as after a start refused by the window.
      QTimer::singleShot(0, m_screen.DialogParent(), [this, life] {
        // The zero timer lets the account's callback return before the members window opens and
        // waits for an answer. By then things may have changed, so the window reopens only if the
        // session lives, no game is running and the main window is shown.
        if (!life.expired() && !m_controller.GameActive() && m_windows.WindowShown())
          StartGame(GameKind::TournamentComputer);
      });
      return;
    }
    if (m_controller.GameActive()) {
      // Another game began meanwhile: this one is left, its lost round stands.
      current.AbandonRatedGame();
      m_windows.ShowAccountIcon();
      return;
    }
    // The working slot is filled from the account before its name is read and before the game
    // starts, so the game does not begin with figures left there by an earlier one.
    files::PlayerRecord& slot = m_club->Log().table[files::ClubTable::kClubGameSlot];
    current.FillClubSlot(slot);
    m_controller.SetNames(slot.name, Word(kComputerWord));
    m_controller.StartGameMode(game::Mode::ClubRated);
  });
  return true;
}

// The rated game's result goes to the service; a completed cycle enters the
// club's Top Ten list, and the player hears the place and the score.
void GameSession::RecordClubRatedCycle(bool cycleComplete, int cycleScore) {
  club::Account& account = m_clubSession.Account();
  // Comes before the early return, so the icon is refreshed after a round in the middle of a cycle
  // too.
  m_windows.ShowAccountIcon();
  if (!cycleComplete) return;
  std::weak_ptr<int> life = m_life;
  account.WriteTopTenEntry(cycleScore, [this, life, cycleScore](std::optional<int> place) {
    // Without a place there is nothing to announce: neither sound nor message follows.
    if (life.expired() || !place) return;
    // Place 10 still gets the sound; place 11 gets the message alone.
    if (*place >= 1 && *place <= 10) PlaySound(game::Sound::Top10Yes, false);
    m_state.ShowMessage(QString::fromStdString(Word(words::Entry::YourPlace) + ": " + std::to_string(*place)),
                        QString::fromStdString(Word(words::Entry::YourScore) + ": " + std::to_string(cycleScore)));
  });
}

// --- invite links ------------------------------------------------------------------

// A link to another club asks before the club changes; a link is never
// followed in the middle of a game.
void GameSession::JoinByLink(const club::InviteLink& link) {
  // An open modal dialog refuses the link just as a running game does, since the questions and
  // windows that follow would otherwise open on top of it.
  if (m_controller.GameActive() || QApplication::activeModalWidget()) {
    m_state.ShowMessage(quarnel::Word(words::Entry::LinkNeedsGameEnd));
    return;
  }
  const club::ClubAddress target = LinkClub(link);
  const std::optional<club::ClubAddress> inUse = ClubAt(m_clubSession.Client().ServiceUrl(QStringLiteral("/")));
  // The same club needs no change, so the player gets one question instead of two. If the current
  // address cannot be read as a club, `inUse` is empty, the link counts as one to another club,
  // and the question shows "-" for the present one.
  if (inUse && *inUse == target) {
    AskToJoin(link);
    return;
  }
  const QString there = QString::fromStdString(target.Shown());
  const QString here = inUse ? QString::fromStdString(inUse->Shown()) : QStringLiteral("-");
  // The first placeholder gets the link's club, the second the present one. Passing both in one
  // arg() call replaces them in a single pass, so a percent sign in an address is not taken for a
  // placeholder. The lambda copies its values because it runs after this function has returned.
  AskAboutLink(quarnel::Word(words::Entry::LinkOtherClub).arg(there, here), [this, link, target] {
    // When the change is refused the link is dropped here: joining at the old club would look for
    // the opponent in the wrong place.
    if (!UseClubOfLink(m_clubSession, target)) {
      m_state.ShowMessage(quarnel::Word(words::Entry::ClubChangeBusy));
      return;
    }
    AskToJoin(link);
  });
}

void GameSession::AskToJoin(const club::InviteLink& link) {
  // The club by the name its directory gives, else by its address.
  const QString named = m_clubSession.ClubName();
  const QString club = named.isEmpty() ? QString::fromStdString(LinkClub(link).Shown()) : named;
  // Play links lead to a network game by code; a link of any other kind is handled as a table
  // below.
  if (link.kind == club::InviteKind::Play) {
    const QString code = QString::fromStdString(dialogs::GroupedGameCode(link.code));
    AskAboutLink(quarnel::Word(words::Entry::JoinCodeAt).arg(code, club), [this, code] {
      // The code goes into the dialog first, because StartGame leads to StartNetworkGame, which
      // opens this same dialog object.
      Welcome().SetJoinCode(code);
      StartGame(GameKind::SingleNetwork);
    });
    return;
  }
  // A table is sat at in the world tournament's window, with the account
  // the player has there.
  const QString nick = QString::fromStdString(link.nick);
  AskAboutLink(quarnel::Word(words::Entry::JoinTableAt).arg(nick, club), [this, nick] {
    // The nick is told to the player beforehand because StartWorldTournament takes no argument:
    // the table has to be found by hand in its window.
    m_state.ShowMessage(quarnel::Word(words::Entry::LinkTableInTournament).arg(nick));
    StartWorldTournament();
  });
}

// Asks without blocking and runs `yes` only on a Yes. One link question stands at a time: a newer
// link closes the older box, whose action is then not carried out.
void GameSession::AskAboutLink(const QString& text, std::function<void()> yes) {
  if (m_linkQuestion) m_linkQuestion->close();
  auto* box = new QMessageBox(QMessageBox::Question, quarnel::Word(words::Entry::GameTitle), text,
                              QMessageBox::Yes | QMessageBox::No, m_screen.DialogParent());
  // The box deletes itself once closed, which is why nothing here does.
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setDefaultButton(QMessageBox::Yes);
  m_linkQuestion = box;
  // This also fires for No and for a box closed without an answer, and both end at the first line.
  // The timer for `yes` hangs on the parent window and not on the box, which may be deleted before
  // the timer fires.
  QObject::connect(box, &QMessageBox::finished, box, [this, box, yes = std::move(yes)](int answer) {
    if (answer != QMessageBox::Yes) return;
    // The box is gone before the game's own windows open.
    QTimer::singleShot(0, m_screen.DialogParent(), yes);
    (void)box;
  });
  // Returns at once, so whatever `yes` needs must be held by value in the callback.
  box->open();
}

// Builds the welcome dialog and the members window together at first use and keeps them for later
// games. The members window holds a reference to the welcome dialog, so the two have to be made in
// this order.
dialogs::TFormPw& GameSession::Welcome() {
  if (!m_welcome) {
    m_welcome = std::make_unique<dialogs::TFormPw>(*m_club, m_screen.DialogParent());
    m_members =
        std::make_unique<dialogs::TFormTable>(*m_club, *m_welcome, m_windows.InfoWindow(), m_screen.DialogParent());
    // Slot 5 belongs to the logged-in club account.
    m_members->SetAccountSource([this]() -> std::optional<std::string> {
      // The account is read at each call, so a login or logout after the window was built is
      // noticed.
      const club::Account& account = m_clubSession.Account();
      if (!account.LoggedIn()) return std::nullopt;
      return account.User().Nick;
    });
    // The answer is taken after the account window call returns. It tests the same three
    // conditions as StartClubRatedGame, so a true here is one that function accepts as long as the
    // account does not change in between.
    m_members->SetClubGameStarter([this] {
      m_windows.OpenAccountWindow(true);
      const club::Account& account = m_clubSession.Account();
      return account.State() == club::AccountState::Rated && !account.RatedStartPending() &&
             !account.RatedGameInProgress();
    });
    m_members->SetClubRecordReader([this](std::function<void(bool)> done) {
      std::weak_ptr<int> life = m_life;
      m_clubSession.Account().RefreshGame([this, life, done](bool read) {
        if (life.expired()) return;
        // The slot is filled before `done` runs, so the caller finds the new figures there. A
        // failed read leaves the slot alone and is still reported; if the session has gone, `done`
        // is not called.
        if (read) m_clubSession.Account().FillClubSlot(m_club->Log().table[files::ClubTable::kClubGameSlot]);
        done(read);
      });
    });
  }
  return *m_welcome;
}

// The welcome dialog listens or connects and closes once the two copies
// have shaken hands; the server's player moves first.
void GameSession::StartNetworkGame(game::Mode mode) {
  // Clears the tournament data an earlier world game may have left on the connection, so that this
  // game is not taken for one of them.
  m_connection.SetWorldTournament(std::nullopt);
  dialogs::TFormPw& welcome = Welcome();
  files::Settings& settings = m_state.Settings();
  welcome.SetLastPlayerName(settings.LastPlayerName);
  welcome.SetLastAddress(settings.peerAddress);
  welcome.SetLastPort(settings.peerPort);
  const bool confirmed = welcome.AskNetwork(game::ModeNumber(mode), *m_setup);
  // Name, address and port are kept even after a cancelled dialog, so the next one opens with what
  // was last entered.
  settings.LastPlayerName = welcome.LastPlayerName();
  settings.peerAddress = welcome.LastAddress();
  settings.peerPort = welcome.LastPort();
  // Both tests are needed: the other copy may have gone between the handshake and the dialog's
  // closing. Stop() then also frees a port that is still waiting.
  if (!confirmed || !m_connection.Connected()) {
    m_setup->Stop();
    return;
  }
  // Set before the names and the start, because NamesChanged adds the way to the names line.
  m_way = m_connection.Through();
  m_controller.SetNames(welcome.OwnName(), net::ShownName(m_connection.OpponentName()));
  // The client passes Side::Opponent where the server passes Side::Player, so the two copies agree
  // on who moves first.
  m_controller.StartNetworkGame(mode, m_peer, welcome.IsServer() ? game::Side::Player : game::Side::Opponent);
}

void GameSession::StartWorldTournament() {
  SyncOptions();
  // The dialog lives on the stack for this one run, so its callbacks into the session end with it.
  dialogs::TFTour tour(
      m_clubSession.Client(), m_connection, m_state.Settings(), m_state.DataFile(ProgramState::kWorldTournamentFile),
      [this](const QString& a, const QString& b) { m_state.ShowMessage(a, b); }, m_screen.DialogParent());
  tour.SetClubIdentity([this] { return m_clubSession.ClubIdentity(); });
  tour.SetHelpOpener([this] { m_windows.OpenHelp(); });
  tour.SetOutbox(m_clubSession.Outbox());
  if (!tour.Run() || !m_connection.Connected()) {
    m_connection.Close();
    // Closing the connection does not by itself say that the tournament data is cleared, so it is
    // taken off here explicitly.
    m_connection.SetWorldTournament(std::nullopt);
    return;
  }
  StartWorldGame(tour.Game());
}

void GameSession::StartWorldGame(const dialogs::WorldGame& game) {
  // A copy, because the tournament dialog that supplied it is destroyed when StartWorldTournament
  // returns, while the report needs it at the end of the game.
  m_worldGame = game;
  // Empty means that no answer has come for this game yet; later it holds whether the report
  // succeeded.
  m_lastWorldReport.reset();
  m_way = m_connection.Through();
  // The player's own nick is cut to its first 10 characters for display; the account in
  // m_worldGame keeps it whole.
  m_controller.SetNames(files::FirstChars(game.account.Nick, 10), net::ShownName(m_connection.OpponentName()));
  m_controller.StartNetworkGame(game::Mode::WorldTournament, m_peer,
                                game.server ? game::Side::Player : game::Side::Opponent);
}

// The real result replaces the loss reported when the game began; it is
// computed from the rating before the game.
void GameSession::ReportWorldResult(game::Result result) {
  if (!m_worldGame) return;
  // RatedAccount reads the old account before the assignment replaces it, and the request below is
  // built from the new one.
  m_worldGame->account = dialogs::RatedAccount(*m_worldGame, result);
  std::string kept;
  club::SendResult(m_clubSession.Client(), m_clubSession.Outbox(), club::OutboxKind::TourResult,
                   club::TourReportResultRequest(m_worldGame->account, m_worldGame->gameId, dialogs::TourClaim(result)),
                   kept, [this](bool ok, const auto&) { m_lastWorldReport = ok; });
}

void GameSession::RecordNetworkResult(game::Result result) {
  // The game's date as its move list's first line gives it.
  const auto& lines = m_controller.MoveList().lines;
  // An empty move list gives an empty date; front() on an empty list would be undefined.
  const files::NetGame game{lines.empty() ? std::string() : lines.front(), m_controller.OwnName(),
                            m_controller.OpponentName(), static_cast<int>(result)};
  if (const auto failed = m_state.RecordNetworkGame(game)) FileWriteFailed(*failed);
  // Runs after a failed write too: the failure is shown, and the window is still given the log.
  m_windows.InfoWindow().SetNetLog(m_state.NetLog());
}

void GameSession::Chat(const QString& line) { m_controller.Chat(net::ShownChatLine(line.toStdString())); }

int GameSession::CurrentGameMode() const { return game::ModeNumber(m_controller.GameMode()); }

void GameSession::SaveGame() {
  const QString start = m_state.DataFolder() + "/Game1.orn";
  const QString path =
      QFileDialog::getSaveFileName(m_screen.DialogParent(), quarnel::Word(kSaveEntry), start, kGameFilter);
  // An empty path means the dialog was cancelled. The game is read only after this point, so the
  // file holds its state once the dialog has closed, not when it opened.
  if (path.isEmpty()) return;
  if (auto error = files::SaveGame(path.toStdString(), m_controller.CurrentGame())) FileWriteFailed(error->path);
}

void GameSession::LoadGame() {
  const QString path = QFileDialog::getOpenFileName(m_screen.DialogParent(), quarnel::Word(kLoadEntry),
                                                    m_state.DataFolder(), kGameFilter);
  if (path.isEmpty()) return;
  const auto game = files::LoadGame(path.toStdString());
  if (!game) {
    // The reason goes on the second line; the current game stays as it is.
    dialogs::ShowMessageWindow(m_screen.DialogParent(), quarnel::Word(kBadFileEntry) + QFileInfo(path).fileName(),
                               QString::fromStdString(game.error().what));
    return;
  }
  // The options and the first mover's colour are in place before the controller loads the game, so
  // labels and pieces already match when the loaded position is shown. The colour is sent to the
  // screen only when it differs from the present one.
  SyncOptions();
  if (game::SideOf(game->playerColour) != m_controller.PlayerColour())
    m_screen.SetPlayerColour(game::SideOf(game->playerColour));
  m_controller.LoadGame(*game);
}

void GameSession::SaveMoveList() {
  const QString start = m_state.DataFolder() + "/Game1.txt";
  const QString path =
      QFileDialog::getSaveFileName(m_screen.DialogParent(), quarnel::Word(kSaveHistoryEntry), start, kTextFilter);
  if (path.isEmpty()) return;
  if (auto error = files::SaveMoveList(path.toStdString(), m_controller.MoveList())) FileWriteFailed(error->path);
}

// `outcome` is written only when the game is over; on false the caller's value is unchanged.
bool GameSession::FinalOutcome(int& outcome) const {
  if (m_controller.GamePhase() != game::Phase::Over) return false;
  outcome = m_controller.LastResultValue();
  return true;
}

// --- the mouse on the board -------------------------------------------------------

void GameSession::BoardMouseDown(QPoint at) {
  // A point off the board gives (0, 0), which CanPick has to refuse. A second press during a drag
  // is ignored, so the remembered start cell is not overwritten.
  const auto [row, col] = m_screen.CellAt(at);
  if (Dragging() || !m_controller.CanPick(row, col)) return;
  m_pickedRow = row;
  m_pickedCol = col;
  m_controller.PiecePicked(row, col);
  m_screen.LiftPiece(row, col, m_controller.Board().at(row, col), at);
}

// The same event serves two ends: with a piece held it moves the picture, otherwise it sets the
// cursor according to whether the cell's piece may be picked.
void GameSession::BoardMouseMove(QPoint at) {
  if (Dragging()) {
    m_screen.MovePiece(at);
    return;
  }
  const auto [row, col] = m_screen.CellAt(at);
  m_screen.SetBoardCursor(m_controller.CanPick(row, col));
}

void GameSession::BoardMouseUp(QPoint at) {
  // A release without a piece held, as after a press on an empty cell, does nothing.
  if (!Dragging()) return;
  m_screen.PutDownPiece();
  const auto [row, col] = m_screen.CellAt(at);
  const int fromRow = m_pickedRow, fromCol = m_pickedCol;
  // Zeros name no cell and mark that nothing is held. They are set before DropPiece, which works
  // from the copies, because the controller calls back into this session and should find the drag
  // finished.
  m_pickedRow = m_pickedCol = 0;
  // An illegal drop puts the piece back: the board is shown as it stands.
  if (m_controller.DropPiece(fromRow, fromCol, row, col) == game::GameController::Drop::Illegal) BoardChanged();
}

// --- what the controller shows ---------------------------------------------------

void GameSession::BoardChanged() { m_screen.ShowPosition(m_controller.Board()); }

void GameSession::ClocksChanged(const game::ClockDisplay& c) {
  m_screen.ShowClocks(QString::fromStdString(c.text), c.playerRunning, c.opponentRunning);
}

void GameSession::MoveListChanged() {
  QStringList lines;
  // The whole list is rebuilt at each change, so the screen does not have to work out which lines
  // are new.
  for (const auto& l : m_controller.MoveList().lines) lines << QString::fromStdString(l);
  m_screen.ShowMoveList(lines);
}

// A network game says which way it goes: straight to the other copy, or
// through the club's relay.
void GameSession::NamesChanged() {
  // Trailing blanks are cut from both names, so "Anna   " and "Computer" give "Anna : Computer".
  QString names = QString::fromStdString(files::TrimRight(m_controller.OwnName())) + " : " +
                  QString::fromStdString(files::TrimRight(m_controller.OpponentName()));
  // m_way can outlast the connection it describes, so both are tested: once the link is gone, the
  // next update shows the names alone.
  if (m_way && m_connection.Connected()) {
    constexpr int kDirect = words::Entry::GameGoesDirect, kThroughClub = words::Entry::GameGoesThroughClub;
    names += QStringLiteral(" (") + quarnel::Word(*m_way == net::Way::Club ? kThroughClub : kDirect) + ')';
  }
  m_screen.ShowNames(names);
}

void GameSession::CommandsChanged(const game::Commands& c) { m_screen.ShowCommands(c); }

void GameSession::TurnIndicator(game::Side side) { m_screen.ShowTurnIndicator(side); }

void GameSession::ThinkingStarted() { m_screen.ShowThinkingStarted(); }

void GameSession::ThinkingProgress(int percent) { m_screen.ShowThinkingProgress(percent); }

void GameSession::ThinkingFinished(double thinkingTime) {
  m_screen.ShowThinkingTime(QString::fromStdString(game::TimeText(thinkingTime)));
}

void GameSession::PlaySound(game::Sound sound, bool wait) { m_windows.Sounds().PlaySound(SoundName(sound), wait); }

void GameSession::SpeakSquare(game::SquareEvent event, int row, int col, bool wait) {
  // The clip depends on the player's colour and the chosen language as well as the square, and on
  // whether the piece lands there. An empty name means there is nothing to say.
  const std::string clip = bv::SpokenSquareClip(row, col, game::SideNumber(m_controller.PlayerColour()),
                                                m_state.Settings().language, event == game::SquareEvent::Land);
  if (!clip.empty()) m_windows.Sounds().PlaySpokenSquare(QString::fromStdString(clip), wait);
}

void GameSession::LeaderFigures(int outcome) { m_screen.UpdateLeaderFigures(outcome); }

int GameSession::Ask(int messageId) { return dialogs::AskQuestion(m_screen.DialogParent(), messageId); }

void GameSession::AnnounceTop10(bool in, int score, int place) {
  // The question window serves as a notice here, and its answer is ignored.
  dialogs::AskQuestion(m_screen.DialogParent(), in ? game::msg::Top10In : game::msg::Top10Out, score, place);
}

void GameSession::FileWriteFailed(const std::string& path) {
  dialogs::ShowMessageWindow(m_screen.DialogParent(), quarnel::Word(kCantFindEntry) + FileName(path));
}

void GameSession::ShowMenu() {
  // The review is left first, while the game scene it belongs to is still there.
  LeaveReview(false);
  m_screen.LeaveGameScene();
}

void GameSession::ShowGame(game::Mode mode, bool networkGame, game::Side playerColour) {
  // A local game forgets the way of the last network game. A network game keeps it, because it was
  // set just before the controller started.
  if (!networkGame) m_way.reset();
  LeaveReview(false);
  m_screen.ShowGameScene(mode, networkGame, playerColour);
}

// Inside this class a plain Word() is this one and gives a std::string, as the controller needs;
// quarnel::Word gives the QString used for widgets.
std::string GameSession::Word(int entry) const { return words::WordText(entry); }

void GameSession::ChatLine(game::Side side, const std::string& text) {
  m_screen.AddChatLine(side, QString::fromStdString(text));
}

// Notices about the opponent go into the chat list: seen without a box in
// the way of the board or the commands.
void GameSession::OpponentSilent(bool silent) {
  constexpr int kNotAnswering = words::Entry::OpponentNotAnswering,
                kAnsweringAgain = words::Entry::OpponentAnsweringAgain;
  // Side::None makes the line a notice from the program, not a remark by either player.
  m_screen.AddChatLine(game::Side::None, quarnel::Word(silent ? kNotAnswering : kAnsweringAgain));
}

void GameSession::ChatNotDelivered() {
  constexpr int kLineNotSent = words::Entry::LineNotSent;
  m_screen.AddChatLine(game::Side::None, quarnel::Word(kLineNotSent));
}

void GameSession::OpponentGone(game::GoneReason reason) {
  // The copy left behind and won says who broke off (the relay saw the
  // other end close); a program that sent something invalid is named as
  // such. A game cut off without a winner is announced by the game itself.
  constexpr int kServerInterrupted = words::Entry::ServerInterruptedGame,
                kClientInterrupted = words::Entry::ClientInterruptedGame,
                kInvalidMessage = words::Entry::OpponentSentInvalid;
  // The invalid-message text is the starting value and stays for every reason other than
  // PeerClosed. For that one the text names the other end: if this copy is the server, it was the
  // client that broke off.
  int entry = kInvalidMessage;
  if (reason == game::GoneReason::PeerClosed)
    entry = m_connection.Role() == net::NetRole::Server ? kClientInterrupted : kServerInterrupted;
  dialogs::ShowMessageWindow(m_screen.DialogParent(), quarnel::Word(entry));
}

}  // namespace quarnel::app
