// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/relay.h"

#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <QHostAddress>
#include <QNetworkRequest>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>
#include <algorithm>
#include <cstring>

namespace quarnel::server {

Q_LOGGING_CATEGORY(lcClubRelay, "quarnel.club.relay", QtInfoMsg)

namespace {

// How long a closed socket may take over its closing handshake.
constexpr int kClosingMs = 5'000;

// An address as the log and the per-address count show it: IPv4 plainly,
// even when it came as IPv4-mapped IPv6.
QString PlainAddress(const QHostAddress& address) {
  bool v4 = false;
  const quint32 ip = address.toIPv4Address(&v4);
  return v4 ? QHostAddress(ip).toString() : address.toString();
}

// What the kernel has received on a connection since it opened, whatever it
// carried: WebSocket pings and other control frames too, which the WebSocket
// answers by itself and never reports. -1 when it cannot tell.
qint64 ReceivedOnWire(qintptr descriptor) {
  if (descriptor < 0) return -1;
  tcp_info info{};
  socklen_t size = sizeof info;
  if (getsockopt(static_cast<int>(descriptor), IPPROTO_TCP, TCP_INFO, &info, &size) != 0 ||
      size < offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received)
    return -1;
  return static_cast<qint64>(info.tcpi_bytes_received);
}

}  // namespace

QString RelayUrlOf(const QString& publicUrl) {
  QUrl url(publicUrl, QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty()) return {};
  const QString scheme = url.scheme().toLower();
  if (scheme == QLatin1String("http")) {
    url.setScheme(QStringLiteral("ws"));
  } else if (scheme == QLatin1String("https")) {
    url.setScheme(QStringLiteral("wss"));
  } else {
    return {};
  }
  url.setPath(QStringLiteral("/relay"));
  url.setQuery(QString());
  url.setFragment(QString());
  url.setUserInfo(QString());
  return url.toString(QUrl::FullyEncoded);
}

// What the two ends of one relayed game share. A world tournament table's
// game is witnessed: the host names the game in its first message (its
// answer to the guest's request), and when the game ends the relay records
// which end closed its side while the other was still there, or that it cut
// the game itself, so the club can decide between the players' claims.
struct RelayGame {
  qint64 bytes = 0;
  bool open = true;
  bool table = false;
  bool answerRead = false;
  std::string gameId;
};

// One relay socket: asking the database, a host waiting, or one end of a
// pair. It owns its socket and goes when the socket has gone.
class RelayEnd : public QObject {
 public:
  enum class State { Asking, Waiting, Paired, Closed };

  RelayEnd(Relay* relay, std::unique_ptr<QWebSocket> socket, QString address, QString group)
      : QObject(relay),
        m_relay(relay),
        m_socket(socket.release()),
        m_address(std::move(address)),
        m_group(std::move(group)) {
    m_socket->setParent(this);
    m_last = relay->m_clock.elapsed();
    m_heard = m_last;
    m_lastRefill = m_last;
    m_tokens = relay->m_limits.burstBytes;
    m_idle.setSingleShot(true);
    connect(&m_idle, &QTimer::timeout, this, &RelayEnd::CheckIdle);
    connect(m_socket, &QWebSocket::disconnected, this, [this] {
      m_relay->Gone(this);
      deleteLater();
    });
  }

  // Takes the socket in: its bounds, its signals, the first deadline, and
  // the relay's pings.
  void Start(const RelayAsk& ask) {
    m_ask = ask;
    const RelayLimits& limits = m_relay->m_limits;
    m_socket->setMaxAllowedIncomingFrameSize(static_cast<quint64>(limits.messageBytes));
    m_socket->setMaxAllowedIncomingMessageSize(static_cast<quint64>(limits.messageBytes));
    // What waits unread on this side is bounded too: beyond a frame or two
    // the kernel holds it back and the sender waits, rather than the
    // service's memory growing at the sender's pace (a closing socket is not
    // read, and reads nothing more).
    m_socket->setReadBufferSize(2 * static_cast<qint64>(limits.messageBytes) + 1024);
    connect(m_socket, &QWebSocket::textMessageReceived, this,
            [this] { Fail(kRelayMalformed, "text", "it sent a text frame"); });
    connect(m_socket, &QWebSocket::binaryMessageReceived, this, &RelayEnd::Bytes);
    connect(m_socket, &QWebSocket::pong, this, [this] { Heard(); });
    // The connection under the WebSocket: what arrives on it is charged
    // after the WebSocket has read it, control frames included.
    QTcpSocket* tcp = m_socket->findChild<QTcpSocket*>();
    if (!tcp && m_relay->m_findConnection)
      tcp = m_relay->m_findConnection(m_socket->peerAddress(), m_socket->peerPort());
    if (tcp) {
      m_descriptor = tcp->socketDescriptor();
      connect(tcp, &QTcpSocket::readyRead, this, &RelayEnd::AfterRead);
    }
    m_wire = ReceivedOnWire(m_descriptor);
    m_idle.start(limits.waitingIdleMs);
    m_ping.setInterval(limits.pingMs);
    connect(&m_ping, &QTimer::timeout, this, &RelayEnd::Ping);
    m_ping.start();
  }

