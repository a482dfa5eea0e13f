// SPDX-License-Identifier: GPL-3.0-or-later
// The message and question window and the short message window: texts of
// every message, the layout of each family, answers through simulated
// clicks, the refusal to close, centring, colours and the window width rule.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QImageWriter>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "board_view/color_scheme.h"
#include "board_view/controls/animated_picture.h"
#include "board_view/controls/styled_button.h"
#include "board_view/fonts.h"
#include "board_view/geometry.h"
#include "board_view/nuv_label.h"
#include "dialogs/form_link.h"
#include "dialogs/form_quest.h"
#include "qt_environment.h"
#include "qt_test_helpers.h"
#include "words/entries.h"
#include "words/words.h"

namespace {

using quarnel::testing::SixteenFrames;

using namespace quarnel;
using namespace quarnel::dialogs;
using board_view::Rgb;

// Fixture that puts the program-wide settings into a known state before each test: English words,
// colour scheme 0 and a resolver that answers every resource name. Language and scheme are shared
// by the whole process, so a test may change them freely, and the next SetUp sets them again.
class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    words::ProgramWords().SetLanguage(words::LanguageEnglish);
    board_view::SetActiveColorScheme(0);
    // Static storage lets the lambda below use the frames without capturing them, and the bytes
    // are built just once. Every name gets the same bytes, so tests tell animations apart by
    // ResourceName() and not by what is drawn.
    static const QByteArray frames = SixteenFrames();
    board_view::SetResourceResolver([](const QString&) { return frames; });
  }
  // Only the resolver is dropped here; language and scheme stay as the test left them until the
  // next SetUp.
  void TearDown() override { board_view::SetResourceResolver(nullptr); }
};

// Moves the pointer into a button (which arms it) and clicks it.
void PointAndClick(QWidget* button) {
  // The move has to come first: a click on a button that was never armed is ignored, as
  // ClickOnADisarmedButtonDoesNothing checks.
  QTest::mouseMove(button, QPoint(10, 10));
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, 10));
}

// Runs `action` on the modal window once it is up.
void WhenModal(std::function<void(QWidget*)> action) { quarnel::testing::WhenShown<QWidget>(std::move(action)); }

// ---- Texts --------------------------------------------------------------------

struct TextCase {
  int id;
  const char* first;
  const char* button1;
  // An empty string stands for a message with a single button.
  const char* button2;
};

// Inheriting from the fixture as well as the parameter interface makes SetUp run for each case, so
// the English expectations hold whatever language the test before selected.
class QuestTextTest : public DialogTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(QuestTextTest, EnglishTexts) {
  const TextCase& c = GetParam();
  const QuestTexts texts = QuestMessageTexts(c.id, 0, 0);
  // toStdString() yields UTF-8, so the expected literals are compared as UTF-8 bytes. This is why
  // message 20 spells one character as two hex escapes; the second escape ends at the "s" only
  // because "s" is not a hex digit.
  EXPECT_EQ(texts.first.toStdString(), c.first);
  EXPECT_EQ(texts.button1.toStdString(), c.button1);
  EXPECT_EQ(texts.button2.toStdString(), c.button2);
}

