// SPDX-License-Identifier: GPL-3.0-or-later
// The club account against the real club service started inside the test:
// creating an account, logging in and out, the stored login and the
// automatic login at start-up, personal information, the photo, a game for
// the global rating with the provisional lost round, and what a service out
// of reach does to each of them. The account window and the main window's
// account icon are driven offscreen.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTableWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "account_waits.h"
#include "app_fixture.h"
#include "board_view/asset_store.h"
#include "board_view/controls/animated_picture.h"
#include "board_view/controls/picture_box.h"
#include "board_view/controls/styled_button.h"
#include "board_view/geometry.h"
#include "club/account.h"
#include "club/club_client.h"
#include "dialogs/form_acc1.h"
#include "dialogs/form_acc2.h"
#include "dialogs/form_quest.h"
#include "dialogs/form_table.h"
#include "files/cipher.h"
#include "files/constants.h"
#include "game_fakes.h"
#include "local_club.h"
#include "qt_test_helpers.h"
#include "question_answerer.h"
#include "rules/movegen.h"
#include "url_recorder.h"
#include "words/qt_words.h"

namespace quarnel::testing {
namespace {

using club::Account;
using club::AccountState;

// Points the account and photo addresses of `client` at `port`.
void AccountAt(club::ClubClient& client, quint16 port) {
  const files::TextCipher c(files::CipherKey::Account);
  auto& e = client.endpoints();
  e.account = {c.EncodeText(Base(port) + "/account"), files::CipherKey::Account};
  e.photoDownload = {c.EncodeText(Base(port) + "/photos/"), files::CipherKey::Account};
  e.photoUpload = {c.EncodeText(Base(port) + "/photos/upload"), files::CipherKey::Account};
  e.records = {files::StoredAddress(Base(port) + "/records"), files::CipherKey::Addresses};
}

// A port where nothing listens: the service is stopped.
quint16 DeadPort() {
  QTcpServer s;
  s.listen(QHostAddress::LocalHost, 0);
  return s.serverPort();
}

QByteArray Jpeg(int w, int h, QColor colour = QColor(90, 120, 200)) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPG");
  return bytes;
}

// Types `text` into `w` key by key, letters outside ASCII included.
void Type(QWidget* w, const QString& text) {
  for (const QChar c : text) QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// A client, an account on a temporary folder and the words it said.
struct Member {
  explicit Member(quint16 port) : client(club::BuiltInEndpoints({}, {})), account(client, dir.path().string()) {
    AccountAt(client, port);
    account.SetPrompts({[this](int entry) { said.push_back(entry); },
                        [this](int entry, int second) {
                          asked.push_back(entry * 1000 + second);
                          return answer ? answer() : false;
                        }});
  }
  TempDir dir;
  club::ClubClient client;
  Account account;
  std::vector<int> said, asked;
  std::function<bool()> answer;
};

// The game record as the service holds it, read by a second client.
club::TNuvGame OnService(quint16 port, const std::string& nick, const std::string& pw) {
  club::ClubClient c(club::BuiltInEndpoints({}, {}));
  AccountAt(c, port);
  auto g = std::make_shared<std::optional<std::optional<club::TNuvGame>>>();
  c.ReadGameRecord(nick, pw, [g](std::optional<club::TNuvGame> read) { *g = std::move(read); });
  EXPECT_TRUE(QTest::qWaitFor([&] { return g->has_value(); }, kAccountAnswerMs));
  EXPECT_TRUE(g->has_value() && **g);
  return g->value_or(std::nullopt).value_or(club::TNuvGame{});
}

TEST(Account, CreateLoginSignOutAndTheNickTaken) {
  LocalClub service;
  ASSERT_TRUE(service.Listening()) << service.Error();
  Member m(service.Port());
  Fill(m.account.EditUser(), "Anna", "pass1");
  EXPECT_EQ(CreateNow(m.account, false, "01.02.2024"), club::RegisterResult::Created);
  EXPECT_EQ(m.said, std::vector<int>{292});
  EXPECT_EQ(m.account.State(), AccountState::LoggedIn);
  EXPECT_EQ(m.account.User().DateR, "01.02.2024");
  EXPECT_EQ(m.account.User().Country1, "Russia");
  EXPECT_EQ(m.account.Members(), 1);
  EXPECT_TRUE(m.account.GameRead());

  Member other(service.Port());
  Fill(other.account.EditUser(), "anna", "other1");
  EXPECT_EQ(CreateNow(other.account, true, "01.02.2024"), club::RegisterResult::NickTaken);
  EXPECT_EQ(other.said, std::vector<int>{293});
  EXPECT_EQ(other.account.State(), AccountState::LoggedOut);
  EXPECT_EQ(other.account.User().DateR, "00.00.0000");

  m.account.SignOut();
  EXPECT_EQ(m.account.State(), AccountState::LoggedOut);
  EXPECT_FALSE(LogInNow(m.account, "Anna", "wrong1"));
  EXPECT_EQ(m.said.back(), 295);
  EXPECT_EQ(m.account.State(), AccountState::LoggedOut);
  EXPECT_TRUE(LogInNow(m.account, "Anna", "pass1"));
  EXPECT_EQ(m.account.State(), AccountState::LoggedIn);
  EXPECT_EQ(m.account.User().City, "Tver");
  EXPECT_EQ(files::TextCipher(files::CipherKey::Account).DecodeText(m.account.User().PwC), "pass1");
  m.account.SetPlayRated(true);
  EXPECT_EQ(m.account.State(), AccountState::Rated);
  m.account.SetPlayRated(false);
  EXPECT_EQ(m.account.State(), AccountState::LoggedIn);
}

TEST(Account, SavedLoginIsPrivateAndDeleted) {
  LocalClub service;
  ASSERT_TRUE(service.Listening()) << service.Error();
  Member m(service.Port());
  Fill(m.account.EditUser(), "Boris", "secret9");
  ASSERT_EQ(CreateNow(m.account, false, "01.02.2024"), club::RegisterResult::Created);
  ASSERT_TRUE(m.account.SaveLogin());
  const std::string path = m.dir.File("NuvUser.nuv");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const std::string bytes = m.dir.Read("NuvUser.nuv");
  EXPECT_EQ(bytes.find("secret9"), std::string::npos);
  EXPECT_EQ(bytes, "Nuv User File\r\nBoris\r\n" + m.account.User().PwC + "\r\n");
  EXPECT_TRUE(m.account.LocalFileExists());
  EXPECT_TRUE(m.account.DeleteLogin());
  EXPECT_FALSE(m.account.LocalFileExists());
  EXPECT_TRUE(m.account.DeleteLogin());  // already gone
}

// The stored password's blanks, "#" and "$" travel as "-".
TEST(Account, AutomaticLoginWithAStoredPasswordHoldingSeparators) {
  LocalClub service;
  ASSERT_TRUE(service.Listening()) << service.Error();
  const files::TextCipher cipher(files::CipherKey::Account);
  struct Case {
    std::string stored, registered;
  };
  const Case cases[] = {{"ab cd", "ab-cd"}, {"ab#cd", "ab-cd"}, {"a$b$c", "a-b-c"}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    const std::string nick = "Auto" + std::to_string(++n);
    Member creator(service.Port());
    Fill(creator.account.EditUser(), nick, c.registered);
    ASSERT_EQ(CreateNow(creator.account, false, "01.02.2024"), club::RegisterResult::Created);

    Member m(service.Port());
    ASSERT_TRUE(club::WriteUserFile(m.dir.File("NuvUser.nuv"), {nick, cipher.EncodeText(c.stored)}));
    std::optional<bool> result;
    m.account.AutoLogin([&](bool ok) { result = ok; });
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 10000);
    EXPECT_TRUE(*result);
    EXPECT_EQ(m.account.State(), AccountState::LoggedIn);
    EXPECT_EQ(m.account.User().Nick, nick);
  }
  // A file with another first line is ignored: nothing is sent.
  Member m(service.Port());
  m.dir.Write("NuvUser.nuv", "Other File\r\nAuto1\r\n" + cipher.EncodeText("ab-cd") + "\r\n");
  std::optional<bool> result;
  m.account.AutoLogin([&](bool ok) { result = ok; });
  ASSERT_TRUE(result.has_value());
  EXPECT_FALSE(*result);
  EXPECT_EQ(m.client.Pending(), 0);
  EXPECT_EQ(m.account.State(), AccountState::LoggedOut);
}

TEST(Account, PersonalInformationAndPhoto) {
  LocalClub service;
  ASSERT_TRUE(service.Listening()) << service.Error();
  Member m(service.Port());
  Fill(m.account.EditUser(), "Vera", "pass22");
  ASSERT_EQ(CreateNow(m.account, false, "01.02.2024"), club::RegisterResult::Created);
  club::TInfo14 info;
  info.Name1 = "Vera";
  info.About = "likes$draughts~a lot";
  info.WebSite = "https://example.org/vera";
  ASSERT_TRUE(SaveInfoNow(m.account, info));
  EXPECT_EQ(m.account.User().Info.Name1, "Vera");
  EXPECT_EQ(m.account.User().Info.About, "likes draughts a lot");
  EXPECT_EQ(m.account.User().Info.WebSite, "https://example.org/vera");

  EXPECT_FALSE(UploadPhotoNow(m.account, Jpeg(200, 251)));
  EXPECT_EQ(m.said.back(), 349);
  EXPECT_TRUE(m.account.OwnPhoto().isEmpty());
  const QByteArray photo = Jpeg(200, 250);
  ASSERT_TRUE(UploadPhotoNow(m.account, photo));
  EXPECT_FALSE(m.account.OwnPhoto().isEmpty());
  EXPECT_TRUE(club::IsPhoto(m.account.OwnPhoto()));
  EXPECT_TRUE(QFile::exists(QString::fromStdString(m.dir.File("Ava/Vera.jpg"))));
}

TEST(RatedGame, ServiceHoldsTheLostRoundUntilTheWonResult) {
  LocalClub service;
  ASSERT_TRUE(service.Listening()) << service.Error();
  Member m(service.Port());
  Fill(m.account.EditUser(), "Gleb", "pass33");
  ASSERT_EQ(CreateNow(m.account, false, "01.02.2024"), club::RegisterResult::Created);
  m.account.SetPlayRated(true);
  files::PlayerRecord slot;
  ASSERT_TRUE(StartRatedGameNow(m.account, slot));
  EXPECT_TRUE(m.account.RatedGameInProgress());
  EXPECT_EQ(slot.name, "Gleb");
  EXPECT_EQ(slot.totalRounds, 0);

  const club::TNuvGame held = OnService(service.Port(), "Gleb", "pass33");
  EXPECT_EQ(held.Kon, 1);
  EXPECT_EQ(held.Won, 1);
  EXPECT_EQ(held.Sco, -1);

  // The game is won: the club's table counts it, the account writes it.
  slot.totalRounds = 1;
  slot.prizes = 1;
  slot.generalScore = 1;
  slot.cycleRounds = 1;
  slot.cyclePrizes = 1;
  slot.cycleScore = 1;
  EndRatedGameNow(m.account, slot);
  EXPECT_TRUE(m.asked.empty());
  EXPECT_FALSE(m.account.RatedGameInProgress());
  EXPECT_EQ(m.account.State(), AccountState::LoggedIn);
  const club::TNuvGame after = OnService(service.Port(), "Gleb", "pass33");
  EXPECT_EQ(after.Kon, 1);
  EXPECT_EQ(after.Win, 1);
  EXPECT_EQ(after.Won, 0);
  EXPECT_EQ(after.Sco, 1);
  EXPECT_NEAR(after.Rating, 1.001, 1e-9);
  EXPECT_EQ(club::RatingText(after.Rating), "1,001");
}

// The service goes away during the game: the result is offered again, and
// written once when the player answers Yes after it is back.
TEST(RatedGame, RepeatAfterTheServiceIsBackWritesTheResultOnce) {
  LocalClub service;
  ASSERT_TRUE(service.Listening()) << service.Error();
  Member m(service.Port());
  Fill(m.account.EditUser(), "Dina", "pass44");
  ASSERT_EQ(CreateNow(m.account, true, "01.02.2024"), club::RegisterResult::Created);
  files::PlayerRecord slot;
  ASSERT_TRUE(StartRatedGameNow(m.account, slot));
  const club::TNuvGame before = m.account.Game();

  AccountAt(m.client, DeadPort());
  int questions = 0;
  m.answer = [&] {
    ++questions;
    // Yes: the second time with the service back.
    if (questions == 2) AccountAt(m.client, service.Port());
    return true;
  };
  slot.totalRounds = 1;
  slot.draws = 1;
  slot.cycleRounds = 1;
  slot.cycleDraws = 1;
  EndRatedGameNow(m.account, slot);
  EXPECT_EQ(questions, 2);
  EXPECT_EQ(m.asked, (std::vector<int>{272273, 272273}));
  const club::TNuvGame after = OnService(service.Port(), "Dina", "pass44");
  EXPECT_EQ(after.Kon, 1);
  EXPECT_EQ(after.Nih, 1);
  EXPECT_EQ(after.Won, 0);
  EXPECT_EQ(m.account.Game().Nih, 1);
  EXPECT_EQ(before.Kon, 0);

  // A start while the service is stopped: logged out, no game.
  AccountAt(m.client, DeadPort());
  m.account.SetPlayRated(true);
  files::PlayerRecord next;
  EXPECT_FALSE(StartRatedGameNow(m.account, next));
  EXPECT_EQ(m.said.back(), 272);
  EXPECT_EQ(m.account.State(), AccountState::LoggedOut);
  EXPECT_TRUE(next.IsEmpty());
  EXPECT_EQ(OnService(service.Port(), "Dina", "pass44").Kon, 1);
}

// A failed login changes nothing; the player is told.
TEST(Account, StoppedServiceRefusesLoginAndCreationAndChangesNothing) {
  Member m(DeadPort());
  Fill(m.account.EditUser(), "Egor", "pass55");
  const club::TNuvUser typed = m.account.User();
  EXPECT_FALSE(LogInNow(m.account, "Egor", "pass55"));
  EXPECT_EQ(m.account.State(), AccountState::LoggedOut);
  EXPECT_EQ(m.account.User(), typed);
  EXPECT_EQ(CreateNow(m.account, false, "01.02.2024"), club::RegisterResult::Failure);
  EXPECT_EQ(m.said, (std::vector<int>{295, 294}));
  EXPECT_EQ(m.account.State(), AccountState::LoggedOut);
}

// The account window: typing is filtered, the lamps follow the checks, an
// account is created and the login saved with the window's buttons.
TEST(AccountWindow, CreateAnAccountAndSaveTheLogin) {
  LocalClub service;
  ASSERT_TRUE(service.Listening()) << service.Error();
  InTheRoom room;
  ASSERT_TRUE(room.started);
  TForm1& form = room.p.form;
  AccountAt(room.p.club.Client(), service.Port());
  ASSERT_TRUE(form.ImAcControl()->isVisible());
  EXPECT_EQ(form.ImAcControl()->toolTip(), Word(words::Entry::NotLoggedIn));

  bool checked = false;
  WhenShown<dialogs::TFAcc1>([&](dialogs::TFAcc1* w) {
    EXPECT_EQ(w->LabelHeading->text(), Word(words::Entry::ClubHeading));
    // The window waits for what it reads when it opens.
    QTRY_VERIFY_WITH_TIMEOUT(!w->Waiting(), kAccountAnswerMs);
    // A Cyrillic letter may be typed in the nick box; the lamp says such a
    // nick is not valid.
    Type(w->Edit1, QString::fromUtf8("Iя_ra"));
    EXPECT_EQ(w->Edit1->text(), QString::fromUtf8("Iя_ra"));
    EXPECT_EQ(w->NickLamp(), dialogs::Lamp::Red);
    w->Edit1->clear();
    QTest::keyClicks(w->Edit1, "I_ra");
    EXPECT_EQ(w->NickLamp(), dialogs::Lamp::Green);
    // The password box refuses it.
    Type(w->Edit2, QString::fromUtf8("я"));
    EXPECT_EQ(w->Edit2->text(), "");
    QTest::keyClicks(w->Edit2, "pw");
    EXPECT_EQ(w->PasswordLamp(), dialogs::Lamp::Red);
    EXPECT_FALSE(w->Button2->isEnabled());
    QTest::keyClicks(w->Edit2, "77");
    EXPECT_EQ(w->PasswordLamp(), dialogs::Lamp::Green);
    EXPECT_TRUE(w->Button2->isEnabled());
    Type(w->Edit4, QString::fromUtf8("Тверь"));
    EXPECT_EQ(w->CityLamp(), dialogs::Lamp::Yellow);
    EXPECT_FALSE(w->Button1->isEnabled());
    QTest::keyClicks(w->Edit5, "@x");
    EXPECT_EQ(w->EMailLamp(), dialogs::Lamp::Red);
    w->Edit5->clear();
    QTest::keyClicks(w->Edit5, "i@x");
    EXPECT_EQ(w->EMailLamp(), dialogs::Lamp::Green);
    EXPECT_TRUE(w->Button1->isEnabled());
    EXPECT_FALSE(w->CheckBox2->isEnabled());
    // Another continent resets the country to "Unknown".
    w->ComboBox1->setCurrentIndex(2);
    emit w->ComboBox1->activated(2);
    EXPECT_EQ(w->Edit3->text(), "Unknown");
    EXPECT_EQ(w->ComboBox2->currentIndex(), 0);
    w->ComboBox2->setCurrentIndex(34);
    emit w->ComboBox2->activated(34);
    EXPECT_EQ(w->Edit3->text(), "USA");
    PressKeyOn(w->Button1);
    // While the club answers, the tab waits: no second press gets through.
    EXPECT_TRUE(w->Waiting());
    EXPECT_FALSE(w->Button1->isEnabled());
    EXPECT_FALSE(w->Button2->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!w->Waiting(), kAccountAnswerMs);
    EXPECT_EQ(w->Button2->text(), Word(words::Entry::SignOut));
    // "Sign out" took the place of "Login to account": it is not armed for
    // a click meant for the old caption.
    EXPECT_FALSE(w->Button2->IsArmed());
    EXPECT_FALSE(w->Edit1->isEnabled());
    EXPECT_TRUE(w->Button3->isEnabled());
    EXPECT_FALSE(w->Button4->isEnabled());
    PressKeyOn(w->Button3);
    EXPECT_FALSE(w->Button3->isEnabled());
    EXPECT_TRUE(w->Button4->isEnabled());
    checked = true;
    PressKeyOn(w->ButtonOk);
  });
  form.ImAcClick();
  ASSERT_TRUE(checked);
  EXPECT_EQ(room.p.messages.size(), 1u);
  EXPECT_EQ(room.p.club.Account().State(), AccountState::LoggedIn);
  EXPECT_EQ(room.p.club.Account().User().Country2, "3-034");
  EXPECT_EQ(form.ImAcControl()->toolTip(), Word(words::Entry::LoggedIn));
  EXPECT_TRUE(QFile::exists(room.folder.Path() + "/NuvUser.nuv"));
}

// The next start logs in with the saved login, in the background.
TEST(AccountWindow, AutomaticLoginAtStartUpLightsTheAccountIcon) {
  LocalClub service;
  ASSERT_TRUE(service.Listening()) << service.Error();
  {
    Member creator(service.Port());
    Fill(creator.account.EditUser(), "Zoya", "pass66");
    ASSERT_EQ(CreateNow(creator.account, false, "01.02.2024"), club::RegisterResult::Created);
  }
  ProgramFolder folder;
  ASSERT_TRUE(club::WriteUserFile(folder.File("NuvUser.nuv"),
                                  {"Zoya", files::TextCipher(files::CipherKey::Account).EncodeText("pass66")}));
  Program p(folder);
  AccountAt(p.club.Client(), service.Port());
  ASSERT_TRUE(p.Start());
  p.ClickSplash();
  QTRY_COMPARE_WITH_TIMEOUT(p.club.Account().State(), AccountState::LoggedIn, 10000);
  EXPECT_EQ(p.club.Account().User().Nick, "Zoya");
  EXPECT_EQ(p.form.ImAcControl()->toolTip(), Word(words::Entry::LoggedIn));
}

// The club members window's rated slot starts the game through the session:
// slot 10 carries the nick and the service already counts the game as lost.
TEST(RatedGame, StartFromTheSessionFillsSlotTenAndPlaysModeTen) {
  LocalClub service;
  ASSERT_TRUE(service.Listening()) << service.Error();
  InTheRoom room;
  ASSERT_TRUE(room.started);
  AccountAt(room.p.club.Client(), service.Port());
  club::Account& account = room.p.club.Account();
  Fill(account.EditUser(), "Hanna", "pass77");
  ASSERT_EQ(CreateNow(account, true, "01.02.2024"), club::RegisterResult::Created);
  app::GameSession& session = room.p.PlugGame();
  ASSERT_TRUE(session.StartClubRatedGame());
  // The game starts when the service holds the provisional lost round.
  QTRY_COMPARE_WITH_TIMEOUT(session.CurrentGameMode(), 10, kAccountAnswerMs);
  EXPECT_FALSE(session.StartClubRatedGame()) << "one rated game at a time";
  EXPECT_EQ(room.p.state.ClubLog().table[files::ClubTable::kClubGameSlot].name, "Hanna");
  EXPECT_EQ(OnService(service.Port(), "Hanna", "pass77").Won, 1);
  EXPECT_EQ(room.p.form.ImAcControl()->toolTip(), Word(words::Entry::RatedGameInPlay));
}

// ---- A whole cycle of games for the global rating through the program -------------

// A rating as the account window writes it: three decimals after ",".
std::string ThreeDecimals(double rating) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", rating);
  std::string s = text;
  std::replace(s.begin(), s.end(), '.', ',');
  return s;
}