  // Closes this end with a code; its peer, if any, with `peerCode`.
  void Close(int code, const char* reason, int peerCode = kRelayPeerGone, const char* peerReason = kPeerGoneReason) {
    if (m_state == State::Closed) return;
    // The peer left behind is told this end went: the game is this end's
    // to lose, as the peer's copy will count it.
    Witness(peerCode == kRelayPeerGone && std::strcmp(peerReason, kPeerGoneReason) == 0);
    // Closed before the socket is: closing it may report it gone at once.
    RelayEnd* peer = Detach();
    // A socket gone already is not written to.
    if (m_socket->state() == QAbstractSocket::ConnectedState &&
        m_socket->bytesToWrite() > m_relay->m_limits.queueBytes) {
      // A closing frame would only wait behind what it never reads.
      m_socket->abort();
    } else if (m_socket->state() == QAbstractSocket::ConnectedState) {
      m_socket->close(static_cast<QWebSocketProtocol::CloseCode>(code), QString::fromLatin1(reason));
      // A client that never answers the close is cut off.
      QTimer::singleShot(kClosingMs, m_socket, [socket = QPointer<QWebSocket>(m_socket)] {
        if (socket) socket->abort();
      });
    }
    if (peer) peer->Close(peerCode, peerReason);
  }

  // Ends this end at once, without a closing handshake it could not take
  // part in (it reads nothing, or it is not there); its peer is told. The
  // peer hears "peer lost", not "peer gone": this end did not close its side,
  // so the game was cut rather than left, and neither copy may count a win.
  void Cut(int code, const char* reason, const char* why) {
    if (m_state == State::Closed) return;
    qCInfo(lcClubRelay, "cut %s off with %d %s: %s", qPrintable(m_address), code, reason, why);
    Witness(false);
    RelayEnd* peer = Detach();
    m_socket->abort();
    if (peer) peer->Close(kRelayPeerGone, kPeerLostReason);
  }

  // Forgets this end without a word to its socket; the peer is closed.
  void Drop() {
    if (m_state == State::Closed) return;
    Witness(true);
    if (RelayEnd* peer = Detach()) peer->Close(kRelayPeerGone, kPeerGoneReason);
  }

  // Refuses or ends this end with a log line that names its address and why.
  void Fail(int code, const char* reason, const char* why) {
    if (m_state == State::Closed) return;
    qCInfo(lcClubRelay, "closed %s with %d %s: %s", qPrintable(m_address), code, reason, why);
    Close(code, reason);
  }

  // A pair ended for what one end did: both ends get the same code.
  void FailPair(int code, const char* reason, const char* why) {
    if (m_state == State::Closed) return;
    qCInfo(lcClubRelay, "closed the game of %s with %d %s: %s", qPrintable(m_address), code, reason, why);
    Close(code, reason, code, reason);
  }

  void Send(const QString& line) { m_socket->sendTextMessage(line); }

  void BecomeWaiting() {
    m_state = State::Waiting;
    m_last = m_relay->m_clock.elapsed();
    m_idle.start(m_relay->m_limits.waitingIdleMs);
  }

  void BecomePaired(RelayEnd* peer, std::shared_ptr<RelayGame> game) {
    m_state = State::Paired;
    m_peer = peer;
    m_game = std::move(game);
    m_last = m_relay->m_clock.elapsed();
    m_idle.start(m_relay->m_limits.pairedIdleMs);
    Send(QStringLiteral("PAIRED"));
  }