// The ids are grouped by kind and are not in order: 18 stands with 1 and 2 because it has the same
// buttons. Test names are built from the id, and names within a suite must be unique, so an id may
// be listed only once.
INSTANTIATE_TEST_SUITE_P(
    AllTwenty, QuestTextTest,
    ::testing::Values(
        TextCase{1, "You have won!", "Ok", "To menu"}, TextCase{2, "You have lost!", "Ok", "To menu"},
        TextCase{18, "Drawn game!", "Ok", "To menu"}, TextCase{3, "You have got in Top10!", "Ok", ""},
        TextCase{4, "You have not got in Top10!", "Ok", ""}, TextCase{5, "To leave game?", "Yes", "No"},
        TextCase{6, "To leave game?\n\rThe party will be considered lost!", "Yes", "No"},
        TextCase{7, "To leave game?\n\rThe score will be lost!", "Yes", "No"},
        TextCase{8, "To leave in the menu?", "Yes", "No"},
        TextCase{9, "To leave in the menu?\n\rThe party will be considered lost!", "Yes", "No"},
        TextCase{10, "To leave in the menu?\n\rThe score will be lost!", "Yes", "No"},
        TextCase{11, "Three identical courses!", "Ok", ""}, TextCase{12, "You wish to surrender?", "Yes", "No"},
        TextCase{13, "You wish to offer a drawn game?", "Yes", "No"},
        TextCase{14, "You agree a drawn game?", "Yes", "No"}, TextCase{15, "Your opponent has surrendered!", "Ok", ""},
        TextCase{16, "Your opponent has agreed on a drawn game.", "Ok", ""},
        TextCase{17, "Your opponent has disagreed on a drawn game.", "Ok", ""},
        TextCase{19, "Your time is up!", "Ok", ""}, TextCase{20, "Your opponent\xD1\x91s time has expired!", "Ok", ""}),
    [](const ::testing::TestParamInfo<TextCase>& paramInfo) { return "Message" + std::to_string(paramInfo.param.id); });

TEST_F(DialogTest, Top10SecondLines) {
  // Message 3 puts both numbers in its second line, message 4 uses the score alone, and message 1
  // ignores both and leaves the line empty.
  EXPECT_EQ(QuestMessageTexts(3, 1500, 7).second, "Score: 1500; Place: 7");
  EXPECT_EQ(QuestMessageTexts(4, 820, 0).second, "Score: 820; Our regrets...");
  EXPECT_TRUE(QuestMessageTexts(1, 1500, 7).second.isEmpty());
}

TEST_F(DialogTest, TextsFollowTheLanguage) {
  words::ProgramWords().SetLanguage(words::LanguageGerman);
  const QuestTexts texts = QuestMessageTexts(12, 0, 0);
  // The expectations are read from the word table, so this checks which entries message 12 uses
  // (121 for the text, 118 for the first button) and that the language is looked up at the time of
  // the call.
  EXPECT_EQ(texts.first.toStdString(), words::WordIn(121, words::LanguageGerman));
  EXPECT_EQ(texts.button1.toStdString(), words::WordIn(118, words::LanguageGerman));
}

// The club's "Repeat?" questions say the result is kept whatever the
// answer, so "No" never reads as throwing the result away.
TEST_F(DialogTest, ClubQuestionsSayTheResultIsKept) {
  for (int id : {21, 22}) {
    const QuestTexts texts = QuestMessageTexts(id, 0, 0);
    const QStringList lines = texts.first.split(QStringLiteral("\n\r"));
    // This has to be an ASSERT: with fewer than three lines, the reads of lines[1] and lines[2]
    // below would go out of range.
    ASSERT_EQ(lines.size(), 3) << id;
    EXPECT_EQ(lines[1].toStdString(), words::WordText(words::Entry::ResultKeptForClub)) << id;
    EXPECT_EQ(lines[2].toStdString(), words::WordText(words::Entry::RepeatQuestion)) << id;
  }
}

TEST_F(DialogTest, UnknownMessageHasNoEntry) {
  // 0 and 24 lie just outside the two ends of the valid range, so adding a message means moving
  // the upper bound here and in the loop.
  EXPECT_EQ(FindQuestEntry(0), nullptr);
  // 1-20 the game's messages, 21-22 the club's "Repeat?" questions, 23 a
  // network game cut off.
  EXPECT_EQ(FindQuestEntry(24), nullptr);
  for (int id = 1; id <= 23; ++id) EXPECT_NE(FindQuestEntry(id), nullptr) << id;
}

// ---- Layout -------------------------------------------------------------------

struct LayoutCase {
  int id;
  QSize client;
  QPoint animation;
  // Only the top left corner and the width are compared. The height of 1 in the table keeps the
  // rectangle from counting as empty.
  QRect button1;
  // Where both buttons show in a question, the second starts 10 pixels after the first ends: 95 +
  // 188 + 10 = 293 for message 12 and 120 + 175 + 10 = 305 for message 5.
  QRect button2;  // empty: hidden
  int labelLeft;  // -1: Label1 hidden
  bool nuv1;
  bool nuv2;
  // The club questions use 110, which is 50 more. Their window height (110 to 160) and button row
  // (60 to 110) grow by the same 50, so these three values must change together.
  int labelHeight = 60;
};

