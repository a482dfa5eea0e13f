// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/form_opt.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTimer>

#include "board_view/color_scheme.h"
#include "board_view/controls/animated_picture.h"
#include "board_view/controls/styled_button.h"
#include "board_view/fonts.h"
#include "board_view/rendering.h"
#include "dialogs/font_charset.h"
#include "words/qt_words.h"
#include "words/words.h"

namespace quarnel::dialogs {

namespace {

namespace bv = quarnel::board_view;

// Shows the program's settings and passes the player's changes on at once; there is no separate
// apply step, and "Ok" merely closes. Each control's handler hands the choice to m_model, then
// refreshes whatever else depends on it. Execute marks the window for initialisation and runs it,
// and the show event loads fonts, colours and, when marked, the values of the controls. The club
// section works on its own: an address is read, checked over the network and only then offered to
// m_clubChoice. Pictures are loaded per opening and cleared in done.
constexpr int kListFontHeight = 16;
constexpr int kButtonFontHeight = 24;
constexpr int kLabelHeight = 16;
constexpr int kSmallFontHeight = 12;
// ApplyLanguage puts 25 board names into the list, one more than this limit on the lines shown at
// once.
constexpr int kBoardListLines = 24;
constexpr int kPreviewSize = 40;
// The check boxes and the middle column are wider than the captions need
// in the program's own face: Cyrillic captions come in a wider family and
// would be cut off. Nothing stands beside them, so the layout stays.
constexpr int kCheckBoxWidth = 180;
constexpr int kMiddleWidth = 220;
constexpr int kOptionsStopFrame = 3;
constexpr int kOptionsOtherStopFrame = 1;

// Where the two animations stand: the picture is centred in its box.
const QRect kFlagBox(415, 50, 130, 130);
const QRect kOptionsBox(440, 185, 100, 100);

// The flag animation of each language.
constexpr const char* kFlags[words::LanguageCount] = {"GFEng", "GFRus", "GFDeu", "GFFra"};
constexpr const char* kOptionsPicture = "GOptionsSm";

// Clearing drops the selection, so callers set the current index afterwards. The handlers hang on
// activated, which QComboBox emits for the user's choice only, so refilling does not change a
// setting.
void SetTexts(QComboBox* list, std::initializer_list<QString> texts) {
  list->clear();
  for (const QString& text : texts) list->addItem(text);
}

// Uses the widget's present size, so it must be called again after another picture is loaded. A
// picture 100 wide in the flag box lands at 415 + (130 - 100) / 2 = 430; one larger than the box
// overhangs it evenly.
void PlaceInBox(QWidget* picture, const QRect& box) {
  const QSize size = picture->size();
  picture->move(box.left() + (box.width() - size.width()) / 2, box.top() + (box.height() - size.height()) / 2);
}

// Changes one role in a copy of the widget's palette, so its other colours stay. Labels and radio
// buttons draw their text with WindowText.
void SetTextColour(QWidget* widget, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, colour);
  widget->setPalette(palette);
}

// Three roles are set because the widgets differ: the group box fills itself with Window, while a
// combo box takes Base or Button depending on the style.
void SetInputBack(QWidget* widget, const QColor& colour) {
  QPalette palette = widget->palette();
  for (QPalette::ColorRole role : {QPalette::Base, QPalette::Button, QPalette::Window}) palette.setColor(role, colour);
  widget->setPalette(palette);
}

}  // namespace

// The controls must exist before ApplyLanguage writes texts and selections into them.
TFormOpt::TFormOpt(files::Settings& settings, OptionsTarget& target, QWidget* parent)
    : ProgramDialog(parent),
      m_model(settings, target),
      m_pictures([](const QString& name) { return bv::BuiltinPicture(name); }) {
  SetClientSize(kClientWidth, kClientHeight);
  CreateControls();
  ApplyLanguage();
}

