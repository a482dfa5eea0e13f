// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/http_server.h"

#include <sodium.h>
#include <sys/resource.h>

#include <QDateTime>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QRegularExpression>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <QWebSocket>
#include <algorithm>
#include <limits>

#include "club_wire/wire.h"
#include "files/text.h"
#include "server/worker_pool.h"

namespace quarnel::server {

Q_LOGGING_CATEGORY(lcClubConnection, "quarnel.club.connection")
Q_LOGGING_CATEGORY(lcClubRequest, "quarnel.club.request")

namespace {

// Watches one connection. Its slot is connected before the HTTP server's,
// so it sees each new piece of the stream before the server reads it: it
// refuses a request that breaks the framing rules, and closes a connection
// whose request arrives too slowly or that sits idle too long.
//
// A request that asks to switch protocols (the relay's WebSocket) ends the
// guard's watch: the HTTP server either hands the connection to the relay,
// which has limits of its own, or answers it and closes it.
//
// The guard also keeps the connection's place in its address's count, and
// gives it back when the connection goes (it goes with it).
class FramingGuard : public QObject {
 public:
  FramingGuard(QTcpSocket* socket, const ConnectionLimits& limits, std::function<void()> gone)
      : QObject(socket),
        m_socket(socket),
        m_limits(limits),
        m_peer(socket->peerAddress().toString()),
        m_gone(std::move(gone)) {
    connect(socket, &QTcpSocket::readyRead, this, &FramingGuard::Check);
    connect(socket, &QTcpSocket::bytesWritten, this, &FramingGuard::Rearm);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &FramingGuard::Expire);
    Rearm();
  }
  ~FramingGuard() override {
    if (m_gone) m_gone();
  }
  FramingGuard(const FramingGuard&) = delete;
  FramingGuard& operator=(const FramingGuard&) = delete;

 private:
  enum class Waiting { Idle, Head, Body };

  void Check() {
    const QByteArray fresh = m_socket->peek(m_socket->bytesAvailable());
    const auto verdict = m_framer.Feed(std::string_view(fresh.constData(), static_cast<std::size_t>(fresh.size())));
    if (verdict == RequestFramer::Verdict::Continue && m_framer.Upgraded()) {
      m_timer.stop();
      disconnect(m_socket, nullptr, this, nullptr);
      return;
    }
    if (verdict == RequestFramer::Verdict::Continue) {
      Rearm();
      return;
    }
    const char* status = "400 Bad Request";
    switch (verdict) {
      case RequestFramer::Verdict::BodyTooLarge:
        status = "413 Payload Too Large";
        break;
      case RequestFramer::Verdict::HeadTooLarge:
        status = "431 Request Header Fields Too Large";
        break;
      case RequestFramer::Verdict::LengthRequired:
        status = "411 Length Required";
        break;
      default:
        break;
    }
    qCInfo(lcClubConnection, "refused a request from %s: %s", qPrintable(m_peer), status);
    m_timer.stop();
    // Nobody else reads from this connection again.
    disconnect(m_socket, &QTcpSocket::readyRead, nullptr, nullptr);
    m_socket->write(QByteArray("HTTP/1.1 ") + status + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    m_socket->flush();
    m_socket->disconnectFromHost();
  }

  // Sets the deadline for what the connection is doing now: a head has a
  // fixed time from its first byte, a body a time after the head that grows
  // with its length, an idle connection a time from its last byte either way.
  void Rearm() {
    const Waiting now = m_framer.InBody() ? Waiting::Body : m_framer.InHead() ? Waiting::Head : Waiting::Idle;
    if (now == m_waiting && now != Waiting::Idle) return;
    m_waiting = now;
    if (now == Waiting::Head) {
      m_timer.start(m_limits.headMs);
    } else if (now == Waiting::Body) {
      const auto bytes = static_cast<qint64>(m_framer.BodyLeft());
      m_timer.start(static_cast<int>(std::min<qint64>(10'000 + bytes * 1000 / std::max(1, m_limits.bodyBytesPerSecond),
                                                      std::numeric_limits<int>::max())));
    } else {
      m_timer.start(m_limits.idleMs);
    }
  }

  void Expire() {
    const char* why = m_waiting == Waiting::Head   ? "its request head did not arrive in time"
                      : m_waiting == Waiting::Body ? "its request body arrived too slowly"
                                                   : "it was idle too long";
    qCInfo(lcClubConnection, "closed a connection from %s: %s", qPrintable(m_peer), why);
    disconnect(m_socket, &QTcpSocket::readyRead, nullptr, nullptr);
    m_socket->abort();
  }

  QTcpSocket* m_socket;
  ConnectionLimits m_limits;
  QString m_peer;
  RequestFramer m_framer;
  QTimer m_timer;
  Waiting m_waiting = Waiting::Idle;
  std::function<void()> m_gone;
};

}  // namespace

// The most connections open at once: what was asked, or what the process
// may open less a reserve for the database, the log and a few answers, so
// that a crowd of idle connections never leaves the service unable to take
// another file.
int MostOpen(const ConnectionLimits& limits) {
  if (limits.total > 0) return limits.total;
  static const int fromSystem = [] {
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur == RLIM_INFINITY) return 1 << 20;
    return std::max<int>(16, static_cast<int>(std::min<rlim_t>(files.rlim_cur, 1 << 20)) - 64);
  }();
  return fromSystem;
}

