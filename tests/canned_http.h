// SPDX-License-Identifier: GPL-3.0-or-later
// A web server on loopback that answers every request with one canned
// reply (or, with `silent`, never answers), and remembers the paths asked.
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

namespace quarnel::testing {

class CannedHttp : public QObject {
 public:
  CannedHttp() {
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* s = m_server.nextPendingConnection()) {
        s->setParent(this);
        connect(s, &QTcpSocket::readyRead, s, [this, s] {
          m_request += s->readAll();
          if (!m_request.contains("\r\n\r\n")) return;
          paths << QString::fromLatin1(m_request.split(' ').value(1));
          m_request.clear();
          if (silent) return;
          s->write("HTTP/1.1 " + status + "\r\nContent-Type: text/plain; charset=utf-8\r\nConnection: close\r\n");
          s->write("Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
          s->disconnectFromHost();
        });
      }
    });
  }
  quint16 Port() const { return m_server.serverPort(); }

  QByteArray body;
  QByteArray status = "200 OK";
  bool silent = false;
  QStringList paths;

 private:
  QTcpServer m_server;
  QByteArray m_request;
};

}  // namespace quarnel::testing