// Builds the controls at fixed positions and connects them. The signals chosen for settings
// (activated, clicked, idClicked) report the user's actions and not setCurrentIndex or setChecked,
// so the loading methods can set controls freely without writing back to the model.
void TFormOpt::CreateControls() {
  const auto label = [this](int x, int y, int w) {
    auto* l = new QLabel(this);
    l->setGeometry(x, y, w, kLabelHeight);
    return l;
  };
  const auto list = [this](int x, int y, int w, int h) {
    auto* c = new QComboBox(this);
    c->setGeometry(x, y, w, h);
    c->setCursor(Qt::PointingHandCursor);
    return c;
  };
  const auto box = [this](int x, int y, int w, int h) {
    auto* c = new QCheckBox(this);
    c->setGeometry(x, y, w, h);
    c->setCursor(Qt::PointingHandCursor);
    return c;
  };

  LabelFHod = label(5, 3, 180);
  ComboBoxFHod = list(5, 20, 121, 21);
  LabelItMax = label(5, 48, 180);
  ComboBoxItMax = list(5, 65, 121, 21);
  ComboBoxMoveTime = list(129, 65, 56, 21);
  CheckBoxDiagonal = box(5, 85, 141, 17);
  CheckBoxDiagonal->hide();  // kept in the settings; this game has no diagonal play
  LabelTema = label(5, 93, 180);
  ComboBoxTema = list(5, 110, 145, 22);
  LabelSound = label(5, 138, 180);
  CheckBoxSound = box(5, 155, kCheckBoxWidth, 17);
  LabelVoice = label(5, 178, 180);
  CheckBoxVoice = box(5, 195, kCheckBoxWidth, 17);
  LabelRain = label(5, 216, 180);
  CheckBoxRain = box(5, 233, kCheckBoxWidth, 17);
  LabelShowTime = label(5, 255, 180);
  CheckBoxShowTime = box(5, 272, kCheckBoxWidth, 17);

  LabelBoard = label(190, 3, 220);
  ComboBoxBoard = list(190, 20, kMiddleWidth, 22);
  ComboBoxBoard->setMaxVisibleItems(kBoardListLines);
  LabelCheck = label(190, 48, 220);
  RadioGroup1 = new QGroupBox(this);
  RadioGroup1->setGeometry(190, 65, kMiddleWidth, 100);
  RadioGroup1->setAutoFillBackground(true);
  m_pieceButtons = new QButtonGroup(this);
  for (int i = 0; i < static_cast<int>(RadioItems.size()); ++i) {
    auto* item = new QRadioButton(RadioGroup1);
    // Rows are 24 apart inside the group: item 2 starts at 3 + 2 * 24 = 51.
    item->setGeometry(6, 3 + i * 24, kMiddleWidth - 8, 22);
    item->setCursor(Qt::PointingHandCursor);
    // The button's id is its index, and RadioGroup1Click passes that id to the model as the piece
    // set.
    m_pieceButtons->addButton(item, i);
    RadioItems[static_cast<std::size_t>(i)] = item;
  }
  Image2 = new QLabel(this);
  Image2->setGeometry(225, 170, kPreviewSize, kPreviewSize);
  Image3 = new QLabel(this);
  Image3->setGeometry(285, 170, kPreviewSize, kPreviewSize);

  LabelLang = label(415, 3, 155);
  ComboBoxLang = list(415, 20, 151, 22);
  RxGIFAn2 = new bv::AnimatedPicture(this);
  RxGIFAn1 = new bv::AnimatedPicture(this);
  // Provisional places for the still empty pictures; both are centred again once something is
  // loaded.
  PlaceInBox(RxGIFAn2, kFlagBox);
  PlaceInBox(RxGIFAn1, kOptionsBox);

  CButton1 = new bv::StyledButton(QStringLiteral("Ok"), this);
  CButton1->setGeometry(190, 240, 171, 31);
  LabelEndgames = new QLabel(this);
  LabelEndgames->setGeometry(190, 211, kMiddleWidth, 28);
  LabelEndgames->setWordWrap(true);
  LabelEndgames->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  LabelEndgames->hide();
  // Asks the endgames source twice a second. It is started by the show event and stopped in done,
  // so a closed window does not go on asking.
  m_endgamesTimer = new QTimer(this);
  m_endgamesTimer->setInterval(500);
  connect(m_endgamesTimer, &QTimer::timeout, this, &TFormOpt::RefreshEndgames);

  LabelClub = label(5, 296, 180);
  RadioClubLocal = new QRadioButton(this);
  RadioClubLocal->setGeometry(5, 314, 215, 22);
  RadioClubOther = new QRadioButton(this);
  RadioClubOther->setGeometry(222, 314, 122, 22);
  EditClub = new QLineEdit(this);
  EditClub->setGeometry(346, 314, 132, 22);
  EditClub->setMaxLength(static_cast<int>(club::kMaxClubAddressBytes));
  EditClub->setPlaceholderText(QStringLiteral("club.example.org"));
  ButtonCheckClub = new QPushButton(this);
  ButtonCheckClub->setGeometry(482, 313, 86, 24);
  ButtonCheckClub->setCursor(Qt::PointingHandCursor);
  LabelClubAnswer = label(5, 337, 563);
  LabelClubAnswer->setWordWrap(false);
  connect(RadioClubLocal, &QRadioButton::clicked, this, &TFormOpt::RadioClubLocalClick);
  // Picking the other club only leads to the address field. The club in use changes after a
  // successful check, not by this click.
  connect(RadioClubOther, &QRadioButton::clicked, this, [this] { EditClub->setFocus(); });
  // textEdited comes from typing and not from setText, so LoadClub can fill the field without
  // moving the choice to the other club.
  connect(EditClub, &QLineEdit::textEdited, this, [this] { RadioClubOther->setChecked(true); });
  connect(EditClub, &QLineEdit::returnPressed, this, &TFormOpt::ButtonCheckClubClick);
  connect(ButtonCheckClub, &QPushButton::clicked, this, &TFormOpt::ButtonCheckClubClick);

  connect(ComboBoxFHod, &QComboBox::activated, this, &TFormOpt::ComboBoxFHodChange);
  connect(ComboBoxItMax, &QComboBox::activated, this, &TFormOpt::ComboBoxItMaxChange);
  connect(ComboBoxMoveTime, &QComboBox::activated, this, &TFormOpt::ComboBoxMoveTimeChange);
  connect(CheckBoxDiagonal, &QCheckBox::clicked, this, &TFormOpt::CheckBoxDiagonalClick);
  connect(ComboBoxTema, &QComboBox::activated, this, &TFormOpt::ComboBoxTemaChange);
  connect(CheckBoxSound, &QCheckBox::clicked, this, &TFormOpt::CheckBoxSoundClick);
  connect(CheckBoxVoice, &QCheckBox::clicked, this, &TFormOpt::CheckBoxVoiceClick);
  connect(CheckBoxRain, &QCheckBox::clicked, this, &TFormOpt::CheckBoxRainClick);
  connect(CheckBoxShowTime, &QCheckBox::clicked, this, &TFormOpt::CheckBoxShowTimeClick);
  connect(ComboBoxBoard, &QComboBox::activated, this, &TFormOpt::ComboBoxBoardChange);
  connect(m_pieceButtons, &QButtonGroup::idClicked, this, &TFormOpt::RadioGroup1Click);
  connect(ComboBoxLang, &QComboBox::activated, this, &TFormOpt::ComboBoxLangChange);
  connect(CButton1, &bv::StyledButton::Activated, this, &QDialog::accept);
  // The options picture nods: every change runs it on to the next of its
  // two resting frames.
  connect(RxGIFAn1, &bv::AnimatedPicture::FrameChanged, this, [this](int frame) {
    if (frame == kOptionsStopFrame || frame == kOptionsOtherStopFrame) RxGIFAn1->Stop();
  });
}

