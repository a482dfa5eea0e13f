// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/answer_queue.h"

#include <QVariant>

namespace quarnel::server {

// Numbers the requests of each socket and writes answers only from the front of its line. Take
// opens a line on a socket's first request and keeps the line's id in a socket property; Put fills
// a slot, then Flush writes what is ready. Ids count up, so a late Put for a destroyed socket
// finds no line.
AnswerQueue::Place AnswerQueue::Take(QTcpSocket* socket) {
  bool known = false;
  quint64 id = socket->property(m_property).toULongLong(&known);
  if (!known || !m_lines.contains(id)) {
    id = m_next++;
    socket->setProperty(m_property, QVariant::fromValue(id));
    m_lines.insert(id, Line{socket, 0, {}, false});
    QObject::connect(socket, &QObject::destroyed, m_context, [this, id] { m_lines.remove(id); });
  }
  Line& line = m_lines[id];
  const quint64 number = line.first + line.answers.size();
  line.answers.push_back(Pending{});
  return Place{id, number};
}

void AnswerQueue::CloseAfter(quint64 connection) {
  auto it = m_lines.find(connection);
  if (it != m_lines.end()) it->closeAfter = true;
}

void AnswerQueue::Put(Place place, QByteArray bytes) {
  auto it = m_lines.find(place.connection);
  if (it == m_lines.end() || place.number < it->first) return;  // the client has gone
  // With first at 5, place 7 is slot 2. A number below first was written already, and its unsigned
  // difference would wrap to a huge index.
  Pending& slot = it->answers[static_cast<std::size_t>(place.number - it->first)];
  slot.bytes = std::move(bytes);
  slot.ready = true;
  Flush(place.connection);
}

void AnswerQueue::Flush(quint64 connection) {
  auto it = m_lines.find(connection);
  if (it == m_lines.end()) return;
  while (!it->answers.empty() && it->answers.front().ready) {
    if (it->socket) it->socket->write(it->answers.front().bytes);
    it->answers.pop_front();
    ++it->first;
    if (it->closeAfter && it->socket) {
      it->socket->disconnectFromHost();
      break;
    }
  }
}

}  // namespace quarnel::server
