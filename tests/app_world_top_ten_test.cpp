// SPDX-License-Identifier: GPL-3.0-or-later
// The World Top Ten windows against the real club service started inside
// the test: the passport's field checks, a tournament cycle's score sent
// after its tenth game and found in the list, the list window's rows,
// count and refresh, a service that goes away in the middle, and the club
// members window's slot 5 for a logged-in account.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "board_view/controls/picture_box.h"
#include "board_view/controls/styled_button.h"
#include "club/club_client.h"
#include "club_await.h"
#include "dialogs/form_info.h"
#include "dialogs/form_pw.h"
#include "dialogs/form_quest.h"
#include "dialogs/form_server_info.h"
#include "dialogs/form_server_read.h"
#include "dialogs/form_server_write.h"
#include "dialogs/form_table.h"
#include "files/club.h"
#include "files/settings.h"
#include "game/club_tournament.h"
#include "local_club.h"
#include "qt_test_helpers.h"
#include "question_answerer.h"

namespace quarnel::testing {
namespace {

using dialogs::TFormServerInfo;
using dialogs::TFormServerRead;
using dialogs::TFormServerWrite;
using dialogs::TopTenList;

constexpr int kAnswerMs = 10000;

club::ProtectedAddress RecordsAt(quint16 port) {
  return {files::StoredAddress(Base(port) + "/records"), files::CipherKey::Addresses};
}

// A client of the records service on `port`.
std::unique_ptr<club::ClubClient> ClientAt(quint16 port) {
  auto client = std::make_unique<club::ClubClient>(club::BuiltInEndpoints({}, {}));
  client->endpoints().records = RecordsAt(port);
  return client;
}

void Write(club::ClubClient& client, int gid, const std::string& nick, const std::string& city, int score,
           const std::string& sex = "M") {
  dialogs::Passport passport{nick, "3-034", city, sex};
  club::TNuvRecord entry = dialogs::PassportEntry(passport, score);
  const auto place = club::AwaitClub<std::optional<int>>(
      client, [&](auto d) { client.WriteRecord(gid, entry, d); }, std::nullopt);
  ASSERT_TRUE(place) << nick;
}

// Types a text key by key, letters beyond ASCII included.
void Type(QWidget* widget, const QString& text) {
  for (const QChar c : text) {
    QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
}

// Whether a band of rows of a drawn list holds any drawn pixel.
bool RowDrawn(const QImage& picture, int row) {
  for (int y = row * TFormServerRead::kRowHeight; y < (row + 1) * TFormServerRead::kRowHeight; ++y)
    for (int x = 0; x < picture.width(); ++x)
      if (qAlpha(picture.pixel(x, y)) != 0) return true;
  return false;
}

// Runs `action` once `ready` holds, without waiting in place: a window's
// own request may be waiting for its answer further down the stack.
void WhenTrue(std::function<bool()> ready, std::function<void()> action, int tries = 1000) {
  QTimer::singleShot(10, [ready, action, tries] {
    if (ready()) return action();
    if (tries > 0) return WhenTrue(ready, action, tries - 1);
    ADD_FAILURE() << "never ready";
  });
}

// ---- The passport --------------------------------------------------------------

class PassportTest : public ::testing::Test {
 protected:
  void SetUp() override { words::ProgramWords().SetLanguage(words::LanguageEnglish); }
  files::Settings m_settings;
};

TEST_F(PassportTest, FieldChecksDecideOkAndWhatIsKept) {
  struct Case {
    const char* name;
    QString nick, city;
    bool ok;
    std::string keptNick, keptCity;
  };
  const Case cases[] = {
      {"Latin nick and city", "Ann_7", "Paris", true, "Ann_7", "Paris"},
      {"Cyrillic nick and city", "Вера", "Москва", true, "Вера", "Москва"},
      {"city of 15 kept as 10", "Ann", "Rio-de-Janeiro1", true, "Ann", "Rio-de-Jan"},
      {"nick of one character", "A", "Paris", false, "Incognito", "Moscow"},
      {"city of one character", "Ann", "P", false, "Incognito", "Moscow"},
      {"nick cut at 12 by the box", "Abcdefghijklmn", "Oslo", true, "Abcdefghijkl", "Oslo"},
      {"blank and # refused by the keyboard", "An n#", "Oslo", true, "Ann", "Oslo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_settings = files::Settings{};
    TFormServerInfo passport(m_settings);
    passport.show();
    EXPECT_EQ(passport.windowTitle(), "My Passport");
    passport.Edit1->clear();
    passport.Edit2->clear();
    Type(passport.Edit1, c.nick);
    Type(passport.Edit2, c.city);
    EXPECT_EQ(passport.Button1->isEnabled(), c.ok);
    EXPECT_EQ(m_settings.nickname, c.keptNick);
    EXPECT_EQ(m_settings.city, c.keptCity);
    // Invalid: the window stays open and the focus goes to the faulty box.
    passport.reject();
    EXPECT_EQ(passport.isVisible(), !c.ok);
    if (!c.ok) {
      QLineEdit* faulty = c.nick.size() < 2 ? passport.Edit1 : passport.Edit2;
      EXPECT_EQ(passport.focusWidget(), faulty);
      passport.done(0);
    }
  }
}

TEST_F(PassportTest, ContinentCountryAndSexMakeTheCode) {
  TFormServerInfo passport(m_settings);
  passport.show();
  EXPECT_EQ(passport.ComboBox1->currentIndex(), 0);
  EXPECT_EQ(passport.ComboBox2->currentIndex(), 1);  // "1-001"
  passport.ComboBox1->activated(2);                  // North America
  passport.ComboBox1->setCurrentIndex(2);
  EXPECT_EQ(m_settings.countryCode, "3-000");
  EXPECT_EQ(passport.ComboBox2->count(), 36);
  passport.ComboBox2->setCurrentIndex(34);
  passport.ComboBox2->activated(34);
  EXPECT_EQ(m_settings.countryCode, "3-034");
  passport.ComboBox3->setCurrentIndex(1);
  passport.ComboBox3->activated(1);
  EXPECT_EQ(m_settings.sex, "W");
  // The lists name the countries by their English names.
  EXPECT_EQ(passport.ComboBox2->itemText(0), "Unknown");
  EXPECT_EQ(passport.ComboBox2->itemText(34), "USA");
  EXPECT_EQ(passport.ComboBox2->itemText(9), "Canada");
  EXPECT_EQ(passport.ComboBox3->itemText(0), "Man");
  EXPECT_EQ(passport.ComboBox3->itemText(1), "Woman");
}

// ---- The main window: a cycle's score sent and found --------------------------------

TEST(WorldTopTen, TenthTournamentGameSendsTheCycleScoreAndTheListShowsIt) {
  LocalClub service;
  ASSERT_TRUE(service.Listening()) << service.Error();
  ProgramFolder folder;
  // Anna has played nine games of her cycle, four up.
  files::ClubLog log;
  files::PlayerRecord anna = files::NewPlayerRecord("Anna", "an1");
  anna.totalRounds = anna.cycleRounds = 9;
  anna.cycleScore = anna.prizes = anna.cyclePrizes = 4;
  log.table[1] = anna;
  ASSERT_FALSE(files::WriteClubLog(log, folder.File("Quarnel.clb")));
  files::Settings s;
  s.nickname = "Anna";
  s.city = "Oslo";
  ASSERT_FALSE(files::WriteSettings(folder.File("Quarnel.cfg"), s));

  Program p(folder);
  p.form.setAttribute(Qt::WA_DontShowOnScreen, false);
  ASSERT_TRUE(p.Start());
  p.club.Client().endpoints().records = RecordsAt(service.Port());
  p.state.Settings().sound = p.state.Settings().voice = false;
  p.ClickSplash();
  app::GameSession& session = p.PlugGame();
  p.form.Timer1Control()->setInterval(2);

  WhenShown<dialogs::TFormTable>([](dialogs::TFormTable* table) {
    WhenShown<dialogs::TFormPw>([](dialogs::TFormPw* pw) {
      QTest::keyClicks(pw->Edit2, "an1");
      QTest::keyClick(pw->Edit2, Qt::Key_Return);
    });
    PressKeyOn(table->CButton1);
  });
  p.form.MGamePCTControl()->trigger();
  ASSERT_EQ(session.Controller().GameMode(), game::Mode::Member1);

  // Anna gives the tenth game up: the cycle ends at 3 and goes to the list.
  int place = -1;
  WhenShown<TFormServerWrite>(
      [&place](TFormServerWrite* w) {
        EXPECT_EQ(w->windowTitle(), "World Top Ten");
        EXPECT_EQ(w->Score(), 3);
        EXPECT_EQ(w->LabelScore->text(), "Your score: 3");
        EXPECT_EQ(w->LabelNick->text(), "Nick: Anna");
        ASSERT_TRUE(w->Button1->isEnabled());
        PressKeyOn(w->Button1);
        // While the service takes the score, "Send" and "Passport" rest.
        EXPECT_TRUE(w->Sending());
        EXPECT_FALSE(w->Button1->isEnabled());
        EXPECT_FALSE(w->Button2->isEnabled());
        WhenTrue([w] { return !w->Sending(); },
                 [w, &place] {
                   place = w->Place();
                   EXPECT_TRUE(w->Sent());
                   EXPECT_FALSE(w->Button1->isEnabled()) << "one score is sent once";
                   EXPECT_TRUE(w->Button2->isEnabled());
                   EXPECT_EQ(w->LabelPlace->text(), "Your place: 1");
                   PressKeyOn(w->Button3);
                 });
      },
      3000);
  QuestionAnswerer yes;
  QTimer::singleShot(0, [&session] { session.Surrender(); });
  ASSERT_TRUE(QTest::qWaitFor([&] { return place != -1; }, kAnswerMs));
  EXPECT_EQ(place, 1);

  // The World Top Ten icon opens the desktop list with Anna's entry; the
  // passport changed there is saved.
  bool checked = false;
  WhenShown<TFormServerRead>([&checked](TFormServerRead* lists) {
    WhenTrue([lists] { return lists->Redraws() >= 1; },
             [lists, &checked] {
               ASSERT_EQ(lists->Rows().size(), 1u);
               EXPECT_EQ(lists->Rows()[0].nick, "Anna");
               EXPECT_EQ(lists->Rows()[0].score, 3);
               EXPECT_EQ(lists->Rows()[0].place, 1);
               EXPECT_EQ(lists->LabelCount->text(), "Number of games: 1");
               ASSERT_EQ(lists->PlayerRows().size(), 1u);
               WhenShown<TFormServerInfo>([lists](TFormServerInfo* passport) {
                 passport->Edit2->clear();
                 QTest::keyClicks(passport->Edit2, "Trondheim-Nord");
                 PressKeyOn(passport->Button1);
                 QTimer::singleShot(0, [lists] { PressKeyOn(lists->Button1); });
               });
               checked = true;
               PressKeyOn(lists->Button2);
             });
  });
  QTimer::singleShot(0, [&p] { QTest::mouseClick(p.form.ImWTControl(), Qt::LeftButton, {}, QPoint(10, 10)); });
  ASSERT_TRUE(QTest::qWaitFor([&] { return checked && !QApplication::activeModalWidget(); }, kAnswerMs));
  EXPECT_EQ(files::ReadSettings(folder.File("Quarnel.cfg")).settings.city, "Trondheim-");
  EXPECT_EQ(files::ReadSettings(folder.File("Quarnel.cfg")).settings.nickname, "Anna");
}

// ---- The list window ------------------------------------------------------------

class ListWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    words::ProgramWords().SetLanguage(words::LanguageEnglish);
    service = std::make_unique<LocalClub>();
    ASSERT_TRUE(service->Listening()) << service->Error();
    client = ClientAt(service->Port());
    settings.nickname = "Ann";
    settings.city = "Paris";
  }
  std::unique_ptr<LocalClub> service;
  std::unique_ptr<club::ClubClient> client;
  files::Settings settings;
};

TEST_F(ListWindowTest, FourEntriesDrawFourRowsWithTheCountAndRefreshEveryTenSeconds) {
  Write(*client, 23, "Ann", "Paris", 5);
  Write(*client, 23, "Bob", "Rome", 7);
  Write(*client, 23, "Вера", "Москва", -2, "W");
  Write(*client, 23, "Ann", "Paris", 1);
  Write(*client, 323, "Club1", "Kyiv", 4);

  TFormServerRead lists(*client, settings);
  lists.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return lists.Redraws() >= 1; }, kAnswerMs));
  ASSERT_EQ(lists.Rows().size(), 4u);
  EXPECT_EQ(lists.Rows()[0].nick, "Bob");
  EXPECT_EQ(lists.Rows()[0].score, 7);
  EXPECT_EQ(lists.Rows()[3].nick, "Вера");
  EXPECT_TRUE(lists.Rows()[3].female);
  EXPECT_EQ(lists.Rows()[3].place, 4);
  for (int row = 0; row < 10; ++row) EXPECT_EQ(RowDrawn(lists.ListPicture(), row), row < 4) << row;
  EXPECT_EQ(lists.LabelCount->text(), "Number of games: 4");
  // The passport's own entries below: Ann's two.
  ASSERT_EQ(lists.PlayerRows().size(), 2u);
  EXPECT_EQ(lists.PlayerRows()[0].place, 2);
  EXPECT_EQ(lists.PlayerRows()[1].place, 4 - 1);
  EXPECT_FALSE(lists.ListUnreachable());

  // The refresh runs every ten seconds while the window is open; driven
  // faster here, it brings a new entry in.
  EXPECT_TRUE(lists.Timer1->isActive());
  EXPECT_EQ(lists.Timer1->interval(), TFormServerRead::kRefreshMs);
  Write(*client, 23, "Cid", "Lima", 9);
  lists.Timer1->setInterval(5);
  ASSERT_TRUE(QTest::qWaitFor([&] { return lists.Rows().size() == 5u; }, kAnswerMs));
  EXPECT_EQ(lists.Rows()[0].nick, "Cid");
  EXPECT_EQ(lists.LabelCount->text(), "Number of games: 5");
  lists.Timer1->setInterval(TFormServerRead::kRefreshMs);

  // The club members list, with the logged-in account's entries below.
  lists.SetAccountSource([] { return dialogs::ClubAccountView{"Club1", "Kyiv"}; });
  lists.SelectList(TopTenList::Club);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !lists.Busy(); }, kAnswerMs));
  ASSERT_EQ(lists.Rows().size(), 1u);
  EXPECT_EQ(lists.Rows()[0].where, "Kyiv, 3-034");
  EXPECT_EQ(lists.PlayerRows().size(), 1u);
  EXPECT_EQ(lists.LabelCount->text(), "Number of games: 1");
  lists.hide();
  EXPECT_FALSE(lists.Timer1->isActive());
}