// An empty source brings back the built-in pictures, so m_pictures can be called without a test.
void TFormOpt::SetPictureSource(PictureSource source) {
  m_pictures = source ? std::move(source) : PictureSource([](const QString& name) { return bv::BuiltinPicture(name); });
  RefreshPiecePreviews();
}

// The mark is used up by the next show event; a showing without it refreshes fonts and colours but
// does not reload the controls.
void TFormOpt::MarkForInitialisation(const OptionsContext& context) {
  m_model.SetContext(context);
  m_initialise = true;
}

void TFormOpt::Execute(const OptionsContext& context) {
  // Must come before exec, because the show event inside it looks for the mark and the model's
  // context.
  MarkForInitialisation(context);
  CentreOn();
  exec();
}

void TFormOpt::SetEndgamesSource(EndgamesSource source) {
  m_endgames = std::move(source);
  RefreshEndgames();
}

// Without a source the label is hidden and the polling ends. Otherwise the status is fetched
// afresh, here and on each tick of the timer.
void TFormOpt::RefreshEndgames() {
  if (!m_endgames) {
    LabelEndgames->hide();
    m_endgamesTimer->stop();
    return;
  }
  const EndgamesStatus status = m_endgames();
  // Most polls are likely to bring the same text, so the label is written only when it differs.
  if (LabelEndgames->text() != status.text) LabelEndgames->setText(status.text);
  LabelEndgames->setToolTip(status.hint);
  LabelEndgames->show();
}