// Sco / Kon + Kon / 1000, worked out here from the counts.
double ExpectedRating(int kon, int sco) { return kon == 0 ? 0.0 : static_cast<double>(sco) / kon + kon / 1000.0; }

// Counts one result (-1, 0, 1) in a club game's record as a finished game does.
void CountResult(files::PlayerRecord& r, int result) {
  ++r.totalRounds;
  ++r.cycleRounds;
  r.prizes += result > 0;
  r.cyclePrizes += result > 0;
  r.penalties += result < 0;
  r.cyclePenalties += result < 0;
  r.draws += result == 0;
  r.cycleDraws += result == 0;
  r.generalScore += result;
  r.cycleScore += result;
}

// Another member of the club with rated games already played.
void MemberWithGames(quint16 port, const std::string& nick, std::initializer_list<int> results) {
  Member m(port);
  Fill(m.account.EditUser(), nick, "pass00");
  ASSERT_EQ(CreateNow(m.account, false, "01.02.2024"), club::RegisterResult::Created);
  for (const int result : results) {
    m.account.SetPlayRated(true);
    files::PlayerRecord slot;
    ASSERT_TRUE(StartRatedGameNow(m.account, slot));
    CountResult(slot, result);
    EndRatedGameNow(m.account, slot);
    ASSERT_TRUE(m.asked.empty()) << nick;
  }
}

