// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/form_server_write.h"

#include <QLabel>
#include <QPixmap>
#include <QPointer>

#include "board_view/color_scheme.h"
#include "board_view/controls/styled_button.h"
#include "board_view/fonts.h"
#include "club/club_client.h"
#include "dialogs/form_link.h"
#include "dialogs/form_server_info.h"
#include "words/qt_words.h"
#include "words/words.h"

namespace quarnel::dialogs {

namespace {

// Plain pixel sizes: the three buttons, 125 wide at 12, 147 and 282, end at 407 of the 420, and
// their bottom edge at 260 of the 280.
constexpr int kClientWidth = 420, kClientHeight = 280;
constexpr int kCloseEntry = words::Entry::Close, kWriteFailedEntry = words::Entry::ResultNotWritten,
              kSendEntry = words::Entry::Send, kScoreEntry = words::Entry::YourScore,
              kPlaceEntry = words::Entry::YourPlace;
constexpr int kPassportEntry = words::Entry::Passport, kNickEntry = words::Entry::Nick,
              kCountryEntry = words::Entry::Country, kCityEntry = words::Entry::City;
constexpr int kCaptionEntry = words::Entry::WorldTopTen;

}  // namespace

// Builds the controls at fixed places and leaves the labels empty. Redraw fills them at every
// showing, after a visit to the passport window and after an answer, so it is the one place that
// turns the settings into text.
TFormServerWrite::TFormServerWrite(club::ClubClient& client, files::Settings& settings, int score, QWidget* parent)
    : ProgramDialog(parent), m_client(client), m_settings(settings), m_score(score) {
  setObjectName("FormServerWrite");
  // The default that SetMessageWindow can replace. The failure branch of Send calls it untested,
  // so it must not be left empty.
  m_showMessage = [this](const QString& text) { ShowMessageWindow(this, text); };
  auto label = [this](int left, int top, int width) {
    auto* l = new QLabel(this);
    l->setGeometry(left, top, width, 26);
    l->setTextFormat(Qt::PlainText);
    return l;
  };
  LabelNick = label(20, 20, 380);
  LabelCountry = label(20, 55, 340);
  LabelFlag = label(370, 62, 14);
  // The helper makes labels 26 high; the flag's is cut down to 14 by 12.
  LabelFlag->setFixedSize(14, 12);
  LabelCity = label(20, 90, 380);
  LabelScore = label(20, 135, 380);
  LabelPlace = label(20, 170, 380);
  const QFont font = board_view::FontByHeight(board_view::FontFace::Comic, 18);
  const QFont hot = board_view::FontByHeight(board_view::FontFace::Comic, 20);
  auto button = [&](int entry, int left) {
    auto* b = new board_view::StyledButton(Word(entry), this);
    b->setGeometry(left, 220, 125, 40);
    b->SetFonts(font, hot);
    b->ApplyScheme(board_view::ActiveColorScheme());
    return b;
  };
  Button1 = button(kSendEntry, 12);
  Button2 = button(kPassportEntry, 147);
  Button3 = button(kCloseEntry, 282);
  connect(Button1, &board_view::StyledButton::Activated, this, &TFormServerWrite::Send);
  connect(Button2, &board_view::StyledButton::Activated, this, &TFormServerWrite::OpenPassport);
  connect(Button3, &board_view::StyledButton::Activated, this, &QDialog::accept);
  SetClientSize(kClientWidth, kClientHeight);
}

void TFormServerWrite::showEvent(QShowEvent* event) {
  setWindowTitle(Word(kCaptionEntry));
  Redraw();
  for (auto* b : {Button1, Button2, Button3}) b->Disarm();
  CentreOn();
  ProgramDialog::showEvent(event);
}

// The one place that enables "Send": the score must be unsent, no request may be under way and the
// passport must be sendable. State has to be changed before the call, not after it.
void TFormServerWrite::Redraw() {
  const Passport passport = PassportOf(m_settings);
  LabelNick->setText(Word(kNickEntry) + ": " + QString::fromStdString(passport.nick));
  LabelCountry->setText(Word(kCountryEntry) + ": " + CountryNameOfCode(passport.countryCode));
  LabelFlag->setPixmap(QPixmap::fromImage(FlagOfCode(passport.countryCode)));
  LabelCity->setText(Word(kCityEntry) + ": " + QString::fromStdString(passport.city));
  LabelScore->setText(Word(kScoreEntry) + ": " + QString::number(m_score));
  LabelPlace->setText(m_sent ? Word(kPlaceEntry) + ": " + QString::number(m_place) : QString());
  Button1->setEnabled(!m_sent && !m_sending && PassportSendable(passport));
}

// Tests the conditions of Redraw again, since callers can reach this without the button. After a
// success m_sent stays set, so the score goes out once; after a failure it stays clear and "Send"
// can be pressed again.
void TFormServerWrite::Send() {
  const Passport passport = PassportOf(m_settings);
  if (m_sent || m_sending || !PassportSendable(passport)) return;
  m_sending = true;
  Button1->setEnabled(false);
  Button2->setEnabled(false);
  const club::TNuvRecord entry = PassportEntry(passport, m_score);
  // The answer may come when the window is gone, so it holds a guarded pointer instead of this.
  QPointer<TFormServerWrite> self(this);
  m_client.WriteRecord(kGameCode, entry, [self](std::optional<int> place) {
    if (!self) return;
    self->m_sending = false;
    self->Button2->setEnabled(true);
    // An answer without a place, or with one below 1, counts as a failure: 3 sets m_place to 3,
    // while 0 leaves it at -1 and shows the message.
    if (place && *place >= 1) {
      self->m_place = *place;
      self->m_sent = true;
      self->Redraw();
      return;
    }
    // m_sending is already clear here, so this enables "Send" again before the message appears.
    self->Redraw();
    self->m_showMessage(Word(kWriteFailedEntry));
  });
}

// The result of the passport window is not looked at: the hook and the redraw follow a cancel as
// well.
void TFormServerWrite::OpenPassport() {
  TFormServerInfo passport(m_settings, this);
  passport.exec();
  if (m_passportChanged) m_passportChanged();
  Redraw();
}

}  // namespace quarnel::dialogs
