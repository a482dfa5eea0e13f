// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/form_acc1.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPixmap>
#include <QProxyStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextDocument>
#include <QUrl>
#include <QValidator>
#include <algorithm>
#include <vector>

#include "board_view/asset_store.h"
#include "board_view/color_scheme.h"
#include "board_view/controls/animated_picture.h"
#include "board_view/controls/styled_button.h"
#include "board_view/fonts.h"
#include "club/account.h"
#include "club_wire/wire.h"
#include "countries/countries.h"
#include "dialogs/form_acc2.h"
#include "dialogs/world_top_ten.h"
#include "words/qt_words.h"
#include "words/words.h"

namespace quarnel::dialogs {

namespace {

constexpr int kClientWidth = 720;
constexpr int kClientHeight = 616;
constexpr int kHeadingHeight = 34;
// The Top 10's narrowest columns; the city's takes the room left.
const std::vector<int> kTop10Columns = {40, 120, 36, 40, 100, 90};
// Index of the city in the headings of DrawTop10; moving that column means changing this number
// and the widths above together.
constexpr int kTop10City = 4;
constexpr int kChairmanOf = words::Entry::ChairmanOfClub;  // "Chairman of the club "Vantor" on the game"
constexpr int kGameTitle = words::Entry::GameTitle;

// The password box shows "#" for every hidden character.
class HashPasswordStyle : public QProxyStyle {
 public:
  // Only the password character is answered here; every other hint goes on to the wrapped style,
  // so the box otherwise looks like its neighbours.
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* data) const override {
    if (hint == SH_LineEdit_PasswordCharacter) return '#';
    return QProxyStyle::styleHint(hint, option, widget, data);
  }
};

// The keyboard filter of the account fields: a typed character outside the
// allowed set is refused; the password and e-mail boxes refuse Cyrillic
// letters too. Deleting always passes (a shorter text of allowed
// characters stays allowed).
class FieldFilter : public QValidator {
 public:
  FieldFilter(bool cyrillic, QObject* parent) : QValidator(parent), m_cyrillic(cyrillic) {}
  // The whole text is judged after each change, so a pasted text with a single refused character
  // is refused entirely. An empty text passes; whether a field is good enough to send is decided
  // by CheckAccountField in EnableControls.
  State validate(QString& input, int&) const override {
    for (const char32_t c : input.toUcs4()) {
      if (!club::IsAllowedChar(c)) return Invalid;
      // The range runs from capital A to small ya in Cyrillic; the letter yo lies outside it in
      // both cases (0x401 and 0x451) and needs its own test.
      const bool cyrillic = (c >= 0x410 && c <= 0x44F) || c == 0x401 || c == 0x451;
      if (cyrillic && !m_cyrillic) return Invalid;
    }
    return Acceptable;
  }

 private:
  bool m_cyrillic;
};

QColor LampColour(Lamp lamp) {
  return lamp == Lamp::Green ? QColor(40, 200, 40) : lamp == Lamp::Yellow ? QColor(240, 210, 0) : QColor(220, 30, 30);
}

void ShowLamp(QLabel* label, Lamp lamp) {
  // A radius of 6 on the 12 x 12 label makes the lamp round.
  label->setStyleSheet(
      QStringLiteral("background:%1; border:1px solid #404040; border-radius:6px;").arg(LampColour(lamp).name()));
}

// Casts by number, so Lamp and club::FieldCheck must list their values in the same order.
Lamp LampOf(club::FieldCheck check) { return static_cast<Lamp>(static_cast<int>(check)); }

QString Text(const std::string& utf8) { return QString::fromStdString(utf8); }

QTableWidgetItem* Cell(const QString& text, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
  auto* item = new QTableWidgetItem(text);
  item->setTextAlignment(align);
  // Enabled without the selectable and editable flags: the grids are for reading only.
  item->setFlags(Qt::ItemIsEnabled);
  return item;
}

// The words a tab says beside its "Refresh" button when its last read
// failed; what the tab showed before stays in place.
void ShowNoConnect(QWidget* tab, const QWidget* refresh, bool failed) {
  // The label is made on the first call and found again by its object name, so each tab has one of
  // its own and repeated redraws add no more.
  auto* label = tab->findChild<QLabel*>(QStringLiteral("LabelNoConnect"));
  if (!label) {
    label = new QLabel(tab);
    label->setObjectName(QStringLiteral("LabelNoConnect"));
    const QRect r = refresh->geometry();
    // Leaves 16 pixels after the button and about 10 at the tab's edge. For a button at x 10 with
    // width 180, right() is 189 and the label starts at 205.
    label->setGeometry(r.right() + 16, r.y(), tab->width() - r.right() - 26, r.height());
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  }
  label->setText(Word(words::Entry::NoConnect));
  label->setVisible(failed);
}

// Columns as wide as their widest cell (the heading row included, with a
// cell's margin and its icon), at least `least` pixels each; the column
// `spare` takes what is left of the grid's width.
void FitColumns(QTableWidget* grid, const std::vector<int>& least, int spare) {
  const QFontMetrics metrics(grid->font());
  std::vector<int> widths(least);
  for (int c = 0; c < grid->columnCount() && c < static_cast<int>(widths.size()); ++c) {
    for (int r = 0; r < grid->rowCount(); ++r) {
      const QTableWidgetItem* item = grid->item(r, c);
      if (!item) continue;
      // The 8 pixels are the cell's margin. A cell with only a 16 pixel icon needs 24, one with
      // text and icon the sum of both.
      int need = item->text().isEmpty() ? 0 : metrics.horizontalAdvance(item->text()) + 8;
      if (!item->icon().isNull()) need += grid->iconSize().width() + 8;
      widths[static_cast<std::size_t>(c)] = std::max(widths[static_cast<std::size_t>(c)], need);
    }
  }
  int used = 0;
  for (const int w : widths) used += w;
  const int room = grid->width() - 2 * grid->frameWidth();
  // Only spare room is handed out. The Top 10 minimums add up to 426; in a grid 680 wide with a
  // frame of 1 the room is 678, so the city gains 252 and gets 352. Columns wider than the room
  // keep their width and run past the edge.
  if (used < room) widths[static_cast<std::size_t>(spare)] += room - used;
  for (int c = 0; c < static_cast<int>(widths.size()); ++c)
    grid->setColumnWidth(c, widths[static_cast<std::size_t>(c)]);
}

}  // namespace