// The room of a program whose window is shown (offscreen), so that its
// dialogs come up over it and the board takes the pointer; games answer
// at once.
struct ShownRoom {
  ProgramFolder folder;
  // Made before the program, so that it outlives the games played against it.
  ScriptedOpponent computer;  // never has a leg to play: it loses on its turn
  Program p{folder};
  app::GameSession* session = nullptr;
  bool started = false;

  explicit ShownRoom(quint16 port) {
    p.form.setAttribute(Qt::WA_DontShowOnScreen, false);
    started = p.Start();
    AccountAt(p.club.Client(), port);
    p.state.Settings().sound = p.state.Settings().voice = false;
    p.ClickSplash();
    session = &p.PlugGame(&computer);
    p.form.Timer1Control()->setInterval(2);
  }

  QPoint CellCentre(int row, int col) {
    const auto tl = board_view::CellTopLeft2D(p.form.Renderer().Theme(), row, col);
    return {tl.x + 20, tl.y + 20};
  }
  void Drag(const rules::Move& leg) {
    QWidget* board = p.form.Image1Control();
    const QPoint from = CellCentre(leg.fromRow, leg.fromCol), to = CellCentre(leg.toRow, leg.toCol);
    QTest::mousePress(board, Qt::LeftButton, {}, from);
    QTest::mouseMove(board, (from + to) / 2);
    QTest::mouseMove(board, to);
    QTest::mouseRelease(board, Qt::LeftButton, {}, to);
  }

  // Creates the account with the account icon's window, signs out and logs
  // in again with the typed nick and password.
  void CreateAndLogIn(const QString& nick, const QString& pw, const QString& city) {
    bool done = false;
    WhenShown<dialogs::TFAcc1>([&](dialogs::TFAcc1* w) {
      QTRY_VERIFY_WITH_TIMEOUT(!w->Waiting(), kAccountAnswerMs);
      QTest::keyClicks(w->Edit1, nick);
      QTest::keyClicks(w->Edit2, pw);
      QTest::keyClicks(w->Edit4, city);
      QTest::keyClicks(w->Edit5, "r@k");
      PressKeyOn(w->Button1);
      QTRY_VERIFY_WITH_TIMEOUT(!w->Waiting(), kAccountAnswerMs);
      EXPECT_EQ(p.club.Account().State(), AccountState::LoggedIn);
      PressKeyOn(w->Button2);  // "Sign out"
      EXPECT_EQ(p.club.Account().State(), AccountState::LoggedOut);
      w->Edit2->clear();
      QTest::keyClicks(w->Edit2, pw);
      PressKeyOn(w->Button2);  // "Login to account"
      QTRY_VERIFY_WITH_TIMEOUT(!w->Waiting(), kAccountAnswerMs);
      EXPECT_EQ(p.club.Account().State(), AccountState::LoggedIn);
      done = true;
      PressKeyOn(w->ButtonOk);
    });
    p.form.ImAcClick();
    EXPECT_TRUE(done);
  }

