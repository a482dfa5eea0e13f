// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/form_pw.h"

#include <QClipboard>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkInterface>
#include <QPointer>
#include <QRadioButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolTip>
#include <QValidator>
#include <algorithm>

#include "board_view/color_scheme.h"
#include "board_view/controls/animated_picture.h"
#include "board_view/controls/styled_button.h"
#include "board_view/fonts.h"
#include "dialogs/network_setup.h"
#include "files/text.h"
#include "game/club_tournament.h"
#include "words/qt_words.h"
#include "words/words.h"

namespace quarnel::dialogs {

namespace {

using board_view::FontByHeight;
using board_view::FontFace;

constexpr int kClientWidth = 520;
constexpr int kTournamentHeight = 175;
constexpr int kNetworkHeight = 240;
constexpr int kLinkRowHeight = 36;
constexpr int kComputerNameEntry = words::Entry::Computer;         // "Computer"
constexpr int kServerClientEntry = words::Entry::ServerClient;     // "Server / Client"
constexpr int kServerItemEntry = words::Entry::ServerCreatesGame;  // "The server creates game"
constexpr int kClientItemEntry = words::Entry::ClientEntersGame;   // "The client enters game"
constexpr int kMyAddressesEntry = words::Entry::MyIpAddresses;     // "My IP-addresses"
constexpr int kWaitingEntry = words::Entry::WaitingForOpponent;    // "Expectation of connection of the contender..."
constexpr int kNoGamesEntry = words::Entry::NoGamesOpen;           // "There are no accessible games"
constexpr int kServerAddressEntry = words::Entry::EnterServerIp;   // "Enter IP of server:"
constexpr int kServerPortEntry = words::Entry::EnterServerPort;    // "Enter port of a server:"
constexpr int kPortInUseEntry = words::Entry::PortInUse;           // "The port is already in use!"
constexpr int kGameCodeEntry = words::Entry::GameCode;             // "Game code:"
constexpr int kStatusFontHeight = 15;
constexpr int kSmallestStatusFont = 9;
constexpr int kServerRole = 1;
constexpr int kClientRole = 2;
constexpr int kWatchInterval = 1000;  // ms between two looks for a failed connection
// The other player's name until the handshake brings it.
constexpr const char* kUnknownOpponent = "Unknown";

// Refuses characters the club file cannot keep, so what is typed is what the
// club remembers after the next start.
class ClubTextValidator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int&) const override {
    return StorableInClubFile(input.toStdString()) ? Acceptable : Invalid;
  }
};

// A remembered text the field may show again: one that passes the field's
// own filter (the settings file may hold anything), otherwise nothing.
QString Restorable(const std::string& last, bool (*passes)(std::string_view)) {
  return passes(last) ? QString::fromStdString(last) : QString();
}

}  // namespace

std::array<AddressField, 6> AddressFields(const QStringList& local, const QString& external,
                                          const QString& externalHint) {
  std::array<AddressField, 6> fields;
  std::size_t next = 0;
  const auto put = [&](const QString& text, const QString& hint) {
    fields[std::min(next, fields.size() - 1)] = {text, hint, true};
    ++next;
  };
  for (qsizetype i = 0; i < std::min<qsizetype>(local.size(), 6); ++i) put(local[i], QString());
  put(external, externalHint);
  put(QStringLiteral("127.0.0.1"), QStringLiteral("Loop"));
  return fields;
}

QStringList LocalIpv4Addresses() {
  QStringList addresses;
  for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
    const auto flags = interface.flags();
    if (!flags.testFlag(QNetworkInterface::IsUp) || flags.testFlag(QNetworkInterface::IsLoopBack)) continue;
    for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
      const QHostAddress ip = entry.ip();
      if (ip.protocol() != QAbstractSocket::IPv4Protocol || ip.isLoopback()) continue;
      if (addresses.size() < 6) addresses << ip.toString();
    }
  }
  return addresses;
}

