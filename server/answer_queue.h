// SPDX-License-Identifier: GPL-3.0-or-later
// Quarnel club service: the answers of each connection in the order asked.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QPointer>
#include <QTcpSocket>
#include <deque>

namespace quarnel::server {

// HTTP/1.1 lets a client send requests before the answers come, and they
// must be answered in that order, while the workers finish them in any. Each
// request takes its place in its connection's line; an answer waits until
// every one before it has gone out.
class AnswerQueue {
 public:
  struct Place {
    quint64 connection = 0;
    quint64 number = 0;
  };

  // `property` names the socket's line for this queue; `context` lives as
  // long as the queue, and the line goes with its socket.
  AnswerQueue(QObject* context, const char* property) : m_context(context), m_property(property) {}

  // The next place in the socket's line.
  Place Take(QTcpSocket* socket);
  // After the answers already asked for, the connection takes no more and
  // is closed.
  void CloseAfter(quint64 connection);
  // The answer for its place; it goes out with every ready one before it.
  // A place whose client has gone is forgotten.
  void Put(Place place, QByteArray bytes);

 private:
  struct Pending {
    bool ready = false;
    QByteArray bytes;
  };
  struct Line {
    QPointer<QTcpSocket> socket;
    quint64 first = 0;  // the number of the oldest answer not yet written
    std::deque<Pending> answers;
    bool closeAfter = false;
  };
  void Flush(quint64 connection);

  QObject* m_context;
  const char* m_property;
  QHash<quint64, Line> m_lines;
  quint64 m_next = 1;
};

}  // namespace quarnel::server