  // One game for the global rating chosen in the club members window: slot
  // 5, "Play global rating" in the account window, Ok. `lose` decides a game
  // in which the player moves first (given up, or won with one leg when the
  // computer then has nothing to play); when the computer moves first it
  // has nothing to play and loses. The game's result value.
  int PlayRatedGame(bool lose) {
    const QString nick = QString::fromStdString(p.club.Account().User().Nick);
    WhenShown<dialogs::TFormTable>([nick](dialogs::TFormTable* table) {
      WhenShown<dialogs::TFAcc1>([](dialogs::TFAcc1* w) {
        QTRY_VERIFY_WITH_TIMEOUT(!w->Waiting(), kAccountAnswerMs);
        EXPECT_TRUE(w->CheckBox2->isEnabled());
        QTest::mouseClick(w->CheckBox2, Qt::LeftButton, {}, QPoint(8, w->CheckBox2->height() / 2));
        EXPECT_TRUE(w->CheckBox2->isChecked());
        PressKeyOn(w->ButtonOk);
      });
      EXPECT_EQ(table->CButton5->text(), nick);
      PressKeyOn(table->CButton5);
    });
    // The computer waits until the start has been seen.
    computer.hold = true;
    const std::size_t asked = computer.requests.size();
    p.form.MGamePCTControl()->trigger();
    game::GameController& game = session->Controller();
    // The game starts when the service holds the provisional lost round.
    EXPECT_TRUE(QTest::qWaitFor([&] { return game.GameMode() == game::Mode::ClubRated; }, kAccountAnswerMs));
    computer.hold = false;
    if (game.GameMode() != game::Mode::ClubRated) return 99;
    EXPECT_TRUE(p.club.Account().RatedGameInProgress());
    if (computer.requests.size() > asked) computer.Answer();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          return !game.GameActive() || (game.SideToMove() == game::Side::Player && !game.Thinking() &&
                                        game.GameResult() == game::Result::InPlay);
        },
        10000));
    if (game.GameActive()) {
      if (lose) {
        QTimer::singleShot(0, [this] { session->Surrender(); });
      } else {
        rules::Move leg;
        rules::ForEachLeg(game.Board(), game.Movable(), 2, [&](int, const rules::Move& m) {
          leg = m;
          return false;
        });
        Drag(leg);
      }
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return !game.GameActive(); }, 10000));
    return game.LastResultValue();
  }
};

// Ten games for the global rating from the club members window make a
// cycle: the service holds the record, the club's Top Ten list gets one
// entry with the cycle's score, and the account window shows the record and
// the member among the best rated players.
TEST(RatedCycle, TenthGameCompletesTheCycleWithTheTopTenEntry) {
  words::ProgramWords().SetLanguage(words::LanguageEnglish);
  LocalClub service;
  ASSERT_TRUE(service.Listening()) << service.Error();
  MemberWithGames(service.Port(), "Alpha", {1, 1, 1});
  MemberWithGames(service.Port(), "Beta", {-1, -1});
  ShownRoom room(service.Port());
  ASSERT_TRUE(room.started);
  room.CreateAndLogIn("Rada", "pw1234", "Kazan");
  ASSERT_EQ(room.p.club.Account().State(), AccountState::LoggedIn);
  ASSERT_EQ(room.p.messages.size(), 1u);
  EXPECT_EQ(room.p.messages[0].first, Word(words::Entry::AccountCreated));
  room.p.messages.clear();

  // Yes to giving up, "To menu" after the result.
  QuestionAnswerer player([](int id) { return id == game::msg::Surrender ? 1 : 2; });
  // When a result is announced the service already holds it: the game's
  // record is written before the announcement.
  std::vector<club::TNuvGame> heldAtAnnouncement;
  // The record is sent before the announcement; while the announcement is
  // up its answer arrives.
  player.onShown = [&](int id) {
    if (id != 1 && id != 2) return;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !room.p.club.Account().RatedGameInProgress(); }, kAccountAnswerMs));
    heldAtAnnouncement.push_back(OnService(service.Port(), "Rada", "pw1234"));
  };
  // The games the player moves first: given up or won, in turn.
  const bool lose[10] = {false, true, false, false, false, true, false, true, false, false};
  std::vector<int> results;
  for (int g = 0; g < 10; ++g) {
    SCOPED_TRACE(g);
    const int result = room.PlayRatedGame(lose[g]);
    ASSERT_NE(result, 99);
    results.push_back(result);
    EXPECT_EQ(room.p.club.Account().State(), AccountState::LoggedIn);
    EXPECT_FALSE(room.p.club.Account().RatedGameInProgress());
    // Until the tenth game no Top Ten entry is written.
    const club::TNuvGame now = OnService(service.Port(), "Rada", "pw1234");
    ASSERT_EQ(heldAtAnnouncement.size(), static_cast<std::size_t>(g + 1));
    EXPECT_EQ(heldAtAnnouncement.back().Sco, now.Sco);
    EXPECT_EQ(heldAtAnnouncement.back().Win, now.Win);
    if (g < 9) {
      EXPECT_TRUE(room.p.messages.empty());
      EXPECT_EQ(now.Kon, g + 1);
      EXPECT_EQ(now.KonL, g + 1);
    }
  }
  // The Top Ten entry of the tenth game is answered.
  SettleAccount(room.p.club.Account());
  const int kon = 10;
  const int wins = static_cast<int>(std::count(results.begin(), results.end(), 1));
  const int losses = static_cast<int>(std::count(results.begin(), results.end(), -1));
  const int draws = kon - wins - losses;
  const int score = wins - losses;
  ASSERT_GT(wins, 0);
  ASSERT_GT(losses, 0);
  // Only the announcements of the results and the surrenders were asked.
  for (const int id : player.shown) EXPECT_TRUE(id == 1 || id == 2 || id == 12) << id;

  // The service holds the whole record, the cycle started again.
  const club::TNuvGame held = OnService(service.Port(), "Rada", "pw1234");
  EXPECT_EQ(held.Kon, kon);
  EXPECT_EQ(held.Win, wins);
  EXPECT_EQ(held.Won, losses);
  EXPECT_EQ(held.Nih, draws);
  EXPECT_EQ(held.Sco, score);
  EXPECT_EQ(held.KonL + held.WinL + held.WonL + held.NihL + held.ScoL, 0);
  EXPECT_EQ(held.Best, std::max(0, score));
  EXPECT_NEAR(held.Rating, ExpectedRating(kon, score), 1e-9);

  // One entry in the club members' Top Ten list, with the cycle's score.
  auto& client = room.p.club.Client();
  const auto count =
      ClubAnswer<std::optional<int>>([&](auto d) { client.CountRecords(files::GameCode + 300, d); }, std::nullopt);
  EXPECT_EQ(count, 1);
  const auto entries = ClubAnswer<std::optional<club::List10<club::TNuvRecord>>>(
      [&](auto d) { client.ReadRecords(files::GameCode + 300, d); }, std::nullopt);
  ASSERT_TRUE(entries);
  EXPECT_EQ((*entries)[0].Nick, "Rada");
  EXPECT_EQ((*entries)[0].Score, score);
  EXPECT_EQ((*entries)[0].City, "Kazan");
  EXPECT_EQ((*entries)[0].Country, "Russia");
  EXPECT_EQ((*entries)[0].R07, "M");
  EXPECT_EQ((*entries)[1].Nick, "#");
  // The player heard the place and the score once.
  const std::pair<QString, QString> told{"Your place: 1", "Your score: " + QString::number(score)};
  EXPECT_EQ(room.p.messages, (std::vector<std::pair<QString, QString>>{told}));

  // The account window: "My results" and "Top 10".
  struct Rated {
    std::string nick;
    double rating;
  };
  std::vector<Rated> club = {
      {"Alpha", ExpectedRating(3, 3)}, {"Beta", ExpectedRating(2, -2)}, {"Rada", ExpectedRating(kon, score)}};
  std::stable_sort(club.begin(), club.end(), [](const Rated& a, const Rated& b) { return a.rating > b.rating; });
  int place = 1;
  for (const Rated& r : club) place += r.rating > ExpectedRating(kon, score);
  bool checked = false;
  WhenShown<dialogs::TFAcc1>([&](dialogs::TFAcc1* w) {
    QTRY_VERIFY_WITH_TIMEOUT(!w->Waiting(), kAccountAnswerMs);
    auto cell = [](QTableWidget* grid, int row, int col) {
      return grid->item(row, col) ? grid->item(row, col)->text().toStdString() : std::string();
    };
    EXPECT_EQ(cell(w->StringGrid1, 1, 1), "Rada");
    EXPECT_EQ(cell(w->StringGrid1, 1, 2), ThreeDecimals(ExpectedRating(kon, score)));
    EXPECT_EQ(cell(w->StringGrid1, 1, 3), std::to_string(place));
    EXPECT_EQ(cell(w->StringGrid1, 1, 4), std::to_string(std::max(0, score)));
    EXPECT_EQ(cell(w->StringGrid1, 1, 5), "1");
    const QString totals = w->LabelTotals->text();
    const std::pair<int, int> lines[] = {{52, kon}, {53, wins}, {54, losses}, {55, draws}, {56, score},
                                         {57, 0},   {58, 0},    {59, 0},      {60, 0},     {61, 0}};
    for (const auto& [entry, value] : lines) {
      const QString line = Word(entry) + " " + QString::number(value);
      EXPECT_TRUE(totals.split('\n').contains(line)) << line.toStdString() << " in " << totals.toStdString();
    }
    for (std::size_t i = 0; i < club.size(); ++i) {
      const int row = static_cast<int>(i) + 1;
      EXPECT_EQ(cell(w->StringGrid2, row, 0), std::to_string(row) + ".");
      EXPECT_EQ(cell(w->StringGrid2, row, 1), club[i].nick);
      EXPECT_EQ(cell(w->StringGrid2, row, 5), ThreeDecimals(club[i].rating));
    }
    EXPECT_EQ(cell(w->StringGrid2, place, 4), "Kazan");
    EXPECT_EQ(cell(w->StringGrid2, 4, 1), "");
    checked = true;
    PressKeyOn(w->ButtonOk);
  });
  room.p.form.ImAcClick();
  EXPECT_TRUE(checked);
}