namespace {

QByteArray Bytes(const std::string& s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }

const char* Reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 400:
      return "Bad Request";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 426:
      return "Upgrade Required";
    case 429:
      return "Too Many Requests";
    case 500:
      return "Internal Server Error";
    case 503:
      return "Service Unavailable";
    default:
      return "Error";
  }
}

// A path as the log shows it: printable ASCII only, and not too much of it,
// so a request cannot write lines of its own into the log.
QByteArray LoggedPath(const QString& path) {
  QByteArray out = path.left(80).toUtf8();
  for (char& c : out) {
    if (static_cast<unsigned char>(c) < 0x21 || static_cast<unsigned char>(c) > 0x7E) c = '?';
  }
  return out;
}

// The whole answer on the wire: a page in the club's code page, a picture,
// or a status alone.
QByteArray Response(const Reply& reply) {
  QByteArray type = "application/x-empty", body;
  if (reply.binary) {
    type = "image/jpeg";
    body = Bytes(reply.body);
  } else if (reply.status == 200) {
    type = "text/html; charset=windows-1251";
    body = Bytes(files::Utf8ToCp1251(reply.body));
  }
  return "HTTP/1.1 " + QByteArray::number(reply.status) + " " + Reason(reply.status) + "\r\nContent-Type: " + type +
         "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

}  // namespace

bool GuardedListener::Admit(QTcpSocket* socket) {
  const QString peer = socket->peerAddress().toString();
  // An IPv6 /64 is one subscriber's, so it counts as one address.
  const QString group = QString::fromStdString(AddressGroup(peer.toStdString()));
  const bool capped = m_limits.perAddress > 0 && !m_limits.countForwarded;
  int& open = m_open[group];
  if ((capped && open >= m_limits.perAddress) || m_openInAll >= MostOpen(m_limits)) {
    qCWarning(lcClubConnection, "refused a connection from %s: %s", qPrintable(peer),
              m_openInAll >= MostOpen(m_limits) ? "the service holds its most connections"
                                                : "its address holds its most connections");
    if (open == 0) m_open.remove(group);
    return false;
  }
  ++open;
  ++m_openInAll;
  const QPair<QString, quint16> endpoint{peer, socket->peerPort()};
  m_sockets.insert(endpoint, socket);
  QPointer<GuardedListener> self(this);
  // Answers and relayed legs are small and wait for nobody.
  socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
  new FramingGuard(socket, m_limits, [self, group, endpoint] {
    if (!self) return;
    --self->m_openInAll;
    self->m_sockets.remove(endpoint);
    auto it = self->m_open.find(group);
    if (it != self->m_open.end() && --*it <= 0) self->m_open.erase(it);
  });
  return true;
}

void GuardedListener::incomingConnection(qintptr descriptor) {
  if (m_tls) {
    auto* socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor) || !Admit(socket)) {
      delete socket;
      return;
    }
    socket->setSslConfiguration(*m_tls);
    connect(socket, &QSslSocket::sslErrors, socket, [socket] { socket->abort(); });
    addPendingConnection(socket);
    socket->startServerEncryption();
    return;
  }
  auto* socket = new QTcpSocket(this);
  if (!socket->setSocketDescriptor(descriptor) || !Admit(socket)) {
    delete socket;
    return;
  }
  addPendingConnection(socket);
}

