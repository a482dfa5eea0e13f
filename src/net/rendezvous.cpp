// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/rendezvous.h"

#include "club_wire/invite_link.h"
#include "net/relay_link.h"

namespace quarnel::net {

Rendezvous::Rendezvous(PeerConnection& connection, AlarmClock& clock, QObject* parent)
    : QObject(parent), m_connection(connection), m_directAlarm(clock.NewAlarm()), m_joinAlarm(clock.NewAlarm()) {
  connect(&connection, &PeerConnection::HandshakeDone, this, &Rendezvous::HandshakeDone);
  connect(&connection, &PeerConnection::ConnectFailed, this, &Rendezvous::ConnectFailed);
  connect(&connection, &PeerConnection::RelayCode, this, [this](const QString& code) {
    if (m_state != State::Hosting) return;
    m_code = code;
    emit CodeChanged(code);
  });
  connect(&connection, &PeerConnection::RelayWaiting, this, [this] {
    if (m_state != State::Hosting) return;
    m_relayHolds = true;
    emit RelayHoldChanged(true, QString());
  });
  // The relay let the host go (its time ran out, the club went): the port
  // still waits, and the connection asks the relay again by itself.
  connect(&connection, &PeerConnection::RelayFailed, this, [this](const QString& reason) {
    if (m_state != State::Hosting) return;
    m_relayHolds = false;
    if (!m_code.isEmpty()) {
      m_code.clear();
      emit CodeChanged(QString());
    }
    emit RelayHoldChanged(false, reason);
  });
}

Rendezvous::~Rendezvous() = default;

void Rendezvous::SetState(State state) {
  if (m_state == state) return;
  m_state = state;
  emit StateChanged(state);
}

Rendezvous::HostResult Rendezvous::Host(quint16 port, const std::string& ownName, const QUrlQuery& relayQuery) {
  Stop();
  if (!m_connection.Listen(port, ownName)) {
    return m_connection.ListenError() == QAbstractSocket::AddressInUseError ? HostResult::PortInUse
                                                                            : HostResult::Refused;
  }
  SetState(State::Hosting);
  // A guest who cannot reach this machine comes through the club; without
  // a club, only the port waits.
  if (HasRelay()) m_connection.ListenRelay(m_relay, relayQuery);
  return HostResult::Listening;
}

Rendezvous::HostResult Rendezvous::HostGame(quint16 port, const std::string& ownName) {
  return Host(port, ownName, RelayLink::HostByCode());
}

Rendezvous::HostResult Rendezvous::HostTable(quint16 port, const std::string& ownName, int gameCode,
                                             const QString& nick, const QString& key) {
  return Host(port, ownName, RelayLink::HostOfTable(gameCode, nick, key));
}

// Every join has the same limit from its start, whichever ways it tries.
void Rendezvous::BeginJoin(State first) {
  ++m_attempt;
  SetState(first);
  m_joinAlarm->Start(kJoinLimitMs, [this] {
    if (m_state == State::Direct || m_state == State::Relay) JoinFailed();
  });
}

void Rendezvous::JoinAddress(const QString& address, quint16 port, const std::string& ownName) {
  Stop();
  m_ownName = ownName;
  BeginJoin(State::Direct);
  m_connection.Connect(address, port, ownName);
}

void Rendezvous::JoinCode(const QString& code, const std::string& ownName) {
  Stop();
  m_ownName = ownName;
  m_fallbackQuery = RelayLink::GuestByCode(code);
  m_hasFallback = true;
  BeginJoin(State::Relay);
  GoThroughRelay();
}

void Rendezvous::JoinTable(const QString& address, quint16 port, const QUrlQuery& relayQuery,
                           const std::string& ownName) {
  Stop();
  m_ownName = ownName;
  m_fallbackQuery = relayQuery;
  m_hasFallback = HasRelay();
  BeginJoin(State::Direct);
  if (m_hasFallback) {
    // The address did not bring a handshake in time: the relay is tried.
    m_directAlarm->Start(m_connection.DirectTimeout(), [this] {
      if (m_state == State::Direct) GoThroughRelay();
    });
  }
  m_connection.Connect(address, port, ownName);
}

void Rendezvous::JoinLink(const club::InviteLink& link, const std::string& ownName, const TableGuest& guest) {
  if (link.kind == club::InviteKind::Play) {
    JoinCode(QString::fromStdString(link.code), ownName);
    return;
  }
  Stop();
  m_ownName = ownName;
  m_fallbackQuery = RelayLink::GuestAtTable(guest.gameCode, QString::fromStdString(link.nick), guest.nick, guest.key);
  m_hasFallback = true;
  BeginJoin(State::Relay);
  GoThroughRelay();
}

void Rendezvous::GoThroughRelay() {
  m_directAlarm->Stop();
  if (!m_hasFallback || !HasRelay()) {
    JoinFailed();
    return;
  }
  m_hasFallback = false;
  ++m_attempt;
  SetState(State::Relay);
  m_connection.ConnectRelay(m_relay, m_fallbackQuery, m_ownName);
}

void Rendezvous::JoinFailed() {
  ++m_attempt;
  m_directAlarm->Stop();
  m_joinAlarm->Stop();
  m_hasFallback = false;
  m_connection.Close();
  SetState(State::Failed);
  emit Failed();
}

void Rendezvous::HandshakeDone(const QString& opponentName) {
  if (m_state == State::Idle || m_state == State::Met || m_state == State::Failed) return;
  m_directAlarm->Stop();
  m_joinAlarm->Stop();
  m_hasFallback = false;
  m_code.clear();
  SetState(State::Met);
  emit Met(opponentName);
}

// The connection's attempt ended without a handshake: the relay when it is
// still to be tried, otherwise the join failed. Decided on the next turn of
// the event loop, outside the connection's own signal, and only for the
// attempt that failed.
void Rendezvous::ConnectFailed() {
  QMetaObject::invokeMethod(
      this,
      [this, attempt = m_attempt] {
        if (attempt != m_attempt) return;
        if (m_state == State::Direct && m_hasFallback) {
          GoThroughRelay();
        } else if (m_state == State::Direct || m_state == State::Relay) {
          JoinFailed();
        }
      },
      Qt::QueuedConnection);
}

void Rendezvous::Stop() {
  ++m_attempt;
  m_directAlarm->Stop();
  m_joinAlarm->Stop();
  m_hasFallback = false;
  m_relayHolds = false;
  const bool hadCode = !m_code.isEmpty();
  m_code.clear();
  if (m_state != State::Idle) m_connection.Close();
  SetState(State::Idle);
  if (hadCode) emit CodeChanged(QString());
}

}  // namespace quarnel::net