// Whether `tab` shows `text` in a label the player can see.
bool TabSays(QWidget* tab, const QString& text) {
  for (const QLabel* label : tab->findChildren<QLabel*>())
    if (label->isVisibleTo(tab) && label->text() == text) return true;
  return false;
}

std::vector<std::string> GridTexts(const QTableWidget* grid) {
  std::vector<std::string> texts;
  for (int r = 0; r < grid->rowCount(); ++r)
    for (int c = 0; c < grid->columnCount(); ++c)
      texts.push_back(grid->item(r, c) ? grid->item(r, c)->text().toStdString() : std::string());
  return texts;
}

// The service stops while the account window is open: "Refresh" on "My
// results" and on "Top 10" keeps what the tabs showed and says "No Connect".
TEST(AccountWindow, RefreshWithTheServiceStoppedKeepsTheTabsAndSaysNoConnect) {
  words::ProgramWords().SetLanguage(words::LanguageEnglish);
  auto service = std::make_unique<LocalClub>();
  ASSERT_TRUE(service->Listening()) << service->Error();
  const quint16 port = service->Port();
  MemberWithGames(port, "Olga", {1, -1, 1});
  InTheRoom room;
  ASSERT_TRUE(room.started);
  AccountAt(room.p.club.Client(), port);
  ASSERT_TRUE(LogInNow(room.p.club.Account(), "Olga", "pass00"));
  const QString noConnect = Word(words::Entry::NoConnect);

  bool checked = false;
  WhenShown<dialogs::TFAcc1>([&](dialogs::TFAcc1* w) {
    QTRY_VERIFY_WITH_TIMEOUT(!w->Waiting(), kAccountAnswerMs);
    const auto results = GridTexts(w->StringGrid1);
    const QString totals = w->LabelTotals->text();
    const auto top = GridTexts(w->StringGrid2);
    ASSERT_EQ(w->StringGrid1->item(1, 1)->text(), "Olga");
    ASSERT_EQ(w->StringGrid1->item(1, 2)->text(), QString::fromStdString(ThreeDecimals(ExpectedRating(3, 1))));
    ASSERT_EQ(w->StringGrid2->item(1, 1)->text(), "Olga");
    EXPECT_FALSE(TabSays(w->TabSheet2, noConnect));
    EXPECT_FALSE(TabSays(w->TabSheet3, noConnect));

    service.reset();
    w->PageControl1->setCurrentWidget(w->TabSheet2);
    PressKeyOn(w->ButtonRef2);
    EXPECT_FALSE(w->ButtonRef2->isEnabled()) << "the tab waits for the answer";
    QTRY_VERIFY_WITH_TIMEOUT(!w->Waiting(), kAccountAnswerMs);
    EXPECT_EQ(GridTexts(w->StringGrid1), results);
    EXPECT_EQ(w->LabelTotals->text(), totals);
    EXPECT_TRUE(TabSays(w->TabSheet2, noConnect));
    w->PageControl1->setCurrentWidget(w->TabSheet3);
    PressKeyOn(w->ButtonRef3);
    QTRY_VERIFY_WITH_TIMEOUT(!w->Waiting(), kAccountAnswerMs);
    EXPECT_EQ(GridTexts(w->StringGrid2), top);
    EXPECT_TRUE(TabSays(w->TabSheet3, noConnect));
    // The account itself is untouched.
    EXPECT_EQ(room.p.club.Account().State(), AccountState::LoggedIn);
    EXPECT_EQ(room.p.club.Account().Game().Kon, 3);
    checked = true;
    PressKeyOn(w->ButtonOk);
  });
  room.p.form.ImAcClick();
  EXPECT_TRUE(checked);
  EXPECT_TRUE(room.p.messages.empty());
}

// A window opened while the service is out of reach has nothing to keep:
// both tables say "No Connect".
TEST(AccountWindow, OpenedWithoutTheServiceTheTablesSayNoConnect) {
  words::ProgramWords().SetLanguage(words::LanguageEnglish);
  InTheRoom room;
  ASSERT_TRUE(room.started);
  AccountAt(room.p.club.Client(), DeadPort());
  const QString noConnect = Word(words::Entry::NoConnect);
  bool checked = false;
  WhenShown<dialogs::TFAcc1>([&](dialogs::TFAcc1* w) {
    QTRY_VERIFY_WITH_TIMEOUT(!w->Waiting(), kAccountAnswerMs);
    const auto results = GridTexts(w->StringGrid1), top = GridTexts(w->StringGrid2);
    EXPECT_NE(std::find(results.begin(), results.end(), noConnect.toStdString()), results.end());
    EXPECT_NE(std::find(top.begin(), top.end(), noConnect.toStdString()), top.end());
    checked = true;
    PressKeyOn(w->ButtonOk);
  });
  room.p.form.ImAcClick();
  EXPECT_TRUE(checked);
}

using dialogs::InfoSheet;
using dialogs::TFAcc1;
using dialogs::TFAcc2;

// The row of a field of personal information by its name.
std::size_t Row(const char* name) {
  for (std::size_t i = 0; i < club::kInfoFields; ++i) {
    if (std::string(club::kInfoFieldTable[i].name) == name) return i;
  }
  ADD_FAILURE() << "no field " << name;
  return 0;
}

// A point inside the row of `name`, `x` pixels from the sheet's left.
QPoint InRow(const char* name, int x) {
  return {x, InfoSheet::kRowTop + InfoSheet::kRowHeight * static_cast<int>(Row(name)) + InfoSheet::kRowHeight / 2};
}

bool Near(QRgb a, QColor b, int tolerance = 12) {
  return std::abs(qRed(a) - b.red()) <= tolerance && std::abs(qGreen(a) - b.green()) <= tolerance &&
         std::abs(qBlue(a) - b.blue()) <= tolerance;
}

// The photo frame as it is drawn, without its one-pixel border.
QImage ShownPhoto(const InfoSheet* sheet) {
  return sheet->Photo->grab().toImage().convertToFormat(QImage::Format_RGB32).copy(1, 1, 200, 250);
}

// Picks the file a player would choose in the picture dialog.
struct ChosenPhoto {
  explicit ChosenPhoto(const QString& path) {
    TFAcc2::SetPhotoChooser([path](QWidget*) { return path; });
  }
  ~ChosenPhoto() { TFAcc2::SetPhotoChooser({}); }
};

// The personal information as a second member reads it from the service.
club::TInfo14 InfoOnService(quint16 port, const std::string& nick) {
  club::ClubClient c(club::BuiltInEndpoints({}, {}));
  AccountAt(c, port);
  auto info = ClubAnswer<std::optional<club::TInfo14>>([&](auto d) { c.ReadInfo(nick, d); }, std::nullopt);
  EXPECT_TRUE(info);
  return info.value_or(club::TInfo14{});
}

// Only an http or https address with a host is ever handed to the desktop;
// rows that show a name never react.
TEST(PersonalInformation, ClickOpensOnlyWebAddresses) {
  using club::InfoClick;
  struct Case {
    const char* field;
    std::string text;
    InfoClick expected;
  };
  const Case cases[] = {
      {"WebSite", "https://example.org/vera", InfoClick::Open},
      {"YouTube", "HTTP://Example.org", InfoClick::Open},
      {"OK", "javascript:alert(1)", InfoClick::Copy},
      {"VK", "file:///etc/passwd", InfoClick::Copy},
      {"FaceBook", "https://", InfoClick::Copy},
      {"Twitter", "ftp://example.org/x", InfoClick::Copy},
      {"Instagramm", "www.example.org", InfoClick::Copy},
      {"Instagramm", "just a word", InfoClick::Copy},
      {"WebSite", "", InfoClick::Nothing},
      {"About", "https://example.org", InfoClick::Copy},
      {"Telephone", "+7 900 123", InfoClick::Copy},
      {"Name1", "https://example.org", InfoClick::Nothing},
      {"Name2", "Petrova", InfoClick::Nothing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.text);
    EXPECT_EQ(club::ClickOnInfo(club::kInfoFieldTable[Row(c.field)], c.text), c.expected);
  }
}

// A nick that would lead out of the photo folder sends nothing and writes
// nothing.
TEST(PersonalInformation, PhotoOfANickWithAPathIsRefused) {
  LocalClub service;
  ASSERT_TRUE(service.Listening()) << service.Error();
  Member m(service.Port());
  Fill(m.account.EditUser(), "Path1", "pass11");
  ASSERT_EQ(CreateNow(m.account, false, "01.02.2024"), club::RegisterResult::Created);
  m.account.EditUser().Nick = "../evil";
  EXPECT_FALSE(UploadPhotoNow(m.account, Jpeg(200, 250)));
  EXPECT_EQ(m.said.back(), 350);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(m.dir.File("evil.jpg"))));
  EXPECT_FALSE(QFile::exists(QString::fromStdString(m.dir.File("Ava"))));
}

