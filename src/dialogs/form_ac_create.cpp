// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/form_ac_create.h"

#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkInterface>
#include <QPixmap>
#include <QPointer>
#include <QRandomGenerator>
#include <QTableWidget>
#include <QTimer>
#include <cmath>

#include "board_view/asset_store.h"
#include "board_view/controls/picture_box.h"
#include "board_view/controls/styled_button.h"
#include "board_view/fonts.h"
#include "club/club_client.h"
#include "club/outbox_sender.h"
#include "club_wire/operations.h"
#include "countries/countries.h"
#include "dialogs/form_link.h"
#include "dialogs/tour_common.h"
#include "dialogs/world_top_ten.h"
#include "files/club.h"
#include "files/constants.h"
#include "files/text.h"
#include "files/tour_file.h"
#include "net/peer_connection.h"
#include "words/qt_words.h"
#include "words/words.h"

namespace quarnel::dialogs {

namespace bv = board_view;

using namespace tour;

// --- TFAcCreate ----------------------------------------------------------------------

TFAcCreate::TFAcCreate(club::ClubClient& client, club::TNuvTour& account, bool& registered, QString filePath,
                       TourMessageFn message, QWidget* parent)
    : ProgramDialog(parent),
      m_client(client),
      m_account(account),
      m_registered(registered),
      m_filePath(std::move(filePath)),
      m_message(std::move(message)) {
  setWindowTitle(Word(kMyAccount));
  const int labels[] = {kNick, kCountry, kCity, words::Entry::YourEmail, kSex, kKey};
  // Row i has its label at 12 + 34 * i, and the boxes below use the same step: "Key" is row 5, its
  // label at 182 and its box at 180. The order of the numbers must match the order of the boxes.
  for (int i = 0; i < 6; ++i) MakeLabel(this, {10, 12 + 34 * i, 90, 24})->setText(Word(labels[i]) + ":");
  EditNick = new QLineEdit(this);
  EditNick->setGeometry(105, 10, 200, 26);
  EditNick->setMaxLength(12);
  ComboContinent = new QComboBox(this);
  ComboContinent->setGeometry(105, 44, 150, 26);
  dialogs::FillContinentChoice(*ComboContinent);
  ComboCountry = new QComboBox(this);
  // Wide enough for the longest country name with its flag.
  ComboCountry->setGeometry(260, 44, 340, 26);
  EditCity = new QLineEdit(this);
  EditCity->setGeometry(105, 78, 200, 26);
  EditCity->setMaxLength(15);
  EditEmail = new QLineEdit(this);
  EditEmail->setGeometry(105, 112, 200, 26);
  EditEmail->setMaxLength(30);
  ComboSex = new QComboBox(this);
  ComboSex->setGeometry(105, 146, 200, 26);
  ComboSex->addItems({Word(kMale), Word(kFemale)});
  EditKey = new QLineEdit(this);
  EditKey->setGeometry(105, 180, 260, 26);
  EditKey->setReadOnly(true);
  for (int i = 0; i < 3; ++i) {
    // The country row between nick and city has no lamp, so lamps 0, 1 and 2 belong to rows 0, 2
    // and 3 and stand at y 14, 82 and 116.
    Lamps[static_cast<std::size_t>(i)] = MakeLabel(this, {312, 14 + 34 * (i == 0 ? 0 : i + 1), 16, 16});
    Lamps[static_cast<std::size_t>(i)]->setAutoFillBackground(true);
  }
  ButtonCreate = MakeButton(this, {10, 220, 170, 36});
  ButtonCreate->setText(Word(kCreate));
  ButtonOk = MakeButton(this, {430, 220, 170, 36});
  ButtonOk->setText(QStringLiteral("Ok"));
  SetClientSize(610, 266);

  EditNick->setText(Q(m_account.Nick));
  EditCity->setText(Q(m_account.City));
  EditEmail->setText(Q(m_account.Email));
  ComboSex->setCurrentIndex(m_account.Sex == "W" ? 1 : 0);
  // An unknown or empty code falls back to "1-001". The first character is the continent counted
  // from 1, so '1' gives index 0 in the continent box.
  const std::string country = countries::IsCountryCode(m_account.Country) ? m_account.Country : "1-001";
  ComboContinent->setCurrentIndex(country[0] - '1');
  // The change signal is not connected yet, so the country list is filled by hand. This has to
  // happen after the continent is set and before findData looks for the code in the list.
  FillCountries();
  ComboCountry->setCurrentIndex(ComboCountry->findData(Q(country)));
  // An account not yet registered gets a new key each time the window is built. It goes straight
  // into the caller's account, from which Create takes it.
  if (!m_registered) m_account.Key = NewTourKey();
  EditKey->setText(Q(m_account.Key));
  EnableAll(!m_registered);

  // Connected after the boxes are filled, so the values set above do not run the handlers; the
  // closing Check() then sets lamps and button once.
  connect(ComboContinent, &QComboBox::currentIndexChanged, this, [this] { FillCountries(); });
  for (QLineEdit* e : {EditNick, EditCity, EditEmail}) connect(e, &QLineEdit::textChanged, this, [this] { Check(); });
  connect(ButtonCreate, &bv::StyledButton::Activated, this, [this] { Create(); });
  connect(ButtonOk, &bv::StyledButton::Activated, this, &QDialog::accept);
  Check();
}

void TFAcCreate::FillCountries() { dialogs::FillCountryChoice(*ComboCountry, ComboContinent->currentIndex() + 1); }

// Switches "Create" on without looking at the fields. A caller passing true must let Check()
// follow, as the constructor and the refused registration do.
void TFAcCreate::EnableAll(bool on) {
  for (QWidget* w :
       std::initializer_list<QWidget*>{EditNick, EditCity, EditEmail, ComboContinent, ComboCountry, ComboSex})
    w->setEnabled(on);
  ButtonCreate->setEnabled(on);
}

// The lamps show each field's check; "Create" needs all three good.
void TFAcCreate::Check() {
  const club::FieldCheck checks[] = {
      club::CheckPassportField(club::FieldKind::Nick, EditNick->text().toStdString()),
      club::CheckPassportField(club::FieldKind::City, EditCity->text().toStdString()),
      club::CheckPassportField(club::FieldKind::EMail, EditEmail->text().toStdString()),
  };
  // Green for a good field, yellow for one in Cyrillic letters (good for
  // the nick and the city, never for an e-mail address), red otherwise.
  for (int i = 0; i < 3; ++i) {
    QPalette p = Lamps[static_cast<std::size_t>(i)]->palette();
    p.setColor(QPalette::Window, checks[i] == club::FieldCheck::Valid           ? QColor(Qt::green)
                                 : checks[i] == club::FieldCheck::ValidCyrillic ? QColor(Qt::yellow)
                                                                                : QColor(Qt::red));
    Lamps[static_cast<std::size_t>(i)]->setPalette(p);
  }
  // The lamps are already coloured at this point, so they also show for a registered account. The
  // button keeps the disabled state EnableAll(false) gave it.
  if (m_registered || m_registering) return;
  ButtonCreate->setEnabled(checks[0] != club::FieldCheck::Invalid && checks[1] != club::FieldCheck::Invalid &&
                           checks[2] == club::FieldCheck::Valid);
}

void TFAcCreate::Create() {
  if (m_registered || m_registering) return;
  // An existing file is left as it is, since it may hold the key of another account; the player
  // gets a message instead.
  if (QFileInfo::exists(m_filePath)) {
    m_message(Word(kFile) + " \"" + QFileInfo(m_filePath).fileName() + "\" " + Word(kExists), QString());
    return;
  }
  // The entries go into a copy. The tournament window's account stays unchanged until the service
  // accepts, so a refusal needs nothing undone there.
  club::TNuvTour a = m_account;
  a.Nick = EditNick->text().toStdString();
  a.City = EditCity->text().toStdString();
  a.Email = EditEmail->text().toStdString();
  a.Country = ComboCountry->currentData().toString().toStdString();
  a.Sex = ComboSex->currentIndex() == 1 ? "W" : "M";
  const std::string path = m_filePath.toStdString();
  // A true result means the file could not be written. The file comes before the request, so no
  // account is registered that could not be stored first; the refusal branch below removes it
  // again.
  if (files::WriteTourFile(path, {files::GameCode, a.Nick, a.Country, a.City, a.Email, a.Sex, a.Key})) {
    m_message(Word(kFailedDisk), QString());
    return;
  }
  a.Date1 = TodayText();
  m_registering = true;
  EnableAll(false);
  QPointer<TFAcCreate> self(this);
  // The answer may come after the window is gone, so account, path and hook are captured as copies
  // and the window through a QPointer that turns null. The hook is the one set at this moment; one
  // set later does not reach this request.
  m_client.TourRegister(a, [self, a, path, hook = m_onRegistered](bool accepted) {
    if (!accepted) {
      // A file of an account the service does not know would only stand in
      // the way of the next attempt.
      std::remove(path.c_str());
      if (!self) return;
      // Must be cleared before Check(), which otherwise returns early and leaves "Create" enabled
      // whatever the fields hold.
      self->m_registering = false;
      self->EnableAll(true);
      self->Check();
      self->m_message(Word(kFailedServer), QString());
      return;
    }
    if (self) {
      self->m_registering = false;
      // m_account and m_registered refer to the tournament window's own variables and are touched
      // only while this window exists. If it is closed, the hook alone carries the new account.
      self->m_account = a;
      self->m_registered = true;
      self->EnableAll(false);
    }
    if (hook) hook(a);
    // Asked a second time because the hook is foreign code and may have closed and destroyed this
    // window.
    if (self) self->m_message(Word(kCreated), QString());
  });
}

}  // namespace quarnel::dialogs
