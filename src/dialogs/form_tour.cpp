// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/form_tour.h"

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
#include <QUrl>
#include <cmath>

#include "board_view/asset_store.h"
#include "board_view/controls/picture_box.h"
#include "board_view/controls/styled_button.h"
#include "board_view/fonts.h"
#include "club/club_client.h"
#include "club/outbox_sender.h"
#include "club_wire/operations.h"
#include "countries/countries.h"
#include "dialogs/form_ac_create.h"
#include "dialogs/form_link.h"
#include "dialogs/form_tour_top10.h"
#include "dialogs/tour_common.h"
#include "dialogs/world_top_ten.h"
#include "files/club.h"
#include "files/constants.h"
#include "files/text.h"
#include "files/tour_file.h"
#include "net/peer_connection.h"
#include "net/relay_link.h"
#include "words/qt_words.h"
#include "words/words.h"

namespace quarnel::dialogs {

namespace bv = board_view;

using namespace tour;

// --- TFTour -------------------------------------------------------------------------

namespace {
// Everything below the heading.
constexpr int kTop = 44;
}  // namespace

// Makes and connects the controls but asks the service nothing; Prepare does that for each
// opening. From there login, grid and table list follow as answers, and a wait at a table ends in
// Connected, LeaveSeat or CancelTable.
TFTour::TFTour(club::ClubClient& client, net::PeerConnection& connection, files::Settings& settings, QString filePath,
               TourMessageFn message, QWidget* parent)
    : ProgramDialog(parent),
      m_client(client),
      m_connection(connection),
      m_settings(settings),
      m_filePath(std::move(filePath)),
      m_message(std::move(message)) {
  setWindowTitle(Word(kTitle));
  LabelTitle = MakeLabel(this, {50, 6, 540, 34});
  LabelTitle->setAlignment(Qt::AlignCenter);
  LabelTitle->setFont(board_view::FontByHeight(board_view::FontFace::Comic, 26, true));
  LabelTitle->setText(Word(kTitle));
  ImageHelp = new PictureBox(this);
  ImageHelp->SetPicture(board_view::BuiltinPicture(QStringLiteral("IconHelp")));
  ImageHelp->setGeometry(600, 6, 32, 32);
  ImageHelp->setToolTip(Word(kHelp));
  ImageHelp->setCursor(Qt::PointingHandCursor);
  connect(ImageHelp, &PictureBox::Clicked, this, [this] {
    if (m_openHelp) m_openHelp();
  });
  LabelSit = MakeLabel(this, {10, kTop + 8, 300, 22});
  LabelSit->setText(Word(kSitAt));
  for (int i = 0; i < 10; ++i) {
    ButtonT[static_cast<std::size_t>(i)] = MakeButton(this, {10, kTop + 32 + 36 * i, 300, 32});
    // Places count from 1: the first button sits at place 1, and SitAt takes the 1 off again to
    // index the list.
    connect(ButtonT[static_cast<std::size_t>(i)], &bv::StyledButton::Activated, this, [this, i] { SitAt(i + 1); });
  }
  LabelYou = MakeLabel(this, {330, kTop + 8, 300, 22});
  LabelYou->setText(Word(kYou) + ":");
  // The cells get their items in RefreshGrid, which runs before a place answer writes into them.
  SG = new QTableWidget(6, 2, this);
  SG->setGeometry(330, kTop + 32, 300, 186);
  SG->horizontalHeader()->hide();
  SG->verticalHeader()->hide();
  SG->setEditTriggers(QAbstractItemView::NoEditTriggers);
  SG->setColumnWidth(0, 150);
  SG->setColumnWidth(1, 145);
  LabelTime = MakeLabel(this, {330, kTop + 222, 300, 44});
  LabelTime->setText(Word(kTimeFor) + "\n10 " + Word(kMinutes));
  LabelPort = MakeLabel(this, {330, kTop + 270, 60, 24});
  LabelPort->setText(Word(kPort) + ":");
  EditPort = new QLineEdit(this);
  EditPort->setGeometry(395, kTop + 270, 120, 24);
  EditPort->setMaxLength(10);
  LabelIp = MakeLabel(this, {330, kTop + 298, 300, 22});
  LabelIp->setText(Word(kMyIps) + ":");
  for (int i = 0; i < 6; ++i) {
    auto* e = new QLineEdit(this);
    // Two columns of three: field 3 lies at x = 330 + 152 = 482 in the second row, 28 below the
    // first.
    e->setGeometry(330 + 152 * (i % 2), kTop + 322 + 28 * (i / 2), 146, 24);
    e->setReadOnly(true);
    // A line edit has no click signal, so eventFilter watches for the press that selects an
    // address.
    e->installEventFilter(this);
    EditIP[static_cast<std::size_t>(i)] = e;
  }
  ButtonCreate = MakeButton(this, {10, kTop + 400, 150, 34});
  ButtonUp = MakeButton(this, {170, kTop + 400, 140, 34});
  ButtonAc = MakeButton(this, {330, kTop + 410, 150, 34});
  ButtonTop = MakeButton(this, {485, kTop + 410, 145, 34});
  ButtonClose = MakeButton(this, {485, kTop + 450, 145, 34});
  ButtonCreate->setText(Word(kCreateTable));
  ButtonUp->setText(Word(kRefresh));
  ButtonClose->setText(Word(kClose));
  ButtonTop->setText(Word(kTop10));
  LabelInfo = MakeLabel(this, {10, kTop + 450, 470, 34});
  LabelInfo->setWordWrap(true);
  LabelInfo->hide();
  Timer1 = new QTimer(this);
  // Runs while a client waits at a table and looks once a second whether joining has failed.
  Timer1->setInterval(1000);
  TimerTable = new QTimer(this);
  TimerTable->setInterval(kTableRenewMs);
  connect(TimerTable, &QTimer::timeout, this, [this] { RenewTable(); });
  SetClientSize(640, kTop + 494);

  connect(ButtonCreate, &bv::StyledButton::Activated, this, [this] { CreateOrCancel(); });
  connect(ButtonUp, &bv::StyledButton::Activated, this, [this] {
    // A refresh during a request or a wait is dropped, not queued.
    if (m_requests > 0 || m_waiting) return;
    RefreshGrid();
    RefreshTables();
  });
  connect(ButtonClose, &bv::StyledButton::Activated, this, [this] { done(QDialog::Rejected); });
  connect(ButtonAc, &bv::StyledButton::Activated, this, [this] { OpenAccount(); });
  connect(ButtonTop, &bv::StyledButton::Activated, this, [this] { OpenTop10(); });
  connect(Timer1, &QTimer::timeout, this, [this] { ConnectionFailedTick(); });
  // textEdited reports the player's typing and not setText, so putting the old text back does not
  // call this again.
  connect(EditPort, &QLineEdit::textEdited, this, [this](const QString& text) {
    bool digits = true;
    // isDigit also accepts the digits of other scripts, hence the test for ASCII. Typing "50a"
    // puts "50" back. An empty field passes here and is refused when a table is created.
    for (QChar c : text) digits = digits && c.isDigit() && c.unicode() < 128;
    if (!digits) {
      EditPort->setText(m_lastPort);
      return;
    }
    m_lastPort = text;
    m_settings.peerPort = text.toStdString();
  });
  connect(&m_rendezvous, &net::Rendezvous::Met, this, [this] { Connected(); });
  // Sets the flag and nothing more; the next tick of Timer1 ends the seat, so the rendezvous is
  // not stopped from inside its own signal.
  connect(&m_rendezvous, &net::Rendezvous::Failed, this, [this] { m_connectFailed = true; });
  // m_relayDown is valid while the relay does not hold the table and measures since when. A
  // repeated loss does not restart it, so the outage counts from its beginning.
  connect(&m_rendezvous, &net::Rendezvous::RelayHoldChanged, this, [this](bool holds) {
    if (holds) {
      m_relayDown.invalidate();
    } else if (m_relayed && !m_relayDown.isValid()) {
      m_relayDown.start();
    }
  });
}

// Cuts the connection's signals before the members are destroyed; the QObject base would do it
// only after that.
TFTour::~TFTour() { m_connection.disconnect(this); }

// Resets the state for a new opening. Raising the generation makes answers to earlier requests
// drop out before they reach EndRequest, which is why the request count can restart at 0. The
// login may answer after this returns, so m_opening tells how far the opening has come.
void TFTour::Prepare() {
  ++m_generation;
  m_requests = 0;
  m_game = {};
  m_game.account = PresetTourAccount();
  m_registered = m_waiting = m_startConfirmed = m_connectFailed = false;
  m_lossReported.reset();
  m_role = Role::None;
  m_opening = Opening::Pending;
  m_tables.reset();
  FillAddresses();
  m_lastPort = QString::fromStdString(m_settings.peerPort);
  EditPort->setText(m_lastPort);
  LabelInfo->hide();
  ButtonCreate->setText(Word(kCreateTable));
  // The tournament file: absent, damaged or of another game means no account.
  const auto file = files::ReadTourFile(m_filePath.toStdString());
  if (!file) {
    // Without an account the window still opens: the tables can be read, but the buttons to sit or
    // create stay off.
    Opened();
    return;
  }
  // The file gives the identity and the key; rating, games and dates come from the service when it
  // finds the account.
  club::TNuvTour& a = m_game.account;
  a.Nick = file->nick;
  a.Country = file->country;
  a.City = file->city;
  a.Email = file->email;
  a.Sex = file->sex;
  a.Key = file->key;
  BeginRequest();
  QPointer<TFTour> self(this);
  m_client.TourLogin(a, [self, generation = m_generation](club::TourLoginResult login) {
    if (!self || self->m_generation != generation) return;
    self->EndRequest();
    if (login.code == club::TourLoginResult::Code::NoConnection) {
      // Marked before closing: if the answer came before Run reached exec, Run sees the mark and
      // does not show the window. The base class's done is called directly, as no table or
      // connection has to be cleared up yet.
      self->m_opening = Opening::Failed;
      self->ProgramDialog::done(QDialog::Rejected);
      self->m_message(Word(kServerSilent), QString());
      return;
    }
    club::TNuvTour& account = self->m_game.account;
    if (login.code == club::TourLoginResult::Code::Found) {
      account.Date1 = login.account.Date1;
      account.Rating = login.account.Rating;
      account.Sessions = login.account.Sessions;
      account.Date2 = login.account.Date2;
      account.R13 = login.account.R13;
      account.R14 = login.account.R14;
      account.R15 = login.account.R15;
      self->m_registered = true;
    } else {
      // The service does not know the account. The empty nick also lets OpenAccount offer the club
      // identity for a new one.
      account.Nick.clear();
      account.Key.clear();
    }
    self->Opened();
  });
}

// The stage is set first because EndRequest enables the controls only once the opening is done.
// The two refreshes start requests, so the last line leaves the controls off unless these have
// already been answered.
void TFTour::Opened() {
  m_opening = Opening::Done;
  RefreshGrid();
  RefreshTables();
  SetIdleControls(m_requests == 0);
}

// True means a game is to start and the connection has been left open for it. A failed login and a
// closed window both give false.
bool TFTour::Run() {
  Prepare();
  if (m_opening == Opening::Failed) return false;
  exec();
  return m_startConfirmed;
}

// Requests are counted because several can overlap. RefreshGrid and RefreshTables together raise
// the count from 0 to 2, and the controls stay off until the second EndRequest brings it back to
// 0. Every call needs its EndRequest, except where the generation changes.
void TFTour::BeginRequest() {
  ++m_requests;
  SetIdleControls(false);
}

void TFTour::EndRequest() {
  if (m_requests > 0) --m_requests;
  // During a wait the controls must stay off even when the last request ends.
  if (m_requests == 0 && !m_waiting && m_opening == Opening::Done) SetIdleControls(true);
}

// Shows the account's values at once and the place when its answer comes. The place request needs
// the account's nick and key, so without registration the values stay empty and nothing is asked.
void TFTour::RefreshGrid() {
  ButtonAc->setText(Word(m_registered ? kMyAccount : kCreateAccount));
  const int words[] = {kNick, kRating, kPlace, kGames, kRegistration, kLastGame};
  QString values[6];
  if (m_registered) {
    const club::TNuvTour& a = m_game.account;
    values[0] = Q(a.Nick);
    values[1] = QString::number(RoundRating(a.Rating));
    // Keeps the old place on view until the new one is in. It must be read before the loop, as
    // setItem deletes the item it replaces.
    values[2] = SG->item(2, 1) ? SG->item(2, 1)->text() : QString();
    values[3] = QString::number(a.Sessions);
    values[4] = Q(a.Date1);
    values[5] = Q(a.Date2);
  }
  for (int r = 0; r < 6; ++r) {
    SG->setItem(r, 0, new QTableWidgetItem(Word(words[r]) + ":"));
    SG->setItem(r, 1, new QTableWidgetItem(values[r]));
  }
  if (!m_registered) return;
  BeginRequest();
  QPointer<TFTour> self(this);
  const club::TNuvTour& a = m_game.account;
  m_client.TourReadPlace(files::GameCode, a.Nick, a.Key, [self, generation = m_generation](std::optional<int> place) {
    if (!self || self->m_generation != generation) return;
    // No answer is shown as such, in place of the old number.
    self->SG->item(2, 1)->setText(place ? QString::number(*place) : Word(kNoConnect));
    self->EndRequest();
  });
}

void TFTour::RefreshTables() {
  BeginRequest();
  QPointer<TFTour> self(this);
  m_client.TourReadTables(files::GameCode,
                          [self, generation = m_generation](std::optional<club::List10<club::TNuvTable>> tables) {
                            if (!self || self->m_generation != generation) return;
                            // The list goes in before EndRequest. The request still counts here,
                            // so ShowTables leaves the seats disabled, and EndRequest then enables
                            // them from the stored list.
                            self->ShowTables(tables);
                            self->EndRequest();
                          });
}

// Stores the answer, even a missing one, since SetIdleControls later decides from m_tables which
// seats can be pressed. A missing list disables all ten.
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
    // "#" in place of a nick marks a place without a table.
    const bool open = t.Nick != "#";
    b->setText(open ? Q(t.Nick) + " : " + QString::number(RoundRating(t.Rating)) : QString());
    b->setEnabled(open && m_registered && !m_waiting && m_requests == 0);
  }
}