ClubHttpServer::ClubHttpServer(ClubHandlers& handlers, int rateLimit, bool trustProxy, QString publicUrl,
                               QObject* parent)
    : QAbstractHttpServer(parent),
      m_backend([&handlers](ClubRequest request, std::function<void(Reply)> done) { done(handlers.Handle(request)); }),
      m_limiter(rateLimit),
      m_trustProxy(trustProxy),
      m_publicUrl(std::move(publicUrl)),
      m_relay(new Relay(m_backend, trustProxy, this)) {
  connect(this, &QAbstractHttpServer::newWebSocketConnection, this, &ClubHttpServer::AcceptWebSockets);
}

ClubHttpServer::ClubHttpServer(WorkerPool& pool, int rateLimit, bool trustProxy, QString publicUrl, QObject* parent)
    : QAbstractHttpServer(parent),
      m_backend([&pool](ClubRequest request, std::function<void(Reply)> done) {
        pool.Submit(std::move(request), std::move(done));
      }),
      m_limiter(rateLimit),
      m_trustProxy(trustProxy),
      m_publicUrl(std::move(publicUrl)),
      m_relay(new Relay(m_backend, trustProxy, this)) {
  connect(this, &QAbstractHttpServer::newWebSocketConnection, this, &ClubHttpServer::AcceptWebSockets);
}

void ClubHttpServer::AcceptWebSockets() {
  while (hasPendingWebSocketConnections()) {
    if (onRequest) onRequest();
    m_relay->Accept(nextPendingWebSocketConnection());
  }
}

void ClubHttpServer::SetIdentity(std::string_view name, std::string_view description) {
  m_identityLines = club::DirectoryIdentityLines(name, description);
}

bool ClubHttpServer::Listen(const QHostAddress& address, quint16 port, std::optional<QSslConfiguration> tls,
                            QString* error) {
  m_tls = tls.has_value();
  auto* listener = new GuardedListener(std::move(tls), m_limits);
  if (!listener->listen(address, port)) {
    if (error) *error = listener->errorString();
    delete listener;
    return false;
  }
  m_port = listener->serverPort();
  bind(listener);
  // The relay charges a socket with what arrives on the connection under it.
  QPointer<GuardedListener> guarded(listener);
  m_relay->SetConnectionFinder([guarded](const QHostAddress& peer, quint16 peerPort) -> QTcpSocket* {
    return guarded ? guarded->Connection(peer, peerPort) : nullptr;
  });
  QString instance = m_publicUrl;
  if (instance.isEmpty()) {
    QUrl own;
    own.setScheme(m_tls ? QStringLiteral("https") : QStringLiteral("http"));
    own.setHost(address == QHostAddress::Any || address == QHostAddress::AnyIPv4 ? QStringLiteral("127.0.0.1")
                : address == QHostAddress::AnyIPv6                               ? QStringLiteral("::1")
                                                                                 : address.toString());
    own.setPort(m_port);
    instance = own.toString();
  }
  m_relay->SetInstance(instance);
  return true;
}