TFormPw::TFormPw(const game::ClubTournament& club, QWidget* parent) : ProgramDialog(parent), m_club(club) {
  RxGIFAn1 = new board_view::AnimatedPicture(this);
  RxGIFAn1->move(5, 5);
  Label1 = new QLabel(this);
  Label2 = new QLabel(this);
  Label3 = new QLabel(this);
  Label4 = new QLabel(this);
  Label5 = new QLabel(this);
  Edit1 = new QLineEdit(this);
  Edit2 = new QLineEdit(this);
  Edit3 = new QLineEdit(this);
  CButton1 = new board_view::StyledButton(QStringLiteral("Ok"), this);
  CButton2 = new board_view::StyledButton(this);
  CButton3 = new board_view::StyledButton(this);
  CButton4 = new board_view::StyledButton(this);
  CButton4->setObjectName(QStringLiteral("CopyInviteLink"));
  CButton4->hide();
  RadioGroup1 = new QGroupBox(this);
  RadioServer = new QRadioButton(RadioGroup1);
  RadioClient = new QRadioButton(RadioGroup1);
  for (std::size_t i = 0; i < EditIP.size(); ++i) {
    EditIP[i] = new QLineEdit(this);
    EditIP[i]->setObjectName(QStringLiteral("EditIP%1").arg(i + 1));
    EditIP[i]->setReadOnly(true);
    EditIP[i]->setGeometry(5, 110 + 21 * static_cast<int>(i), 105, 20);
  }
  Timer1 = new QTimer(this);
  Timer1->setInterval(kWatchInterval);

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
  // Below the buttons, for a network game only: the role and the button
  // that fills the address fields under the animation.
  Label5->setGeometry(120, 172, 240, 20);
  RadioGroup1->setGeometry(115, 192, 250, 46);
  RadioGroup1->setFlat(true);
  RadioServer->setGeometry(6, 2, 240, 21);
  RadioClient->setGeometry(6, 24, 240, 21);
  CButton3->setGeometry(370, 190, 140, 35);
  // Under the role, while the relay's code waits: the code as a link.
  CButton4->setGeometry(115, kNetworkHeight + 2, 395, 30);

  auto* validator = new ClubTextValidator(this);
  for (QLineEdit* edit : {Edit1, Edit2, Edit3}) {
    edit->setValidator(validator);
    // Enter in any field acts as Ok.
    connect(edit, &QLineEdit::returnPressed, this, &TFormPw::Ok);
  }
  connect(Edit2, &QLineEdit::textChanged, this, &TFormPw::AddressEdited);
  connect(Edit3, &QLineEdit::textChanged, this, &TFormPw::PortEdited);
  connect(RadioServer, &QRadioButton::toggled, this, [this](bool on) {
    if (on) RoleChosen(kServerRole);
  });
  connect(RadioClient, &QRadioButton::toggled, this, [this](bool on) {
    if (on) RoleChosen(kClientRole);
  });
  connect(CButton1, &board_view::StyledButton::Activated, this, &TFormPw::Ok);
  connect(CButton2, &board_view::StyledButton::Activated, this, &TFormPw::Cancel);
  connect(CButton3, &board_view::StyledButton::Activated, this, &TFormPw::ShowAddresses);
  connect(CButton4, &board_view::StyledButton::Activated, this, &TFormPw::CopyInviteLink);
  connect(Timer1, &QTimer::timeout, this, &TFormPw::Timer1Tick);
  SetClientSize(kClientWidth, kTournamentHeight);
}

bool TFormPw::AskTournament(int gameMode) {
  m_gameMode = gameMode;
  m_network = nullptr;
  exec();
  return m_startConfirmed;
}

bool TFormPw::AskNetwork(int gameMode, NetworkSetup& network) {
  m_gameMode = gameMode;
  m_network = &network;
  exec();
  return m_startConfirmed;
}

void TFormPw::showEvent(QShowEvent* event) {
  PrepareCommon();
  if (m_network) {
    PrepareNetwork();
  } else {
    PrepareTournament();
  }
  // Nothing confirmed yet, nothing waited for.
  m_connecting = false;
  m_startConfirmed = false;
  m_newPlayer.reset();
  CentreOn();
  ProgramDialog::showEvent(event);
}

