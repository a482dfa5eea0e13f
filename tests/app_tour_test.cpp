// SPDX-License-Identifier: GPL-3.0-or-later
// The world online tournament against the real club service started inside
// the test: the account window registers and writes the tournament file,
// the tournament window refuses a damaged file, shows the open tables,
// opens one and lets a second copy sit at it over loopback; the game counts
// as lost until its result is reported; a service that goes away leaves
// everything as it was.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/game_session.h"
#include "app_fixture.h"
#include "board_view/controls/picture_box.h"
#include "board_view/controls/styled_button.h"
#include "board_view/geometry.h"
#include "board_view/nuv_label.h"
#include "club/club_client.h"
#include "club_await.h"
#include "dialogs/form_ac_create.h"
#include "dialogs/form_quest.h"
#include "dialogs/form_tour.h"
#include "dialogs/form_tour_top10.h"
#include "dialogs/world_top_ten.h"
#include "files/cipher.h"
#include "files/club.h"
#include "files/constants.h"
#include "files/tour_file.h"
#include "game/game_controller.h"
#include "game_fakes.h"
#include "local_club.h"
#include "net/peer_connection.h"
#include "net/remote_peer.h"
#include "qt_environment.h"
#include "qt_test_helpers.h"
#include "question_answerer.h"
#include "server/database.h"
#include "server/handlers.h"
#include "server/http_server.h"
#include "temp_dir.h"
#include "words/qt_words.h"
#include "words/words.h"

namespace quarnel::testing {
namespace {

using dialogs::TFAcCreate;
using dialogs::TFormTourTop10;
using dialogs::TFTour;

QString W(int entry) { return Word(entry); }

constexpr int kAnswerMs = 10000;

// Runs the tournament window's opening and waits for all its answers; false
// when the window gave up because the service did not answer the login.
bool Opened(TFTour& tour) {
  tour.Prepare();
  return QTest::qWaitFor([&] { return tour.Ready() || tour.OpeningFailed(); }, kAnswerMs) && tour.Ready();
}

// Waits until no request of the window is under way.
bool Settled(const TFTour& tour) {
  return QTest::qWaitFor([&] { return tour.Requests() == 0; }, kAnswerMs);
}
bool Settled(const TFAcCreate& window) {
  return QTest::qWaitFor([&] { return !window.Registering(); }, kAnswerMs);
}

// One copy of the program as far as the tournament goes.
struct Copy {
  explicit Copy(quint16 servicePort) {
    client.endpoints().stats = {files::StoredAddress("http://127.0.0.1:" + std::to_string(servicePort) + "/stats"),
                                files::CipherKey::Addresses};
  }
  std::string FilePath() const { return dir.File(files::kTourFileName); }
  std::unique_ptr<TFTour> Window() {
    return std::make_unique<TFTour>(client, connection, settings, QString::fromStdString(FilePath()),
                                    [this](const QString& a, const QString&) { messages.push_back(a); });
  }
  // Registers `nick` on the service and writes its tournament file.
  void Register(const std::string& nick) {
    club::TNuvTour a = dialogs::PresetTourAccount();
    a.Nick = nick;
    a.City = "Tula";
    a.Email = nick + "@mail.ru";
    a.Key = dialogs::NewTourKey();
    a.Date1 = dialogs::TodayText();
    ASSERT_TRUE(club::AwaitClub<bool>(
        client, [&](auto d) { client.TourRegister(a, d); }, false));
    ASSERT_FALSE(files::WriteTourFile(FilePath(), {files::GameCode, a.Nick, a.Country, a.City, a.Email, a.Sex, a.Key}));
  }
  // The account as the service has it now.
  club::TNuvTour OnService() {
    const auto file = files::ReadTourFile(FilePath());
    club::TNuvTour a = dialogs::PresetTourAccount();
    a.Nick = file->nick;
    a.Key = file->key;
    const auto r = club::AwaitClub<club::TourLoginResult>(client, [&](auto d) { client.TourLogin(a, d); }, {});
    EXPECT_EQ(r.code, club::TourLoginResult::Code::Found);
    return r.account;
  }

  // One more game on the account against `opponentRating` with `score`,
  // reported as the program reports a finished game.
  void Played(int opponentRating, double score) {
    const auto file = files::ReadTourFile(FilePath());
    ASSERT_TRUE(file);
    club::TNuvTour a = OnService();
    a.Nick = file->nick;
    a.Key = file->key;
    a.Rating = files::EloUpdate(static_cast<int>(std::lround(a.Rating)), opponentRating, score);
    a.Sessions += 1;
    a.Date2 = dialogs::TodayText();
    ASSERT_TRUE(club::AwaitClub<bool>(
        client, [&](auto d) { client.TourReportResult(a, d); }, false));
  }

  TempDir dir;
  club::ClubClient client{club::Endpoints{}};
  net::PeerConnection connection;
  files::Settings settings;
  std::vector<QString> messages;
};

// Opens a table on the service for a registered copy, as its own program
// would, at an address on this machine where `port` answers as the test likes.
::testing::AssertionResult OpenTableAt(Copy& owner, quint16 port) {
  const auto file = files::ReadTourFile(owner.FilePath());
  if (!file) return ::testing::AssertionFailure() << "the owner has no tournament file";
  club::TNuvTable t = club::PresetTable(files::GameCode);
  t.Nick = file->nick;
  t.Key = file->key;
  t.Rating = 1000;
  t.Ip = "127.0.0.1";
  t.Port = port;
  t.R1 = t.R2 = 0;
  t.R3 = "#";
  if (!club::AwaitClub<bool>(
          owner.client, [&](auto d) { owner.client.TourCreateTable(t, d); }, false))
    return ::testing::AssertionFailure() << "the service did not open the table";
  return ::testing::AssertionSuccess();
}

TEST(TourAccount, CreatedOnceAndAnExistingFileIsNeverOverwritten) {
  LocalClub service;
  ASSERT_TRUE(service.Listening());
  Copy c(service.Port());
  club::TNuvTour account = dialogs::PresetTourAccount();
  bool registered = false;
  auto message = [&](const QString& a, const QString&) { c.messages.push_back(a); };
  TFAcCreate window(c.client, account, registered, QString::fromStdString(c.FilePath()), message);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // A fresh key of 30 letters and digits, shown read-only.
  const QString key = window.EditKey->text();
  EXPECT_EQ(key.size(), 30);
  for (QChar ch : key) EXPECT_TRUE(ch.isLetterOrNumber() && ch.unicode() < 128);
  EXPECT_TRUE(window.EditKey->isReadOnly());
  EXPECT_NE(QString::fromStdString(dialogs::NewTourKey()), key);
  EXPECT_FALSE(window.ButtonCreate->isEnabled());
  QTest::keyClicks(window.EditNick, "Ann");
  QTest::keyClicks(window.EditCity, "Tula");
  EXPECT_FALSE(window.ButtonCreate->isEnabled());  // the e-mail must be fully valid
  QTest::keyClicks(window.EditEmail, "ann@mail.ru");
  ASSERT_TRUE(window.ButtonCreate->isEnabled());
  PointAndClick(window.ButtonCreate);
  // While the service registers the account, nothing can be changed.
  EXPECT_TRUE(window.Registering());
  EXPECT_FALSE(window.ButtonCreate->isEnabled());
  EXPECT_FALSE(window.EditNick->isEnabled());
  ASSERT_TRUE(Settled(window));
  ASSERT_FALSE(c.messages.empty());
  EXPECT_EQ(c.messages.back(), W(267));
  EXPECT_TRUE(registered);
  EXPECT_FALSE(window.ButtonCreate->isEnabled());
  EXPECT_FALSE(window.EditNick->isEnabled());
  const auto file = files::ReadTourFile(c.FilePath());
  ASSERT_TRUE(file);
  EXPECT_EQ(file->nick, "Ann");
  EXPECT_EQ(file->key, key.toStdString());
  EXPECT_EQ(c.OnService().Rating, 1000);

  // Another account on the same machine: the file is there.
  const std::string before = c.dir.Read(files::kTourFileName);
  club::TNuvTour other = dialogs::PresetTourAccount();
  bool otherRegistered = false;
  TFAcCreate second(c.client, other, otherRegistered, QString::fromStdString(c.FilePath()), message);
  second.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&second));
  QTest::keyClicks(second.EditNick, "Bob");
  QTest::keyClicks(second.EditCity, "Omsk");
  QTest::keyClicks(second.EditEmail, "bob@mail.ru");
  PressKeyOn(second.ButtonCreate);
  EXPECT_EQ(c.messages.back(), W(263) + " \"Quarnel.wot\" " + W(264));
  EXPECT_FALSE(otherRegistered);
  EXPECT_EQ(c.dir.Read(files::kTourFileName), before);

