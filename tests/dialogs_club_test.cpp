// SPDX-License-Identifier: GPL-3.0-or-later
// The club windows of the local tournament and the information windows: the
// welcome dialog's checks driven by typing and clicks, the club members
// window's slots and the choice it returns, the three pages of the score and
// information window drawn and measured, and the about and dedication
// windows opening and closing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "board_view/color_scheme.h"
#include "board_view/controls/animated_picture.h"
#include "board_view/controls/styled_button.h"
#include "board_view/controls/text_fader.h"
#include "board_view/fonts.h"
#include "board_view/nuv_label.h"
#include "dialogs/club_members_view.h"
#include "dialogs/form_about.h"
#include "dialogs/form_info.h"
#include "dialogs/form_link.h"
#include "dialogs/form_papa.h"
#include "dialogs/form_pw.h"
#include "dialogs/form_table.h"
#include "dialogs/info_pages.h"
#include "dialogs/welcome_checks.h"
#include "files/club.h"
#include "files/history_logs.h"
#include "game/club_tournament.h"
#include "qt_environment.h"
#include "qt_test_helpers.h"
#include "temp_dir.h"
#include "words/qt_words.h"
#include "words/words.h"

namespace {

using quarnel::testing::SixteenFrames;

using quarnel::testing::PointAndClick;
using quarnel::testing::PressKeyOn;
using quarnel::testing::WhenShown;

using namespace quarnel;
using namespace quarnel::dialogs;
using files::ClubTable;
using files::PlayerRecord;

// A member with a name, a password and some games behind them.
PlayerRecord Member(const std::string& name, const std::string& password, int generalScore = 0) {
  // The totals agree with each other: 12 prizes, 9 penalties and 2 drawn games make 23 rounds, and
  // 2 prizes and 1 penalty make the cycle's 3. Drawn games of the cycle are not set here, so they
  // keep the value of a new record, which the score sheet test expects as "0".
  PlayerRecord r = files::NewPlayerRecord(name, password);
  r.totalRounds = 23;
  r.prizes = 12;
  r.penalties = 9;
  r.draws = 2;
  r.generalScore = generalScore;
  r.cycleRounds = 3;
  r.cyclePrizes = 2;
  r.cyclePenalties = 1;
  r.cycleScore = 1;
  return r;
}

// A club of three members; slots 4 and 5 are free.
files::ClubLog ThreeMembers() {
  // The table is indexed from 1, so a member's index is also the game mode that enters them. The
  // passwords cover three shapes: "ab" is shorter than five characters, "pw123" fills all five,
  // and "кот" takes more bytes than letters.
  files::ClubLog log;
  log.table[1] = Member("Anna", "ab", 5);
  log.table[2] = Member("Boris", "pw123", 3);
  log.table[3] = Member("Вера", "кот", 1);
  return log;
}

// Shared ground for the window tests: an English interface, colour scheme 0, one picture for every
// resource name, and a three-member club with a temporary folder for its files. GoogleTest builds
// a new fixture for each test, so a test may change the club freely.
class ClubDialogTest : public ::testing::Test {
 protected:
  // Language, colour scheme and resolver are state of the whole process, not of the fixture, so
  // each test sets them again before it shows a window.
  void SetUp() override {
    words::ProgramWords().SetLanguage(words::LanguageEnglish);
    board_view::SetActiveColorScheme(0);
    // Static, so the frames are built once for the whole run. It also lets the resolver below use
    // them without a capture, and they outlive any one test.
    static const QByteArray frames = SixteenFrames();
    board_view::SetResourceResolver([](const QString&) { return frames; });
  }
  // Runs even when an assertion has ended the test early. Without it a test that switches to
  // Russian or German would leave that language to whatever runs next.
  void TearDown() override {
    board_view::SetResourceResolver(nullptr);
    words::ProgramWords().SetLanguage(words::LanguageEnglish);
  }