QPixmap PhotoOrSilhouette(const QByteArray& jpeg, const std::string& sex) {
  QPixmap photo;
  // The tests go from cheap to costly, and the bytes are decoded last. Empty data, data that
  // IsPhoto refuses and a failed decoding all end at the silhouette, which is the male one unless
  // the sex is "W".
  if (!jpeg.isEmpty() && club::IsPhoto(jpeg) && photo.loadFromData(jpeg, "JPG")) return photo;
  return QPixmap::fromImage(board_view::BuiltinPicture(sex == "W" ? "SilhouetteFemale" : "SilhouetteMale"));
}

InfoSheet::InfoSheet(QWidget* parent) : QWidget(parent) {
  Photo = new QLabel(this);
  Photo->setObjectName("Photo");
  // One pixel more on each side for the frame, so a photo of the club's size fits inside uncut.
  Photo->setGeometry(19, kRowTop - 1, club::kPhotoWidth + 2, club::kPhotoHeight + 2);
  Photo->setFrameStyle(QFrame::Box | QFrame::Plain);
  Photo->setLineWidth(1);
  Photo->setAlignment(Qt::AlignCenter);
  for (std::size_t i = 0; i < club::kInfoFields; ++i) {
    const club::InfoField& field = club::kInfoFieldTable[i];
    const int top = kRowTop + kRowHeight * static_cast<int>(i);
    Pictures[i] = new QLabel(this);
    Pictures[i]->setGeometry(kRowLeft + 2, top + 3, 24, 24);
    Pictures[i]->setPixmap(QPixmap::fromImage(board_view::BuiltinPicture(QStringLiteral("Info") + field.name)));
    Pictures[i]->setToolTip(Word(field.hint));
    Texts[i] = new QLabel(this);
    Texts[i]->setObjectName(field.name);
    Texts[i]->setGeometry(kRowLeft + 34, top, kRowRight - kRowLeft - 36, kRowHeight);
    // Other members typed these: shown as they stand, never as markup.
    Texts[i]->setTextFormat(Qt::PlainText);
    // Mouse presses pass through the labels to the sheet itself, so mousePressEvent receives them
    // in sheet coordinates and RowAt can tell the row.
    for (QLabel* l : {Pictures[i], Texts[i]}) l->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
}

void InfoSheet::Show(const club::TInfo14& info, const QByteArray& photo, const std::string& sex) {
  Photo->setPixmap(PhotoOrSilhouette(photo, sex));
  for (std::size_t i = 0; i < club::kInfoFields; ++i) {
    // The table holds a pointer to member for each field, so table, labels and row numbers share
    // one order; RowPressed hands out the same index.
    const QString text = QString::fromStdString(info.*club::kInfoFieldTable[i].text);
    QLabel* label = Texts[i];
    // Cut only for display. A click on the row works with the full text, which ChairmanRowPressed
    // takes from the account.
    label->setText(label->fontMetrics().elidedText(text, Qt::ElideRight, label->width()));
    // A tooltip would render markup: the text goes escaped, as it stands.
    label->setToolTip(text.isEmpty() ? QString() : Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal));
  }
}

int InfoSheet::RowAt(QPoint point) {
  // The test for points above the rows cannot be left to the division below: integer division
  // rounds towards zero, so a point one pixel above kRowTop would count as row 0.
  if (point.x() < kRowLeft || point.x() > kRowRight || point.y() < kRowTop) return -1;
  const int row = (point.y() - kRowTop) / kRowHeight;
  return row < static_cast<int>(club::kInfoFields) ? row : -1;
}