  // The tournament window logs in with the file.
  auto tour = c.Window();
  ASSERT_TRUE(Opened(*tour));
  EXPECT_TRUE(tour->Registered());
  EXPECT_EQ(tour->ButtonAc->text(), W(256));
  EXPECT_EQ(tour->SG->item(0, 1)->text(), "Ann");
  EXPECT_EQ(tour->SG->item(1, 1)->text(), "1000");
  EXPECT_EQ(tour->SG->item(2, 1)->text(), "1");
  EXPECT_TRUE(tour->ButtonCreate->isEnabled());
}

// A registration the service refuses leaves no file behind.
TEST(TourAccount, TheServiceGoneMeansNoAccountAndNoFile) {
  auto service = std::make_unique<LocalClub>();
  ASSERT_TRUE(service->Listening());
  Copy c(service->Port());
  service.reset();
  club::TNuvTour account = dialogs::PresetTourAccount();
  bool registered = false;
  TFAcCreate window(c.client, account, registered, QString::fromStdString(c.FilePath()),
                    [&](const QString& a, const QString&) { c.messages.push_back(a); });
  window.show();
  QTest::keyClicks(window.EditNick, "Ann");
  QTest::keyClicks(window.EditCity, "Tula");
  QTest::keyClicks(window.EditEmail, "ann@mail.ru");
  PointAndClick(window.ButtonCreate);
  ASSERT_TRUE(Settled(window));
  ASSERT_FALSE(c.messages.empty());
  EXPECT_EQ(c.messages.back(), W(265));
  EXPECT_FALSE(registered);
  EXPECT_FALSE(std::filesystem::exists(c.FilePath()));
  EXPECT_TRUE(window.ButtonCreate->isEnabled());
}

