// SPDX-License-Identifier: GPL-3.0-or-later
// A connection to the club's relay: a WebSocket to the service's /relay,
// opened with the query that says who this copy is (the host of a game
// waiting for a code, the host of a tournament table, or a guest naming
// one). Until the relay pairs it with the other copy, the service speaks
// in text lines ("CODE 123456", "WAITING", "PAIRED", "ELSEWHERE <url>");
// after "PAIRED" the link is a byte pipe to the other copy and the peer
// protocol's bytes pass through unchanged, each write one binary message.
//
// ELSEWHERE (the table or code is relayed by another instance of the
// service) is followed once, with the same query, and only to the club's
// relay: the same scheme (ws or wss), the path /relay, and a host of the
// club (the relay asked, a host the caller names as the club's, or another
// name in the same domain as one of those), since the query carries the
// tournament nick and key. Everything else the
// service could send before pairing - binary bytes, an unknown or overlong
// line, a second ELSEWHERE - ends the link as failed.
//
// Incoming frames and messages are bounded to what a peer connection may
// hold waiting; bytes beyond it are not kept (the reader sees the link as
// flooded). While open, the link pings every 15 s; three pings without a
// pong or any other sign end it, so a vanished network shows as lost
// within a minute, as on a direct connection.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include "net/byte_link.h"

class QWebSocket;

namespace quarnel::net {

class RelayLink : public ByteLink {
  Q_OBJECT

 public:
  explicit RelayLink(QObject* parent = nullptr);
  ~RelayLink() override;

  // The queries that ask the relay for a pairing: the host of a single game
  // (given a code), its guest with that code, a world tournament table's
  // host and a guest at that table (each end with its tournament nick and key).
  static QUrlQuery HostByCode();
  static QUrlQuery GuestByCode(const QString& code);
  static QUrlQuery HostOfTable(int gameCode, const QString& nick, const QString& key);
  static QUrlQuery GuestAtTable(int gameCode, const QString& table, const QString& nick, const QString& key);

  // Whether an ELSEWHERE address may be followed from `asked`.
  static bool IsClubRelay(const QUrl& there, const QUrl& asked, const QStringList& clubHosts);
  // Hosts of the club beside the relay's own (its directory's).
  void SetClubHosts(const QStringList& hosts) { m_clubHosts = hosts; }

  // Connects to `relay` (a ws or wss address of the service's /relay) with
  // `query`. A link opens once.
  void Open(const QUrl& relay, const QUrlQuery& query);
  bool IsPaired() const { return m_state == State::Paired; }

  qint64 BytesAvailable() const override { return m_buffer.size(); }
  QByteArray Read(qint64 maxBytes) override;
  void Write(const QByteArray& bytes) override;
  bool IsOpen() const override;
  void Abort() override;
  void Finish() override;
  // The relay closed this paired link with its word that the other end
  // closed its side ("peer gone"); a relay that went, or closed the pair
  // for another reason, says nothing of the kind.
  bool PeerClosedItsEnd() const override { return m_peerClosedItsEnd; }

 signals:
  // The relay gave the host of a single game its code (sixteen digits).
  void CodeGiven(const QString& code);
  // A tournament table is registered and waits for its guest.
  void Waiting();
  // The other copy is there: bytes flow from now on.
  void Paired();
  // The link ended before it was paired; `reason` for the log.
  void Failed(const QString& reason);

 private:
  enum class State { Idle, Connecting, Open, Paired, Ended };
  void Connect(const QUrl& url);
  void Text(const QString& line);
  void Binary(const QByteArray& bytes);
  void Gone();
  void Fail(const QString& reason);
  void Ping();
  QWebSocket* NewSocket();

  QWebSocket* m_socket = nullptr;
  State m_state = State::Idle;
  QUrl m_relay;
  QUrlQuery m_query;
  QUrl m_elsewhere;  // where the service sent us; followed once
  QStringList m_clubHosts;
  bool m_followed = false;
  QByteArray m_buffer;
  QTimer m_pingTimer;
  int m_unanswered = 0;
  bool m_peerClosedItsEnd = false;
};

}  // namespace quarnel::net
