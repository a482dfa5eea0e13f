// SPDX-License-Identifier: GPL-3.0-or-later
// One TCP connection between two copies of the program, event-driven on the
// window's thread. The server listens for exactly one client (further
// connections are closed at once); the client connects. The client opens
// with the connection request, the server answers; a connection that has
// not sent a valid handshake within 30 seconds is dropped (a client's 30
// seconds count from the moment it starts connecting). After the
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
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "net/peer_protocol.h"

class QTcpServer;
class QTcpSocket;

namespace quarnel::net {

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
  bool Connected() const { return m_handshakeDone && m_socket; }
  const std::string& OpponentName() const { return m_opponentName; }
  // How long a connection may take to send its handshake.
  void SetHandshakeTimeout(int ms) { m_handshakeTimer.setInterval(ms); }

  // Sends one message as it stands (wire bytes); nothing without a connection.
  void Send(const std::string& message);

  // The most that may wait unread before the connection counts as flooded.
  static constexpr qint64 kMaxWaiting = 64 * 1024;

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

 private:
  void Accept();
  void Attach(QTcpSocket* socket);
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
  QPointer<QTcpSocket> m_socket;
  std::unique_ptr<PeerReader> m_reader;
  // Read but not yet handed on, oldest first.
  std::deque<PeerEvent> m_events;
  bool m_readScheduled = false;
  bool m_handshakeDone = false;
  bool m_taken = false;  // a server's game has its client: nobody else gets in
  QTimer m_handshakeTimer;
};

}  // namespace quarnel::net