// Which own address a table is published with: a public interface address
// when there is one, otherwise the address the outside sees.
TEST(TourAddresses, ATableBehindARouterIsPublishedWithTheOutsideAddress) {
  struct Case {
    const char* name;
    QStringList local;
    QString outside;
    QStringList shown;
    int preferred;
  };
  const Case cases[] = {
      {"home network", {"192.168.1.5"}, "203.0.113.7", {"192.168.1.5", "203.0.113.7", "127.0.0.1"}, 1},
      {"carrier NAT and a container",
       {"100.64.3.2", "172.17.0.1"},
       "198.51.100.4",
       {"100.64.3.2", "172.17.0.1", "198.51.100.4", "127.0.0.1"},
       2},
      {"a public interface",
       {"10.0.0.2", "198.51.100.9"},
       "198.51.100.9",
       {"10.0.0.2", "198.51.100.9", "127.0.0.1"},
       1},
      {"no outside address", {"192.168.1.5"}, "", {"192.168.1.5", "127.0.0.1"}, 0},
      {"a club on this machine", {"192.168.1.5"}, "127.0.0.1", {"192.168.1.5", "127.0.0.1"}, 0},
      {"link-local only", {"169.254.7.7"}, "", {"169.254.7.7", "127.0.0.1"}, 0},
      {"many interfaces",
       {"10.0.0.1", "10.0.0.2", "10.0.0.3", "10.0.0.4", "10.0.0.5"},
       "203.0.113.7",
       {"10.0.0.1", "10.0.0.2", "10.0.0.3", "10.0.0.4", "203.0.113.7", "127.0.0.1"},
       4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QStringList shown = dialogs::TourAddresses(c.local, c.outside);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(dialogs::PreferredTourAddress(shown, c.outside), c.preferred);
  }
  for (const char* ip : {"10.1.2.3", "172.31.255.255", "192.168.0.1", "100.127.0.1", "127.0.0.1", "169.254.1.1"})
    EXPECT_FALSE(dialogs::IsPublicAddress(ip)) << ip;
  for (const char* ip : {"172.32.0.1", "100.128.0.1", "8.8.8.8", "192.169.0.1"})
    EXPECT_TRUE(dialogs::IsPublicAddress(ip)) << ip;
  EXPECT_FALSE(dialogs::IsPublicAddress("2001:db8::1"));
}

TEST(TourWindow, AFileWithOneChangedCharacterIsNoAccount) {
  LocalClub service;
  ASSERT_TRUE(service.Listening());
  Copy c(service.Port());
  c.Register("Ann");
  std::string bytes = c.dir.Read(files::kTourFileName);
  const std::size_t line2 = bytes.find("\r\n") + 2;
  bytes[line2] = bytes[line2] == 'A' ? 'B' : 'A';
  c.dir.Write(files::kTourFileName, bytes);
  auto tour = c.Window();
  ASSERT_TRUE(Opened(*tour));
  EXPECT_FALSE(tour->Registered());
  EXPECT_EQ(tour->ButtonAc->text(), W(257));
  EXPECT_FALSE(tour->ButtonCreate->isEnabled());
  EXPECT_TRUE(tour->SG->item(0, 1)->text().isEmpty());
}

TEST(TourWindow, TablesAtPlacesOneAndThreeEnableButtonsOneAndThree) {
  LocalClub service;
  ASSERT_TRUE(service.Listening());
  Copy c(service.Port());
  c.Register("Ann");
  auto tour = c.Window();
  ASSERT_TRUE(Opened(*tour));
  auto tables = club::PresetTables(files::GameCode);
  tables[0].Nick = "Bob";
  tables[0].Rating = 1015;
  tables[2].Nick = "Eve";
  tables[2].Rating = 984.6;
  tour->ShowTables(tables);
  for (std::size_t k = 0; k < 10; ++k) EXPECT_EQ(tour->ButtonT[k]->isEnabled(), k == 0 || k == 2) << k;
  EXPECT_EQ(tour->ButtonT[0]->text(), "Bob : 1015");
  EXPECT_EQ(tour->ButtonT[2]->text(), "Eve : 985");
  EXPECT_TRUE(tour->ButtonT[1]->text().isEmpty());
  tour->ShowTables(std::nullopt);
  EXPECT_EQ(tour->ButtonT[0]->text(), W(442));
  EXPECT_FALSE(tour->ButtonT[0]->isEnabled());
}

TEST(TourWindow, HostileTableAddressesAreNeverConnectedTo) {
  for (const char* ip : {"127.0.0.1", "10.1.2.255"}) EXPECT_TRUE(dialogs::IsTableAddress(ip)) << ip;
  for (const char* ip : {"localhost", "127.0.0", "1.2.3.4.", "256.1.1.1", "1..2.3", "1922.1.1.1", "::1", "", "#",
                         "1.2.3.4;rm", " 1.2.3.4"})
    EXPECT_FALSE(dialogs::IsTableAddress(ip)) << ip;
}

// A free port of this machine for a table.
quint16 FreePort() {
  QTcpServer probe;
  EXPECT_TRUE(probe.listen(QHostAddress::Any, 0));
  return probe.serverPort();
}

// Clicks the address box that holds 127.0.0.1.
void ChooseLoopback(TFTour& tour) {
  for (QLineEdit* e : tour.EditIP)
    if (e->text() == "127.0.0.1") QTest::mouseClick(e, Qt::LeftButton);
}

TEST(TourWindow, TwoCopiesMeetAtATablePlayAndBothRatingsAreReported) {
  LocalClub service;
  ASSERT_TRUE(service.Listening());
  Copy ann(service.Port()), bob(service.Port());
  ann.Register("Ann");
  bob.Register("Bob");

  // Ann opens a table.
  auto annTour = ann.Window();
  ASSERT_TRUE(Opened(*annTour));
  annTour->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(annTour.get()));
  ChooseLoopback(*annTour);
  // Without a port there is no table, and the player is told why.
  annTour->EditPort->clear();
  PointAndClick(annTour->ButtonCreate);
  EXPECT_FALSE(annTour->Waiting());
  ASSERT_FALSE(ann.messages.empty());
  EXPECT_EQ(ann.messages.back(), W(74));  // "Incorrect port!"
  annTour->EditPort->setText(QString::number(FreePort()));
  PointAndClick(annTour->ButtonCreate);
  ASSERT_TRUE(Settled(*annTour));
  ASSERT_TRUE(annTour->Waiting());
  EXPECT_EQ(annTour->ButtonCreate->text(), W(44));
  EXPECT_TRUE(annTour->LabelInfo->isVisible());
  EXPECT_FALSE(annTour->ButtonClose->isEnabled());
  // The window cannot be closed while the table waits.
  annTour->close();
  EXPECT_TRUE(annTour->isVisible());

  // Bob sees it at place 1 and sits down.
  auto bobTour = bob.Window();
  ASSERT_TRUE(Opened(*bobTour));
  bobTour->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(bobTour.get()));
  ASSERT_TRUE(bobTour->ButtonT[0]->isEnabled());
  EXPECT_EQ(bobTour->ButtonT[0]->text(), "Ann : 1000");
  EXPECT_FALSE(bobTour->ButtonT[1]->isEnabled());
  PressKeyOn(bobTour->ButtonT[0]);
  ASSERT_TRUE(QTest::qWaitFor([&] { return annTour->StartConfirmed() && bobTour->StartConfirmed(); }, 10000));
  EXPECT_FALSE(annTour->isVisible());
  EXPECT_FALSE(bobTour->isVisible());
  EXPECT_EQ(annTour->Game().opponentRating, 1000);  // read from Bob's request
  EXPECT_EQ(bobTour->Game().opponentRating, 1000);  // from the table
  EXPECT_TRUE(annTour->Game().server);
  // Both count as lost until the result comes; the table is gone.
  ASSERT_TRUE(QTest::qWaitFor([&] { return annTour->LossReported() && bobTour->LossReported(); }, kAnswerMs));
  EXPECT_TRUE(*annTour->LossReported() && *bobTour->LossReported());
  EXPECT_EQ(ann.OnService().Rating, 985);
  EXPECT_EQ(bob.OnService().Rating, 985);
  EXPECT_EQ(ann.OnService().Sessions, 1);
  EXPECT_FALSE(club::AwaitClub<std::optional<club::List10<club::TNuvTable>>>(
                   ann.client, [&](auto d) { ann.client.TourReadTables(files::GameCode, d); }, std::nullopt)
                   .value()[0]
                   .Nick != "#");

  // The game, each copy's result going to the service as the main window's
  // game does.
  struct Side {
    RecordingView view;
    FakeTime time;
    ScriptedOpponent computer;
    std::unique_ptr<net::RemotePeer> peer;
    std::unique_ptr<game::GameController> game;
    std::optional<bool> reported;
  };
  Side a, b;
  auto start = [](Side& s, Copy& copy, const dialogs::WorldGame& world) {
    s.peer = std::make_unique<net::RemotePeer>(copy.connection);
    s.game = std::make_unique<game::GameController>(s.view, s.computer, s.time);
    s.game->GameHooks().worldTournamentResult = [&s, &copy, world](game::Result r) {
      // As the program reports it: under the id the two copies agreed.
      ASSERT_TRUE(net::IsGameId(world.gameId));
      copy.client.Send(
          club::TourReportResultRequest(dialogs::RatedAccount(world, r), world.gameId, dialogs::TourClaim(r)),
          [&s](std::optional<std::string> reply) { s.reported = reply && club::ReplyAck(*reply); });
    };
    s.game->StartNetworkGame(game::Mode::WorldTournament, *s.peer,
                             world.server ? game::Side::Player : game::Side::Opponent);
  };
  start(a, ann, annTour->Game());
  start(b, bob, bobTour->Game());
  // Ann moves, Bob answers, Ann moves; then Bob gives up.
  for (Side* mover : {&a, &b, &a}) {
    Side* other = mover == &a ? &b : &a;
    rules::Move leg;
    rules::ForEachLeg(mover->game->Board(), mover->game->Movable(), 2, [&](int, const rules::Move& m) {
      leg = m;
      return false;
    });
    ASSERT_EQ(mover->game->DropPiece(leg.fromRow, leg.fromCol, leg.toRow, leg.toCol),
              game::GameController::Drop::TurnOver);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          other->game->OpponentTick();
          return other->game->SideToMove() == game::Side::Player;
        },
        5000));
  }
  b.game->Surrender();
  ASSERT_TRUE(QTest::qWaitFor([&] { return a.game->GameResult() != game::Result::InPlay; }, 5000));
  EXPECT_EQ(a.game->GameResult(), game::Result::Won);
  EXPECT_EQ(b.game->GameResult(), game::Result::Lost);
  ASSERT_TRUE(QTest::qWaitFor([&] { return a.reported && b.reported; }, 10000));
  EXPECT_TRUE(*a.reported && *b.reported);
  const club::TNuvTour annNow = ann.OnService(), bobNow = bob.OnService();
  EXPECT_EQ(annNow.Rating, 1015);
  EXPECT_EQ(bobNow.Rating, 985);
  EXPECT_EQ(annNow.Sessions, 1);
  EXPECT_EQ(bobNow.Sessions, 1);
}

// A table whose published address answers nobody (its host behind a
// router): the guest gives the address its few seconds, then meets the host
// through the club's relay by itself; both see the game go through the club.
TEST(TourWindow, AnUnreachableTableIsMetThroughTheClub) {
  LocalClub service;
  ASSERT_TRUE(service.Listening());
  Copy ann(service.Port()), bob(service.Port());
  ann.Register("Ann");
  bob.Register("Bob");
  QSignalSpy relayed(&ann.connection, &net::PeerConnection::RelayWaiting);
  auto annTour = ann.Window();
  ASSERT_TRUE(Opened(*annTour));
  annTour->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(annTour.get()));
  ChooseLoopback(*annTour);
  annTour->EditPort->setText(QString::number(FreePort()));
  PointAndClick(annTour->ButtonCreate);
  ASSERT_TRUE(Settled(*annTour));
  ASSERT_TRUE(annTour->Waiting());
  ASSERT_TRUE(QTest::qWaitFor([&] { return relayed.count() == 1; }, kAnswerMs));
  // What the service hands on is an address where nothing answers the
  // handshake, as a router without port forwarding would.
  QTcpServer nowhere;
  ASSERT_TRUE(nowhere.listen(QHostAddress::LocalHost));
  ASSERT_TRUE(OpenTableAt(ann, nowhere.serverPort()));

  bob.connection.SetDirectTimeout(300);
  auto bobTour = bob.Window();
  ASSERT_TRUE(Opened(*bobTour));
  bobTour->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(bobTour.get()));
  ASSERT_TRUE(bobTour->ButtonT[0]->isEnabled());
  PressKeyOn(bobTour->ButtonT[0]);
  ASSERT_TRUE(QTest::qWaitFor([&] { return annTour->StartConfirmed() && bobTour->StartConfirmed(); }, 15000));
  EXPECT_TRUE(nowhere.hasPendingConnections()) << "the address was tried first";
  EXPECT_EQ(ann.connection.Through(), net::Way::Club);
  EXPECT_EQ(bob.connection.Through(), net::Way::Club);
  EXPECT_EQ(annTour->Game().opponentRating, 1000);
  EXPECT_EQ(ann.connection.OpponentName(), "Bob");
  EXPECT_EQ(bob.connection.OpponentName(), "Ann");
  // A line of chat goes through the relay both ways.
  QSignalSpy toAnn(&ann.connection, &net::PeerConnection::EventReceived);
  QSignalSpy toBob(&bob.connection, &net::PeerConnection::EventReceived);
  bob.connection.Send(net::ChatMessage("hi Ann"));
  ann.connection.Send(net::ChatMessage("hi Bob"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return toAnn.count() == 1 && toBob.count() == 1; }, kAnswerMs));
  EXPECT_EQ(toAnn.at(0).at(0).value<net::PeerEvent>().text, "hi Ann");
  EXPECT_EQ(toBob.at(0).at(0).value<net::PeerEvent>().text, "hi Bob");
}