TEST_F(ListWindowTest, ServiceStoppedInTheMiddleSaysNoConnectAndChangesNothing) {
  Write(*client, 23, "Ann", "Paris", 5);
  TFormServerRead lists(*client, settings);
  lists.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return lists.Redraws() >= 1; }, kAnswerMs));
  ASSERT_EQ(lists.Rows().size(), 1u);
  const auto rows = lists.Rows();
  const QString count = lists.LabelCount->text();

  service.reset();
  const int drawn = lists.Redraws();
  lists.Redraw();
  ASSERT_TRUE(QTest::qWaitFor([&] { return lists.Redraws() > drawn; }, kAnswerMs));
  EXPECT_TRUE(lists.ListUnreachable());
  EXPECT_TRUE(lists.PlayerUnreachable());
  EXPECT_EQ(lists.Rows(), rows);
  EXPECT_EQ(lists.LabelCount->text(), count);
  EXPECT_EQ(lists.List(), TopTenList::Windows);
  lists.hide();

  // The sending window: the failure words, nothing sent, "Send" still there.
  const files::Settings before = settings;
  TFormServerWrite sending(*client, settings, 6);
  std::vector<QString> said;
  sending.SetMessageWindow([&said](const QString& text) { said.push_back(text); });
  sending.show();
  sending.Send();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !sending.Sending(); }, kAnswerMs));
  EXPECT_EQ(said, std::vector<QString>{"Unable to write the result of the game!"});
  EXPECT_FALSE(sending.Sent());
  EXPECT_EQ(sending.Place(), -1);
  EXPECT_TRUE(sending.Button1->isEnabled());
  EXPECT_TRUE(sending.LabelPlace->text().isEmpty());
  EXPECT_EQ(settings, before);
}

