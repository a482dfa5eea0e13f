// SPDX-License-Identifier: GPL-3.0-or-later
// The program's one HTTP client of the club service. Every operation is
// sent at once and answers later through its callback, on the thread's
// event loop; nothing waits on a socket. Every failure - refused connection,
// timeout, HTTP error, broken reply - arrives as the operation's failure
// value. Whoever waits for an answer keeps a state of its own and goes on
// in the callback.
#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "club_wire/operations.h"
#include "club_wire/wire.h"

class QNetworkReply;
class QUrl;

namespace quarnel::club {

class LocalService;

// TourLogin's outcome: the account found (with the service's copy), the
// service out of reach, or no such account (the one asked about).
struct TourLoginResult {
  enum class Code { Found = 0, NoConnection = 1, NotFound = 2 };
  Code code = Code::NoConnection;
  TNuvTour account;
};

// The address the club service saw a request come from, as its /ip
// answers it: an IPv4 address of at most 45 bytes, blanks and line ends
// around it allowed; anything else is nothing.
QString ReadOutsideAddress(const QByteArray& reply);

class ClubClient : public QObject {
  Q_OBJECT
 public:
  template <typename T>
  using Done = std::function<void(T)>;

  explicit ClubClient(Endpoints endpoints, QObject* parent = nullptr);
  // Requests still under way are dropped; their callbacks are not called.
  ~ClubClient() override;

  const Endpoints& endpoints() const { return m_endpoints; }
  Endpoints& endpoints() { return m_endpoints; }
  // Ends every request under way; each reports its failure value.
  void AbortAll();
  int Pending() const { return static_cast<int>(m_replies.size()); }

  // Accounts (AccountService).
  void RegisterAccount(const TNuvUser& user, Done<RegisterResult> done);
  void Login(const std::string& nick, const std::string& pw, Done<std::optional<TNuvUser>> done);
  void ReadTop10(Done<std::optional<List10<TNuvTop10>>> done);
  void ReadRatingPlace(double rating, Done<std::optional<int>> done);
  void CountMembers(Done<std::optional<int>> done);
  void ReadInfo(const std::string& nick, Done<std::optional<TInfo14>> done);
  void SaveInfo(const std::string& nick, const std::string& pw, const TInfo14& info, Done<bool> done);
  void ReadGameRecord(const std::string& nick, const std::string& pw, Done<std::optional<TNuvGame>> done);
  void ReadGameRecordAtCreation(const std::string& nick, const std::string& pw, Done<std::optional<TNuvGame>> done);
  void WriteGameRecord(const std::string& nick, const std::string& pw, const TNuvGame& game, Done<bool> done);
  void WriteGameRecord(const std::string& nick, const std::string& pw, const TNuvGame& game, const RatedGameMark& mark,
                       Done<bool> done);
  // Photos (PhotoStore). The upload carries the member's nick and password.
  void DownloadPhoto(const std::string& nick, Done<std::optional<QByteArray>> done);
  void UploadPhoto(const std::string& nick, const std::string& pw, const QByteArray& jpeg, Done<bool> done);
  // Lists (RecordsService).
  void CountRecords(int gid, Done<std::optional<int>> done);
  void ReadRecords(int gid, Done<std::optional<List10<TNuvRecord>>> done);
  void ReadRecordsOfPlayer(int gid, const std::string& nick, const std::string& city,
                           Done<std::optional<List10<TNuvRecord>>> done);
  void WriteRecord(int gid, const TNuvRecord& entry, Done<std::optional<int>> done);
  // Statistics and the world tournament (StatsService).
  void ReadStats(int gid, Done<std::optional<TNuvStat>> done);
  void ReportStart(int gid, int stat1, int stat2, Done<bool> done);
  void ReportLike(int gid, int stat3, const std::string& nick, Done<bool> done);
  void ReportGameStats(int gid, const std::array<int, 12>& values, Done<bool> done);
  void TourRegister(const TNuvTour& account, Done<bool> done);
  void TourLogin(const TNuvTour& account, Done<TourLoginResult> done);
  void TourReportResult(const TNuvTour& account, Done<bool> done);
  void TourReadTop10(int gid, Done<std::optional<List10<TNuvTour>>> done);
  void TourReadPlace(int gid, const std::string& nick, const std::string& key, Done<std::optional<int>> done);
  void TourCountPlayers(int gid, Done<std::optional<int>> done);
  void TourCreateTable(const TNuvTable& table, Done<bool> done);
  void TourReadTables(int gid, Done<std::optional<List10<TNuvTable>>> done);
  void TourRemoveTable(int gid, const std::string& nick, const std::string& key, Done<bool> done);
  // The address this machine has as the club service sees it (the outside
  // address behind a home router), or the empty text when it cannot be had
  // within a few seconds.
  void FetchOutsideAddress(Done<QString> done);
  static constexpr int kOutsideAddressTimeoutMs = 5000;
  // The club service's own address with `path` in place of the operation's
  // (the statistics service's scheme, host and port); as a WebSocket
  // address (ws, wss) when `webSocket`. Invalid when none is configured.
  QUrl ServiceUrl(const QString& path, bool webSocket = false) const;
  // The service directory (UTF-8 text), or nothing.
  void FetchDirectory(Done<std::optional<std::string>> done);
  // Any operation built by operations.h; the reply in UTF-8, or nothing.
  void Send(const ClubRequest& request, Done<std::optional<std::string>> done) { Post(request, std::move(done)); }
  // The local club service started when its address does not answer
  // (none: nothing is ever started). Not owned.
  // The addresses of the built-in local club follow it to the port it
  // listens on (QUARNEL_LOCAL_CLUB_PORT, or where it moved).
  void SetLocalService(LocalService* local) {
    m_local = local;
    AimAtLocal();
  }
  // Points the built-in local addresses at the local service's port.
  void AimAtLocal();
  // The local service only while the club in use is the club on this
  // computer: an address the player chose is never proved, moved or started.
  LocalService* Local() const { return m_localInUse ? m_local : nullptr; }
  void SetLocalInUse(bool inUse) { m_localInUse = inUse; }
  // How often a request refused at the local address goes again while the
  // service starts (after 0.3, 0.6, 1.2 and 2.4 seconds).
  static constexpr int kLocalRetries = 4;

