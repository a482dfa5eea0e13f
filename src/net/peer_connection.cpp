// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/peer_connection.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace quarnel::net {

namespace {
constexpr int kHandshakeTimeoutMs = 30000;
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
    if (client) emit ConnectFailed();
  });
}

PeerConnection::~PeerConnection() {
  if (m_socket) {
    m_socket->disconnect(this);
    m_socket->abort();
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
  Attach(socket);
  connect(socket, &QTcpSocket::connected, this, [this, socket] {
    KeepAlive(socket);
    Send(m_worldRating ? ConnectionRequest(m_ownName, *m_worldRating) : ConnectionRequest(m_ownName));
  });
  // Connecting and the answer together have the handshake's time: an
  // address that swallows the connection attempt ends the wait as well.
  m_handshakeTimer.start();
  socket->connectToHost(address, port);
}

void PeerConnection::Close() {
  m_handshakeTimer.stop();
  if (m_server) {
    m_server->close();
    m_server->deleteLater();
    m_server = nullptr;
  }
  if (m_socket) {
    m_socket->disconnect(this);
    m_socket->disconnectFromHost();
    m_socket->deleteLater();
    m_socket = nullptr;
  }
  m_reader.reset();
  m_events.clear();
  m_handshakeDone = m_taken = false;
  m_opponentRating.reset();
}

void PeerConnection::Accept() {
  while (QTcpSocket* incoming = m_server->nextPendingConnection()) {
    if (m_socket || m_taken) {
      // One game, one opponent: a second connection changes nothing.
      incoming->abort();
      incoming->deleteLater();
      continue;
    }
    incoming->setParent(this);
    KeepAlive(incoming);
    Attach(incoming);
    m_handshakeTimer.start();
  }
}

void PeerConnection::Attach(QTcpSocket* socket) {
  m_socket = socket;
  m_reader = std::make_unique<PeerReader>(m_role, m_worldRating.has_value());
  m_events.clear();
  m_handshakeDone = false;
  // The socket takes no more from the system than may wait; what the peer
  // sends beyond that stays in the system's (bounded) buffers.
  socket->setReadBufferSize(kMaxWaiting);
  // Reading happens on the next turn of the loop, never inside the
  // socket's own signal: so the socket signals again while a dialog opened
  // by an event is up, and a flood is noticed there too.
  connect(socket, &QTcpSocket::readyRead, this, &PeerConnection::ScheduleRead);
  connect(socket, &QTcpSocket::disconnected, this, &PeerConnection::Lost);
  connect(socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
    // Refused, unreachable, or a connection that stopped answering the
    // keep-alive probes.
    Lost();
  });
}

void PeerConnection::Send(const std::string& message) {
  if (m_socket && m_socket->state() == QAbstractSocket::ConnectedState)
    m_socket->write(message.data(), static_cast<qint64>(message.size()));
}

void PeerConnection::ScheduleRead() {
  if (m_readScheduled) return;
  m_readScheduled = true;
  QMetaObject::invokeMethod(this, &PeerConnection::Read, Qt::QueuedConnection);
}

void PeerConnection::Read() {
  m_readScheduled = false;
  QPointer<QTcpSocket> socket = m_socket;
  if (!socket || !m_reader) return;
  if (socket->bytesAvailable() >= kMaxWaiting) {
    // No copy of this program sends that much without being read.
    const bool started = m_handshakeDone;
    const bool client = m_role == NetRole::Client;
    Drop();
    if (started)
      emit InvalidMessage(QStringLiteral("more than 64 KiB waiting"));
    else if (client)
      emit ConnectFailed();
    return;
  }
  qint64 read = 0;
  int handed = 0;
  while (handed < kEventsPerTurn) {
    if (m_events.empty()) {
      if (read >= kReadPerTurn || socket->bytesAvailable() <= 0 || m_reader->Stopped()) break;
      const QByteArray bytes = socket->read(kReadSlice);
      read += bytes.size();
      if (m_handshakeDone && !bytes.isEmpty()) {
        emit DataArrived();
        if (!socket || socket != m_socket) return;
      }
      for (PeerEvent& event : m_reader->Feed(std::string_view(bytes.constData(), bytes.size())))
        m_events.push_back(std::move(event));
      continue;
    }
    const PeerEvent event = std::move(m_events.front());
    m_events.pop_front();
    ++handed;
    if (!Handle(event)) return;
    if (!socket || socket != m_socket) return;  // a handler closed the connection
  }
  if (socket && socket == m_socket && (!m_events.empty() || socket->bytesAvailable() > 0)) ScheduleRead();
}

bool PeerConnection::Handle(const PeerEvent& event) {
  switch (event.kind) {
    case PeerEventKind::HandshakeRequest:
      if (m_role != NetRole::Server || m_handshakeDone) break;
      m_handshakeDone = m_taken = true;
      m_handshakeTimer.stop();
      m_opponentName = event.text;
      m_opponentRating = event.rating;
      Send(ConnectionAnswer(m_ownName));
      emit HandshakeDone(QString::fromStdString(m_opponentName));
      break;
    case PeerEventKind::HandshakeAnswer:
      if (m_role != NetRole::Client || m_handshakeDone) break;
      m_handshakeDone = true;
      m_handshakeTimer.stop();
      m_opponentName = event.text;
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
        emit ConnectFailed();  // the wait ends; a server listens on
      return false;
    }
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
  QPointer<QTcpSocket> socket = m_socket;
  while (socket && socket == m_socket && m_reader &&
         (!m_events.empty() || (!m_reader->Stopped() && socket->bytesAvailable() > 0)))
    Read();
  if (!socket || socket != m_socket) return;  // ended while it was read
  const bool started = m_handshakeDone;
  const bool client = m_role == NetRole::Client;
  Drop();
  if (started)
    emit Disconnected();
  else if (client)
    emit ConnectFailed();
}

// Ends the connection (a server goes on listening).
void PeerConnection::Drop() {
  m_handshakeTimer.stop();
  if (m_socket) {
    m_socket->disconnect(this);
    m_socket->abort();
    m_socket->deleteLater();
    m_socket = nullptr;
  }
  m_reader.reset();
  m_events.clear();
  m_handshakeDone = false;
}

}  // namespace quarnel::net