void TFormOpt::showEvent(QShowEvent* event) {
  RefreshEndgames();
  if (m_endgames) m_endgamesTimer->start();
  FormShow();
  // The mark is cleared before the work, so one Execute leads to one FirstPaint. The base class
  // gets the event last, when the contents are ready.
  if (m_initialise) {
    m_initialise = false;
    FirstPaint();
  }
  ProgramDialog::showEvent(event);
}

// Fonts and colours on every showing: the scheme may have been changed
// elsewhere since the last one.
void TFormOpt::FormShow() {
  // The character set follows the language now in the settings and has to be known before
  // ApplyFonts uses it.
  m_charset = FontCharset(m_model.Values().language);
  ApplyFonts();
  ApplyColorScheme();
}

// Every list, label, check box and the group in the face's height 16, the
// button in height 24. Only the controls named first carry the language's
// character set; the other labels keep the face's own order of families.
void TFormOpt::ApplyFonts() {
  const QFont plain = bv::FontByHeight(bv::FontFace::Comic, kListFontHeight);
  const QFont scripted = bv::FontByHeight(bv::FontFace::Comic, kListFontHeight, false, false, m_charset);
  for (QWidget* w : std::initializer_list<QWidget*>{ComboBoxBoard, RadioGroup1, ComboBoxLang, LabelItMax, ComboBoxTema,
                                                    LabelFHod, ComboBoxItMax, ComboBoxMoveTime, ComboBoxFHod,
                                                    CheckBoxSound, CheckBoxVoice, CheckBoxRain, CheckBoxShowTime}) {
    w->setFont(scripted);
  }
  for (QWidget* w : std::initializer_list<QWidget*>{LabelBoard, LabelTema, LabelSound, LabelVoice, LabelRain,
                                                    LabelShowTime, LabelCheck, LabelLang, CheckBoxDiagonal}) {
    w->setFont(plain);
  }
  LabelEndgames->setFont(bv::FontByHeight(bv::FontFace::Comic, kSmallFontHeight, false, false, m_charset));
  for (QWidget* w :
       std::initializer_list<QWidget*>{LabelClub, RadioClubLocal, RadioClubOther, ButtonCheckClub, LabelClubAnswer}) {
    w->setFont(scripted);
  }
  const QFont buttonFont = bv::FontByHeight(bv::FontFace::Comic, kButtonFontHeight);
  CButton1->SetFonts(buttonFont, buttonFont);
}

// The controls from the settings, once per opening.
void TFormOpt::FirstPaint() {
  const files::Settings& s = m_model.Values();
  ApplyLanguage();
  CheckBoxDiagonal->setChecked(s.diagonal);
  CheckBoxSound->setChecked(s.sound);
  // With no voice available the box shows off although the setting may be on. setChecked does not
  // emit clicked, so the stored value is kept for a time when the voice is there.
  CheckBoxVoice->setChecked(s.voice && m_model.Context().voiceAvailable);
  CheckBoxRain->setChecked(s.rain);
  CheckBoxShowTime->setChecked(s.showTime);
  LoadClub();
  LoadControls();
  RxGIFAn1->LoadResource(kOptionsPicture);
  RxGIFAn1->SetFrame(kOptionsStopFrame);
  // Centred after loading, since the box offset is worked out from the loaded picture's size.
  PlaceInBox(RxGIFAn1, kOptionsBox);
  LoadFlag();
  RxGIFAn2->Start();
}

// The piece-set group, the previews and what may be changed now.
void TFormOpt::LoadControls() {
  const int set = m_model.Values().pieceSet;
  if (set >= 0 && set < static_cast<int>(RadioItems.size())) {
    RadioItems[static_cast<std::size_t>(set)]->setChecked(true);
  } else {
    // A set no item stands for: no item is checked.
    m_pieceButtons->setExclusive(false);
    // An exclusive group does not let its checked button be unchecked, hence the exclusivity is
    // lifted around this loop.
    for (QRadioButton* item : RadioItems) item->setChecked(false);
    m_pieceButtons->setExclusive(true);
  }
  RefreshEnabled();
  RefreshPiecePreviews();
}

