#include "server/http_server.h"

#include <QDateTime>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QRegularExpression>
#include <QSslSocket>
#include <QTcpSocket>
#include <QUrl>

#include "files/text.h"
#include "server/worker_pool.h"

namespace quarnel::server {

namespace {

// Watches one connection. Its slot is connected before the HTTP server's,
// so it sees each new piece of the stream before the server reads it.
class FramingGuard : public QObject {
 public:
  explicit FramingGuard(QTcpSocket* socket) : QObject(socket), m_socket(socket) {
    connect(socket, &QTcpSocket::readyRead, this, &FramingGuard::Check);
  }

 private:
  void Check() {
    const QByteArray fresh = m_socket->peek(m_socket->bytesAvailable());
    const auto verdict = m_framer.Feed(std::string_view(fresh.constData(), static_cast<std::size_t>(fresh.size())));
    if (verdict == RequestFramer::Verdict::Continue) return;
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
    // Nobody else reads from this connection again.
    disconnect(m_socket, &QTcpSocket::readyRead, nullptr, nullptr);
    m_socket->write(QByteArray("HTTP/1.1 ") + status + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    m_socket->flush();
    m_socket->disconnectFromHost();
  }

  QTcpSocket* m_socket;
  RequestFramer m_framer;
};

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

void GuardedListener::incomingConnection(qintptr descriptor) {
  if (m_tls) {
    auto* socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
      delete socket;
      return;
    }
    socket->setSslConfiguration(*m_tls);
    new FramingGuard(socket);
    connect(socket, &QSslSocket::sslErrors, socket, [socket] { socket->abort(); });
    addPendingConnection(socket);
    socket->startServerEncryption();
    return;
  }
  auto* socket = new QTcpSocket(this);
  if (!socket->setSocketDescriptor(descriptor)) {
    delete socket;
    return;
  }
  new FramingGuard(socket);
  addPendingConnection(socket);
}

ClubHttpServer::ClubHttpServer(ClubHandlers& handlers, int rateLimit, bool trustProxy, QString publicUrl,
                               QObject* parent)
    : QAbstractHttpServer(parent),
      m_backend([&handlers](ClubRequest request, std::function<void(Reply)> done) { done(handlers.Handle(request)); }),
      m_limiter(rateLimit),
      m_trustProxy(trustProxy),
      m_publicUrl(std::move(publicUrl)) {}

ClubHttpServer::ClubHttpServer(WorkerPool& pool, int rateLimit, bool trustProxy, QString publicUrl, QObject* parent)
    : QAbstractHttpServer(parent),
      m_backend([&pool](ClubRequest request, std::function<void(Reply)> done) {
        pool.Submit(std::move(request), std::move(done));
      }),
      m_limiter(rateLimit),
      m_trustProxy(trustProxy),
      m_publicUrl(std::move(publicUrl)) {}

bool ClubHttpServer::Listen(const QHostAddress& address, quint16 port, std::optional<QSslConfiguration> tls,
                            QString* error) {
  m_tls = tls.has_value();
  auto* listener = new GuardedListener(std::move(tls));
  if (!listener->listen(address, port)) {
    if (error) *error = listener->errorString();
    delete listener;
    return false;
  }
  m_port = listener->serverPort();
  bind(listener);
  return true;
}

bool ClubHttpServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
  // The connection's place in line: answers go out in the order asked.
  bool known = false;
  quint64 id = socket->property("quarnel-connection").toULongLong(&known);
  if (!known || !m_connections.contains(id)) {
    id = m_nextConnection++;
    socket->setProperty("quarnel-connection", QVariant::fromValue(id));
    m_connections.insert(id, Connection{socket, 0, {}});
    connect(socket, &QObject::destroyed, this, [this, id] { m_connections.remove(id); });
  }
  Connection& connection = m_connections[id];
  const quint64 number = connection.first + connection.answers.size();
  connection.answers.push_back(Pending{});

  ClubRequest job;
  const std::string client = ClientKey(request.remoteAddress().toString().toStdString(),
                                       request.value("X-Forwarded-For").toStdString(), m_trustProxy);
  const QString path = request.url().path();
  const bool post = request.method() == QHttpServerRequest::Method::Post;
  const bool get = request.method() == QHttpServerRequest::Method::Get;
  std::optional<Endpoint> endpoint;
  if (path == QLatin1String("/account")) endpoint = Endpoint::Account;
  if (path == QLatin1String("/records")) endpoint = Endpoint::Records;
  if (path == QLatin1String("/stats")) endpoint = Endpoint::Stats;
  job.immediate = Reply{404, "", false};
  if (!m_limiter.Allow(client, QDateTime::currentMSecsSinceEpoch())) {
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
    } else {
      job.immediate = Reply{405, "", false};
    }
  }
  if (job.kind == ClubRequest::Kind::Form || job.kind == ClubRequest::Kind::UploadPhoto) {
    const QByteArray body = request.body();
    job.body.assign(body.constData(), static_cast<std::size_t>(body.size()));
  }
  if (job.kind == ClubRequest::Kind::Immediate) {
    Answer(id, number, job.immediate);
    return true;
  }
  QPointer<ClubHttpServer> self(this);
  m_backend(std::move(job), [self, id, number](Reply reply) {
    if (self) self->Answer(id, number, reply);
  });
  return true;
}

void ClubHttpServer::Answer(quint64 connection, quint64 number, const Reply& reply) {
  auto it = m_connections.find(connection);
  if (it == m_connections.end() || number < it->first) return;  // the client has gone
  Pending& slot = it->answers[static_cast<std::size_t>(number - it->first)];
  slot.bytes = Response(reply);
  slot.ready = true;
  Flush(connection);
}

void ClubHttpServer::Flush(quint64 connection) {
  auto it = m_connections.find(connection);
  if (it == m_connections.end()) return;
  while (!it->answers.empty() && it->answers.front().ready) {
    if (it->socket) it->socket->write(it->answers.front().bytes);
    it->answers.pop_front();
    ++it->first;
  }
}

void ClubHttpServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
  makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}

}  // namespace quarnel::server