// The sending window names the passport's country by the lists' name, in any language.
TEST_F(ListWindowTest, SendingWindowNamesThePassportsCountry) {
  settings.countryCode = "3-034";
  {
    TFormServerWrite sending(*client, settings, 2);
    sending.show();
    EXPECT_EQ(sending.LabelCountry->text(), "Country: USA");
  }
  words::ProgramWords().SetLanguage(words::LanguageRussian);
  settings.countryCode = "3-009";
  TFormServerWrite sending(*client, settings, 2);
  sending.show();
  EXPECT_TRUE(sending.LabelCountry->text().endsWith(QString::fromUtf8(": Canada")))
      << sending.LabelCountry->text().toStdString();
  words::ProgramWords().SetLanguage(words::LanguageEnglish);
}

TEST_F(ListWindowTest, AnInvalidPassportKeepsSendDisabled) {
  settings.nickname = "A";
  TFormServerWrite sending(*client, settings, 2);
  sending.show();
  EXPECT_FALSE(sending.Button1->isEnabled());
  sending.Send();
  EXPECT_FALSE(sending.Sent());
  EXPECT_EQ(club::AwaitClub<std::optional<int>>(
                *client, [&](auto d) { client->CountRecords(23, d); }, std::nullopt),
            0);
}

// Every entry the service lists is drawn in its own row, also one whose
// city the passport check would refuse: nothing moves up into its place.
TEST_F(ListWindowTest, EveryEntryIsDrawnInItsOwnRow) {
  Write(*client, 23, "Ann", "Paris", 5);
  Write(*client, 23, "Bob", "O'Hare", 7);
  Write(*client, 23, "Cid", "Lima", 3);
  TFormServerRead lists(*client, settings);
  lists.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return lists.Redraws() >= 1; }, kAnswerMs));
  ASSERT_EQ(lists.Rows().size(), 3u);
  const char* nicks[] = {"Bob", "Ann", "Cid"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(lists.Rows()[static_cast<std::size_t>(i)].nick, nicks[i]);
    EXPECT_EQ(lists.Rows()[static_cast<std::size_t>(i)].slot, i);
    EXPECT_EQ(lists.Rows()[static_cast<std::size_t>(i)].place, i + 1);
  }
  EXPECT_EQ(lists.Rows()[0].where, "O'Hare");
  for (int row = 0; row < 10; ++row) EXPECT_EQ(RowDrawn(lists.ListPicture(), row), row < 3) << row;
}