void InfoSheet::mousePressEvent(QMouseEvent* event) {
  const int row = event->button() == Qt::LeftButton ? RowAt(event->position().toPoint()) : -1;
  if (row >= 0) {
    emit RowPressed(row);
  } else {
    // Other buttons and presses beside the rows keep the normal handling of the widget.
    QWidget::mousePressEvent(event);
  }
}

QString TodayShortDate() {
  const QString date = QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
  // The system's short date is taken only if it has at most 10 characters, all digits, ".", "/" or
  // "-". "3/14/24" stays as it is, while "14 Mar 2024" is replaced by "14.03.2024".
  bool plain = !date.isEmpty() && date.size() <= 10;
  for (const QChar c : date) plain = plain && (c.isDigit() || c == '.' || c == '/' || c == '-');
  return plain ? date : QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
}

TFAcc1::TFAcc1(club::Account& account, bool fromMembers, QWidget* parent)
    : ProgramDialog(parent), m_account(account), m_fromMembers(fromMembers) {
  setObjectName("TFAcc1");
  SetClientSize(kClientWidth, kClientHeight);
  // The club's name heads the window as it names it.
  LabelHeading = new QLabel(Word(words::Entry::ClubHeading), this);
  LabelHeading->setObjectName("LabelHeading");
  LabelHeading->setTextFormat(Qt::PlainText);
  LabelHeading->setAlignment(Qt::AlignCenter);
  LabelHeading->setGeometry(8, 4, kClientWidth - 16, kHeadingHeight - 4);
  LabelHeading->setFont(board_view::FontByHeight(board_view::FontFace::Comic, 22, true));
  PageControl1 = new QTabWidget(this);
  PageControl1->setGeometry(8, kHeadingHeight + 4, kClientWidth - 16, kClientHeight - 64 - kHeadingHeight);
  // Created without a parent: addTab takes the sheets over, and they are destroyed with the tab
  // widget. The Build functions fill them afterwards.
  TabSheet1 = new QWidget;
  TabSheet2 = new QWidget;
  TabSheet3 = new QWidget;
  TabSheet5 = new InfoSheet;
  TabSheet6 = new InfoSheet;
  PageControl1->addTab(TabSheet1, Word(words::Entry::AccountMyAccountTab));
  PageControl1->addTab(TabSheet2, Word(words::Entry::AccountMyResultsTab));
  PageControl1->addTab(TabSheet3, Word(words::Entry::TopTenTab));
  PageControl1->addTab(TabSheet5, Word(words::Entry::AboutMe));
  PageControl1->addTab(TabSheet6, Word(words::Entry::TheChairman));
  BuildAccountTab();
  BuildResultsTab();
  BuildTop10Tab();
  BuildInfoTabs();
  ButtonOk = new board_view::StyledButton(Word(words::Entry::Ok), this);
  ButtonOk->setGeometry(kClientWidth - 140, kClientHeight - 48, 130, 38);
  connect(ButtonOk, &board_view::StyledButton::Activated, this, &QDialog::accept);
  setWindowTitle(Word(words::Entry::ClubHeading));
  // The window shows the account as it changes: an answer of the service,
  // the automatic login, a rated game left or finished.
  connect(&m_account, &club::Account::Changed, this, &TFAcc1::Redraw);
  const QFont font = board_view::FontByHeight(board_view::FontFace::Comic, 18);
  const QFont hot = board_view::FontByHeight(board_view::FontFace::Comic, 19);
  // Has to stay behind the Build calls and ButtonOk, because findChildren sees only buttons that
  // already exist; one added later would miss the fonts and the colour scheme.
  for (auto* button : findChildren<board_view::StyledButton*>()) {
    button->SetFonts(font, hot);
    button->ApplyScheme(board_view::ActiveColorScheme());
  }
}