  // Declaration order matters: m_club is constructed from the folder and the log, so both must
  // stand above it. Tests read and change the club through m_club.Log().
  quarnel::testing::TempDir m_dir;
  files::ClubLog m_log = ThreeMembers();
  game::ClubTournament m_club{m_dir.File("Quarnel.clb"), m_log};
};

// Types a text key by key, letters beyond ASCII included.
void Type(QWidget* widget, const QString& text) {
  // The text travels in the event itself and the key code stays unknown, so the field sees the
  // character whatever the keyboard layout. One QChar is sent at a time, so a character outside
  // the basic plane would arrive as two halves.
  for (const QChar c : text) {
    QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
}

// ---- Welcome checks without the window --------------------------------------

struct CheckCase {
  // Becomes the last part of the test's name, so it must be unique in the list and hold nothing
  // but letters, digits and underscores.
  const char* label;
  // A club slot when a member enters, or 6 for a new player.
  int gameMode;
  const char* name;
  const char* password;
  // The password typed a second time. It counts for a new player; the accepted member cases leave
  // it empty.
  const char* repeat;
  WelcomeVerdict expected;
};

// Runs the checks on plain values with no window, so a failure here points at the rules and not at
// focus or key handling.
class WelcomeCheckTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(WelcomeCheckTest, DecidesAndNamesTheMessage) {
  const CheckCase& c = GetParam();
  const files::ClubLog log = ThreeMembers();
  EXPECT_EQ(CheckTournamentEntry(log.table, {c.gameMode, c.name, c.password, c.repeat}), c.expected);
}

// A verdict holds whether the game may start, the message to show, and the field to return to. The
// dialog tests below see the same pairs on screen: a bad name puts the focus in Edit1, a bad or
// differing password in Edit2.
const WelcomeVerdict kAccepted{true, 0, WelcomeField::None};
const WelcomeVerdict kBadName{false, kIncorrectNameEntry, WelcomeField::Name};
const WelcomeVerdict kDiffer{false, kPasswordsDifferEntry, WelcomeField::Password};
const WelcomeVerdict kBadPassword{false, kIncorrectPasswordEntry, WelcomeField::Password};

// Member passwords are compared after padding to five: "abc" becomes "abc" and two blanks, which
// is not Anna's "ab" and three blanks. An empty entry for Boris becomes five blanks and fails
// against "pw123". The name is judged before the passwords, so an empty name with "abc" and "abd"
// reports the name. A free slot refuses even an empty password.
INSTANTIATE_TEST_SUITE_P(Cases, WelcomeCheckTest,
                         ::testing::Values(
                             // "ab" is kept as "ab" and three blanks: typed as "ab" it matches.
                             CheckCase{"ShortPasswordMatchesItsPaddedForm", 1, "Anna", "ab", "", kAccepted},
                             CheckCase{"TrailingBlanksAreThePadding", 1, "Anna", "ab ", "", kAccepted},
                             CheckCase{"WrongPassword", 1, "Anna", "abc", "", kBadPassword},
                             CheckCase{"EmptyPasswordIsNotAPaddedOne", 2, "Boris", "", "", kBadPassword},
                             CheckCase{"CyrillicPassword", 3, "Вера", "кот", "", kAccepted},
                             CheckCase{"EmptyNameRefusedEvenWithTheRightPassword", 1, "", "ab", "", kBadName},
                             CheckCase{"BlanksAreNoName", 6, "   ", "x", "x", kBadName},
                             CheckCase{"NewPlayerPasswordsDiffer", 6, "Dora", "abc", "abd", kDiffer},
                             CheckCase{"NameIsCheckedFirst", 6, "", "abc", "abd", kBadName},
                             CheckCase{"NewPlayerPasswordsAlike", 6, "Dora", "abc", "abc", kAccepted},
                             CheckCase{"NewPlayerWithoutPassword", 6, "Dora", "", "", kAccepted},
                             CheckCase{"FreeSlotTakesNoPassword", 4, "Ghost", "", "", kBadPassword}),
                         [](const ::testing::TestParamInfo<CheckCase>& paramInfo) {
                           return std::string(paramInfo.param.label);
                         });

// Length is counted in letters, not bytes: "пароль" takes twelve bytes in UTF-8 and is still cut
// after its fifth letter. Because of the cut, "abcdefg" and "abcde" are one and the same password
// to the club.
TEST(WelcomeChecks, PasswordIsCutAndPaddedToFive) {
  EXPECT_EQ(ClubPassword("ab"), "ab   ");
  EXPECT_EQ(ClubPassword(""), "     ");
  EXPECT_EQ(ClubPassword("abcdefg"), "abcde");
  EXPECT_EQ(ClubPassword("пароль"), "парол");
}

TEST(WelcomeChecks, InitialNameIsTheSlotsOrTheLastTyped) {
  files::ClubLog log = ThreeMembers();
  // Ten characters, the width to which the club pads names. The blanks must be gone before the
  // name reaches the edit field.
  log.table[2].name = "Boris     ";
  EXPECT_EQ(InitialName(log.table, 2, "Zed"), "Boris");
  EXPECT_EQ(InitialName(log.table, 4, "Zed"), "Zed");
  EXPECT_EQ(InitialName(log.table, 6, "Zed"), "Zed");
  // Slot 6 is the working slot of a new player. While it is empty the last typed name is offered,
  // and once it is filled its own name wins over "Zed".
  log.table[6] = files::NewPlayerRecord("Dora", "");
  EXPECT_EQ(InitialName(log.table, 6, "Zed"), "Dora");
}

// A real question mark has to pass, although "?" is the usual substitute for a letter that a code
// page lacks; a check that merely looked for "?" after conversion would refuse "a?b". Empty text
// passes here too, since refusing an empty name is the business of the entry check.
TEST(WelcomeChecks, OnlyTextTheClubFileKeepsIsStorable) {
  EXPECT_TRUE(StorableInClubFile("Bob"));
  EXPECT_TRUE(StorableInClubFile("Вера Ёж"));
  EXPECT_TRUE(StorableInClubFile("a?b"));
  EXPECT_TRUE(StorableInClubFile(""));
  EXPECT_FALSE(StorableInClubFile("H\xC3\xA9l\xC3\xA8ne"));  // not in Windows-1251
  EXPECT_FALSE(StorableInClubFile("\xF0\x9F\x98\x80"));
}

// ---- The welcome dialog ------------------------------------------------------

TEST_F(ClubDialogTest, MemberGivesOnlyThePassword) {
  TFormPw form(m_club);
  // The mode is set before the window is shown. Mode 2 fills in Boris's name and leaves the
  // password as the one field open for typing.
  form.SetGameMode(2);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_EQ(form.windowTitle(), "Welcome!");
  EXPECT_EQ(form.height(), 175);
  EXPECT_EQ(form.Edit1->text(), "Boris");
  EXPECT_FALSE(form.Edit1->isEnabled());
  EXPECT_TRUE(form.Edit2->isEnabled());
  EXPECT_FALSE(form.Edit3->isEnabled());
  EXPECT_EQ(form.focusWidget(), form.Edit2);
  EXPECT_EQ(form.Label2->text(), "Enter your password:");
  EXPECT_FALSE(form.Label4->isVisible());

  // Four of the five characters: padded, they give "pw12" and a blank, which is not "pw123", so Ok
  // is refused and the window stays open.
  QTest::keyClicks(form.Edit2, "pw12");
  EXPECT_EQ(form.Edit2->displayText(), "####") << "each typed character shows as #";
  PointAndClick(form.CButton1);
  EXPECT_TRUE(form.isVisible());
  EXPECT_TRUE(form.Label4->isVisible());
  EXPECT_EQ(form.Label4->text(), "The incorrect password!");
  EXPECT_EQ(form.focusWidget(), form.Edit2);
  EXPECT_FALSE(form.StartConfirmed());

  // The refusal left "pw12" in the field, so the typing goes on from there: "3" completes the
  // password and "xyz" is dropped at the limit of five.
  QTest::keyClicks(form.Edit2, "3xyz");  // the field takes five characters
  EXPECT_EQ(form.Edit2->text(), "pw123");
  QTest::keyClick(form.Edit2, Qt::Key_Return);  // Enter acts as Ok
  EXPECT_FALSE(form.isVisible());
  EXPECT_TRUE(form.StartConfirmed());
  EXPECT_EQ(form.OwnName(), "Boris");
  EXPECT_EQ(form.OpponentName(), "Computer");
  EXPECT_EQ(form.LastPlayerName(), "Boris");
  EXPECT_TRUE(m_club.Log().table[6].IsEmpty()) << "a member is not entered again";
  EXPECT_FALSE(form.ConfirmedNewPlayer()) << "a member is no new player";
}

TEST_F(ClubDialogTest, NewPlayerNameAndPasswordsAreChecked) {
  TFormPw form(m_club);
  // Slot 6 is empty in this club, so the last player's name is what the name field starts with.
  form.SetLastPlayerName("Zed");
  form.SetGameMode(6);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_TRUE(form.Edit1->isEnabled());
  EXPECT_TRUE(form.Edit3->isEnabled());
  EXPECT_EQ(form.focusWidget(), form.Edit1);
  EXPECT_EQ(form.Edit1->text(), "Zed");

  // 1. No name.
  form.Edit1->clear();
  // The two passwords are alike on purpose, so the missing name is the one thing that can be
  // refused.
  QTest::keyClicks(form.Edit2, "abc");
  QTest::keyClicks(form.Edit3, "abc");
  PointAndClick(form.CButton1);
  EXPECT_EQ(form.Label4->text(), "Incorrect name!");
  EXPECT_TRUE(form.Label4->isVisible());
  EXPECT_EQ(form.focusWidget(), form.Edit1);

  // 2. Passwords that differ.
  QTest::keyClicks(form.Edit1, "Vasilisa the Wise and Brave");
  // Two limits act one after the other: the field stops at twenty characters, and the club keeps
  // ten of them, which is why the confirmed name further down is "Vasilisa t".
  EXPECT_EQ(form.Edit1->text(), "Vasilisa the Wise an") << "twenty characters typed at most";
  // Backspace and "d" turn the repeated "abc" into "abd". Both password fields keep their text
  // after a refusal, so the later steps edit what is there instead of typing it anew.
  QTest::keyClick(form.Edit3, Qt::Key_Backspace);
  QTest::keyClicks(form.Edit3, "d");
  PointAndClick(form.CButton1);
  EXPECT_EQ(form.Label4->text(), "Passwords do not coincide!");
  EXPECT_EQ(form.focusWidget(), form.Edit2);
  EXPECT_TRUE(m_club.Log().table[6].IsEmpty()) << "nothing is stored on a refusal";
  EXPECT_FALSE(form.ConfirmedNewPlayer()) << "nothing is reported on a refusal";

  // 3. Alike: the dialog reports the new player as the club keeps them,
  // and entered so they wait in the working slot.
  QTest::keyClick(form.Edit3, Qt::Key_Backspace);
  QTest::keyClicks(form.Edit3, "c");
  PointAndClick(form.CButton1);
  EXPECT_FALSE(form.isVisible());
  ASSERT_TRUE(form.StartConfirmed());
  EXPECT_EQ(form.OwnName(), "Vasilisa t");
  ASSERT_TRUE(form.ConfirmedNewPlayer());
  EXPECT_EQ(*form.ConfirmedNewPlayer(), (TFormPw::NewPlayer{"Vasilisa t", "abc"}));
  EXPECT_TRUE(m_club.Log().table[6].IsEmpty()) << "the dialog changes no club";
  // Storing the player is the caller's step. The dialog reports the password as typed, "abc", and
  // the club pads it to five when it enters the record.
  m_club.EnterNewPlayer(form.ConfirmedNewPlayer()->name, form.ConfirmedNewPlayer()->password);
  const PlayerRecord& slot6 = m_club.Log().table[6];
  EXPECT_EQ(slot6.name, "Vasilisa t");
  EXPECT_EQ(slot6.password, "abc  ");
  EXPECT_EQ(slot6.totalRounds, 0);
  EXPECT_EQ(slot6.rating, 1200);
  EXPECT_EQ(form.LastPlayerName(), "Vasilisa t");
}

TEST_F(ClubDialogTest, WelcomeRefusesCharactersTheClubFileCannotKeep) {
  TFormPw form(m_club);
  form.SetGameMode(6);
  form.show();
  form.Edit1->clear();
  // Refusal works letter by letter: the accented Latin letters are dropped and the rest stays,
  // including the Cyrillic "Ё", which Windows-1251 does hold.
  Type(form.Edit1, QString::fromUtf8("Hélène Ёлка"));
  EXPECT_EQ(form.Edit1->text(), QString::fromUtf8("Hlne Ёлка"));
  Type(form.Edit2, QString::fromUtf8("é1"));
  EXPECT_EQ(form.Edit2->text(), "1");
}

TEST_F(ClubDialogTest, DisarmedOkAndCancelStartNothing) {
  TFormPw form(m_club);
  form.SetGameMode(1);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  // Anna's right password, so the disarmed button is the one thing left that can keep the
  // tournament from starting.
  QTest::keyClicks(form.Edit2, "ab");
  form.CButton1->click();  // no pointer move or key armed it
  EXPECT_TRUE(form.isVisible());
  EXPECT_FALSE(form.StartConfirmed());

  // AskTournament blocks until the dialog closes, so the handler that closes it must be queued
  // first. In the other order the test would hang.
  WhenShown<TFormPw>([](TFormPw* pw) { PointAndClick(pw->CButton2); });
  EXPECT_FALSE(form.AskTournament(1));
  WhenShown<TFormPw>([](TFormPw* pw) { QTest::keyClick(pw, Qt::Key_Escape); });
  EXPECT_FALSE(form.AskTournament(6));
  EXPECT_TRUE(m_club.Log().table[6].IsEmpty());
}

TEST_F(ClubDialogTest, EveryShowStartsAfresh) {
  // One dialog object is asked twice. The first round is accepted, so it leaves a password and a
  // confirmation behind, and the second round, for another member, must show neither.
  TFormPw form(m_club);
  WhenShown<TFormPw>([](TFormPw* pw) {
    QTest::keyClicks(pw->Edit2, "ab");
    QTest::keyClick(pw->Edit2, Qt::Key_Return);
  });
  EXPECT_TRUE(form.AskTournament(1));
  WhenShown<TFormPw>([](TFormPw* pw) {
    EXPECT_TRUE(pw->Edit2->text().isEmpty());
    EXPECT_FALSE(pw->Label4->isVisible());
    EXPECT_FALSE(pw->StartConfirmed());
    EXPECT_EQ(pw->Edit1->text(), "Вера");
    PointAndClick(pw->CButton2);
  });
  EXPECT_FALSE(form.AskTournament(3));
}

// ---- The club members window -------------------------------------------------

TEST(ClubMembersViewTest, NamesAndFreeSlots) {
  files::ClubLog log = ThreeMembers();
  log.table[1].name = "Anna      ";
  const auto view = ClubMembersView(log.table);
  EXPECT_EQ(view[0], (MemberButtonView{"Anna", true}));
  EXPECT_EQ(view[2], (MemberButtonView{"Вера", true}));
  EXPECT_EQ(view[3], (MemberButtonView{"Freey", false}));
  EXPECT_EQ(view[4], (MemberButtonView{"Freey", false}));
}

// Adds the three windows that work together. The welcome and information windows stand above
// m_table because it is constructed with them, and being declared first they are also destroyed
// after it.
class ClubTableTest : public ClubDialogTest {
 protected:
  TFormPw m_welcome{m_club};
  TFormInfo m_info;
  TFormTable m_table{m_club, m_welcome, m_info};
  void SetUp() override {
    ClubDialogTest::SetUp();
    // The information window gets the address of the log inside m_club, so a score sheet shows the
    // same records that the members window lists.
    m_info.SetClub(&m_club.Log());
    // Side by side, so the pointer over one window is not over another.
    m_table.move(0, 0);
    m_welcome.move(600, 0);
    m_info.move(0, 400);
  }
};

TEST_F(ClubTableTest, ShowsMembersAndFreeSlots) {
  // Changed after the window was constructed and before it is shown, so the buttons have to take
  // their texts from the club as it stands at the show. Slot 4 stays free between two members: the
  // list may have gaps.
  m_club.Log().table[5] = Member("Eve", "e");
  m_table.show();
  EXPECT_EQ(m_table.windowTitle(), "The members of club");
  const QStringList names = {"Anna", "Boris", "Вера", "Freey", "Eve"};
  for (int i = 0; i < 5; ++i) {
    const auto* slot = m_table.SlotButtons()[static_cast<std::size_t>(i)];
    const auto* info = m_table.InfoButtons()[static_cast<std::size_t>(i)];
    EXPECT_EQ(slot->text(), names[i]) << i;
    EXPECT_EQ(slot->isEnabled(), i != 3) << i;
    EXPECT_EQ(info->isEnabled(), i != 3) << i;
    EXPECT_EQ(info->text(), "?");
  }
  EXPECT_EQ(m_table.CButtonX->text(), "New player");
  EXPECT_TRUE(m_table.CButtonX->isEnabled()) << "a new player may push the fifth out";
  EXPECT_EQ(m_table.CButtonY->text(), "Cancel");
}

TEST_F(ClubTableTest, MemberSlotReturnsItsModeOnceThePasswordIsRight) {
  // Two modal windows open one inside the other. The outer handler runs within Choose, and it
  // queues the inner one before pressing the slot button, because that press opens the welcome
  // dialog and does not return until it closes.
  WhenShown<TFormTable>([](TFormTable* table) {
    WhenShown<TFormPw>([](TFormPw* pw) {
      EXPECT_EQ(pw->Edit1->text(), "Boris");
      QTest::keyClicks(pw->Edit2, "pw123");
      PointAndClick(pw->CButton1);
    });
    PressKeyOn(table->CButton2);
  });
  EXPECT_EQ(m_table.Choose(), std::optional<int>(2));
  EXPECT_TRUE(m_welcome.StartConfirmed());
  EXPECT_EQ(m_welcome.OwnName(), "Boris");
}

// Choosing 6 does not enter the player. Name and password wait in the welcome dialog, and the
// caller takes them from there.
TEST_F(ClubTableTest, NewPlayerReturnsSix) {
  WhenShown<TFormTable>([](TFormTable* table) {
    WhenShown<TFormPw>([](TFormPw* pw) {
      pw->Edit1->clear();
      QTest::keyClicks(pw->Edit1, "Dora");
      QTest::keyClicks(pw->Edit2, "d");
      QTest::keyClicks(pw->Edit3, "d");
      PointAndClick(pw->CButton1);
    });
    PressKeyOn(table->CButtonX);
  });
  EXPECT_EQ(m_table.Choose(), std::optional<int>(6));
  ASSERT_TRUE(m_welcome.ConfirmedNewPlayer());
  EXPECT_EQ(m_welcome.ConfirmedNewPlayer()->name, "Dora");
}

TEST_F(ClubTableTest, CancelledWelcomeKeepsTheWindowOpen) {
  WhenShown<TFormTable>([](TFormTable* members) {
    WhenShown<TFormPw>([members](TFormPw* pw) {
      PointAndClick(pw->CButton2);
      // Back in the members window: a free slot does nothing, Cancel closes.
      QTimer::singleShot(0, [members] {
        EXPECT_TRUE(members->isVisible());
        // Arming rules out the other reason for a click to be ignored, so what holds here is that
        // the button of a free slot is disabled.
        members->CButton4->SetArmed(true);
        members->CButton4->click();
        EXPECT_TRUE(members->isVisible());
        PointAndClick(members->CButtonY);
      });
    });
    PressKeyOn(members->CButton1);
  });
  EXPECT_EQ(m_table.Choose(), std::nullopt);
  // The mode of the slot last pressed remains after a cancel. Whether a game was chosen is told by
  // the empty result of Choose, not by GameMode.
  EXPECT_EQ(m_table.GameMode(), 1);
  EXPECT_FALSE(m_welcome.StartConfirmed());
}

TEST_F(ClubTableTest, QuestionMarkShowsTheMembersScoreSheet) {
  // CButtonC is the "?" of the third slot, hence player 3. Two Esc keys are needed: the first
  // closes the score sheet, and the second, sent by a timer once that window is gone, closes the
  // members window.
  WhenShown<TFormTable>([this](TFormTable* table) {
    WhenShown<TFormInfo>([this](TFormInfo* info) {
      EXPECT_EQ(info, &m_info);
      EXPECT_EQ(m_info.Page(), InfoPage::ScoreSheet);
      EXPECT_EQ(m_info.ScorePlayer(), 3);
      EXPECT_EQ(info->windowTitle(), "Information about the player Вера");
      QTest::keyClick(info, Qt::Key_Escape);
      QTimer::singleShot(0, [this] { QTest::keyClick(&m_table, Qt::Key_Escape); });
    });
    PressKeyOn(table->CButtonC);
  });
  EXPECT_EQ(m_table.Choose(), std::nullopt);
}

// ---- The information window --------------------------------------------------

// Whether a pixel belongs to the table text of colour scheme 0: blue well
// above green and red, which the green-to-white background and the grey grid
// never are.
bool IsTextPixel(const QColor& c) { return c.blue() > c.green() + 40 && c.blue() > c.red() + 40; }

// The rightmost text pixel of table line j (1-10) right of the column line,
// or -1 when the line holds none there.
int RightmostText(const QImage& table, int line, int fromX = 361) {
  // Scans from the right, so the first hit is the answer. It starts one column inside the edge to
  // leave out the frame.
  for (int x = kInfoTableWidth - 2; x >= fromX; --x) {
    for (int y = 25 * line - 23; y < 25 * line; ++y) {
      if (IsTextPixel(table.pixelColor(x, y))) return x;
    }
  }
  return -1;
}

// Starts at column 1, past the left frame, so text left of the column line counts as well.
bool LineHasText(const QImage& table, int line) { return RightmostText(table, line, 1) >= 0; }

files::NetLog ThreeNetGames() {
  files::NetLog log;
  // Names are padded to ten characters as in the club file. The first two numbers form the score,
  // so the second game reads "0:12"; being wider than "3:1", it puts the right alignment to the
  // test.
  log.entries[0] = {"21.10.2023", "Anna      ", "Piotr     ", 3, 1, 5};
  log.entries[1] = {"20.10.2023", "Anna      ", "Ivan      ", 0, 12, 13};
  log.entries[2] = {"01.09.2023", "Anna      ", "Li        ", 7, 0, 7};
  return log;
}

struct PageCase {
  InfoPage page;
  const char* caption;
  int clientHeight;
  int tableTop;
  int buttonTop;
  QPoint animation;
  // In points. The test converts it to pixels before comparing it with the label's font.
  int titleSize;
  int titleTop;
  int titleWidth;
  bool secondTitle;
};

// ClubDialogTest is already a GoogleTest fixture, so the parameter comes in through
// WithParamInterface. TestWithParam would bring in a second Test base and make the class
// ambiguous.
class InfoPageLayoutTest : public ClubDialogTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(InfoPageLayoutTest, PlacesTheControls) {
  const PageCase& c = GetParam();
  TFormInfo form;
  form.SetClub(&m_club.Log());
  // Page and player are chosen before the show, and the caption, sizes and positions are then read
  // from the visible window.
  form.SetInfoPage(c.page);
  form.SetScorePlayer(1);
  form.show();
  EXPECT_EQ(form.windowTitle(), c.caption);
  EXPECT_EQ(form.size(), QSize(kInfoClientWidth, c.clientHeight));
  EXPECT_EQ(form.Image1->geometry(), QRect(5, c.tableTop, 450, 250));
  EXPECT_EQ(form.CButton1->y(), c.buttonTop);
  EXPECT_EQ(form.CButton1->text(), "Ok");
  EXPECT_EQ(form.RxGIFAn1->pos(), c.animation);
  EXPECT_EQ(form.NuvLabel1->font().pixelSize(), board_view::PointsToPixels(c.titleSize));
  EXPECT_EQ(form.NuvLabel1->y(), c.titleTop);
  EXPECT_EQ(form.NuvLabel1->width(), c.titleWidth);
  EXPECT_EQ(form.NuvLabel2->isVisible(), c.secondTitle);
  EXPECT_EQ(form.TablePicture().size(), QSize(450, 250));
}

// The title's width follows the animation, ending ten pixels short of its left edge: 330 gives
// 320, 360 gives 350 and 345 gives 335. A change to one number needs the other changed too.
INSTANTIATE_TEST_SUITE_P(
    Pages, InfoPageLayoutTest,
    ::testing::Values(
        PageCase{InfoPage::Champions, "Champions", 450, 140, 405, {330, 5}, 30, 40, 320, false},
        PageCase{InfoPage::NetworkGames, "History of network games", 480, 170, 435, {360, 5}, 28, 20, 350, true},
        PageCase{
            InfoPage::ScoreSheet, "Information about the player Anna", 390, 80, 350, {345, 5}, 24, 16, 335, false}),
    [](const ::testing::TestParamInfo<PageCase>& paramInfo) {
      return "Page" + std::to_string(int(paramInfo.param.page));
    });

TEST_F(ClubDialogTest, ChampionScoresEndAtTheSameColumn) {
  files::ClubLog& log = m_club.Log();
  // Scores of one to four characters, two of them negative. Left-aligned text would end at plainly
  // different columns.
  const std::pair<const char*, int> champions[] = {
      {"Anna", 1234}, {"Boris", 56}, {"Вера", 7}, {"Dora", -3}, {"Eve", -120}};
  for (int place = 1; place <= 5; ++place) {
    // Scores are kept as text padded on the left to seven characters. The layout has to strip
    // this: it is expected to hold "1234" without blanks.
    log.champions[place] = {champions[place - 1].first, files::PadLeft(std::to_string(champions[place - 1].second), 7)};
  }
  TFormInfo form;
  form.SetClub(&log);
  form.SetInfoPage(InfoPage::Champions);
  form.show();
  const QImage table = form.TablePicture();
  // Both start at the far end of their range, so the first line measured replaces them.
  int least = kInfoTableWidth, most = 0;
  for (int line = 1; line <= 5; ++line) {
    const int right = RightmostText(table, line);
    ASSERT_GE(right, 0) << "line " << line;
    least = std::min(least, right);
    most = std::max(most, right);
  }
  // The main pass ends one pixel right of x = 445; glyphs keep a pixel or two
  // of their own margin.
  EXPECT_LE(most - least, 2);
  // Equal ends alone would also pass if the whole column had moved, so the place itself is checked
  // as well.
  EXPECT_GE(least, 441);
  EXPECT_LE(most, 446);
  // Free places show their number only.
  for (int line = 6; line <= 10; ++line) EXPECT_EQ(RightmostText(table, line), -1) << line;
  EXPECT_TRUE(LineHasText(table, 10));
  const auto& texts = form.Layout().texts;
  EXPECT_NE(std::find(texts.begin(), texts.end(), InfoText{1, 445, 2, "1234", true}), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), InfoText{4, 35, 77, "Dora", false}), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), InfoText{10, 5, 227, "10.", false}), texts.end());
}

