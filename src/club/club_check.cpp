// SPDX-License-Identifier: GPL-3.0-or-later
#include "club/club_check.h"

#include <QFile>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <QStringList>
#include <QTextStream>

#include "club_wire/wire.h"

namespace quarnel::club {

namespace {

// The largest directory read and the largest file of extra certificates.
constexpr qint64 kMaxDirectoryBytes = 64 * 1024;
constexpr qint64 kMaxCertificateFileBytes = 1024 * 1024;

// Whether a directory text is a club's: it names a service address that
// deciphers to a web address.
bool IsClubDirectory(const DirectoryText& d) {
  // An absent path is skipped before anything is deciphered, and one usable address of the three
  // is enough.
  for (const auto* path : {&d.statsPath, &d.accountPath, &d.recordsPath})
    if (*path && ProtectedAddress{**path, files::CipherKey::Addresses}.Plain()) return true;
  return false;
}

}  // namespace

// Works on the process-wide default SSL configuration, which connections take up when they are set
// up, so it has to run before the first request; the constructor of `ClubChecker` sees to that.
void TrustExtraCertificates() {
  // Each file is added once, however many clients are made.
  static QStringList added;
  const QString path = qEnvironmentVariable("QUARNEL_EXTRA_CA");
  if (path.isEmpty() || added.contains(path)) return;
  // Noted before the file is read, so a file that fails is reported once and not tried again.
  added << path;
  QFile file(path);
  QList<QSslCertificate> certificates;
  // A file over the limit is treated like an unreadable one: the list stays empty and the message
  // below is written.
  if (file.open(QIODevice::ReadOnly) && file.size() <= kMaxCertificateFileBytes)
    certificates = QSslCertificate::fromData(file.read(kMaxCertificateFileBytes), QSsl::Pem);
  if (certificates.isEmpty()) {
    QTextStream(stderr) << "quarnel: QUARNEL_EXTRA_CA: no certificate could be read from " << path << '\n';
    return;
  }
  // Starts from a copy of the current default, so the extra certificates join those already
  // accepted instead of replacing them.
  QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
  conf.addCaCertificates(certificates);
  QSslConfiguration::setDefaultConfiguration(conf);
}

ClubChecker::ClubChecker(QObject* parent) : QObject(parent) { TrustExtraCertificates(); }

ClubChecker::~ClubChecker() {
  if (m_reply) {
    // Disconnected first because `abort` emits `finished` at once, which would run the handler and
    // call `done` during destruction.
    m_reply->disconnect(this);
    m_reply->abort();
    m_reply->deleteLater();
  }
}

// One check runs at a time: a new one drops the one under way, whose `done` is then never called.
// `done` must not be empty, as it is called without a test.
void ClubChecker::Check(const ClubAddress& address, std::function<void(ClubCheckResult)> done) {
  if (m_reply) {
    m_reply->disconnect(this);
    m_reply->abort();
    m_reply->deleteLater();
  }
  QNetworkRequest request(QUrl(QString::fromStdString(address.Base() + "/directory"), QUrl::StrictMode));
  request.setTransferTimeout(m_timeoutMs);
  // A club answers its directory itself: a redirect is not followed, so an
  // https address never ends on plain HTTP.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
  request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
  QNetworkReply* reply = m_network.get(request);
  m_reply = reply;
  // Shared by the two handlers below: the reasons arrive before `finished`, which joins them into
  // the detail text.
  auto sslReasons = std::make_shared<QStringList>();
  connect(reply, &QNetworkReply::sslErrors, this, [sslReasons](const QList<QSslError>& errors) {
    for (const QSslError& e : errors) sslReasons->append(e.errorString());
  });
  connect(reply, &QNetworkReply::downloadProgress, this, [reply](qint64 received, qint64) {
    // The abort ends in the `finished` handler as an error with the HTTP status already known, so
    // an oversized 200 answer counts as `NotAClub`, not `NoAnswer`.
    if (received > kMaxDirectoryBytes) reply->abort();
  });
  connect(reply, &QNetworkReply::finished, this, [this, reply, address, sslReasons, done = std::move(done)] {
    reply->deleteLater();
    // Cleared before `done` runs, so `done` may start another check.
    if (m_reply == reply) m_reply = nullptr;
    ClubCheckResult result;
    result.address = address;
    using O = ClubCheckResult::Outcome;
    // 0 when no HTTP answer came.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    switch (reply->error()) {
      case QNetworkReply::NoError:
        // Provisional: only a 200 with a club's directory turns it into `Club` below. An
        // unfollowed 302 also comes here and stays `NotAClub`.
        result.outcome = O::NotAClub;
        break;
      case QNetworkReply::HostNotFoundError:
        result.outcome = O::NameNotFound;
        break;
      case QNetworkReply::ConnectionRefusedError:
        result.outcome = O::Refused;
        break;
      case QNetworkReply::SslHandshakeFailedError:
        result.outcome = O::Untrusted;
        result.detail = sslReasons->isEmpty() ? reply->errorString() : sslReasons->join(QStringLiteral("; "));
        break;
      // For example, a 404 gives `NotAClub`, while a timeout before any header leaves status 0 and
      // gives `NoAnswer`.
      default:
        // An HTTP answer that is an error is something else than a club;
        // no answer at all is no answer.
        result.outcome = status > 0 ? O::NotAClub : O::NoAnswer;
        break;
    }
    if (reply->error() == QNetworkReply::NoError && status == 200) {
      // One byte beyond the limit is asked for, so 65537 bytes read reveal a body that is too long
      // instead of passing its cut-off start as whole.
      const QByteArray body = reply->read(kMaxDirectoryBytes + 1);
      if (body.size() <= kMaxDirectoryBytes) {
        const DirectoryText d =
            ReadDirectory(std::string_view(body.constData(), static_cast<std::size_t>(body.size())));
        if (IsClubDirectory(d)) {
          result.outcome = O::Club;
          result.name = d.clubName;
          result.description = d.clubDescription;
          result.members = d.members;
        }
      }
    }
    done(result);
  });
}

}  // namespace quarnel::club