void TFAcc1::BuildAccountTab() {
  QWidget* t = TabSheet1;
  auto label = [t](const QString& text, int x, int y, int w = 120) {
    auto* l = new QLabel(text, t);
    l->setGeometry(x, y, w, 26);
    return l;
  };
  Label1 = label(Word(words::Entry::AccountInformation), 10, 6, 400);
  LabelMembers = label({}, 420, 6, 260);
  ImageStar = new board_view::AnimatedPicture(t);
  ImageStar->setObjectName("ImageStar");
  ImageStar->move(656, 36);
  ImageStar->SetTransparent(true);
  auto edit = [t](int y, int maxLength, bool cyrillic) {
    auto* e = new QLineEdit(t);
    e->setGeometry(140, y, 220, 26);
    e->setMaxLength(maxLength);
    // The box is the validator's parent, so the two are destroyed together.
    e->setValidator(new FieldFilter(cyrillic, e));
    return e;
  };
  label(Word(words::Entry::AccountNick) + ":", 10, 40);
  // The nick box takes every allowed letter; its lamp says when a nick
  // cannot hold it.
  Edit1 = edit(40, 12, true);
  label(Word(words::Entry::AccountPassword) + ":", 10, 74);
  Edit2 = edit(74, 12, false);
  // A widget does not own its style: the window keeps it, and it goes
  // after the field it draws.
  auto* hashes = new HashPasswordStyle;
  hashes->setParent(this);
  Edit2->setStyle(hashes);
  label(Word(words::Entry::AccountCity) + ":", 10, 108);
  Edit4 = edit(108, 15, true);
  label(Word(words::Entry::EmailLabel), 10, 142);
  Edit5 = edit(142, 30, false);
  // Nick, password, city and e-mail, the order of m_lamps in EnableControls. The offset of 7
  // centres a 12 pixel lamp beside a 26 pixel box: the box at 40 has its lamp at 47, the one at
  // 142 at 149.
  for (std::size_t i = 0; i < Lamps.size(); ++i) {
    Lamps[i] = new QLabel(t);
    Lamps[i]->setGeometry(368, 47 + 34 * static_cast<int>(i), 12, 12);
  }
  label(Word(words::Entry::AccountCountry) + ":", 10, 176);
  ComboBox1 = new QComboBox(t);
  ComboBox1->setGeometry(140, 176, 160, 26);
  FillContinentChoice(*ComboBox1);
  // Wide enough for the longest country name with its flag.
  ComboBox2 = new QComboBox(t);
  ComboBox2->setGeometry(310, 176, 380, 26);
  Edit3 = new QLineEdit(t);
  Edit3->setGeometry(420, 210, 160, 26);
  Edit3->setReadOnly(true);
  label(Word(words::Entry::AccountSex) + ":", 10, 210);
  ComboBox3 = new QComboBox(t);
  ComboBox3->setGeometry(140, 210, 220, 26);
  ComboBox3->addItems({Word(words::Entry::Male), Word(words::Entry::Female)});
  label(Word(words::Entry::AccountRegistration) + ":", 10, 244);
  Edit6 = new QLineEdit(t);
  Edit6->setGeometry(140, 244, 220, 26);
  Edit6->setReadOnly(true);
  CheckBox1 = new QCheckBox(Word(words::Entry::HidePassword), t);
  CheckBox1->setGeometry(420, 74, 260, 26);
  CheckBox2 = new QCheckBox(Word(words::Entry::PlayGlobalRating), t);
  CheckBox2->setGeometry(420, 244, 260, 26);
  auto button = [t](int x, int y) {
    auto* b = new board_view::StyledButton(t);
    b->setGeometry(x, y, 220, 38);
    return b;
  };
  Button1 = button(10, 290);
  Button2 = button(240, 290);
  Button3 = button(10, 336);
  Button4 = button(240, 336);

  // textEdited reports typing but not setText, so Redraw can fill the boxes without writing their
  // contents back into the account.
  for (QLineEdit* e : {Edit1, Edit2, Edit4, Edit5}) connect(e, &QLineEdit::textEdited, this, &TFAcc1::FieldsChanged);
  connect(CheckBox1, &QCheckBox::toggled, this,
          [this](bool hide) { Edit2->setEchoMode(hide ? QLineEdit::Password : QLineEdit::Normal); });
  connect(CheckBox2, &QCheckBox::toggled, this, [this](bool on) {
    // toggled also fires when Redraw sets the box from the account's state; without this test
    // showing the state would count as a wish to change it.
    if (m_filling) return;
    m_account.SetPlayRated(on);
    // Sets the box back to what the account's state says, whether or not the switch took effect.
    Redraw();
  });
  // activated comes from the user's choice alone, so Redraw can set the indexes of the three boxes
  // without changing the account.
  connect(ComboBox1, &QComboBox::activated, this, &TFAcc1::ContinentChosen);
  connect(ComboBox2, &QComboBox::activated, this, &TFAcc1::CountryChosen);
  connect(ComboBox3, &QComboBox::activated, this, [this](int index) {
    m_account.EditUser().Sex = index == 1 ? "W" : "M";
    EnableControls();
  });
  connect(Button1, &board_view::StyledButton::Activated, this, &TFAcc1::CreateAccount);
  connect(Button2, &board_view::StyledButton::Activated, this, &TFAcc1::LoginOrOut);
  connect(Button3, &board_view::StyledButton::Activated, this, &TFAcc1::SaveLogin);
  connect(Button4, &board_view::StyledButton::Activated, this, &TFAcc1::DeleteLogin);
}

void TFAcc1::BuildResultsTab() {
  auto* heading = new QLabel(Word(words::Entry::YourGamesInformation), TabSheet2);
  heading->setGeometry(10, 6, 500, 26);
  StringGrid1 = new QTableWidget(2, 6, TabSheet2);
  StringGrid1->setGeometry(10, 36, 680, 66);
  StringGrid1->horizontalHeader()->hide();
  StringGrid1->verticalHeader()->hide();
  StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  StringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  LabelTotals = new QLabel(TabSheet2);
  LabelTotals->setGeometry(10, 110, 680, 260);
  LabelTotals->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  ButtonRef2 = new board_view::StyledButton(Word(words::Entry::Refresh), TabSheet2);
  ButtonRef2->setGeometry(10, 380, 180, 38);
  connect(ButtonRef2, &board_view::StyledButton::Activated, this, [this] { m_account.RefreshGame(); });
}

