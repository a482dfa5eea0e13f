// SPDX-License-Identifier: GPL-3.0-or-later
// The one way two copies of the program meet, whichever window asks: the
// welcome dialog's game by address or code, the world tournament's tables,
// an invite link, and the two-network test driver.
//
// A host listens on a port and, when the player's club has a relay, waits
// there too: for a guest with the code the relay gives (a single game) or
// for a guest at its table (the world tournament). A guest joins by an
// address, by a code, at a table (the table's address first, then the
// relay), or by an invite link (its code, or its table through the relay).
// The rendezvous keeps the time limits of joining on an injected clock: the
// address has PeerConnection::DirectTimeout() to bring a handshake before
// the relay is tried, and the whole join kJoinLimitMs before it fails. The
// bytes on the wire are the peer connection's own; the windows only show
// the state and the code.
#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QUrlQuery>
#include <memory>
#include <string>

#include "net/alarm_clock.h"
#include "net/peer_connection.h"

namespace quarnel::club {
struct InviteLink;
}

namespace quarnel::net {

// A world tournament guest's own nick and key, which the relay checks.
struct TableGuest {
  int gameCode = 0;
  QString nick;
  QString key;
};

class Rendezvous : public QObject {
  Q_OBJECT

 public:
  enum class State {
    Idle,     // nothing under way
    Hosting,  // listening (and waiting at the relay when there is one)
    Direct,   // a guest tries the address
    Relay,    // a guest goes through the club's relay
    Met,      // the handshake is done: the connection carries the game
    Failed,   // a guest could not meet its host
  };
  enum class HostResult { Listening, PortInUse, Refused };

  // The most a join may take from its start: the direct attempt and the
  // relay's handshake together.
  static constexpr int kJoinLimitMs = PeerConnection::kDirectTimeoutMs + PeerConnection::kHandshakeTimeoutMs;

  // The connection and the clock must outlive the rendezvous.
  explicit Rendezvous(PeerConnection& connection, AlarmClock& clock = EventLoopClock(), QObject* parent = nullptr);
  ~Rendezvous() override;

  // The club's relay (a ws or wss address); an empty one: no club, only
  // addresses meet.
  void SetRelay(const QUrl& relay) { m_relay = relay; }
  const QUrl& Relay() const { return m_relay; }
  bool HasRelay() const { return m_relay.isValid() && !m_relay.isEmpty(); }

  // A single game: listens on `port` and waits at the relay for a code.
  HostResult HostGame(quint16 port, const std::string& ownName);
  // A world tournament table: listens on `port` and holds the table at the relay.
  HostResult HostTable(quint16 port, const std::string& ownName, int gameCode, const QString& nick, const QString& key);
  void JoinAddress(const QString& address, quint16 port, const std::string& ownName);
  // Fails at once without a relay.
  void JoinCode(const QString& code, const std::string& ownName);
  // A table's address first, then the relay (when there is one) with `relayQuery`.
  void JoinTable(const QString& address, quint16 port, const QUrlQuery& relayQuery, const std::string& ownName);
  // An invite link's game: its code; its table through the relay, as `guest`.
  void JoinLink(const club::InviteLink& link, const std::string& ownName, const TableGuest& guest = {});
  // Ends whatever is under way; the connection closes.
  void Stop();

  State CurrentState() const { return m_state; }
  // The code the relay gave a waiting host of a single game ("" when none).
  const QString& Code() const { return m_code; }
  // The relay holds the host's table for its guest.
  bool RelayHolds() const { return m_relayHolds; }

 signals:
  void StateChanged(quarnel::net::Rendezvous::State state);
  void Met(const QString& opponentName);
  // A guest's join failed (both ways tried where there were two).
  void Failed();
  // The relay gave the host a code, or ("") that code is no longer good.
  void CodeChanged(const QString& code);
  // The relay holds the host's table, or (false, with the reason) let it go.
  void RelayHoldChanged(bool holds, const QString& reason);

 private:
  void SetState(State state);
  void BeginJoin(State first);
  void GoThroughRelay();
  void JoinFailed();
  void HandshakeDone(const QString& opponentName);
  void ConnectFailed();
  HostResult Host(quint16 port, const std::string& ownName, const QUrlQuery& relayQuery);

  PeerConnection& m_connection;
  QUrl m_relay;
  State m_state = State::Idle;
  QString m_code;
  bool m_relayHolds = false;
  // A guest's way through the relay after the address, while still to try.
  QUrlQuery m_fallbackQuery;
  bool m_hasFallback = false;
  std::string m_ownName;
  // Counts the attempts, so that a late word of an earlier one is dropped.
  int m_attempt = 0;
  std::unique_ptr<Alarm> m_directAlarm;
  std::unique_ptr<Alarm> m_joinAlarm;
};

}  // namespace quarnel::net