  // How often the local address is asked for the service's proof while
  // the service starts (after 0.3 s, doubling).
  static constexpr int kProofTries = 6;

  // The largest reply body read; a longer one is a failure.
  static constexpr qint64 kMaxReplyBytes = 2 * 1024 * 1024;

 signals:
  // A request got a reply: the service is there (again).
  void ServiceAnswered();
  // Something that is not the player's club answered on the local address;
  // the club moved to `to` (the player is told).
  void LocalAddressTaken(const QUrl& from, const QUrl& to);

 private:
  // Sends a form and hands the reply, converted to UTF-8, or nothing.
  void Post(const ClubRequest& request, Done<std::optional<std::string>> done, int attempt = 0);
  // A GET without cookies; the raw body or nothing.
  void Get(const ProtectedAddress& address, const std::string& suffix, int timeoutMs,
           Done<std::optional<QByteArray>> done);
  void GetUrl(const QUrl& url, int timeoutMs, Done<std::optional<QByteArray>> done);
  void Track(QNetworkReply* reply, Done<std::optional<QByteArray>> done);
  // Reports a failure on the next turn of the event loop.
  void FailLater(Done<std::optional<QByteArray>> done);
  // A request to the local address waits for the service's proof: true
  // when `resend` was kept (called with whether to go on).
  bool HeldForLocal(const QUrl& url, std::function<void(bool)> resend);
  void ProveLocal(int attempt);
  void ReleaseLocal(bool proven);
  // Points every address at the old local base to the new one.
  void FollowLocal(const QUrl& from, const QUrl& to);

  Endpoints m_endpoints;
  QNetworkAccessManager m_network;
  std::set<QNetworkReply*> m_replies;
  LocalService* m_local = nullptr;
  bool m_refused = false;  // the reply failing right now found nobody listening
  bool m_proving = false;
  bool m_localInUse = true;
  std::vector<std::function<void(bool)>> m_heldForLocal;
};

}  // namespace quarnel::club