class QuestLayoutTest : public DialogTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(QuestLayoutTest, PlacesEveryControl) {
  const LayoutCase& c = GetParam();
  TFormQuest form;
  // The id is set before show(), so the sizes read below are those of the window as it first
  // appears.
  form.SetMessageId(c.id);
  form.show();
  EXPECT_EQ(form.size(), c.client);
  EXPECT_EQ(form.RxGIFAn1->pos(), c.animation);
  EXPECT_EQ(form.CButton1->isVisible(), true);
  EXPECT_EQ(form.CButton1->geometry().topLeft(), c.button1.topLeft());
  EXPECT_EQ(form.CButton1->width(), c.button1.width());
  // An empty rectangle in the table means that the button must be hidden, and its position is then
  // not checked.
  EXPECT_EQ(form.CButton2->isVisible(), !c.button2.isEmpty());
  if (!c.button2.isEmpty()) {
    EXPECT_EQ(form.CButton2->geometry().topLeft(), c.button2.topLeft());
    EXPECT_EQ(form.CButton2->width(), c.button2.width());
  }
  EXPECT_EQ(form.Label1->isVisible(), c.labelLeft >= 0);
  if (c.labelLeft >= 0) {
    // The label runs from its left edge to 10 pixels short of the right border. For message 12
    // that is 500 - 95 - 10 = 395 wide.
    EXPECT_EQ(form.Label1->geometry(), QRect(c.labelLeft, 10, c.client.width() - c.labelLeft - 10, c.labelHeight));
    // Every line of the text fits the label.
    const QRect needed = form.Label1->fontMetrics().boundingRect(QRect(0, 0, form.Label1->width(), 10000),
                                                                 Qt::TextWordWrap, form.Label1->text());
    EXPECT_LE(needed.height(), form.Label1->height()) << form.Label1->text().toStdString();
  }
  EXPECT_EQ(form.NuvLabel1->isVisible(), c.nuv1);
  EXPECT_EQ(form.NuvLabel2->isVisible(), c.nuv2);
  // The window refuses to close without an answer, and click() on a disarmed button does nothing,
  // so the button is armed by hand to answer and close the form before it is destroyed.
  form.CButton1->SetArmed(true);
  form.CButton1->click();
}

// Questions 12-14: w = rnd((500 - 95 - 10) / 2) - 10 = rnd(197.5) - 10 = 188;
// questions 5-10: w = rnd(185) - 10 = 175.
INSTANTIATE_TEST_SUITE_P(
    Families, QuestLayoutTest,
    ::testing::Values(
        LayoutCase{1, {470, 130}, {5, 35}, {120, 80, 160, 1}, {290, 80, 160, 1}, -1, true, false},
        LayoutCase{18, {470, 130}, {5, 35}, {120, 80, 160, 1}, {290, 80, 160, 1}, -1, true, false},
        LayoutCase{3, {560, 150}, {10, 10}, {200, 100, 310, 1}, {}, -1, true, true},
        LayoutCase{11, {500, 110}, {20, 5}, {100, 60, 360, 1}, {}, 70, false, false},
        LayoutCase{20, {500, 110}, {20, 5}, {100, 60, 360, 1}, {}, 70, false, false},
        LayoutCase{12, {500, 110}, {20, 5}, {95, 60, 188, 1}, {293, 60, 188, 1}, 95, false, false},
        LayoutCase{14, {500, 110}, {20, 5}, {95, 60, 188, 1}, {293, 60, 188, 1}, 95, false, false},
        LayoutCase{5, {500, 110}, {10, 25}, {120, 60, 175, 1}, {305, 60, 175, 1}, 120, false, false},
        LayoutCase{10, {500, 110}, {10, 25}, {120, 60, 175, 1}, {305, 60, 175, 1}, 120, false, false},
        // The club's questions: two more lines for the note that the result is kept.
        LayoutCase{21, {500, 160}, {10, 25}, {120, 110, 175, 1}, {305, 110, 175, 1}, 120, false, false, 110},
        LayoutCase{22, {500, 160}, {10, 25}, {120, 110, 175, 1}, {305, 110, 175, 1}, 120, false, false, 110}),
    [](const ::testing::TestParamInfo<LayoutCase>& paramInfo) {
      // Gives names such as Message21. As in the text suite, each id may occur only once.
      return "Message" + std::to_string(paramInfo.param.id);
    });

