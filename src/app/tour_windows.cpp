#include "app/tour_windows.h"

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
#include <QRandomGenerator>
#include <QTableWidget>
#include <QTimer>
#include <cmath>

#include "app/qt_words.h"
#include "board_view/controls/styled_button.h"
#include "dialogs/form_link.h"
#include "dialogs/world_top_ten.h"
#include "files/club.h"
#include "files/constants.h"
#include "files/text.h"
#include "files/tour_file.h"
#include "net/peer_connection.h"

namespace quarnel::app {

namespace bv = board_view;

namespace {

// Words of the tournament windows.
constexpr int kTitle = 440, kTop10Title = 441, kNoConnect = 442;
constexpr int kSitAt = 255, kTimeFor = 269, kMinutes = 270, kYou = 161, kPort = 69, kMyIps = 68;
constexpr int kCreateTable = 260, kRefresh = 271, kClose = 211, kTop10 = 360, kMyAccount = 256, kCreateAccount = 257;
constexpr int kNick = 219, kRating = 250, kPlace = 112, kGames = 217, kRegistration = 251, kLastGame = 252;
constexpr int kServerSilent = 258, kTableGone = 253, kLostServer = 254, kExpecting = 78, kNoGames = 79,
              kTableNotCreated = 259, kCancel = 44;
constexpr int kCountry = 220, kCity = 221, kSex = 222, kKey = 261, kMale = 229, kFemale = 230, kCreate = 262;
constexpr int kFile = 263, kExists = 264, kFailedServer = 265, kFailedDisk = 266, kCreated = 267, kTotal = 268;
constexpr int kIncorrectPort = 74;
constexpr const char* kUnknownOpponent = "Unknown";
constexpr int kNameLength = 10;
constexpr int kKeyLength = 30;
constexpr int kTop10RefreshMs = 10000;

QString Q(const std::string& s) { return QString::fromStdString(s); }

bv::StyledButton* MakeButton(QWidget* parent, const QRect& at) {
  auto* b = new bv::StyledButton(parent);
  b->setGeometry(at);
  return b;
}

QLabel* MakeLabel(QWidget* parent, const QRect& at) {
  auto* l = new QLabel(parent);
  l->setGeometry(at);
  return l;
}

int RoundRating(double r) { return static_cast<int>(files::RoundHalfEven(r)); }

}  // namespace

// --- account, key, dates, addresses ---------------------------------------------------

club::TNuvTour PresetTourAccount() {
  club::TNuvTour a;
  a.GID = files::GameCode;
  a.Nick = a.City = a.Email = a.Key = "";
  a.Country = "1-001";
  a.Sex = "M";
  a.Date1 = a.Date2 = "00.00.0000";
  a.Rating = 1000;
  a.Sessions = 0;
  a.R13 = a.R14 = 0;
  a.R15 = "#";
  return a;
}

std::string NewTourKey() {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string key;
  QRandomGenerator* random = QRandomGenerator::system();
  for (int i = 0; i < kKeyLength; ++i) key += kAlphabet[random->bounded(62)];
  return key;
}

std::string TodayText() { return QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")).toStdString(); }

bool IsTableAddress(const std::string& ip) {
  int groups = 0, digits = 0, value = 0;
  for (std::size_t i = 0; i <= ip.size(); ++i) {
    if (i == ip.size() || ip[i] == '.') {
      if (digits == 0 || value > 255) return false;
      ++groups;
      digits = value = 0;
      continue;
    }
    if (ip[i] < '0' || ip[i] > '9' || ++digits > 3) return false;
    value = value * 10 + (ip[i] - '0');
  }
  return groups == 4;
}

club::TNuvTour RatedAccount(const WorldGame& game, game::Result result) {
  const double score = result == game::Result::Won ? 1.0 : result == game::Result::Lost ? 0.0 : 0.5;
  club::TNuvTour a = game.account;
  a.Rating = files::EloUpdate(game.ratingBefore, game.opponentRating, score);
  a.Date2 = TodayText();
  return a;
}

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
  const int labels[] = {kNick, kCountry, kCity, 339, kSex, kKey};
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
    Lamps[static_cast<std::size_t>(i)] = MakeLabel(this, {312, 14 + 34 * (i == 0 ? 0 : i + 1), 16, 16});
    Lamps[static_cast<std::size_t>(i)]->setAutoFillBackground(true);
  }
  ButtonCreate = MakeButton(this, {10, 220, 170, 36});
  ButtonCreate->setText(Word(kCreate));
  ButtonOk = MakeButton(this, {430, 220, 170, 36});
  ButtonOk->setText(QStringLiteral("Ok"));
  setClientSize(610, 266);