// The interface addresses at once; the address the outside sees when the
// club service has told it. A machine with no public interface address
// publishes its table with the outside address, unless the player picked
// another.
void TFTour::FillAddresses() {
  QStringList local;
  if (m_addressSource) {
    local = m_addressSource();
  } else {
    for (const QHostAddress& a : QNetworkInterface::allAddresses())
      if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) local << a.toString();
  }
  // A new opening forgets the earlier pick; the preferred address is then chosen again.
  m_ipChosen = false;
  ShowAddresses(local, QString());
  QPointer<TFTour> self(this);
  // Not counted as a request, so the controls do not wait for it. The local addresses stay when
  // the answer is empty or comes during a wait, when a table may already be published with one of
  // them.
  m_client.FetchOutsideAddress([self, local, generation = m_generation](const QString& outside) {
    if (!self || self->m_generation != generation || outside.isEmpty() || self->m_waiting) return;
    self->ShowAddresses(local, outside);
  });
}

// Follows the player's pick by its text, because the outside address can shift the positions: a
// pick at index 1 that moves to 2 is selected at 2. If it is gone, or none was made, the preferred
// address is taken. Addresses beyond the six fields are not shown.
void TFTour::ShowAddresses(const QStringList& local, const QString& outside) {
  const QStringList addresses = TourAddresses(local, outside);
  const QString chosen =
      m_ipChosen && m_selectedIp >= 0 ? EditIP[static_cast<std::size_t>(m_selectedIp)]->text() : QString();
  for (std::size_t i = 0; i < EditIP.size(); ++i)
    EditIP[i]->setText(static_cast<int>(i) < addresses.size() ? addresses[static_cast<int>(i)] : QString());
  const int keep = chosen.isEmpty() ? -1 : static_cast<int>(addresses.indexOf(chosen));
  // If SelectAddress then refuses the index, nothing stays selected and CreateOrCancel will not
  // open a table.
  m_selectedIp = -1;
  SelectAddress(keep >= 0 ? keep : PreferredTourAddress(addresses, outside));
}

