// SPDX-License-Identifier: GPL-3.0-or-later
#include "club/outbox_sender.h"

#include <QDateTime>
#include <QFile>
#include <QPointer>
#include <QRandomGenerator>
#include <algorithm>

#include "club/club_client.h"
#include "files/text.h"

namespace quarnel::club {

namespace {
constexpr int kRetryMs = 60 * 1000;
}  // namespace

std::string NewOutboxId() {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  for (int k = 0; k < 4; ++k) {
    const quint32 bits = QRandomGenerator::system()->generate();
    for (int shift = 28; shift >= 0; shift -= 4) id += kHex[(bits >> shift) & 15];
  }
  return id;
}

Outbox::Outbox(ClubClient& client, std::string path, QObject* parent)
    : QObject(parent), m_client(client), m_path(std::move(path)) {
  QFile file(QString::fromStdString(m_path));
  if (file.open(QIODevice::ReadOnly)) {
    const QByteArray bytes = file.read(static_cast<qint64>(kOutboxMaxFileBytes) + 1);
    const bool tooLong = bytes.size() > static_cast<qsizetype>(kOutboxMaxFileBytes);
    OutboxRead read = ReadOutboxText(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    m_entries = std::move(read.entries);
    m_damagedLines = read.damagedLines + (tooLong ? 1 : 0);
    file.close();
    if (m_damagedLines > 0) {
      // The file as it was stays beside the outbox; the readable results go on.
      const QString aside = QString::fromStdString(m_path + ".damaged");
      QFile::remove(aside);
      QFile::copy(QString::fromStdString(m_path), aside);
      Save();
    }
  }
  m_retry.setInterval(kRetryMs);
  connect(&m_retry, &QTimer::timeout, this, [this] {
    // The steady try: kinds that rest after an unsettled answer go again.
    m_resting.clear();
    Pump();
  });
  connect(&m_client, &ClubClient::ServiceAnswered, this, [this] {
    if (m_entries.empty() || m_sendQueued) return;
    m_sendQueued = true;
    QTimer::singleShot(0, this, [this] {
      m_sendQueued = false;
      Pump();
    });
  });
  if (!m_entries.empty()) m_retry.start();
}

Outbox::~Outbox() = default;

bool Outbox::IsWaiting(const std::string& id) const {
  return std::any_of(m_entries.begin(), m_entries.end(), [&](const OutboxEntry& e) { return e.id == id; });
}

int Outbox::WaitingGameResults() const {
  return static_cast<int>(
      std::count_if(m_entries.begin(), m_entries.end(), [](const OutboxEntry& e) { return !IsStatistics(e.kind); }));
}

bool Outbox::Save() {
  // An empty outbox leaves no file behind.
  if (m_entries.empty()) {
    QFile file(QString::fromStdString(m_path));
    return !file.exists() || file.remove();
  }
  const auto error = files::WriteFileAtomically(m_path, WriteOutboxText(m_entries), true);
  return !error;
}

void Outbox::Changed() {
  if (m_entries.empty()) {
    m_retry.stop();
  } else if (!m_retry.isActive()) {
    m_retry.start();
  }
  emit WaitingChanged(Waiting());
}

std::string Outbox::Send(OutboxKind kind, const ClubRequest& request, Done done) {
  std::optional<OutboxEntry> entry = MakeOutboxEntry(NewOutboxId(), kind, request);
  if (entry) {
    entry->keptAt = QDateTime::currentSecsSinceEpoch();
    const bool statistics = IsStatistics(kind);
    const auto same = std::count_if(m_entries.begin(), m_entries.end(),
                                    [&](const OutboxEntry& e) { return IsStatistics(e.kind) == statistics; });
    if (statistics && static_cast<std::size_t>(same) >= kOutboxMaxStatistics) {
      // The statistics are counts of many games: one more lost when the
      // club has been away that long matters less than the room it takes.
      QTimer::singleShot(0, this, [done = std::move(done)] {
        if (done) done(std::nullopt);
      });
      return {};
    }
    if (!statistics && static_cast<std::size_t>(same) >= kOutboxMaxEntries) entry.reset();
  }
  if (entry) {
    m_entries.push_back(*entry);
    if (!Save()) {
      m_entries.pop_back();
      entry.reset();
    }
  }
  if (!entry) {
    m_client.Send(request, [done = std::move(done)](std::optional<std::string> reply) {
      if (done) done(std::move(reply));
    });
    return {};
  }
  Changed();
  if (done) m_waitingDone.emplace(entry->id, std::move(done));
  // A new result is news: its kind goes now even if it rested.
  m_resting.erase(kind);
  Pump();
  return entry->id;
}

void Outbox::SendAgain(const std::string& id, Done done) {
  const auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const OutboxEntry& e) { return e.id == id; });
  if (it == m_entries.end()) {
    // Settled meanwhile by another sending: its reply is the answer.
    const auto settled = m_settled.find(id);
    std::optional<std::string> reply;
    if (settled != m_settled.end()) reply = settled->second;
    QTimer::singleShot(0, this, [done = std::move(done), reply] {
      if (done) done(reply);
    });
    return;
  }
  if (done) m_waitingDone.emplace(id, std::move(done));
  // The player asked: the kind tries now.
  m_resting.erase(it->kind);
  Pump();
}

