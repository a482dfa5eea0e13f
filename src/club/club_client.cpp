// SPDX-License-Identifier: GPL-3.0-or-later
#include "club/club_client.h"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QHttpMultiPart>
#include <QMessageAuthenticationCode>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrl>

#include "club/club_check.h"
#include "club/local_service.h"
#include "club_wire/owner_secret.h"
#include "files/constants.h"
#include "files/deployment.h"
#include "files/text.h"

namespace quarnel::club {

namespace {

// Sends the club's forms and downloads over HTTP and turns the answers into typed results or a
// failure value, handed to callbacks. Forms go through Post and downloads through GetUrl; both end
// in Track, which finishes the transfer and calls back. Post and GetUrl first let HeldForLocal
// queue a request meant for the local service until ProveLocal has an outcome; ReleaseLocal then
// resends or fails the queue. m_replies holds the transfers in flight, the proof's included.
// m_refused has a meaning only while Track's failure callback runs, where Post reads it to decide
// on a retry.
constexpr const char* kUserAgent = "NuvSpecAccess";
constexpr const char* kAccept = "text/html, */*";

// The explicit size keeps zero bytes inside the string; a plain C string conversion would stop at
// the first one.
QByteArray Bytes(const std::string& s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }

// A missing body stays missing, while an empty body becomes an empty text, so the readers can tell
// a failed request from an empty reply.
std::optional<std::string> AsText(const std::optional<QByteArray>& body) {
  if (!body) return std::nullopt;
  return files::Cp1251ToUtf8(std::string_view(body->constData(), static_cast<std::size_t>(body->size())));
}

}  // namespace

ClubClient::ClubClient(Endpoints endpoints, QObject* parent) : QObject(parent), m_endpoints(std::move(endpoints)) {
  // Has to come before the first request: the extra certificates count only for connections made
  // after this call.
  TrustExtraCertificates();
}

ClubClient::~ClubClient() {
  for (QNetworkReply* reply : m_replies) {
    // Disconnected before the abort, because abort() emits finished at once: Track's handler would
    // otherwise call back into a client being destroyed and erase from the set this loop walks.
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
  }
  m_replies.clear();
}

// Works on a copy of the set, since the finished handlers erase from m_replies while the loop
// runs. Requests that the callbacks start meanwhile are not in the copy and go on.
void ClubClient::AbortAll() {
  // Aborting makes each reply finish, which reports its failure.
  const auto replies = m_replies;
  for (QNetworkReply* reply : replies) reply->abort();
}

// Lets a caller that found its request impossible return before the callback runs. The timer is
// bound to this client, so the callback is dropped if the client is destroyed first.
void ClubClient::FailLater(Done<std::optional<QByteArray>> done) {
  QTimer::singleShot(0, this, [done = std::move(done)] { done(std::nullopt); });
}

// Takes over a reply just sent: keeps it in m_replies until it finishes, then schedules its
// deletion and calls done with the body or nothing. The handlers can be connected after sending
// because the reply finishes later, from the event loop.
void ClubClient::Track(QNetworkReply* reply, Done<std::optional<QByteArray>> done) {
  m_replies.insert(reply);
  connect(reply, &QNetworkReply::downloadProgress, this, [reply](qint64 received, qint64) {
    // Stops an oversized transfer while it is still arriving; the abort ends in the finished
    // handler below as an ordinary failure.
    if (received > kMaxReplyBytes) reply->abort();
  });
  connect(reply, &QNetworkReply::finished, this, [this, reply, done = std::move(done)] {
    m_replies.erase(reply);
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Only 200 counts as success: a 204, for example, fails here although the network layer
    // reports no error.
    if (reply->error() != QNetworkReply::NoError || status != 200) {
      // Set just before the callback and cleared right after it, so that Post's callback can tell
      // a refused connection, which it may retry, from other failures, which it may not.
      m_refused = reply->error() == QNetworkReply::ConnectionRefusedError;
      // The service ended (idle): whoever answers next must prove again.
      if (m_refused && Local() && m_local->Serves(reply->url())) {
        m_local->SetProven(false);
        m_local->Start();
      }
      done(std::nullopt);
      m_refused = false;
      return;
    }
    // Reads one byte past the limit to tell a body of exactly kMaxReplyBytes (2097152 bytes),
    // which passes, from a longer one, which fails.
    const QByteArray body = reply->read(kMaxReplyBytes + 1);
    if (body.size() > kMaxReplyBytes) {
      done(std::nullopt);
      return;
    }
    // The callback may delete this client; the guarded pointer keeps the signal from being emitted
    // on a destroyed object.
    QPointer<ClubClient> self(this);
    done(body);
    if (self) emit self->ServiceAnswered();
  });
}

// When this returns true the caller must send nothing, as resend now carries the request. Requests
// arriving during a proof join the same queue, so one proof serves them together.
bool ClubClient::HeldForLocal(const QUrl& url, std::function<void(bool)> resend) {
  if (!Local() || !m_local->NeedsProof() || !m_local->Serves(url)) return false;
  m_heldForLocal.push_back(std::move(resend));
  // The request is queued before the proof starts because ProveLocal can release the queue at
  // once, when there is no secret. The callback then runs inside this very call.
  if (!m_proving) ProveLocal(0);
  return true;
}

// Asks the local address's directory with a fresh nonce; only the service
// that holds the user's secret answers it rightly.
void ClubClient::ProveLocal(int attempt) {
  const std::optional<QByteArray> secret = m_local->Secret();
  if (!secret) {
    ReleaseLocal(false);
    return;
  }
  m_proving = true;
  // Sixteen fresh random bytes for each attempt, so a proof recorded from an earlier exchange does
  // not fit this one.
  const QByteArray nonce = QByteArray::fromStdString(HexOf([] {
    std::string bytes(16, '\0');
    for (char& c : bytes) c = static_cast<char>(QRandomGenerator::system()->generate() & 0xFF);
    return bytes;
  }()));
  QUrl url = m_local->Setup().base;
  url.setPath(QStringLiteral("/directory"));
  url.setQuery(QStringLiteral("proof=") + QString::fromLatin1(nonce));
  QNetworkRequest r(url);
  r.setTransferTimeout(kShortTimeoutMs);
  // A redirect is not followed: it arrives as a status other than 200 and counts as a wrong
  // answer, so the proof can only come from the address that was asked.
  r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  r.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
  r.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
  QNetworkReply* reply = m_network.get(r);
  m_replies.insert(reply);
  // HMAC-SHA256 keyed with the secret, taken over the nonce's text as sent in the query, not over
  // the raw random bytes. toHex gives 64 lower-case digits and the comparison below is exact, so
  // the service must answer in lower case too.
  const QByteArray expected = QMessageAuthenticationCode::hash(nonce, *secret, QCryptographicHash::Sha256).toHex();
  connect(reply, &QNetworkReply::finished, this, [this, reply, attempt, expected] {
    m_replies.erase(reply);
    reply->deleteLater();
    m_proving = false;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Checked before the status, since a refused connection has no HTTP status and would otherwise
    // be taken for a timeout.
    if (reply->error() == QNetworkReply::ConnectionRefusedError) {
      // Nobody there: the player's service is started and asked again.
      if (attempt < kProofTries && m_local->Start()) {
        // Set again while the timer runs, so that a request arriving in the pause is queued and
        // does not start a second proof.
        m_proving = true;
        // The pause doubles up to a ceiling: attempts 0 to 5 wait 300, 600, 1200, 2400, 2400 and
        // 2400 ms, 9.3 seconds of pauses in all. A refusal at attempt 6 fails the queue.
        QTimer::singleShot(300 << std::min(attempt, 3), this, [this, attempt] { ProveLocal(attempt + 1); });
      } else {
        ReleaseLocal(false);
      }
      return;
    }
    // Without an HTTP response the status attribute is empty and reads as 0. The service is not
    // moved in this case, since silence does not show that another program holds the port.
    if (status == 0) {  // no answer in time: nothing is known, nothing is sent
      ReleaseLocal(false);
      return;
    }
    // Only the first 64 KiB are searched, which bounds the work on a reply from a program not yet
    // identified; a proof further on is not seen.
    const QByteArray body = reply->read(64 * 1024);
    const auto proof =
        DirectoryValue(std::string_view(body.constData(), static_cast<std::size_t>(body.size())), "\nProof");
    if (status == 200 && proof && QByteArray::fromStdString(*proof) == expected) {
      // Marked before the release, because the released requests pass through HeldForLocal again
      // and would be queued once more while a proof is still needed.
      m_local->SetProven(true);
      ReleaseLocal(true);
      return;
    }
    // Something else holds the local address: it hears nothing more, and
    // the player's club starts on a port of its own.
    const QUrl from = m_local->Setup().base;
    if (!m_local->MoveAside()) {
      ReleaseLocal(false);
      return;
    }
    FollowLocal(from, m_local->Setup().base);
    emit LocalAddressTaken(from, m_local->Setup().base);
    // The new port gets a proof of its own with a fresh attempt count, and the held requests keep
    // waiting for it.
    ProveLocal(0);
  });
}

// Empties the queue before calling anything, since a resent request may be held again and append
// to m_heldForLocal during the loop. The clear() gives the moved-from vector a defined state.
void ClubClient::ReleaseLocal(bool proven) {
  auto held = std::move(m_heldForLocal);
  m_heldForLocal.clear();
  for (auto& resend : held) resend(proven);
}

// Changes only the port, and only in endpoints whose scheme, host and port all match the old base;
// paths stay as they are, and an endpoint on another host is left alone.
void ClubClient::FollowLocal(const QUrl& from, const QUrl& to) {
  for (ProtectedAddress* a : {&m_endpoints.account, &m_endpoints.records, &m_endpoints.stats,
                              &m_endpoints.photoDownload, &m_endpoints.photoUpload, &m_endpoints.directory}) {
    const auto plain = a->Plain();
    if (!plain) continue;
    QUrl url(QString::fromStdString(*plain));
    // A missing port counts as 80, so an address written without a port matches the same one
    // written with :80.
    if (url.scheme() != from.scheme() || url.host() != from.host() || url.port(80) != from.port(80)) continue;
    url.setPort(to.port());
    // Stored again under the endpoint's own key, because Plain() decodes the text with that key on
    // the next use.
    a->text = files::TextCipher(a->key).EncodeText(url.toString().toStdString());
  }
}

// Moves endpoints that still carry the built-in port to the port in the service's setup. Calling
// it again is harmless: endpoints already moved no longer match the built-in port.
void ClubClient::AimAtLocal() {
  if (!Local()) return;
  const std::string_view builtIn = files::deployment::kAccountServiceAddress;
  QUrl from(QString::fromUtf8(builtIn.data(), static_cast<qsizetype>(builtIn.size())));
  from.setPath(QString());
  if (from.port(80) != m_local->Setup().base.port(80)) FollowLocal(from, m_local->Setup().base);
}

// Reads the endpoint afresh on each call, so a retry or a released request goes to the new port if
// the local service has moved meanwhile.
void ClubClient::Post(const ClubRequest& request, Done<std::optional<std::string>> done, int attempt) {
  const ProtectedAddress& address = request.service == Service::Account   ? m_endpoints.account
                                    : request.service == Service::Records ? m_endpoints.records
                                                                          : m_endpoints.stats;
  const auto plain = address.Plain();
  const QUrl url(plain ? QString::fromStdString(*plain) : QString(), QUrl::StrictMode);
  // Nothing goes to the local address before its service proved it is the
  // player's own.
  if (HeldForLocal(url, [this, request, done](bool proven) {
        if (proven)
          Post(request, done);
        else
          done(std::nullopt);
      }))
    return;
  // Nothing listened at the local club's address: the service is started
  // and the request goes again a little later, a few times.
  auto textDone = [this, request, attempt, url, done = std::move(done)](std::optional<QByteArray> body) {
    // Only a refused connection is retried: the service never received that request, so a write
    // cannot be carried out twice. After a timeout it might have been, so the failure is reported.
    if (!body && m_refused && attempt < kLocalRetries && Local() && m_local->Serves(url) && m_local->Start()) {
      // Attempts 0 to 3 wait 300, 600, 1200 and 2400 ms, 4.5 seconds together; the fifth refusal
      // reaches the caller as a failure.
      QTimer::singleShot(300 << attempt, this, [this, request, attempt, done] { Post(request, done, attempt + 1); });
      return;
    }
    done(AsText(body));
  };
  if (!plain || !url.isValid()) {
    FailLater(std::move(textDone));
    return;
  }
  QNetworkRequest r(url);
  r.setHeader(QNetworkRequest::UserAgentHeader, kUserAgent);
  r.setRawHeader("Accept", kAccept);
  r.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
  // Each operation brings its own time limit, and a retry gets the full limit again.
  r.setTransferTimeout(request.timeoutMs);
  Track(m_network.post(r, Bytes(request.Body())), std::move(textDone));
}

// The suffix is joined to the decoded address as text before parsing, with no slash added, so the
// address must already end where the suffix begins.
void ClubClient::Get(const ProtectedAddress& address, const std::string& suffix, int timeoutMs,
                     Done<std::optional<QByteArray>> done) {
  const auto plain = address.Plain();
  const QUrl url(plain ? QString::fromStdString(*plain + suffix) : QString(), QUrl::StrictMode);
  if (!plain) {
    FailLater(std::move(done));
    return;
  }
  GetUrl(url, timeoutMs, std::move(done));
}

// Unlike Post, does not repeat a refused request: the caller gets the failure at once and has to
// ask again itself.
void ClubClient::GetUrl(const QUrl& url, int timeoutMs, Done<std::optional<QByteArray>> done) {
  if (!url.isValid()) {
    FailLater(std::move(done));
    return;
  }
  if (HeldForLocal(url, [this, url, timeoutMs, done](bool proven) {
        if (!proven) {
          done(std::nullopt);
          return;
        }
        // The club may have moved to another port meanwhile.
        QUrl now = url;
        // The held address was built before the proof, so it may carry the old port. Post needs no
        // such step, as it reads the endpoint again.
        if (m_local) now.setPort(m_local->Setup().base.port());
        GetUrl(now, timeoutMs, done);
      }))
    return;
  QNetworkRequest r(url);
  r.setHeader(QNetworkRequest::UserAgentHeader, kUserAgent);
  r.setRawHeader("Accept", kAccept);
  r.setTransferTimeout(timeoutMs);
  // A request of its own: no cookies of the club's conversation go with it.
  r.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
  r.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
  Track(m_network.get(r), std::move(done));
}

// ---- Accounts ----------------------------------------------------------------------

void ClubClient::RegisterAccount(const TNuvUser& user, Done<RegisterResult> done) {
  // No reply and a reply that reads as a failure can both give RegisterResult::Failure, so the
  // caller cannot tell from it whether the service was reached.
  Post(RegisterAccountRequest(user), [done = std::move(done)](std::optional<std::string> reply) {
    done(reply ? ReadRegisterReply(*reply) : RegisterResult::Failure);
  });
}

void ClubClient::Login(const std::string& nick, const std::string& pw, Done<std::optional<TNuvUser>> done) {
  // The nick and password are captured by value, since the caller's strings may be gone when the
  // reply comes and ReadLoginReply needs them.
  Post(LoginRequest(nick, pw), [nick, pw, done = std::move(done)](std::optional<std::string> reply) {
    done(reply ? ReadLoginReply(*reply, nick, pw) : std::nullopt);
  });
}

void ClubClient::ReadTop10(Done<std::optional<List10<TNuvTop10>>> done) {
  Post(ReadTop10Request(), [done = std::move(done)](std::optional<std::string> reply) {
    // Nothing means that no reply came; once one did, the caller gets a list, whatever the reader
    // made of the text. The other list readers below work the same way.
    done(reply ? std::optional(ReadTop10Reply(*reply)) : std::nullopt);
  });
}

void ClubClient::ReadRatingPlace(double rating, Done<std::optional<int>> done) {
  Post(ReadRatingPlaceRequest(rating), [done = std::move(done)](std::optional<std::string> reply) {
    done(reply ? ReplyNumber(*reply) : std::nullopt);
  });
}

void ClubClient::CountMembers(Done<std::optional<int>> done) {
  Post(CountMembersRequest(), [done = std::move(done)](std::optional<std::string> reply) {
    done(reply ? ReplyNumber(*reply) : std::nullopt);
  });
}

void ClubClient::ReadInfo(const std::string& nick, Done<std::optional<TInfo14>> done) {
  Post(ReadInfoRequest(nick), [done = std::move(done)](std::optional<std::string> reply) {
    done(reply ? ReadInfoReply(*reply) : std::nullopt);
  });
}

void ClubClient::SaveInfo(const std::string& nick, const std::string& pw, const TInfo14& info, Done<bool> done) {
  // True only when a reply came and carries the "ok" pair; a lost connection and a refusal by the
  // service both give false.
  Post(SaveInfoRequest(nick, pw, info),
       [done = std::move(done)](std::optional<std::string> reply) { done(reply && HasFlagPair(*reply, "ok")); });
}

void ClubClient::ReadGameRecord(const std::string& nick, const std::string& pw, Done<std::optional<TNuvGame>> done) {
  Post(ReadGameRecordRequest(nick, pw), [done = std::move(done)](std::optional<std::string> reply) {
    done(reply ? ReadGameRecordReply(*reply) : std::nullopt);
  });
}

void ClubClient::ReadGameRecordAtCreation(const std::string& nick, const std::string& pw,
                                          Done<std::optional<TNuvGame>> done) {
  // The request is the record read's, so a service answers it with the
  // whole record: the fields of the short form are taken from that one by
  // name. A reply in the short form itself is read as such.
  Post(ReadGameRecordRequest(nick, pw), [done = std::move(done)](std::optional<std::string> reply) {
    if (!reply) return done(std::nullopt);
    if (const auto whole = ReadGameRecordReply(*reply)) {
      // Starts from a default record, so fields other than the six copied below keep their
      // defaults and do not show what the service has stored.
      TNuvGame g;
      g.Kon = whole->Kon;
      g.Best = whole->Best;
      g.Rating = whole->Rating;
      g.KonL = whole->KonL;
      g.R1 = whole->R1;
      g.R2 = whole->R2;
      return done(g);
    }
    done(ReadGameRecordAtCreationReply(*reply));
  });
}

void ClubClient::WriteGameRecord(const std::string& nick, const std::string& pw, const TNuvGame& game,
                                 Done<bool> done) {
  // A default mark stands for a write that carries no rated game's mark.
  WriteGameRecord(nick, pw, game, RatedGameMark{}, std::move(done));
}

void ClubClient::WriteGameRecord(const std::string& nick, const std::string& pw, const TNuvGame& game,
                                 const RatedGameMark& mark, Done<bool> done) {
  Post(WriteGameRecordRequest(nick, pw, game, mark),
       [done = std::move(done)](std::optional<std::string> reply) { done(reply && HasFlagPair(*reply, "ok")); });
}

// ---- Photos --------------------------------------------------------------------------

void ClubClient::DownloadPhoto(const std::string& nick, Done<std::optional<QByteArray>> done) {
  // The nick goes into the address: only a nick that passes its check does.
  if (CheckAccountField(FieldKind::Nick, nick) != FieldCheck::Valid) {
    FailLater(std::move(done));
    return;
  }
  // For a nick "anna" this adds "anna.jpg" to the end of the configured address.
  Get(m_endpoints.photoDownload, nick + ".jpg", kLongTimeoutMs, std::move(done));
}

void ClubClient::UploadPhoto(const std::string& nick, const std::string& pw, const QByteArray& jpeg, Done<bool> done) {
  // Looks for "Ok" anywhere in the raw body and minds the case, unlike the "ok" pair of the
  // account operations.
  auto boolDone = [done = std::move(done)](std::optional<QByteArray> body) { done(body && body->contains("Ok")); };
  const auto plain = m_endpoints.photoUpload.Plain();
  // Tested before the form is built, so an early return leaves no multipart object without an
  // owner.
  if (!plain || CheckAccountField(FieldKind::Nick, nick) != FieldCheck::Valid) {
    FailLater(std::move(boolDone));
    return;
  }
  auto* multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  const auto field = [multi](const char* name, const QByteArray& value) {
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader, QByteArray("form-data; name=\"") + name + "\"");
    part.setBody(value);
    multi->append(part);
  };
  // The text fields are sent in Windows-1251, the encoding in which form replies are read back.
  field("nick", Bytes(files::Utf8ToCp1251(nick)));
  field("pw", Bytes(files::Utf8ToCp1251(pw)));
  QHttpPart file;
  file.setHeader(QNetworkRequest::ContentTypeHeader, "image/jpeg");
  file.setHeader(QNetworkRequest::ContentDispositionHeader,
                 QByteArray("form-data; name=\"file\"; filename=\"") + Bytes(nick) + ".jpg\"");
  file.setBody(jpeg);
  multi->append(file);
  QNetworkRequest r(QUrl(QString::fromStdString(*plain)));
  r.setHeader(QNetworkRequest::UserAgentHeader, kUserAgent);
  r.setRawHeader("Accept", kAccept);
  r.setTransferTimeout(kLongTimeoutMs);
  QNetworkReply* reply = m_network.post(r, multi);
  // The form must live until the transfer ends; as the reply's child it is deleted together with
  // the reply, which Track disposes of.
  multi->setParent(reply);
  Track(reply, std::move(boolDone));
}