// An index outside the fields or an empty field leaves the selection as it was. The frame marks
// the selected address.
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
      if (watched == EditIP[i] && EditIP[i]->isEnabled()) {
        SelectAddress(static_cast<int>(i));
        m_ipChosen = true;
      }
  }
  // The press is passed on, so the field still gets its focus and its text can be marked for
  // copying.
  return ProgramDialog::eventFilter(watched, event);
}

// While a request of the window runs, everything but "Close" rests; while
// a table waits for its opponent, only its "Cancel" works and the window
// stays.
void TFTour::SetIdleControls(bool enabled) {
  for (QWidget* w : std::initializer_list<QWidget*>{ButtonUp, ButtonAc, ButtonTop, EditPort}) w->setEnabled(enabled);
  // Follows m_waiting and not the argument, so m_waiting has to be up to date before this method
  // is called.
  ButtonClose->setEnabled(!m_waiting);
  ButtonCreate->setEnabled(enabled && m_registered);
  for (std::size_t k = 0; k < ButtonT.size(); ++k)
    ButtonT[k]->setEnabled(enabled && m_registered && m_tables && (*m_tables)[k].Nick != "#");
  for (QLineEdit* e : EditIP) e->setEnabled(enabled);
  SetCloseRefused(m_waiting);
}