bool ClubHttpServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
  // A WebSocket upgrade is not answered here: taken as handled, the HTTP
  // server hands the connection to the relay (AcceptWebSockets).
  // (Only a request that names the upgrade in Connection too is one; any
  // other is answered below and its connection closed.)
  // An upgrade passes the rate limit like any request (a relay lookup is a
  // request too); one refused is answered 429 below and closed.
  const std::string client = ClientKey(request.remoteAddress().toString().toStdString(),
                                       request.value("X-Forwarded-For").toStdString(), m_trustProxy);
  const std::string group = AddressGroup(client);
  const bool upgrade = request.value("Upgrade").compare("websocket", Qt::CaseInsensitive) == 0 &&
                       request.value("Connection").toLower().contains("upgrade");
  const bool admitted = !upgrade || m_limiter.Allow(group, QDateTime::currentMSecsSinceEpoch());
  if (upgrade && admitted && AdmitForwarded(socket, group)) return true;
  if (onRequest) onRequest();
  // The connection's place in line: answers go out in the order asked.
  const AnswerQueue::Place place = m_answers.Take(socket);
  const quint64 id = place.connection;
  const quint64 number = place.number;

  Asked asked{request.method() == QHttpServerRequest::Method::Get    ? "GET"
              : request.method() == QHttpServerRequest::Method::Post ? "POST"
                                                                     : "OTHER",
              LoggedPath(request.url().path()),
              "-",
              {}};
  asked.timer.start();
  ClubRequest job;
  const QString path = request.url().path();
  const bool post = request.method() == QHttpServerRequest::Method::Post;
  const bool get = request.method() == QHttpServerRequest::Method::Get;
  // A request that asked to switch protocols and was not switched is
  // answered and its connection closed: the framing guard no longer watches it.
  if (request.value("Upgrade").size() > 0 || path == QLatin1String("/relay")) m_answers.CloseAfter(id);
  if (upgrade || !AdmitForwarded(socket, group)) {
    // A refused upgrade, or one address behind the proxy holding too many.
    m_answers.CloseAfter(id);
    asked.operation = upgrade ? "Relay" : "-";
    Answer(id, number, Reply{upgrade && !admitted ? 429 : 503, "", false}, asked);
    return true;
  }
  if (path == QLatin1String("/ip")) {
    asked.operation = "Echo";
    if (!get || !m_limiter.Allow(group, QDateTime::currentMSecsSinceEpoch())) {
      Answer(id, number, Reply{get ? 429 : 405, "", false}, asked);
      return true;
    }
    // The caller's address as text: IPv4 plainly even when it came mapped
    // into IPv6, and behind a trusted proxy the address it forwards.
    QHostAddress caller(QString::fromStdString(client));
    bool v4 = false;
    const quint32 ip4 = caller.toIPv4Address(&v4);
    const QByteArray text = (v4 ? QHostAddress(ip4).toString() : caller.toString()).toLatin1();
    AnswerBytes(id, number,
                "HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\nCache-Control: no-store\r\n"
                "Content-Length: " +
                    QByteArray::number(text.size()) + "\r\n\r\n" + text,
                200, asked);
    return true;
  }
  if (path == QLatin1String("/relay")) {
    // The relay speaks WebSocket only; an upgrade never reaches this point.
    asked.operation = "Relay";
    AnswerBytes(id, number,
                "HTTP/1.1 426 Upgrade Required\r\nUpgrade: websocket\r\nConnection: Upgrade, close\r\n"
                "Content-Length: 0\r\n\r\n",
                426, asked);
    return true;
  }
  const std::optional<Endpoint> endpoint = FormEndpoint(path.toStdString());
  job.immediate = Reply{404, "", false};
  if (!m_limiter.Allow(group, QDateTime::currentMSecsSinceEpoch())) {
    job.immediate = Reply{429, "", false};
  } else if (endpoint) {
    if (post) {
      job.kind = ClubRequest::Kind::Form;
      job.endpoint = *endpoint;
    } else {
      job.immediate = Reply{405, "", false};
    }
  } else if (path == QLatin1String("/photos/upload")) {
    if (post) {
      job.kind = ClubRequest::Kind::UploadPhoto;
      job.contentType = request.value("Content-Type").toStdString();
    } else {
      job.immediate = Reply{405, "", false};
    }
  } else if (path.startsWith(QLatin1String("/photos/"))) {
    if (get) {
      job.kind = ClubRequest::Kind::DownloadPhoto;
      job.name = path.mid(8).toStdString();
    } else {
      job.immediate = Reply{405, "", false};
    }
  } else if (path == QLatin1String("/directory")) {
    QString base = m_publicUrl;
    if (base.isEmpty()) {
      // The address the client reached us by, when it is a plain host name.
      static const QRegularExpression hostPattern(
          QStringLiteral("^[A-Za-z0-9.\\-]+(:[0-9]{1,5})?$|^\\[[0-9A-Fa-f:.]+\\](:[0-9]{1,5})?$"));
      QString host = QString::fromLatin1(request.value("Host"));
      if (!hostPattern.match(host).hasMatch()) host = QStringLiteral("127.0.0.1:%1").arg(m_port);
      base = (m_tls ? QStringLiteral("https://") : QStringLiteral("http://")) + host;
    }
    if (get) {
      job.kind = ClubRequest::Kind::Directory;
      job.name = base.toStdString();
      job.body = m_identityLines;
      // The owner's proof, for a nonce of at most 128 hexadecimal digits.
      const QString nonce = QUrlQuery(request.url()).queryItemValue(QStringLiteral("proof"));
      static const QRegularExpression hexPattern(QStringLiteral("^[0-9a-f]{16,128}$"));
      if (m_ownerSecret.size() == crypto_auth_hmacsha256_KEYBYTES && hexPattern.match(nonce).hasMatch()) {
        const QByteArray message = nonce.toLatin1();
        unsigned char mac[crypto_auth_hmacsha256_BYTES];
        crypto_auth_hmacsha256(mac, reinterpret_cast<const unsigned char*>(message.constData()),
                               static_cast<unsigned long long>(message.size()),
                               reinterpret_cast<const unsigned char*>(m_ownerSecret.constData()));
        job.body +=
            "Proof=" + QByteArray(reinterpret_cast<const char*>(mac), sizeof mac).toHex().toStdString() + "#\r\n";
      }
    } else {
      job.immediate = Reply{405, "", false};
    }
  }
  if (job.kind == ClubRequest::Kind::Form || job.kind == ClubRequest::Kind::UploadPhoto) {
    const QByteArray body = request.body();
    job.body.assign(body.constData(), static_cast<std::size_t>(body.size()));
  }
  if (job.kind == ClubRequest::Kind::Form) {
    asked.operation = OperationName(IdentifyOperation(job.endpoint, ParseForm(job.body)));
  } else if (job.kind == ClubRequest::Kind::UploadPhoto) {
    asked.operation = "UploadPhoto";
  } else if (job.kind == ClubRequest::Kind::DownloadPhoto) {
    asked.operation = "DownloadPhoto";
  } else if (job.kind == ClubRequest::Kind::Directory) {
    asked.operation = "Directory";
  }
  if (job.kind == ClubRequest::Kind::Immediate) {
    Answer(id, number, job.immediate, asked);
    return true;
  }
  QPointer<ClubHttpServer> self(this);
  m_backend(std::move(job), [self, id, number, asked](Reply reply) {
    if (self) self->Answer(id, number, reply, asked);
  });
  return true;
}