// ---- Lists -------------------------------------------------------------------------------

void ClubClient::CountRecords(int gid, Done<std::optional<int>> done) {
  Post(CountRecordsRequest(gid), [done = std::move(done)](std::optional<std::string> reply) {
    done(reply ? ReplyNumber(*reply) : std::nullopt);
  });
}

void ClubClient::ReadRecords(int gid, Done<std::optional<List10<TNuvRecord>>> done) {
  // The list number is captured because ReadRecordsReply needs it along with the text.
  Post(ReadRecordsRequest(gid), [gid, done = std::move(done)](std::optional<std::string> reply) {
    done(reply ? std::optional(ReadRecordsReply(*reply, gid)) : std::nullopt);
  });
}

void ClubClient::ReadRecordsOfPlayer(int gid, const std::string& nick, const std::string& city,
                                     Done<std::optional<List10<TNuvRecord>>> done) {
  Post(ReadRecordsOfPlayerRequest(gid, nick, city), [gid, done = std::move(done)](std::optional<std::string> reply) {
    done(reply ? std::optional(ReadRecordsReply(*reply, gid)) : std::nullopt);
  });
}

void ClubClient::WriteRecord(int gid, const TNuvRecord& entry, Done<std::optional<int>> done) {
  Post(WriteRecordRequest(gid, entry), [done = std::move(done)](std::optional<std::string> reply) {
    done(reply ? ReplyNumber(*reply) : std::nullopt);
  });
}