// Reads the list again before joining, because the one on the buttons may be old and the table
// taken or gone. The place must be 1 .. 10.
void TFTour::SitAt(int place) {
  if (m_waiting || !m_registered || m_requests > 0) return;
  BeginRequest();
  QPointer<TFTour> self(this);
  m_client.TourReadTables(files::GameCode, [self, place, generation = m_generation](
                                               std::optional<club::List10<club::TNuvTable>> tables) {
    if (!self || self->m_generation != generation) return;
    // Ends the request before the answer is judged, so the failing branches leave a usable window;
    // the joining branch turns the controls off again.
    self->EndRequest();
    if (!tables) {
      self->LabelInfo->setText(Word(kLostServer));
      self->LabelInfo->show();
      return;
    }
    const club::TNuvTable& t = (*tables)[static_cast<std::size_t>(place - 1)];
    // The address and port were typed by another player: only a plain
    // IPv4 address and a real port are connected to.
    if (t.Nick == "#" || !IsTableAddress(t.Ip) || t.Port < 1 || t.Port > 65535) {
      // Puts the fresh list on the buttons, so the vanished table is no longer offered.
      self->ShowTables(tables);
      self->SetIdleControls(true);
      self->m_message(Word(kTableGone), QString());
      return;
    }
    self->m_role = Role::Client;
    self->m_game.server = false;
    // The guest takes the opponent's rating from the table; the host learns it from the connection
    // in Connected.
    self->m_game.opponentRating = RoundRating(t.Rating);
    // A flag left from an earlier seat would end this one at the first tick.
    self->m_connectFailed = false;
    // Set before joining, so it is in place when the connection is made.
    self->m_connection.SetWorldTournament(self->m_game.account.Rating);
    self->LabelInfo->setText(Word(kExpecting));
    self->LabelInfo->show();
    // Must come before SetIdleControls, which reads it to disable "Close" and refuse closing.
    self->m_waiting = true;
    self->SetIdleControls(false);
    // The seat's wait has its Cancel on the table button too.
    self->ButtonCreate->setText(Word(kCancel));
    // SetIdleControls has just disabled this button, so it is enabled after it; otherwise the wait
    // could not be ended.
    self->ButtonCreate->setEnabled(true);
    // The table's address first; a host behind a router that nobody can
    // reach is met through the club's relay instead.
    const std::string ownName = files::FirstChars(self->m_game.account.Nick, kNameLength);
    self->m_rendezvous.SetRelay(self->m_client.ServiceUrl(QStringLiteral("/relay"), true));
    self->m_rendezvous.JoinTable(Q(t.Ip), static_cast<quint16>(t.Port),
                                 net::RelayLink::GuestAtTable(files::GameCode, Q(t.Nick), Q(self->m_game.account.Nick),
                                                              Q(self->m_game.account.Key)),
                                 ownName);
    self->Timer1->start();
  });
}

