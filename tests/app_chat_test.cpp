// SPDX-License-Identifier: GPL-3.0-or-later
// The club's chat board and statistics from the main window, against the
// real club service started inside the test on a port the system chooses:
// messages travel in the club's characters and come back readable, one
// message in 15 seconds, the passport decides whether the player may post;
// the start report counts a unique start once, a like asks for a real nick,
// a network game counts once, and a service that stops answering changes
// nothing but the words the player sees.
#include <gtest/gtest.h>

#include <QHostAddress>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <memory>
#include <string>

#include "app/club_reports.h"
#include "app_fixture.h"
#include "board_view/controls/picture_box.h"
#include "club/club_client.h"
#include "club_await.h"
#include "dialogs/chat_text.h"
#include "dialogs/form_chat.h"
#include "dialogs/form_stat.h"
#include "dialogs/world_top_ten.h"
#include "files/cipher.h"
#include "files/constants.h"
#include "files/settings.h"
#include "local_club.h"
#include "server/database.h"
#include "server/handlers.h"
#include "server/http_server.h"
#include "words/qt_words.h"

namespace quarnel::testing {
namespace {

using dialogs::TFormChat;
using dialogs::TFStat;

constexpr int kAnswerMs = 10000;

// Points the records and statistics addresses of `client` at `port`.
void ServicesAt(club::ClubClient& client, quint16 port) {
  client.endpoints().records = {files::StoredAddress(Base(port) + "/records"), files::CipherKey::Addresses};
  client.endpoints().stats = {files::StoredAddress(Base(port) + "/stats"), files::CipherKey::Addresses};
}

club::List10<club::TNuvRecord> Board(club::ClubClient& client) {
  auto list = club::AwaitClub<std::optional<club::List10<club::TNuvRecord>>>(
      client, [&](auto done) { client.ReadRecords(dialogs::kChatList, done); }, {});
  EXPECT_TRUE(list);
  return list.value_or(club::PresetRecords(dialogs::kChatList));
}

club::TNuvStat Stats(club::ClubClient& client) {
  auto stats = club::AwaitClub<std::optional<club::TNuvStat>>(
      client, [&](auto done) { client.ReadStats(files::GameCode, done); }, {});
  EXPECT_TRUE(stats);
  return stats.value_or(club::TNuvStat{});
}

// A started window whose club client talks to `service`.
struct ClubProgram {
  explicit ClubProgram(const LocalClub& service) {
    EXPECT_TRUE(p.Start());
    // Let the start report (to the fixture's closed port) come and go first.
    QTest::qWait(0);
    QTRY_COMPARE_WITH_TIMEOUT(p.club.Client().Pending(), 0, kAnswerMs);
    ServicesAt(p.club.Client(), service.Port());
  }
  ProgramFolder folder;
  Program p{folder};
};

bool WaitIdle(const TFormChat& chat) {
  return QTest::qWaitFor([&] { return !chat.Busy(); }, kAnswerMs);
}
bool WaitIdle(const TFStat& stat) {
  return QTest::qWaitFor([&] { return !stat.Busy(); }, kAnswerMs);
}

// ---- The chat board ----------------------------------------------------------------

TEST(ChatBoard, MessagesTravelInTheClubsCharactersAndOneIn15Seconds) {
  LocalClub service;
  ASSERT_TRUE(service.Listening());
  ClubProgram program(service);
  club::ClubClient& client = program.p.club.Client();
  TFormChat chat(client, program.p.state.Settings());
  ASSERT_TRUE(WaitIdle(chat));
  EXPECT_FALSE(chat.NoConnect());
  EXPECT_TRUE(chat.Messages().join("").isEmpty());
  ASSERT_TRUE(chat.Edit1->isEnabled());  // the default passport is valid

  QTest::keyClicks(chat.Edit1, "good game & #1");
  QTest::keyClick(chat.Edit1, Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !chat.Busy() && chat.Edit1->text().isEmpty(); }, kAnswerMs));