// ---- Statistics and the tournament ------------------------------------------------------

void ClubClient::ReadStats(int gid, Done<std::optional<TNuvStat>> done) {
  Post(ReadStatsRequest(gid), [gid, done = std::move(done)](std::optional<std::string> reply) {
    done(reply ? std::optional(ReadStatsReply(*reply, gid)) : std::nullopt);
  });
}

namespace {
// Adapts a yes-or-no callback to Post: true needs both a reply and an acknowledgement in it, so
// false does not tell a lost connection from a refusal.
ClubClient::Done<std::optional<std::string>> AckDone(ClubClient::Done<bool> done) {
  return [done = std::move(done)](std::optional<std::string> reply) { done(reply && ReplyAck(*reply)); };
}
}  // namespace

void ClubClient::ReportStart(int gid, int stat1, int stat2, Done<bool> done) {
  Post(ReportStartRequest(gid, stat1, stat2), AckDone(std::move(done)));
}

void ClubClient::ReportLike(int gid, int stat3, const std::string& nick, Done<bool> done) {
  Post(ReportLikeRequest(gid, stat3, nick), AckDone(std::move(done)));
}

void ClubClient::ReportGameStats(int gid, const std::array<int, 12>& values, Done<bool> done) {
  Post(ReportGameStatsRequest(gid, values), AckDone(std::move(done)));
}