void TFAcc1::BuildTop10Tab() {
  auto* heading = new QLabel(Word(words::Entry::TopTenRatedPlayers), TabSheet3);
  heading->setGeometry(10, 2, 500, 24);
  // Row 0 holds the headings, so place n stands in row n. Eleven rows of 30 and 4 pixels more end
  // at 26 + 334 = 360, just above the button at 370.
  StringGrid2 = new QTableWidget(11, 6, TabSheet3);
  StringGrid2->setGeometry(10, 26, 680, 11 * 30 + 4);
  StringGrid2->horizontalHeader()->hide();
  StringGrid2->verticalHeader()->hide();
  StringGrid2->verticalHeader()->setDefaultSectionSize(30);
  StringGrid2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  StringGrid2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ButtonRef3 = new board_view::StyledButton(Word(words::Entry::Refresh), TabSheet3);
  ButtonRef3->setGeometry(10, 370, 180, 38);
  connect(ButtonRef3, &board_view::StyledButton::Activated, this, [this] { m_account.RefreshTop10(); });
}

void TFAcc1::BuildInfoTabs() {
  ButtonAva1 = new board_view::StyledButton(Word(words::Entry::RefreshAboutMe), TabSheet5);
  ButtonAva1->setGeometry(20, InfoSheet::kRowTop + club::kPhotoHeight + 14, club::kPhotoWidth, 38);
  connect(ButtonAva1, &board_view::StyledButton::Activated, this, &TFAcc1::OpenPersonalInformation);

  LabelChairman = new QLabel(Word(words::Entry::TheChairman), TabSheet6);
  LabelChairman->setGeometry(20, 4, 680, 30);
  // Russian takes the Cyrillic character set, every other language the East European one.
  const bool russian = words::ProgramWords().Language() == words::LanguageRussian;
  LabelChairman->setFont(
      board_view::FontByHeight(board_view::FontFace::Comic, 20, true, false,
                               russian ? board_view::kCyrillicCharset : board_view::kEastEuropeCharset));
  LabelChairmanOf = new QLabel(Word(kChairmanOf) + " \"" + Word(kGameTitle) + "\"", TabSheet6);
  LabelChairmanOf->setGeometry(10, InfoSheet::kRowTop + club::kPhotoHeight + 12, 240, 96);
  LabelChairmanOf->setWordWrap(true);
  LabelChairmanOf->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  // Only the chairman's sheet is connected; presses on the member's own rows have no effect in
  // this window.
  connect(TabSheet6, &InfoSheet::RowPressed, this, &TFAcc1::ChairmanRowPressed);
}

void TFAcc1::DrawInfo() {
  const club::TNuvUser& u = m_account.User();
  const bool in = m_account.LoggedIn();
  // Signed out, the sheet gets empty fields and no photo, so nothing of the last member stays
  // visible. The chairman's sheet below does not depend on the login.
  TabSheet5->Show(in ? u.Info : club::TInfo14{}, in ? m_account.OwnPhoto() : QByteArray(), u.Sex);
  ButtonAva1->setEnabled(in && !m_account.RatedGameInProgress() && !m_account.Busy());
  TabSheet6->Show(m_account.ChairmanInfo(), m_account.ChairmanPhoto(), m_account.ChairmanSex());
}

void TFAcc1::OpenPersonalInformation() {
  // The button is disabled in these cases too; the test also covers a state that has changed since
  // the last redraw.
  if (!m_account.LoggedIn() || m_account.Busy()) return;
  {
    // The inner block destroys the second window before the chairman is read again and the sheets
    // are redrawn, so both steps work after its last access to the account.
    TFAcc2 window(m_account, this);
    window.Open();
  }
  m_account.RefreshChairman();
  DrawInfo();
}

void TFAcc1::ChairmanRowPressed(int row) {
  // The row number comes from a signal and is used as a table index, so it is checked here as
  // well.
  if (row < 0 || row >= static_cast<int>(club::kInfoFields)) return;
  const club::InfoField& field = club::kInfoFieldTable[static_cast<std::size_t>(row)];
  const std::string& text = m_account.ChairmanInfo().*field.text;
  switch (club::ClickOnInfo(field, text)) {
    case club::InfoClick::Nothing:
      return;
    case club::InfoClick::Open:
      // Blanks around the address are dropped. StrictMode makes a malformed address an invalid
      // QUrl instead of letting Qt correct it to something else.
      QDesktopServices::openUrl(QUrl(QString::fromStdString(text).trimmed(), QUrl::StrictMode));
      return;
    case club::InfoClick::Copy:
      QGuiApplication::clipboard()->setText(QString::fromStdString(text));
      m_account.Tell(club::account_words::kCopied);
      return;
  }
}