  const club::TNuvRecord stored = Board(client)[0];
  EXPECT_EQ(stored.R10, "good_game____1");
  EXPECT_EQ(stored.Score, 1);
  EXPECT_EQ(stored.Nick, "Incognito");
  EXPECT_EQ(stored.City, "Moscow");
  EXPECT_EQ(stored.Country, "1-001");
  EXPECT_EQ(stored.R07, "M");
  EXPECT_EQ(stored.R08, "4.0");
  // The stamp holds only the club's characters and ends with the game's title.
  EXPECT_EQ(dialogs::ChatFiltered(QString::fromStdString(stored.R09)).toStdString(), stored.R09);
  EXPECT_TRUE(QString::fromStdString(stored.R09).endsWith("_Quarnel")) << stored.R09;

  // Shown at the bottom with blanks again.
  EXPECT_EQ(chat.Messages()[9], "good game    1");
  EXPECT_TRUE(chat.Headers()[9].startsWith("1. Moscow : ")) << chat.Headers()[9].toStdString();
  EXPECT_TRUE(chat.Headers()[9].endsWith(" 4.0 : Incognito"));
  EXPECT_TRUE(chat.Messages()[8].isEmpty());
  // The board as shown: a maroon-framed header band over a navy-framed text
  // band in each row.
  const QImage shown = chat.Image2->pixmap().toImage();
  ASSERT_EQ(shown.size(), QSize(TFormChat::kBoardWidth, TFormChat::kBoardHeight));
  EXPECT_EQ(shown.pixelColor(0, 460), QColor(128, 0, 0));
  EXPECT_EQ(shown.pixelColor(0, 485), QColor(0, 0, 128));

  // A second message cannot be typed or sent until the timer ticks.
  EXPECT_FALSE(chat.Edit1->isEnabled());
  QTest::keyClicks(chat.Edit1, "again");
  EXPECT_TRUE(chat.Edit1->text().isEmpty());
  chat.Edit1->setText("forced");  // even text put there does not go out
  QTest::mouseClick(chat.Button3, Qt::LeftButton);
  EXPECT_FALSE(chat.Busy());
  EXPECT_EQ(Board(client)[1].Nick, "#");
  chat.Edit1->clear();

  EXPECT_FALSE(chat.Image3->isVisible());
  chat.Timer1Timer();
  EXPECT_TRUE(chat.Edit1->isEnabled());
  EXPECT_TRUE(chat.Image3->isVisibleTo(&chat));
  QTest::mouseClick(chat.Image3, Qt::LeftButton);
  EXPECT_FALSE(chat.Image3->isVisibleTo(&chat));
  QTest::keyClicks(chat.Edit1, "second");
  QTest::mouseClick(chat.Button3, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !chat.Busy() && chat.Edit1->text().isEmpty(); }, kAnswerMs));
  EXPECT_EQ(Board(client)[0].Score, 2);
  EXPECT_EQ(chat.Messages()[9], "second");
  EXPECT_EQ(chat.Messages()[8], "good game    1");
}

