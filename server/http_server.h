// SPDX-License-Identifier: GPL-3.0-or-later
// The club service on HTTP: Qt's HTTP server behind a listener that watches
// every connection's bytes as they arrive, so an oversized request is
// answered 413 and dropped before its body is read, and a token bucket per
// client address in front of the operations.
#pragma once

#include <QAbstractHttpServer>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QPointer>
#include <QSslConfiguration>
#include <QTcpServer>
#include <deque>
#include <functional>
#include <optional>

#include "server/answer_queue.h"
#include "server/handlers.h"
#include "server/relay.h"
#include "server/request.h"

namespace quarnel::server {

Q_DECLARE_LOGGING_CATEGORY(lcClubConnection)
Q_DECLARE_LOGGING_CATEGORY(lcClubRequest)

// How long a connection may take over what, and how many one address may
// hold open.
struct ConnectionLimits {
  int headMs = 10'000;             // from the first byte of a request to the end of its head
  int bodyBytesPerSecond = 8'192;  // the slowest body accepted, after a first 10 s
  int idleMs = 60'000;             // a kept-alive connection with nothing asked or answered
  int perAddress = 64;             // open connections from one address group (0: no limit)
  // With a trusted proxy every connection comes from the proxy: the cap then
  // counts the address the proxy forwards, once a connection's first request
  // names it.
  bool countForwarded = false;
  int total = 0;  // open connections in all (0: as many as the process may open, less a reserve)
};

int MostOpen(const ConnectionLimits& limits);

// Accepts connections (plain or TLS) and puts a framing guard on each before
// the HTTP server sees it.
class GuardedListener : public QTcpServer {
  Q_OBJECT
 public:
  GuardedListener(std::optional<QSslConfiguration> tls, ConnectionLimits limits, QObject* parent = nullptr)
      : QTcpServer(parent), m_tls(std::move(tls)), m_limits(limits) {}
  // The open connection from this peer address and port (the one a
  // WebSocket was upgraded from), if any.
  QTcpSocket* Connection(const QHostAddress& peer, quint16 port) const {
    return m_sockets.value({peer.toString(), port});
  }

 protected:
  void incomingConnection(qintptr descriptor) override;

 private:
  bool Admit(QTcpSocket* socket);

  std::optional<QSslConfiguration> m_tls;
  ConnectionLimits m_limits;
  QHash<QString, int> m_open;  // open connections by address group
  int m_openInAll = 0;
  QHash<QPair<QString, quint16>, QPointer<QTcpSocket>> m_sockets;
};

class WorkerPool;

// Answers every request of a connection in the order they came, whichever
// is ready first.
class ClubHttpServer : public QAbstractHttpServer {
  Q_OBJECT
 public:
  // Runs a request and calls back with its answer, now or later.
  using Backend = std::function<void(ClubRequest, std::function<void(Reply)>)>;

  // The operations run on this thread, one after another.
  ClubHttpServer(ClubHandlers& handlers, int rateLimit, bool trustProxy, QString publicUrl, QObject* parent = nullptr);
  // The operations run on the pool's workers.
  ClubHttpServer(WorkerPool& pool, int rateLimit, bool trustProxy, QString publicUrl, QObject* parent = nullptr);

  // Listens on the address and port (0: one the system chooses). False with
  // the reason when it cannot. The relay takes this instance's public URL
  // (or, without one, the address listened on) as its own.
  bool Listen(const QHostAddress& address, quint16 port, std::optional<QSslConfiguration> tls, QString* error);
  void SetLimits(const ConnectionLimits& limits) { m_limits = limits; }
  // The club's name and one line about it (UTF-8, checked by the caller),
  // named in the service directory.
  void SetIdentity(std::string_view name, std::string_view description);
  // The secret shared with the program that started this service (32
  // bytes): the directory asked with "?proof=NONCE" answers
  // HMAC-SHA256(secret, NONCE), so the program knows the service on its
  // local address is the one it started, before it sends a password.
  void SetOwnerSecret(QByteArray secret) { m_ownerSecret = std::move(secret); }
  quint16 Port() const { return m_port; }
  // The WebSocket relay at /relay on the same port.
  Relay& Relaying() { return *m_relay; }
  // What the web pages share with the program's requests: the database
  // backend and the rate limit per address.
  const Backend& Backing() const { return m_backend; }
  RateLimiter& Limiter() { return m_limiter; }
  bool Tls() const { return m_tls; }
  // Called as each request arrives (the idle exit counts from the last).
  std::function<void()> onRequest;

 protected:
  bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
  void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

 private:
  struct Asked {
    QByteArray method, path;
    const char* operation;
    QElapsedTimer timer;
  };
  void Answer(quint64 connection, quint64 number, const Reply& reply, const Asked& asked);
  void AnswerBytes(quint64 connection, quint64 number, QByteArray bytes, int status, const Asked& asked);
  void AcceptWebSockets();
  bool AdmitForwarded(QTcpSocket* socket, const std::string& group);

  Backend m_backend;
  AnswerQueue m_answers{this, "quarnel-connection"};
  QHash<QString, int> m_forwardedOpen;  // open connections by forwarded address group
  RateLimiter m_limiter;
  bool m_trustProxy;
  QString m_publicUrl;
  std::string m_identityLines;
  QByteArray m_ownerSecret;
  quint16 m_port = 0;
  bool m_tls = false;
  ConnectionLimits m_limits;
  Relay* m_relay;
};

}  // namespace quarnel::server