TEST_F(ClubDialogTest, TableFrameAndGrid) {
  TFormInfo form;
  form.SetInfoPage(InfoPage::NetworkGames);
  form.show();
  const QImage table = form.TablePicture();
  // Dark on the left and top, light on the right and bottom: the table looks sunken.
  EXPECT_EQ(table.pixelColor(0, 100), QColor(10, 10, 10));
  EXPECT_EQ(table.pixelColor(200, 0), QColor(10, 10, 10));
  EXPECT_EQ(table.pixelColor(449, 100), QColor(200, 200, 200));
  EXPECT_EQ(table.pixelColor(200, 249), QColor(200, 200, 200));
  for (int y : {25, 125, 225}) EXPECT_EQ(table.pixelColor(200, y), QColor(100, 100, 100)) << y;
  // Row 12 is the middle of the first line, away from the horizontal grid, so a grey pixel here
  // can come from nothing but a column line.
  for (int x : {90, 360}) EXPECT_EQ(table.pixelColor(x, 12), QColor(100, 100, 100)) << x;
  EXPECT_NE(table.pixelColor(200, 12), QColor(100, 100, 100));

  // The window is closed before the page changes, so the next show draws the table again for the
  // new page.
  form.close();
  form.SetInfoPage(InfoPage::ScoreSheet);
  form.show();
  EXPECT_NE(form.TablePicture().pixelColor(90, 12), QColor(100, 100, 100)) << "one column line on page 3";
  EXPECT_EQ(form.TablePicture().pixelColor(360, 12), QColor(100, 100, 100));
}