void ClubClient::TourRegister(const TNuvTour& account, Done<bool> done) {
  Post(TourRegisterRequest(account), AckDone(std::move(done)));
}

// Keeps a lost connection apart from an unknown account. In both cases the result carries the
// account as it was asked about, and only Found carries the one read from the reply.
void ClubClient::TourLogin(const TNuvTour& account, Done<TourLoginResult> done) {
  Post(TourLoginRequest(account), [account, done = std::move(done)](std::optional<std::string> reply) {
    if (!reply) {
      done(TourLoginResult{TourLoginResult::Code::NoConnection, account});
      return;
    }
    const auto found = ReadTourLoginReply(*reply, account);
    done(found ? TourLoginResult{TourLoginResult::Code::Found, *found}
               : TourLoginResult{TourLoginResult::Code::NotFound, account});
  });
}

void ClubClient::TourReportResult(const TNuvTour& account, Done<bool> done) {
  Post(TourReportResultRequest(account), AckDone(std::move(done)));
}

void ClubClient::TourReadTop10(int gid, Done<std::optional<List10<TNuvTour>>> done) {
  Post(TourReadTop10Request(gid), [gid, done = std::move(done)](std::optional<std::string> reply) {
    done(reply ? std::optional(ReadTourTop10Reply(*reply, gid)) : std::nullopt);
  });
}

