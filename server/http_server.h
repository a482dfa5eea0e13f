// The club service on HTTP: Qt's HTTP server behind a listener that watches
// every connection's bytes as they arrive, so an oversized request is
// answered 413 and dropped before its body is read, and a token bucket per
// client address in front of the operations.
#pragma once

#include <QAbstractHttpServer>
#include <QHostAddress>
#include <QSslConfiguration>
#include <QTcpServer>
#include <functional>
#include <optional>

#include "server/handlers.h"
#include "server/request.h"

namespace quarnel::server {

// Accepts connections (plain or TLS) and puts a framing guard on each before
// the HTTP server sees it.
class GuardedListener : public QTcpServer {
  Q_OBJECT
 public:
  explicit GuardedListener(std::optional<QSslConfiguration> tls, QObject* parent = nullptr)
      : QTcpServer(parent), m_tls(std::move(tls)) {}

 protected:
  void incomingConnection(qintptr descriptor) override;

 private:
  std::optional<QSslConfiguration> m_tls;
};

class ClubHttpServer : public QAbstractHttpServer {
  Q_OBJECT
 public:
  ClubHttpServer(ClubHandlers& handlers, int rateLimit, bool trustProxy, QString publicUrl, QObject* parent = nullptr);

  // Listens on the address and port (0: one the system chooses). False with
  // the reason when it cannot.
  bool Listen(const QHostAddress& address, quint16 port, std::optional<QSslConfiguration> tls, QString* error);
  quint16 Port() const { return m_port; }
  bool Tls() const { return m_tls; }
  // Called as each request arrives (the idle exit counts from the last).
  std::function<void()> onRequest;

 protected:
  bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
  void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

 private:
  ClubHandlers& m_handlers;
  RateLimiter m_limiter;
  bool m_trustProxy;
  QString m_publicUrl;
  quint16 m_port = 0;
  bool m_tls = false;
};

}  // namespace quarnel::server