// What another player typed is shown as plain, bounded text in the row of
// its entry; only an empty entry gives no row.
TEST(TopTenRows, HostileEntriesAreShownBoundedAndInTheirRow) {
  club::TNuvRecord entry = club::PresetRecord(23);
  EXPECT_FALSE(dialogs::RowOf(entry, TopTenList::Windows, 2));  // "#": empty
  entry.Nick = std::string("A\x01<b>B</b>") + std::string(40, 'x');
  entry.City = "Tu\tla";
  entry.Country = "9-999";
  entry.Place = 0;
  entry.Score = 6;
  const auto row = dialogs::RowOf(entry, TopTenList::Windows, 4);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->slot, 4);
  EXPECT_EQ(row->place, 5);  // a place the list cannot have: the row's own
  EXPECT_EQ(row->nick, "A <b>B</b>xxxxxx");
  EXPECT_EQ(row->where, "Tu la");
  EXPECT_TRUE(row->countryCode.empty());  // no flag for a code that names none
  entry.Place = 3;
  entry.Country = "1-015";
  EXPECT_EQ(dialogs::RowOf(entry, TopTenList::Windows, 4)->place, 3);
  EXPECT_EQ(dialogs::RowOf(entry, TopTenList::Windows, 4)->countryCode, "1-015");
}