  State state() const { return m_state; }
  const RelayAsk& ask() const { return m_ask; }
  const QString& address() const { return m_address; }
  const QString& group() const { return m_group; }
  QString& code() { return m_code; }
  bool& counted() { return m_counted; }

 private:
  void Bytes(const QByteArray& message) {
    if (m_state == State::Closed) return;
    Heard();
    if (m_state != State::Paired || !m_peer) {
      Fail(kRelayMalformed, "not paired", "it sent bytes before it was paired");
      return;
    }
    m_messageBytes += message.size();
    if (!Charge()) return;
    const RelayLimits& limits = m_relay->m_limits;
    m_game->bytes += message.size();
    if (m_game->bytes > limits.gameBytes) {
      FailPair(kRelayTooMuch, "too much", "the game passed the relay's bytes per game");
      return;
    }
    m_last = m_relay->m_clock.elapsed();
    if (m_game->table && !m_game->answerRead && m_ask.kind == RelayAsk::Kind::HostTable) {
      m_game->answerRead = true;
      m_game->gameId =
          HostAnswerGameId(std::string_view(message.constData(), static_cast<std::size_t>(message.size())));
    }
    RelayEnd* peer = m_peer;
    peer->m_socket->sendBinaryMessage(message);
    // Out now rather than on the next turn of the event loop: a leg waits
    // for nothing else.
    peer->m_socket->flush();
    peer->CheckQueue();
  }

  // Charges what arrived since the last charge against the rate: every byte
  // on the wire where the kernel can say, the messages' bytes where not.
  // False (and the end is closed) when it came too fast.
  bool Charge() {
    const RelayLimits& limits = m_relay->m_limits;
    const qint64 now = m_relay->m_clock.elapsed();
    qint64 fresh = 0;
    const qint64 wire = ReceivedOnWire(m_descriptor);
    if (wire >= 0 && m_wire >= 0) {
      fresh = std::max<qint64>(0, wire - m_wire);
      m_wire = wire;
    } else {
      fresh = m_messageBytes - m_messageCharged;
      m_messageCharged = m_messageBytes;
    }
    m_tokens = std::min<double>(limits.burstBytes,
                                m_tokens + static_cast<double>(now - m_lastRefill) * limits.bytesPerSecond / 1000.0);
    m_lastRefill = now;
    m_tokens -= static_cast<double>(fresh);
    if (m_tokens < 0) {
      Fail(kRelayFlood, "flood", "it sent faster than the relay's rate");
      return false;
    }
    return true;
  }

  // A socket that does not read what it is sent (relayed bytes, or the
  // answers to its own pings) is cut off before its queue grows past its bound.
  bool CheckQueue() {
    if (m_state == State::Closed) return false;
    if (m_socket->bytesToWrite() <= m_relay->m_limits.queueBytes) return true;
    Cut(kRelayFlood, "flood", "it did not read what the relay sent it");
    return false;
  }

  // After the WebSocket has read what arrived: charged, and the answers it
  // queued by itself (pongs) are bounded.
  void AfterRead() {
    if (m_state == State::Closed) {
      // Closing, it may still be sent pings whose answers it never reads,
      // or go on flooding: it is cut off rather than waited for.
      const qint64 wire = ReceivedOnWire(m_descriptor);
      if (m_socket->bytesToWrite() > m_relay->m_limits.queueBytes ||
          (wire >= 0 && m_wire >= 0 && wire - m_wire > m_relay->m_limits.burstBytes))
        m_socket->abort();
      return;
    }
    Heard();
    if (Charge()) CheckQueue();
  }

  void Heard() { m_heard = m_relay->m_clock.elapsed(); }

  // The relay's own ping: an end that has sent nothing at all (not even the
  // answer to the last pings) for too long has vanished with its network,
  // and its peer hears so now rather than when TCP gives up.
  void Ping() {
    if (m_state == State::Closed) return;
    const RelayLimits& limits = m_relay->m_limits;
    if (m_relay->m_clock.elapsed() - m_heard > limits.silentMs) {
      Cut(kRelayIdle, "gone", "it answered no ping");
      return;
    }
    m_socket->ping();
    CheckQueue();
  }