// Messages other programs wrote are shown in the club's characters only.
TEST(ChatBoard, ForeignTextIsFilteredWhenShown) {
  struct Case {
    const char* stored;
    const char* shown;
  };
  const Case cases[] = {
      {"plain_text", "plain text"},
      {"a<b>c", "a b c"},
      {"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82!", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82!"},
      {"x%26y", "x 26y"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(dialogs::ChatShown(QString::fromUtf8(c.stored)), QString::fromUtf8(c.shown)) << c.stored;
}

TEST(ChatBoard, AnInvalidPassportKeepsTheInputOffUntilItIsFixed) {
  LocalClub service;
  ASSERT_TRUE(service.Listening());
  ClubProgram program(service);
  files::Settings& settings = program.p.state.Settings();
  settings.nickname = "A";  // one character is too short
  TFormChat chat(program.p.club.Client(), settings);
  ASSERT_TRUE(WaitIdle(chat));
  EXPECT_FALSE(chat.Edit1->isEnabled());
  chat.Timer1Timer();
  EXPECT_FALSE(chat.Edit1->isEnabled());
  EXPECT_FALSE(chat.Button2->isEnabled());  // no passport window to open

  chat.SetPassportOpener([&] { settings.nickname = "Ann"; });
  QTest::mouseClick(chat.Button2, Qt::LeftButton);
  EXPECT_TRUE(chat.Edit1->isEnabled());
}

TEST(ChatBoard, AServiceThatStopsLosesNothingTyped) {
  auto service = std::make_unique<LocalClub>();
  ASSERT_TRUE(service->Listening());
  ClubProgram program(*service);
  std::vector<QString> messages;
  {
    TFormChat chat(program.p.club.Client(), program.p.state.Settings());
    chat.SetMessageWindow([&](const QString& line) { messages.push_back(line); });
    ASSERT_TRUE(WaitIdle(chat));
    EXPECT_FALSE(chat.NoConnect());
    service.reset();
    QTest::keyClicks(chat.Edit1, "anyone here?");
    QTest::keyClick(chat.Edit1, Qt::Key_Return);
    ASSERT_TRUE(WaitIdle(chat));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], Word(words::Entry::MessageNotSent));  // "Unable to send a message!"
    EXPECT_EQ(chat.Edit1->text(), "anyone here?");
    EXPECT_TRUE(chat.Edit1->isEnabled());
    EXPECT_FALSE(chat.NoConnect());  // the board as it was read
  }
  // Opened without a service, the board says so.
  TFormChat chat(program.p.club.Client(), program.p.state.Settings());
  ASSERT_TRUE(WaitIdle(chat));
  EXPECT_TRUE(chat.NoConnect());
  EXPECT_TRUE(chat.Edit1->isEnabled());
}

// The chat icon opens the chat window over the menu scene.
TEST(ChatBoard, TheChatIconOpensTheWindow) {
  LocalClub service;
  ASSERT_TRUE(service.Listening());
  ClubProgram program(service);
  program.p.ClickSplash();
  bool seen = false;
  QTimer driver;
  QObject::connect(&driver, &QTimer::timeout, [&] {
    auto* chat = qobject_cast<TFormChat*>(QApplication::activeModalWidget());
    if (!chat || chat->Busy()) return;
    seen = true;
    QTest::mouseClick(chat->Button1, Qt::LeftButton);
  });
  driver.start(10);
  QTest::mouseClick(program.p.form.ImChatControl(), Qt::LeftButton);
  driver.stop();
  EXPECT_TRUE(seen);
}

// Opened from the main window, the chat stands with its title bar on the
// screen, and a passport still at its defaults takes the logged-in club
// member's identity, which the player can still change.
TEST(ChatBoard, OpensOnTheScreenUnderTheClubMembersIdentity) {
  LocalClub service;
  ASSERT_TRUE(service.Listening());
  ClubProgram program(service);
  program.p.ClickSplash();
  program.p.club.SetClubAccountSource([] { return dialogs::ClubAccountView{"Mirela", "Sofia", "1-004", "W"}; });
  QRect frame, screen;
  bool seen = false;
  QTimer driver;
  QObject::connect(&driver, &QTimer::timeout, [&] {
    auto* chat = qobject_cast<TFormChat*>(QApplication::activeModalWidget());
    if (!chat || chat->Busy() || !chat->isVisible()) return;
    seen = true;
    frame = chat->frameGeometry();
    screen = chat->screen()->availableGeometry();
    QTest::mouseClick(chat->Button1, Qt::LeftButton);
  });
  driver.start(10);
  QTest::mouseClick(program.p.form.ImChatControl(), Qt::LeftButton);
  driver.stop();
  ASSERT_TRUE(seen);
  EXPECT_GE(frame.top(), screen.top());
  EXPECT_GE(frame.left(), screen.left());
  files::Settings& settings = program.p.state.Settings();
  EXPECT_EQ(settings.nickname, "Mirela");
  EXPECT_EQ(settings.city, "Sofia");
  EXPECT_EQ(settings.countryCode, "1-004");
  EXPECT_EQ(settings.sex, "W");
  // Saved with the settings.
  EXPECT_EQ(files::ReadSettings(program.folder.File("Quarnel.cfg")).settings.nickname, "Mirela");

  // The player's own choice is kept at the next opening.
  settings.nickname = "Mira";
  driver.start(10);
  seen = false;
  QTest::mouseClick(program.p.form.ImChatControl(), Qt::LeftButton);
  driver.stop();
  ASSERT_TRUE(seen);
  EXPECT_EQ(settings.nickname, "Mira");
}

// "No Connect" in the player's language, on the chat board and in the
// statistics.
TEST(ChatBoard, NoConnectIsSaidInThePlayersLanguage) {
  auto service = std::make_unique<LocalClub>();
  ASSERT_TRUE(service->Listening());
  ClubProgram program(*service);
  service.reset();
  std::vector<QImage> boards;
  for (int language : {words::LanguageEnglish, words::LanguageRussian}) {
    words::ProgramWords().SetLanguage(language);
    TFormChat chat(program.p.club.Client(), program.p.state.Settings());
    ASSERT_TRUE(WaitIdle(chat));
    ASSERT_TRUE(chat.NoConnect());
    boards.push_back(chat.Board());
    TFStat stat(program.p.club.Client(), program.p.state.Settings(), [] {});
    ASSERT_TRUE(WaitIdle(stat));
    EXPECT_EQ(stat.Value(0), Word(words::Entry::TourNoConnect));
  }
  EXPECT_EQ(Word(words::Entry::TourNoConnect), QString::fromUtf8("Нет связи"));
  EXPECT_NE(boards[0], boards[1]);  // the words on the board changed with the language
  words::ProgramWords().SetLanguage(words::LanguageEnglish);
}

// A service directory that switches the chat off: the icon says so and
// opens nothing.
TEST(ChatBoard, SwitchedOffByTheDirectory) {
  QTcpServer directory;
  ASSERT_TRUE(directory.listen(QHostAddress::LocalHost, 0));
  QObject::connect(&directory, &QTcpServer::newConnection, [&] {
    QTcpSocket* socket = directory.nextPendingConnection();
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
      socket->readAll();
      const QByteArray body = "CTGamesPause#";
      socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: " +
                    QByteArray::number(body.size()) + "\r\n\r\n" + body);
      socket->disconnectFromHost();
    });
  });
  ProgramFolder folder;
  files::Settings s;
  s.countryCode = "3-034";
  ASSERT_FALSE(files::WriteSettings(folder.File("Quarnel.cfg"), s));
  Program p(folder);
  p.club.Client().endpoints().directory = {files::StoredAddress(Base(directory.serverPort()) + "/directory"),
                                           files::CipherKey::Addresses};
  ASSERT_TRUE(p.Start());
  QTRY_VERIFY_WITH_TIMEOUT(!p.club.Directory().chatOn, kAnswerMs);
  p.ClickSplash();
  bool opened = false;
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    if (auto* chat = qobject_cast<TFormChat*>(QApplication::activeModalWidget())) {
      opened = true;
      chat->reject();
    }
  });
  watcher.start(5);
  QTest::mouseClick(p.form.ImChatControl(), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !p.messages.empty(); }, kAnswerMs));
  QTest::qWait(50);  // time for a chat window that should not come
  EXPECT_FALSE(opened);
  ASSERT_EQ(p.messages.size(), 1u);
  EXPECT_EQ(p.messages[0].first, Word(words::Entry::ChatUnavailable));  // "Chat is temporarily unavailable!"
}