// Asks the model what may be changed at present and only adjusts the controls. The settings
// themselves are not touched, not even where the voice box is unchecked because it is unavailable.
void TFormOpt::RefreshEnabled() {
  const OptionsEnabled enabled = m_model.Enabled();
  ComboBoxFHod->setEnabled(enabled.firstMove);
  ComboBoxTema->setEnabled(enabled.colourScheme);
  CheckBoxDiagonal->setEnabled(enabled.diagonal);
  CheckBoxVoice->setEnabled(enabled.voice);
  ComboBoxMoveTime->setEnabled(enabled.moveTime);
  if (!enabled.voice) CheckBoxVoice->setChecked(false);
  for (std::size_t i = 0; i < RadioItems.size(); ++i) RadioItems[i]->setEnabled(enabled.pieceSets[i]);
}

// Shows the first white and the first red picture of the set in use. The colour key is turned into
// transparency, so the window's background shows around the piece; a missing picture empties its
// label instead of leaving the former set's piece there.
void TFormOpt::RefreshPiecePreviews() {
  const bv::PieceSetInfo& set = bv::PieceSetAt(m_model.Values().pieceSet);
  const auto preview = [this](QLabel* image, const char* name) {
    const QImage picture = bv::WithColourKeyTransparency(m_pictures(QString::fromLatin1(name)));
    image->setPixmap(picture.isNull() ? QPixmap() : QPixmap::fromImage(picture));
  };
  preview(Image2, set.white[0]);
  preview(Image3, set.red[0]);
}

// At the master level the level list's hint speaks of the seconds per move, otherwise of the
// level, with the decimal sign of the player's locale. Both the level and the move time feed it,
// so a change of either must call this again.
void TFormOpt::SetLevelHint() {
  const std::string separator = QLocale().decimalPoint().toStdString();
  const files::Settings& s = m_model.Values();
  ComboBoxItMax->setToolTip(
      QString::fromStdString(s.masterLevel ? MoveTimeHint(s.moveSeconds) : LevelHint(s.level, separator)));
  ComboBoxMoveTime->setToolTip(QString::fromStdString(MoveTimeHint(s.moveSeconds)));
}

// The effective language is used as an index into kFlags and must stay below LanguageCount. A
// language added there without a picture name would leave a null pointer in the array. The new
// flag may differ in size, so it is centred again.
void TFormOpt::LoadFlag() {
  RxGIFAn2->LoadResource(kFlags[words::EffectiveLanguage(m_model.Values().language)]);
  PlaceInBox(RxGIFAn2, kFlagBox);
}

// Only starts the picture; the FrameChanged connection made in CreateControls stops it at a
// resting frame.
void TFormOpt::Nod() { RxGIFAn1->Start(); }