  EditNick->setText(Q(m_account.Nick));
  EditCity->setText(Q(m_account.City));
  EditEmail->setText(Q(m_account.Email));
  ComboSex->setCurrentIndex(m_account.Sex == "W" ? 1 : 0);
  const std::string country = files::IsCountryCode(m_account.Country) ? m_account.Country : "1-001";
  ComboContinent->setCurrentIndex(country[0] - '1');
  FillCountries();
  ComboCountry->setCurrentIndex(ComboCountry->findData(Q(country)));
  if (!m_registered) m_account.Key = NewTourKey();
  EditKey->setText(Q(m_account.Key));
  EnableAll(!m_registered);

  connect(ComboContinent, &QComboBox::currentIndexChanged, this, [this] { FillCountries(); });
  for (QLineEdit* e : {EditNick, EditCity, EditEmail}) connect(e, &QLineEdit::textChanged, this, [this] { Check(); });
  connect(ButtonCreate, &bv::StyledButton::activated, this, [this] { Create(); });
  connect(ButtonOk, &bv::StyledButton::activated, this, &QDialog::accept);
  Check();
}

void TFAcCreate::FillCountries() { dialogs::FillCountryChoice(*ComboCountry, ComboContinent->currentIndex() + 1); }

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
  for (int i = 0; i < 3; ++i) {
    QPalette p = Lamps[static_cast<std::size_t>(i)]->palette();
    const bool good = i < 2 ? checks[i] != club::FieldCheck::Invalid : checks[i] == club::FieldCheck::Valid;
    p.setColor(QPalette::Window, good ? Qt::green : Qt::red);
    Lamps[static_cast<std::size_t>(i)]->setPalette(p);
  }
  if (m_registered) return;
  ButtonCreate->setEnabled(checks[0] != club::FieldCheck::Invalid && checks[1] != club::FieldCheck::Invalid &&
                           checks[2] == club::FieldCheck::Valid);
}

void TFAcCreate::Create() {
  if (m_registered) return;
  if (QFileInfo::exists(m_filePath)) {
    m_message(Word(kFile) + " \"" + QFileInfo(m_filePath).fileName() + "\" " + Word(kExists), QString());
    return;
  }
  club::TNuvTour a = m_account;
  a.Nick = EditNick->text().toStdString();
  a.City = EditCity->text().toStdString();
  a.Email = EditEmail->text().toStdString();
  a.Country = ComboCountry->currentData().toString().toStdString();
  a.Sex = ComboSex->currentIndex() == 1 ? "W" : "M";
  const std::string path = m_filePath.toStdString();
  if (files::WriteTourFile(path, {files::GameCode, a.Nick, a.Country, a.City, a.Email, a.Sex, a.Key})) {
    m_message(Word(kFailedDisk), QString());
    return;
  }
  a.Date1 = TodayText();
  const bool accepted = club::AwaitClub<bool>(
      m_client, [&](auto done) { m_client.TourRegister(a, done); }, false);
  if (!accepted) {
    // A file of an account the service does not know would only stand in
    // the way of the next attempt.
    std::remove(path.c_str());
    m_message(Word(kFailedServer), QString());
    return;
  }
  m_account = a;
  m_registered = true;
  EnableAll(false);
  m_message(Word(kCreated), QString());
}

// --- TFormTourTop10 ------------------------------------------------------------------

