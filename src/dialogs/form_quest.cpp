// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/form_quest.h"

#include <QCloseEvent>
#include <QLabel>
#include <QShowEvent>
#include <array>

#include "board_view/color_scheme.h"
#include "board_view/controls/animated_picture.h"
#include "board_view/controls/styled_button.h"
#include "board_view/fonts.h"
#include "board_view/geometry.h"
#include "board_view/nuv_label.h"
#include "dialogs/options_model.h"
#include "words/qt_words.h"
#include "words/words.h"

namespace quarnel::dialogs {

namespace {

using board_view::FontByHeight;
using board_view::FontBySize;
using board_view::FontFace;

// Shows one modal message or question chosen by number and returns which button ended it. Two
// tables keyed by the same numbers drive it: kQuests picks the layout family and the animation,
// kQuestWords the text. AskQuestion stores score and place, Ask stores the number and runs the
// dialog, and the show event makes LayoutMessage rebuild the window from those values, so they
// must be set before it is shown. A button goes through Answer, which records the value in
// m_answer and ends the modal loop; until then closeEvent turns closing away.
constexpr int kButtonHeight = 35;

// Rows are found by number, not by position: 18 sits third and 19 follows 17. Numbers must stay
// unique, as the search stops at the first match, and each needs a row in kQuestWords or its main
// text stays empty. Messages 1 and 2 run to frame 14, while 18 stands still on frame 0.
constexpr std::array<QuestEntry, 23> kQuests = {{
    {1, QuestKind::Result, "GWin", 14, false, true},
    {2, QuestKind::Result, "GWon", 14, false, true},
    {18, QuestKind::Result, "GWin", -1, true, true},
    {3, QuestKind::Top10, "GSafeMBg", 10, false, false},
    {4, QuestKind::Top10, "GSafeEBg", 10, false, false},
    {5, QuestKind::Question, "GExit2", -1, false, true},
    {6, QuestKind::Question, "GExit2", -1, false, true},
    {7, QuestKind::Question, "GExit2", -1, false, true},
    {8, QuestKind::Question, "GBack", -1, false, true},
    {9, QuestKind::Question, "GBack", -1, false, true},
    {10, QuestKind::Question, "GBack", -1, false, true},
    {11, QuestKind::Single, "GZnak1", -1, false, false},
    {12, QuestKind::Question, "GZnak2", -1, false, true},
    {13, QuestKind::Question, "GZnak2", -1, false, true},
    {14, QuestKind::Question, "GZnak2", -1, false, true},
    {15, QuestKind::Single, "GZnak1", -1, false, false},
    {16, QuestKind::Single, "GZnak1", -1, false, false},
    {17, QuestKind::Single, "GZnak1", -1, false, false},
    {19, QuestKind::Single, "GZnak1", -1, false, false},
    {20, QuestKind::Single, "GZnak1", -1, false, false},
    // The club's writes that must not be lost: "Repeat?"
    {21, QuestKind::Question, "GZnak2", -1, false, true},
    {22, QuestKind::Question, "GZnak2", -1, false, true},
    // A network game cut off: nobody won.
    {23, QuestKind::Single, "GZnak1", -1, false, false},
}};

// Entry numbers of each message: its text, and the entry of a second line
// joined by a line feed and a carriage return (0 for none). A note goes
// between the two: the club's questions say the result is kept whatever the
// answer, so "No" never reads as throwing it away.
struct QuestWords {
  int id;
  int text;
  int addendum;
  // Comes last, with a default, so that rows without a note can leave it out; in the finished text
  // it still stands before the addendum.
  int note = 0;
};
constexpr std::array<QuestWords, 23> kQuestWords = {{
    {1, words::Entry::YouWon, 0},
    {2, words::Entry::YouLost, 0},
    {18, words::Entry::DrawnGameResult, 0},
    {3, words::Entry::GotInTopTen, 0},
    {4, words::Entry::NotInTopTen, 0},
    {5, words::Entry::LeaveGameQuestion, 0},
    {6, words::Entry::LeaveGameQuestion, words::Entry::GameCountsAsLost},
    {7, words::Entry::LeaveGameQuestion, words::Entry::ScoreWillBeLost},
    {8, words::Entry::LeaveToMenuQuestion, 0},
    {9, words::Entry::LeaveToMenuQuestion, words::Entry::GameCountsAsLost},
    {10, words::Entry::LeaveToMenuQuestion, words::Entry::ScoreWillBeLost},
    {11, words::Entry::ThreeIdenticalMoves, 0},
    {12, words::Entry::SurrenderQuestion, 0},
    {13, words::Entry::OfferDrawQuestion, 0},
    {14, words::Entry::AgreeDrawQuestion, 0},
    {15, words::Entry::OpponentSurrendered, 0},
    {16, words::Entry::OpponentAgreedDraw, 0},
    {17, words::Entry::OpponentDeclinedDraw, 0},
    {19, words::Entry::YourTimeIsUp, 0},
    {20, words::Entry::OpponentTimeExpired, 0},
    {21, words::Entry::CouldNotConnect, words::Entry::RepeatQuestion, words::Entry::ResultKeptForClub},
    {22, words::Entry::ResultNotWritten, words::Entry::RepeatQuestion, words::Entry::ResultKeptForClub},
    {23, words::Entry::GameInterrupted, 0},
}};

}  // namespace

// The result points into the constant table, so it stays valid for the whole run and the caller
// must not free it.
const QuestEntry* FindQuestEntry(int id) {
  for (const QuestEntry& entry : kQuests) {
    if (entry.id == id) return &entry;
  }
  return nullptr;
}

// Builds the text from kQuestWords first, then picks the button captions by the kind found in
// kQuests. A number in neither table gives four empty strings.
QuestTexts QuestMessageTexts(int id, int topScore, int topPlace) {
  QuestTexts texts;
  for (const QuestWords& w : kQuestWords) {
    if (w.id != id) continue;
    texts.first = Word(w.text);
    // Message 21 becomes CouldNotConnect, ResultKeptForClub and RepeatQuestion, with "\n\r"
    // between them; message 6 has no note and gets its addendum directly after the text.
    if (w.note != 0) texts.first += QStringLiteral("\n\r") + Word(w.note);
    if (w.addendum != 0) texts.first += QStringLiteral("\n\r") + Word(w.addendum);
  }
  const QuestEntry* entry = FindQuestEntry(id);
  if (!entry) return texts;
  // Only the two Top 10 messages have a second line. Message 3 shows score and place; message 4
  // shows the score with the regrets and ignores topPlace.
  if (id == 3) {
    texts.second = Word(words::Entry::Score) + ": " + QString::number(topScore) + "; " + Word(words::Entry::Place) +
                   ": " + QString::number(topPlace);
  } else if (id == 4) {
    texts.second = Word(words::Entry::Score) + ": " + QString::number(topScore) + "; " + Word(words::Entry::OurRegrets);
  }
  switch (entry->kind) {
    case QuestKind::Result:
      texts.button1 = QStringLiteral("Ok");
      texts.button2 = Word(words::Entry::ToMenu);
      break;
    case QuestKind::Top10:
    // One button only: button2 stays empty, and LayoutMessage hides CButton2 for these two kinds.
    case QuestKind::Single:
      texts.button1 = QStringLiteral("Ok");
      break;
    case QuestKind::Question:
      texts.button1 = Word(words::Entry::Yes);
      texts.button2 = Word(words::Entry::No);
      break;
  }
  return texts;
}

// Creates the controls once, as children that Qt deletes with the window. Their texts, fonts and
// final places come later, in LayoutMessage, so the size given here is only a starting one.
TFormQuest::TFormQuest(QWidget* parent) : ProgramDialog(parent) {
  SetCloseRefused(true);
  RxGIFAn1 = new board_view::AnimatedPicture(this);
  NuvLabel1 = new board_view::TNuvLabel(this);
  NuvLabel2 = new board_view::TNuvLabel(this);
  Label1 = new QLabel(this);
  CButton1 = new board_view::StyledButton(this);
  CButton2 = new board_view::StyledButton(this);
  for (auto* label : {NuvLabel1, NuvLabel2}) label->SetAlign(board_view::TAlign::DCenter);
  Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  Label1->setWordWrap(true);
  connect(CButton1, &board_view::StyledButton::Activated, this, [this] { Answer(1); });
  connect(CButton2, &board_view::StyledButton::Activated, this, [this] { Answer(2); });
  SetClientSize(500, 110);
}

// exec() blocks until done() is called. The answer is read from m_answer, which Answer fills
// before it ends the dialog.
int TFormQuest::Ask(int messageId) {
  SetMessageId(messageId);
  m_answer = 0;
  exec();
  return m_answer;
}

void TFormQuest::showEvent(QShowEvent* event) {
  // Laid out before the base class handles the event, so the window already has its size, texts
  // and position by then.
  LayoutMessage();
  ProgramDialog::showEvent(event);
}

// Everything the window shows is rebuilt from the message number on every
// show: fonts, colours, texts, the layout of its family and the animation.
void TFormQuest::LayoutMessage() {
  const QuestEntry* entry = FindQuestEntry(m_messageId);
  static constexpr QuestEntry kUnknown{0, QuestKind::Single, "GZnak1", -1, false, false};
  // From here on entry is never null; an unknown number takes the one-button layout.
  if (!entry) entry = &kUnknown;
  const QuestTexts texts = QuestMessageTexts(m_messageId, m_topScore, m_topPlace);
  const auto& scheme = board_view::ActiveColorScheme();

  // 1. Fonts in the language's character set, and the caption.
  const int charset = FontCharset(words::ProgramWords().Language());
  const QFont font24 = FontByHeight(FontFace::Comic, 24, false, false, charset);
  CButton1->SetFonts(font24, font24);
  CButton2->SetFonts(font24, font24);
  Label1->setFont(font24);
  setWindowTitle(Word(words::Entry::MessageTitle));

  // 2. Colours.
  CButton1->ApplyScheme(scheme);
  CButton2->ApplyScheme(scheme);
  // Works on a copy of the label's palette, so the other colours stay as they are; setColor
  // without a group sets the text colour for the active, inactive and disabled states alike.
  QPalette palette = Label1->palette();
  palette.setColor(QPalette::WindowText, board_view::ToQColor(scheme.dialogText));
  Label1->setPalette(palette);
  NuvLabel1->SetFontColor(board_view::ToQColor(scheme.labelText));
  NuvLabel2->SetFontColor(board_view::ToQColor(scheme.labelText));

  CButton1->setText(texts.button1);
  CButton2->setText(texts.button2);

  // 3. Layout by message family.
  QPoint animationAt;
  switch (entry->kind) {
    case QuestKind::Result: {
      SetClientSize(470, 130);
      animationAt = {5, 35};
      NuvLabel1->SetLabelFont(FontBySize(FontFace::Comic, 24, false, false, charset));
      NuvLabel1->SetCaption(texts.first);
      // The height comes from the label's font metrics, which is why the font is set first. The
      // label spans x 120 to 450, the same width as the two buttons below it with their gap of 10.
      NuvLabel1->setGeometry(120, 15, 330, NuvLabel1->fontMetrics().height() + 4);
      NuvLabel1->show();
      NuvLabel2->hide();
      Label1->hide();
      CButton1->setGeometry(120, 80, 160, kButtonHeight);
      CButton2->setGeometry(290, 80, 160, kButtonHeight);
      CButton1->show();
      CButton2->show();
      break;
    }
    case QuestKind::Top10: {
      SetClientSize(560, 150);
      animationAt = {10, 10};
      const QFont font16 = FontBySize(FontFace::Comic, 16, false, false, charset);
      NuvLabel1->SetLabelFont(font16);
      NuvLabel2->SetLabelFont(font16);
      NuvLabel1->SetCaption(texts.first);
      NuvLabel2->SetCaption(texts.second);
      NuvLabel1->setGeometry(150, 15, 410, NuvLabel1->fontMetrics().height() + 4);
      NuvLabel2->setGeometry(150, 50, 410, NuvLabel2->fontMetrics().height() + 4);
      NuvLabel1->show();
      NuvLabel2->show();
      Label1->hide();
      CButton2->hide();
      // Centred under the labels: they span x 150 to 560 and the button 200 to 510, both with
      // their middle at 355.
      CButton1->setGeometry(200, 100, 310, kButtonHeight);
      CButton1->show();
      break;
    }
    case QuestKind::Single:
    case QuestKind::Question: {
      const int clientWidth = 500;
      // The club's questions carry a note: room for two more lines.
      const int extra = (m_messageId == 21 || m_messageId == 22) ? 50 : 0;
      // With the note the window is 160 high instead of 110. The same extra is added to the
      // label's height and to the buttons' top, so the three must change together.
      SetClientSize(clientWidth, 110 + extra);
      NuvLabel1->hide();
      NuvLabel2->hide();
      int labelLeft = 70;
      animationAt = {20, 5};
      if (entry->kind == QuestKind::Question) {
        // Messages 12 to 14 use the GZnak2 picture and keep the animation at the default place; 21
        // and 22 share that picture but fall into the other branch, with the text starting at 120.
        if (m_messageId >= 12 && m_messageId <= 14) {
          labelLeft = 95;
        } else {
          labelLeft = 120;
          animationAt = {10, 25};
        }
      }
      Label1->setText(texts.first);
      // The label ends at y 70 + extra, 10 pixels below the top of the buttons; hence the raise()
      // calls further down.
      Label1->setGeometry(labelLeft, 10, clientWidth - labelLeft - 10, 60 + extra);
      Label1->show();
      if (entry->kind == QuestKind::Single) {
        CButton2->hide();
        // With labelLeft 70 the button spans x 100 to 460, centred under a label that spans 70 to
        // 490.
        CButton1->setGeometry(labelLeft + 30, 60 + extra, clientWidth - labelLeft - 70, kButtonHeight);
        CButton1->show();
      } else {
        // Halves the label's width and takes 10 off for the gap. With labelLeft 120: 370 / 2 - 10
        // = 175, so the buttons span 120 to 295 and 305 to 480.
        const int w = board_view::Rnd((clientWidth - labelLeft - 10) / 2.0) - 10;
        CButton1->setGeometry(labelLeft, 60 + extra, w, kButtonHeight);
        CButton2->setGeometry(labelLeft + w + 10, 60 + extra, w, kButtonHeight);
        CButton1->show();
        CButton2->show();
      }
      break;
    }
  }
  // Buttons come after the label so they take clicks where both overlap.
  CButton1->raise();
  CButton2->raise();

  // The previous message's animation is stopped before the new stop frame and picture go in.
  // Answer also clears the picture, so it has to be loaded again on each show. If loading fails,
  // nothing is started.
  RxGIFAn1->Stop();
  RxGIFAn1->SetStopFrame(entry->stopFrame);
  if (RxGIFAn1->LoadResource(QString::fromLatin1(entry->animation))) {
    RxGIFAn1->SetFrame(0);
    if (!entry->still) RxGIFAn1->Start();
  }
  RxGIFAn1->move(animationAt);
  RxGIFAn1->show();

  // 4. Centre on the main window.
  CentreOn();

  // 5. Nothing is armed and nothing answered yet.
  CButton1->Disarm();
  CButton2->Disarm();
  // Needed here as well as in Ask, for a window shown without Ask: an old answer would let
  // closeEvent pass before a button is pressed.
  m_answer = 0;
}

// The value is stored before done(), because Ask reads it once exec() returns and closeEvent takes
// a non-zero value as leave to close.
void TFormQuest::Answer(int value) {
  m_answer = value;
  RxGIFAn1->Stop();
  RxGIFAn1->Clear();
  done(value);
}

void TFormQuest::closeEvent(QCloseEvent* event) {
  if (m_answer == 0) {
    event->ignore();
    return;
  }
  RxGIFAn1->Stop();
  RxGIFAn1->Clear();
  // Calls QDialog directly, passing over ProgramDialog, which the constructor told to refuse
  // closing.
  QDialog::closeEvent(event);
}

// The window lives only for this call. Score and place go in before Ask, since the texts are built
// while the window is being shown.
int AskQuestion(QWidget* parent, int messageId, int topScore, int topPlace) {
  TFormQuest form(parent);
  form.SetTopScore(topScore);
  form.SetTopPlace(topPlace);
  return form.Ask(messageId);
}

}  // namespace quarnel::dialogs