void ClubClient::TourReadPlace(int gid, const std::string& nick, const std::string& key,
                               Done<std::optional<int>> done) {
  Post(TourReadPlaceRequest(gid, nick, key), [done = std::move(done)](std::optional<std::string> reply) {
    // Uses ReplyNumberFromFirst, where the other number operations use ReplyNumber; the two
    // readers are not interchangeable here.
    done(reply ? ReplyNumberFromFirst(*reply) : std::nullopt);
  });
}

void ClubClient::TourCountPlayers(int gid, Done<std::optional<int>> done) {
  Post(TourCountPlayersRequest(gid), [done = std::move(done)](std::optional<std::string> reply) {
    done(reply ? ReplyNumber(*reply) : std::nullopt);
  });
}

void ClubClient::TourCreateTable(const TNuvTable& table, Done<bool> done) {
  Post(TourCreateTableRequest(table), AckDone(std::move(done)));
}

void ClubClient::TourReadTables(int gid, Done<std::optional<List10<TNuvTable>>> done) {
  Post(TourReadTablesRequest(gid), [gid, done = std::move(done)](std::optional<std::string> reply) {
    done(reply ? std::optional(ReadTablesReply(*reply, gid)) : std::nullopt);
  });
}

void ClubClient::TourRemoveTable(int gid, const std::string& nick, const std::string& key, Done<bool> done) {
  Post(TourRemoveTableRequest(gid, nick, key), AckDone(std::move(done)));
}