// Without a photo the frame shows the silhouette of the member's sex; the
// logged-out account's star is red and turns.
TEST(AccountWindow, SilhouetteBySexWithoutAPhoto) {
  Member m(DeadPort());
  const QImage male = board_view::BuiltinPicture("SilhouetteMale").convertToFormat(QImage::Format_RGB32);
  const QImage female = board_view::BuiltinPicture("SilhouetteFemale").convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(male.isNull());
  ASSERT_FALSE(female.isNull());
  ASSERT_NE(male.pixel(5, 5), female.pixel(5, 5));
  for (const std::string sex : {"M", "W"}) {
    SCOPED_TRACE(sex);
    m.account.EditUser().Sex = sex;
    TFAcc1 w(m.account, false);
    w.Redraw();
    w.PageControl1->setCurrentIndex(3);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const QImage shown = ShownPhoto(w.TabSheet5);
    const QImage& expected = sex == "W" ? female : male;
    for (const QPoint at : {QPoint(5, 5), QPoint(100, 120), QPoint(100, 240), QPoint(190, 20)}) {
      EXPECT_EQ(shown.pixel(at), expected.pixel(at)) << at.x() << "," << at.y();
    }
    EXPECT_FALSE(w.ButtonAva1->isEnabled());  // nothing to edit while logged out
    EXPECT_EQ(w.ImageStar->ResourceName(), "AccountStarRed");
    EXPECT_TRUE(w.ImageStar->IsAnimating());
    const QRgb centre = w.ImageStar->CurrentImage().pixel(16, 17);
    EXPECT_GT(qRed(centre), qGreen(centre) + 60);
  }
}

// "Refresh" opens the personal information window: typed fields are saved
// with "$" and "~" made blanks and read back; a photo of the wrong size is
// refused before anything is sent; a good one is sent, kept in the photo
// folder, read back and shown on the "About me" page.
TEST(AccountWindow, PersonalInformationAndPhotoThroughTheWindows) {
  LocalClub service;
  ASSERT_TRUE(service.Listening()) << service.Error();
  Member m(service.Port());
  Fill(m.account.EditUser(), "Vera", "pass22");
  ASSERT_EQ(CreateNow(m.account, false, "01.02.2024"), club::RegisterResult::Created);
  m.said.clear();
  TempDir pictures;
  pictures.Write("tall.jpg", Jpeg(200, 251).toStdString());
  pictures.Write("text.jpg", "not a picture");
  const QColor red(200, 40, 30);
  pictures.Write("photo.jpg", Jpeg(200, 250, red).toStdString());

  ReadForWindowNow(m.account);  // as the window's opening does
  TFAcc1 w(m.account, false);
  w.Redraw();
  w.PageControl1->setCurrentIndex(3);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  EXPECT_EQ(w.ImageStar->ResourceName(), "AccountStarYellow");
  // No photo yet: the woman's silhouette.
  const QImage female = board_view::BuiltinPicture("SilhouetteFemale").convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(ShownPhoto(w.TabSheet5).pixel(100, 120), female.pixel(100, 120));

  bool checked = false;
  WhenShown<TFAcc2>([&](TFAcc2* f) {
    EXPECT_FALSE(f->ButtonOkI->isEnabled());
    EXPECT_FALSE(f->ButtonOKF->isEnabled());
    EXPECT_EQ(f->Edits[Row("Name1")]->maxLength(), 20);
    EXPECT_EQ(f->Edits[Row("FaceBook")]->maxLength(), 60);
    QTest::keyClicks(f->Edits[Row("Name1")], "Vera");
    EXPECT_TRUE(f->ButtonOkI->isEnabled());
    QTest::keyClicks(f->Edits[Row("About")], "likes$draughts~a lot");
    QTest::keyClicks(f->Edits[Row("WebSite")], "https://example.org/vera");
    Type(f->Edits[Row("Name2")], QString::fromUtf8("Петрова"));
    PressKeyOn(f->ButtonOkI);
    EXPECT_FALSE(f->ButtonOkI->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!m.account.Busy(), kAccountAnswerMs);
    EXPECT_FALSE(f->ButtonOkI->isEnabled());
    EXPECT_EQ(f->Edits[Row("About")]->text(), "likes draughts a lot");

    {
      ChosenPhoto tall(QString::fromStdString(pictures.File("tall.jpg")));
      QTest::mouseClick(f->Image1, Qt::LeftButton, {}, QPoint(50, 50));
      EXPECT_EQ(m.said, std::vector<int>{349});
      EXPECT_FALSE(f->ButtonOKF->isEnabled());
    }
    {
      ChosenPhoto text(QString::fromStdString(pictures.File("text.jpg")));
      QTest::mouseClick(f->Image1, Qt::LeftButton, {}, QPoint(50, 50));
      EXPECT_EQ(m.said, (std::vector<int>{349, 349}));
      EXPECT_FALSE(f->ButtonOKF->isEnabled());
    }
    EXPECT_EQ(m.client.Pending(), 0);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(m.dir.File("Ava"))));
    {
      ChosenPhoto good(QString::fromStdString(pictures.File("photo.jpg")));
      QTest::mouseClick(f->Image1, Qt::LeftButton, {}, QPoint(50, 50));
    }
    EXPECT_EQ(m.said.size(), 2u);
    EXPECT_TRUE(f->ButtonOKF->isEnabled());
    PressKeyOn(f->ButtonOKF);
    EXPECT_FALSE(f->ButtonOKF->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!m.account.Busy(), kAccountAnswerMs);
    EXPECT_FALSE(f->ButtonOKF->isEnabled());
    EXPECT_EQ(m.said.size(), 2u);
    checked = true;
    PressKeyOn(f->ButtonCancel);
  });
  PressKeyOn(w.ButtonAva1);
  ASSERT_TRUE(checked);
  SettleAccount(m.account);

  const club::TInfo14 kept = InfoOnService(service.Port(), "Vera");
  EXPECT_EQ(kept.Name1, "Vera");
  EXPECT_EQ(kept.Name2, "Петрова");
  EXPECT_EQ(kept.About, "likes draughts a lot");
  EXPECT_EQ(kept.WebSite, "https://example.org/vera");
  EXPECT_EQ(m.account.User().Info, kept);
  EXPECT_TRUE(QFile::exists(QString::fromStdString(m.dir.File("Ava/Vera.jpg"))));
  EXPECT_TRUE(club::IsPhoto(m.account.OwnPhoto()));
  // The page shows what came back: the photo and the fields.
  const QImage shown = ShownPhoto(w.TabSheet5);
  for (const QPoint at : {QPoint(3, 3), QPoint(100, 125), QPoint(196, 246)}) {
    EXPECT_TRUE(Near(shown.pixel(at), red)) << at.x() << "," << at.y();
  }
  EXPECT_EQ(w.TabSheet5->Texts[Row("Name1")]->text(), "Vera");
  EXPECT_EQ(w.TabSheet5->Texts[Row("About")]->text(), "likes draughts a lot");
  // The only member is the chairman: the chairman's page was read again too.
  EXPECT_EQ(w.TabSheet6->Texts[Row("Name2")]->text(), QString::fromUtf8("Петрова"));
  EXPECT_TRUE(Near(ShownPhoto(w.TabSheet6).pixel(100, 125), red));
}

// A new member whose personal information is `info`, with nothing said to
// the player yet.
void CreateWithInfo(Member& m, const char* nick, const char* pw, const club::TInfo14& info) {
  Fill(m.account.EditUser(), nick, pw);
  ASSERT_EQ(CreateNow(m.account, false, "01.02.2024"), club::RegisterResult::Created);
  ASSERT_TRUE(SaveInfoNow(m.account, info));
  m.said.clear();
}

// The service stops while the window is open: "Update info" fails, the
// member's information and what the service keeps stay as they were.
TEST(AccountWindow, UpdateInfoFailingChangesNothing) {
  LocalClub service;
  ASSERT_TRUE(service.Listening()) << service.Error();
  Member m(service.Port());
  club::TInfo14 before;
  before.Name1 = "Old";
  ASSERT_NO_FATAL_FAILURE(CreateWithInfo(m, "Olga", "pass33", before));

  TFAcc1 w(m.account, false);
  w.Redraw();
  w.show();
  bool checked = false;
  WhenShown<TFAcc2>([&](TFAcc2* f) {
    EXPECT_EQ(f->Edits[Row("Name1")]->text(), "Old");
    AccountAt(m.client, DeadPort());
    QTest::keyClicks(f->Edits[Row("Name1")], "New");
    PressKeyOn(f->ButtonOkI);
    QTRY_VERIFY_WITH_TIMEOUT(!m.account.Busy(), kAccountAnswerMs);
    EXPECT_EQ(m.said, std::vector<int>{272});
    EXPECT_TRUE(f->ButtonOkI->isEnabled());  // may be tried again
    EXPECT_EQ(f->Edits[Row("Name1")]->text(), "OldNew");
    EXPECT_EQ(m.account.User().Info.Name1, "Old");
    AccountAt(m.client, service.Port());
    checked = true;
    PressKeyOn(f->ButtonCancel);
  });
  PressKeyOn(w.ButtonAva1);
  ASSERT_TRUE(checked);
  SettleAccount(m.account);
  EXPECT_EQ(InfoOnService(service.Port(), "Olga"), before);
  EXPECT_EQ(w.TabSheet5->Texts[Row("Name1")]->text(), "Old");
}

