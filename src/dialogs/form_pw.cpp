#include "dialogs/form_pw.h"

#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QValidator>

#include "board_view/color_scheme.h"
#include "board_view/controls/animated_picture.h"
#include "board_view/controls/styled_button.h"
#include "board_view/fonts.h"
#include "files/text.h"
#include "game/club_tournament.h"
#include "words/words.h"

namespace quarnel::dialogs {

namespace {

using board_view::FontByHeight;
using board_view::FontFace;

constexpr int kClientWidth = 520;
constexpr int kTournamentHeight = 175;
constexpr int kComputerNameEntry = 127;  // "Computer"

QString Word(int entry) { return QString::fromStdString(words::WordText(entry)); }

// Refuses characters the club file cannot keep, so what is typed is what the
// club remembers after the next start.
class ClubTextValidator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int&) const override {
    return StorableInClubFile(input.toStdString()) ? Acceptable : Invalid;
  }
};

}  // namespace

TFormPw::TFormPw(game::ClubTournament& club, QWidget* parent) : ProgramDialog(parent), m_club(club) {
  RxGIFAn1 = new board_view::AnimatedPicture(this);
  RxGIFAn1->move(5, 5);
  Label1 = new QLabel(this);
  Label2 = new QLabel(this);
  Label3 = new QLabel(this);
  Label4 = new QLabel(this);
  Edit1 = new QLineEdit(this);
  Edit2 = new QLineEdit(this);
  Edit3 = new QLineEdit(this);
  CButton1 = new board_view::StyledButton(QStringLiteral("Ok"), this);
  CButton2 = new board_view::StyledButton(this);

  Label1->setGeometry(115, 10, 245, 24);
  Edit1->setGeometry(365, 8, 145, 26);
  Label2->setGeometry(115, 42, 245, 24);
  Edit2->setGeometry(365, 40, 145, 26);
  Label3->setGeometry(115, 74, 245, 24);
  Edit3->setGeometry(365, 72, 145, 26);
  Label4->setGeometry(115, 103, 395, 24);
  Label4->setAlignment(Qt::AlignCenter);
  CButton1->setGeometry(115, 132, 195, 35);
  CButton2->setGeometry(315, 132, 195, 35);

  auto* validator = new ClubTextValidator(this);
  for (QLineEdit* edit : {Edit1, Edit2, Edit3}) {
    edit->setValidator(validator);
    // Enter in any field acts as Ok.
    connect(edit, &QLineEdit::returnPressed, this, &TFormPw::ok);
  }
  connect(CButton1, &board_view::StyledButton::activated, this, &TFormPw::ok);
  connect(CButton2, &board_view::StyledButton::activated, this, &QDialog::reject);
  setClientSize(kClientWidth, kTournamentHeight);
}

bool TFormPw::AskTournament(int gameMode) {
  m_gameMode = gameMode;
  exec();
  return m_startConfirmed;
}

void TFormPw::showEvent(QShowEvent* event) {
  prepareTournament();
  ProgramDialog::showEvent(event);
}

// The dialog as a tournament against the computer shows it: the name and two
// masked password fields, of which a member may use only the first.
void TFormPw::prepareTournament() {
  const board_view::ColorScheme& scheme = board_view::ActiveColorScheme();

  // 1. Caption, texts, fonts and colours; the status line hidden; the
  // welcome animation runs.
  setWindowTitle(Word(62));
  Label1->setText(Word(63));
  Label2->setText(Word(64));
  Label3->setText(Word(65));
  CButton2->setText(Word(44));
  const QFont labelFont = FontByHeight(FontFace::Comic, 15);
  const QFont buttonFont = FontByHeight(FontFace::Comic, 20);
  QPalette labels = palette();
  labels.setColor(QPalette::WindowText, board_view::ToQColor(scheme.dialogText));
  for (QLabel* label : {Label1, Label2, Label3, Label4}) {
    label->setFont(labelFont);
    label->setPalette(labels);
  }
  Label4->setFont(FontByHeight(FontFace::Comic, 15, true));
  Label4->hide();
  QPalette edits = palette();
  edits.setColor(QPalette::Base, board_view::ToQColor(scheme.inputBack));
  edits.setColor(QPalette::Text, board_view::ToQColor(scheme.dialogText));
  for (QLineEdit* edit : {Edit1, Edit2, Edit3}) {
    edit->setFont(labelFont);
    edit->setPalette(edits);
  }
  for (board_view::StyledButton* button : {CButton1, CButton2}) {
    button->setFonts(buttonFont, buttonFont);
    button->applyScheme(scheme);
    button->disarm();
  }
  RxGIFAn1->stop();
  if (RxGIFAn1->loadResource(QStringLiteral("GWelcome"))) RxGIFAn1->start();

  // 2. The name of the slot, or the one typed last.
  Edit1->setMaxLength(kNameFieldLength);
  Edit1->setText(QString::fromStdString(InitialName(m_club.Log().table, m_gameMode, m_lastPlayerName)));

  // 3. Passwords of at most five characters, each shown as "#".
  for (QLineEdit* edit : {Edit2, Edit3}) {
    edit->setMaxLength(kClubPasswordLength);
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 35; }"));
    edit->clear();
  }
  const bool newPlayer = m_gameMode == files::ClubTable::kWorkingSlot;
  Edit1->setEnabled(newPlayer);
  Edit2->setEnabled(true);
  Edit3->setEnabled(newPlayer);
  Label3->setEnabled(newPlayer);
  setClientSize(kClientWidth, kTournamentHeight);
  (newPlayer ? Edit1 : Edit2)->setFocus();

  // 4. Nothing confirmed yet.
  m_startConfirmed = false;
  centreOn();
}

void TFormPw::ok() {
  const WelcomeInput input{m_gameMode, Edit1->text().toStdString(), Edit2->text().toStdString(),
                           Edit3->text().toStdString()};
  const WelcomeVerdict verdict = CheckTournamentEntry(m_club.Log().table, input);
  if (!verdict.accepted) {
    refuse(verdict);
    return;
  }
  // A new player waits in the working slot until the first game counts.
  const std::string name = files::FirstChars(input.name, kClubNameLength);
  if (m_gameMode == files::ClubTable::kWorkingSlot) {
    m_club.EnterNewPlayer(name, files::FirstChars(input.password, kClubPasswordLength));
  }
  // The names of the game; the dialog closes with the start confirmed.
  m_opponentName = words::WordText(kComputerNameEntry);
  m_ownName = name;
  m_lastPlayerName = name;
  m_startConfirmed = true;
  accept();
}

void TFormPw::refuse(const WelcomeVerdict& verdict) {
  Label4->setText(Word(verdict.messageEntry));
  Label4->show();
  QLineEdit* field = verdict.focus == WelcomeField::Name ? Edit1 : Edit2;
  field->setFocus();
}

void TFormPw::done(int result) {
  RxGIFAn1->stop();
  ProgramDialog::done(result);
}

}  // namespace quarnel::dialogs