// A seat's wait always ends: a table owner whose nick has 12 characters is
// met (the name cut to 10), and one who never answers can be left with
// Cancel.
TEST(TourWindow, ASeatsWaitEndsWithALongNickOrWithCancel) {
  for (const bool answers : {true, false}) {
    SCOPED_TRACE(answers ? "answers" : "silent");
    LocalClub service;  // the table is the only one at place 1
    ASSERT_TRUE(service.Listening());
    Copy owner(service.Port()), bob(service.Port());
    const std::string nick = answers ? "Nightingale1" : "Quietowner12";
    owner.Register(nick);
    bob.Register(answers ? "Bob" : "Bobby");
    // The owner's program: a bare socket that answers as it likes.
    QTcpServer table;
    ASSERT_TRUE(table.listen(QHostAddress::LocalHost));
    ASSERT_TRUE(OpenTableAt(owner, table.serverPort()));

    auto bobTour = bob.Window();
    ASSERT_TRUE(Opened(*bobTour));
    bobTour->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bobTour.get()));
    ASSERT_TRUE(bobTour->ButtonT[0]->isEnabled());
    PressKeyOn(bobTour->ButtonT[0]);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bobTour->Waiting(); }, kAnswerMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return table.hasPendingConnections(); }, 5000));
    QTcpSocket* seat = table.nextPendingConnection();
    ASSERT_TRUE(QTest::qWaitFor([&] { return seat->bytesAvailable() > 0; }, 5000));
    if (answers) {
      const std::string answer = "connect2" + nick;
      seat->write(answer.data(), static_cast<qint64>(answer.size()));
      ASSERT_TRUE(QTest::qWaitFor([&] { return bobTour->StartConfirmed(); }, 10000));
      EXPECT_FALSE(bobTour->isVisible());
      EXPECT_EQ(bob.connection.OpponentName(), nick.substr(0, 10));
    } else {
      // Cancel is there while the seat waits, and gives the window back.
      EXPECT_TRUE(bobTour->ButtonCreate->isEnabled());
      EXPECT_EQ(bobTour->ButtonCreate->text(), W(44));
      PointAndClick(bobTour->ButtonCreate);
      EXPECT_FALSE(bobTour->Waiting());
      EXPECT_FALSE(bobTour->StartConfirmed());
      EXPECT_TRUE(bobTour->ButtonClose->isEnabled());
      EXPECT_NE(bobTour->ButtonCreate->text(), W(44));
      ASSERT_TRUE(QTest::qWaitFor([&] { return seat->state() == QAbstractSocket::UnconnectedState; }, 5000));
      bobTour->close();
      EXPECT_FALSE(bobTour->isVisible());
    }
  }
}

// A table on a port another program holds is refused with the reason.
TEST(TourWindow, ATableOnABusyPortSaysThePortIsInUse) {
  LocalClub service;
  ASSERT_TRUE(service.Listening());
  Copy ann(service.Port());
  ann.Register("Ann");
  QTcpServer holder;
  ASSERT_TRUE(holder.listen(QHostAddress::Any, 0));
  auto tour = ann.Window();
  ASSERT_TRUE(Opened(*tour));
  tour->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(tour.get()));
  ChooseLoopback(*tour);
  tour->EditPort->setText(QString::number(holder.serverPort()));
  PointAndClick(tour->ButtonCreate);
  ASSERT_TRUE(Settled(*tour));
  EXPECT_FALSE(tour->Waiting());
  ASSERT_FALSE(ann.messages.empty());
  EXPECT_EQ(ann.messages.back(), W(463));
  EXPECT_TRUE(tour->ButtonClose->isEnabled());
}

TEST(TourWindow, TheServiceStoppedInTheMiddleChangesNothing) {
  auto service = std::make_unique<LocalClub>();
  ASSERT_TRUE(service->Listening());
  Copy c(service->Port());
  c.Register("Ann");
  auto tour = c.Window();
  ASSERT_TRUE(Opened(*tour));
  tour->show();
  service.reset();
  PointAndClick(tour->ButtonUp);
  ASSERT_TRUE(Settled(*tour));
  EXPECT_EQ(tour->ButtonT[0]->text(), W(442));
  EXPECT_EQ(tour->SG->item(2, 1)->text(), W(442));  // the place
  ChooseLoopback(*tour);
  tour->EditPort->setText(QString::number(FreePort()));
  PointAndClick(tour->ButtonCreate);
  ASSERT_TRUE(Settled(*tour));
  EXPECT_EQ(c.messages.back(), W(259));
  EXPECT_FALSE(tour->Waiting());
  EXPECT_EQ(tour->ButtonCreate->text(), W(260));
  EXPECT_EQ(c.connection.Port(), 0);  // not listening
  tour->close();
  EXPECT_FALSE(tour->isVisible());
  EXPECT_FALSE(tour->StartConfirmed());
  // Opening the window without the service: it says so and does not open.
  auto again = c.Window();
  EXPECT_FALSE(Opened(*again));
  EXPECT_TRUE(again->OpeningFailed());
  EXPECT_EQ(c.messages.back(), W(258));
  EXPECT_TRUE(files::ReadTourFile(c.FilePath()));
}

// The service's tables as a reader sees them: the nicks of the open ones.
std::vector<std::string> OpenTables(Copy& c) {
  const auto tables = club::AwaitClub<std::optional<club::List10<club::TNuvTable>>>(
      c.client, [&](auto d) { c.client.TourReadTables(files::GameCode, d); }, std::nullopt);
  EXPECT_TRUE(tables);
  std::vector<std::string> nicks;
  if (tables)
    for (const club::TNuvTable& t : *tables)
      if (t.Nick != "#") nicks.push_back(t.Nick);
  return nicks;
}

// While the login and the reads of the opening run, the controls rest but
// the window can still be closed; a window closed then ignores the answers.
TEST(TourWindow, ClosedWhileItsOpeningRunsIsQuietAndChangesNothing) {
  LocalClub service;
  ASSERT_TRUE(service.Listening());
  Copy c(service.Port());
  c.Register("Ann");
  auto tour = c.Window();
  tour->show();
  tour->Prepare();
  EXPECT_FALSE(tour->Ready());
  EXPECT_GT(tour->Requests(), 0);
  EXPECT_FALSE(tour->ButtonUp->isEnabled());
  EXPECT_FALSE(tour->ButtonAc->isEnabled());
  EXPECT_FALSE(tour->ButtonTop->isEnabled());
  EXPECT_FALSE(tour->ButtonCreate->isEnabled());
  EXPECT_TRUE(tour->ButtonClose->isEnabled());
  PointAndClick(tour->ButtonClose);
  EXPECT_FALSE(tour->isVisible());
  ASSERT_TRUE(QTest::qWaitFor([&] { return c.client.Pending() == 0; }, kAnswerMs));
  EXPECT_FALSE(tour->Registered());  // the login's answer came to a closed window
  EXPECT_FALSE(tour->OpeningFailed());
  EXPECT_TRUE(c.messages.empty());

  // The window destroyed while its opening runs: the answers go nowhere.
  auto gone = c.Window();
  gone->Prepare();
  ASSERT_GT(c.client.Pending(), 0);
  gone.reset();
  ASSERT_TRUE(QTest::qWaitFor([&] { return c.client.Pending() == 0; }, kAnswerMs));
  EXPECT_TRUE(c.messages.empty());
}