// Ticks do nothing until Failed has set the flag, and act for a guest, not for a host.
void TFTour::ConnectionFailedTick() {
  if (!m_connectFailed || m_role != Role::Client) return;
  // Stops the timer before the message, so further ticks cannot repeat it while it is open.
  LeaveSeat();
  m_message(Word(kNoGames), QString());
}

// A client's wait ends: the connection goes, the window is idle again.
void TFTour::LeaveSeat() {
  Timer1->stop();
  m_rendezvous.Stop();
  m_connection.Close();
  m_connection.SetWorldTournament(std::nullopt);
  // Cleared before SetIdleControls, which would otherwise keep "Close" disabled.
  m_waiting = false;
  m_role = Role::None;
  ButtonCreate->setText(Word(kCreateTable));
  SetIdleControls(true);
  LabelInfo->hide();
}

// The button has two meanings: during a wait it ends the wait for either role, otherwise it opens
// a table. Opening needs an account, a selected address and no request under way. Listening starts
// in TableCreated, once the service has accepted the table.
void TFTour::CreateOrCancel() {
  if (m_waiting) {
    if (m_role == Role::Server) CancelTable();
    if (m_role == Role::Client) LeaveSeat();
    return;
  }
  if (!m_registered || m_selectedIp < 0 || m_requests > 0) return;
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
  // Nothing has been sent yet. An empty field fails to parse, while 70000 parses and fails the
  // range.
  if (!portOk || port < 1 || port > 65535) {
    m_message(Word(kIncorrectPort), QString());
    return;
  }
  // Kept for RenewTable, which sends the same table again.
  m_table = table;
  BeginRequest();
  QPointer<TFTour> self(this);
  // Nick, key and client are captured apart from the window, because the table may have to be
  // removed after the window is gone. The client must therefore still exist when the answer comes.
  m_client.TourCreateTable(table, [self, generation = m_generation, &client = m_client, nick = a.Nick, key = a.Key,
                                   port = static_cast<quint16>(port)](bool created) {
    if (!self || self->m_generation != generation) {
      // The window closed while the table was being opened: nobody waits at it.
      if (created) client.TourRemoveTable(files::GameCode, nick, key, [](bool) {});
      return;
    }
    self->TableCreated(created, port);
  });
}