void TFAcc1::SetClubName(const QString& name) {
  // Redraw leaves the title alone, so the name stays until the next call; an empty name brings
  // back the plain heading.
  setWindowTitle(name.isEmpty() ? Word(words::Entry::ClubHeading)
                                : Word(words::Entry::ClubHeading) + QStringLiteral(" \u2014 ") + name);
}

void TFAcc1::Open() {
  // Signed out, the window opens with a fresh form, so entries of an earlier visit do not linger.
  // Nick and password are left alone and remain ready for a login. The country's code and name are
  // two separate fields and must be set as a pair.
  if (!m_account.LoggedIn()) {
    club::TNuvUser& u = m_account.EditUser();
    u.City.clear();
    u.Country2 = "1-001";
    u.Country1 = "Russia";
    u.Sex = "M";
    u.EMail.clear();
    u.DateR = "00.00.0000";
  }
  CheckBox1->setChecked(true);
  // Set directly as well, since setChecked sends no toggled signal when the box is already
  // checked, and the password might then stay readable.
  Edit2->setEchoMode(QLineEdit::Password);
  // The window waits for what it shows; the answers redraw it.
  m_account.ReadForWindow();
  Redraw();
  PageControl1->setCurrentIndex(0);
  CentreOn();
  exec();
}

void TFAcc1::Redraw() {
  // The flag covers the part that sets widgets from the account and holds back handlers that write
  // the other way. It is cleared before EnableControls, which only reads the boxes. Every change
  // of the account ends in this function, so it must be fit to run at any time and repeatedly.
  m_filling = true;
  const club::TNuvUser& u = m_account.User();
  // A box already holding its text keeps its cursor.
  const auto show = [](QLineEdit* e, const std::string& text) {
    if (e->text() != Text(text)) e->setText(Text(text));
  };
  show(Edit1, u.Nick);
  show(Edit2, u.Pw);
  show(Edit4, u.City);
  show(Edit5, u.EMail);
  const countries::Country* country = countries::CountryOfCode(u.Country2);
  // The code's first character is the continent counted from 1. An unknown code gives a null
  // country and falls back to continent 1.
  const int continent = country ? u.Country2[0] - '0' : 1;
  ComboBox1->setCurrentIndex(continent - 1);
  FillCountryChoice(*ComboBox2, continent);
  // The digits after the dash are the row in the country list, counted from 0: "1-001" gives row
  // 1, the second entry of continent 1. Without a known country stoi is not reached, which would
  // throw on text without digits.
  ComboBox2->setCurrentIndex(country ? std::stoi(u.Country2.substr(2)) : 0);
  Edit3->setText(Text(u.Country1));
  ComboBox3->setCurrentIndex(u.Sex == "W" ? 1 : 0);
  CheckBox2->setChecked(m_account.State() == club::AccountState::Rated);
  const auto& members = m_account.Members();
  // The count is optional; until it is known the label stays blank instead of showing 0.
  LabelMembers->setText(members ? Word(words::Entry::ClubMembersCount) + QString::number(*members) : QString());
  const club::AccountState state = m_account.State();
  const QString star = state == club::AccountState::Rated      ? QStringLiteral("AccountStarGreen")
                       : state == club::AccountState::LoggedIn ? QStringLiteral("AccountStarYellow")
                                                               : QStringLiteral("AccountStarRed");
  // Redraw runs often, so the star is loaded only when its colour changes; otherwise its animation
  // would jump back to the start each time.
  if (ImageStar->ResourceName() != star && ImageStar->LoadResource(star)) ImageStar->Start();
  m_filling = false;
  EnableControls();
  DrawResults();
  DrawTop10();
  DrawInfo();
}

void TFAcc1::FieldsChanged() {
  if (m_filling) return;
  club::TNuvUser& u = m_account.EditUser();
  // Typed text goes into the account at once, because the next Redraw fills the boxes from there
  // and would otherwise bring back the old text. For a signed-in member the account's data stay as
  // they are.
  if (!m_account.LoggedIn()) {
    u.Nick = Edit1->text().toStdString();
    u.Pw = Edit2->text().toStdString();
    u.City = Edit4->text().toStdString();
    u.EMail = Edit5->text().toStdString();
  }
  EnableControls();
}

void TFAcc1::ContinentChosen(int index) {
  const int continent = index + 1;
  club::TNuvUser& u = m_account.EditUser();
  // Setting a combo box from code sends no activated signal, so CountryChosen does not run here.
  // The first country of the new continent is therefore stored by hand, code and name together:
  // index 2 means continent 3, entry 0.
  u.Country2 = countries::CountryCode(continent, 0);
  u.Country1 = countries::Continent(continent)[0].compact;
  FillCountryChoice(*ComboBox2, continent);
  Edit3->setText(Text(u.Country1));
  EnableControls();
}