// A table the service opens for a window that has closed meanwhile is
// removed again: nobody would wait at it.
TEST(TourWindow, ClosedWhileItsTableIsBeingOpenedLeavesNoTable) {
  LocalClub service;
  ASSERT_TRUE(service.Listening());
  Copy c(service.Port()), reader(service.Port());
  c.Register("Ann");
  auto tour = c.Window();
  ASSERT_TRUE(Opened(*tour));
  tour->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(tour.get()));
  ChooseLoopback(*tour);
  tour->EditPort->setText(QString::number(FreePort()));
  PointAndClick(tour->ButtonCreate);
  ASSERT_EQ(tour->Requests(), 1);
  EXPECT_FALSE(tour->ButtonCreate->isEnabled());
  PointAndClick(tour->ButtonClose);
  EXPECT_FALSE(tour->isVisible());
  // The creation's answer, then the removal it causes.
  ASSERT_TRUE(QTest::qWaitFor([&] { return c.client.Pending() == 0 && OpenTables(reader).empty(); }, kAnswerMs));
  EXPECT_FALSE(tour->Waiting());
  EXPECT_EQ(c.connection.Port(), 0);  // nobody listens for the table
  EXPECT_TRUE(c.messages.empty());
}

// The service lets a table go when it has not been renewed for ten
// minutes; the window renews its table while it waits, so a host who waits
// longer stays in the list. The service's clock is moved by the test.
TEST(TourWindow, AWaitingTableIsRenewedAndOutlivesTenMinutes) {
  LocalClub service;
  ASSERT_TRUE(service.Listening());
  std::int64_t now = 1'000'000'000;
  service.Handlers().clock = [&now] { return now; };
  Copy ann(service.Port()), bob(service.Port());
  ann.Register("Ann");
  bob.Register("Bob");
  auto tour = ann.Window();
  ASSERT_TRUE(Opened(*tour));
  tour->show();
  ChooseLoopback(*tour);
  tour->EditPort->setText(QString::number(FreePort()));
  PointAndClick(tour->ButtonCreate);
  ASSERT_TRUE(Settled(*tour));
  ASSERT_TRUE(tour->Waiting());
  EXPECT_TRUE(tour->TimerTable->isActive());
  EXPECT_EQ(tour->TimerTable->interval(), TFTour::kTableRenewMs);
  EXPECT_LT(TFTour::kTableRenewMs, 10 * 60 * 1000);
  EXPECT_EQ(OpenTables(bob), std::vector<std::string>{"Ann"});

  // Without a renewal the table is gone after ten minutes...
  const std::int64_t opened = now;
  now = opened + 10 * 60 * 1000 + 1;
  EXPECT_TRUE(OpenTables(bob).empty());
  // ...and the window's renewal brings it back at its place; brought
  // forward here, each renewal keeps it for ten minutes more.
  tour->TimerTable->setInterval(10);
  ASSERT_TRUE(QTest::qWaitFor([&] { return OpenTables(bob) == std::vector<std::string>{"Ann"}; }, kAnswerMs));
  for (int minutes : {15, 20, 30}) {
    now = opened + minutes * 60 * 1000;
    ASSERT_TRUE(QTest::qWaitFor([&] { return OpenTables(bob) == std::vector<std::string>{"Ann"}; }, kAnswerMs))
        << minutes;
  }
  // Cancelled: no renewal brings it back.
  PointAndClick(tour->ButtonCreate);
  EXPECT_FALSE(tour->Waiting());
  EXPECT_FALSE(tour->TimerTable->isActive());
  ASSERT_TRUE(QTest::qWaitFor([&] { return ann.client.Pending() == 0 && OpenTables(bob).empty(); }, kAnswerMs));
  QTest::qWait(50);  // time for a renewal that should not come
  EXPECT_TRUE(OpenTables(bob).empty());
}

// A relayed table the relay no longer holds (the service let the table go
// and the relay, asking whether it is still listed, let its host go; the
// host cannot wait there again) is withdrawn after a whole renewal without
// the relay, and the player told: never listed but unreachable for guests
// behind a router. The service's clock and the relay's waiting time are
// moved by the test.
TEST(TourWindow, ATableTheRelayNoLongerHoldsIsWithdrawnAndThePlayerTold) {
  LocalClub service;
  ASSERT_TRUE(service.Listening());
  std::int64_t now = 1'000'000'000;
  service.Handlers().clock = [&now] { return now; };
  server::RelayLimits limits;
  limits.waitingIdleMs = 100;  // the relay asks this often whether the table is listed
  service.Relaying().SetLimits(limits);
  Copy ann(service.Port()), bob(service.Port());
  ann.Register("Ann");
  bob.Register("Bob");
  QSignalSpy held(&ann.connection, &net::PeerConnection::RelayWaiting);
  QSignalSpy lost(&ann.connection, &net::PeerConnection::RelayFailed);
  auto tour = ann.Window();
  ASSERT_TRUE(Opened(*tour));
  tour->show();
  ChooseLoopback(*tour);
  tour->EditPort->setText(QString::number(FreePort()));
  tour->SetRelayGraceMs(300);
  PointAndClick(tour->ButtonCreate);
  ASSERT_TRUE(Settled(*tour));
  ASSERT_TRUE(tour->Waiting());
  ASSERT_TRUE(QTest::qWaitFor([&] { return held.count() >= 1; }, kAnswerMs));
  EXPECT_TRUE(ann.messages.empty());
  // The service lets the table go before the window renews it.
  now += 10 * 60 * 1000 + 1;
  ASSERT_TRUE(QTest::qWaitFor([&] { return lost.count() >= 1; }, kAnswerMs));
  tour->TimerTable->setInterval(50);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !ann.messages.empty(); }, kAnswerMs));
  EXPECT_EQ(ann.messages.back(), W(words::Entry::TableWithdrawn));
  EXPECT_FALSE(tour->Waiting());
  EXPECT_FALSE(tour->TimerTable->isActive());
  ASSERT_TRUE(QTest::qWaitFor([&] { return ann.client.Pending() == 0 && OpenTables(bob).empty(); }, kAnswerMs));
}

// The heading and the help picture; the picture's click opens the help.
TEST(TourWindow, ShowsItsHeadingAndItsHelpPictureOpensTheHelp) {
  LocalClub service;
  ASSERT_TRUE(service.Listening());
  Copy c(service.Port());
  for (int language : {words::LanguageEnglish, words::LanguageRussian, words::LanguageGerman}) {
    words::ProgramWords().SetLanguage(language);
    auto tour = c.Window();
    int helps = 0;
    tour->SetHelpOpener([&helps] { ++helps; });
    ASSERT_TRUE(Opened(*tour));
    tour->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tour.get()));
    EXPECT_EQ(tour->LabelTitle->text(), W(440));
    EXPECT_TRUE(tour->LabelTitle->isVisible());
    EXPECT_EQ(tour->ImageHelp->toolTip(), W(38));  // "Help"
    EXPECT_FALSE(tour->ImageHelp->Picture().isNull());
    // The picture is drawn in the window.
    const QImage shot = tour->grab().toImage();
    const QRect at = tour->ImageHelp->geometry();
    int coloured = 0;
    for (int y = at.top(); y <= at.bottom(); ++y)
      for (int x = at.left(); x <= at.right(); ++x) {
        const QColor p = shot.pixelColor(x, y);
        coloured += std::abs(p.red() - p.blue()) > 40 || std::abs(p.green() - p.blue()) > 40;
      }
    EXPECT_GT(coloured, at.width() * at.height() / 10);
    QTest::mouseClick(tour->ImageHelp, Qt::LeftButton);
    EXPECT_EQ(helps, 1);
    tour->done(QDialog::Rejected);
  }
  words::ProgramWords().SetLanguage(words::LanguageEnglish);
}