TEST_F(ClubDialogTest, NetworkHistoryLeavesLinesOfMissingGamesEmpty) {
  TFormInfo form;
  form.SetNetLog(ThreeNetGames());
  form.SetInfoPage(InfoPage::NetworkGames);
  form.show();
  const QImage table = form.TablePicture();
  for (int line = 1; line <= 3; ++line) EXPECT_TRUE(LineHasText(table, line)) << line;
  for (int line = 4; line <= 10; ++line) EXPECT_FALSE(LineHasText(table, line)) << line;
  const auto& texts = form.Layout().texts;
  // Three texts for each of the three games: date, names and score. Missing games add none, and
  // the indices used below rely on this count.
  ASSERT_EQ(texts.size(), 9u);
  EXPECT_EQ(texts[0], (InfoText{1, 5, 4, "21.10.2023", false}));
  // The first name loses its padding so that the slash follows closely; the second keeps its
  // blanks up to ten characters.
  EXPECT_EQ(texts[1].text, "Anna / Piotr     ");
  EXPECT_EQ(texts[1].x, 95);
  // Index 5 is the third text of the second game, 3 * 1 + 2.
  EXPECT_EQ(texts[5], (InfoText{2, 445, 29, "0:12", true}));
  // Right-aligned scores end together.
  const int first = RightmostText(table, 1), second = RightmostText(table, 2);
  EXPECT_LE(std::abs(first - second), 2);
  EXPECT_GE(std::min(first, second), 441);
}