TEST_F(DialogTest, ResultMessageShowsItsTextInTheCaptionLabel) {
  TFormQuest form;
  form.SetMessageId(2);
  form.show();
  EXPECT_EQ(form.windowTitle(), "The message");
  EXPECT_EQ(form.NuvLabel1->Caption(), "You have lost!");
  EXPECT_EQ(form.NuvLabel1->Align(), board_view::TAlign::DCenter);
  EXPECT_EQ(form.NuvLabel1->geometry().topLeft(), QPoint(120, 15));
  // The caption spans exactly the two buttons below it: it starts at 120 with the first and ends
  // at 120 + 330 = 450, where the second ends (290 + 160).
  EXPECT_EQ(form.NuvLabel1->width(), 330);
  // Result messages use 24 points, while the Top10 messages with their two captions use 16.
  EXPECT_EQ(form.NuvLabel1->font().pixelSize(), board_view::PointsToPixels(24));
  EXPECT_EQ(form.CButton2->text(), "To menu");
}

TEST_F(DialogTest, Top10ShowsScoreAndPlace) {
  TFormQuest form;
  // Score and place are stored before the message is chosen, which is the only order exercised
  // here.
  form.SetTopScore(1500);
  form.SetTopPlace(7);
  form.SetMessageId(3);
  form.show();
  EXPECT_EQ(form.NuvLabel1->Caption(), "You have got in Top10!");
  EXPECT_EQ(form.NuvLabel2->Caption(), "Score: 1500; Place: 7");
  EXPECT_EQ(form.NuvLabel2->geometry().topLeft(), QPoint(150, 50));
  // 150 + 410 = 560, so the second caption reaches the right edge of the 560 pixel wide client
  // area.
  EXPECT_EQ(form.NuvLabel2->width(), 410);
  EXPECT_EQ(form.NuvLabel1->font().pixelSize(), board_view::PointsToPixels(16));
}

TEST_F(DialogTest, QuestionWithAddendumKeepsLineFeedThenCarriageReturn) {
  TFormQuest form;
  form.SetMessageId(6);
  form.show();
  // The line feed comes before the carriage return, the reverse of the usual pair. The club
  // question test splits on the same order, so swapping the two breaks both.
  EXPECT_EQ(form.Label1->text(), "To leave game?\n\rThe party will be considered lost!");
  EXPECT_TRUE(form.Label1->wordWrap());
  EXPECT_EQ(form.CButton1->text(), "Yes");
  EXPECT_EQ(form.CButton2->text(), "No");
}

// ---- Animations ---------------------------------------------------------------

TEST_F(DialogTest, WinnerAnimationRunsAndStopsAtFrame14) {
  TFormQuest form;
  form.SetMessageId(1);
  form.show();
  EXPECT_EQ(form.RxGIFAn1->ResourceName(), "GWin");
  EXPECT_TRUE(form.RxGIFAn1->IsAnimating());
  // qWaitFor keeps the event loop running so the animation can advance. Being an ASSERT, it keeps
  // Frame() from being read while the picture still moves.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form.RxGIFAn1->IsAnimating(); }, 3000));
  // Frames count from 0, so the last of sixteen would be 15. Halting at 14 shows that a stop frame
  // is obeyed, not that the picture simply ran out.
  EXPECT_EQ(form.RxGIFAn1->Frame(), 14);
}

// A draw shares the GWin picture with message 1 but never starts it, so the frame stays at 0.
TEST_F(DialogTest, DrawShowsTheWinnerStill) {
  TFormQuest form;
  form.SetMessageId(18);
  form.show();
  EXPECT_EQ(form.RxGIFAn1->ResourceName(), "GWin");
  EXPECT_FALSE(form.RxGIFAn1->IsAnimating());
  EXPECT_EQ(form.RxGIFAn1->Frame(), 0);
}