// A Cyrillic nick or city is good for the tournament and says so in yellow.
TEST(TourAccount, LampsAreGreenYellowOrRed) {
  LocalClub service;
  ASSERT_TRUE(service.Listening());
  Copy c(service.Port());
  club::TNuvTour account = dialogs::PresetTourAccount();
  bool registered = false;
  TFAcCreate window(c.client, account, registered, QString::fromStdString(c.FilePath()),
                    [&](const QString& a, const QString&) { c.messages.push_back(a); });
  window.show();
  auto lamp = [&](int i) { return window.Lamps[static_cast<std::size_t>(i)]->palette().color(QPalette::Window); };
  struct Case {
    const char* nick;
    const char* city;
    const char* email;
    QColor nickLamp, cityLamp, emailLamp;
    bool create;
  };
  const Case cases[] = {
      {"Ann", "Tula", "ann@mail.ru", Qt::green, Qt::green, Qt::green, true},
      {"Иван", "Тула", "ann@mail.ru", Qt::yellow, Qt::yellow, Qt::green, true},
      {"Ann", "Тула", "анна@mail.ru", Qt::green, Qt::yellow, Qt::red, false},  // no Cyrillic in e-mail
      {"A", "Tula", "ann@", Qt::red, Qt::green, Qt::red, false},
      {"Ann$", "", "", Qt::red, Qt::red, Qt::red, false},
  };
  for (const Case& k : cases) {
    window.EditNick->setText(QString::fromUtf8(k.nick));
    window.EditCity->setText(QString::fromUtf8(k.city));
    window.EditEmail->setText(QString::fromUtf8(k.email));
    EXPECT_EQ(lamp(0), k.nickLamp) << k.nick;
    EXPECT_EQ(lamp(1), k.cityLamp) << k.city;
    EXPECT_EQ(lamp(2), k.emailLamp) << k.email;
    EXPECT_EQ(window.ButtonCreate->isEnabled(), k.create) << k.nick << " " << k.city << " " << k.email;
  }
}

// A new tournament account starts from the logged-in club account's
// identity; the player can change it before creating the account. The
// account window closed while the service registers the account: the
// tournament window learns of it all the same.
TEST(TourAccount, StartsFromTheClubAccountAndARegistrationOutlivesItsWindow) {
  LocalClub service;
  ASSERT_TRUE(service.Listening());
  Copy c(service.Port());
  auto tour = c.Window();
  tour->SetClubIdentity([] { return dialogs::ClubAccountView{"Mirela", "Sofia", "1-004", "W"}; });
  ASSERT_TRUE(Opened(*tour));
  tour->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(tour.get()));
  ASSERT_FALSE(tour->Registered());
  bool seen = false;
  WhenShown<TFAcCreate>([&](TFAcCreate* account) {
    seen = true;
    EXPECT_EQ(account->EditNick->text(), "Mirela");
    EXPECT_EQ(account->EditCity->text(), "Sofia");
    EXPECT_EQ(account->ComboCountry->currentData().toString(), "1-004");
    EXPECT_EQ(account->ComboSex->currentIndex(), 1);
    EXPECT_TRUE(account->EditNick->isEnabled());
    EXPECT_TRUE(account->EditEmail->text().isEmpty());
    // The player changes the city and gives an e-mail address.
    account->EditCity->clear();
    QTest::keyClicks(account->EditCity, "Varna");
    QTest::keyClicks(account->EditEmail, "mirela@mail.bg");
    ASSERT_TRUE(account->ButtonCreate->isEnabled());
    PressKeyOn(account->ButtonCreate);
    ASSERT_TRUE(account->Registering());
    PressKeyOn(account->ButtonOk);  // closed before the service answers
  });
  PressKeyOn(tour->ButtonAc);
  ASSERT_TRUE(seen);
  ASSERT_TRUE(QTest::qWaitFor([&] { return tour->Registered() && tour->Ready(); }, kAnswerMs));
  EXPECT_EQ(tour->SG->item(0, 1)->text(), "Mirela");
  EXPECT_EQ(tour->ButtonAc->text(), W(256));
  EXPECT_TRUE(tour->ButtonCreate->isEnabled());
  EXPECT_EQ(c.OnService().Rating, 1000);
  const auto file = files::ReadTourFile(c.FilePath());
  ASSERT_TRUE(file);
  EXPECT_EQ(file->nick, "Mirela");
  EXPECT_EQ(file->city, "Varna");
  EXPECT_EQ(file->country, "1-004");
  EXPECT_EQ(file->sex, "W");
  EXPECT_EQ(file->email, "mirela@mail.bg");
}

// ---- the tournament Top Ten ----------------------------------------------------------

// The text of every filled row of the Top Ten: place, nick and rating.
std::vector<std::string> Rows(const TFormTourTop10& top) {
  std::vector<std::string> rows;
  for (int r = 0; r < top.Grid->rowCount(); ++r) {
    const QTableWidgetItem* place = top.Grid->item(r, 0);
    if (!place || place->text().isEmpty()) continue;
    rows.push_back((place->text() + " " + top.Grid->item(r, 3)->text() + " " + top.Grid->item(r, 4)->text() + " " +
                    top.Grid->item(r, 5)->text())
                       .toStdString());
  }
  return rows;
}

std::string Row(int place, const char* nick, int rating) {
  return std::to_string(place) + ". " + nick + " Tula " + std::to_string(rating);
}

TEST(TourTop10, ListsThePlayersInOrderEveryTenSecondsAndKeepsThemWhenTheServiceStops) {
  auto service = std::make_unique<LocalClub>();
  ASSERT_TRUE(service->Listening());
  const quint16 port = service->Port();
  Copy ann(port), bob(port), eve(port), viewer(port);
  ann.Register("Ann");
  bob.Register("Bob");
  eve.Register("Eve");
  const int fresh = static_cast<int>(dialogs::PresetTourAccount().Rating);
  eve.Played(fresh, 1.0);
  bob.Played(fresh, 0.0);
  const int eveRating = files::EloUpdate(fresh, fresh, 1.0), bobRating = files::EloUpdate(fresh, fresh, 0.0);
  ASSERT_GT(eveRating, fresh);
  ASSERT_LT(bobRating, fresh);

  TFormTourTop10 top(viewer.client);
  top.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));
  ASSERT_TRUE(QTest::qWaitFor([&] { return top.Refreshes() >= 1; }, 10000));
  EXPECT_EQ(Rows(top),
            (std::vector<std::string>{Row(1, "Eve", eveRating), Row(2, "Ann", fresh), Row(3, "Bob", bobRating)}));
  // The country of each row as its flag.
  EXPECT_EQ(top.Grid->item(0, 1)->icon().pixmap(14, 12).toImage().convertToFormat(QImage::Format_ARGB32),
            dialogs::FlagOfCode("1-001").convertToFormat(QImage::Format_ARGB32));
  EXPECT_EQ(top.LabelTotal->text(), W(268) + ": 3");
  EXPECT_FALSE(top.LabelNoConnect->isVisible());

  // Ann beats a much stronger player and goes to the top at the next tick
  // of the window's ten-second timer (brought forward here).
  const int annRating = files::EloUpdate(fresh, 1400, 1.0);
  ASSERT_GT(annRating, eveRating);
  ann.Played(1400, 1.0);
  EXPECT_TRUE(top.Timer1->isActive());
  EXPECT_EQ(top.Timer1->interval(), 10000);
  // Time for a poll that should not come: nothing polls in between.
  QTest::qWait(100);
  EXPECT_EQ(top.Refreshes(), 1);
  top.Timer1->setInterval(20);
  ASSERT_TRUE(QTest::qWaitFor([&] { return top.Refreshes() >= 2; }, 10000));
  const std::vector<std::string> shown{Row(1, "Ann", annRating), Row(2, "Eve", eveRating), Row(3, "Bob", bobRating)};
  EXPECT_EQ(Rows(top), shown);

  // The service stops: the rows stay and the window says so.
  service.reset();
  ASSERT_TRUE(QTest::qWaitFor([&] { return top.Refreshes() >= 3; }, 10000));
  EXPECT_EQ(Rows(top), shown);
  EXPECT_TRUE(top.LabelNoConnect->isVisible());
  EXPECT_EQ(top.LabelNoConnect->text(), W(442));
  EXPECT_EQ(top.LabelTotal->text(), W(268) + ": 3");
  PointAndClick(top.ButtonOk);
  EXPECT_FALSE(top.isVisible());
  EXPECT_FALSE(top.Timer1->isActive());  // a closed window asks no more
}

