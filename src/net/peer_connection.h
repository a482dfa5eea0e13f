// SPDX-License-Identifier: GPL-3.0-or-later
// One connection between two copies of the program, event-driven on the
// window's thread: straight over TCP, or through the club's relay when the
// copies cannot reach each other. The server listens for exactly one client
// and may wait at the relay as well. A table's address is public, so
// strangers may knock: every connection that comes is a guest in its
// handshake, each with its own short deadline, at most a few at a time
// (the oldest gives way to the newest). A guest that sends anything but
// the connection request, or nothing in time, is closed at once and holds
// nobody up; the first valid request wins, whichever way it came, and
// every other guest is closed. The client connects to an address, or to
// the relay with a code or a table, or first to the address and, when that
// fails within a few seconds, to the relay. The client opens with the
// connection request, the server answers; a client that has no answer
// within 30 seconds of starting to connect gives up. After the
// handshake every message read becomes a PeerEvent for whoever plays the
// game over this connection; anything the reader refuses, or more than
// 64 KiB waiting, ends the connection as invalid.
//
// Reading is bounded: the socket holds at most 64 KiB, and each turn of the
// event loop reads a few KiB and hands on a few dozen events; the rest
// waits for the next turn. Events go out one at a time in their order, also
// when a handler opens a modal dialog and the loop turns inside it. Both
// sides switch TCP keep-alive on with short intervals, so that a peer whose
// machine or network vanished shows as a lost connection within a minute.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/byte_link.h"
#include "net/peer_protocol.h"

class QTcpServer;
class QTcpSocket;

namespace quarnel::net {

class RelayLink;

// Which way a game's bytes go.
enum class Way { Direct, Club };

class PeerConnection : public QObject {
  Q_OBJECT

 public:
  explicit PeerConnection(QObject* parent = nullptr);
  ~PeerConnection() override;

  // Starts listening on `port` (0: the system chooses; see Port()). False
  // when the port cannot be had.
  bool Listen(quint16 port, const std::string& ownName);
  // Why the last Listen failed.
  QAbstractSocket::SocketError ListenError() const { return m_listenError; }
  quint16 Port() const;
  void Connect(const QString& address, quint16 port, const std::string& ownName);
  // A server (after Listen) waits at the relay too: `query` names the game
  // (a code to be given, or a tournament table). RelayCode, RelayWaiting or
  // RelayFailed tell how it goes; a failure leaves the TCP listening as it
  // was, and the wait at the relay is asked for again by itself a moment
  // later (a new code, told by RelayCode), for as long as the server listens.
  void ListenRelay(const QUrl& relay, const QUrlQuery& query);
  // Connects through the relay only (a game code).
  void ConnectRelay(const QUrl& relay, const QUrlQuery& query, const std::string& ownName);
  // Connects to the address; when no handshake has come within the direct
  // timeout (or connecting failed sooner), goes through the relay instead.
  // ConnectFailed only when both ways failed.
  void ConnectOrRelay(const QString& address, quint16 port, const QUrl& relay, const QUrlQuery& query,
                      const std::string& ownName);
  void SetDirectTimeout(int ms) { m_directTimer.setInterval(ms); }
  int DirectTimeout() const { return m_directTimer.interval(); }
  // Ends listening and the connection; the other copy sees it go.
  void Close();

  // World tournament games: the client's request carries its rating and
  // the server reads it (the data version is not compared). Set before
  // Listen or Connect; nothing for other games.
  void SetWorldTournament(std::optional<double> ownRating) { m_worldRating = ownRating; }
  bool WorldTournament() const { return m_worldRating.has_value(); }
  // The rating the client sent with its request (server, world tournament).
  std::optional<double> OpponentRating() const { return m_opponentRating; }

  NetRole Role() const { return m_role; }
  bool Connected() const { return m_handshakeDone && m_link; }
  // The way the connection goes (meaningful once connected).
  Way Through() const { return m_through; }
  const std::string& OpponentName() const { return m_opponentName; }
  // How long a client may wait for its answer (connecting included).
  void SetHandshakeTimeout(int ms) { m_handshakeTimer.setInterval(ms); }
  // How long a server's guest may take to send its request.
  void SetGuestHandshakeTimeout(int ms) { m_guestTimeoutMs = ms; }
  static constexpr int kGuestHandshakeMs = 10000;
  // Guests in their handshake at one time (those through the relay aside).
  static constexpr int kMaxGuestHandshakes = 8;

