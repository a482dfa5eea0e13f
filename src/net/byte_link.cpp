// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/byte_link.h"

#include <QTcpSocket>

namespace quarnel::net {

TcpLink::TcpLink(QTcpSocket* socket, QObject* parent) : ByteLink(parent), m_socket(socket) {
  socket->setParent(this);
  // The socket takes no more from the system than may wait; what the peer
  // sends beyond that stays in the system's (bounded) buffers.
  socket->setReadBufferSize(kMaxWaitingBytes);
  connect(socket, &QTcpSocket::readyRead, this, &ByteLink::ReadyRead);
  connect(socket, &QTcpSocket::disconnected, this, &ByteLink::Closed);
  // Refused, unreachable, or a connection that stopped answering the
  // keep-alive probes.
  connect(socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) { emit Closed(); });
}

qint64 TcpLink::BytesAvailable() const { return m_socket->bytesAvailable(); }

QByteArray TcpLink::Read(qint64 maxBytes) { return m_socket->read(maxBytes); }

void TcpLink::Write(const QByteArray& bytes) {
  if (IsOpen()) m_socket->write(bytes);
}

bool TcpLink::IsOpen() const { return m_socket->state() == QAbstractSocket::ConnectedState; }

void TcpLink::Abort() {
  m_socket->disconnect(this);
  m_socket->abort();
}

void TcpLink::Finish() {
  m_socket->disconnect(this);
  m_socket->disconnectFromHost();
}

}  // namespace quarnel::net