// Writes all texts anew in the current language. The lists are emptied on the way, so each
// selection is restored from the settings, which makes the method fit both for the first filling
// and for a change of language in the open window.
void TFormOpt::ApplyLanguage() {
  const files::Settings& s = m_model.Values();

  // 1. Character set of the fonts that carry it.
  m_charset = FontCharset(s.language);
  ApplyFonts();

  // 2. Caption, labels, hints, items and selections.
  setWindowTitle(Word(words::Entry::MenuSetup));
  LabelFHod->setText(Word(words::Entry::FirstMoveLabel));
  LabelFHod->setToolTip(Word(words::Entry::SingleGameOnlyHint));
  SetTexts(ComboBoxFHod, {Word(words::Entry::You), Word(words::Entry::Contender)});
  ComboBoxFHod->setToolTip(Word(words::Entry::SingleGameOnlyHint));
  ComboBoxFHod->setCurrentIndex(FirstMoveItemOf(s.firstCourse));

  LabelItMax->setText(Word(words::Entry::LevelLabel));
  LabelItMax->setToolTip(Word(words::Entry::SingleGameOnlyHint));
  SetTexts(ComboBoxItMax,
           {Word(words::Entry::LevelLoh), Word(words::Entry::LevelBeginner), Word(words::Entry::LevelFan),
            Word(words::Entry::LevelPro), Word(words::Entry::LevelMaster)});
  ComboBoxItMax->setCurrentIndex(LevelItemOf(s));
  QStringList times;
  // The items follow the order of kMoveSecondsChoices; the index from MoveTimeItemOf is meaningful
  // only as long as both agree on that order.
  for (int seconds : files::kMoveSecondsChoices) times << QString::number(seconds) + Word(words::Entry::SecondsShort);
  ComboBoxMoveTime->clear();
  ComboBoxMoveTime->addItems(times);
  ComboBoxMoveTime->setCurrentIndex(MoveTimeItemOf(s.moveSeconds));
  // The hints are words too, so they are renewed together with the lists.
  SetLevelHint();

  CheckBoxDiagonal->setText(Word(words::Entry::DiagonalMoves));
  CheckBoxDiagonal->setToolTip(Word(words::Entry::ExceptComputerTournament));

  LabelTema->setText(Word(words::Entry::ThemeLabel));
  SetTexts(ComboBoxTema, {Word(words::Entry::ThemeDarkBlueGreen), Word(words::Entry::ThemeRedYellow)});
  // A stored theme other than 0 or 1 has no item; -1 leaves the list without a selection instead
  // of showing a wrong one.
  ComboBoxTema->setCurrentIndex(s.colourTheme == 0 || s.colourTheme == 1 ? s.colourTheme : -1);

  LabelSound->setText(Word(words::Entry::SoundLabel));
  LabelVoice->setText(Word(words::Entry::VoiceLabel));
  LabelRain->setText(Word(words::Entry::RainLabel));
  LabelShowTime->setText(Word(words::Entry::ShowTimeLabel));
  for (QCheckBox* box : {CheckBoxSound, CheckBoxVoice, CheckBoxRain, CheckBoxShowTime})
    box->setText(Word(words::Entry::Enabled));

  LabelBoard->setText(Word(words::Entry::BoardLabel));
  ComboBoxBoard->clear();
  // Item n is word entry 130 + n, so board theme 3 shows entry 133. The item index is the theme
  // number itself, and a stored number outside the 25 items selects nothing.
  for (int entry = 130; entry <= 154; ++entry) ComboBoxBoard->addItem(Word(entry));
  ComboBoxBoard->setCurrentIndex(s.boardTheme >= 0 && s.boardTheme < ComboBoxBoard->count() ? s.boardTheme : -1);

  LabelCheck->setText(Word(words::Entry::PiecesLabel));
  // Two sets share the same colour names, so they are told apart by a number. The order is that of
  // the piece set numbers.
  const QString pieceNames[] = {
      Word(words::Entry::PiecesWhiteRed), Word(words::Entry::PiecesDarkBlueRed) + QStringLiteral(" 1"),
      Word(words::Entry::PiecesYellowViolet), Word(words::Entry::PiecesDarkBlueRed) + QStringLiteral(" 2")};
  for (std::size_t i = 0; i < RadioItems.size(); ++i) RadioItems[i]->setText(pieceNames[i]);

  LabelLang->setText(Word(words::Entry::LanguageLabel));
  SetTexts(ComboBoxLang, {Word(words::Entry::EnglishLanguage), Word(words::Entry::RussianLanguage),
                          Word(words::Entry::GermanLanguage), Word(words::Entry::FrenchLanguage)});
  // The index is the language number, so the four items above must keep the order of kFlags:
  // English, Russian, German, French.
  ComboBoxLang->setCurrentIndex(words::EffectiveLanguage(s.language));
  // Fetched again at once, so the status line need not wait for the next tick.
  RefreshEndgames();

  LabelClub->setText(Word(words::Entry::ClubInUseLabel));
  RadioClubLocal->setText(Word(words::Entry::ClubOnThisComputer));
  RadioClubOther->setText(Word(words::Entry::ClubOther));
  ButtonCheckClub->setText(Word(words::Entry::ClubCheckButton));
}

// The club in use into its controls, once per opening.
void TFormOpt::LoadClub() {
  // Without a callback for the current club, or with no address from it, the club on this computer
  // counts as the one in use.
  const std::optional<club::ClubAddress> current =
      m_clubChoice.current ? m_clubChoice.current() : std::optional<club::ClubAddress>();
  // The two buttons share a parent and are auto-exclusive: whichever call passes true also
  // unchecks the other. The piece set buttons belong to another parent and are not affected.
  RadioClubLocal->setChecked(!current);
  RadioClubOther->setChecked(current.has_value());
  EditClub->setText(current ? QString::fromStdString(current->Shown()) : QString());
  // A club reached over plain HTTP keeps its scheme in the field.
  if (current && !current->secure) EditClub->setText(QString::fromStdString(current->Base()));
  LabelClubAnswer->clear();
}

// Asks for the local club by passing no address. On refusal LoadClub puts the buttons back to the
// club really in use; it also clears the answer line, so the message has to be written after it.
void TFormOpt::RadioClubLocalClick() {
  if (!m_clubChoice.choose || !m_clubChoice.choose(std::nullopt)) {
    LoadClub();
    LabelClubAnswer->setText(Word(words::Entry::ClubChangeBusy));
    return;
  }
  LabelClubAnswer->setText(Word(words::Entry::ClubLocalInUse));
  Nod();
}

