// SPDX-License-Identifier: GPL-3.0-or-later
// One running copy per player for invite links: the first copy listens on
// a local socket of its own user (in the user's runtime folder, named from
// the user id, readable by that user only), and `quarnel LINK` started
// again hands the link to it and ends, so a click in a browser joins in the
// window already open.
//
// The exchange is one line each way: "LINK <invite link>\n" to the copy,
// "OK\n" (taken) or "NO\n" (refused) back. The listening copy trusts
// nothing in it: at most kMaxMessageBytes are read, a message that does
// not end by then or holds anything but a valid invite link is refused, a
// client that says nothing within kClientTimeoutMs is cut off, and no more
// than kMaxClients are served at once.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <optional>

#include "club_wire/invite_link.h"

class QLocalServer;
class QLocalSocket;

namespace quarnel::app {

class LinkHandoff : public QObject {
  Q_OBJECT

 public:
  static constexpr int kMaxMessageBytes = 512;
  static constexpr int kClientTimeoutMs = 3000;
  static constexpr int kMaxClients = 4;

  explicit LinkHandoff(QObject* parent = nullptr);
  ~LinkHandoff() override;

  // This user's socket: "<runtime folder>/quarnel-<uid>.link".
  static QString SocketPath();
  // The message that carries `link`.
  static QByteArray Message(const QString& link);

  // Listens at `path`. A socket left behind by a copy that ended (nobody
  // answers there) is removed first; false when another copy answers
  // there or the socket cannot be made.
  bool Listen(const QString& path = SocketPath());
  bool Listening() const;

  // How a hand-over went.
  enum class Handed { Taken, Refused, NobodyThere };
  // Hands `link` to the copy listening at `path`, waiting at most
  // `timeoutMs` in all. It blocks: for the start of a copy, before any
  // window exists.
  static Handed HandOver(const QString& path, const QString& link, int timeoutMs);

 signals:
  // A valid link came from another start of the program.
  void LinkArrived(const quarnel::club::InviteLink& link);

 private:
  void Accept();
  void Read(QLocalSocket* socket);
  void Answer(QLocalSocket* socket, const char* reply);

  QLocalServer* m_server = nullptr;
};

}  // namespace quarnel::app