  // A witnessed game ends now (before Detach): `thisLeft`, this end went
  // while its peer was still there; otherwise the relay cut the game.
  void Witness(bool thisLeft) {
    if (m_state != State::Paired || !m_peer || !m_game || !m_game->open || !m_game->table || m_game->gameId.empty())
      return;
    const bool host = m_ask.kind == RelayAsk::Kind::HostTable;
    const RelayAsk& hostAsk = host ? m_ask : m_peer->m_ask;
    const RelayAsk& guestAsk = host ? m_peer->m_ask : m_ask;
    RelayStep step;
    step.kind = RelayStep::Kind::Witness;
    step.ask.gid = hostAsk.gid;
    step.witness.gameId = m_game->gameId;
    step.witness.host = hostAsk.nick;
    step.witness.guest = guestAsk.nick;
    if (thisLeft) step.witness.left = m_ask.nick;
    m_relay->Submit(std::move(step), [](const Reply&) {});
  }

  // Marks this end closed and its game over; returns its peer, no longer
  // joined to it.
  RelayEnd* Detach() {
    RelayEnd* peer = m_peer;
    m_state = State::Closed;
    m_peer = nullptr;
    m_idle.stop();
    m_ping.stop();
    if (m_game && m_game->open) {
      m_game->open = false;
      --m_relay->m_pairs;
    }
    if (peer) peer->m_peer = nullptr;
    return peer;
  }

  void CheckIdle() {
    if (m_state == State::Closed) return;
    const RelayLimits& limits = m_relay->m_limits;
    const qint64 last = std::max(m_last, m_peer ? m_peer->m_last : 0);
    const qint64 left =
        last + (m_state == State::Paired ? limits.pairedIdleMs : limits.waitingIdleMs) - m_relay->m_clock.elapsed();
    if (left > 0) {
      m_idle.start(static_cast<int>(left));
      return;
    }
    if (m_state == State::Paired) {
      FailPair(kRelayIdle, "idle", "no byte from either end for too long");
    } else if (m_state == State::Waiting && m_ask.kind == RelayAsk::Kind::HostTable) {
      // A table waits as long as it is listed: the relay asks again whether
      // it still is, and lets its host go only when it is not.
      m_relay->RenewTable(this);
    } else {
      Fail(kRelayIdle, "idle", "it waited too long");
    }
  }

 public:
  void Renewed() {
    m_last = m_relay->m_clock.elapsed();
    m_idle.start(m_relay->m_limits.waitingIdleMs);
  }