// The chairman's page: a web address opens, everything else that may be
// clicked is copied with the words; presses outside the rows do nothing.
TEST(AccountWindow, ChairmanRowsOpenWebAddressesAndCopyTheRest) {
  LocalClub service;
  ASSERT_TRUE(service.Listening()) << service.Error();
  Member chairman(service.Port());
  Fill(chairman.account.EditUser(), "Chair", "pass44");
  ASSERT_EQ(CreateNow(chairman.account, false, "01.02.2024"), club::RegisterResult::Created);
  club::TInfo14 info;
  info.Name1 = "Pavel";
  info.About = "plain words";
  info.WebSite = "https://example.org/chair";
  info.OK = "javascript:alert(1)";
  info.VK = "file:///etc/passwd";
  info.FaceBook = "a word";
  info.YouTube = "<b>bold</b>";
  ASSERT_TRUE(SaveInfoNow(chairman.account, info));

  Member m(service.Port());
  Fill(m.account.EditUser(), "Second", "pass55");
  ASSERT_EQ(CreateNow(m.account, false, "01.02.2024"), club::RegisterResult::Created);
  ReadForWindowNow(m.account);
  m.said.clear();
  TFAcc1 w(m.account, false);
  w.Redraw();
  w.PageControl1->setCurrentIndex(4);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  EXPECT_EQ(w.LabelChairmanOf->text(), Word(words::Entry::ChairmanOfClub) + " \"Quarnel\"");
  EXPECT_EQ(w.TabSheet6->Texts[Row("Name1")]->text(), "Pavel");
  // Markup typed by a member is shown as it stands.
  EXPECT_EQ(w.TabSheet6->Texts[Row("YouTube")]->textFormat(), Qt::PlainText);
  // Its tooltip too: the markup shows as the characters typed.
  QTextDocument tip;
  tip.setHtml(w.TabSheet6->Texts[Row("YouTube")]->toolTip());
  EXPECT_EQ(tip.toPlainText(), "<b>bold</b>");

  UrlRecorder browser({"http", "https", "file", "javascript"});
  QClipboard* clipboard = QGuiApplication::clipboard();
  struct Case {
    const char* field;
    int x;
    QString opened, copied;  // empty: nothing
  };
  const Case cases[] = {
      {"WebSite", 400, "https://example.org/chair", {}},
      {"WebSite", 260, "https://example.org/chair", {}},
      {"WebSite", 700, "https://example.org/chair", {}},
      {"OK", 400, {}, "javascript:alert(1)"},
      {"VK", 300, {}, "file:///etc/passwd"},
      {"FaceBook", 600, {}, "a word"},
      {"About", 400, {}, "plain words"},
      {"YouTube", 400, {}, "<b>bold</b>"},
      {"WebSite", 259, {}, {}},
      {"WebSite", 701, {}, {}},
      {"About", 120, {}, {}},
      {"Name1", 400, {}, {}},
      {"Twitter", 400, {}, {}},  // empty
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " at " + std::to_string(c.x));
    browser.urls.clear();
    m.said.clear();
    clipboard->setText("untouched");
    QTest::mouseClick(w.TabSheet6, Qt::LeftButton, {}, InRow(c.field, c.x));
    if (c.opened.isEmpty()) {
      EXPECT_TRUE(browser.urls.empty()) << browser.urls.front().toString().toStdString();
    } else {
      ASSERT_EQ(browser.urls.size(), 1u);
      EXPECT_EQ(browser.urls[0], QUrl(c.opened));
    }
    EXPECT_EQ(clipboard->text(), c.copied.isEmpty() ? QString("untouched") : c.copied);
    EXPECT_EQ(m.said, c.copied.isEmpty() ? std::vector<int>{} : std::vector<int>{333});
  }
  // Above the first row nothing reacts either.
  browser.urls.clear();
  QTest::mouseClick(w.TabSheet6, Qt::LeftButton, {}, QPoint(400, InfoSheet::kRowTop - 5));
  EXPECT_TRUE(browser.urls.empty());

  m.account.SetPlayRated(true);
  w.Redraw();
  EXPECT_EQ(w.ImageStar->ResourceName(), "AccountStarGreen");
}

// ---- Requests under way ------------------------------------------------------------

// A club that takes every connection and answers nothing until it is
// closed: the requests sent to it stay under way.
struct SilentClub {
  SilentClub() {
    server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* s = server.nextPendingConnection()) sockets.push_back(s);
    });
  }
  // Drops every connection: the requests under way fail.
  void Hang() {
    for (QTcpSocket* s : sockets) {
      if (s) s->abort();
    }
    server.close();
  }
  quint16 Port() const { return server.serverPort(); }
  QTcpServer server;
  std::vector<QPointer<QTcpSocket>> sockets;
};

// A new account's record comes as the service keeps it: its R2 is the
// record's own, not another field's number.
TEST(Account, NewAccountReadsItsRecordAsKept) {
  LocalClub service;
  ASSERT_TRUE(service.Listening()) << service.Error();
  Member m(service.Port());
  Fill(m.account.EditUser(), "Nina", "pass12");
  ASSERT_EQ(CreateNow(m.account, false, "01.02.2024"), club::RegisterResult::Created);
  ASSERT_TRUE(m.account.GameRead());
  const club::TNuvGame kept = OnService(service.Port(), "Nina", "pass12");
  EXPECT_EQ(m.account.Game().R2, kept.R2);
  EXPECT_EQ(m.account.Game().R2, "#");
  EXPECT_EQ(m.account.Game().Kon, 0);
}

// "Update info" saved, but the read-back that follows gets no answer: what
// was saved is the member's information, so a later edit builds on it.
TEST(AccountWindow, UpdateInfoSavedButNotReadBackKeepsTheSavedText) {
  LocalClub service;
  ASSERT_TRUE(service.Listening()) << service.Error();
  Member m(service.Port());
  club::TInfo14 before;
  before.Name1 = "Old";
  ASSERT_NO_FATAL_FAILURE(CreateWithInfo(m, "Rita", "pass21", before));

  TFAcc1 w(m.account, false);
  w.Redraw();
  w.show();
  bool checked = false;
  WhenShown<TFAcc2>([&](TFAcc2* f) {
    QTest::keyClicks(f->Edits[Row("Name1")], "New");
    PressKeyOn(f->ButtonOkI);
    // The save is on its way to the service; the read-back will find none.
    AccountAt(m.client, DeadPort());
    QTRY_VERIFY_WITH_TIMEOUT(!m.account.Busy(), kAccountAnswerMs);
    EXPECT_TRUE(m.said.empty());
    EXPECT_EQ(m.account.User().Info.Name1, "OldNew");
    EXPECT_EQ(f->Edits[Row("Name1")]->text(), "OldNew");
    EXPECT_FALSE(f->ButtonOkI->isEnabled());
    AccountAt(m.client, service.Port());
    // The next edit sends the saved text with its change.
    QTest::keyClicks(f->Edits[Row("About")], "more");
    PressKeyOn(f->ButtonOkI);
    QTRY_VERIFY_WITH_TIMEOUT(!m.account.Busy(), kAccountAnswerMs);
    checked = true;
    PressKeyOn(f->ButtonCancel);
  });
  PressKeyOn(w.ButtonAva1);
  ASSERT_TRUE(checked);
  SettleAccount(m.account);
  const club::TInfo14 kept = InfoOnService(service.Port(), "Rita");
  EXPECT_EQ(kept.Name1, "OldNew");
  EXPECT_EQ(kept.About, "more");
  EXPECT_EQ(w.TabSheet5->Texts[Row("Name1")]->text(), "OldNew");
}

