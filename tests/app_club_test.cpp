// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's club client at start-up, against the real club service
// started inside the test on a port the system chooses: a settings file
// that holds the player's club identity makes the window ask the service
// directory once, in the background, and take the addresses it names; a
// directory out of reach leaves every address as it was and never holds the
// window up.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QLabel>
#include <QProcess>
#include <QTcpServer>
#include <QTest>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "club/club_client.h"
#include "club/outbox.h"
#include "club/outbox_sender.h"
#include "club_await.h"
#include "dialogs/world_tournament.h"
#include "files/cipher.h"
#include "files/settings.h"
#include "files/text.h"
#include "game/game_controller.h"
#include "game_fakes.h"
#include "local_club.h"
#include "temp_dir.h"

namespace quarnel::testing {
namespace {

constexpr int kGame = 23;
constexpr int kAnswerMs = 10000;

std::string Plain(const club::ProtectedAddress& address) { return address.Plain().value_or("(none)"); }

// Points the window's club client at a directory on `port` of this machine.
void DirectoryAt(app::ClubSession& club, quint16 port) {
  club.Client().endpoints().directory = {files::StoredAddress(Base(port) + "/directory"), files::CipherKey::Addresses};
}

// The lines of a settings file as stored (CR LF ends).
std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", at);
    lines.push_back(bytes.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 2;
  }
  return lines;
}

std::string Join(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

// A settings file holding the player's club identity (a complete country
// code), with `records` kept as the World Top Ten's address.
void WriteClubSettings(const ProgramFolder& folder, const std::string& records) {
  files::Settings s;
  s.nickname = "Ann";
  s.countryCode = "3-034";
  s.RecordsService = records;
  ASSERT_FALSE(files::WriteSettings(folder.File("Quarnel.cfg"), s));
}

TEST(ClubAtStartUp, DirectoryNamesTheAddressesTheProgramUsesAndKeeps) {
  LocalClub service;
  ASSERT_TRUE(service.Listening()) << service.Error();
  const std::string base = Base(service.Port());
  ProgramFolder folder;
  WriteClubSettings(folder, files::StoredAddress("http://127.0.0.1:9/records"));
  Program p(folder);
  DirectoryAt(p.club, service.Port());

  ASSERT_TRUE(p.Start());
  // The first paint has returned and the directory is still on its way.
  EXPECT_EQ(p.club.Client().Pending(), 1);
  QTRY_COMPARE_WITH_TIMEOUT(p.club.Client().Pending(), 0, kAnswerMs);

  const club::Endpoints& e = p.club.Client().endpoints();
  EXPECT_EQ(Plain(e.records), base + "/records");
  EXPECT_EQ(Plain(e.stats), base + "/stats");
  EXPECT_EQ(Plain(e.account), base + "/account");
  EXPECT_TRUE(p.club.Directory().chatOn);
  EXPECT_TRUE(p.club.Directory().worldTopTenOn);
  EXPECT_EQ(p.state.Settings().RecordsService, files::StoredAddress(base + "/records"));
  EXPECT_EQ(p.state.Settings().StatsService, files::StoredAddress(base + "/stats"));

  // Both addresses are in the file at once, enciphered, in lines 14 and 19.
  const std::vector<std::string> lines = Lines(folder.Dir().Read("Quarnel.cfg"));
  ASSERT_EQ(lines.size(), 23u);
  EXPECT_EQ(lines[13], files::StoredAddress(base + "/records"));
  EXPECT_EQ(lines[18], files::StoredAddress(base + "/stats"));
  EXPECT_EQ(files::ReadSettings(folder.File("Quarnel.cfg")).settings.nickname, "Ann");
  EXPECT_TRUE(p.messages.empty());

  // The client now reaches the club's three services there.
  club::ClubClient& client = p.club.Client();
  EXPECT_EQ(club::AwaitClub<std::optional<int>>(client, [&](auto d) { client.CountMembers(d); }, {}), 0);
  EXPECT_EQ(club::AwaitClub<std::optional<int>>(client, [&](auto d) { client.CountRecords(kGame, d); }, {}), 0);
  EXPECT_TRUE(
      (club::AwaitClub<std::optional<club::TNuvStat>>(client, [&](auto d) { client.ReadStats(kGame, d); }, {})));
}

// Without the club identity in the settings no directory is asked for.
TEST(ClubAtStartUp, NoDirectoryWithoutTheClubIdentity) {
  struct Case {
    const char* name;
    int keepLines;  // of a full settings file; 0: no file
    std::string countryLine;
  };
  const Case cases[] = {
      {"no settings file", 0, {}},
      {"file ends before the country code", 15, {}},
      {"country code of four characters", 19, "3-03"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTcpServer directory;
    ASSERT_TRUE(directory.listen(QHostAddress::LocalHost, 0));
    ProgramFolder folder;
    if (c.keepLines > 0) {
      WriteClubSettings(folder, files::StoredAddress("http://127.0.0.1:9/records"));
      std::vector<std::string> lines = Lines(folder.Dir().Read("Quarnel.cfg"));
      lines.resize(static_cast<std::size_t>(c.keepLines));
      if (!c.countryLine.empty()) lines[15] = c.countryLine;
      folder.Dir().Write("Quarnel.cfg", Join(lines));
    }
    Program p(folder, Program::Addresses::BuiltIn);
    DirectoryAt(p.club, directory.serverPort());
    ASSERT_TRUE(p.Start());
    EXPECT_EQ(p.club.Client().Pending(), 0);
    QTest::qWait(200);  // time for a directory request that should not come
    EXPECT_FALSE(directory.hasPendingConnections());
    EXPECT_EQ(Plain(p.club.Client().endpoints().stats), "http://127.0.0.1:8080/stats");
    EXPECT_EQ(Plain(p.club.Client().endpoints().account), "http://127.0.0.1:8080/account");
  }
}

// A directory that cannot be had changes nothing, and the window is up and
// answering the player while it is being asked for.
TEST(ClubAtStartUp, UnreachableDirectoryLeavesEveryAddress) {
  enum class Directory { NothingListening, NeverAnswers };
  for (const Directory kind : {Directory::NothingListening, Directory::NeverAnswers}) {
    SCOPED_TRACE(kind == Directory::NothingListening ? "nothing listening" : "never answers");
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    const quint16 port = silent.serverPort();
    if (kind == Directory::NothingListening) silent.close();

    ProgramFolder folder;
    const std::string kept = files::StoredAddress("http://127.0.0.1:9/records");
    WriteClubSettings(folder, kept);
    const std::string before = folder.Dir().Read("Quarnel.cfg");
    {
      Program p(folder, Program::Addresses::BuiltIn);
      DirectoryAt(p.club, port);
      ASSERT_TRUE(p.Start());
      EXPECT_EQ(p.club.Client().Pending(), 1);
      if (kind == Directory::NothingListening) {
        QTRY_COMPARE_WITH_TIMEOUT(p.club.Client().Pending(), 0, kAnswerMs);
      } else {
        // The player gets past the splash while the request hangs.
        QTRY_VERIFY_WITH_TIMEOUT(silent.hasPendingConnections(), kAnswerMs);
        p.ClickSplash();
        EXPECT_EQ(p.form.CurrentScene(), TForm1::Scene::Menu);
        EXPECT_EQ(p.club.Client().Pending(), 1);
      }
      const club::Endpoints& e = p.club.Client().endpoints();
      EXPECT_EQ(e.records.text, kept);
      EXPECT_EQ(Plain(e.stats), "http://127.0.0.1:8080/stats");
      EXPECT_EQ(Plain(e.account), "http://127.0.0.1:8080/account");
      EXPECT_TRUE(p.club.Directory().chatOn);
      EXPECT_TRUE(p.club.Directory().worldTopTenOn);
      EXPECT_EQ(p.state.Settings().RecordsService, kept);
      EXPECT_TRUE(p.messages.empty());
      // Closing with the request under way is safe.
      p.form.close();
    }
    QTest::qWait(50);  // time for a late answer that must change nothing
    EXPECT_EQ(folder.Dir().Read("Quarnel.cfg"), before);
  }
}

// Waits for a club operation's answer (the test's own requests, not the
// window's).
template <typename T, typename Start>
std::optional<T> Answer(Start start) {
  std::optional<T> result;
  start([&](T value) { result = std::move(value); });
  if (!QTest::qWaitFor([&] { return result.has_value(); }, kAnswerMs)) return std::nullopt;
  return result;
}

// The copy killed in the test below: a world tournament game the opponent
// surrenders, with the club out of reach (a port where nobody listens). The
// notice "Your opponent has surrendered!" opens; while it is open the copy
// says so in a file and waits, as the program waits for the player's click,
// until it is killed. Run only by that test, with the folder to use.
constexpr char kKilledFolder[] = "QUARNEL_KILLED_COPY_FOLDER";
constexpr char kKilledKey[] = "EEEEEEEEEEEEEEEEEEEEEEEEEEEEve";

dialogs::WorldGame KilledCopysGame() {
  dialogs::WorldGame game;
  game.account = dialogs::PresetTourAccount();
  game.account.Nick = "Eve";
  game.account.City = "Tula";
  game.account.Email = "eve@mail.ru";
  game.account.Key = kKilledKey;
  game.account.Date1 = game.account.Date2 = dialogs::TodayText();
  game.account.Rating = 985;  // the provisional loss, reported when the game began
  game.account.Sessions = 1;
  game.ratingBefore = 1000;
  game.opponentRating = 1000;
  game.server = true;
  return game;
}

TEST(KilledCopy, DISABLED_PlaysUntilKilledWithTheNoticeOpen) {
  const QString folder = qEnvironmentVariable(kKilledFolder);
  ASSERT_FALSE(folder.isEmpty());
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  const quint16 nowhere = closed.serverPort();
  closed.close();
  club::Endpoints endpoints;
  endpoints.stats = {files::StoredAddress(Base(nowhere) + "/stats"), files::CipherKey::Addresses};
  club::ClubClient client(endpoints);
  club::Outbox outbox(client, (folder + "/" + club::kOutboxFileName).toStdString());
  RecordingView view;
  ScriptedOpponent person(true), computer;
  FakeTime time;
  game::GameController game(view, computer, time);
  const dialogs::WorldGame world = KilledCopysGame();
  // As the program hands a world tournament result on.
  game.GameHooks().worldTournamentResult = [&](game::Result r) {
    std::string kept;
    club::SendResult(client, &outbox, club::OutboxKind::TourResult,
                     club::TourReportResultRequest(dialogs::RatedAccount(world, r)), kept, [](bool, const auto&) {});
  };
  view.duringQuestion = [&] {
    QFile open(folder + "/notice-open");
    ASSERT_TRUE(open.open(QIODevice::WriteOnly));
    open.close();
    QEventLoop().exec();  // the player has not clicked yet
  };
  game.StartNetworkGame(game::Mode::WorldTournament, person, game::Side::Player);
  person.Says().OpponentSurrendered();
  FAIL() << "the notice never opened";
}

// A winner whose program is killed while "Your opponent has surrendered!"
// is open keeps the win: a real process (the test program run again, as
// above) is killed with SIGKILL with the notice open; the result it kept is
// in its folder, and once the club is reachable it arrives and counts.
TEST(KilledCopy, AResultQueuedWhileTheSurrenderNoticeIsOpenSurvivesSigkill) {
  LocalClub service;
  ASSERT_TRUE(service.Listening()) << service.Error();
  club::Endpoints endpoints;
  endpoints.stats = {files::StoredAddress(Base(service.Port()) + "/stats"), files::CipherKey::Addresses};
  club::ClubClient client(endpoints);
  const dialogs::WorldGame world = KilledCopysGame();
  club::TNuvTour eve = world.account;
  eve.Rating = 1000;
  eve.Sessions = 0;
  ASSERT_EQ(Answer<bool>([&](auto d) { client.TourRegister(eve, d); }), true);
  ASSERT_EQ(Answer<bool>([&](auto d) { client.TourReportResult(world.account, d); }), true);

  TempDir folder;
  const QString where = QString::fromStdString(folder.File(""));
  QProcess copy;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(kKilledFolder, where);
  copy.setProcessEnvironment(env);
  copy.setProgram(QCoreApplication::applicationFilePath());
  copy.setArguments({QStringLiteral("--gtest_filter=KilledCopy.DISABLED_PlaysUntilKilledWithTheNoticeOpen"),
                     QStringLiteral("--gtest_also_run_disabled_tests")});
  copy.start();
  ASSERT_TRUE(copy.waitForStarted(kAnswerMs));
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(where + "/notice-open"); }, 30000))
      << copy.readAllStandardOutput().toStdString();
  copy.kill();  // SIGKILL
  ASSERT_TRUE(copy.waitForFinished(kAnswerMs));
  EXPECT_EQ(copy.exitStatus(), QProcess::CrashExit);

