// SPDX-License-Identifier: GPL-3.0-or-later
// The outbox at work: keeps each result in the outbox file before it is
// sent, removes it once an answer settles it, and sends what waits again
// when the service answers again (any reply of the club client), at a
// steady pace while results wait, and whenever the program asks (at
// start-up). One request per kind is on the wire at a time, the oldest
// entry of the kind; a kind whose last try got a page that is not the
// club's answer rests until the next steady try or the player's repeat, so
// a server that answers with something else is not asked again and again. The window shows Waiting()
// quietly; nothing here blocks.

#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "club/outbox.h"

namespace quarnel::club {

class ClubClient;

class Outbox : public QObject {
  Q_OBJECT
 public:
  using Done = std::function<void(std::optional<std::string> reply)>;

  // Reads the file at `path` (a missing file is an empty outbox). Lines that
  // cannot be read are left out of the outbox and kept in a copy of the file
  // named `path` + ".damaged", so nothing is lost; DamagedLines() tells how
  // many.
  Outbox(ClubClient& client, std::string path, QObject* parent = nullptr);
  ~Outbox() override;

  // Keeps the result, then sends it; `done` hears the first sending's reply
  // (nothing when none came: the result then waits and goes again later).
  // Returns the entry's id; empty when the request is not a result the
  // outbox keeps or the file could not be written (it is sent once, then).
  std::string Send(OutboxKind kind, const ClubRequest& request, Done done = {});
  // Sends the entry `id` again now (the player asked to repeat); `done`
  // hears the reply. An entry no longer waiting is answered as accepted
  // by the reply it got.
  void SendAgain(const std::string& id, Done done);
  // Sends the oldest waiting entry of each kind that is not under way.
  void SendWaiting();

  int Waiting() const { return static_cast<int>(m_entries.size()); }
  // The waiting results of the player's games (the record, the Top Ten
  // entry, the tournament result): what the player is told about. The
  // statistics wait silently.
  int WaitingGameResults() const;
  bool IsWaiting(const std::string& id) const;
  int DamagedLines() const { return m_damagedLines; }
  const std::string& Path() const { return m_path; }
  // The pace of sending again while results wait.
  void SetRetryInterval(int ms) { m_retry.setInterval(ms); }

 signals:
  // The number of waiting results changed.
  void WaitingChanged(int count);
  // The service refused a result for good (it is no longer kept): the
  // player is told, with the day it was kept.
  void Refused(OutboxKind kind, std::int64_t keptAt);

 private:
  void Pump();
  void SendOldest(OutboxKind kind);
  void Answer(const std::string& id, const std::optional<std::string>& reply);
  void Settle(const std::string& id, const std::string& reply);
  bool Save();
  void Changed();

  ClubClient& m_client;
  std::string m_path;
  std::vector<OutboxEntry> m_entries;
  std::set<OutboxKind> m_underWay;  // kinds whose oldest entry is on the wire
  std::set<OutboxKind> m_resting;   // kinds whose last try got a page that is not the club's
  // Who waits for the first answer to an entry.
  std::multimap<std::string, Done> m_waitingDone;
  std::map<std::string, std::string> m_settled;  // the replies of this run
  int m_damagedLines = 0;
  QTimer m_retry;
  bool m_sendQueued = false;
};

// A fresh entry id: 128 random bits from the system's generator.
std::string NewOutboxId();

// Sends a result through `outbox` (kept until the service answers), or
// straight through `client` when there is none. `entryId` joins a first
// sending and the player's repeats: empty at first, it receives the id, and
// a later call with it sends the same entry again. `done` hears whether the
// service accepted the result (false also when it did not answer).
void SendResult(ClubClient& client, Outbox* outbox, OutboxKind kind, const ClubRequest& request, std::string& entryId,
                std::function<void(bool accepted, const std::optional<std::string>& reply)> done);

}  // namespace quarnel::club