// ---- Statistics --------------------------------------------------------------------

TEST(ClubStatistics, GameCountersFollowTheResult) {
  struct Case {
    int result;
    bool local, server;
    std::array<int, 12> counters;
  };
  const Case cases[] = {
      {1, true, false, {1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}},   {-1, true, false, {1, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0}},
      {0, true, false, {1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},   {1, false, true, {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}},
      {-1, false, false, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(app::GameStatistics(c.result, c.local, c.server), c.counters) << c.result;
}

// A settings file with the unique start not yet reported, and the club
// identity that makes the window ask the directory at `port`.
void WriteFreshSettings(const ProgramFolder& folder) {
  files::Settings s;
  s.startReported = false;
  s.likeReported = false;
  s.nickname = "Ann";
  s.countryCode = "3-034";
  ASSERT_FALSE(files::WriteSettings(folder.File("Quarnel.cfg"), s));
}

TEST(ClubStatistics, AUniqueStartIsReportedOnceAndRemembered) {
  LocalClub service;
  ASSERT_TRUE(service.Listening());
  ProgramFolder folder;
  WriteFreshSettings(folder);
  const auto startOnce = [&] {
    Program p(folder);
    p.club.Client().endpoints().directory = {files::StoredAddress(Base(service.Port()) + "/directory"),
                                             files::CipherKey::Addresses};
    ASSERT_TRUE(p.Start());
    QTRY_VERIFY_WITH_TIMEOUT(p.club.Client().Pending() == 0 && p.state.Settings().startReported, kAnswerMs);
    QTest::qWait(50);  // time for a second report that should not come
    EXPECT_EQ(p.club.Client().Pending(), 0);
  };
  startOnce();
  EXPECT_TRUE(files::ReadSettings(folder.File("Quarnel.cfg")).settings.startReported);
  ProgramFolder reader;
  Program p(reader);
  ServicesAt(p.club.Client(), service.Port());
  club::TNuvStat stats = Stats(p.club.Client());
  EXPECT_EQ(stats.Stat1, 1);
  EXPECT_EQ(stats.Stat2, 1);

  startOnce();
  stats = Stats(p.club.Client());
  EXPECT_EQ(stats.Stat1, 2);
  EXPECT_EQ(stats.Stat2, 1);
}

TEST(ClubStatistics, AFailedStartReportLeavesTheUniqueStartForNextTime) {
  ProgramFolder folder;
  WriteFreshSettings(folder);
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
  const quint16 port = closed.serverPort();
  closed.close();
  {
    Program p(folder);
    ServicesAt(p.club.Client(), port);  // the directory is off in tests: the report goes here
    ASSERT_TRUE(p.Start());
    QTest::qWait(0);
    QTRY_COMPARE_WITH_TIMEOUT(p.club.Client().Pending(), 0, kAnswerMs);
    QTest::qWait(50);  // time for a report or a message that should not come
    EXPECT_FALSE(p.state.Settings().startReported);
    EXPECT_TRUE(p.messages.empty());
  }
  EXPECT_FALSE(files::ReadSettings(folder.File("Quarnel.cfg")).settings.startReported);
}

// Answers every nick question with the next answer, counting the questions.
class NickAnswerer : public QObject {
 public:
  explicit NickAnswerer(QStringList answers) : m_answers(std::move(answers)) {
    connect(&m_timer, &QTimer::timeout, this, [this] {
      auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible() || box == m_last) return;
      m_last = box;
      offered.push_back(box->textValue());
      box->setTextValue(m_answers.value(asked++, "Zed"));
      box->accept();
    });
    m_timer.start(5);
  }
  int asked = 0;
  QStringList offered;

 private:
  QStringList m_answers;
  QTimer m_timer;
  QPointer<QInputDialog> m_last;
};

TEST(ClubStatistics, ALikeAsksForANickWhileIncognitoAndCountsOnce) {
  LocalClub service;
  ASSERT_TRUE(service.Listening());
  ClubProgram program(service);
  files::Settings& settings = program.p.state.Settings();
  settings.likeReported = false;
  ASSERT_EQ(settings.nickname, "Incognito");
  int writes = 0;
  {
    TFStat stat(program.p.club.Client(), settings, [&] { ++writes; });
    ASSERT_TRUE(WaitIdle(stat));
    EXPECT_EQ(stat.Value(2), "0");
    ASSERT_TRUE(stat.Button2->isEnabled());
    NickAnswerer answers({"Z", "Zed"});  // one character is asked again
    QTest::mouseClick(stat.Button2, Qt::LeftButton);
    ASSERT_TRUE(WaitIdle(stat));
    EXPECT_EQ(answers.asked, 2);
    EXPECT_EQ(answers.offered.value(0), "Incognito");
    EXPECT_EQ(settings.nickname, "Zed");
    EXPECT_TRUE(settings.likeReported);
    EXPECT_EQ(writes, 1);
    EXPECT_FALSE(stat.Button2->isEnabled());
    EXPECT_EQ(stat.Value(2), "1");
    EXPECT_EQ(stat.Value(3), "Zed");
  }
  const club::TNuvStat stats = Stats(program.p.club.Client());
  EXPECT_EQ(stats.Stat3, 1);
  EXPECT_EQ(stats.Stat4, "Zed");
  // Every later opening keeps the button off.
  TFStat again(program.p.club.Client(), settings, [&] { ++writes; });
  ASSERT_TRUE(WaitIdle(again));
  EXPECT_FALSE(again.Button2->isEnabled());
  EXPECT_EQ(again.Value(2), "1");
}

// Finished games reach the service through the session: a network game
// counts only from the server's copy, and the window shows the counters.
TEST(ClubStatistics, FinishedGamesAreCountedAndTheWindowShowsThem) {
  LocalClub service;
  ASSERT_TRUE(service.Listening());
  ClubProgram program(service);
  app::GameSession& session = program.p.PlugGame();
  auto& statistics = session.Controller().GameHooks().statistics;
  ASSERT_TRUE(statistics);
  statistics(-1, true);  // lost against the computer
  statistics(1, true);   // won against the computer
  statistics(0, false);  // a network game; this copy is the server
  QTRY_COMPARE_WITH_TIMEOUT(program.p.club.Client().Pending(), 0, kAnswerMs);
  // The client's copy of a network game reports nothing that counts.
  const club::TNuvStat before = Stats(program.p.club.Client());
  program.p.club.ReportGameStatistics(app::GameStatistics(0, false, false));
  QTRY_COMPARE_WITH_TIMEOUT(program.p.club.Client().Pending(), 0, kAnswerMs);

  TFStat stat(program.p.club.Client(), program.p.state.Settings(), [] {});
  ASSERT_TRUE(WaitIdle(stat));
  // No like yet: the service names nobody ("-").
  const char* expected[] = {"0", "0", "0", "-", "2", "1", "1", "0", "1", "1", "1"};
  for (int row = 0; row < TFStat::kRows; ++row) EXPECT_EQ(stat.Value(row), expected[row]) << row;
  EXPECT_EQ(Stats(program.p.club.Client()).StatX, before.StatX);
  // No settings file: the like was never offered.
  EXPECT_FALSE(stat.Button2->isEnabled());
}

// The statistics icon opens the window over the menu scene with the
// service's counters; "Ok" closes it.
TEST(ClubStatistics, TheStatisticsIconOpensTheWindow) {
  LocalClub service;
  ASSERT_TRUE(service.Listening());
  ClubProgram program(service);
  program.p.ClickSplash();
  club::ClubClient& client = program.p.club.Client();
  ASSERT_TRUE(club::AwaitClub<bool>(
      client, [&](auto done) { client.ReportStart(files::GameCode, 1, 1, done); }, false));
  ASSERT_TRUE(club::AwaitClub<bool>(
      client, [&](auto done) { client.ReportStart(files::GameCode, 1, 0, done); }, false));
  std::vector<QString> shown;
  QTimer driver;
  QObject::connect(&driver, &QTimer::timeout, [&] {
    auto* stat = qobject_cast<TFStat*>(QApplication::activeModalWidget());
    if (!stat || stat->Busy() || !shown.empty()) return;
    for (int row = 0; row < 2; ++row) shown.push_back(stat->Value(row));
    QTest::mouseClick(stat->Button1, Qt::LeftButton);
  });
  driver.start(10);
  QTest::mouseClick(program.p.form.ImStatControl(), Qt::LeftButton);
  driver.stop();
  EXPECT_EQ(shown, (std::vector<QString>{"2", "1"}));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(ClubStatistics, AServiceThatStopsChangesNothing) {
  auto service = std::make_unique<LocalClub>();
  ASSERT_TRUE(service->Listening());
  ClubProgram program(*service);
  files::Settings& settings = program.p.state.Settings();
  settings.likeReported = false;
  settings.nickname = "Ann";
  int writes = 0;
  TFStat stat(program.p.club.Client(), settings, [&] { ++writes; });
  ASSERT_TRUE(WaitIdle(stat));
  EXPECT_EQ(stat.Value(0), "0");
  service.reset();
  QTest::mouseClick(stat.Button2, Qt::LeftButton);
  ASSERT_TRUE(WaitIdle(stat));
  EXPECT_TRUE(stat.Button2->isEnabled());
  EXPECT_FALSE(settings.likeReported);
  EXPECT_EQ(writes, 0);
  EXPECT_EQ(stat.Value(2), "0");

  TFStat closed(program.p.club.Client(), settings, [&] { ++writes; });
  ASSERT_TRUE(WaitIdle(closed));
  EXPECT_EQ(closed.Value(0), "No Connect");
  for (int row = 1; row < TFStat::kRows; ++row) EXPECT_EQ(closed.Value(row), "") << row;
}

}  // namespace
}  // namespace quarnel::testing