TFormTourTop10::TFormTourTop10(club::ClubClient& client, QWidget* parent) : ProgramDialog(parent), m_client(client) {
  setWindowTitle(Word(kTop10Title));
  Grid = new QTableWidget(10, 6, this);
  Grid->setGeometry(10, 10, 520, 304);
  Grid->horizontalHeader()->hide();
  Grid->verticalHeader()->hide();
  Grid->verticalHeader()->setDefaultSectionSize(30);
  Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Grid->setIconSize(QSize(16, 16));
  Grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  const int widths[] = {50, 26, 26, 160, 150, 100};  // place, flag, face, nick, city, rating
  for (int c = 0; c < 6; ++c) Grid->setColumnWidth(c, widths[c]);
  LabelTotal = MakeLabel(this, {10, 322, 250, 24});
  LabelNoConnect = MakeLabel(this, {265, 322, 125, 24});
  LabelNoConnect->setText(Word(kNoConnect));
  LabelNoConnect->hide();
  ButtonOk = MakeButton(this, {400, 318, 130, 34});
  ButtonOk->setText(QStringLiteral("Ok"));
  connect(ButtonOk, &bv::StyledButton::activated, this, &QDialog::accept);
  Timer1 = new QTimer(this);
  Timer1->setInterval(kTop10RefreshMs);
  connect(Timer1, &QTimer::timeout, this, &TFormTourTop10::Refresh);
  setClientSize(540, 362);
}

void TFormTourTop10::showEvent(QShowEvent* event) {
  ProgramDialog::showEvent(event);
  QTimer::singleShot(0, this, &TFormTourTop10::Refresh);
  Timer1->start();
}

void TFormTourTop10::hideEvent(QHideEvent* event) {
  Timer1->stop();
  ProgramDialog::hideEvent(event);
}

// A read that fails keeps the rows of the last one that worked: the
// player still sees the list, with word that the service is silent.
void TFormTourTop10::Refresh() {
  if (m_busy) return;  // a poll never overlaps another
  m_busy = true;
  const auto top = club::AwaitClub<std::optional<club::List10<club::TNuvTour>>>(
      m_client, [&](auto done) { m_client.TourReadTop10(files::GameCode, done); }, std::nullopt);
  if (top) {
    Grid->clearContents();
    int row = 0;
    for (const club::TNuvTour& t : *top) {
      if (t.Nick == "#") continue;
      const QString cells[] = {QString::number(t.Place) + ".",        QString(), QString(), Q(t.Nick), Q(t.City),
                               QString::number(RoundRating(t.Rating))};
      for (int c = 0; c < 6; ++c) Grid->setItem(row, c, new QTableWidgetItem(cells[c]));
      // The country as its flag (grey for a code that names none), the sex as a face.
      Grid->item(row, 1)->setIcon(QIcon(QPixmap::fromImage(dialogs::FlagOfCode(t.Country))));
      Grid->item(row, 2)->setIcon(QIcon(QPixmap::fromImage(dialogs::FaceIcon(t.Sex == "W"))));
      ++row;
    }
  }
  const auto count = club::AwaitClub<std::optional<int>>(
      m_client, [&](auto done) { m_client.TourCountPlayers(files::GameCode, done); }, std::nullopt);
  if (count) {
    LabelTotal->setText(Word(kTotal) + ": " + QString::number(*count));
  } else if (LabelTotal->text().isEmpty()) {
    LabelTotal->setText(Word(kTotal) + ":");
  }
  LabelNoConnect->setVisible(!top || !count);
  m_busy = false;
  ++m_refreshes;
}

// --- TFTour -------------------------------------------------------------------------