// A window that never reached the service says so at once.
TEST(TourTop10, NoServiceAtOpeningSaysNoConnect) {
  auto service = std::make_unique<LocalClub>();
  ASSERT_TRUE(service->Listening());
  Copy viewer(service->Port());
  service.reset();
  TFormTourTop10 top(viewer.client);
  top.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return top.Refreshes() >= 1; }, 10000));
  EXPECT_TRUE(Rows(top).empty());
  EXPECT_TRUE(top.LabelNoConnect->isVisible());
  EXPECT_EQ(top.LabelNoConnect->text(), W(442));
}

// ---- the whole road from the main window -----------------------------------------------

// Runs `action` from the event loop: an action that opens a modal window
// must not hold up the test's driver while that window runs.
void Later(std::function<void()> action) { QTimer::singleShot(0, std::move(action)); }

// One copy of the program as its player has it: the main window and its
// game on a data folder of its own, the club service of the test.
struct Player {
  explicit Player(quint16 servicePort) {
    // Shown (offscreen) like a real window, so that its dialogs come up over it.
    p.form.setAttribute(Qt::WA_DontShowOnScreen, false);
    p.club.Client().endpoints().stats = {files::StoredAddress(Base(servicePort) + "/stats"),
                                         files::CipherKey::Addresses};
    started = p.Start();
    p.state.Settings().sound = false;
    p.state.Settings().voice = false;
    p.ClickSplash();
    p.PlugGame();
    // The other copy's legs are taken at the next tick; no second's wait.
    p.form.Timer1Control()->setInterval(2);
  }
  game::GameController& Game() { return p.session->Controller(); }
  // The tournament window of this copy, when it is the one in front.
  TFTour* Tour() {
    auto* tour = qobject_cast<TFTour*>(QApplication::activeModalWidget());
    return tour && tour->isVisible() && tour->parentWidget() == &p.form ? tour : nullptr;
  }
  TFAcCreate* AccountWindow() {
    auto* account = qobject_cast<TFAcCreate*>(QApplication::activeModalWidget());
    return account && account->isVisible() && account->parentWidget() &&
                   account->parentWidget()->parentWidget() == &p.form
               ? account
               : nullptr;
  }
  // Fills the account window as a player types and creates the account.
  void CreateAccount(TFAcCreate& window, const char* nick) {
    QTest::keyClicks(window.EditNick, nick);
    QTest::keyClicks(window.EditCity, "Tula");
    QTest::keyClicks(window.EditEmail, QString(nick).toLower() + "@mail.ru");
    ASSERT_TRUE(window.ButtonCreate->isEnabled());
    PressKeyOn(window.ButtonCreate);
  }
  // Closes the account window once the service has registered the account.
  bool CloseWhenCreated(TFAcCreate& window) {
    if (window.Registering()) return false;
    EXPECT_FALSE(p.messages.empty());
    if (!p.messages.empty()) {
      EXPECT_EQ(p.messages.back().first, W(267));
    }
    PressKeyOn(window.ButtonOk);
    return true;
  }
  QPoint CellCentre(int row, int col) {
    const auto tl = board_view::CellTopLeft2D(p.form.Renderer().Theme(), row, col);
    return {tl.x + 20, tl.y + 20};
  }
  // Drags the first leg the player has, as the mouse does on the board.
  void PlayFirstLeg() {
    rules::Move leg;
    rules::ForEachLeg(Game().Board(), Game().Movable(), 2, [&](int, const rules::Move& m) {
      leg = m;
      return false;
    });
    ASSERT_NE(leg.fromRow, 0);
    QWidget* board = p.form.Image1Control();
    const QPoint from = CellCentre(leg.fromRow, leg.fromCol), to = CellCentre(leg.toRow, leg.toCol);
    QTest::mousePress(board, Qt::LeftButton, {}, from);
    QTest::mouseMove(board, (from + to) / 2);
    QTest::mouseMove(board, to);
    QTest::mouseRelease(board, Qt::LeftButton, {}, to);
  }
  bool WaitForTurn() {
    return QTest::qWaitFor(
        [&] { return Game().GameResult() != game::Result::InPlay || Game().SideToMove() == game::Side::Player; },
        10000);
  }

  ProgramFolder folder;
  Program p{folder};
  bool started = false;
};