TEST_F(ClubDialogTest, NetworkPageReloadsTheHistoryFile) {
  const std::string path = m_dir.File("Quarnel.net");
  // The result tests as false when the file was written.
  ASSERT_FALSE(files::SaveNetLog(ThreeNetGames(), path));
  TFormInfo form;
  form.SetNetLogPath(path);
  // No log was handed to this window, so nine texts prove that showing the page read the file.
  WhenShown<TFormInfo>([](TFormInfo* info) {
    EXPECT_EQ(info->Layout().texts.size(), 9u);
    QTest::keyClick(info, Qt::Key_Escape);
  });
  form.ShowPage(InfoPage::NetworkGames);
  const files::NetLog stored = *files::ReadNetLog(path);
  EXPECT_EQ(form.NetLog(), stored);

  // A damaged file keeps what was read before and says so.
  m_dir.Write("Quarnel.net", "damaged\r\n");
  // A failed reload opens a message window that blocks, so its handler is queued beforehand. The
  // message names the file without its folder.
  WhenShown<TFormLink>([](TFormLink* link) {
    EXPECT_EQ(link->Label1->text(), "The file is incorrect or is absent: Quarnel.net");
    link->accept();
  });
  form.ReloadNetLog();
  EXPECT_EQ(form.NetLog(), stored);
}