TFTour::TFTour(club::ClubClient& client, net::PeerConnection& connection, files::Settings& settings, QString filePath,
               TourMessageFn message, QWidget* parent)
    : ProgramDialog(parent),
      m_client(client),
      m_connection(connection),
      m_settings(settings),
      m_filePath(std::move(filePath)),
      m_message(std::move(message)) {
  setWindowTitle(Word(kTitle));
  LabelSit = MakeLabel(this, {10, 8, 300, 22});
  LabelSit->setText(Word(kSitAt));
  for (int i = 0; i < 10; ++i) {
    ButtonT[static_cast<std::size_t>(i)] = MakeButton(this, {10, 32 + 36 * i, 300, 32});
    connect(ButtonT[static_cast<std::size_t>(i)], &bv::StyledButton::activated, this, [this, i] { SitAt(i + 1); });
  }
  LabelYou = MakeLabel(this, {330, 8, 300, 22});
  LabelYou->setText(Word(kYou) + ":");
  SG = new QTableWidget(6, 2, this);
  SG->setGeometry(330, 32, 300, 186);
  SG->horizontalHeader()->hide();
  SG->verticalHeader()->hide();
  SG->setEditTriggers(QAbstractItemView::NoEditTriggers);
  SG->setColumnWidth(0, 150);
  SG->setColumnWidth(1, 145);
  LabelTime = MakeLabel(this, {330, 222, 300, 44});
  LabelTime->setText(Word(kTimeFor) + "\n10 " + Word(kMinutes));
  LabelPort = MakeLabel(this, {330, 270, 60, 24});
  LabelPort->setText(Word(kPort) + ":");
  EditPort = new QLineEdit(this);
  EditPort->setGeometry(395, 270, 120, 24);
  EditPort->setMaxLength(10);
  LabelIp = MakeLabel(this, {330, 298, 300, 22});
  LabelIp->setText(Word(kMyIps) + ":");
  for (int i = 0; i < 6; ++i) {
    auto* e = new QLineEdit(this);
    e->setGeometry(330 + 152 * (i % 2), 322 + 28 * (i / 2), 146, 24);
    e->setReadOnly(true);
    e->installEventFilter(this);
    EditIP[static_cast<std::size_t>(i)] = e;
  }
  ButtonCreate = MakeButton(this, {10, 400, 150, 34});
  ButtonUp = MakeButton(this, {170, 400, 140, 34});
  ButtonAc = MakeButton(this, {330, 410, 150, 34});
  ButtonTop = MakeButton(this, {485, 410, 145, 34});
  ButtonClose = MakeButton(this, {485, 450, 145, 34});
  ButtonCreate->setText(Word(kCreateTable));
  ButtonUp->setText(Word(kRefresh));
  ButtonClose->setText(Word(kClose));
  ButtonTop->setText(Word(kTop10));
  LabelInfo = MakeLabel(this, {10, 450, 470, 34});
  LabelInfo->setWordWrap(true);
  LabelInfo->hide();
  Timer1 = new QTimer(this);
  Timer1->setInterval(1000);
  setClientSize(640, 494);

  connect(ButtonCreate, &bv::StyledButton::activated, this, [this] { CreateOrCancel(); });
  connect(ButtonUp, &bv::StyledButton::activated, this, [this] {
    RefreshGrid();
    RefreshTables();
  });
  connect(ButtonClose, &bv::StyledButton::activated, this, [this] { done(QDialog::Rejected); });
  connect(ButtonAc, &bv::StyledButton::activated, this, [this] { OpenAccount(); });
  connect(ButtonTop, &bv::StyledButton::activated, this, [this] { OpenTop10(); });
  connect(Timer1, &QTimer::timeout, this, [this] { ConnectionFailedTick(); });
  connect(EditPort, &QLineEdit::textEdited, this, [this](const QString& text) {
    bool digits = true;
    for (QChar c : text) digits = digits && c.isDigit() && c.unicode() < 128;
    if (!digits) {
      EditPort->setText(m_lastPort);
      return;
    }
    m_lastPort = text;
    m_settings.peerPort = text.toStdString();
  });
  connect(&m_connection, &net::PeerConnection::handshakeDone, this, [this] { Connected(); });
  connect(&m_connection, &net::PeerConnection::connectFailed, this, [this] { m_connectFailed = true; });
}

TFTour::~TFTour() { m_connection.disconnect(this); }

