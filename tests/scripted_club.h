// SPDX-License-Identifier: GPL-3.0-or-later
// A club that misbehaves on purpose: a web server on loopback that keeps
// every request it gets (path and body) and answers each as the test says,
// now or later, with any status, or never (it may also drop the
// connection). Tests of the outbox use it to answer out of order, late,
// with another server's page, or not at all.
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace quarnel::testing {

class ScriptedClub : public QObject {
 public:
  struct Request {
    std::string path;
    std::string body;
    QPointer<QTcpSocket> socket;
    bool answered = false;
  };
  // What to do with a request the moment it has arrived whole.
  enum class Action { Hold, Answer, Drop };
  struct Decision {
    Action action = Action::Hold;
    int status = 200;
    std::string body;
  };
  using Policy = std::function<Decision(const Request&)>;

  ScriptedClub() {
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* s = m_server.nextPendingConnection()) {
        s->setParent(this);
        connect(s, &QTcpSocket::readyRead, s, [this, s] { Read(s); });
      }
    });
  }
  quint16 Port() const { return m_server.serverPort(); }

  Policy policy = [](const Request&) { return Decision{}; };
  std::vector<Request> requests;

  // Answers request `k` now.
  void Answer(std::size_t k, int status, const std::string& body) {
    Request& r = requests.at(k);
    if (r.answered) return;
    r.answered = true;
    if (!r.socket) return;
    const QByteArray reason = status == 200 ? "OK" : status == 404 ? "Not Found" : "Error";
    r.socket->write("HTTP/1.1 " + QByteArray::number(status) + " " + reason +
                    "\r\nContent-Type: text/plain; charset=utf-8\r\nConnection: close\r\nContent-Length: " +
                    QByteArray::number(static_cast<int>(body.size())) + "\r\n\r\n" + QByteArray::fromStdString(body));
    r.socket->disconnectFromHost();
  }
  // Drops request `k`'s connection without a word.
  void Drop(std::size_t k) {
    Request& r = requests.at(k);
    r.answered = true;
    if (r.socket) r.socket->abort();
  }
  // Requests held and not yet answered.
  int Open() const {
    int n = 0;
    for (const Request& r : requests) n += r.answered ? 0 : 1;
    return n;
  }

 private:
  void Read(QTcpSocket* s) {
    QByteArray& buffer = m_buffers[s];
    buffer += s->readAll();
    const int head = buffer.indexOf("\r\n\r\n");
    if (head < 0) return;
    int length = 0;
    for (const QByteArray& line : buffer.left(head).split('\n')) {
      if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toInt();
    }
    if (buffer.size() < head + 4 + length) return;
    Request r;
    r.path = buffer.left(head).split(' ').value(1).toStdString();
    r.body = buffer.mid(head + 4, length).toStdString();
    r.socket = s;
    buffer.clear();
    requests.push_back(r);
    const Decision d = policy(requests.back());
    if (d.action == Action::Answer) Answer(requests.size() - 1, d.status, d.body);
    if (d.action == Action::Drop) Drop(requests.size() - 1);
  }

  QTcpServer m_server;
  std::map<QTcpSocket*, QByteArray> m_buffers;
};

}  // namespace quarnel::testing