void TFAcc1::CountryChosen(int index) {
  const int continent = ComboBox1->currentIndex() + 1;
  const auto list = countries::Continent(continent);
  // Guards the list access below; a combo box without a choice reports -1.
  if (index < 0 || index >= static_cast<int>(list.size())) return;
  club::TNuvUser& u = m_account.EditUser();
  u.Country2 = countries::CountryCode(continent, index);
  u.Country1 = list[static_cast<std::size_t>(index)].compact;
  Edit3->setText(Text(u.Country1));
  EnableControls();
}

// Works out lamps, captions and enabled states from the boxes and the account's state. It sends
// nothing and changes no account data, so the handlers call it after every step.
void TFAcc1::EnableControls() {
  using club::FieldCheck;
  using club::FieldKind;
  const auto check = [](FieldKind kind, QLineEdit* e) {
    return club::CheckAccountField(kind, e->text().toStdString());
  };
  const FieldCheck nick = check(FieldKind::Nick, Edit1), pw = check(FieldKind::Password, Edit2),
                   city = check(FieldKind::City, Edit4), mail = check(FieldKind::EMail, Edit5);
  m_lamps = {LampOf(nick), LampOf(pw), LampOf(city), LampOf(mail)};
  for (std::size_t i = 0; i < Lamps.size(); ++i) ShowLamp(Lamps[i], m_lamps[i]);

  const bool in = m_account.LoggedIn();
  // While a rated game runs or a request of the account is under way the
  // tab waits, as a modal wait would.
  const bool waiting = m_account.Busy();
  // Two degrees of waiting: locked also covers a running rated game and holds back the account
  // controls, while the refresh buttons at the end look at waiting alone and stay usable during a
  // game.
  const bool locked = m_account.RatedGameInProgress() || waiting;
  if (waiting) {
    setCursor(Qt::BusyCursor);
  } else {
    unsetCursor();
  }
  for (QWidget* w : std::initializer_list<QWidget*>{Edit1, Edit2, Edit4, Edit5, ComboBox1, ComboBox2, ComboBox3})
    w->setEnabled(!in && !locked);
  Edit6->setText(in ? Text(m_account.User().DateR) : QStringLiteral("00.00.0000"));
  // Rated play can be switched only by a signed-in member, and only when the window was opened
  // with fromMembers set.
  CheckBox2->setEnabled(in && m_fromMembers && !locked);
  const bool nickCity = nick != FieldCheck::Invalid && city != FieldCheck::Invalid;
  Button1->setText(Word(words::Entry::AccountCreateButton));
  // Nick and city may be in Cyrillic letters, so there it is enough not to be Invalid. Password
  // and e-mail must be Valid, which leaves ValidCyrillic out.
  Button1->setEnabled(!in && !locked && nickCity && pw == FieldCheck::Valid && mail == FieldCheck::Valid);
  // A button that changes its meaning under the pointer takes no click
  // until the pointer moves again: a click meant for "Login to account"
  // must not sign the member out.
  const QString button2 = Word(in ? words::Entry::SignOut : words::Entry::LoginToAccount);
  if (Button2->text() != button2) {
    Button2->setText(button2);
    Button2->Disarm();
  }
  // Signing out does not depend on the boxes. Logging in needs a usable nick and password, while
  // city and e-mail play no part.
  Button2->setEnabled(!locked && (in || (nick != FieldCheck::Invalid && pw == FieldCheck::Valid)));
  const bool file = m_account.LocalFileExists();
  Button3->setText(Word(words::Entry::AccountSave));
  // Saving needs a login and no local file, deleting only the file, so the two are not enabled
  // together and a stored login can be removed while signed out.
  Button3->setEnabled(!locked && in && !file);
  Button4->setText(Word(words::Entry::AccountDelete));
  Button4->setEnabled(!locked && file);
  CheckBox1->setEnabled(!locked);
  ButtonRef2->setEnabled(!waiting);
  ButtonRef3->setEnabled(!waiting);
}

void TFAcc1::CreateAccount() {
  if (m_account.Busy() || m_account.LoggedIn()) return;
  // Create is handed only the rated wish and the date, so the current boxes are copied into the
  // account before the call.
  FieldsChanged();
  m_account.Create(CheckBox2->isChecked(), TodayShortDate().toStdString());
  // Shows at once that a request is under way. The result comes later through the account's
  // Changed signal, which runs Redraw.
  EnableControls();
}

void TFAcc1::LoginOrOut() {
  if (m_account.Busy() || m_account.RatedGameInProgress()) return;
  if (m_account.LoggedIn()) {
    m_account.SignOut();
  } else {
    // Takes nick and password from the boxes as they stand at the moment of the click.
    m_account.LogIn(Edit1->text().toStdString(), Edit2->text().toStdString());
  }
  EnableControls();
}

void TFAcc1::SaveLogin() {
  m_account.SaveLogin();
  // Asks again whether the local file exists, so "Save" and "Delete" change over without waiting
  // for a redraw.
  EnableControls();
}