// The account window and the personal information window closed while
// their requests are under way: the answers arrive later, with no window
// left, and only update the account.
TEST(AccountWindow, ClosedWhileItsRequestIsUnderWay) {
  LocalClub service;
  ASSERT_TRUE(service.Listening()) << service.Error();
  Member m(service.Port());
  club::TInfo14 before;
  before.Name1 = "Kept";
  ASSERT_NO_FATAL_FAILURE(CreateWithInfo(m, "Tanya", "pass31", before));

  SilentClub silent;
  ASSERT_TRUE(silent.server.isListening());
  AccountAt(m.client, silent.Port());
  {
    bool checked = false;
    auto w = std::make_unique<TFAcc1>(m.account, false);
    WhenShown<TFAcc1>([&](TFAcc1* shown) {
      EXPECT_TRUE(shown->Waiting());
      EXPECT_FALSE(shown->Button2->isEnabled());
      EXPECT_FALSE(shown->ButtonRef2->isEnabled());
      EXPECT_TRUE(shown->ButtonOk->isEnabled()) << "closing never waits";
      checked = true;
      PressKeyOn(shown->ButtonOk);
    });
    w->Open();
    ASSERT_TRUE(checked);
    EXPECT_TRUE(m.account.Busy());
  }
  // The club drops the opening reads: the account alone hears it.
  silent.Hang();
  SettleAccount(m.account);
  EXPECT_TRUE(m.account.Top10Failed());
  EXPECT_TRUE(m.said.empty());
  {
    SilentClub quiet;
    TFAcc1 w(m.account, false);
    w.Redraw();
    w.show();
    bool checked = false;
    WhenShown<TFAcc2>([&](TFAcc2* f) {
      AccountAt(m.client, quiet.Port());
      QTest::keyClicks(f->Edits[Row("Name1")], "Lost");
      ASSERT_TRUE(f->ButtonOkI->isEnabled());
      PressKeyOn(f->ButtonOkI);
      EXPECT_TRUE(m.account.Busy());
      EXPECT_FALSE(f->ButtonOkI->isEnabled()) << "the window waits";
      checked = true;
      PressKeyOn(f->ButtonCancel);
    });
    PressKeyOn(w.ButtonAva1);
    ASSERT_TRUE(checked);
    // The personal information window is gone; then the club drops the
    // request.
    quiet.Hang();
    SettleAccount(m.account);
  }
  EXPECT_EQ(m.said, std::vector<int>{272});
  EXPECT_EQ(m.account.User().Info.Name1, "Kept");
  EXPECT_EQ(m.account.State(), AccountState::LoggedIn);
  EXPECT_TRUE(m.account.Top10Failed());
}

// "Play global rating", one move, then "Exit to menu": the lost round of the
// start stands, and the account is usable at once: the lamp is yellow, the
// account window's buttons work, and slot 5 starts no rated game by itself.
TEST(RatedGame, LeftForTheMenuTheAccountIsUsableAtOnce) {
  words::ProgramWords().SetLanguage(words::LanguageEnglish);
  LocalClub service;
  ASSERT_TRUE(service.Listening()) << service.Error();
  ShownRoom room(service.Port());
  ASSERT_TRUE(room.started);
  room.CreateAndLogIn("Lena", "pw5678", "Omsk");
  ASSERT_EQ(room.p.club.Account().State(), AccountState::LoggedIn);
  room.p.messages.clear();
  room.computer.hold = true;  // the computer thinks for ever
  QuestionAnswerer player([](int id) { return id == game::msg::LeaveToMenuScoreLost ? 1 : 2; });

  WhenShown<dialogs::TFormTable>([](dialogs::TFormTable* table) {
    WhenShown<dialogs::TFAcc1>([](dialogs::TFAcc1* w) {
      QTRY_VERIFY_WITH_TIMEOUT(!w->Waiting(), kAccountAnswerMs);
      QTest::mouseClick(w->CheckBox2, Qt::LeftButton, {}, QPoint(8, w->CheckBox2->height() / 2));
      EXPECT_TRUE(w->CheckBox2->isChecked());
      PressKeyOn(w->ButtonOk);
    });
    PressKeyOn(table->CButton5);
  });
  room.p.form.MGamePCTControl()->trigger();
  game::GameController& game = room.session->Controller();
  ASSERT_TRUE(QTest::qWaitFor([&] { return game.GameMode() == game::Mode::ClubRated; }, kAccountAnswerMs));
  EXPECT_EQ(room.p.form.ImAcControl()->toolTip(), Word(words::Entry::RatedGameInPlay));
  EXPECT_TRUE(room.p.club.Account().RatedGameInProgress());

  room.p.form.MExitMClick();
  ASSERT_FALSE(game.GameActive());
  EXPECT_EQ(std::count(player.shown.begin(), player.shown.end(), game::msg::LeaveToMenuScoreLost), 1);
  EXPECT_EQ(room.p.club.Account().State(), AccountState::LoggedIn);
  EXPECT_FALSE(room.p.club.Account().RatedGameInProgress());
  EXPECT_EQ(room.p.form.ImAcControl()->toolTip(), Word(words::Entry::LoggedIn));
  const club::TNuvGame held = OnService(service.Port(), "Lena", "pw5678");
  EXPECT_EQ(held.Kon, 1);
  EXPECT_EQ(held.Won, 1);

  // The account window from the main window: everything works.
  bool checked = false;
  WhenShown<dialogs::TFAcc1>([&](dialogs::TFAcc1* w) {
    QTRY_VERIFY_WITH_TIMEOUT(!w->Waiting(), kAccountAnswerMs);
    EXPECT_EQ(w->Button2->text(), Word(words::Entry::SignOut));
    EXPECT_TRUE(w->Button2->isEnabled());
    EXPECT_TRUE(w->Button3->isEnabled());
    EXPECT_TRUE(w->ButtonRef2->isEnabled());
    EXPECT_TRUE(w->ButtonRef3->isEnabled());
    EXPECT_TRUE(w->ButtonAva1->isEnabled());
    EXPECT_FALSE(w->CheckBox2->isChecked());
    EXPECT_EQ(w->ImageStar->ResourceName(), "AccountStarYellow");
    PressKeyOn(w->Button3);  // "Save"
    EXPECT_TRUE(w->Button4->isEnabled());
    checked = true;
    PressKeyOn(w->ButtonOk);
  });
  room.p.form.ImAcClick();
  ASSERT_TRUE(checked);

  // Slot 5 opens the account window again; closed without "Play global
  // rating", nothing starts and the members window stays.
  checked = false;
  WhenShown<dialogs::TFormTable>([&](dialogs::TFormTable* table) {
    WhenShown<dialogs::TFAcc1>([](dialogs::TFAcc1* w) {
      QTRY_VERIFY_WITH_TIMEOUT(!w->Waiting(), kAccountAnswerMs);
      EXPECT_TRUE(w->CheckBox2->isEnabled());
      EXPECT_FALSE(w->CheckBox2->isChecked());
      PressKeyOn(w->ButtonOk);
    });
    PressKeyOn(table->CButton5);
    EXPECT_TRUE(table->isVisible());
    checked = true;
    PressKeyOn(table->CButtonY);
  });
  room.p.form.MGamePCTControl()->trigger();
  ASSERT_TRUE(checked);
  EXPECT_FALSE(game.GameActive());
  EXPECT_FALSE(room.p.club.Account().RatedStartPending());
  EXPECT_EQ(OnService(service.Port(), "Lena", "pw5678").Kon, 1);
}

// The service is out of reach when the rated game would start: the player
// is told, logged out, and back in the club members window.
TEST(RatedGame, FailedStartReturnsToTheMembersWindow) {
  words::ProgramWords().SetLanguage(words::LanguageEnglish);
  LocalClub service;
  ASSERT_TRUE(service.Listening()) << service.Error();
  ShownRoom room(service.Port());
  ASSERT_TRUE(room.started);
  room.CreateAndLogIn("Mila", "pw9012", "Perm");
  room.p.messages.clear();

  WhenShown<dialogs::TFormTable>([&](dialogs::TFormTable* table) {
    WhenShown<dialogs::TFAcc1>([&](dialogs::TFAcc1* w) {
      QTRY_VERIFY_WITH_TIMEOUT(!w->Waiting(), kAccountAnswerMs);
      QTest::mouseClick(w->CheckBox2, Qt::LeftButton, {}, QPoint(8, w->CheckBox2->height() / 2));
      AccountAt(room.p.club.Client(), DeadPort());
      PressKeyOn(w->ButtonOk);
    });
    PressKeyOn(table->CButton5);
  });
  bool again = false;
  room.p.form.MGamePCTControl()->trigger();
  // The members window comes back: logged out now, slot 5 is the local one.
  WhenShown<dialogs::TFormTable>(
      [&](dialogs::TFormTable* table) {
        again = true;
        EXPECT_NE(table->CButton5->text(), "Mila");
        PressKeyOn(table->CButtonY);
      },
      3000);
  EXPECT_TRUE(QTest::qWaitFor([&] { return again; }, kAccountAnswerMs));
  ASSERT_EQ(room.p.messages.size(), 1u);
  EXPECT_EQ(room.p.messages[0].first, Word(words::Entry::CouldNotConnect));
  EXPECT_EQ(room.p.club.Account().State(), AccountState::LoggedOut);
  EXPECT_EQ(room.p.form.ImAcControl()->toolTip(), Word(words::Entry::NotLoggedIn));
  EXPECT_FALSE(room.session->Controller().GameActive());
  EXPECT_EQ(OnService(service.Port(), "Mila", "pw9012").Kon, 0);
}

}  // namespace
}  // namespace quarnel::testing
