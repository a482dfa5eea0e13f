// The world online tournament against the real club service started inside
// the test: the account window registers and writes the tournament file,
// the tournament window refuses a damaged file, shows the open tables,
// opens one and lets a second copy sit at it over loopback; the game counts
// as lost until its result is reported; a service that goes away leaves
// everything as it was.
#include <gtest/gtest.h>

#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTcpServer>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "app/tour_windows.h"
#include "board_view/controls/styled_button.h"
#include "club/club_client.h"
#include "files/cipher.h"
#include "files/constants.h"
#include "files/tour_file.h"
#include "game/game_controller.h"
#include "game_fakes.h"
#include "local_club.h"
#include "net/peer_connection.h"
#include "net/remote_peer.h"
#include "qt_environment.h"
#include "qt_test_helpers.h"
#include "server/database.h"
#include "server/handlers.h"
#include "server/http_server.h"
#include "temp_dir.h"
#include "words/words.h"

namespace quarnel::testing {
namespace {

using app::TFAcCreate;
using app::TFTour;

QString W(int entry) { return QString::fromStdString(words::WordText(entry)); }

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
    club::TNuvTour a = app::PresetTourAccount();
    a.Nick = nick;
    a.City = "Tula";
    a.Email = nick + "@mail.ru";
    a.Key = app::NewTourKey();
    a.Date1 = app::TodayText();
    ASSERT_TRUE(club::AwaitClub<bool>(
        client, [&](auto d) { client.TourRegister(a, d); }, false));
    ASSERT_FALSE(files::WriteTourFile(FilePath(), {files::GameCode, a.Nick, a.Country, a.City, a.Email, a.Sex, a.Key}));
  }
  // The account as the service has it now.
  club::TNuvTour OnService() {
    const auto file = files::ReadTourFile(FilePath());
    club::TNuvTour a = app::PresetTourAccount();
    a.Nick = file->nick;
    a.Key = file->key;
    const auto r = club::AwaitClub<club::TourLoginResult>(client, [&](auto d) { client.TourLogin(a, d); }, {});
    EXPECT_EQ(r.code, 0);
    return r.account;
  }

  TempDir dir;
  club::ClubClient client{club::Endpoints{}};
  net::PeerConnection connection;
  files::Settings settings;
  std::vector<QString> messages;
};

TEST(TourAccount, CreatedOnceAndAnExistingFileIsNeverOverwritten) {
  LocalClub service;
  ASSERT_TRUE(service.Listening());
  Copy c(service.Port());
  club::TNuvTour account = app::PresetTourAccount();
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
  EXPECT_NE(QString::fromStdString(app::NewTourKey()), key);
  EXPECT_FALSE(window.ButtonCreate->isEnabled());
  QTest::keyClicks(window.EditNick, "Ann");
  QTest::keyClicks(window.EditCity, "Tula");
  EXPECT_FALSE(window.ButtonCreate->isEnabled());  // the e-mail must be fully valid
  QTest::keyClicks(window.EditEmail, "ann@mail.ru");
  ASSERT_TRUE(window.ButtonCreate->isEnabled());
  PointAndClick(window.ButtonCreate);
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
  club::TNuvTour other = app::PresetTourAccount();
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
  ASSERT_TRUE(tour->Prepare());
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
  club::TNuvTour account = app::PresetTourAccount();
  bool registered = false;
  TFAcCreate window(c.client, account, registered, QString::fromStdString(c.FilePath()),
                    [&](const QString& a, const QString&) { c.messages.push_back(a); });
  window.show();
  QTest::keyClicks(window.EditNick, "Ann");
  QTest::keyClicks(window.EditCity, "Tula");
  QTest::keyClicks(window.EditEmail, "ann@mail.ru");
  PointAndClick(window.ButtonCreate);
  EXPECT_EQ(c.messages.back(), W(265));
  EXPECT_FALSE(registered);
  EXPECT_FALSE(std::filesystem::exists(c.FilePath()));
  EXPECT_TRUE(window.ButtonCreate->isEnabled());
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
  ASSERT_TRUE(tour->Prepare());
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
  ASSERT_TRUE(tour->Prepare());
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
  for (const char* ip : {"127.0.0.1", "10.1.2.255"}) EXPECT_TRUE(app::IsTableAddress(ip)) << ip;
  for (const char* ip : {"localhost", "127.0.0", "1.2.3.4.", "256.1.1.1", "1..2.3", "1922.1.1.1", "::1", "", "#",
                         "1.2.3.4;rm", " 1.2.3.4"})
    EXPECT_FALSE(app::IsTableAddress(ip)) << ip;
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
  ASSERT_TRUE(annTour->Prepare());
  annTour->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(annTour.get()));
  ChooseLoopback(*annTour);
  annTour->EditPort->setText(QString::number(FreePort()));
  PointAndClick(annTour->ButtonCreate);
  ASSERT_TRUE(annTour->Waiting());
  EXPECT_EQ(annTour->ButtonCreate->text(), W(44));
  EXPECT_TRUE(annTour->LabelInfo->isVisible());
  EXPECT_FALSE(annTour->ButtonClose->isEnabled());
  // The window cannot be closed while the table waits.
  annTour->close();
  EXPECT_TRUE(annTour->isVisible());

  // Bob sees it at place 1 and sits down.
  auto bobTour = bob.Window();
  ASSERT_TRUE(bobTour->Prepare());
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
  auto start = [](Side& s, Copy& copy, const app::WorldGame& world) {
    s.peer = std::make_unique<net::RemotePeer>(copy.connection);
    s.game = std::make_unique<game::GameController>(s.view, s.computer, s.time);
    s.game->GameHooks().worldTournamentResult = [&s, &copy, world](game::Result r) {
      copy.client.TourReportResult(app::RatedAccount(world, r), [&s](bool ok) { s.reported = ok; });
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

TEST(TourWindow, TheServiceStoppedInTheMiddleChangesNothing) {
  auto service = std::make_unique<LocalClub>();
  ASSERT_TRUE(service->Listening());
  Copy c(service->Port());
  c.Register("Ann");
  auto tour = c.Window();
  ASSERT_TRUE(tour->Prepare());
  tour->show();
  service.reset();
  PointAndClick(tour->ButtonUp);
  EXPECT_EQ(tour->ButtonT[0]->text(), W(442));
  EXPECT_EQ(tour->SG->item(2, 1)->text(), W(442));  // the place
  ChooseLoopback(*tour);
  tour->EditPort->setText(QString::number(FreePort()));
  PointAndClick(tour->ButtonCreate);
  EXPECT_EQ(c.messages.back(), W(259));
  EXPECT_FALSE(tour->Waiting());
  EXPECT_EQ(tour->ButtonCreate->text(), W(260));
  EXPECT_EQ(c.connection.Port(), 0);  // not listening
  tour->close();
  EXPECT_FALSE(tour->isVisible());
  EXPECT_FALSE(tour->StartConfirmed());
  // Opening the window without the service: it says so and does not open.
  auto again = c.Window();
  EXPECT_FALSE(again->Prepare());
  EXPECT_EQ(c.messages.back(), W(258));
  EXPECT_TRUE(files::ReadTourFile(c.FilePath()));
}

}  // namespace
}  // namespace quarnel::testing