// Two programs, each with its own data folder, meet through their
// tournament windows: Ann creates her account and opens a table, Bob creates
// his and sits at it; the rated game is played on the boards until Bob gives
// up, both results reach the service, and the Top Ten that Ann opens from
// her tournament window shows both new ratings.
TEST(TourFromTheMainWindow, TwoProgramsMeetPlayARatedGameAndSeeTheNewRatings) {
  LocalClub service;
  ASSERT_TRUE(service.Listening());
  Player ann(service.Port()), bob(service.Port());
  ASSERT_TRUE(ann.started && bob.started);
  QuestionAnswerer answerer;
  const quint16 tablePort = FreePort();

  int stage = 0;
  QTimer driver;
  QObject::connect(&driver, &QTimer::timeout, [&] {
    switch (stage) {
      case 0:
        if (TFTour* tour = ann.Tour(); tour && tour->Ready() && !tour->Registered()) {
          stage = 1;
          EXPECT_EQ(tour->ButtonAc->text(), W(257));
          EXPECT_FALSE(tour->ButtonCreate->isEnabled());
          Later([tour] { PressKeyOn(tour->ButtonAc); });
        }
        break;
      case 1:
        if (TFAcCreate* account = ann.AccountWindow()) {
          stage = 11;
          ann.CreateAccount(*account, "Ann");
        }
        break;
      case 11:
        if (TFAcCreate* account = ann.AccountWindow(); account && ann.CloseWhenCreated(*account)) stage = 2;
        break;
      case 2:
        if (TFTour* tour = ann.Tour(); tour && tour->Registered() && tour->ButtonCreate->isEnabled()) {
          stage = 3;
          ChooseLoopback(*tour);
          tour->EditPort->selectAll();
          QTest::keyClicks(tour->EditPort, QString::number(tablePort));
          PressKeyOn(tour->ButtonCreate);
        }
        break;
      case 3:
        if (TFTour* tour = ann.Tour(); tour && tour->Waiting()) {
          stage = 32;
          // Bob's program, on the same machine, clicks its tournament icon.
          Later([&] { QTest::mouseClick(bob.p.form.ImTourControl(), Qt::LeftButton); });
        }
        break;
      case 32:
        if (TFTour* tour = bob.Tour(); tour && tour->Ready() && !tour->Registered()) {
          stage = 4;
          Later([tour] { PressKeyOn(tour->ButtonAc); });
        }
        break;
      case 4:
        if (TFAcCreate* account = bob.AccountWindow()) {
          stage = 41;
          bob.CreateAccount(*account, "Bob");
        }
        break;
      case 41:
        if (TFAcCreate* account = bob.AccountWindow(); account && bob.CloseWhenCreated(*account)) stage = 5;
        break;
      case 5:
        if (TFTour* tour = bob.Tour(); tour && tour->Registered() && tour->ButtonT[0]->isEnabled()) {
          stage = 6;
          EXPECT_EQ(tour->ButtonT[0]->text(), "Ann : 1000");
          PressKeyOn(tour->ButtonT[0]);  // the connection closes both windows
        }
        break;
    }
  });
  driver.start(10);
  QTest::mouseClick(ann.p.form.ImTourControl(), Qt::LeftButton);
  driver.stop();
  ASSERT_EQ(stage, 6);
  EXPECT_EQ(ann.p.state.Settings().peerPort, std::to_string(tablePort));

  // Both programs play the world tournament game; the table's owner moves first.
  for (Player* player : {&ann, &bob}) {
    ASSERT_TRUE(player->Game().GameActive());
    EXPECT_EQ(player->Game().GameMode(), game::Mode::WorldTournament);
    EXPECT_EQ(player->p.session->CurrentGameMode(), 9);
    EXPECT_TRUE(player->Game().NetworkGame());
  }
  EXPECT_EQ(ann.Game().OpponentName(), "Bob");
  EXPECT_EQ(bob.Game().OpponentName(), "Ann");
  // Each sees the game go straight between the two machines.
  EXPECT_EQ(ann.p.form.NuvLabelNameControl()->Caption(), "Ann : Bob (" + W(words::Entry::GameGoesDirect) + ")");
  EXPECT_EQ(bob.p.form.NuvLabelNameControl()->Caption(), "Bob : Ann (" + W(words::Entry::GameGoesDirect) + ")");
  EXPECT_EQ(ann.Game().PlayerColour(), game::Side::Player);
  for (Player* mover : {&ann, &bob, &ann}) {
    ASSERT_TRUE(mover->WaitForTurn());
    mover->PlayFirstLeg();
    ASSERT_EQ(mover->Game().SideToMove(), game::Side::Opponent) << "the dragged leg was not played";
  }
  ASSERT_TRUE(bob.WaitForTurn());
  EXPECT_EQ(ann.Game().MoveList().lines.back(), bob.Game().MoveList().lines.back());
  // Each board shows the other's by half a turn, the sides swapped.
  for (int row = 3; row <= 10; ++row) {
    for (int col = 3; col <= 10; ++col) {
      const int there = bob.Game().Board().at(13 - row, 13 - col);
      const int swapped = there == 0 ? 0 : (there % 2 == 1 ? there + 1 : there - 1);
      ASSERT_EQ(ann.Game().Board().at(row, col), swapped) << row << "," << col;
    }
  }

  // Bob gives up on his turn with the command button and answers yes.
  ASSERT_TRUE(bob.p.form.CButtonsControl()[1]->isEnabled());
  PressKeyOn(bob.p.form.CButtonsControl()[1]);
  ASSERT_TRUE(QTest::qWaitFor([&] { return ann.Game().GameResult() != game::Result::InPlay; }, 10000));
  EXPECT_EQ(bob.Game().GameResult(), game::Result::Lost);
  EXPECT_NE(std::find(answerer.shown.begin(), answerer.shown.end(), game::msg::Surrender), answerer.shown.end());
  EXPECT_EQ(ann.Game().GameResult(), game::Result::Won);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return ann.p.session->LastWorldReport().has_value() && bob.p.session->LastWorldReport().has_value(); },
      10000));
  EXPECT_TRUE(*ann.p.session->LastWorldReport());
  EXPECT_TRUE(*bob.p.session->LastWorldReport());

  // The new ratings, from the rating both had before the game.
  const int fresh = static_cast<int>(dialogs::PresetTourAccount().Rating);
  const int annRating = files::EloUpdate(fresh, fresh, 1.0), bobRating = files::EloUpdate(fresh, fresh, 0.0);
  ASSERT_NE(annRating, bobRating);

  // Ann opens her tournament window again and the Top Ten from there.
  std::vector<std::string> rows;
  QString annShown;
  stage = 0;
  QTimer again;
  QObject::connect(&again, &QTimer::timeout, [&] {
    if (stage == 0) {
      if (TFTour* tour = ann.Tour(); tour && tour->Ready() && tour->Registered()) {
        stage = 1;
        annShown = tour->SG->item(1, 1)->text();
        Later([tour] { PressKeyOn(tour->ButtonTop); });
      }
    } else if (stage == 1) {
      auto* top = qobject_cast<TFormTourTop10*>(QApplication::activeModalWidget());
      if (top && top->isVisible() && top->Refreshes() >= 1) {
        stage = 2;
        rows = Rows(*top);
        PressKeyOn(top->ButtonOk);
      }
    } else if (stage == 2) {
      if (TFTour* tour = ann.Tour()) {
        stage = 3;
        PressKeyOn(tour->ButtonClose);
      }
    }
  });
  again.start(10);
  QTest::mouseClick(ann.p.form.ImTourControl(), Qt::LeftButton);
  again.stop();
  ASSERT_EQ(stage, 3);
  EXPECT_EQ(annShown, QString::number(annRating));
  EXPECT_EQ(rows, (std::vector<std::string>{Row(1, "Ann", annRating), Row(2, "Bob", bobRating)}));
}

// The World Top Ten switched off by the service directory does not close
// the world tournament: the icon opens its window.
TEST(TourFromTheMainWindow, TheIconOpensTheWindowWhenTheWorldTopTenIsOff) {
  LocalClub service;
  ASSERT_TRUE(service.Listening());
  QTcpServer directory;
  ASSERT_TRUE(directory.listen(QHostAddress::LocalHost, 0));
  QObject::connect(&directory, &QTcpServer::newConnection, [&] {
    QTcpSocket* socket = directory.nextPendingConnection();
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
      socket->readAll();
      const QByteArray body = "WTGamesPause#";
      socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: " +
                    QByteArray::number(body.size()) + "\r\n\r\n" + body);
      socket->disconnectFromHost();
    });
  });
  ProgramFolder folder;
  files::Settings settings;
  settings.countryCode = "3-034";  // a settings file with the player's club identity
  ASSERT_FALSE(files::WriteSettings(folder.File("Quarnel.cfg"), settings));
  Program p(folder);
  p.form.setAttribute(Qt::WA_DontShowOnScreen, false);
  p.club.Client().endpoints().directory = {files::StoredAddress(Base(directory.serverPort()) + "/directory"),
                                           files::CipherKey::Addresses};
  p.club.Client().endpoints().stats = {files::StoredAddress(Base(service.Port()) + "/stats"),
                                       files::CipherKey::Addresses};
  ASSERT_TRUE(p.Start());
  QTRY_VERIFY_WITH_TIMEOUT(!p.club.Directory().worldTopTenOn, kAnswerMs);
  p.ClickSplash();
  p.PlugGame();
  bool opened = false;
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    auto* tour = qobject_cast<TFTour*>(QApplication::activeModalWidget());
    if (tour && tour->Ready()) {
      opened = true;
      PressKeyOn(tour->ButtonClose);
    }
  });
  watcher.start(5);
  QTest::mouseClick(p.form.ImTourControl(), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return opened && !QApplication::activeModalWidget(); }, kAnswerMs));
  watcher.stop();
  EXPECT_TRUE(p.messages.empty());
}

}  // namespace
}  // namespace quarnel::testing