QString ReadOutsideAddress(const QByteArray& reply) {
  // Measured before trimming, so blanks and line ends count: a reply of 46 bytes is refused even
  // if the address in it is short.
  if (reply.size() > 45) return {};
  const QString text = QString::fromLatin1(reply).trimmed();
  QHostAddress address;
  if (text.isEmpty() || !address.setAddress(text) || address.protocol() != QAbstractSocket::IPv4Protocol) return {};
  // Shown in the form the service gave only when it is the plain dotted form.
  return address.toString() == text ? text : QString();
}

// Keeps only scheme, host and port of the statistics address. The path should begin with a slash,
// since QUrl treats a host followed by a relative path as invalid.
QUrl ClubClient::ServiceUrl(const QString& path, bool webSocket) const {
  const auto plain = m_endpoints.stats.Plain();
  if (!plain) return {};
  QUrl url(QString::fromStdString(*plain), QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty()) return {};
  url.setPath(path);
  url.setQuery(QString());
  url.setFragment(QString());
  // Any user name or password in the configured address is left out of the derived one.
  url.setUserInfo(QString());
  // An https base gives wss; any other scheme gives ws.
  if (webSocket) url.setScheme(url.scheme() == QLatin1String("https") ? QStringLiteral("wss") : QStringLiteral("ws"));
  return url;
}

void ClubClient::FetchOutsideAddress(Done<QString> done) {
  // With no usable statistics address ServiceUrl returns an invalid URL, which GetUrl turns into a
  // delayed failure, so the caller still gets its empty text.
  GetUrl(
      ServiceUrl(QStringLiteral("/ip")), kOutsideAddressTimeoutMs,
      [done = std::move(done)](std::optional<QByteArray> body) { done(body ? ReadOutsideAddress(*body) : QString()); });
}

void ClubClient::FetchDirectory(Done<std::optional<std::string>> done) {
  Get(m_endpoints.directory, {}, kLongTimeoutMs, [done = std::move(done)](std::optional<QByteArray> body) {
    if (!body) {
      done(std::nullopt);
      return;
    }
    // Passed on byte for byte; the Windows-1251 conversion that Post applies would garble it.
    done(body->toStdString());  // the directory is UTF-8
  });
}

}  // namespace quarnel::club