bool TFTour::Prepare() {
  m_game = {};
  m_game.account = PresetTourAccount();
  m_registered = m_waiting = m_startConfirmed = m_connectFailed = false;
  m_role = Role::None;
  // The tournament file: absent, damaged or of another game means no account.
  if (const auto file = files::ReadTourFile(m_filePath.toStdString())) {
    club::TNuvTour& a = m_game.account;
    a.Nick = file->nick;
    a.Country = file->country;
    a.City = file->city;
    a.Email = file->email;
    a.Sex = file->sex;
    a.Key = file->key;
    const auto login = club::AwaitClub<club::TourLoginResult>(
        m_client, [&](auto done) { m_client.TourLogin(a, done); }, club::TourLoginResult{});
    if (login.code == 1) {
      m_message(Word(kServerSilent), QString());
      return false;
    }
    if (login.code == 0) {
      a.Date1 = login.account.Date1;
      a.Rating = login.account.Rating;
      a.Sessions = login.account.Sessions;
      a.Date2 = login.account.Date2;
      a.R13 = login.account.R13;
      a.R14 = login.account.R14;
      a.R15 = login.account.R15;
      m_registered = true;
    } else {
      a.Nick.clear();
      a.Key.clear();
    }
  }
  RefreshGrid();
  RefreshTables();
  FillAddresses();
  m_lastPort = QString::fromStdString(m_settings.peerPort);
  EditPort->setText(m_lastPort);
  SetIdleControls(true);
  LabelInfo->hide();
  return true;
}

bool TFTour::Run() {
  if (!Prepare()) return false;
  exec();
  return m_startConfirmed;
}

void TFTour::RefreshGrid() {
  ButtonAc->setText(Word(m_registered ? kMyAccount : kCreateAccount));
  const int words[] = {kNick, kRating, kPlace, kGames, kRegistration, kLastGame};
  QString values[6];
  if (m_registered) {
    const club::TNuvTour& a = m_game.account;
    const auto place = club::AwaitClub<std::optional<int>>(
        m_client, [&](auto done) { m_client.TourReadPlace(files::GameCode, a.Nick, a.Key, done); }, std::nullopt);
    values[0] = Q(a.Nick);
    values[1] = QString::number(RoundRating(a.Rating));
    values[2] = place ? QString::number(*place) : Word(kNoConnect);
    values[3] = QString::number(a.Sessions);
    values[4] = Q(a.Date1);
    values[5] = Q(a.Date2);
  }
  for (int r = 0; r < 6; ++r) {
    SG->setItem(r, 0, new QTableWidgetItem(Word(words[r]) + ":"));
    SG->setItem(r, 1, new QTableWidgetItem(values[r]));
  }
}

void TFTour::RefreshTables() {
  ShowTables(club::AwaitClub<std::optional<club::List10<club::TNuvTable>>>(
      m_client, [&](auto done) { m_client.TourReadTables(files::GameCode, done); }, std::nullopt));
}

void TFTour::ShowTables(const std::optional<club::List10<club::TNuvTable>>& tables) {
  m_tables = tables;
  for (std::size_t k = 0; k < ButtonT.size(); ++k) {
    bv::StyledButton* b = ButtonT[k];
    if (!tables) {
      b->setText(Word(kNoConnect));
      b->setEnabled(false);
      continue;
    }
    const club::TNuvTable& t = (*tables)[k];
    const bool open = t.Nick != "#";
    b->setText(open ? Q(t.Nick) + " : " + QString::number(RoundRating(t.Rating)) : QString());
    b->setEnabled(open && m_registered && !m_waiting);
  }
}

void TFTour::FillAddresses() {
  QStringList addresses;
  for (const QHostAddress& a : QNetworkInterface::allAddresses()) {
    if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) addresses << a.toString();
  }
  while (addresses.size() > 5) addresses.removeLast();
  addresses << QStringLiteral("127.0.0.1");
  for (std::size_t i = 0; i < EditIP.size(); ++i)
    EditIP[i]->setText(static_cast<int>(i) < addresses.size() ? addresses[static_cast<int>(i)] : QString());
  SelectAddress(0);
}