TEST_F(DialogTest, QuestionAnimationLoops) {
  TFormQuest form;
  form.SetMessageId(8);
  form.show();
  EXPECT_EQ(form.RxGIFAn1->ResourceName(), "GBack");
  // -1 means no stop frame, in contrast to the winner animation, which halts at 14.
  EXPECT_EQ(form.RxGIFAn1->StopFrame(), -1);
  QSignalSpy frames(form.RxGIFAn1, &board_view::AnimatedPicture::FrameChanged);
  // Twenty changes are more than one pass over sixteen frames can give, so the count is reached
  // only if the picture starts again.
  ASSERT_TRUE(QTest::qWaitFor([&] { return frames.count() >= 20; }, 3000)) << "runs past the last frame";
}

TEST_F(DialogTest, MissingAnimationLeavesTheWindowUsable) {
  // Replaces the fixture's resolver with one that finds nothing. It must be in place before the
  // form asks for its picture; TearDown removes it like the other.
  board_view::SetResourceResolver([](const QString&) { return QByteArray(); });
  TFormQuest form;
  form.SetMessageId(12);
  form.show();
  EXPECT_TRUE(form.RxGIFAn1->IsEmpty());
  PointAndClick(form.CButton2);
  EXPECT_EQ(form.MessageAnswer(), 2);
}

// ---- Answers and closing ------------------------------------------------------

TEST_F(DialogTest, AnswersOneAndTwoThroughClicks) {
  for (int button : {1, 2}) {
    // The action is queued before AskQuestion because that call blocks until the window is
    // answered. It then runs inside the modal event loop, and the answer it gives lets the call
    // return.
    WhenModal([button](QWidget* modal) {
      auto* form = qobject_cast<TFormQuest*>(modal);
      ASSERT_NE(form, nullptr);
      PointAndClick(button == 1 ? form->CButton1 : form->CButton2);
    });
    EXPECT_EQ(AskQuestion(nullptr, 12), button);
  }
}

TEST_F(DialogTest, ClickOnADisarmedButtonDoesNothing) {
  TFormQuest form;
  form.SetMessageId(5);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  form.CButton1->click();  // a click that no pointer move or key armed
  EXPECT_TRUE(form.isVisible());
  // 0 is the value for "not answered yet"; the buttons give 1 and 2.
  EXPECT_EQ(form.MessageAnswer(), 0);
  QTest::keyClick(form.CButton1, Qt::Key_Return);  // the key arms it first
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.MessageAnswer(), 1);
  EXPECT_TRUE(form.RxGIFAn1->IsEmpty()) << "closing clears the animation";
}

TEST_F(DialogTest, RefusesToCloseUntilAnswered) {
  TFormQuest form;
  form.SetMessageId(11);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  // close() returns false when the window turns the close event down.
  EXPECT_FALSE(form.close());
  EXPECT_TRUE(form.isVisible());
  QTest::keyClick(&form, Qt::Key_Escape);
  EXPECT_TRUE(form.isVisible());
  // Tried apart from close() because QDialog's own reject() hides the window without sending a
  // close event, so refusing the close event alone would not stop it. In a plain QDialog, Escape
  // takes this route too.
  form.reject();
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.MessageAnswer(), 0);
  PointAndClick(form.CButton1);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.MessageAnswer(), 1);
}

// Shows one form twice, so whatever the first round leaves behind (answer 2, an armed second
// button, the text of message 13) would show up in the second.
TEST_F(DialogTest, EachShowStartsUnansweredAndDisarmed) {
  TFormQuest form;
  WhenModal([](QWidget* modal) { PointAndClick(static_cast<TFormQuest*>(modal)->CButton2); });
  EXPECT_EQ(form.Ask(13), 2);
  WhenModal([](QWidget* modal) {
    auto* shown = static_cast<TFormQuest*>(modal);
    // Checked while the window is up and before the click, the only moment when a leftover answer
    // from the first round could be seen.
    EXPECT_EQ(shown->MessageAnswer(), 0);
    EXPECT_FALSE(shown->CButton1->IsArmed());
    EXPECT_FALSE(shown->CButton2->IsArmed());
    EXPECT_EQ(shown->Label1->text(), "You agree a drawn game?");
    PointAndClick(shown->CButton1);
  });
  EXPECT_EQ(form.Ask(14), 1);
}