// What every kind of game shows alike: caption, texts, fonts and colours; the
// status line and the address fields hidden; the welcome animation runs; the
// name of the slot, or the one typed last.
void TFormPw::PrepareCommon() {
  const board_view::ColorScheme& scheme = board_view::ActiveColorScheme();

  setWindowTitle(Word(words::Entry::Welcome));
  Label1->setText(Word(words::Entry::EnterName));
  Label5->setText(Word(kServerClientEntry));
  RadioServer->setText(Word(kServerItemEntry));
  RadioClient->setText(Word(kClientItemEntry));
  CButton2->setText(Word(words::Entry::Cancel));
  CButton3->setText(Word(kMyAddressesEntry));
  CButton4->setText(Word(words::Entry::CopyInviteLink));
  const QFont labelFont = FontByHeight(FontFace::Comic, 15);
  const QFont buttonFont = FontByHeight(FontFace::Comic, 20);
  const QFont smallFont = FontByHeight(FontFace::Comic, 14);
  QPalette labels = palette();
  labels.setColor(QPalette::WindowText, board_view::ToQColor(scheme.dialogText));
  for (QLabel* label : {Label1, Label2, Label3, Label4, Label5}) {
    label->setFont(labelFont);
    label->setPalette(labels);
  }
  Label4->setFont(FontByHeight(FontFace::Comic, kStatusFontHeight, true));
  Label4->hide();
  m_gameCode.clear();
  ++m_addressRequest;
  for (QRadioButton* item : {RadioServer, RadioClient}) {
    item->setFont(smallFont);
    item->setPalette(labels);
  }
  QPalette edits = palette();
  edits.setColor(QPalette::Base, board_view::ToQColor(scheme.inputBack));
  edits.setColor(QPalette::Text, board_view::ToQColor(scheme.dialogText));
  for (QLineEdit* edit : {Edit1, Edit2, Edit3}) {
    edit->setFont(labelFont);
    edit->setPalette(edits);
  }
  for (QLineEdit* edit : EditIP) {
    edit->setFont(FontByHeight(FontFace::Comic, 13));
    edit->setPalette(edits);
    edit->clear();
    edit->setToolTip(QString());
    edit->hide();
  }
  for (board_view::StyledButton* button : {CButton1, CButton2}) {
    button->SetFonts(buttonFont, buttonFont);
    button->ApplyScheme(scheme);
    button->Disarm();
  }
  for (board_view::StyledButton* button : {CButton3, CButton4}) {
    button->SetFonts(labelFont, labelFont);
    button->ApplyScheme(scheme);
    button->Disarm();
  }
  CButton4->hide();
  m_inviteLink.clear();
  CButton1->setEnabled(true);
  RadioGroup1->setEnabled(true);
  Timer1->stop();
  RxGIFAn1->Stop();
  if (RxGIFAn1->LoadResource(QStringLiteral("GWelcome"))) RxGIFAn1->Start();

  Edit1->setMaxLength(kNameFieldLength);
  Edit1->setText(QString::fromStdString(InitialName(m_club.Log().table, m_gameMode, m_lastPlayerName)));
}

// Against the computer: the name and two masked password fields, of which a
// member may use only the first.
void TFormPw::PrepareTournament() {
  Label2->setText(Word(words::Entry::EnterPassword));
  Label3->setText(Word(words::Entry::CheckingPassword));
  for (QWidget* networkOnly : std::initializer_list<QWidget*>{Label5, RadioGroup1, CButton3}) networkOnly->hide();
  // Passwords of at most five characters, each shown as "#".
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
  Label2->setEnabled(true);
  Label3->setEnabled(newPlayer);
  SetClientSize(kClientWidth, kTournamentHeight);
  (newPlayer ? Edit1 : Edit2)->setFocus();
  m_netRole = 0;
}