void TFTour::SelectAddress(int index) {
  if (index < 0 || index >= static_cast<int>(EditIP.size()) ||
      EditIP[static_cast<std::size_t>(index)]->text().isEmpty())
    return;
  m_selectedIp = index;
  for (std::size_t i = 0; i < EditIP.size(); ++i) EditIP[i]->setFrame(static_cast<int>(i) == m_selectedIp);
}

bool TFTour::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) {
    for (std::size_t i = 0; i < EditIP.size(); ++i)
      if (watched == EditIP[i] && EditIP[i]->isEnabled()) SelectAddress(static_cast<int>(i));
  }
  return ProgramDialog::eventFilter(watched, event);
}

void TFTour::SetIdleControls(bool enabled) {
  for (QWidget* w : std::initializer_list<QWidget*>{ButtonUp, ButtonClose, ButtonAc, ButtonTop, EditPort})
    w->setEnabled(enabled);
  ButtonCreate->setEnabled(enabled && m_registered);
  for (std::size_t k = 0; k < ButtonT.size(); ++k)
    ButtonT[k]->setEnabled(enabled && m_registered && m_tables && (*m_tables)[k].Nick != "#");
  for (QLineEdit* e : EditIP) e->setEnabled(enabled);
  setCloseRefused(!enabled);
}

void TFTour::SitAt(int place) {
  if (m_waiting || !m_registered) return;
  const auto tables = club::AwaitClub<std::optional<club::List10<club::TNuvTable>>>(
      m_client, [&](auto done) { m_client.TourReadTables(files::GameCode, done); }, std::nullopt);
  if (!tables) {
    LabelInfo->setText(Word(kLostServer));
    LabelInfo->show();
    return;
  }
  const club::TNuvTable& t = (*tables)[static_cast<std::size_t>(place - 1)];
  // The address and port were typed by another player: only a plain IPv4
  // address and a real port are connected to.
  if (t.Nick == "#" || !IsTableAddress(t.Ip) || t.Port < 1 || t.Port > 65535) {
    m_message(Word(kTableGone), QString());
    ShowTables(tables);
    return;
  }
  m_role = Role::Client;
  m_game.server = false;
  m_game.opponentRating = RoundRating(t.Rating);
  m_connectFailed = false;
  m_connection.SetWorldTournament(m_game.account.Rating);
  LabelInfo->setText(Word(kExpecting));
  LabelInfo->show();
  m_waiting = true;
  SetIdleControls(false);
  // The seat's wait has its Cancel on the table button too.
  ButtonCreate->setText(Word(kCancel));
  ButtonCreate->setEnabled(true);
  m_connection.Connect(Q(t.Ip), static_cast<quint16>(t.Port), files::FirstChars(m_game.account.Nick, kNameLength));
  Timer1->start();
}

void TFTour::ConnectionFailedTick() {
  if (!m_connectFailed || m_role != Role::Client) return;
  LeaveSeat();
  m_message(Word(kNoGames), QString());
}

// A client's wait ends: the connection goes, the window is idle again.
void TFTour::LeaveSeat() {
  Timer1->stop();
  m_connection.Close();
  m_connection.SetWorldTournament(std::nullopt);
  m_waiting = false;
  m_role = Role::None;
  ButtonCreate->setText(Word(kCreateTable));
  SetIdleControls(true);
  LabelInfo->hide();
}