  // Both copies announced the protocol's additions in the handshake: this
  // copy sends a sign of life whenever nothing else went out for
  // kAliveIntervalMs, and the peer's silence is real silence.
  bool PeerSignsLife() const { return Connected() && m_peerAnnounced; }
  // The world tournament game's id both copies agreed (empty when the
  // other copy does not speak the additions or the game is not one).
  const std::string& GameId() const { return m_gameId; }
  // The last connection ended because the relay said the other end closed
  // its side (rather than the way itself going).
  bool PeerClosedItsEnd() const { return m_peerClosedItsEnd; }
  // Plays an older copy that does not announce the additions (tests).
  void SetAnnounceAdditions(bool announce) { m_announce = announce; }
  void SetAliveInterval(int ms) { m_aliveTimer.setInterval(ms); }
  static constexpr int kAliveIntervalMs = 15000;

  // Sends one message as it stands (wire bytes); nothing without a connection.
  void Send(const std::string& message);
  // The request this copy opens with.
  std::string Request() const;

  // The most that may wait unread before the connection counts as flooded.
  static constexpr qint64 kMaxWaiting = kMaxWaitingBytes;
  static constexpr int kDirectTimeoutMs = 5000;
  static constexpr int kHandshakeTimeoutMs = 30000;

 signals:
  void HandshakeDone(const QString& opponentName);
  // A client could not connect, or its connection went before the handshake.
  void ConnectFailed();
  void EventReceived(const quarnel::net::PeerEvent& event);
  // The connection went after the handshake, or was ended as invalid.
  void Disconnected();
  void InvalidMessage(const QString& why);
  // Bytes came in on a connection whose handshake is done (a sign of life,
  // whatever they hold).
  void DataArrived();
  // The relay gave the waiting server its game code (sixteen digits).
  void RelayCode(const QString& code);
  // The relay holds the server's tournament table for its guest.
  void RelayWaiting();
  // The server's wait at the relay ended without a guest (the TCP listens on).
  void RelayFailed(const QString& reason);

 private:
  void Accept();
  // A server's guest in its handshake.
  struct Guest {
    QPointer<ByteLink> link;
    Way way = Way::Direct;
    std::unique_ptr<PeerReader> reader;
    QTimer* deadline = nullptr;  // owned by the link
  };
  void AddGuest(ByteLink* link, Way way);
  void ReadGuest(ByteLink* link);
  void DropGuest(ByteLink* link);
  void CloseGuests();
  std::vector<std::unique_ptr<Guest>>::iterator FindGuest(ByteLink* link);
  void Attach(ByteLink* link, Way way);
  void StartRelay(const QUrl& relay, const QUrlQuery& query);
  void DirectFailed();
  void CloseHostRelay();
  void TakeHeldRelay();
  void HostRelayLost(const QString& reason);
  void ClientFailed();
  void Read();
  void ScheduleRead();
  // Handles one event; false when the connection ended meanwhile.
  bool Handle(const PeerEvent& event);
  void Lost();
  void Drop();

  NetRole m_role = NetRole::Server;
  std::string m_ownName;
  std::string m_opponentName;
  std::optional<double> m_worldRating;
  std::optional<double> m_opponentRating;
  QTcpServer* m_server = nullptr;
  QAbstractSocket::SocketError m_listenError = QAbstractSocket::UnknownSocketError;
  QPointer<ByteLink> m_link;
  Way m_through = Way::Direct;
  // The server's wait at the relay; paired but held while a direct
  // connection is in its handshake.
  QPointer<RelayLink> m_hostRelay;
  // Where the server waits at the relay, to wait there again when the relay
  // lets it go (it restarted, its time ran out): after a pause that grows
  // while the relay keeps failing.
  QUrl m_hostRelayUrl;
  QUrlQuery m_hostRelayQuery;
  QTimer m_relayRetry;
  int m_relayRetryMs = 0;
  // A client's way through the relay after the direct attempt.
  QUrl m_fallbackRelay;
  QUrlQuery m_fallbackQuery;
  QTimer m_directTimer;
  std::unique_ptr<PeerReader> m_reader;
  // Read but not yet handed on, oldest first.
  std::deque<PeerEvent> m_events;
  bool m_readScheduled = false;
  bool m_handshakeDone = false;
  bool m_taken = false;  // a server's game has its client: nobody else gets in
  // The server's guests in their handshake, oldest first.
  std::vector<std::unique_ptr<Guest>> m_guests;
  int m_guestTimeoutMs = kGuestHandshakeMs;
  QTimer m_handshakeTimer;
  bool m_announce = true;
  bool m_peerAnnounced = false;
  bool m_peerClosedItsEnd = false;
  std::string m_gameId;
  QTimer m_aliveTimer;
};

}  // namespace quarnel::net