 private:
  Relay* m_relay;
  QWebSocket* m_socket;
  QString m_address;
  QString m_group;  // what the per-address limits count
  RelayAsk m_ask;
  State m_state = State::Asking;
  RelayEnd* m_peer = nullptr;
  std::shared_ptr<RelayGame> m_game;
  QString m_code;  // a waiting host's code
  bool m_counted = false;
  double m_tokens = 0;
  qint64 m_lastRefill = 0;
  qint64 m_last = 0;   // the last relayed byte
  qint64 m_heard = 0;  // the last sign of life, a pong or anything else
  qintptr m_descriptor = -1;
  qint64 m_wire = -1;  // bytes on the wire charged so far
  qint64 m_messageBytes = 0, m_messageCharged = 0;
  QTimer m_idle;
  QTimer m_ping;
};

Relay::Relay(Backend backend, bool trustProxy, QObject* parent)
    : QObject(parent), m_backend(std::move(backend)), m_trustProxy(trustProxy) {
  m_clock.start();
}

Relay::~Relay() {
  // The ends go first, without telling anybody: the service is stopping.
  const auto ends = findChildren<RelayEnd*>(Qt::FindDirectChildrenOnly);
  for (RelayEnd* end : ends) {
    end->disconnect();
    for (QObject* child : end->children()) child->disconnect(end);
    delete end;
  }
}

void Relay::SetInstance(const QString& publicUrl) {
  m_instance = publicUrl;
  RelayStep step;
  step.kind = RelayStep::Kind::Forget;
  Submit(std::move(step), [](const Reply&) {});
}

void Relay::Submit(RelayStep step, std::function<void(Reply)> done) {
  step.instance = m_instance.toStdString();
  step.lifetimeMs = m_limits.waitingIdleMs;
  ClubRequest request;
  request.kind = ClubRequest::Kind::Relay;
  request.relay = std::move(step);
  m_backend(std::move(request), std::move(done));
}

void Relay::Accept(std::unique_ptr<QWebSocket> socket) {
  const QByteArray forwarded = socket->request().rawHeader("X-Forwarded-For");
  const std::string client =
      ClientKey(PlainAddress(socket->peerAddress()).toStdString(), forwarded.toStdString(), m_trustProxy);
  const QString address = QString::fromStdString(client);
  const QString group = QString::fromStdString(AddressGroup(client));
  const QUrl url = socket->requestUrl();
  auto* newcomer = new RelayEnd(this, std::move(socket), address, group);
  if (url.path() != QLatin1String("/relay")) {
    newcomer->Fail(kRelayUnknown, "unknown", "it asked for a WebSocket on another path");
    return;
  }
  int& fromAddress = m_byAddress[group];
  if (m_open >= m_limits.total || fromAddress >= m_limits.perAddress) {
    if (fromAddress == 0) m_byAddress.remove(group);
    newcomer->Fail(
        kRelayBusy, "busy",
        m_open >= m_limits.total ? "the relay holds its most sockets" : "its address holds its most sockets");
    return;
  }
  ++fromAddress;
  ++m_open;
  newcomer->counted() = true;
  const RelayAsk parsed = ParseRelayQuery(url.query(QUrl::FullyEncoded).toStdString());
  newcomer->Start(parsed);
  if (parsed.kind == RelayAsk::Kind::Malformed) {
    newcomer->Fail(kRelayMalformed, "malformed", "its query is not one the relay knows");
    return;
  }
  RelayStep step;
  step.ask = parsed;
  switch (parsed.kind) {
    case RelayAsk::Kind::HostCode:
      step.kind = RelayStep::Kind::OpenCode;
      break;
    case RelayAsk::Kind::HostTable:
      step.kind = RelayStep::Kind::OpenTable;
      break;
    case RelayAsk::Kind::GuestCode:
      step.kind = RelayStep::Kind::FindCode;
      break;
    case RelayAsk::Kind::GuestTable:
      step.kind = RelayStep::Kind::FindTable;
      break;
    case RelayAsk::Kind::Malformed:
      break;
  }
  // Whatever looks something up pays for it until it is found: a guesser
  // runs out long before a code could be found by trying.
  const bool lookup = parsed.kind != RelayAsk::Kind::HostCode;
  if (lookup && !m_lookups.Take(group.toStdString(), m_clock.elapsed())) {
    ++m_guessesRefused;
    newcomer->Fail(kRelayFlood, "guesses", "its address or the relay looked up too many that were not there");
    return;
  }
  QPointer<RelayEnd> guard(newcomer);
  Submit(step, [this, guard, lookup](const Reply& reply) {
    RelayEnd* end = guard.data();
    if (!end || end->state() != RelayEnd::State::Asking) return;
    const RelayAsk& ask = end->ask();
    const QString answer = QString::fromStdString(reply.body);
    const auto found = [&] {
      if (lookup) m_lookups.GiveBack(end->group().toStdString(), m_clock.elapsed());
    };
    if (reply.status != 200) {
      found();  // not the asker's fault
      end->Fail(kRelayFailed, "failed", "the database did not answer");
      return;
    }
    if (answer == QLatin1String("REFUSED")) {
      if (ask.Host()) {
        end->Fail(kRelayNoTable, "no table", "it holds no open table with that nick and key");
      } else {
        end->Fail(kRelayNoTable, "wrong key", "its tournament nick and key do not match");
      }
      return;
    }
    if (answer == QLatin1String("UNKNOWN")) {
      end->Fail(kRelayUnknown, "unknown", "nobody waits with that code or at that table");
      return;
    }
    if (answer.startsWith(QLatin1String("ELSEWHERE "))) {
      found();
      const QString there = RelayUrlOf(answer.mid(10));
      if (there.isEmpty()) {
        end->Fail(kRelayUnknown, "unknown", "the instance that holds its host has no usable address");
        return;
      }
      qCInfo(lcClubRelay, "sent %s to %s", qPrintable(end->address()), qPrintable(there));
      end->Send(QStringLiteral("ELSEWHERE ") + there);
      end->Close(kRelayElsewhere, "elsewhere");
      return;
    }
    if (answer.startsWith(QLatin1String("CODE "))) {
      end->code() = answer.mid(5);
      m_codes.insert(end->code(), end);
      end->Send(answer);
      end->BecomeWaiting();
      qCInfo(lcClubRelay, "%s waits with a code", qPrintable(end->address()));
      return;
    }
    if (answer == QLatin1String("WAITING")) {
      found();
      const QPair<int, QString> table{ask.gid, QString::fromStdString(ask.nick).toLower()};
      // The same host again (its old socket half gone): the newer one waits.
      if (RelayEnd* old = m_tables.value(table)) {
        m_tables.remove(table);
        old->Fail(kRelayPeerGone, "replaced", "its table's host connected again");
      }
      m_tables.insert(table, end);
      end->Send(answer);
      end->BecomeWaiting();
      qCInfo(lcClubRelay, "%s waits at its table in %d", qPrintable(end->address()), ask.gid);
      return;
    }
    if (answer == QLatin1String("HERE")) {
      RelayEnd* host = nullptr;
      if (ask.kind == RelayAsk::Kind::GuestCode) {
        host = m_codes.take(QString::fromStdString(ask.code));
      } else {
        host = m_tables.take({ask.gid, QString::fromStdString(ask.table).toLower()});
      }
      if (!host || host->state() != RelayEnd::State::Waiting) {
        end->Fail(kRelayUnknown, "unknown", "its host has gone");
        return;
      }
      found();
      // Used up now that the two are joined, and not before: a guest who
      // went between its lookup and here left the code to the next.
      RelayStep close;
      if (ask.kind == RelayAsk::Kind::GuestCode) {
        close.kind = RelayStep::Kind::CloseCode;
        close.ask.code = host->code().toStdString();
      } else {
        close.kind = RelayStep::Kind::CloseTable;
        close.ask = host->ask();
      }
      Submit(std::move(close), [](const Reply&) {});
      host->code().clear();
      Pair(host, end);
      return;
    }
    end->Fail(kRelayFailed, "failed", "the database answered what the relay does not know");
  });
}

void Relay::RenewTable(RelayEnd* host) {
  RelayStep step;
  step.kind = RelayStep::Kind::OpenTable;
  step.ask = host->ask();
  QPointer<RelayEnd> guard(host);
  Submit(std::move(step), [guard](const Reply& reply) {
    RelayEnd* end = guard.data();
    if (!end || end->state() != RelayEnd::State::Waiting) return;
    if (reply.status == 200 && reply.body == "WAITING") {
      end->Renewed();
      return;
    }
    end->Fail(kRelayIdle, "idle", "its table is no longer listed");
  });
}

void Relay::Pair(RelayEnd* host, RelayEnd* guest) {
  auto game = std::make_shared<RelayGame>();
  game->table = host->ask().kind == RelayAsk::Kind::HostTable && guest->ask().kind == RelayAsk::Kind::GuestTable;
  host->BecomePaired(guest, game);
  guest->BecomePaired(host, game);
  ++m_pairs;
  qCInfo(lcClubRelay, "paired %s with %s", qPrintable(host->address()), qPrintable(guest->address()));
}

void Relay::Gone(RelayEnd* end) {
  if (!end->counted()) return;
  end->counted() = false;
  --m_open;
  auto it = m_byAddress.find(end->group());
  if (it != m_byAddress.end() && --*it <= 0) m_byAddress.erase(it);
  const RelayAsk& ask = end->ask();
  // A waiting host that goes takes its code or its table's relaying along.
  if (!end->code().isEmpty() && m_codes.value(end->code()) == end) {
    m_codes.remove(end->code());
    RelayStep step;
    step.kind = RelayStep::Kind::CloseCode;
    step.ask.code = end->code().toStdString();
    Submit(std::move(step), [](const Reply&) {});
  }
  if (ask.kind == RelayAsk::Kind::HostTable) {
    const QPair<int, QString> table{ask.gid, QString::fromStdString(ask.nick).toLower()};
    if (m_tables.value(table) == end) {
      m_tables.remove(table);
      RelayStep step;
      step.kind = RelayStep::Kind::CloseTable;
      step.ask = ask;
      Submit(std::move(step), [](const Reply&) {});
    }
  }
  end->Drop();
}

}  // namespace quarnel::server