void TFTour::CreateOrCancel() {
  if (m_waiting) {
    if (m_role == Role::Server) CancelTable();
    if (m_role == Role::Client) LeaveSeat();
    return;
  }
  if (!m_registered || m_selectedIp < 0) return;
  const club::TNuvTour& a = m_game.account;
  club::TNuvTable table = club::PresetTable(files::GameCode);
  table.Nick = a.Nick;
  table.Rating = a.Rating;
  table.Ip = EditIP[static_cast<std::size_t>(m_selectedIp)]->text().toStdString();
  bool portOk = false;
  const int port = EditPort->text().toInt(&portOk);
  table.Port = portOk ? port : 0;
  table.Key = a.Key;
  table.R1 = table.R2 = 0;
  table.R3 = "#";
  if (!portOk || port < 1 || port > 65535) {
    m_message(Word(kIncorrectPort), QString());
    return;
  }
  const bool created = club::AwaitClub<bool>(
      m_client, [&](auto done) { m_client.TourCreateTable(table, done); }, false);
  if (!created) {
    m_message(Word(kTableNotCreated), QString());
    return;
  }
  m_connection.SetWorldTournament(a.Rating);
  if (!m_connection.Listen(static_cast<quint16>(port), files::FirstChars(a.Nick, kNameLength))) {
    // Nobody could reach a table on a port this machine cannot listen on.
    m_connection.SetWorldTournament(std::nullopt);
    club::AwaitClub<bool>(
        m_client, [&](auto done) { m_client.TourRemoveTable(files::GameCode, a.Nick, a.Key, done); }, false);
    constexpr int kPortInUse = 463;
    m_message(Word(m_connection.ListenError() == QAbstractSocket::AddressInUseError ? kPortInUse : kTableNotCreated),
              QString());
    return;
  }
  m_role = Role::Server;
  m_game.server = true;
  m_waiting = true;
  SetIdleControls(false);
  ButtonCreate->setText(Word(kCancel));
  ButtonCreate->setEnabled(true);
  LabelInfo->setText(Word(kExpecting));
  LabelInfo->show();
}

void TFTour::CancelTable() {
  m_connection.Close();
  m_connection.SetWorldTournament(std::nullopt);
  const club::TNuvTour& a = m_game.account;
  club::AwaitClub<bool>(
      m_client, [&](auto done) { m_client.TourRemoveTable(files::GameCode, a.Nick, a.Key, done); }, false);
  m_waiting = false;
  m_role = Role::None;
  ButtonCreate->setText(Word(kCreateTable));
  SetIdleControls(true);
  LabelInfo->hide();
}

void TFTour::Connected() {
  if (!m_waiting || m_role == Role::None) return;
  Timer1->stop();
  if (m_role == Role::Server) {
    const auto rating = m_connection.OpponentRating();
    m_game.opponentRating = rating ? RoundRating(*rating) : 1000;
  }
  m_startConfirmed = true;
  m_waiting = false;
  done(QDialog::Accepted);
}

void TFTour::done(int result) {
  if (m_waiting) return;  // the window stays while a table waits
  if (!m_startConfirmed) {
    if (m_role != Role::None) m_connection.Close();
  }
  if (m_role == Role::Server) {
    const club::TNuvTour& a = m_game.account;
    club::AwaitClub<bool>(
        m_client, [&](auto d) { m_client.TourRemoveTable(files::GameCode, a.Nick, a.Key, d); }, false);
  }
  if (m_startConfirmed) ReportProvisionalLoss();
  m_role = Role::None;
  ProgramDialog::done(result);
}

// Until the game's result arrives the game counts as lost: a player who
// leaves it keeps the loss.
void TFTour::ReportProvisionalLoss() {
  club::TNuvTour& a = m_game.account;
  m_game.ratingBefore = RoundRating(a.Rating);
  a.Rating = files::EloUpdate(m_game.ratingBefore, m_game.opponentRating, 0.0);
  a.Sessions += 1;
  a.Date2 = TodayText();
  club::AwaitClub<bool>(
      m_client, [&](auto d) { m_client.TourReportResult(a, d); }, false);
}

void TFTour::OpenAccount() {
  TFAcCreate account(m_client, m_game.account, m_registered, m_filePath, m_message, this);
  account.exec();
  RefreshGrid();
  RefreshTables();
  SetIdleControls(true);
}

void TFTour::OpenTop10() {
  TFormTourTop10 top(m_client, this);
  top.exec();
}

}  // namespace quarnel::app