// The service already lists the table here, so if listening then fails it has to be taken off
// again. The wait begins after the port listens.
void TFTour::TableCreated(bool created, quint16 port) {
  EndRequest();
  const club::TNuvTour& a = m_game.account;
  if (!created) {
    m_message(Word(kTableNotCreated), QString());
    return;
  }
  m_connection.SetWorldTournament(a.Rating);
  // A guest who cannot reach this machine comes through the club's relay,
  // which holds the table for them.
  const QUrl relay = m_client.ServiceUrl(QStringLiteral("/relay"), true);
  m_rendezvous.SetRelay(relay);
  const auto hosting =
      m_rendezvous.HostTable(port, files::FirstChars(a.Nick, kNameLength), files::GameCode, Q(a.Nick), Q(a.Key));
  if (hosting != net::Rendezvous::HostResult::Listening) {
    // Nobody could reach a table on a port this machine cannot listen on.
    m_connection.SetWorldTournament(std::nullopt);
    m_client.TourRemoveTable(files::GameCode, a.Nick, a.Key, [](bool) {});
    constexpr int kPortInUse = words::Entry::PortInUse;
    m_message(Word(hosting == net::Rendezvous::HostResult::PortInUse ? kPortInUse : kTableNotCreated), QString());
    return;
  }
  // Without a relay RenewTable skips its outage test.
  m_relayed = m_rendezvous.HasRelay();
  m_relayDown.invalidate();
  // Down until the relay says the table waits there.
  if (m_relayed) m_relayDown.start();
  m_role = Role::Server;
  m_game.server = true;
  // Set before SetIdleControls, as in SitAt, and the button is enabled again after it.
  m_waiting = true;
  TimerTable->start();
  SetIdleControls(false);
  ButtonCreate->setText(Word(kCancel));
  ButtonCreate->setEnabled(true);
  LabelInfo->setText(Word(kExpecting));
  LabelInfo->show();
}