// Behind a trusted proxy the per-address cap counts the forwarded address:
// a connection takes its place at its first request and keeps it until it goes.
bool ClubHttpServer::AdmitForwarded(QTcpSocket* socket, const std::string& group) {
  if (!m_limits.countForwarded || m_limits.perAddress <= 0) return true;
  if (socket->property("quarnel-forwarded").isValid()) return true;
  const QString key = QString::fromStdString(group);
  int& open = m_forwardedOpen[key];
  if (open >= m_limits.perAddress) {
    qCWarning(lcClubConnection, "refused a connection forwarded for %s: it already has %d open", qPrintable(key), open);
    return false;
  }
  ++open;
  socket->setProperty("quarnel-forwarded", key);
  QPointer<ClubHttpServer> self(this);
  connect(socket, &QObject::destroyed, this, [self, key] {
    if (!self) return;
    auto it = self->m_forwardedOpen.find(key);
    if (it != self->m_forwardedOpen.end() && --*it <= 0) self->m_forwardedOpen.erase(it);
  });
  return true;
}

void ClubHttpServer::Answer(quint64 connection, quint64 number, const Reply& reply, const Asked& asked) {
  AnswerBytes(connection, number, Response(reply), reply.status, asked);
}

void ClubHttpServer::AnswerBytes(quint64 connection, quint64 number, QByteArray bytes, int status, const Asked& asked) {
  // One line per request; the body stays out of the log (it holds passwords).
  qCInfo(lcClubRequest, "%s %s %s %d %.1f ms", asked.method.constData(), asked.path.constData(), asked.operation,
         status, static_cast<double>(asked.timer.nsecsElapsed()) / 1e6);
  m_answers.Put({connection, number}, std::move(bytes));
}

void ClubHttpServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
  makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}

}  // namespace quarnel::server