  // The next run finds the result and sends it.
  club::Outbox outbox(client, folder.File(club::kOutboxFileName));
  ASSERT_EQ(outbox.WaitingGameResults(), 1);
  outbox.SendWaiting();
  ASSERT_TRUE(QTest::qWaitFor([&] { return outbox.Waiting() == 0; }, kAnswerMs));
  const auto login = Answer<club::TourLoginResult>([&](auto d) { client.TourLogin(eve, d); });
  ASSERT_TRUE(login);
  EXPECT_EQ(login->account.Rating, dialogs::RatedAccount(world, game::Result::Won).Rating);
  EXPECT_GT(login->account.Rating, 1000);
}

TEST(ClubOutbox, AResultLeftWaitingIsShownAndGoesOnceTheServiceAnswersAgain) {
  LocalClub service;
  ASSERT_TRUE(service.Listening()) << service.Error();
  const std::string base = Base(service.Port());
  const club::ProtectedAddress stats{files::StoredAddress(base + "/stats"), files::CipherKey::Addresses};
  club::Endpoints endpoints;
  endpoints.stats = stats;
  club::ClubClient client(endpoints);

  // Eve plays a world tournament game: registered at 1000, the provisional
  // loss written when the game began.
  club::TNuvTour eve = dialogs::PresetTourAccount();
  eve.Nick = "Eve";
  eve.City = "Tula";
  eve.Email = "eve@mail.ru";
  eve.Key = dialogs::NewTourKey();
  eve.Date1 = eve.Date2 = dialogs::TodayText();
  ASSERT_EQ(Answer<bool>([&](auto d) { client.TourRegister(eve, d); }), true);
  club::TNuvTour lost = eve;
  lost.Rating = 985;
  lost.Sessions = 1;
  ASSERT_EQ(Answer<bool>([&](auto d) { client.TourReportResult(lost, d); }), true);

  // She won, but the service was away when the result was sent: the last
  // run left it in the outbox.
  ProgramFolder folder;
  club::TNuvTour won = lost;
  won.Rating = 1015;
  const auto entry =
      club::MakeOutboxEntry(std::string(32, 'c'), club::OutboxKind::TourResult, club::TourReportResultRequest(won));
  ASSERT_TRUE(entry);
  ASSERT_FALSE(files::WriteFileAtomically(folder.File(club::kOutboxFileName), club::WriteOutboxText({*entry})));

  // The program starts while the service is still away (the fixture's
  // statistics address goes nowhere): the room says a result waits.
  Program p(folder);
  ASSERT_TRUE(p.Start());
  p.ClickSplash();
  ASSERT_NE(p.club.Outbox(), nullptr);
  QLabel* line = p.form.OutboxLine();
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(line->isVisible());
  EXPECT_EQ(line->text(), "Results waiting for the club: 1");
  // The line reads on every colour scheme and floor: as drawn in the window,
  // its lightest and darkest pixels stand as far apart as text must (a
  // contrast ratio of 4.5 or more).
  for (int theme : {1, 0}) {
    p.state.Settings().colourTheme = theme;
    p.form.ApplyColorScheme();
    p.form.LoadBackground();
    const QRect where(line->mapTo(&p.form, QPoint(0, 0)), line->size());
    const QImage shot = p.form.grab(where).toImage().convertToFormat(QImage::Format_RGB32);
    double lightest = 0, darkest = 1;
    for (int y = 0; y < shot.height(); ++y) {
      for (int x = 0; x < shot.width(); ++x) {
        const QColor c = shot.pixelColor(x, y);
        auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        const double l = 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
        lightest = std::max(lightest, l);
        darkest = std::min(darkest, l);
      }
    }
    EXPECT_GE((lightest + 0.05) / (darkest + 0.05), 4.5) << "colour scheme " << theme;
  }
  QTRY_COMPARE_WITH_TIMEOUT(p.club.Client().Pending(), 0, kAnswerMs);
  EXPECT_EQ(p.club.Outbox()->Waiting(), 1);
  EXPECT_TRUE(p.messages.empty());

  // The service answers again (here: the statistics window's read), and
  // the waiting result goes with no one asking.
  p.club.Client().endpoints().stats = stats;
  p.club.Client().ReadStats(kGame, [](std::optional<club::TNuvStat>) {});
  QTRY_VERIFY_WITH_TIMEOUT(!line->isVisible(), kAnswerMs);
  EXPECT_EQ(p.club.Outbox()->Waiting(), 0);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(folder.File(club::kOutboxFileName))));
  const auto login = Answer<club::TourLoginResult>([&](auto d) { client.TourLogin(eve, d); });
  ASSERT_TRUE(login);
  ASSERT_EQ(login->code, club::TourLoginResult::Code::Found);
  EXPECT_DOUBLE_EQ(login->account.Rating, 1015);
  EXPECT_EQ(login->account.Sessions, 1);

  // Sent again (a copy of the old file), it is answered as before and
  // changes nothing.
  const auto again = Answer<std::optional<std::string>>([&](auto d) { client.Send(club::OutboxRequest(*entry), d); });
  ASSERT_TRUE(again && *again);
  EXPECT_TRUE(club::OutboxAccepted(club::OutboxKind::TourResult, **again));
  const auto after = Answer<club::TourLoginResult>([&](auto d) { client.TourLogin(eve, d); });
  ASSERT_TRUE(after);
  EXPECT_DOUBLE_EQ(after->account.Rating, 1015);
  EXPECT_EQ(after->account.Sessions, 1);
}

}  // namespace
}  // namespace quarnel::testing