void Outbox::SendWaiting() {
  m_resting.clear();
  Pump();
}

// Results of one kind go one at a time, oldest first: a tournament result or
// a game record carries the account's whole new state, so a newer one
// overtaken by an older one on the wire would be overwritten by it. Kinds
// do not wait for each other (the statistics may go to another address),
// except that the statistics wait until no result does.
void Outbox::Pump() {
  const bool resultsWait =
      std::any_of(m_entries.begin(), m_entries.end(), [](const OutboxEntry& e) { return !IsStatistics(e.kind); });
  for (OutboxKind kind : {OutboxKind::GameRecord, OutboxKind::TopTenEntry, OutboxKind::TourResult,
                          OutboxKind::StartReport, OutboxKind::GameStats}) {
    if (IsStatistics(kind) && resultsWait) continue;
    if (m_underWay.count(kind) || m_resting.count(kind)) continue;
    SendOldest(kind);
  }
}

void Outbox::SendOldest(OutboxKind kind) {
  const auto it =
      std::find_if(m_entries.begin(), m_entries.end(), [kind](const OutboxEntry& e) { return e.kind == kind; });
  if (it == m_entries.end()) return;
  const OutboxEntry entry = *it;
  m_underWay.insert(kind);
  QPointer<Outbox> self(this);
  m_client.Send(OutboxRequest(entry), [self, entry](std::optional<std::string> reply) {
    if (!self) return;
    self->m_underWay.erase(entry.kind);
    const bool accepted = reply && OutboxAccepted(entry.kind, *reply);
    const bool refused = reply && !accepted && OutboxRefused(entry.kind, *reply);
    if (accepted || refused) {
      self->Settle(entry.id, *reply);
      if (refused) emit self->Refused(entry.kind, entry.keptAt);
      if (!self) return;
      self->Answer(entry.id, reply);
      if (self) self->Pump();
      return;
    }
    // No answer, or one that is not the club's: the kind's results wait for
    // the next try, and whoever waits for a first answer to one of them
    // hears that none came. A page that is not the club's answer rests the
    // kind until the steady try: sending it again whenever that server
    // answers would never end.
    if (reply) self->m_resting.insert(entry.kind);
    std::vector<std::string> ids;
    for (const OutboxEntry& e : self->m_entries)
      if (e.kind == entry.kind) ids.push_back(e.id);
    for (const std::string& waiting : ids) {
      if (!self) return;
      self->Answer(waiting, std::nullopt);
    }
  });
}

void Outbox::Answer(const std::string& id, const std::optional<std::string>& reply) {
  auto range = m_waitingDone.equal_range(id);
  std::vector<Done> dones;
  for (auto it = range.first; it != range.second; ++it) dones.push_back(std::move(it->second));
  m_waitingDone.erase(range.first, range.second);
  for (auto& done : dones)
    if (done) done(reply);
}

void Outbox::Settle(const std::string& id, const std::string& reply) {
  if (m_settled.size() >= 64) m_settled.clear();
  m_settled[id] = reply;
  const auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const OutboxEntry& e) { return e.id == id; });
  if (it == m_entries.end()) return;
  m_entries.erase(it);
  Save();
  Changed();
}

void SendResult(ClubClient& client, Outbox* outbox, OutboxKind kind, const ClubRequest& request, std::string& entryId,
                std::function<void(bool accepted, const std::optional<std::string>& reply)> done) {
  auto answered = [kind, done = std::move(done)](std::optional<std::string> reply) {
    if (done) done(reply && OutboxAccepted(kind, *reply), reply);
  };
  if (!outbox) {
    client.Send(request, std::move(answered));
  } else if (!entryId.empty()) {
    outbox->SendAgain(entryId, std::move(answered));
  } else {
    entryId = outbox->Send(kind, request, std::move(answered));
  }
}

}  // namespace quarnel::club
