// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/relay_link.h"

#include <QHostAddress>
#include <QWebSocket>

#include "net/relay_control.h"

namespace quarnel::net {

namespace {
// Runs a club relay connection over one QWebSocket at a time, from asking for a pairing to
// carrying the peer's bytes. Connect makes the socket, whose signals drive Text, Binary and Gone.
// Text handles the control lines and moves the link to Paired; from then on Binary fills m_buffer
// and Read drains it. An ELSEWHERE only stores an address, and Gone makes the hop once the old
// socket has closed. Ended is final, and Open works only from Idle, so a link can't be reused.
constexpr int kPingIntervalMs = 15000;
// Counted from the connection, silent pings go out at 15, 30 and 45 s, and the tick at 60 s finds
// three unanswered and ends the link.
constexpr int kPingsUnanswered = 3;
// The reason the relay gives the end left behind when the other end closed.
constexpr char kPeerGoneReason[] = "peer gone";

bool IsRelayScheme(const QUrl& url) { return url.scheme() == "ws" || url.scheme() == "wss"; }

// The domain a host name belongs to: all but its first label, when that
// leaves at least two (club1.example.org -> example.org). None for an
// address or a short name.
QString DomainOf(const QString& host) {
  QHostAddress address;
  if (address.setAddress(host)) return {};
  const qsizetype dot = host.indexOf(QLatin1Char('.'));
  if (dot < 0) return {};
  const QString rest = host.mid(dot + 1);
  // example.org leaves only "org", which has no dot and gives nothing; otherwise each .org host
  // would count as the same domain.
  return rest.count(QLatin1Char('.')) >= 1 ? rest.toLower() : QString();
}
}  // namespace

bool RelayLink::IsClubRelay(const QUrl& there, const QUrl& asked, const QStringList& clubHosts) {
  // The scheme must equal the asked one, so a wss link is never sent on to plain ws.
  if (!there.isValid() || there.scheme() != asked.scheme() || !IsRelayScheme(there) || there.host().isEmpty() ||
      there.path() != QLatin1String("/relay") || !there.userInfo().isEmpty() || there.hasQuery() || there.hasFragment())
    return false;
  const QString host = there.host().toLower();
  QStringList known = clubHosts;
  known << asked.host();
  for (const QString& club : known) {
    if (club.isEmpty()) continue;
    if (host == club.toLower()) return true;
    const QString domain = DomainOf(club);
    // Without the empty check, two hosts that both lack a domain, such as a short name and an
    // address, would compare equal.
    if (!domain.isEmpty() && DomainOf(host) == domain) return true;
  }
  return false;
}

QUrlQuery RelayLink::HostByCode() {
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("host"), QStringLiteral("code"));
  return query;
}

QUrlQuery RelayLink::GuestByCode(const QString& code) {
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("code"), code);
  return query;
}

QUrlQuery RelayLink::HostOfTable(int gameCode, const QString& nick, const QString& key) {
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("host"), QStringLiteral("table"));
  query.addQueryItem(QStringLiteral("gid"), QString::number(gameCode));
  query.addQueryItem(QStringLiteral("nick"), nick);
  query.addQueryItem(QStringLiteral("key"), key);
  return query;
}

QUrlQuery RelayLink::GuestAtTable(int gameCode, const QString& table, const QString& nick, const QString& key) {
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("gid"), QString::number(gameCode));
  query.addQueryItem(QStringLiteral("table"), table);
  query.addQueryItem(QStringLiteral("nick"), nick);
  query.addQueryItem(QStringLiteral("key"), key);
  return query;
}

RelayLink::RelayLink(QObject* parent) : ByteLink(parent) {
  m_pingTimer.setInterval(kPingIntervalMs);
  connect(&m_pingTimer, &QTimer::timeout, this, &RelayLink::Ping);
}

// The signals are cut before abort(), which can emit disconnected at once and would call Gone on a
// link being destroyed.
RelayLink::~RelayLink() {
  if (m_socket) {
    m_socket->disconnect(this);
    m_socket->abort();
  }
}

