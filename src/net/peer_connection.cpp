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
    // Nothing valid came in time: that connection goes, a server listens on.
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
  // A guest came through the relay; it has the connection unless a direct
  // one is in its handshake (then it waits its turn).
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
    Attach(new TcpLink(incoming, this), Way::Direct);
    m_handshakeTimer.start();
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
  Attach(link, Way::Club);
  m_handshakeTimer.start();
  if (link->BytesAvailable() > 0) ScheduleRead();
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