// The table goes from the service without waiting for its answer: the
// window is free at once, and a table left behind ends on the service.
void TFTour::CancelTable() {
  // The timer stops first, so no further renewal is sent for the table being removed.
  TimerTable->stop();
  m_rendezvous.Stop();
  m_connection.Close();
  m_connection.SetWorldTournament(std::nullopt);
  const club::TNuvTour& a = m_game.account;
  m_client.TourRemoveTable(files::GameCode, a.Nick, a.Key, [](bool) {});
  m_waiting = false;
  m_role = Role::None;
  ButtonCreate->setText(Word(kCreateTable));
  SetIdleControls(m_requests == 0);
  LabelInfo->hide();
}

// The same table again: the service keeps its place and renews its time.
// A renewal that fails changes nothing; the next one tries again.
void TFTour::RenewTable() {
  // Covers a tick that comes when the wait is already over.
  if (!m_waiting || m_role != Role::Server) {
    TimerTable->stop();
    return;
  }
  // A guest behind a router reaches the table only through the relay: a
  // table the relay has not held since the last renewal is withdrawn
  // rather than listed for guests who could not reach it.
  if (m_relayed && m_relayDown.isValid() && m_relayDown.elapsed() >= m_relayGraceMs) {
    CancelTable();
    m_message(Word(words::Entry::TableWithdrawn), QString());
    return;
  }
  QPointer<TFTour> self(this);
  // Has its own copies of nick and key, so the removal works even if the window has been destroyed
  // meanwhile.
  m_client.TourCreateTable(m_table, [self, &client = m_client, nick = m_table.Nick, key = m_table.Key](bool renewed) {
    // A renewal that crossed the table's removal must not bring it back.
    if (renewed && (!self || !self->m_waiting || self->m_role != Role::Server))
      client.TourRemoveTable(files::GameCode, nick, key, [](bool) {});
  });
}

// Ends the wait of either role with a game. A meeting reported after a cancel is ignored, since
// the role is None by then.
void TFTour::Connected() {
  if (!m_waiting || m_role == Role::None) return;
  Timer1->stop();
  TimerTable->stop();
  if (m_role == Role::Server) {
    const auto rating = m_connection.OpponentRating();
    // A guest whose connection gave no rating is counted with 1000.
    m_game.opponentRating = rating ? RoundRating(*rating) : 1000;
  }
  // Both flags must be set before done: the first keeps the connection open for the game, and done
  // refuses to close while the second says a table waits.
  m_startConfirmed = true;
  m_waiting = false;
  done(QDialog::Accepted);
}

