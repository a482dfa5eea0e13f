// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/form_server_info.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QValidator>

#include "board_view/color_scheme.h"
#include "board_view/controls/styled_button.h"
#include "board_view/fonts.h"
#include "countries/countries.h"
#include "words/qt_words.h"
#include "words/words.h"

namespace quarnel::dialogs {

namespace {

// Edits the player's passport directly in the settings the caller passes in. The constructor
// builds the fields and wires their signals, and each show fills them again from the settings. The
// lists write their choice at once, while nick and city go through FieldsChanged, which stores
// them only when both pass their checks. The Ok button, reject() and closeEvent() all ask MayClose
// first, so an invalid box holds the window open whichever way it is closed.
constexpr int kClientWidth = 480, kClientHeight = 300;
// The lists are wide enough for the longest country name of any continent
// in either language of the lists, beside its flag.
constexpr int kListWidth = 330;
constexpr int kNickBox = 12, kCityBox = 15;
constexpr int kNickEntry = words::Entry::Nick, kCountryEntry = words::Entry::Country, kCityEntry = words::Entry::City,
              kSexEntry = words::Entry::Sex;
constexpr int kPassportCaptionEntry = words::Entry::MyPassport, kManEntry = words::Entry::Man,
              kWomanEntry = words::Entry::Woman, kOkEntry = words::Entry::PassportOk;

// Lets through only the characters a nick or city may hold.
class PassportCharacters : public QValidator {
 public:
  using QValidator::QValidator;
  // Invalid makes the line edit refuse the keystroke or paste. Only characters are judged, so an
  // empty box is Acceptable here and its content is left to CheckPassportField.
  State validate(QString& input, int&) const override {
    for (const QChar c : input) {
      if (!club::IsAllowedChar(c.unicode())) return Invalid;
    }
    return Acceptable;
  }
};

}  // namespace

TFormServerInfo::TFormServerInfo(files::Settings& settings, QWidget* parent)
    : ProgramDialog(parent), m_settings(settings) {
  setObjectName("FormServerInfo");
  // The label belongs to the window, so callers may drop the returned pointer. The rows jump from
  // 100 to 180 because country takes two boxes, the continent at 100 and the country at 140.
  auto label = [this](int entry, int top) {
    auto* l = new QLabel(Word(entry) + ":", this);
    l->setGeometry(20, top, 100, 26);
    return l;
  };
  label(kNickEntry, 20);
  label(kCityEntry, 60);
  label(kCountryEntry, 100);
  label(kSexEntry, 180);
  auto* validator = new PassportCharacters(this);
  Edit1 = new QLineEdit(this);
  Edit1->setMaxLength(kNickBox);
  Edit1->setGeometry(130, 20, 200, 26);
  Edit1->setValidator(validator);
  Edit2 = new QLineEdit(this);
  Edit2->setMaxLength(kCityBox);
  Edit2->setGeometry(130, 60, 200, 26);
  Edit2->setValidator(validator);
  Lamp1 = new QLabel(this);
  Lamp1->setGeometry(340, 23, 20, 20);
  Lamp2 = new QLabel(this);
  Lamp2->setGeometry(340, 63, 20, 20);
  ComboBox1 = new QComboBox(this);
  ComboBox1->setGeometry(130, 100, kListWidth, 26);
  FillContinentChoice(*ComboBox1);
  ComboBox2 = new QComboBox(this);
  ComboBox2->setGeometry(130, 140, kListWidth, 26);
  ComboBox3 = new QComboBox(this);
  ComboBox3->setGeometry(130, 180, kListWidth, 26);
  ComboBox3->addItems({Word(kManEntry), Word(kWomanEntry)});
  Button1 = new board_view::StyledButton(Word(kOkEntry), this);
  Button1->setGeometry((kClientWidth - 120) / 2, 235, 120, 40);
  const QFont font = board_view::FontByHeight(board_view::FontFace::Comic, 20);
  const QFont hot = board_view::FontByHeight(board_view::FontFace::Comic, 22);
  Button1->SetFonts(font, hot);
  Button1->ApplyScheme(board_view::ActiveColorScheme());

  connect(Edit1, &QLineEdit::textChanged, this, [this] { FieldsChanged(); });
  connect(Edit2, &QLineEdit::textChanged, this, [this] { FieldsChanged(); });
  // activated comes only from a choice by the user, not from setCurrentIndex, so filling the lists
  // in showEvent writes nothing back. Index 0 is continent 1, and the setting moves to that
  // continent's country 0 at once.
  connect(ComboBox1, &QComboBox::activated, this, [this](int index) {
    const int continent = index + 1;
    m_settings.countryCode = countries::CountryCode(continent, 0);
    FillCountryChoice(*ComboBox2, continent);
  });
  connect(ComboBox2, &QComboBox::activated, this, [this](int index) {
    // The code travels as the item's data, so the setting does not depend on the shown name; it is
    // stored only if IsCountryCode accepts it.
    const std::string code = ComboBox2->itemData(index).toString().toStdString();
    if (club::IsCountryCode(code)) m_settings.countryCode = code;
  });
  connect(ComboBox3, &QComboBox::activated, this,
          [this](int index) { m_settings.sex = index == 1 ? std::string("W") : std::string("M"); });
  connect(Button1, &board_view::StyledButton::Activated, this, [this] {
    if (MayClose()) accept();
  });
  SetClientSize(kClientWidth, kClientHeight);
}

club::FieldCheck TFormServerInfo::NickCheck() const {
  return club::CheckPassportField(club::FieldKind::Nick, Edit1->text().toStdString());
}
club::FieldCheck TFormServerInfo::CityCheck() const {
  return club::CheckPassportField(club::FieldKind::City, Edit2->text().toStdString());
}

void TFormServerInfo::showEvent(QShowEvent* event) {
  setWindowTitle(Word(kPassportCaptionEntry));
  // setText emits textChanged straight away. Without this flag, filling the nick could store the
  // city box's old text over m_settings.city before the next line reads it.
  m_filling = true;
  Edit1->setText(QString::fromStdString(m_settings.nickname));
  Edit2->setText(QString::fromStdString(m_settings.city));
  // For "1-001" the first digit gives continent 1, so index 0 in ComboBox1, and "001" gives index
  // 1 in ComboBox2. The country list must be filled for that continent before its index is set.
  const std::string code = club::IsCountryCode(m_settings.countryCode) ? m_settings.countryCode : "1-001";
  const int continent = code[0] - '0';
  ComboBox1->setCurrentIndex(continent - 1);
  FillCountryChoice(*ComboBox2, continent);
  ComboBox2->setCurrentIndex(std::stoi(code.substr(2)));
  ComboBox3->setCurrentIndex(m_settings.sex == "W" ? 1 : 0);
  m_filling = false;
  // The signals were ignored during filling, so the lamps, the button and the close lock are
  // brought up to date here.
  FieldsChanged();
  Button1->Disarm();
  CentreOn();
  ProgramDialog::showEvent(event);
}

// Lamps by the checks; both boxes valid: Ok works and the values count.
void TFormServerInfo::FieldsChanged() {
  if (m_filling) return;
  const club::FieldCheck nick = NickCheck(), city = CityCheck();
  Lamp1->setPixmap(QPixmap::fromImage(FieldLamp(nick)));
  Lamp2->setPixmap(QPixmap::fromImage(FieldLamp(city)));
  const bool valid = nick != club::FieldCheck::Invalid && city != club::FieldCheck::Invalid;
  Button1->setEnabled(valid);
  SetCloseRefused(!valid);
  if (!valid) return;
  // Starts from the passport already in the settings, so only nick and city are replaced. While
  // one box is invalid neither is stored, and the last valid pair stays.
  Passport passport = PassportOf(m_settings);
  passport.nick = Edit1->text().toStdString();
  passport.city = Edit2->text().toStdString();
  StorePassport(m_settings, passport);
}

// Checks the nick first, so with both boxes wrong the focus goes to the nick.
bool TFormServerInfo::MayClose() {
  if (NickCheck() == club::FieldCheck::Invalid) {
    Edit1->setFocus();
    return false;
  }
  if (CityCheck() == club::FieldCheck::Invalid) {
    Edit2->setFocus();
    return false;
  }
  return true;
}

// Escape arrives here in a QDialog, so it is held back by the same check as the Ok button.
void TFormServerInfo::reject() {
  if (!MayClose()) return;
  ProgramDialog::reject();
}

void TFormServerInfo::closeEvent(QCloseEvent* event) {
  if (!MayClose()) {
    event->ignore();
    return;
  }
  ProgramDialog::closeEvent(event);
}

}  // namespace quarnel::dialogs
