// SPDX-License-Identifier: GPL-3.0-or-later
// The byte pipe a peer connection reads and writes: a TCP socket straight
// to the other copy, or a socket to the club's relay once the relay has
// paired it with the other copy. The peer connection treats both alike;
// only the way the game goes (shown to the player) tells them apart.
#pragma once

#include <QByteArray>
#include <QObject>

class QTcpSocket;

namespace quarnel::net {

// The most that may wait unread before a connection counts as flooded.
inline constexpr qint64 kMaxWaitingBytes = 64 * 1024;

class ByteLink : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  virtual qint64 BytesAvailable() const = 0;
  virtual QByteArray Read(qint64 maxBytes) = 0;
  // Sends the bytes when the pipe is open; nothing otherwise.
  virtual void Write(const QByteArray& bytes) = 0;
  // Bytes can go out now.
  virtual bool IsOpen() const = 0;
  // Ends at once, without waiting for what is still going out.
  virtual void Abort() = 0;
  // Ends after what is going out has gone.
  virtual void Finish() = 0;
  // After Closed: the way itself said that the other end closed its side
  // (the relay does; a TCP socket cannot tell a peer's close from a cut).
  virtual bool PeerClosedItsEnd() const { return false; }

 signals:
  void ReadyRead();
  // The pipe went (closed by the other end, an error, a lost network).
  void Closed();
};

// A TCP socket as a byte pipe; the link owns the socket.
class TcpLink : public ByteLink {
  Q_OBJECT

 public:
  explicit TcpLink(QTcpSocket* socket, QObject* parent = nullptr);

  QTcpSocket* Socket() const { return m_socket; }
  qint64 BytesAvailable() const override;
  QByteArray Read(qint64 maxBytes) override;
  void Write(const QByteArray& bytes) override;
  bool IsOpen() const override;
  void Abort() override;
  void Finish() override;

 private:
  QTcpSocket* m_socket;
};

}  // namespace quarnel::net