namespace {

// Picks the word entry that explains why an address was not accepted. None is grouped with Empty
// so that each enumerator yields a text, and the return after the switch covers a value outside
// the enumeration.
int FaultEntry(club::ClubAddressFault fault) {
  using F = club::ClubAddressFault;
  switch (fault) {
    case F::Empty:
    case F::None:
      return words::Entry::ClubFaultEmpty;
    case F::TooLong:
      return words::Entry::ClubFaultTooLong;
    case F::Scheme:
      return words::Entry::ClubFaultScheme;
    case F::UserInfo:
      return words::Entry::ClubFaultUserInfo;
    case F::Host:
      return words::Entry::ClubFaultHost;
    case F::Port:
      return words::Entry::ClubFaultPort;
    case F::Path:
      return words::Entry::ClubFaultPath;
  }
  return words::Entry::ClubFaultEmpty;
}

}  // namespace

// An unreadable address is answered on the spot without any request. Otherwise the check runs in
// the background and its callback writes the answer; the club is changed only when a club was
// found there and m_clubChoice accepts it.
void TFormOpt::ButtonCheckClubClick() {
  RadioClubOther->setChecked(true);
  const club::ClubAddressReading reading = club::ReadClubAddress(EditClub->text().toStdString());
  if (!reading.address) {
    LabelClubAnswer->setText(Word(FaultEntry(reading.fault)));
    return;
  }
  const QString shown = QString::fromStdString(reading.address->Shown());
  LabelClubAnswer->setText(Word(words::Entry::ClubChecking).arg(shown));
  // Off until the callback turns it on again, so a second click cannot start another check
  // meanwhile.
  ButtonCheckClub->setEnabled(false);
  QPointer<TFormOpt> self(this);
  // The shown address is captured by value, because the player may edit the field before the
  // answer comes; the QPointer covers a window destroyed in the meantime.
  m_checker.Check(*reading.address, [self, shown](club::ClubCheckResult r) {
    if (!self) return;
    self->ButtonCheckClub->setEnabled(true);
    using O = club::ClubCheckResult::Outcome;
    QString answer;
    switch (r.outcome) {
      case O::Club: {
        // Finding a club is not enough: the change itself can be refused, and then the answer says
        // so and the picture does not nod.
        if (!self->m_clubChoice.choose || !self->m_clubChoice.choose(r.address)) {
          answer = Word(words::Entry::ClubChangeBusy);
          break;
        }
        // A club that gives no name is shown by its address, and an unknown member count as a
        // question mark.
        const QString name = r.name.empty() ? shown : QString::fromStdString(r.name);
        answer = Word(words::Entry::ClubFound)
                     .arg(name, shown, r.members ? QString::number(*r.members) : QStringLiteral("?"));
        self->Nod();
        break;
      }
      case O::NameNotFound:
        answer = Word(words::Entry::ClubNameNotFound).arg(QString::fromStdString(r.address.host));
        break;
      case O::Refused:
        answer = Word(words::Entry::ClubRefused).arg(shown);
        break;
      case O::NoAnswer:
        answer = Word(words::Entry::ClubNoAnswer).arg(shown);
        break;
      case O::Untrusted:
        answer = Word(words::Entry::ClubUntrusted).arg(shown, r.detail);
        break;
      case O::NotAClub:
        answer = Word(words::Entry::ClubNotAClub).arg(shown);
        break;
    }
    self->LabelClubAnswer->setText(answer);
    // The answer label is one line without wrapping, so a long text may be cut off; the tooltip
    // holds it in full.
    self->LabelClubAnswer->setToolTip(answer);
  });
}