// Windows closed or destroyed while their requests run: the answers go
// nowhere, nothing breaks, and a score sent is still stored.
TEST_F(ListWindowTest, WindowsGoneWhileTheirRequestsRun) {
  Write(*client, 23, "Ann", "Paris", 5);
  auto lists = std::make_unique<TFormServerRead>(*client, settings);
  lists->show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return lists->Busy(); }, kAnswerMs));
  ASSERT_GT(client->Pending(), 0);
  lists.reset();
  ASSERT_TRUE(QTest::qWaitFor([&] { return client->Pending() == 0; }, kAnswerMs));

  auto sending = std::make_unique<TFormServerWrite>(*client, settings, 4);
  std::vector<QString> said;
  sending->SetMessageWindow([&said](const QString& text) { said.push_back(text); });
  sending->show();
  sending->Send();
  ASSERT_TRUE(sending->Sending());
  sending.reset();
  ASSERT_TRUE(QTest::qWaitFor([&] { return client->Pending() == 0; }, kAnswerMs));
  EXPECT_TRUE(said.empty());
  EXPECT_EQ(club::AwaitClub<std::optional<int>>(
                *client, [&](auto d) { client->CountRecords(23, d); }, std::nullopt),
            2);
}

// A passport still at its defaults takes the logged-in member's identity;
// one the player made is kept.
TEST(PassportPrefill, TakesTheClubAccountOnlyIntoADefaultPassport) {
  files::Settings settings;
  const dialogs::ClubAccountView member{"Mirela", "Plovdiv-Centre", "1-004", "W"};
  EXPECT_TRUE(dialogs::PrefillPassport(settings, member));
  EXPECT_EQ(settings.nickname, "Mirela");
  EXPECT_EQ(settings.city, "Plovdiv-Ce");  // cut as the passport keeps it
  EXPECT_EQ(settings.countryCode, "1-004");
  EXPECT_EQ(settings.sex, "W");
  const files::Settings made = settings;
  EXPECT_FALSE(dialogs::PrefillPassport(settings, {"Other", "Rome", "1-010", "M"}));
  EXPECT_EQ(settings, made);
  files::Settings fresh;
  EXPECT_FALSE(dialogs::PrefillPassport(fresh, {"", "Rome", "1-010", "M"}));  // no nick: nothing
  EXPECT_EQ(fresh, files::Settings{});
  EXPECT_TRUE(dialogs::PrefillPassport(fresh, {"Ivo", "Rome", "bad", "X"}));
  EXPECT_EQ(fresh.countryCode, files::Settings{}.countryCode);
  EXPECT_EQ(fresh.sex, "M");
}

