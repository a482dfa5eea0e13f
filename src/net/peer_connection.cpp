// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/peer_connection.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <QHostAddress>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>

#include "net/relay_link.h"

namespace quarnel::net {

namespace {
// A guest's connection request is a few dozen bytes; whoever sends more
// without completing one is not a copy of this program.
constexpr qint64 kGuestBytes = 1024;
// One turn of the event loop reads at most this much, in slices, and hands
// on at most this many events: a flood cannot freeze the window.
constexpr qint64 kReadSlice = 512;
constexpr qint64 kReadPerTurn = 4 * 1024;
constexpr int kEventsPerTurn = 64;
// Keep-alive: the first probe after 15 s of quiet, then every 5 s; six
// unanswered probes end the connection (at most 45 s after the last sign).
constexpr int kKeepAliveIdle = 15, kKeepAliveInterval = 5, kKeepAliveProbes = 6;

void KeepAlive(QTcpSocket* socket) {
  socket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
  const qintptr fd = socket->socketDescriptor();
  if (fd < 0) return;
  const int fdInt = static_cast<int>(fd);
  // Best effort: without them the system's (much longer) intervals apply.
  ::setsockopt(fdInt, IPPROTO_TCP, TCP_KEEPIDLE, &kKeepAliveIdle, sizeof kKeepAliveIdle);
  ::setsockopt(fdInt, IPPROTO_TCP, TCP_KEEPINTVL, &kKeepAliveInterval, sizeof kKeepAliveInterval);
  ::setsockopt(fdInt, IPPROTO_TCP, TCP_KEEPCNT, &kKeepAliveProbes, sizeof kKeepAliveProbes);
}
}  // namespace

PeerConnection::PeerConnection(QObject* parent) : QObject(parent) {
  m_handshakeTimer.setSingleShot(true);
  m_handshakeTimer.setInterval(kHandshakeTimeoutMs);
  connect(&m_handshakeTimer, &QTimer::timeout, this, [this] {
    // Nothing valid came in time: that connection goes.
    const bool client = m_role == NetRole::Client;
    Drop();
    if (client) ClientFailed();
  });
  m_relayRetry.setSingleShot(true);
  connect(&m_relayRetry, &QTimer::timeout, this, [this] {
    if (m_role == NetRole::Server && m_server && !m_taken && !m_hostRelay)
      ListenRelay(m_hostRelayUrl, m_hostRelayQuery);
  });
  m_aliveTimer.setInterval(kAliveIntervalMs);
  connect(&m_aliveTimer, &QTimer::timeout, this, [this] {
    if (PeerSignsLife()) Send(std::string(kAliveMessage));
  });
  m_directTimer.setSingleShot(true);
  m_directTimer.setInterval(kDirectTimeoutMs);
  connect(&m_directTimer, &QTimer::timeout, this, [this] {
    // The address did not bring a handshake in time: the relay is tried.
    if (m_role == NetRole::Client && !m_handshakeDone && !m_fallbackRelay.isEmpty()) DirectFailed();
  });
}

PeerConnection::~PeerConnection() {
  CloseGuests();
  if (m_link) {
    m_link->disconnect(this);
    m_link->Abort();
  }
  if (m_hostRelay) {
    m_hostRelay->disconnect(this);
    m_hostRelay->Abort();
  }
}

bool PeerConnection::Listen(quint16 port, const std::string& ownName) {
  Close();
  m_role = NetRole::Server;
  m_ownName = ownName;
  m_server = new QTcpServer(this);
  connect(m_server, &QTcpServer::newConnection, this, &PeerConnection::Accept);
  if (!m_server->listen(QHostAddress::Any, port)) {
    m_listenError = m_server->serverError();
    delete m_server;
    m_server = nullptr;
    return false;
  }
  return true;
}

quint16 PeerConnection::Port() const { return m_server ? m_server->serverPort() : 0; }

void PeerConnection::Connect(const QString& address, quint16 port, const std::string& ownName) {
  Close();
  m_role = NetRole::Client;
  m_ownName = ownName;
  auto* socket = new QTcpSocket(this);
  Attach(new TcpLink(socket, this), Way::Direct);
  connect(socket, &QTcpSocket::connected, this, [this, socket] {
    KeepAlive(socket);
    Send(Request());
  });
  // Connecting and the answer together have the handshake's time: an
  // address that swallows the connection attempt ends the wait as well.
  m_handshakeTimer.start();
  socket->connectToHost(address, port);
}

void PeerConnection::ConnectOrRelay(const QString& address, quint16 port, const QUrl& relay, const QUrlQuery& query,
                                    const std::string& ownName) {
  Connect(address, port, ownName);
  m_fallbackRelay = relay;
  m_fallbackQuery = query;
  m_directTimer.start();
}

void PeerConnection::DirectFailed() {
  const QUrl relay = m_fallbackRelay;
  const QUrlQuery query = m_fallbackQuery;
  m_fallbackRelay.clear();
  m_fallbackQuery.clear();
  m_directTimer.stop();
  Drop();
  StartRelay(relay, query);
}

void PeerConnection::ConnectRelay(const QUrl& relay, const QUrlQuery& query, const std::string& ownName) {
  Close();
  m_role = NetRole::Client;
  m_ownName = ownName;
  StartRelay(relay, query);
}

// A client's way through the relay: once paired, the request goes out as on
// a direct connection. Reaching the relay and the answer have the
// handshake's time together.
void PeerConnection::StartRelay(const QUrl& relay, const QUrlQuery& query) {
  auto* link = new RelayLink(this);
  Attach(link, Way::Club);
  connect(link, &RelayLink::Paired, this, [this] { Send(Request()); });
  connect(link, &RelayLink::Failed, this, [this, link](const QString&) {
    if (link == m_link) Lost();
  });
  m_handshakeTimer.start();
  link->Open(relay, query);
}

void PeerConnection::ListenRelay(const QUrl& relay, const QUrlQuery& query) {
  CloseHostRelay();
  if (m_role != NetRole::Server || !m_server || m_taken) return;
  m_hostRelayUrl = relay;
  m_hostRelayQuery = query;
  auto* link = new RelayLink(this);
  m_hostRelay = link;
  connect(link, &RelayLink::CodeGiven, this, [this](const QString& code) {
    m_relayRetryMs = 0;
    emit RelayCode(code);
  });
  connect(link, &RelayLink::Waiting, this, [this] {
    m_relayRetryMs = 0;
    emit RelayWaiting();
  });
  connect(link, &RelayLink::Failed, this, [this, link](const QString& reason) {
    if (link != m_hostRelay) return;
    m_hostRelay = nullptr;
    link->deleteLater();
    HostRelayLost(reason);
  });
  connect(link, &ByteLink::Closed, this, [this, link] {
    // A guest paired and held went before its turn.
    if (link != m_hostRelay) return;
    m_hostRelay = nullptr;
    link->deleteLater();
    HostRelayLost(QStringLiteral("closed"));
  });
  // A guest came through the relay: it joins the guests in their handshake
  // (or waits while a connection that already sent its request is taken).
  connect(link, &RelayLink::Paired, this, &PeerConnection::TakeHeldRelay);
  link->Open(relay, query);
}

// The relay let the server's wait go: whatever code it showed is dead, and
// a new wait is asked for without the player doing anything.
void PeerConnection::HostRelayLost(const QString& reason) {
  emit RelayFailed(reason);
  if (m_role != NetRole::Server || !m_server || m_taken) return;
  constexpr int kFirstRetryMs = 1'000, kLastRetryMs = 60'000;
  m_relayRetryMs = m_relayRetryMs == 0 ? kFirstRetryMs : std::min(kLastRetryMs, m_relayRetryMs * 2);
  m_relayRetry.start(m_relayRetryMs);
}

void PeerConnection::CloseHostRelay() {
  if (!m_hostRelay) return;
  RelayLink* link = m_hostRelay;
  m_hostRelay = nullptr;
  link->disconnect(this);
  link->Finish();
  link->deleteLater();
}

void PeerConnection::Close() {
  m_handshakeTimer.stop();
  m_relayRetry.stop();
  m_relayRetryMs = 0;
  m_aliveTimer.stop();
  m_peerAnnounced = false;
  m_peerClosedItsEnd = false;
  m_gameId.clear();
  m_directTimer.stop();
  m_fallbackRelay.clear();
  m_fallbackQuery.clear();
  CloseHostRelay();
  CloseGuests();
  if (m_server) {
    m_server->close();
    m_server->deleteLater();
    m_server = nullptr;
  }
  if (m_link) {
    m_link->disconnect(this);
    m_link->Finish();
    m_link->deleteLater();
    m_link = nullptr;
  }
  m_reader.reset();
  m_events.clear();
  m_handshakeDone = m_taken = false;
  m_through = Way::Direct;
  m_opponentRating.reset();
}

void PeerConnection::Accept() {
  while (QTcpSocket* incoming = m_server->nextPendingConnection()) {
    if (m_link || m_taken) {
      // One game, one opponent: a second connection changes nothing.
      incoming->abort();
      incoming->deleteLater();
      continue;
    }
    KeepAlive(incoming);
    AddGuest(new TcpLink(incoming, this), Way::Direct);
  }
}

std::vector<std::unique_ptr<PeerConnection::Guest>>::iterator PeerConnection::FindGuest(ByteLink* link) {
  return std::find_if(m_guests.begin(), m_guests.end(), [link](const auto& g) { return g->link == link; });
}

// A connection in its handshake. Strangers may hold a few of these at a
// time, never the door: when they are all taken the oldest direct one goes,
// so a flood of silent connections must be renewed faster than the real
// guest sends its request to keep it out. The relay's guest came with the
// code or the table and is not counted.
void PeerConnection::AddGuest(ByteLink* link, Way way) {
  if (way == Way::Direct) {
    const auto direct =
        std::count_if(m_guests.begin(), m_guests.end(), [](const auto& g) { return g->way == Way::Direct; });
    if (direct >= kMaxGuestHandshakes) {
      const auto oldest =
          std::find_if(m_guests.begin(), m_guests.end(), [](const auto& g) { return g->way == Way::Direct; });
      DropGuest((*oldest)->link);
    }
  }
  auto guest = std::make_unique<Guest>();
  guest->link = link;
  guest->way = way;
  guest->reader = std::make_unique<PeerReader>(NetRole::Server, m_worldRating.has_value());
  guest->reader->SpeakAdditions(m_announce);
  guest->deadline = new QTimer(link);
  guest->deadline->setSingleShot(true);
  connect(guest->deadline, &QTimer::timeout, this, [this, link] { DropGuest(link); });
  // Read on the next turn of the loop, never inside the link's own signal.
  const auto read = [this, link] {
    QMetaObject::invokeMethod(
        this,
        [this, guard = QPointer<ByteLink>(link)] {
          if (guard) ReadGuest(guard);
        },
        Qt::QueuedConnection);
  };
  connect(link, &ByteLink::ReadyRead, this, read);
  connect(link, &ByteLink::Closed, this, [this, link] { DropGuest(link); });
  guest->deadline->start(m_guestTimeoutMs);
  m_guests.push_back(std::move(guest));
  if (link->BytesAvailable() > 0) read();
}

// What a guest sent so far: the connection request makes it the client
// (every other guest goes); anything else closes it at once.
void PeerConnection::ReadGuest(ByteLink* link) {
  const auto it = FindGuest(link);
  if (it == m_guests.end()) return;
  Guest& guest = **it;
  std::vector<PeerEvent> events;
  qint64 read = 0;
  while (events.empty() && link->BytesAvailable() > 0 && read < kGuestBytes) {
    const QByteArray bytes = link->Read(std::min<qint64>(kReadSlice, kGuestBytes - read));
    if (bytes.isEmpty()) break;
    read += bytes.size();
    events = guest.reader->Feed(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    // The reader drops whatever cannot begin a request (another game,
    // another version, noise): nothing held means nothing valid came.
    if (events.empty() && guest.reader->Pending() == 0) break;
  }
  const bool request = !events.empty() && events.front().kind == PeerEventKind::HandshakeRequest;
  if (!request) {
    if (!events.empty() || guest.reader->Pending() == 0 || guest.reader->Pending() >= kGuestBytes) DropGuest(link);
    // else: a request on its way; its deadline bounds the wait.
    return;
  }
  // The first valid request wins.
  std::unique_ptr<Guest> winner = std::move(*it);
  m_guests.erase(it);
  link->disconnect(this);
  delete winner->deadline;
  CloseGuests();
  CloseHostRelay();
  m_link = link;
  m_through = winner->way;
  m_reader = std::move(winner->reader);
  m_events.assign(std::make_move_iterator(events.begin()), std::make_move_iterator(events.end()));
  m_handshakeDone = false;
  connect(link, &ByteLink::ReadyRead, this, &PeerConnection::ScheduleRead);
  connect(link, &ByteLink::Closed, this, &PeerConnection::Lost);
  ScheduleRead();
}

void PeerConnection::DropGuest(ByteLink* link) {
  const auto it = FindGuest(link);
  if (it == m_guests.end()) return;
  const Way way = (*it)->way;
  m_guests.erase(it);
  link->disconnect(this);
  link->Abort();
  link->deleteLater();
  // The relay's guest was not the one: the table or a new code waits again.
  if (way == Way::Club) HostRelayLost(QStringLiteral("closed"));
}

void PeerConnection::CloseGuests() {
  std::vector<std::unique_ptr<Guest>> guests;
  guests.swap(m_guests);
  for (const auto& guest : guests) {
    if (!guest->link) continue;
    guest->link->disconnect(this);
    guest->link->Abort();
    guest->link->deleteLater();
  }
}

void PeerConnection::Attach(ByteLink* link, Way way) {
  m_link = link;
  m_through = way;
  m_reader = std::make_unique<PeerReader>(m_role, m_worldRating.has_value());
  m_reader->SpeakAdditions(m_announce);
  m_events.clear();
  m_handshakeDone = false;
  // Reading happens on the next turn of the loop, never inside the
  // link's own signal: so the link signals again while a dialog opened
  // by an event is up, and a flood is noticed there too.
  connect(link, &ByteLink::ReadyRead, this, &PeerConnection::ScheduleRead);
  connect(link, &ByteLink::Closed, this, &PeerConnection::Lost);
}

std::string PeerConnection::Request() const {
  if (m_announce) return AnnouncingRequest(m_ownName, m_worldRating);
  return m_worldRating ? ConnectionRequest(m_ownName, *m_worldRating) : ConnectionRequest(m_ownName);
}

void PeerConnection::Send(const std::string& message) {
  if (!m_link || !m_link->IsOpen()) return;
  m_link->Write(QByteArray(message.data(), static_cast<qsizetype>(message.size())));
  // Whatever goes out is a sign of life: the next one is due a full
  // interval later.
  if (m_aliveTimer.isActive()) m_aliveTimer.start();
}

void PeerConnection::ScheduleRead() {
  if (m_readScheduled) return;
  m_readScheduled = true;
  QMetaObject::invokeMethod(this, &PeerConnection::Read, Qt::QueuedConnection);
}

void PeerConnection::Read() {
  m_readScheduled = false;
  QPointer<ByteLink> socket = m_link;
  if (!socket || !m_reader) return;
  if (socket->BytesAvailable() >= kMaxWaiting) {
    // No copy of this program sends that much without being read.
    const bool started = m_handshakeDone;
    const bool client = m_role == NetRole::Client;
    Drop();
    if (started)
      emit InvalidMessage(QStringLiteral("more than 64 KiB waiting"));
    else if (client)
      ClientFailed();
    return;
  }
  qint64 read = 0;
  int handed = 0;
  while (handed < kEventsPerTurn) {
    if (m_events.empty()) {
      if (read >= kReadPerTurn || socket->BytesAvailable() <= 0 || m_reader->Stopped()) break;
      const QByteArray bytes = socket->Read(kReadSlice);
      read += bytes.size();
      if (m_handshakeDone && !bytes.isEmpty()) {
        emit DataArrived();
        if (!socket || socket != m_link) return;
      }
      for (PeerEvent& event : m_reader->Feed(std::string_view(bytes.constData(), bytes.size())))
        m_events.push_back(std::move(event));
      continue;
    }
    const PeerEvent event = std::move(m_events.front());
    m_events.pop_front();
    ++handed;
    if (!Handle(event)) return;
    if (!socket || socket != m_link) return;  // a handler closed the connection
  }
  if (socket && socket == m_link && (!m_events.empty() || socket->BytesAvailable() > 0)) ScheduleRead();
}

bool PeerConnection::Handle(const PeerEvent& event) {
  switch (event.kind) {
    case PeerEventKind::HandshakeRequest:
      if (m_role != NetRole::Server || m_handshakeDone) break;
      m_handshakeDone = m_taken = true;
      m_handshakeTimer.stop();
      // The other way is not needed any more.
      CloseHostRelay();
      m_opponentName = event.text;
      m_opponentRating = event.rating;
      m_peerAnnounced = event.announced;
      m_peerClosedItsEnd = false;
      m_gameId.clear();
      if (m_peerAnnounced && WorldTournament()) {
        // The host names the game; both copies report its result under it.
        static constexpr char kHex[] = "0123456789abcdef";
        QRandomGenerator* random = QRandomGenerator::system();
        for (std::size_t i = 0; i < kGameIdLength; ++i) m_gameId += kHex[random->bounded(16)];
      }
      Send(m_peerAnnounced ? AnnouncingAnswer(m_ownName, m_gameId) : ConnectionAnswer(m_ownName));
      if (m_peerAnnounced) m_aliveTimer.start();
      emit HandshakeDone(QString::fromStdString(m_opponentName));
      break;
    case PeerEventKind::HandshakeAnswer:
      if (m_role != NetRole::Client || m_handshakeDone) break;
      m_handshakeDone = true;
      m_handshakeTimer.stop();
      m_directTimer.stop();
      m_fallbackRelay.clear();
      m_opponentName = event.text;
      m_peerAnnounced = event.announced;
      m_peerClosedItsEnd = false;
      m_gameId = WorldTournament() ? event.gameId : std::string();
      if (m_peerAnnounced) m_aliveTimer.start();
      emit HandshakeDone(QString::fromStdString(m_opponentName));
      break;
    case PeerEventKind::Abort:
    case PeerEventKind::Invalid: {
      const bool started = m_handshakeDone;
      const bool client = m_role == NetRole::Client;
      Drop();
      if (started && event.kind == PeerEventKind::Abort)
        emit Disconnected();
      else if (started)
        emit InvalidMessage(QString::fromStdString(event.text));
      else if (client)
        ClientFailed();  // the wait ends; a server listens on
      return false;
    }
    case PeerEventKind::Alive:
      break;  // its bytes were the sign of life
    default:
      // Game messages count only once the players know each other.
      if (m_handshakeDone) emit EventReceived(event);
      break;
  }
  return true;
}

void PeerConnection::Lost() {
  // What came before the end is still the peer's word (a surrender sent
  // just before closing): it is read first, at most what may wait.
  QPointer<ByteLink> socket = m_link;
  while (socket && socket == m_link && m_reader &&
         (!m_events.empty() || (!m_reader->Stopped() && socket->BytesAvailable() > 0)))
    Read();
  if (!socket || socket != m_link) return;  // ended while it was read
  const bool started = m_handshakeDone;
  const bool client = m_role == NetRole::Client;
  const bool peerClosed = socket->PeerClosedItsEnd();
  Drop();
  m_peerClosedItsEnd = peerClosed;
  if (started)
    emit Disconnected();
  else if (client)
    ClientFailed();
}

// Ends the connection (a server goes on listening).
void PeerConnection::Drop() {
  m_handshakeTimer.stop();
  m_aliveTimer.stop();
  m_peerAnnounced = false;
  if (m_link) {
    m_link->disconnect(this);
    m_link->Abort();
    m_link->deleteLater();
    m_link = nullptr;
  }
  m_reader.reset();
  m_events.clear();
  m_handshakeDone = false;
  // A guest the relay paired meanwhile has its turn now.
  if (m_role == NetRole::Server && m_hostRelay && m_hostRelay->IsPaired())
    QMetaObject::invokeMethod(this, &PeerConnection::TakeHeldRelay, Qt::QueuedConnection);
}

void PeerConnection::TakeHeldRelay() {
  if (m_role != NetRole::Server || m_link || m_taken || !m_hostRelay || !m_hostRelay->IsPaired()) return;
  RelayLink* link = m_hostRelay;
  m_hostRelay = nullptr;
  link->disconnect(this);
  AddGuest(link, Way::Club);
}

// A client's connection went before its handshake: through the relay when
// that way is still to be tried, otherwise the attempt failed.
void PeerConnection::ClientFailed() {
  if (!m_fallbackRelay.isEmpty()) {
    DirectFailed();
    return;
  }
  emit ConnectFailed();
}

}  // namespace quarnel::net