QWebSocket* RelayLink::NewSocket() {
  auto* socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
  socket->setMaxAllowedIncomingFrameSize(kMaxWaitingBytes);
  socket->setMaxAllowedIncomingMessageSize(kMaxWaitingBytes);
  socket->setReadBufferSize(kMaxWaitingBytes);
  // Runs again for the socket opened after an ELSEWHERE, so the ping count starts afresh there.
  connect(socket, &QWebSocket::connected, this, [this] {
    m_state = State::Open;
    m_unanswered = 0;
    m_pingTimer.start();
  });
  connect(socket, &QWebSocket::textMessageReceived, this, &RelayLink::Text);
  connect(socket, &QWebSocket::binaryMessageReceived, this, &RelayLink::Binary);
  connect(socket, &QWebSocket::pong, this, [this] { m_unanswered = 0; });
  connect(socket, &QWebSocket::disconnected, this, &RelayLink::Gone);
  return socket;
}

void RelayLink::Open(const QUrl& relay, const QUrlQuery& query) {
  if (m_state != State::Idle) return;
  m_relay = relay;
  m_query = query;
  if (!relay.isValid() || !IsRelayScheme(relay)) {
    // Leaving Idle now makes a second Open do nothing, while the queued Fail still reports, unless
    // Abort or Finish ends the link first.
    m_state = State::Connecting;
    // Told on the next turn, as every other failure is.
    QMetaObject::invokeMethod(
        this, [this] { Fail(QStringLiteral("no relay address")); }, Qt::QueuedConnection);
    return;
  }
  Connect(relay);
}

void RelayLink::Connect(const QUrl& url) {
  QUrl full = url;
  // Replaces any query already in the address; the hop after ELSEWHERE sends the same m_query
  // again.
  full.setQuery(m_query);
  m_state = State::Connecting;
  m_socket = NewSocket();
  m_socket->open(full);
}

void RelayLink::Text(const QString& line) {
  m_unanswered = 0;
  // The length is checked before the conversion to UTF-8; an overlong line becomes a default
  // RelayControl, whose kind is Invalid, and fails below.
  const RelayControl control = line.size() > static_cast<qsizetype>(kMaxRelayControlLine)
                                   ? RelayControl{}
                                   : ReadRelayControl(line.toStdString());
  if (m_state != State::Open) {
    // Control lines come only before pairing.
    Fail(QStringLiteral("unexpected control line"));
    return;
  }
  switch (control.kind) {
    case RelayControl::Kind::Code:
      emit CodeGiven(QString::fromStdString(control.code));
      return;
    case RelayControl::Kind::Waiting:
      emit Waiting();
      return;
    case RelayControl::Kind::Paired:
      // Set before the signal, so that a slot which writes at once finds IsOpen true.
      m_state = State::Paired;
      emit Paired();
      return;
    case RelayControl::Kind::Elsewhere: {
      const QUrl there(QString::fromStdString(control.url), QUrl::StrictMode);
      // m_followed refuses a second hop, and a filled m_elsewhere refuses a second ELSEWHERE on
      // the same socket.
      if (m_followed || !m_elsewhere.isEmpty() || !IsClubRelay(there, m_relay, m_clubHosts)) {
        Fail(QStringLiteral("bad ELSEWHERE"));
        return;
      }
      // The service closes this socket next; then the link goes there.
      m_elsewhere = there;
      return;
    }
    case RelayControl::Kind::Invalid:
      break;
  }
  Fail(QStringLiteral("unknown control line"));
}

void RelayLink::Binary(const QByteArray& bytes) {
  m_unanswered = 0;
  if (m_state != State::Paired) {
    Fail(QStringLiteral("bytes before pairing"));
    return;
  }
  // Kept up to what may wait; the rest is dropped, and the reader, finding
  // the link full, ends it as flooded.
  const qint64 room = kMaxWaitingBytes - m_buffer.size();
  if (room <= 0) return;
  m_buffer.append(bytes.constData(), std::min<qint64>(room, bytes.size()));
  emit ReadyRead();
}