// Colours the controls from the active scheme. It reads the global scheme, not the model, so that
// scheme must be set before the call, as ComboBoxTemaChange does.
void TFormOpt::ApplyColorScheme() {
  const bv::ColorScheme& scheme = bv::ActiveColorScheme();
  const QColor text = bv::ToQColor(scheme.dialogText);
  for (QLabel* l : {LabelFHod, LabelItMax, LabelTema, LabelSound, LabelVoice, LabelRain, LabelShowTime, LabelBoard,
                    LabelCheck, LabelLang, LabelEndgames, LabelClub, LabelClubAnswer}) {
    SetTextColour(l, text);
  }
  for (QWidget* w : std::initializer_list<QWidget*>{RadioClubLocal, RadioClubOther}) SetTextColour(w, text);
  const QColor back = bv::ToQColor(scheme.inputBack);
  for (QWidget* w : std::initializer_list<QWidget*>{ComboBoxFHod, ComboBoxItMax, ComboBoxMoveTime, ComboBoxTema,
                                                    ComboBoxBoard, ComboBoxLang, RadioGroup1}) {
    SetInputBack(w, back);
  }
  QPalette own = palette();
  own.setColor(QPalette::Window, bv::ToQColor(scheme.dialogBottom));
  setPalette(own);
  CButton1->ApplyScheme(scheme);
  // The palette alone does not cover what the window paints itself, so a repaint is requested.
  update();
}

// --- change handlers ---------------------------------------------------------------

void TFormOpt::ComboBoxFHodChange(int item) {
  // The pattern of the handlers below: the model takes the choice, dependent controls are
  // refreshed, and the options picture nods.
  m_model.ChooseFirstMoveItem(item);
  Nod();
}

void TFormOpt::ComboBoxItMaxChange(int item) {
  m_model.ChooseLevelItem(item);
  SetLevelHint();
  // The level can change what is open to the player, such as the move time list, so the enabled
  // states are read again.
  RefreshEnabled();
  Nod();
}

void TFormOpt::ComboBoxMoveTimeChange(int item) {
  m_model.ChooseMoveTimeItem(item);
  // At the master level the level list's hint also names the seconds, and SetLevelHint renews both
  // hints.
  SetLevelHint();
  Nod();
}

void TFormOpt::CheckBoxDiagonalClick(bool checked) {
  m_model.SetDiagonal(checked);
  Nod();
}

void TFormOpt::ComboBoxTemaChange(int item) {
  if (m_model.ChooseColourScheme(item)) {
    // The main window sets the scheme as well; the dialog does not wait
    // for it to colour itself.
    bv::SetActiveColorScheme(item);
    ApplyColorScheme();
    RefreshPiecePreviews();
    // The check boxes are not among the widgets ApplyColorScheme recolours one by one, so they are
    // asked to repaint here.
    for (QCheckBox* box : {CheckBoxDiagonal, CheckBoxSound, CheckBoxVoice, CheckBoxRain, CheckBoxShowTime}) {
      box->update();
    }
  }
  Nod();
}

void TFormOpt::CheckBoxSoundClick(bool checked) {
  m_model.SetSound(checked);
  Nod();
}

void TFormOpt::CheckBoxVoiceClick(bool checked) {
  // When the model refuses, the box has already flipped by the click and is set back to the stored
  // value.
  if (!m_model.SetVoice(checked)) CheckBoxVoice->setChecked(m_model.Values().voice);
  Nod();
}

void TFormOpt::CheckBoxRainClick(bool checked) {
  m_model.SetRain(checked);
  Nod();
}

void TFormOpt::CheckBoxShowTimeClick(bool checked) {
  m_model.SetShowTime(checked);
  Nod();
}

void TFormOpt::ComboBoxBoardChange(int item) {
  m_model.ChooseBoardTheme(item);
  // Taking a board theme can affect the piece set in use and the sets on offer, so the group, the
  // enabled states and the previews are all loaded again.
  LoadControls();
  Nod();
}

void TFormOpt::RadioGroup1Click(int item) {
  if (!m_model.ChoosePieceSet(item)) {
    LoadControls();  // the item is not offered: the group shows the set in use
  } else {
    RefreshPiecePreviews();
  }
  Nod();
}

void TFormOpt::ComboBoxLangChange(int item) {
  // The flag and the texts are replaced only if the model took the language. ApplyLanguage refills
  // this very list from within its handler, which does not call the handler again because
  // refilling emits no activated signal.
  if (m_model.ChooseLanguage(item)) {
    LoadFlag();
    ApplyLanguage();
    RxGIFAn2->Start();
  }
  Nod();
}

// --- closing -----------------------------------------------------------------------

void TFormOpt::done(int result) {
  // QDialog's ways of closing meet here. The pictures are emptied as well as stopped, and
  // FirstPaint loads them again, so the next opening needs the mark that Execute sets.
  m_endgamesTimer->stop();
  for (bv::AnimatedPicture* picture : {RxGIFAn1, RxGIFAn2}) {
    picture->Stop();
    picture->Clear();
  }
  ProgramDialog::done(result);
}

}  // namespace quarnel::dialogs