TEST_F(ClubDialogTest, ScoreSheetShowsTheTenTotals) {
  TFormInfo form;
  form.SetClub(&m_club.Log());
  form.SetInfoPage(InfoPage::ScoreSheet);
  form.SetScorePlayer(1);
  form.show();
  EXPECT_EQ(form.NuvLabel1->Caption(), "Anna");
  const auto& texts = form.Layout().texts;
  // Ten pairs, each label followed by its value: line j has its label at 2 * (j - 1) and its value
  // one further.
  ASSERT_EQ(texts.size(), 20u);
  const char* labels[] = {
      "In total rounds:",        "In total of prizes:", "In total of penalties:", "In total of drawn games:",
      "General score:",          "Rounds in a cycle:",  "Prizes in a cycle:",     "Penalties in a cycle:",
      "Drawn games in a cycle:", "Score in a cycle:"};
  // Anna's figures in the order of the labels: 5 is her general score from ThreeMembers, the rest
  // comes from Member.
  const char* values[] = {"23", "12", "9", "2", "5", "3", "2", "1", "0", "1"};
  for (int j = 1; j <= 10; ++j) {
    const std::size_t i = static_cast<std::size_t>(2 * (j - 1));
    EXPECT_EQ(texts[i], (InfoText{j, 5, 25 * j - 23, labels[j - 1], false}));
    EXPECT_EQ(texts[i + 1], (InfoText{j, 445, 25 * j - 23, values[j - 1], true}));
  }
  const QImage table = form.TablePicture();
  int least = kInfoTableWidth, most = 0;
  for (int line = 1; line <= 10; ++line) {
    const int right = RightmostText(table, line);
    ASSERT_GE(right, 0) << line;
    least = std::min(least, right);
    most = std::max(most, right);
  }
  EXPECT_LE(most - least, 2);
}