// Takes at most what is buffered and keeps the rest for the next call. Gone, Fail and Abort leave
// m_buffer alone, so bytes that came before the end can still be read.
QByteArray RelayLink::Read(qint64 maxBytes) {
  const qint64 n = std::min<qint64>(maxBytes, m_buffer.size());
  QByteArray out = m_buffer.left(n);
  m_buffer.remove(0, n);
  return out;
}

// Bytes written before pairing or after the end are dropped without a signal.
void RelayLink::Write(const QByteArray& bytes) {
  if (IsOpen()) m_socket->sendBinaryMessage(bytes);
}

bool RelayLink::IsOpen() const {
  return m_state == State::Paired && m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void RelayLink::Gone() {
  m_pingTimer.stop();
  if (m_state == State::Ended) return;
  QWebSocket* socket = m_socket;
  m_socket = nullptr;
  // Read while the socket is still at hand, giving for example "1000 peer gone" for a normal
  // close.
  const QString reason =
      socket ? QStringLiteral("%1 %2").arg(socket->closeCode()).arg(socket->closeReason()) : QString();
  if (socket) {
    socket->disconnect(this);
    // Deferred, because Gone runs inside this socket's own disconnected signal.
    socket->deleteLater();
  }
  if (m_state == State::Paired) {
    m_state = State::Ended;
    // The relay closes the end left behind with a normal close and its
    // reason when the other end's socket went.
    m_peerClosedItsEnd = socket && socket->closeCode() == QWebSocketProtocol::CloseCodeNormal &&
                         socket->closeReason() == QLatin1String(kPeerGoneReason);
    // The state and m_peerClosedItsEnd are settled by now, so a slot can ask for both.
    emit Closed();
    return;
  }
  if (!m_elsewhere.isEmpty() && !m_followed) {
    // From here on another close before pairing goes to Fail instead of hopping again.
    m_followed = true;
    m_relay = m_elsewhere;
    m_elsewhere.clear();
    Connect(m_relay);
    return;
  }
  Fail(reason.trimmed().isEmpty() ? QStringLiteral("closed") : reason);
}

// The first failure wins, and later calls return without a signal. Failed is emitted last, when
// the socket is already let go.
void RelayLink::Fail(const QString& reason) {
  if (m_state == State::Ended) return;
  m_state = State::Ended;
  m_pingTimer.stop();
  if (m_socket) {
    // Must come before abort(), or the resulting disconnected could enter Gone in the middle of
    // Fail.
    m_socket->disconnect(this);
    m_socket->abort();
    m_socket->deleteLater();
    m_socket = nullptr;
  }
  emit Failed(reason);
}

void RelayLink::Ping() {
  if (!m_socket) return;
  if (m_unanswered >= kPingsUnanswered) {
    // Nothing from the relay for three rounds: the network is gone.
    const bool paired = m_state == State::Paired;
    if (!paired) {
      Fail(QStringLiteral("no answer"));
      return;
    }
    // Abort emits nothing itself, so Closed has to follow here.
    Abort();
    emit Closed();
    return;
  }
  ++m_unanswered;
  m_socket->ping();
}

void RelayLink::Abort() {
  m_pingTimer.stop();
  m_state = State::Ended;
  if (m_socket) {
    m_socket->disconnect(this);
    m_socket->abort();
    m_socket->deleteLater();
    m_socket = nullptr;
  }
}

void RelayLink::Finish() {
  m_pingTimer.stop();
  m_state = State::Ended;
  if (m_socket) {
    m_socket->disconnect(this);
    // The close frame goes after what is queued; the socket lives on by
    // itself until the relay has answered it (or a few seconds at most).
    QWebSocket* socket = m_socket;
    m_socket = nullptr;
    // Without a parent the socket outlives this link, so deleting the link right after Finish
    // doesn't cut off the queued bytes.
    socket->setParent(nullptr);
    connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
    // The socket is the timer's context, so the call lapses if the socket is deleted earlier.
    QTimer::singleShot(5000, socket, &QObject::deleteLater);
    socket->close(QWebSocketProtocol::CloseCodeNormal);
  }
}

}  // namespace quarnel::net