// The common way out. It invalidates open answers, closes the connection unless a game starts,
// takes a host's table off the list, and reports the provisional loss when a game starts.
void TFTour::done(int result) {
  if (m_waiting) return;  // the window stays while a table waits
  // Answers still under way belong to a window that is gone.
  ++m_generation;
  m_requests = 0;
  TimerTable->stop();
  if (!m_startConfirmed) {
    if (m_role != Role::None) {
      // Skipped for a confirmed start, because the game goes on over this connection.
      m_rendezvous.Stop();
      m_connection.Close();
    }
  }
  // A host's table goes even when the game starts, so no further guest is sent to it.
  if (m_role == Role::Server) {
    const club::TNuvTour& a = m_game.account;
    m_client.TourRemoveTable(files::GameCode, a.Nick, a.Key, [](bool) {});
  }
  if (m_startConfirmed) ReportProvisionalLoss();
  m_role = Role::None;
  ProgramDialog::done(result);
}

// Until the game's result arrives the game counts as lost: a player who
// leaves it keeps the loss.
void TFTour::ReportProvisionalLoss() {
  club::TNuvTour& a = m_game.account;
  // Kept because the next line overwrites the account's rating; the 0.0 passed there is the score
  // of a loss.
  m_game.ratingBefore = RoundRating(a.Rating);
  a.Rating = files::EloUpdate(m_game.ratingBefore, m_game.opponentRating, 0.0);
  a.Sessions += 1;
  a.Date2 = TodayText();
  // Three states: empty until the answer comes, then true or false for whether the report was
  // accepted.
  m_lossReported.reset();
  m_game.gameId = m_connection.GameId();
  // This answer is guarded by the pointer alone. done has already raised the generation, so a
  // generation test would have to allow for that to let it through.
  QPointer<TFTour> self(this);
  std::string entryId;
  club::SendResult(m_client, m_outbox, club::OutboxKind::TourResult,
                   club::TourReportResultRequest(a, m_game.gameId, "start"), entryId,
                   [self](bool ok, const std::optional<std::string>&) {
                     if (self) self->m_lossReported = ok;
                   });
}

// Opens the account window modally and refreshes afterwards whatever its outcome, since the
// account may have been created or changed there.
void TFTour::OpenAccount() {
  if (m_requests > 0 || m_waiting) return;
  // A new tournament account starts from the club account's identity; the
  // player may change every field before creating it.
  if (!m_registered && m_identity && m_game.account.Nick.empty()) {
    if (const auto member = m_identity()) {
      club::TNuvTour& a = m_game.account;
      a.Nick = files::FirstChars(member->nick, 12);
      a.City = files::FirstChars(member->city, 15);
      // A country or sex outside the known values keeps what the account already has.
      if (countries::IsCountryCode(member->countryCode)) a.Country = member->countryCode;
      if (member->sex == "M" || member->sex == "W") a.Sex = member->sex;
    }
  }
  QPointer<TFTour> self(this);
  TFAcCreate account(m_client, m_game.account, m_registered, m_filePath, m_message, this);
  // A registration that ends after the account window has closed still
  // reaches this window.
  account.SetRegisteredHook([self](const club::TNuvTour& a) {
    // Guarded by the pointer and not the generation, so a late registration counts in a later
    // opening too. It is dropped while the login is still being settled.
    if (!self || self->m_opening != Opening::Done) return;
    self->m_game.account = a;
    self->m_registered = true;
    // With the account window still open the account is just stored; the refresh after exec then
    // shows it once.
    if (self->m_inAccountWindow) return;
    self->RefreshGrid();
    self->RefreshTables();
  });
  m_inAccountWindow = true;
  account.exec();
  m_inAccountWindow = false;
  RefreshGrid();
  RefreshTables();
}

void TFTour::OpenTop10() {
  // Lives for this one showing and shares just the client, so the seats and the request count here
  // are untouched.
  TFormTourTop10 top(m_client, this);
  top.exec();
}

}  // namespace quarnel::dialogs
