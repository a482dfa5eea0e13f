// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/web_server.h"

#include <zlib.h>

#include <QBuffer>
#include <QDateTime>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QImage>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QUrl>
#include <memory>

#include "countries/countries.h"

namespace quarnel::server {

// Answers GET and HEAD requests for the club's web pages, from memory where it can and through
// database workers where it must. handleRequest takes a place in m_answers, checks the method and
// the rate limit, then tries the fixed files in m_static, the not-found page, the pages in
// m_recent and last a job for m_backend. Each of these ends in Finish, which settles the
// modification time in m_seen, writes the head and puts the bytes into the place taken. The three
// tables have no lock, so the backend has to call its completion on the server's own thread.
Q_LOGGING_CATEGORY(lcClubWeb, "quarnel.club.web")

namespace {

// Nothing from outside, no scripts at all, no frames, no forms: the pages
// are text, tables, our stylesheet and our pictures.
constexpr char kSecurityHeaders[] =
    "Content-Security-Policy: default-src 'none'; img-src 'self'; style-src 'self'; base-uri 'none'; "
    "form-action 'none'; frame-ancestors 'none'\r\n"
    "X-Content-Type-Options: nosniff\r\n"
    "X-Frame-Options: DENY\r\n"
    "Referrer-Policy: no-referrer\r\n";

// How long a browser may keep a page without asking, and the stylesheet and
// pictures, which change only with the service.
constexpr int kPageSeconds = 5;
constexpr int kStaticSeconds = 3600;
constexpr int kPhotoSeconds = 60;

// Pages remembered for their modification time, before the table starts
// again (a page first seen after that is as new as it can be).
constexpr int kMostSeen = 20'000;
// Pages kept in memory for their freshness, and the largest one kept.
constexpr int kMostRecent = 1'000;
// Compared with the body as sent, so after compression: the bodies in m_recent take at most 1000 x
// 65536 bytes, about 65 MB.
constexpr std::size_t kLargestRecent = 64 * 1024;

// Finish passes the status it really sends, so 304 needs its own text here. A status without a
// case still gives a well-formed status line, with "Error" as its reason.
const char* Reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 304:
      return "Not Modified";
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
    default:
      return "Error";
  }
}

// The size is passed along because PNG and gzip bodies hold zero bytes, at which a plain C string
// would end.
QByteArray Bytes(const std::string& s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }

// Cuts to 80 characters first and replaces bytes afterwards, so one character outside ASCII
// becomes several question marks, two for an accented Latin letter. Spaces and line ends are
// replaced too, which keeps each request on one line of the log with its fields apart.
QByteArray LoggedPath(const QString& path) {
  QByteArray out = path.left(80).toUtf8();
  for (char& c : out) {
    if (static_cast<unsigned char>(c) < 0x21 || static_cast<unsigned char>(c) > 0x7E) c = '?';
  }
  return out;
}

// Tests only the start of the type, so "text/html; charset=utf-8" and "image/svg+xml" both pass.
// PNG is left out because its data is deflated already.
bool Compressible(const std::string& type) { return type.rfind("text/", 0) == 0 || type.rfind("image/svg", 0) == 0; }

// An empty result means the image could not be encoded; StaticFile takes that as having no
// picture.
QByteArray Png(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) return {};
  return bytes;
}

}  // namespace