// A network game: the name, the server's address and the port in plain text,
// the role, and the button for this machine's addresses. The copy starts as
// the server, which needs no address.
void TFormPw::PrepareNetwork() {
  Label2->setText(Word(kServerAddressEntry));
  Label3->setText(Word(kServerPortEntry));
  for (QWidget* networkOnly : std::initializer_list<QWidget*>{Label5, RadioGroup1, CButton3}) networkOnly->show();
  for (QLineEdit* edit : {Edit2, Edit3}) {
    edit->setEchoMode(QLineEdit::Normal);
    edit->setStyleSheet(QString());
  }
  Edit2->setMaxLength(kAddressFieldLength);
  Edit2->setToolTip(Word(words::Entry::AddressOrCodeHint));
  Edit3->setMaxLength(kPortFieldLength);
  Edit1->setEnabled(true);
  Edit3->setEnabled(true);
  Label3->setEnabled(true);
  m_clientError = false;
  // The role chosen last time, the server's the first time.
  const int role = m_lastRole == kClientRole ? kClientRole : kServerRole;
  {
    const QSignalBlocker server(RadioServer);
    const QSignalBlocker client(RadioClient);
    (role == kClientRole ? RadioClient : RadioServer)->setChecked(true);
  }
  RoleChosen(role);
  Edit3->setText(Restorable(m_lastPort, IsPortText));
  SetClientSize(kClientWidth, kNetworkHeight);
  Edit1->setFocus();
  // An invite link opened: its game is joined, the player only confirms.
  if (!m_joinCode.isEmpty()) {
    const std::string digits = GameCodeDigits(m_joinCode.toStdString());
    m_joinCode.clear();
    if (!digits.empty()) {
      {
        const QSignalBlocker server(RadioServer);
        const QSignalBlocker client(RadioClient);
        RadioClient->setChecked(true);
      }
      RoleChosen(kClientRole);
      Edit2->setText(QString::fromStdString(GroupedGameCode(digits)));
      if (!Edit1->text().trimmed().isEmpty()) CButton1->setFocus();
    }
  }
}

// The server needs no address: its field is emptied and disabled. The client
// starts from the address typed last.
void TFormPw::RoleChosen(int role) {
  if (!m_network) return;
  m_netRole = role;
  m_lastRole = role;
  const bool client = role == kClientRole;
  Label2->setEnabled(client);
  Edit2->setEnabled(client);
  if (client) {
    Edit2->setText(Restorable(m_lastAddress, IsAddressText));
  } else {
    Edit2->clear();
  }
}

// The address field keeps digits and dots only; anything else brings back
// what the field showed before it. (Not the address remembered for the next
// game: a field the player has emptied holds nothing that could come back.)
void TFormPw::AddressEdited(const QString& text) {
  if (!m_network) return;
  if (!IsAddressText(text.toStdString())) {
    Edit2->setText(m_addressShown);
    return;
  }
  m_addressShown = text;
  // Only an address is offered again next time; a game code is used once,
  // and digits without a dot may be one being typed.
  if (m_netRole == kClientRole && text.contains(QLatin1Char('.'))) m_lastAddress = text.toStdString();
  // A new address makes an old refusal stale; what is being waited for stays.
  if (!m_connecting) Label4->hide();
}

// The port field keeps digits only; anything else brings back the port typed
// last.
void TFormPw::PortEdited(const QString& text) {
  if (!m_network) return;
  if (!IsPortText(text.toStdString())) {
    Edit3->setText(Restorable(m_lastPort, IsPortText));
    return;
  }
  m_lastPort = text.toStdString();
}

void TFormPw::Ok() {
  // Ok is disabled while waiting, and Enter in a field must not start twice.
  if (m_connecting) return;
  if (m_network) {
    OkNetwork();
  } else {
    OkTournament();
  }
}

void TFormPw::OkTournament() {
  const WelcomeInput input{m_gameMode, Edit1->text().toStdString(), Edit2->text().toStdString(),
                           Edit3->text().toStdString()};
  const WelcomeVerdict verdict = CheckTournamentEntry(m_club.Log().table, input);
  if (!verdict.accepted) {
    Refuse(verdict);
    return;
  }
  // A new player is reported as the club keeps them; whoever asked enters
  // them into the club.
  const std::string name = files::FirstChars(input.name, kClubNameLength);
  if (m_gameMode == files::ClubTable::kWorkingSlot)
    m_newPlayer = NewPlayer{name, files::FirstChars(input.password, kClubPasswordLength)};
  // The names of the game; the dialog closes with the start confirmed.
  m_opponentName = words::WordText(kComputerNameEntry);
  m_ownName = name;
  m_lastPlayerName = name;
  m_startConfirmed = true;
  accept();
}