TEST_F(DialogTest, CentresOnTheMainWindow) {
  QWidget main;
  // The origin is away from 0, 0, so a rule that forgot to add the main window's position would
  // fail. The main window is never shown; its geometry is enough.
  main.setGeometry(100, 80, 900, 600);
  TFormQuest form(&main);
  form.SetMessageId(1);
  form.show();
  // The rule works on outer sizes, title bar and borders included: without
  // them the window lands at rnd((900 - 470) / 2) + 100 = 315 and
  // rnd((600 - 130) / 2) + 80 = 315.
  const QMargins frame(
      form.geometry().left() - form.frameGeometry().left(), form.geometry().top() - form.frameGeometry().top(),
      form.frameGeometry().right() - form.geometry().right(), form.frameGeometry().bottom() - form.geometry().bottom());
  const int outerW = 470 + frame.left() + frame.right();
  const int outerH = 130 + frame.top() + frame.bottom();
  // pos() of a top level window is the corner of its frame, so it is compared with a place worked
  // out from outer sizes. With borders of 4 and a title bar of 28, outerW is 478 and outerH 162,
  // giving (900 - 478) / 2 + 100 = 311 and (600 - 162) / 2 + 80 = 299. Dividing by 2.0 keeps a
  // half for Rnd to round.
  EXPECT_EQ(form.pos(),
            QPoint(board_view::Rnd((900 - outerW) / 2.0) + 100, board_view::Rnd((600 - outerH) / 2.0) + 80));
  // Where the platform draws no frame, the result is also checked against plain numbers,
  // independent of the formula above.
  if (frame.isNull()) {
    EXPECT_EQ(form.pos(), QPoint(315, 315));
  }
}

TEST_F(DialogTest, ColoursComeFromTheActiveScheme) {
  // The scheme is chosen before the form is built and shown, and it differs from the fixture's
  // scheme 0, so colours that ignore the active scheme do not go unnoticed.
  board_view::SetActiveColorScheme(1);
  const auto& scheme = board_view::ColorSchemeAt(1);
  TFormQuest form;
  form.SetMessageId(5);
  form.show();
  EXPECT_EQ(form.Label1->palette().color(QPalette::WindowText), board_view::ToQColor(scheme.dialogText));
  // NuvLabel1 is hidden for message 5, yet it must carry the scheme's colour all the same.
  EXPECT_EQ(form.NuvLabel1->FontColor(), board_view::ToQColor(scheme.labelText));
  EXPECT_EQ(form.CButton1->Colors().face, board_view::ToQColor(scheme.buttonFace));
  EXPECT_EQ(form.CButton2->Colors().hotText, board_view::ToQColor(scheme.buttonHotText));
  // The background is the dialog gradient: its first and last rows are the
  // end colours (column 2 is clear of every control).
  const QImage image = form.grab().toImage();
  EXPECT_EQ(board_view::FromQColor(image.pixelColor(2, 0)), scheme.dialogTop);
  EXPECT_EQ(board_view::FromQColor(image.pixelColor(2, image.height() - 1)), scheme.dialogBottom);
  form.CButton1->SetArmed(true);
  form.CButton1->click();
}

// ---- The short message window -------------------------------------------------

TEST(MessageWindowTest, WidthRule) {
  // The pairs follow the larger of 400 and line + 109: 320 gives 429, 291 gives exactly 400, and
  // 290 would give 399 and is raised to 400.
  const std::pair<int, int> cases[] = {{250, 400}, {320, 429}, {290, 400}, {291, 400}, {0, 400}, {400, 509}};
  for (const auto& [line, width] : cases) EXPECT_EQ(MessageWindowWidth(line), width) << line;
}

