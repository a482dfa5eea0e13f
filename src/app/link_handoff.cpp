// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/link_handoff.h"

#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

namespace quarnel::app {

namespace {

constexpr char kLinkPrefix[] = "LINK ";
// Whether a socket at the path answers, for a copy that starts (no window yet).
constexpr int kProbeMs = 300;

int RemainingMs(const QElapsedTimer& clock, int timeoutMs) {
  // Never below 0, because Qt's wait calls take -1 as waiting without limit.
  return std::max(0, timeoutMs - static_cast<int>(clock.elapsed()));
}

}  // namespace

LinkHandoff::LinkHandoff(QObject* parent) : QObject(parent) {}

LinkHandoff::~LinkHandoff() = default;

QString LinkHandoff::SocketPath() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) folder = QDir::tempPath();
  // The user's number keeps accounts apart when the folder is the shared temporary one.
  return QDir(folder).filePath(QStringLiteral("quarnel-%1.link").arg(::getuid()));
}

QByteArray LinkHandoff::Message(const QString& link) { return kLinkPrefix + link.toUtf8() + '\n'; }

bool LinkHandoff::Listening() const { return m_server && m_server->isListening(); }

bool LinkHandoff::Listen(const QString& path) {
  // The old server goes first; otherwise the probe below would reach this very object and take it
  // for another copy.
  delete m_server;
  m_server = nullptr;
  // Someone's socket may be there: another copy that answers keeps it; one
  // left behind by a copy that ended goes. (The server made with access
  // options would replace a live socket's file without a word.)
  {
    QLocalSocket probe;
    probe.connectToServer(path);
    if (probe.waitForConnected(kProbeMs)) {
      probe.abort();
      return false;
    }
  }
  // A leftover socket file would make listen fail with the address in use.
  QLocalServer::removeServer(path);
  m_server = new QLocalServer(this);
  // Access options have to be set before listen, which creates the socket with them.
  m_server->setSocketOptions(QLocalServer::UserAccessOption);
  m_server->setMaxPendingConnections(kMaxClients);
  connect(m_server, &QLocalServer::newConnection, this, &LinkHandoff::Accept);
  return m_server->listen(path);
}

void LinkHandoff::Accept() {
  while (QLocalSocket* socket = m_server->nextPendingConnection()) {
    // Taken from the server so that the count below finds it. The count includes the newcomer, so
    // it is turned away when kMaxClients others are still there.
    socket->setParent(this);
    if (findChildren<QLocalSocket*>(Qt::FindDirectChildrenOnly).size() > kMaxClients) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    // One byte above the limit, so Read can tell a message that is too long from one that just
    // fits.
    socket->setReadBufferSize(kMaxMessageBytes + 1);
    // A client that says nothing in time is cut off.
    auto* timer = new QTimer(socket);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, socket, [socket] {
      socket->abort();
      socket->deleteLater();
    });
    timer->start(kClientTimeoutMs);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Read(socket); });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // Bytes that came before readyRead was connected would otherwise wait for a signal that may
    // not come again.
    if (socket->bytesAvailable() > 0) Read(socket);
  }
}

void LinkHandoff::Read(QLocalSocket* socket) {
  // One answer for each client: whatever follows the first line is thrown away.
  if (socket->property("answered").toBool()) {
    socket->readAll();
    return;
  }
  // Peeking leaves an unfinished line in the buffer, to be looked at whole when more arrives.
  const QByteArray waiting = socket->peek(kMaxMessageBytes + 1);
  const qsizetype end = waiting.indexOf('\n');
  if (end < 0) {
    // Too long to be a link's message: refused without reading on.
    if (waiting.size() > kMaxMessageBytes) Answer(socket, "NO\n");
    return;
  }
  const QByteArray line = socket->read(end + 1).chopped(1);
  if (!line.startsWith(kLinkPrefix)) {
    Answer(socket, "NO\n");
    return;
  }
  // sizeof counts the closing zero: 6 - 1 skips the five characters of the prefix.
  const QByteArray text = line.mid(static_cast<qsizetype>(sizeof kLinkPrefix - 1));
  const club::InviteRead read = club::ReadInviteLink(std::string_view(text.constData(), text.size()));
  if (!read.link) {
    Answer(socket, "NO\n");
    return;
  }
  // OK says that the link could be read, not that a game was joined; the reply is given before the
  // receivers of the signal run.
  Answer(socket, "OK\n");
  emit LinkArrived(*read.link);
}

void LinkHandoff::Answer(QLocalSocket* socket, const char* reply) {
  socket->setProperty("answered", true);
  socket->write(reply);
  // Closes only after the reply has been written, where abort would drop it.
  socket->disconnectFromServer();
}

LinkHandoff::Handed LinkHandoff::HandOver(const QString& path, const QString& link, int timeoutMs) {
  QElapsedTimer clock;
  // One clock for all the waits, so together they stay within timeoutMs instead of each taking the
  // full time.
  clock.start();
  QLocalSocket socket;
  socket.connectToServer(path);
  if (!socket.waitForConnected(RemainingMs(clock, timeoutMs))) return Handed::NobodyThere;
  socket.write(Message(link));
  if (!socket.waitForBytesWritten(RemainingMs(clock, timeoutMs))) return Handed::NobodyThere;
  QByteArray reply;
  while (!reply.contains('\n') && reply.size() < 8) {
    // Bytes already here are read before any waiting. A timeout or a closed connection ends the
    // loop with what has come so far.
    if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(RemainingMs(clock, timeoutMs))) break;
    reply += socket.read(8 - reply.size());
  }
  if (reply.startsWith("OK\n")) return Handed::Taken;
  // Silence counts as nobody there; any other reply, even an incomplete "OK", counts as refused.
  return reply.isEmpty() ? Handed::NobodyThere : Handed::Refused;
}

}  // namespace quarnel::app