// Checks the name, the client's server address and the port, then listens or
// connects and waits for the handshake with Ok disabled.
void TFormPw::OkNetwork() {
  const std::string name = Edit1->text().toStdString();
  if (files::TrimRight(name).empty()) {
    RefuseNetwork(kIncorrectNameEntry, Edit1);
    return;
  }
  const bool client = m_netRole == kClientRole;
  const QString address = Edit2->text();
  // A game code (sixteen digits, grouped or not) goes through the club's
  // relay, where no port matters.
  const std::string codeDigits = client ? GameCodeDigits(address.toStdString()) : std::string();
  const bool byCode = !codeDigits.empty();
  if (client && !byCode && !IsServerAddress(address.toStdString())) {
    RefuseNetwork(kIncorrectAddressEntry, Edit2);
    return;
  }
  const std::optional<quint16> port = ServerPort(Edit3->text().toStdString());
  if (!port && !byCode) {
    RefuseNetwork(kIncorrectPortEntry, Edit3);
    return;
  }

  m_ownName = files::FirstChars(name, kClubNameLength);
  m_opponentName = kUnknownOpponent;
  m_lastPlayerName = m_ownName;
  if (port) m_lastPort = Edit3->text().toStdString();
  if (client && !byCode) m_lastAddress = address.toStdString();
  m_joinedByCode = byCode;

  // Waiting begins before the network is asked, so an answer that comes at
  // once finds the dialog ready for it.
  m_clientError = false;
  m_connecting = true;
  m_gameCode.clear();
  ShowWaiting();
  CButton1->setEnabled(false);
  // The role stays as it was asked for until the wait ends.
  RadioGroup1->setEnabled(false);
  QPointer<TFormPw> self(this);
  m_network->handshakeDone = [self](const QString& opponentName) {
    if (self) self->OnHandshakeDone(opponentName);
  };
  m_network->connectFailed = [self] {
    if (self) self->OnConnectFailed();
  };
  m_network->codeGiven = [self](const QString& code) {
    if (self) self->OnCodeGiven(code);
  };
  const QString ownName = QString::fromStdString(m_ownName);
  if (!client) {
    const ListenResult listening = m_network->Listen(*port, ownName);
    if (listening != ListenResult::Listening && m_connecting) {
      // Nothing listens: the port is taken, or not ours to use.
      m_connecting = false;
      CButton1->setEnabled(true);
      RadioGroup1->setEnabled(true);
      RefuseNetwork(listening == ListenResult::PortInUse ? kPortInUseEntry : kIncorrectPortEntry, Edit3);
    }
    return;
  }
  if (byCode) {
    m_network->ConnectByCode(QString::fromStdString(codeDigits), ownName);
  } else {
    m_network->Connect(address, *port, ownName);
  }
  if (m_connecting) Timer1->start();
}

// The waiting text, with the game code when the relay gave one; the font
// shrinks as far as needed to show the whole line.
void TFormPw::ShowWaiting() {
  QString text = Word(kWaitingEntry);
  if (!m_gameCode.isEmpty()) text = Word(kGameCodeEntry) + ' ' + m_gameCode + QStringLiteral("  ") + text;
  QFont font = FontByHeight(FontFace::Comic, kStatusFontHeight, true);
  for (int height = kStatusFontHeight - 1;
       height >= kSmallestStatusFont && QFontMetrics(font).horizontalAdvance(text) > Label4->width() - 4; --height)
    font = FontByHeight(FontFace::Comic, height, true);
  Label4->setFont(font);
  Label4->setText(text);
  Label4->show();
}

void TFormPw::OnCodeGiven(const QString& code) {
  if (!m_connecting || m_netRole != kServerRole || (!code.isEmpty() && !IsGameCode(code.toStdString()))) return;
  m_gameCode = QString::fromStdString(GroupedGameCode(GameCodeDigits(code.toStdString())));
  m_inviteLink =
      code.isEmpty() ? QString() : m_network->InviteLink(QString::fromStdString(GameCodeDigits(code.toStdString())));
  ShowLinkRow(!m_inviteLink.isEmpty());
  ShowWaiting();
}

