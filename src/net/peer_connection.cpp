#include "net/peer_connection.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace quarnel::net {

namespace {
constexpr int kHandshakeTimeoutMs = 30000;
constexpr qint64 kReadChunk = 64 * 1024;
}  // namespace

PeerConnection::PeerConnection(QObject* parent) : QObject(parent) {
  m_handshakeTimer.setSingleShot(true);
  m_handshakeTimer.setInterval(kHandshakeTimeoutMs);
  connect(&m_handshakeTimer, &QTimer::timeout, this, [this] {
    // Nothing valid came in time: that connection goes, a server listens on.
    const bool client = m_role == NetRole::Client;
    Drop();
    if (client) emit connectFailed();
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
  connect(socket, &QTcpSocket::connected, this, [this] {
    Send(m_worldRating ? ConnectionRequest(m_ownName, *m_worldRating) : ConnectionRequest(m_ownName));
    m_handshakeTimer.start();
  });
  connect(socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
    if (!m_handshakeDone) {
      Drop();
      emit connectFailed();
    }
  });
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
    Attach(incoming);
    m_handshakeTimer.start();
  }
}

void PeerConnection::Attach(QTcpSocket* socket) {
  m_socket = socket;
  m_reader = std::make_unique<PeerReader>(m_role, m_worldRating.has_value());
  m_handshakeDone = false;
  connect(socket, &QTcpSocket::readyRead, this, &PeerConnection::Read);
  connect(socket, &QTcpSocket::disconnected, this, &PeerConnection::Lost);
}

void PeerConnection::Send(const std::string& message) {
  if (m_socket && m_socket->state() == QAbstractSocket::ConnectedState)
    m_socket->write(message.data(), static_cast<qint64>(message.size()));
}

void PeerConnection::Read() {
  QPointer<QTcpSocket> socket = m_socket;
  while (socket && m_reader && socket->bytesAvailable() > 0) {
    const QByteArray bytes = socket->read(kReadChunk);
    for (const PeerEvent& event : m_reader->Feed(std::string_view(bytes.constData(), bytes.size()))) {
      switch (event.kind) {
        case PeerEventKind::HandshakeRequest:
          if (m_role != NetRole::Server || m_handshakeDone) break;
          m_handshakeDone = m_taken = true;
          m_handshakeTimer.stop();
          m_opponentName = event.text;
          m_opponentRating = event.rating;
          Send(ConnectionAnswer(m_ownName));
          emit handshakeDone(QString::fromStdString(m_opponentName));
          break;
        case PeerEventKind::HandshakeAnswer:
          if (m_role != NetRole::Client || m_handshakeDone) break;
          m_handshakeDone = true;
          m_handshakeTimer.stop();
          m_opponentName = event.text;
          emit handshakeDone(QString::fromStdString(m_opponentName));
          break;
        case PeerEventKind::Abort: {
          const bool started = m_handshakeDone;
          Drop();
          if (started)
            emit disconnected();
          else
            emit connectFailed();
          return;
        }
        case PeerEventKind::Invalid: {
          const bool started = m_handshakeDone;
          Drop();
          if (started) emit invalidMessage(QString::fromStdString(event.text));
          return;
        }
        default:
          // Game messages count only once the players know each other.
          if (m_handshakeDone) emit eventReceived(event);
          break;
      }
      if (!socket || socket != m_socket) return;  // a handler closed the connection
    }
  }
}

void PeerConnection::Lost() {
  const bool started = m_handshakeDone;
  const bool client = m_role == NetRole::Client;
  Drop();
  if (started)
    emit disconnected();
  else if (client)
    emit connectFailed();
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
  m_handshakeDone = false;
}

}  // namespace quarnel::net