// ---- The club members window's slot 5 -------------------------------------------

class AccountSlotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    words::ProgramWords().SetLanguage(words::LanguageEnglish);
    for (int slot = 1; slot <= 4; ++slot) log.table[slot] = files::NewPlayerRecord("P" + std::to_string(slot), "p");
    info.SetClub(&log);
  }
  TempDir dir;
  files::ClubLog log;
  game::ClubTournament club{dir.File("Quarnel.clb"), log};
  dialogs::TFormPw welcome{club};
  dialogs::TFormInfo info;
  dialogs::TFormTable table{club, welcome, info};
};

TEST_F(AccountSlotTest, LoggedOutWithFourPlayersSlotFiveIsFree) {
  table.SetAccountSource([] { return std::nullopt; });
  table.show();
  EXPECT_EQ(table.CButton5->text(), "Freey");
  EXPECT_FALSE(table.CButton5->isEnabled());
  EXPECT_FALSE(table.CButtonE->isEnabled());
}

TEST_F(AccountSlotTest, LoggedInSlotFiveIsTheAccountsAndStartsTheRatedGame) {
  log.table[5] = files::NewPlayerRecord("Eve", "e");
  std::optional<std::string> nick = "Mirela";
  table.SetAccountSource([&nick] { return nick; });
  bool asked = false;
  table.SetClubGameStarter([&asked] { return asked = true; });
  std::vector<QString> said;
  table.SetMessageWindow([&said](const QString& text) { said.push_back(text); });
  table.SetClubRecordReader([](std::function<void(bool)> done) { done(false); });  // the service does not answer

  WhenShown<dialogs::TFormTable>([&said](dialogs::TFormTable* t) {
    EXPECT_EQ(t->CButton5->text(), "Mirela");
    EXPECT_TRUE(t->CButton5->isEnabled());
    PressKeyOn(t->CButtonE);
    EXPECT_EQ(said, std::vector<QString>{"No Connect!"});
    EXPECT_TRUE(t->isVisible());
    PressKeyOn(t->CButton5);
  });
  EXPECT_EQ(table.Choose(), std::optional<int>(dialogs::TFormTable::kClubRatedMode));
  EXPECT_TRUE(asked);
  EXPECT_FALSE(welcome.StartConfirmed()) << "no password asked for the account's game";

  // A nick the club service should never send is not shown.
  nick = "Mi rela$";
  table.show();
  EXPECT_EQ(table.CButton5->text(), "Eve");
  table.hide();
}

