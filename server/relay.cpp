// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/relay.h"

#include <QHostAddress>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>
#include <algorithm>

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

// What the two ends of one relayed game share.
struct RelayGame {
  qint64 bytes = 0;
  bool open = true;
};

// One relay socket: asking the database, a host waiting, or one end of a
// pair. It owns its socket and goes when the socket has gone.
class RelayEnd : public QObject {
 public:
  enum class State { Asking, Waiting, Paired, Closed };

  RelayEnd(Relay* relay, std::unique_ptr<QWebSocket> socket, QString address)
      : QObject(relay), m_relay(relay), m_socket(socket.release()), m_address(std::move(address)) {
    m_socket->setParent(this);
    m_last = relay->m_clock.elapsed();
    m_lastRefill = m_last;
    m_tokens = relay->m_limits.burstBytes;
    m_idle.setSingleShot(true);
    connect(&m_idle, &QTimer::timeout, this, &RelayEnd::CheckIdle);
    connect(m_socket, &QWebSocket::disconnected, this, [this] {
      m_relay->Gone(this);
      deleteLater();
    });
  }

  // Takes the socket in: its bounds, its signals, and the first deadline.
  void Start(const RelayAsk& ask) {
    m_ask = ask;
    const RelayLimits& limits = m_relay->m_limits;
    m_socket->setMaxAllowedIncomingFrameSize(static_cast<quint64>(limits.messageBytes));
    m_socket->setMaxAllowedIncomingMessageSize(static_cast<quint64>(limits.messageBytes));
    connect(m_socket, &QWebSocket::textMessageReceived, this,
            [this] { Fail(kRelayMalformed, "text", "it sent a text frame"); });
    connect(m_socket, &QWebSocket::binaryMessageReceived, this, &RelayEnd::Bytes);
    m_idle.start(limits.waitingIdleMs);
  }

  // Closes this end with a code; its peer, if any, with `peerCode`.
  void Close(int code, const char* reason, int peerCode = kRelayPeerGone, const char* peerReason = "peer gone") {
    if (m_state == State::Closed) return;
    // Closed before the socket is: closing it may report it gone at once.
    RelayEnd* peer = Detach();
    // A socket gone already is not written to.
    if (m_socket->state() == QAbstractSocket::ConnectedState) {
      m_socket->close(static_cast<QWebSocketProtocol::CloseCode>(code), QString::fromLatin1(reason));
      // A client that never answers the close is cut off.
      QTimer::singleShot(kClosingMs, m_socket, [socket = QPointer<QWebSocket>(m_socket)] {
        if (socket) socket->abort();
      });
    }
    if (peer) peer->Close(peerCode, peerReason);
  }

  // Forgets this end without a word to its socket; the peer is closed.
  void Drop() {
    if (m_state == State::Closed) return;
    if (RelayEnd* peer = Detach()) peer->Close(kRelayPeerGone, "peer gone");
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
  QString& code() { return m_code; }
  bool& counted() { return m_counted; }

 private:
  void Bytes(const QByteArray& message) {
    if (m_state == State::Closed) return;
    if (m_state != State::Paired || !m_peer) {
      Fail(kRelayMalformed, "not paired", "it sent bytes before it was paired");
      return;
    }
    const RelayLimits& limits = m_relay->m_limits;
    const qint64 now = m_relay->m_clock.elapsed();
    m_tokens = std::min<double>(limits.burstBytes,
                                m_tokens + static_cast<double>(now - m_lastRefill) * limits.bytesPerSecond / 1000.0);
    m_lastRefill = now;
    m_tokens -= static_cast<double>(message.size());
    if (m_tokens < 0) {
      Fail(kRelayFlood, "flood", "it sent faster than the relay's rate");
      return;
    }
    m_game->bytes += message.size();
    if (m_game->bytes > limits.gameBytes) {
      FailPair(kRelayTooMuch, "too much", "the game passed the relay's bytes per game");
      return;
    }
    m_last = now;
    RelayEnd* peer = m_peer;
    peer->m_socket->sendBinaryMessage(message);
    // Out now rather than on the next turn of the event loop: a leg waits
    // for nothing else.
    peer->m_socket->flush();
    if (peer->m_socket->bytesToWrite() > limits.queueBytes) {
      peer->FailPair(kRelayFlood, "flood", "it did not read what the relay passed it");
    }
  }

  // Marks this end closed and its game over; returns its peer, no longer
  // joined to it.
  RelayEnd* Detach() {
    RelayEnd* peer = m_peer;
    m_state = State::Closed;
    m_peer = nullptr;
    m_idle.stop();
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
    } else {
      Fail(kRelayIdle, "idle", "it waited too long");
    }
  }

  Relay* m_relay;
  QWebSocket* m_socket;
  QString m_address;
  RelayAsk m_ask;
  State m_state = State::Asking;
  RelayEnd* m_peer = nullptr;
  std::shared_ptr<RelayGame> m_game;
  QString m_code;  // a waiting host's code
  bool m_counted = false;
  double m_tokens = 0;
  qint64 m_lastRefill = 0;
  qint64 m_last = 0;
  QTimer m_idle;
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
  const QString address = QString::fromStdString(
      ClientKey(PlainAddress(socket->peerAddress()).toStdString(), forwarded.toStdString(), m_trustProxy));
  const QUrl url = socket->requestUrl();
  auto* end = new RelayEnd(this, std::move(socket), address);
  if (url.path() != QLatin1String("/relay")) {
    end->Fail(kRelayUnknown, "unknown", "it asked for a WebSocket on another path");
    return;
  }
  int& fromAddress = m_byAddress[address];
  if (m_open >= m_limits.total || fromAddress >= m_limits.perAddress) {
    if (fromAddress == 0) m_byAddress.remove(address);
    end->Fail(kRelayBusy, "busy",
              m_open >= m_limits.total ? "the relay holds its most sockets" : "its address holds its most sockets");
    return;
  }
  ++fromAddress;
  ++m_open;
  end->counted() = true;
  const RelayAsk ask = ParseRelayQuery(url.query(QUrl::FullyEncoded).toStdString());
  end->Start(ask);
  if (ask.kind == RelayAsk::Kind::Malformed) {
    end->Fail(kRelayMalformed, "malformed", "its query is not one the relay knows");
    return;
  }
  RelayStep step;
  step.ask = ask;
  switch (ask.kind) {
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
  QPointer<RelayEnd> guard(end);
  Submit(step, [this, guard](const Reply& reply) {
    RelayEnd* end = guard.data();
    if (!end || end->state() != RelayEnd::State::Asking) return;
    const RelayAsk& ask = end->ask();
    const QString answer = QString::fromStdString(reply.body);
    if (reply.status != 200) {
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
      qCInfo(lcClubRelay, "%s waits with code %s", qPrintable(end->address()), qPrintable(end->code()));
      return;
    }
    if (answer == QLatin1String("WAITING")) {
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
      host->code().clear();
      Pair(host, end);
      return;
    }
    end->Fail(kRelayFailed, "failed", "the database answered what the relay does not know");
  });
}

void Relay::Pair(RelayEnd* host, RelayEnd* guest) {
  auto game = std::make_shared<RelayGame>();
  host->BecomePaired(guest, game);
  guest->BecomePaired(host, game);
  ++m_pairs;
  qCInfo(lcClubRelay, "paired %s with %s", qPrintable(host->address()), qPrintable(guest->address()));
}

void Relay::Gone(RelayEnd* end) {
  if (!end->counted()) return;
  end->counted() = false;
  --m_open;
  auto it = m_byAddress.find(end->address());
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