TEST(MessageWindowTest, ShowsOneOrTwoLines) {
  TFormLink single("Can`t find NuvBSpeech2.rcc", "");
  single.show();
  EXPECT_EQ(single.windowTitle(), "Attention");
  EXPECT_TRUE(single.Label1->isVisible());
  // An empty second text hides its label instead of leaving a blank line.
  EXPECT_FALSE(single.Label2->isVisible());
  EXPECT_EQ(single.Label1->pos(), QPoint(59, 5));

  TFormLink two("Error", "Copied", nullptr);
  two.show();
  EXPECT_TRUE(two.Label2->isVisible());
  // The second line one character cell below the first.
  EXPECT_EQ(two.Label2->pos(),
            QPoint(59, 5 + board_view::CellHeight(board_view::FontByHeight(board_view::FontFace::Comic, 20, true))));
  EXPECT_GE(two.Label2->y(), 21);
  // The second line must end above the button, so a larger font would need the button moved down
  // as well.
  EXPECT_LE(two.Label2->geometry().bottom(), two.Button1->y());
  EXPECT_EQ(two.Button1->geometry().topLeft(), QPoint(5, 58));
}

TEST(MessageWindowTest, WidthFollowsTheLongerLine) {
  const QString longLine = QString("The file is incorrect or is absent: ") + "Quarnel.clb and more words to be wide";
  TFormLink form("Short", longLine);
  const QFontMetrics metrics(board_view::FontByHeight(board_view::FontFace::Comic, 20, true));
  // The expected width comes from measuring the text in the label's font, since the advance
  // depends on the fonts installed.
  const int expected = MessageWindowWidth(metrics.horizontalAdvance(longLine));
  EXPECT_EQ(form.width(), expected);
  // Without this the test would prove little: if the long line fell under the minimum, the width
  // would be 400 whichever line was measured.
  EXPECT_GT(expected, 400);
  // The button starts at 5 and leaves 5 free on the right, hence 10 less than the window.
  EXPECT_EQ(form.Button1->width(), expected - 10);
  EXPECT_EQ(form.height(), 90);
}

TEST(MessageWindowTest, EscOrTheButtonCloses) {
  {
    TFormLink form("one", "two");
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Unlike the question window, this one has nothing to answer, so Escape simply closes it.
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
  }
  WhenModal([](QWidget* modal) {
    auto* form = qobject_cast<TFormLink*>(modal);
    ASSERT_NE(form, nullptr);
    // No pointer move is needed first: this button takes a click without being armed.
    QTest::mouseClick(form->Button1, Qt::LeftButton);
  });
  ShowMessageWindow(nullptr, "Copied");  // returns once the button closed it
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The helper that waits for a window: when the window it waits for never
// comes up it fails the test, and it closes what is left open then and
// later in that test, so the test ends instead of hanging on a modal
// window nobody answers.
TEST(WindowHelperTest, GivingUpFailsAndClosesWhatIsLeftOpen) {
  // Should the helper leave a window open, the test still ends, failing.
  const auto guard = [](QDialog& dialog) {
    // Passing the dialog as context cancels the timer when the dialog is destroyed, so the
    // captured reference is never used after that. The timer fires inside exec(), whose event loop
    // is running by then.
    QTimer::singleShot(quarnel::testing::kWindowWaitMs, &dialog, [&dialog] {
      if (!dialog.isVisible()) return;
      ADD_FAILURE() << "the window was left open";
      dialog.reject();
    });
  };
  // The macro passes only if the block raises exactly one non-fatal failure containing the given
  // text. If the guard fired too, its ADD_FAILURE would be a second one and the test would fail.
  // The text also checks that the helper names the class of the window that is up instead.
  EXPECT_NONFATAL_FAILURE(
      {
        QDialog other;  // not the window waited for
        guard(other);
        quarnel::testing::WhenShown<TFormLink>([](TFormLink*) {}, 200);
        other.exec();  // returns once the helper has given up and closed it
      },
      "never came up in time; up instead: QDialog");
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  // A window coming up later in the failed test is closed as well.
  QDialog later;
  guard(later);
  // Nothing in this test answers the dialog, so exec() returns only when the helper, or failing
  // that the guard, closes it.
  later.exec();
  EXPECT_FALSE(later.isVisible());
}

}  // namespace