// The row of "Copy invite link" below the role, only while there is a link.
void TFormPw::ShowLinkRow(bool shown) {
  CButton4->setVisible(shown);
  SetClientSize(kClientWidth, shown ? kNetworkHeight + kLinkRowHeight : kNetworkHeight);
}

void TFormPw::CopyInviteLink() {
  if (m_inviteLink.isEmpty()) return;
  QGuiApplication::clipboard()->setText(m_inviteLink);
  CButton4->setToolTip(m_inviteLink);
  QToolTip::showText(CButton4->mapToGlobal(QPoint(0, CButton4->height())), Word(words::Entry::InviteLinkCopied),
                     CButton4);
}

void TFormPw::Refuse(const WelcomeVerdict& verdict) {
  Label4->setFont(FontByHeight(FontFace::Comic, kStatusFontHeight, true));
  Label4->setText(Word(verdict.messageEntry));
  Label4->show();
  QLineEdit* field = verdict.focus == WelcomeField::Name ? Edit1 : Edit2;
  field->setFocus();
}

void TFormPw::RefuseNetwork(int messageEntry, QLineEdit* field) {
  Label4->setFont(FontByHeight(FontFace::Comic, kStatusFontHeight, true));
  Label4->setText(Word(messageEntry));
  Label4->show();
  field->setFocus();
}

void TFormPw::OnHandshakeDone(const QString& opponentName) {
  if (!m_connecting) return;
  m_connecting = false;
  Timer1->stop();
  m_opponentName = OpponentNameFromPeer(opponentName);
  m_startConfirmed = true;
  accept();
}

// Heard at once, told on the next tick of Timer1, which also lets the
// connection be stopped outside its own callback.
void TFormPw::OnConnectFailed() {
  if (m_connecting && m_netRole == kClientRole) m_clientError = true;
}

void TFormPw::Timer1Tick() {
  if (!m_clientError) return;
  // The dialog is as fresh as before Ok, with the refusal shown: Ok tries
  // again at once. A code is used once, so a failed one is not offered again.
  StopWaiting();
  if (m_joinedByCode) Edit2->clear();
  Label4->setFont(FontByHeight(FontFace::Comic, kStatusFontHeight, true));
  Label4->setText(Word(kNoGamesEntry));
  Label4->show();
  Edit2->setFocus();
}

void TFormPw::Cancel() {
  if (m_connecting) {
    StopWaiting();
  } else {
    reject();
  }
}

void TFormPw::StopWaiting() {
  m_connecting = false;
  m_clientError = false;
  Timer1->stop();
  m_network->Stop();
  m_gameCode.clear();
  m_inviteLink.clear();
  ShowLinkRow(false);
  CButton1->setEnabled(true);
  RadioGroup1->setEnabled(true);
  Label4->hide();
}

// The local addresses at once; the outside address when the club service
// has answered (its field stays empty until then, and when it cannot say).
void TFormPw::ShowAddresses() {
  const QStringList local = m_addressSource ? m_addressSource() : LocalIpv4Addresses();
  FillAddressFields(local, QString(), QString());
  if (!m_network) return;
  const int request = ++m_addressRequest;
  QPointer<TFormPw> self(this);
  m_network->AskOutsideAddress([self, request, local](const QString& address, const QString& hint) {
    if (!self || request != self->m_addressRequest || !self->isVisible()) return;
    self->FillAddressFields(local, address, hint);
  });
}

void TFormPw::FillAddressFields(const QStringList& local, const QString& external, const QString& hint) {
  const std::array<AddressField, 6> fields = AddressFields(local, external, hint);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    EditIP[i]->setText(fields[i].text);
    EditIP[i]->setToolTip(fields[i].hint);
    EditIP[i]->setCursorPosition(0);
    EditIP[i]->setVisible(fields[i].shown);
  }
}

void TFormPw::done(int result) {
  RxGIFAn1->Stop();
  // Closing while waiting gives up the connection.
  if (m_connecting) StopWaiting();
  ProgramDialog::done(result);
}

}  // namespace quarnel::dialogs
