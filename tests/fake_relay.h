// SPDX-License-Identifier: GPL-3.0-or-later
// A small relay on loopback that speaks the club relay's wire: hosts wait
// with `host=code` (answered "CODE <code>") or `host=table&gid&nick`
// (answered "WAITING"); a guest names `code` or `gid&table`; both ends of a
// pair get "PAIRED" and binary messages pass between them unchanged. An
// unknown code or table is closed with 4404, and a registration is used
// once. Codes and tables listed in `elsewhere` are answered with
// "ELSEWHERE <url>" and closed with 4302, as an instance that does not hold
// them would.
#pragma once

#include <QHostAddress>
#include <QMap>
#include <QPointer>
#include <QUrlQuery>
#include <QWebSocket>
#include <QWebSocketServer>
#include <memory>

namespace quarnel::testing {

class FakeRelay : public QObject {
 public:
  FakeRelay() : m_server(QStringLiteral("fake relay"), QWebSocketServer::NonSecureMode) {
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QWebSocketServer::newConnection, this, [this] {
      while (QWebSocket* s = m_server.nextPendingConnection()) Accept(s);
    });
  }

  // The sockets go first, while the tables their handlers read are still
  // here; cut off, so that none waits for a close handshake.
  ~FakeRelay() override {
    for (QWebSocket* s : findChildren<QWebSocket*>(Qt::FindDirectChildrenOnly)) {
      s->abort();
      delete s;
    }
  }

  QUrl Url() const { return QUrl(QStringLiteral("ws://127.0.0.1:%1/relay").arg(m_server.serverPort())); }
  // The code the next host of a single game gets.
  QString nextCode = QStringLiteral("4821093755612208");
  // Keys ("code:4821093755612208" or "table:<gid>:<nick>") another instance holds.
  QMap<QString, QUrl> elsewhere;
  // Hosts that are waiting now, and every socket that ever came.
  int Waiting() const { return static_cast<int>(m_waiting.size()); }
  int Connections() const { return m_connections; }
  int Paired() const { return m_paired; }
  // Hosts whose socket closed while they waited.
  int HostsGone() const { return m_hostsGone; }
  // Lets every waiting host go, as a relay that restarts or whose wait ran
  // out does.
  void DropWaiting() {
    const auto waiting = m_waiting;
    m_waiting.clear();
    for (const QPointer<QWebSocket>& s : waiting) {
      if (s) s->abort();
    }
  }

 private:
  void Accept(QWebSocket* s) {
    ++m_connections;
    s->setParent(this);
    const QUrlQuery q(s->requestUrl());
    QString key;
    bool host = false;
    if (q.queryItemValue("host") == "code") {
      key = "code:" + nextCode;
      host = true;
    } else if (q.queryItemValue("host") == "table") {
      key = "table:" + q.queryItemValue("gid") + ":" + q.queryItemValue("nick");
      host = true;
    } else if (q.hasQueryItem("code")) {
      key = "code:" + q.queryItemValue("code");
    } else if (q.hasQueryItem("table")) {
      key = "table:" + q.queryItemValue("gid") + ":" + q.queryItemValue("table");
    } else {
      s->close(QWebSocketProtocol::CloseCode(4400), "malformed");
      return;
    }
    if (elsewhere.contains(key)) {
      s->sendTextMessage("ELSEWHERE " + elsewhere[key].toString());
      s->close(QWebSocketProtocol::CloseCode(4302), "elsewhere");
      return;
    }
    if (host) {
      m_waiting[key] = s;
      if (key.startsWith("code:")) {
        s->sendTextMessage("CODE " + nextCode);
      } else {
        s->sendTextMessage("WAITING");
      }
      connect(s, &QWebSocket::disconnected, this, [this, key, s] {
        if (m_waiting.value(key) == s) {
          m_waiting.remove(key);
          ++m_hostsGone;
        }
      });
      return;
    }
    QPointer<QWebSocket> other = m_waiting.take(key);
    if (!other) {
      s->close(QWebSocketProtocol::CloseCode(4404), "unknown");
      return;
    }
    ++m_paired;
    for (QWebSocket* end : {s, other.data()}) end->sendTextMessage("PAIRED");
    Join(s, other);
    Join(other, s);
  }

  static void Join(QWebSocket* from, QWebSocket* to) {
    QPointer<QWebSocket> target(to);
    connect(from, &QWebSocket::binaryMessageReceived, to, [target](const QByteArray& bytes) {
      if (target) target->sendBinaryMessage(bytes);
    });
    connect(from, &QWebSocket::disconnected, to, [target] {
      if (target) target->close(QWebSocketProtocol::CloseCodeNormal, "peer gone");
    });
  }

  QWebSocketServer m_server;
  QMap<QString, QPointer<QWebSocket>> m_waiting;
  int m_connections = 0;
  int m_paired = 0;
  int m_hostsGone = 0;
};

}  // namespace quarnel::testing
