#include "server/http_server.h"

#include <QDateTime>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QRegularExpression>
#include <QSslSocket>
#include <QTcpSocket>
#include <QUrl>

#include "files/text.h"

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
      m_handlers(handlers),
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
  using Status = QHttpServerResponder::StatusCode;
  if (onRequest) onRequest();
  QHttpServerResponder responder = makeResponder(request, socket);
  const std::string client = ClientKey(request.remoteAddress().toString().toStdString(),
                                       request.value("X-Forwarded-For").toStdString(), m_trustProxy);
  if (!m_limiter.Allow(client, QDateTime::currentMSecsSinceEpoch())) {
    responder.write(Status::TooManyRequests);
    return true;
  }
  const QString path = request.url().path();
  const bool post = request.method() == QHttpServerRequest::Method::Post;
  const bool get = request.method() == QHttpServerRequest::Method::Get;
  const QByteArray body = request.body();
  const std::string_view bodyView(body.constData(), static_cast<std::size_t>(body.size()));

  Reply reply{404, "", false};
  std::optional<Endpoint> endpoint;
  if (path == QLatin1String("/account")) endpoint = Endpoint::Account;
  if (path == QLatin1String("/records")) endpoint = Endpoint::Records;
  if (path == QLatin1String("/stats")) endpoint = Endpoint::Stats;
  if (endpoint) {
    reply = post ? m_handlers.Form(*endpoint, bodyView) : Reply{405, "", false};
  } else if (path == QLatin1String("/photos/upload")) {
    reply =
        post ? m_handlers.UploadPhoto(request.value("Content-Type").toStdString(), bodyView) : Reply{405, "", false};
  } else if (path.startsWith(QLatin1String("/photos/"))) {
    reply = get ? m_handlers.DownloadPhoto(path.mid(8).toStdString()) : Reply{405, "", false};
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
    reply = get ? m_handlers.Directory(base.toStdString()) : Reply{405, "", false};
  }

  const auto status = static_cast<Status>(reply.status);
  if (reply.binary) {
    responder.write(Bytes(reply.body), "image/jpeg", status);
  } else if (reply.status == 200) {
    responder.write(Bytes(files::Utf8ToCp1251(reply.body)), "text/html; charset=windows-1251", status);
  } else {
    responder.write(status);
  }
  return true;
}

void ClubHttpServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
  makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}

}  // namespace quarnel::server