// "?" of the account's slot waits for the club with the slot buttons
// disabled; "Cancel" still closes the window, and an answer that comes
// after it closed shows nothing.
TEST_F(AccountSlotTest, AccountRecordAnsweredAfterTheWindowClosedShowsNothing) {
  std::optional<std::string> nick = "Mirela";
  table.SetAccountSource([&nick] { return nick; });
  std::function<void(bool)> answer;
  table.SetClubRecordReader([&answer](std::function<void(bool)> done) { answer = std::move(done); });
  std::vector<QString> said;
  table.SetMessageWindow([&said](const QString& text) { said.push_back(text); });

  WhenShown<dialogs::TFormTable>([](dialogs::TFormTable* t) {
    PressKeyOn(t->CButtonE);
    EXPECT_TRUE(t->Waiting());
    EXPECT_FALSE(t->CButton5->isEnabled());
    EXPECT_FALSE(t->CButtonE->isEnabled());
    EXPECT_FALSE(t->CButtonX->isEnabled());
    PressKeyOn(t->CButton5);  // nothing starts while it waits
    EXPECT_TRUE(t->isVisible());
    EXPECT_TRUE(t->CButtonY->isEnabled());
    PressKeyOn(t->CButtonY);
  });
  EXPECT_EQ(table.Choose(), std::nullopt);
  ASSERT_TRUE(answer);
  answer(false);
  EXPECT_TRUE(said.empty());
  EXPECT_FALSE(table.Waiting());
  EXPECT_FALSE(table.isVisible());
}

}  // namespace
}  // namespace quarnel::testing
