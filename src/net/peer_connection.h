// One TCP connection between two copies of the program, event-driven on the
// window's thread. The server listens for exactly one client (further
// connections are closed at once); the client connects. The client opens
// with the connection request, the server answers; a connection that has
// not sent a valid handshake within 30 seconds is dropped. After the
// handshake every message read becomes a PeerEvent for whoever plays the
// game over this connection; anything the reader refuses, or more than
// 64 KiB waiting, ends the connection as invalid.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpSocket>
#include <QTimer>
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

 signals:
  void handshakeDone(const QString& opponentName);
  // A client could not connect, or its connection went before the handshake.
  void connectFailed();
  void eventReceived(const quarnel::net::PeerEvent& event);
  // The connection went after the handshake, or was ended as invalid.
  void disconnected();
  void invalidMessage(const QString& why);

 private:
  void Accept();
  void Attach(QTcpSocket* socket);
  void Read();
  void Lost();
  void Drop();

  NetRole m_role = NetRole::Server;
  std::string m_ownName;
  std::string m_opponentName;
  std::optional<double> m_worldRating;
  std::optional<double> m_opponentRating;
  QTcpServer* m_server = nullptr;
  QPointer<QTcpSocket> m_socket;
  std::unique_ptr<PeerReader> m_reader;
  bool m_handshakeDone = false;
  bool m_taken = false;  // a server's game has its client: nobody else gets in
  QTimer m_handshakeTimer;
};

}  // namespace quarnel::net
