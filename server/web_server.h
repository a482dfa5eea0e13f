// SPDX-License-Identifier: GPL-3.0-or-later
// The club's web pages on a port of their own (--web-port), beside the
// program's requests and inside the same service: the same framing guard on
// every connection, the same rate limit per address and the same database
// workers, which write the pages. Only GET and HEAD; every answer carries a
// policy that lets a page load nothing from outside, an entity tag and a
// modification time for the browser's cache, and is compressed when the
// browser asks.
#pragma once

#include <QAbstractHttpServer>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QPointer>
#include <QSslConfiguration>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "server/http_server.h"
#include "server/web_pages.h"
#include "server/web_request.h"

namespace quarnel::server {

Q_DECLARE_LOGGING_CATEGORY(lcClubWeb)

class ClubWebServer : public QAbstractHttpServer {
  Q_OBJECT
 public:
  // `backend` runs the database reads (the service's own); `limiter` is the
  // service's rate limit, shared with the program's requests. The site's
  // addresses may be left empty: each page then names the club by the host
  // the browser asked for and `clubPort`, the program's port.
  ClubWebServer(ClubHttpServer::Backend backend, RateLimiter& limiter, bool trustProxy, web::Site site,
                quint16 clubPort, bool clubTls, QObject* parent = nullptr);

  bool Listen(const QHostAddress& address, quint16 port, std::optional<QSslConfiguration> tls,
              const ConnectionLimits& limits, QString* error);
  quint16 Port() const { return m_port; }

  // Called as each request arrives (the idle exit counts from the last).
  std::function<void()> onRequest;
  // Milliseconds since 1970: the tables' expiry and the modification times.
  std::function<std::int64_t()> clock;
  // How long a page written once is answered again from memory (a second by
  // default; 0: never). Browsers may keep it longer still (max-age).
  void SetFreshness(int ms) { m_freshMs = ms; }

 protected:
  bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
  void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

 private:
  // One answer before its head is written.
  struct Answer {
    int status = 200;
    std::string type;
    std::string body;        // as sent (compressed when `gzip`)
    std::string tag;         // entity tag of what was sent, "" for none
    std::string contentTag;  // of the page whatever its encoding: the key of its modification time
    bool gzip = false;
    bool notModified = false;
    int maxAge = 0;  // seconds; 0: not stored
    web::Language language = web::Language::English;
  };
  struct Asked {
    QByteArray method, path;
    bool head = false;
    std::string ifNoneMatch;
    std::optional<std::int64_t> ifModifiedSince;
    std::string cacheKey;
    QElapsedTimer timer;
  };
  struct Static {
    std::string type, body, gzipBody, tag, gzipTag;
    int maxAge = 0;
  };

  void Finish(quint64 connection, quint64 number, Answer answer, const Asked& asked);
  const Static* StaticFile(const web::WebAsk& ask);
  web::Site SiteFor(const QHttpServerRequest& request) const;

  ClubHttpServer::Backend m_backend;
  RateLimiter& m_limiter;
  bool m_trustProxy;
  web::Site m_site;
  quint16 m_clubPort;
  bool m_clubTls;
  quint16 m_port = 0;
  AnswerQueue m_answers{this, "quarnel-web-connection"};
  QHash<QString, Static> m_static;
  // When each page (by address and language) was first served as it is now:
  // its entity tag and that time, in seconds.
  struct Seen {
    std::string tag;
    std::int64_t since = 0;
  };
  QHash<QString, Seen> m_seen;
  // Pages written lately, by address, language, encoding and site: a busy
  // page costs its database reads once a second, not once a request.
  struct Recent {
    Answer answer;
    std::int64_t writtenMs = 0;  // on m_steady
  };
  QHash<QString, Recent> m_recent;
  QElapsedTimer m_steady;
  int m_freshMs = 1000;
};

// Gzip of a body (empty when zlib fails).
std::string Gzip(std::string_view body);

}  // namespace quarnel::server
