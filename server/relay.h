// SPDX-License-Identifier: GPL-3.0-or-later
// The relay: two copies of the program that cannot reach each other both
// connect out to the service (a WebSocket at /relay on its own port), and
// the relay joins them and passes the peer protocol's bytes unchanged, both
// ways. It pairs a host with a guest by a sixteen-digit code or by a world
// tournament table; it only ever joins two sockets it paired, so nothing
// else can be reached through it. Pairs live in memory on the listening
// thread; what several instances must share (which instance holds a code's
// or a table's waiting host) goes to the database through the service's
// backend, never blocking this thread.
#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QLoggingCategory>
#include <QObject>
#include <QPair>
#include <QString>
#include <functional>
#include <memory>

#include "server/handlers.h"
#include "server/relay_query.h"

class QHostAddress;
class QTcpSocket;
class QWebSocket;

namespace quarnel::server {

Q_DECLARE_LOGGING_CATEGORY(lcClubRelay)

// What one relay socket and one relayed game may use.
struct RelayLimits {
  int bytesPerSecond = 16'384;     // per connection, with a burst of burstBytes
  int burstBytes = 64 * 1024;      //
  qint64 gameBytes = 8LL << 20;    // both ways together, per relayed game
  int perAddress = 4;              // open relay sockets from one address
  int total = 2000;                // open relay sockets in all
  int pairedIdleMs = 600'000;      // a game without a byte from either end
  int waitingIdleMs = 900'000;     // a host waiting for its guest (a code's lifetime)
  int messageBytes = 64 * 1024;    // one incoming frame or message
  qint64 queueBytes = 256 * 1024;  // unsent bytes queued for one socket
  int pingMs = 15'000;             // the relay pings each end this often
  int silentMs = 30'000;           // an end silent this long at a ping is gone (so within 45 s)
  LookupBudget::Rates lookups;     // failed lookups of codes and tables
};

// The close codes a refused or ended socket gets.
enum RelayClose : int {
  kRelayPeerGone = 1000,
  kRelayElsewhere = 4302,
  kRelayMalformed = 4400,
  kRelayNoTable = 4403,
  kRelayUnknown = 4404,
  kRelayIdle = 4408,
  kRelayTooMuch = 4413,
  kRelayFlood = 4429,
  kRelayFailed = 4500,
  kRelayBusy = 4503,
};
// The reasons a pair's remaining end hears with kRelayPeerGone: the other
// end closed its side, or the relay cut it off (silent, or not reading).
inline constexpr char kPeerGoneReason[] = "peer gone";
inline constexpr char kPeerLostReason[] = "peer lost";

class RelayEnd;

// The relay URL of an instance: its public URL with http -> ws, https ->
// wss and the path /relay. Empty when the URL is not http or https.
QString RelayUrlOf(const QString& publicUrl);

class Relay : public QObject {
  Q_OBJECT
 public:
  using Backend = std::function<void(ClubRequest, std::function<void(Reply)>)>;

  Relay(Backend backend, bool trustProxy, QObject* parent = nullptr);
  ~Relay() override;

  // This instance's public URL, recorded beside the codes and tables it
  // relays. Setting it forgets whatever an earlier run of this instance left
  // waiting in the database.
  void SetInstance(const QString& publicUrl);
  const QString& Instance() const { return m_instance; }
  void SetLimits(const RelayLimits& limits) {
    m_limits = limits;
    m_lookups = LookupBudget(limits.lookups);
  }
  const RelayLimits& Limits() const { return m_limits; }

  // How the relay finds the connection a WebSocket was upgraded from (by
  // its peer's address and port), to charge what arrives on it.
  using ConnectionFinder = std::function<QTcpSocket*(const QHostAddress&, quint16)>;
  void SetConnectionFinder(ConnectionFinder finder) { m_findConnection = std::move(finder); }

  // A socket the HTTP server upgraded; the relay owns it from now on.
  void Accept(std::unique_ptr<QWebSocket> socket);

  // Open relay sockets, and pairs passing bytes.
  int Open() const { return m_open; }
  int Pairs() const { return m_pairs; }
  // Lookups refused because their address or the service guessed too much.
  int GuessesRefused() const { return m_guessesRefused; }

 private:
  friend class RelayEnd;
  void Submit(RelayStep step, std::function<void(Reply)> done);
  void Pair(RelayEnd* host, RelayEnd* guest);
  void RenewTable(RelayEnd* host);
  void Gone(RelayEnd* end);

  Backend m_backend;
  ConnectionFinder m_findConnection;
  bool m_trustProxy;
  QString m_instance;
  RelayLimits m_limits;
  QElapsedTimer m_clock;
  QHash<QString, RelayEnd*> m_codes;               // waiting hosts by code
  QHash<QPair<int, QString>, RelayEnd*> m_tables;  // waiting hosts by (gid, nick key)
  QHash<QString, int> m_byAddress;                 // open sockets by address group
  LookupBudget m_lookups{LookupBudget::Rates{}};
  int m_open = 0;
  int m_pairs = 0;
  int m_guessesRefused = 0;
};

}  // namespace quarnel::server