std::string Gzip(std::string_view body) {
  z_stream z{};
  // Adding 16 to the window bits of 15 makes zlib write a gzip header and trailer instead of its
  // own, which is what Content-Encoding: gzip promises.
  if (deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
  // The buffer must hold the whole result, since deflate is called once with Z_FINISH and is never
  // given more room. The bound is worked out after the init because it depends on the stream's
  // settings.
  std::string out(deflateBound(&z, static_cast<uLong>(body.size())) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
  z.avail_in = static_cast<uInt>(body.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&z, Z_FINISH);
  const auto written = out.size() - z.avail_out;
  deflateEnd(&z);
  // Anything but Z_STREAM_END means the stream is not complete. Callers read the empty string as a
  // failure and send the plain body.
  if (result != Z_STREAM_END) return {};
  out.resize(written);
  return out;
}

ClubWebServer::ClubWebServer(ClubHttpServer::Backend backend, RateLimiter& limiter, bool trustProxy, web::Site site,
                             quint16 clubPort, bool clubTls, QObject* parent)
    : QAbstractHttpServer(parent),
      clock([] { return QDateTime::currentMSecsSinceEpoch(); }),
      m_backend(std::move(backend)),
      m_limiter(limiter),
      m_trustProxy(trustProxy),
      m_site(std::move(site)),
      m_clubPort(clubPort),
      m_clubTls(clubTls) {
  m_steady.start();
}

// The listener belongs to this method until bind hands it to the server, so a failed listen
// deletes it here, after its error text has been read. The port is read back from the listener
// because port 0 lets the system choose one.
bool ClubWebServer::Listen(const QHostAddress& address, quint16 port, std::optional<QSslConfiguration> tls,
                           const ConnectionLimits& limits, QString* error) {
  auto* listener = new GuardedListener(std::move(tls), limits);
  if (!listener->listen(address, port)) {
    if (error) *error = listener->errorString();
    delete listener;
    return false;
  }
  m_port = listener->serverPort();
  bind(listener);
  return true;
}

// Only the host part of the Host header is kept, and the port is replaced by the program's:
// "club:8080" with m_clubPort 9000 gives "club:9000". A bracketed IPv6 host keeps its brackets, so
// the port can follow it.
web::Site ClubWebServer::SiteFor(const QHttpServerRequest& request) const {
  web::Site site = m_site;
  if (!site.clubAddress.empty()) return site;
  // Without a public address the club is the host the browser reached, on
  // the program's port; a Host header that is not a plain name is not used.
  static const QRegularExpression hostPattern(
      QStringLiteral("^([A-Za-z0-9.\\-]{1,253}|\\[[0-9A-Fa-f:.]{2,45}\\])(:[0-9]{1,5})?$"));
  QString host = QString::fromLatin1(request.value("Host"));
  const auto match = hostPattern.match(host);
  host = match.hasMatch() ? match.captured(1) : QStringLiteral("127.0.0.1");
  const std::string where = host.toStdString() + ":" + std::to_string(m_clubPort);
  site.clubAddress = (m_clubTls ? "https://" : "http://") + where;
  site.inviteBase = (m_clubTls ? "quarnel://" : "quarnel+http://") + where;
  return site;
}

// Builds each file on its first request and keeps it for the life of the server. Null means the
// page is not a fixed file or its picture could not be made; nothing is stored then, and
// handleRequest goes on with the request. The pointer leads into m_static and is good only until
// the next insert.
const ClubWebServer::Static* ClubWebServer::StaticFile(const web::WebAsk& ask) {
  QString key;
  switch (ask.page) {
    case web::WebAsk::Page::Style:
      key = QStringLiteral("style");
      break;
    case web::WebAsk::Page::Robots:
      key = QStringLiteral("robots");
      break;
    case web::WebAsk::Page::Silhouette:
      key = QStringLiteral("silhouette");
      break;
    case web::WebAsk::Page::SilhouetteWoman:
      key = QStringLiteral("silhouette-woman");
      break;
    case web::WebAsk::Page::Flag:
      key = QStringLiteral("flag ") + QString::fromStdString(ask.country);
      break;
    default:
      return nullptr;
  }
  if (auto it = m_static.constFind(key); it != m_static.constEnd()) return &*it;
  Static file;
  file.maxAge = kStaticSeconds;
  if (ask.page == web::WebAsk::Page::Style) {
    file.type = "text/css; charset=utf-8";
    file.body = web::StyleSheet();
  } else if (ask.page == web::WebAsk::Page::Robots) {
    file.type = "text/plain; charset=utf-8";
    file.body = web::RobotsText();
  } else {
    // The pictures the program shows: its silhouettes and its flag strips
    // (one per continent, each flag 14 x 12, in the lists' order).
    QImage picture;
    if (ask.page == web::WebAsk::Page::Flag) {
      // Relies on ParseWebTarget having let through only the form D-NNN. For "1-005" the digit is
      // 1 and the index 5, so the flag is cut from Flags1.png at rows 60 to 71, and the strip must
      // be at least 72 high.
      const int digit = ask.country[0] - '0';
      const int index = std::stoi(ask.country.substr(2));
      const QImage strip(QStringLiteral(":/web/Flags%1.png").arg(digit));
      if (!strip.isNull() && (index + 1) * 12 <= strip.height()) picture = strip.copy(0, index * 12, 14, 12);
    } else {
      picture = QImage(ask.page == web::WebAsk::Page::Silhouette ? QStringLiteral(":/web/SilhouetteMale.png")
                                                                 : QStringLiteral(":/web/SilhouetteFemale.png"));
    }
    const QByteArray png = picture.isNull() ? QByteArray() : Png(picture);
    if (png.isEmpty()) return nullptr;
    file.type = "image/png";
    file.body.assign(png.constData(), static_cast<std::size_t>(png.size()));
  }
  file.tag = web::EntityTag(file.body, "");
  if (Compressible(file.type)) {
    file.gzipBody = Gzip(file.body);
    // The tag hashes the plain body with the variant "gz", so the two encodings have different
    // tags though they come from the same text.
    file.gzipTag = web::EntityTag(file.body, "gz");
  }
  return &*m_static.insert(key, std::move(file));
}

// Returns true on every path, because the request is always answered from here, at once or later
// by the worker's completion. The place is taken before any check, so even a refusal is put under
// its own number.
bool ClubWebServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
  if (onRequest) onRequest();
  const AnswerQueue::Place place = m_answers.Take(socket);
  const quint64 id = place.connection;
  const quint64 number = place.number;

  const auto method = request.method();
  Asked asked;
  asked.method = method == QHttpServerRequest::Method::Get    ? "GET"
                 : method == QHttpServerRequest::Method::Head ? "HEAD"
                                                              : "OTHER";
  asked.head = method == QHttpServerRequest::Method::Head;
  asked.path = LoggedPath(request.url().path());
  asked.timer.start();
  // The pages never switch protocols; the framing guard stops watching a
  // connection that asked to, so it is answered and closed.
  if (!request.value("Upgrade").isEmpty()) m_answers.CloseAfter(id);

  Answer answer;
  answer.type = "text/plain; charset=utf-8";
  if (method != QHttpServerRequest::Method::Get && method != QHttpServerRequest::Method::Head) {
    answer.status = 405;
    answer.body = "Only GET and HEAD.\n";
    Finish(id, number, std::move(answer), asked);
    return true;
  }
  const std::string client = ClientKey(request.remoteAddress().toString().toStdString(),
                                       request.value("X-Forwarded-For").toStdString(), m_trustProxy);
  // The bucket is the program's requests' too, so it counts on their clock.
  if (!m_limiter.Allow(client, QDateTime::currentMSecsSinceEpoch())) {
    answer.status = 429;
    answer.body = "Too many requests: wait a moment.\n";
    Finish(id, number, std::move(answer), asked);
    return true;
  }

  // The path stays percent-encoded, as on the request line, so that ParseWebTarget does the
  // decoding and the checking itself.
  QByteArray target = request.url().path(QUrl::FullyEncoded).toUtf8();
  if (request.url().hasQuery()) target += "?" + request.url().query(QUrl::FullyEncoded).toUtf8();
  const web::WebAsk ask =
      web::ParseWebTarget(std::string_view(target.constData(), static_cast<std::size_t>(target.size())));
  const web::Language language =
      ask.language ? *ask.language : web::ChooseLanguage(ask, request.value("Accept-Language").toStdString());
  const bool gzip = web::AcceptsGzip(request.value("Accept-Encoding").toStdString());
  asked.ifNoneMatch = request.value("If-None-Match").left(4096).toStdString();
  asked.ifModifiedSince = web::ParseHttpDate(request.value("If-Modified-Since").toStdString());
  // The language is part of the key because one address gives different texts by Accept-Language.
  // The encoding is not, so the gzip and plain forms of a page share one modification time in
  // m_seen.
  asked.cacheKey = std::string(target.constData(), static_cast<std::size_t>(std::min<qsizetype>(target.size(), 300))) +
                   "|" + std::string(web::LanguageCode(language));
  answer.language = language;

  if (const Static* file = StaticFile(ask)) {
    const bool zipped = gzip && !file->gzipBody.empty();
    answer.type = file->type;
    answer.body = zipped ? file->gzipBody : file->body;
    answer.tag = zipped ? file->gzipTag : file->tag;
    // The plain body's tag, even when the gzip form is sent: Finish would otherwise see a change
    // each time browsers with different encodings took turns, and move the modification time.
    answer.contentTag = file->tag;
    answer.gzip = zipped;
    answer.maxAge = file->maxAge;
    answer.notModified = web::MatchesEntityTag(asked.ifNoneMatch, answer.tag);
    Finish(id, number, std::move(answer), asked);
    return true;
  }
  const web::Site site = SiteFor(request);
  if (ask.page == web::WebAsk::Page::NotFound) {
    web::Page page = web::NotFoundPage(ask, language, site, request.url().path(QUrl::FullyEncoded).toStdString());
    answer.status = page.status;
    answer.type = page.type;
    answer.body = std::move(page.body);
    Finish(id, number, std::move(answer), asked);
    return true;
  }

  // The same page written a moment ago for the same browser's wishes.
  const QString recentKey = QString::fromStdString(asked.cacheKey) +
                            (gzip ? QStringLiteral("|gz|") : QStringLiteral("|-|")) +
                            QString::fromStdString(site.clubAddress);
  if (m_freshMs > 0) {
    if (auto it = m_recent.constFind(recentKey);
        it != m_recent.constEnd() && m_steady.elapsed() - it->writtenMs < m_freshMs) {
      answer = it->answer;
      // Worked out anew for this browser, since the stored answer came from another request with
      // its own If-None-Match.
      answer.notModified = web::MatchesEntityTag(asked.ifNoneMatch, answer.tag);
      Finish(id, number, std::move(answer), asked);
      return true;
    }
  }

  // A page of the club's data: written, tagged and compressed on a reading
  // worker; the answer's head is finished here.
  auto result = std::make_shared<Answer>();
  ClubRequest job;
  job.kind = ClubRequest::Kind::Read;
  const std::int64_t now = clock();
  const std::string ifNoneMatch = asked.ifNoneMatch;
  // Runs on a worker, so it captures copies and writes only into the shared result, touching no
  // member of the server. The completion reads that result once the job is over.
  job.read = [result, ask, language, site, now, gzip, ifNoneMatch](Resources& r) {
    web::Page page = web::RenderPage(r, ask, language, site, now);
    result->status = page.status;
    result->type = std::move(page.type);
    result->language = language;
    if (page.status == 200) {
      result->maxAge = ask.page == web::WebAsk::Page::Photo ? kPhotoSeconds : kPageSeconds;
      result->contentTag = web::EntityTag(page.body, "");
      // A body of 256 bytes or less is sent plain, since the gzip header and trailer would eat up
      // much of the gain.
      result->gzip = gzip && Compressible(result->type) && page.body.size() > 256;
      result->tag = result->gzip ? web::EntityTag(page.body, "gz") : result->contentTag;
      result->notModified = web::MatchesEntityTag(ifNoneMatch, result->tag);
      // The tag is known before compressing, so a page the browser already holds costs neither the
      // compression nor the copy.
      if (result->notModified) {
        page.body.clear();
      } else if (result->gzip) {
        std::string zipped = Gzip(page.body);
        if (zipped.empty()) {
          result->gzip = false;
          // The tag was chosen for the gzip form; if compression fails it must go back to the
          // plain one, or it would name bytes that were not sent.
          result->tag = result->contentTag;
        } else {
          page.body = std::move(zipped);
        }
      }
    }
    result->body = std::move(page.body);
    return Reply{page.status, "", false};
  };
  // The server may be destroyed while the job waits or runs; the completion then finds a null
  // pointer and drops the answer.
  QPointer<ClubWebServer> self(this);
  // Freshness counts from the asking and not from the answer, so a slow read does not make old
  // data look new. Asked at 5000 and answered at 5400, a page is served from memory until 6000
  // with the default of 1000 ms.
  const std::int64_t asking = m_steady.elapsed();
  m_backend(std::move(job), [self, id, number, asked, result, recentKey, asking](Reply reply) {
    if (!self) return;
    // The job returns the same status it stored in the result, so a difference shows that the
    // reply did not come from it.
    if (reply.status != result->status) {
      // The worker could not run it at all.
      result->status = 500;
      result->type = "text/plain; charset=utf-8";
      result->body = "The club's database did not answer.\n";
      result->tag.clear();
      result->maxAge = 0;
      result->gzip = false;
    }
    // A page the browser already held was not written out: only whole
    // pages are kept.
    if (self->m_freshMs > 0 && result->status == 200 && !result->notModified && result->body.size() <= kLargestRecent) {
      if (self->m_recent.size() >= kMostRecent) self->m_recent.clear();
      self->m_recent.insert(recentKey, Recent{*result, asking});
    }
    self->Finish(id, number, std::move(*result), asked);
  });
  return true;
}

// Turns an answer into the bytes of a whole HTTP response. A body with a new contentTag gets the
// present second as its modification time, an unchanged one keeps its old time: first served at
// 1000, it gives a 304 to a date of 1000 or later, but once changed at 1060 it is sent whole
// again.
void ClubWebServer::Finish(quint64 connection, quint64 number, Answer answer, const Asked& asked) {
  const std::int64_t nowSeconds = clock() / 1000;
  std::optional<std::int64_t> since;
  if (answer.status == 200 && !answer.contentTag.empty()) {
    // The page's modification time: when it was first served as it is now.
    const QString key = QString::fromStdString(asked.cacheKey);
    auto it = m_seen.find(key);
    if (it == m_seen.end() || it->tag != answer.contentTag) {
      // The table is emptied only when a new key would make it grow; a changed page replaces its
      // own entry.
      if (it == m_seen.end() && m_seen.size() >= kMostSeen) m_seen.clear();
      m_seen[key] = Seen{answer.contentTag, nowSeconds};
      since = nowSeconds;
    } else {
      since = it->since;
    }
    // A date is only asked when no entity tag is (the tag is the stronger).
    if (asked.ifNoneMatch.empty() && asked.ifModifiedSince && *since <= *asked.ifModifiedSince)
      answer.notModified = true;
  }
  const int status = answer.status == 200 && answer.notModified ? 304 : answer.status;
  QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + " " + Reason(status) + "\r\n";
  if (status != 304) head += "Content-Type: " + Bytes(answer.type) + "\r\n";
  head += kSecurityHeaders;
  head += "Content-Language: " + Bytes(std::string(web::LanguageCode(answer.language))) + "\r\n";
  // Tests the answer's status and not the one sent, so a 304 carries the same tag, dates and
  // caching rules as the full page would.
  if (answer.status == 200) {
    head += "Cache-Control: public, max-age=" + QByteArray::number(answer.maxAge) + "\r\n";
    head += "ETag: " + Bytes(answer.tag) + "\r\n";
    if (since) head += "Last-Modified: " + Bytes(web::HttpDate(*since)) + "\r\n";
    head += "Vary: Accept-Encoding, Accept-Language\r\n";
    if (answer.gzip) head += "Content-Encoding: gzip\r\n";
  } else {
    head += "Cache-Control: no-store\r\n";
  }
  if (answer.status == 405) head += "Allow: GET, HEAD\r\n";
  if (answer.status == 429) head += "Retry-After: 1\r\n";
  // A 304 has no body; a HEAD says how long the body would be.
  const QByteArray body = status == 304 ? QByteArray() : Bytes(answer.body);
  if (status != 304) head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
  head += "\r\n";
  // Left out only after Content-Length was written from the body, so a HEAD gets the same head as
  // a GET.
  if (!asked.head) head += body;

  qCInfo(lcClubWeb, "%s %s %d %.1f ms", asked.method.constData(), asked.path.constData(), status,
         static_cast<double>(asked.timer.nsecsElapsed()) / 1e6);
  m_answers.Put({connection, number}, std::move(head));
}

// The base class calls this for a request that handleRequest declined. It answers through Qt's own
// responder, outside m_answers.
void ClubWebServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
  makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}

}  // namespace quarnel::server