TEST_F(ClubDialogTest, TextFadesDownTheTable) {
  EXPECT_EQ(InfoShadowColor(0), (board_view::Rgb{0, 0, 250}));
  EXPECT_EQ(InfoShadowColor(1), (board_view::Rgb{250, 0, 0}));
  EXPECT_EQ(InfoLineColor(0, 1), (board_view::Rgb{95, 95, 250}));
  EXPECT_EQ(InfoLineColor(0, 10), (board_view::Rgb{50, 50, 205}));
  EXPECT_EQ(InfoLineColor(1, 4), (board_view::Rgb{235, 80, 80}));
}

struct NameCase {
  const char* name;
  // Size in points and the top of the title. A smaller font starts lower, which keeps the name at
  // about the same height beside the animation.
  NameFont font;
};

class NameFontTest : public ClubDialogTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(NameFontTest, ShrinksWithTheNamesLength) {
  const NameCase& c = GetParam();
  // The rule is checked by itself first and then through the window, so a failure tells whether
  // the choice of font or its use is wrong.
  EXPECT_EQ(PlayerNameFont(c.name), c.font);
  m_club.Log().table[2].name = c.name;
  TFormInfo form;
  form.SetClub(&m_club.Log());
  form.SetInfoPage(InfoPage::ScoreSheet);
  form.SetScorePlayer(2);
  form.show();
  EXPECT_EQ(form.NuvLabel1->font().pixelSize(), board_view::PointsToPixels(c.font.size));
  EXPECT_EQ(form.NuvLabel1->y(), c.font.top);
}

// The step from 24 to 20 points lies between seven and eight characters. Trailing blanks count, so
// "Ekaterina " is ten. Letters are counted and not bytes: the Cyrillic name has ten characters in
// nineteen bytes and still gets 20 points.
INSTANTIATE_TEST_SUITE_P(Lengths, NameFontTest,
                         ::testing::Values(NameCase{"Anna", {24, 16}}, NameCase{"Ekaterina ", {20, 21}},
                                           NameCase{"Seven L", {24, 16}}, NameCase{"Eight Le", {20, 21}},
                                           NameCase{"Eleven Lett", {16, 25}}, NameCase{"Fourteen Lette", {14, 27}},
                                           NameCase{"Seventeen Letters", {12, 28}}, NameCase{"Десять бук", {20, 21}}),
                         [](const ::testing::TestParamInfo<NameCase>& paramInfo) {
                           // The names hold blanks and Cyrillic letters, which a test name may
                           // not, so the index stands in for them.
                           return std::to_string(paramInfo.index);
                         });

TEST_F(ClubDialogTest, ClubAccountSheetKeepsTheLargeFont) {
  // Sheet 10 takes its heading from the club nick and not from the record's name "x". The nick has
  // seventeen characters, which would bring a member's name down to 12 points, yet the size stays
  // at 24.
  m_club.Log().table[10] = Member("x", "");
  TFormInfo form;
  form.SetClub(&m_club.Log());
  form.SetClubNick("SeventeenLetters!");
  form.SetInfoPage(InfoPage::ScoreSheet);
  form.SetScorePlayer(10);
  form.show();
  EXPECT_EQ(form.windowTitle(), "Information about the player SeventeenLetters!");
  EXPECT_EQ(form.NuvLabel1->font().pixelSize(), board_view::PointsToPixels(24));
}

TEST_F(ClubDialogTest, PageAnimations) {
  TFormInfo form;
  form.SetInfoPage(InfoPage::Champions);
  form.show();
  EXPECT_EQ(form.RxGIFAn1->ResourceName(), "GSafeMBg");
  // The champions' picture plays and comes to rest on frame 10, so the test waits for the stop
  // before reading the frame. The next page stands on frame 10 from the start, and the score
  // sheet's picture keeps running.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form.RxGIFAn1->IsAnimating(); }, 3000));
  EXPECT_EQ(form.RxGIFAn1->Frame(), 10);
  form.close();

  form.SetInfoPage(InfoPage::NetworkGames);
  form.show();
  EXPECT_EQ(form.RxGIFAn1->ResourceName(), "GRose");
  EXPECT_FALSE(form.RxGIFAn1->IsAnimating());
  EXPECT_EQ(form.RxGIFAn1->Frame(), 10);
  form.close();

  form.SetInfoPage(InfoPage::ScoreSheet);
  form.show();
  EXPECT_EQ(form.RxGIFAn1->ResourceName(), "GInfo");
  QSignalSpy frames(form.RxGIFAn1, &board_view::AnimatedPicture::FrameChanged);
  // Twenty changes are more than the sixteen frames, so the picture must have begun again.
  ASSERT_TRUE(QTest::qWaitFor([&] { return frames.count() >= 20; }, 3000)) << "runs on past the last frame";
}

TEST_F(ClubDialogTest, InfoWindowClosesByEscOrArmedOk) {
  TFormInfo form;
  WhenShown<TFormInfo>([](TFormInfo* window) {
    window->CButton1->click();  // disarmed
    EXPECT_TRUE(window->isVisible());
    PointAndClick(window->CButton1);
  });
  // Returns once the handler has closed the window. The same window object is then shown again
  // with another page, so closing must leave it fit for use.
  form.ShowPage(InfoPage::ScoreSheet, 1);
  EXPECT_TRUE(form.RxGIFAn1->IsEmpty()) << "closing clears the animation";
  WhenShown<TFormInfo>([](TFormInfo* info) { QTest::keyClick(info, Qt::Key_Escape); });
  form.ShowPage(InfoPage::Champions);
  EXPECT_FALSE(form.isVisible());
}