void TFAcc1::DeleteLogin() {
  m_account.DeleteLogin();
  EnableControls();
}

void TFAcc1::DrawResults() {
  const club::TNuvGame& g = m_account.Game();
  StringGrid1->clearContents();
  // Entry numbers of the words table, in the same order as the values in row below.
  const int headings[] = {297, 298, 299, 300, 301, 306};
  for (int c = 0; c < 6; ++c) StringGrid1->setItem(0, c, Cell(Word(headings[c])));
  // Independent of the test that follows: when a read fails but older figures are known, the table
  // keeps them and the words appear beside the button.
  ShowNoConnect(TabSheet2, ButtonRef2, m_account.LoggedIn() && !m_account.GameRead());
  // Signed out, or before any figures are known, the grid shows one cell of text and the totals
  // are cleared, so no numbers of an earlier login remain.
  if (!m_account.LoggedIn() || !m_account.GameKnown()) {
    StringGrid1->setItem(1, 0, Cell(Word(words::Entry::NoConnect)));
    FitColumns(StringGrid1, {60, 60, 60, 50, 60, 60}, 1);
    LabelTotals->clear();
    return;
  }
  // The last column is an integer division: a Kon of 57 is shown as 5.
  const QString row[] = {Word(kGameTitle),         Text(m_account.User().Nick), Text(club::RatingText(g.Rating)),
                         QString::number(g.Place), QString::number(g.Best),     QString::number(g.Kon / 10)};
  for (int c = 0; c < 6; ++c) StringGrid1->setItem(1, c, Cell(row[c]));
  FitColumns(StringGrid1, {60, 60, 60, 50, 60, 60}, 1);
  // Each pair joins a words table entry to its value, so label and number cannot drift apart; the
  // order here is the order of the lines on the tab.
  const std::pair<int, int> lines[] = {{52, g.Kon},  {53, g.Win},  {54, g.Won},  {55, g.Nih},  {56, g.Sco},
                                       {57, g.KonL}, {58, g.WinL}, {59, g.WonL}, {60, g.NihL}, {61, g.ScoL}};
  QString totals;
  for (const auto& [entry, value] : lines) totals += Word(entry) + " " + QString::number(value) + "\n";
  LabelTotals->setText(totals);
}

void TFAcc1::DrawTop10() {
  // Deletes the old cells, so places that have no player this time stay blank instead of keeping
  // the former entry.
  StringGrid2->clearContents();
  StringGrid2->setIconSize(QSize(16, 16));
  const QString headings[] = {QStringLiteral("№"),     Word(words::Entry::Nick), QStringLiteral("C"),
                              Word(words::Entry::Sex), Word(words::Entry::City), Word(words::Entry::Rating)};
  for (int c = 0; c < 6; ++c) StringGrid2->setItem(0, c, Cell(headings[c]));
  const auto& top = m_account.Top10();
  ShowNoConnect(TabSheet3, ButtonRef3, m_account.Top10Failed());
  // A failed refresh does not by itself end here: as long as a list is held it is drawn, with the
  // words beside the button. Only without a list does the grid carry the text itself.
  if (!top) {
    StringGrid2->setItem(1, 1, Cell(Word(words::Entry::NoConnect)));
    FitColumns(StringGrid2, kTop10Columns, kTop10City);
    return;
  }
  const QColor shades[] = {QColor(235, 240, 250), QColor(215, 225, 245)};
  // Place 1 is element 0 of the list and row 1 of the grid. The grid was made with 11 rows, so
  // kListSize must not exceed 10 unless BuildTop10Tab grows with it.
  for (int place = 1; place <= club::kListSize; ++place) {
    const club::TNuvTop10& e = (*top)[static_cast<std::size_t>(place - 1)];
    // An entry without a nick is a free place; its row stays blank and the places after it keep
    // their numbers.
    if (e.Nick.empty()) continue;
    QTableWidgetItem* cells[] = {Cell(QString::number(place) + "."),
                                 Cell(Text(e.Nick)),
                                 Cell(QString()),
                                 Cell(QString()),
                                 Cell(Text(e.City)),
                                 Cell(Text(club::RatingText(e.Rating)), Qt::AlignRight | Qt::AlignVCenter)};
    // The country's flag (grey for a code that names none) and the face.
    cells[2]->setIcon(QIcon(QPixmap::fromImage(FlagOfCode(e.Country))));
    cells[3]->setIcon(QIcon(QPixmap::fromImage(FaceIcon(e.Sex == "W"))));
    for (int c = 0; c < 6; ++c) {
      // The remainder alternates the shades: odd places take the darker one, even places the
      // lighter.
      cells[c]->setBackground(shades[place % 2]);
      StringGrid2->setItem(place, c, cells[c]);
    }
  }
  // Comes last because it measures the filled cells and their icons.
  FitColumns(StringGrid2, kTop10Columns, kTop10City);
}

}  // namespace quarnel::dialogs