// ---- About and dedication -----------------------------------------------------

TEST_F(ClubDialogTest, AboutWindowFadesItsLinesAndCloses) {
  TFormAbout form;
  WhenShown<TFormAbout>([](TFormAbout* about) {
    EXPECT_EQ(about->windowTitle(), "About");
    EXPECT_EQ(about->size(), QSize(500, 350));
    EXPECT_TRUE(about->RxGIFAn1->IsAnimating());
    EXPECT_TRUE(about->RxGIFAn2->IsAnimating());
    // The text does not have to be running at the moment the window appears, so the test gives it
    // up to two seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return about->TextFader1->IsRunning(); }, 2000));
    EXPECT_EQ(about->TextFader1->Lines(), AboutFaderLines());
    EXPECT_EQ(about->CButton1->geometry(), QRect(215, 286, 250, 31));
    about->CButton1->click();  // disarmed
    EXPECT_TRUE(about->isVisible());
    PointAndClick(about->CButton1);
  });
  form.exec();
  // The form outlives its own closing, so its parts can still be asked whether they have stopped,
  // and it can be run a second time.
  EXPECT_FALSE(form.TextFader1->IsRunning());
  EXPECT_FALSE(form.RxGIFAn1->IsAnimating());

  WhenShown<TFormAbout>([](TFormAbout* about) { QTest::keyClick(about, Qt::Key_Escape); });
  form.exec();
  EXPECT_FALSE(form.isVisible());
}

TEST_F(ClubDialogTest, AboutLinesFollowTheLanguage) {
  words::ProgramWords().SetLanguage(words::LanguageRussian);
  // The lines are put together at the call, in the language set just before.
  const QStringList lines = AboutFaderLines();
  ASSERT_EQ(lines.size(), 9);
  EXPECT_EQ(lines[0], "V 4.0");
  EXPECT_EQ(lines[1], Word(words::Entry::ReleaseDate));
  // The line above compares with the word table itself; this literal proves that the Russian text
  // was really the one chosen.
  EXPECT_EQ(lines[1], QString::fromUtf8("21 Октября, 2023"));
  EXPECT_EQ(lines[2], Word(words::Entry::Platform));
  EXPECT_TRUE(lines[3].isEmpty());
  EXPECT_EQ(lines[4], Word(words::Entry::ThanksTo));
  EXPECT_EQ(lines[6], Word(words::Entry::AuthorLabel));
  EXPECT_EQ(lines[7], Word(words::Entry::AuthorName));
  EXPECT_TRUE(lines[8].isEmpty());
}

TEST_F(ClubDialogTest, DedicationWindowOpensAndCloses) {
  WhenShown<TFormPapa>([](TFormPapa* papa) {
    EXPECT_EQ(papa->windowTitle(), "Dedication");
    EXPECT_EQ(papa->size(), QSize(360, 500));
    EXPECT_EQ(papa->Label1->text(), Word(words::Entry::DedicationText));
    EXPECT_TRUE(papa->Label1->text().contains('\n'));
    EXPECT_EQ(papa->Label1->font(), board_view::FontByHeight(board_view::FontFace::Comic, 24));
    EXPECT_EQ(papa->Label1->geometry(), QRect(5, 410, 350, 77));
    // Positions and names are matched by index with Figures(), from left to right. The outer
    // figures share one picture and stand lowest, and the middle one stands highest.
    const QPoint places[] = {{40, 230}, {84, 222}, {154, 210}, {237, 222}, {294, 230}};
    const char* names[] = {"GifMama070", "GifMama100", "GifMama130", "GifMama100", "GifMama070"};
    for (std::size_t i = 0; i < 5; ++i) {
      EXPECT_EQ(papa->Figures()[i]->pos(), places[i]);
      EXPECT_EQ(papa->Figures()[i]->ResourceName(), names[i]);
      EXPECT_TRUE(papa->Figures()[i]->IsAnimating());
    }
    QTest::keyClick(papa, Qt::Key_Escape);
  });
  // The dialog is made inside this call, which blocks until it closes. With no window left to ask
  // afterwards, the test checks that no modal one remains.
  ShowDedication(nullptr);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Its "Ok" button closes the window as Esc does, and the figures stop.
TEST_F(ClubDialogTest, TheDedicationButtonCloses) {
  // Shows that the handler ran at all. The dialog belongs to ShowDedication, so afterwards the
  // pointer is compared with null and not followed.
  TFormPapa* shown = nullptr;
  bool figuresStopped = false;
  WhenShown<TFormPapa>([&](TFormPapa* papa) {
    shown = papa;
    ASSERT_NE(papa->Button1, nullptr);
    EXPECT_TRUE(papa->Button1->isVisible());
    EXPECT_EQ(papa->Button1->text(), "Ok");
    // It stands clear of the text and inside the window.
    EXPECT_FALSE(papa->Button1->geometry().intersects(papa->Label1->geometry()));
    EXPECT_TRUE(papa->rect().contains(papa->Button1->geometry()));
    // The signal comes while the dialog still exists, the last moment at which its figures can be
    // asked; the answer is carried out in figuresStopped.
    QObject::connect(papa, &QDialog::finished,
                     [&figuresStopped, papa] { figuresStopped = !papa->RxGIFAn3->IsAnimating(); });
    QTest::mouseClick(papa->Button1, Qt::LeftButton);
  });
  ShowDedication(nullptr);
  EXPECT_NE(shown, nullptr);
  EXPECT_TRUE(figuresStopped);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(ClubDialogTest, GermanDedicationUsesASmallerFont) {
  // Set before the window is constructed, so both text and font are chosen for German. TearDown
  // brings English back.
  words::ProgramWords().SetLanguage(words::LanguageGerman);
  TFormPapa form;
  form.show();
  EXPECT_EQ(form.Label1->font(), board_view::FontByHeight(board_view::FontFace::Comic, 22));
  EXPECT_EQ(form.Label1->text(), Word(words::Entry::DedicationText));
  form.close();
  EXPECT_FALSE(form.RxGIFAn3->IsAnimating());
}

}  // namespace
