// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/worker_pool.h"

#include <utility>

namespace quarnel::server {

WorkerPool::WorkerPool(const DatabaseTarget& target, int readers, QObject* parent) : QObject(parent) {
  // The writer first: it is the one that creates or moves on the schema.
  if (!Start(&WorkerPool::WriteLoop, target, QStringLiteral("quarnel-club-writer"))) return;
  for (int k = 0; k < readers; ++k) {
    if (!Start(&WorkerPool::ReadLoop, target, QStringLiteral("quarnel-club-reader-%1").arg(k + 1))) return;
  }
}

WorkerPool::~WorkerPool() {
  for (Queue* q : {&m_reads, &m_writes}) {
    std::lock_guard lock(q->mutex);
    q->stopping = true;
    q->wake.notify_all();
  }
  for (auto& t : m_threads) t.join();
}

bool WorkerPool::Start(void (WorkerPool::*loop)(const DatabaseTarget&, QString, std::promise<QString>*),
                       const DatabaseTarget& target, const QString& connection) {
  std::promise<QString> ready;
  auto opened = ready.get_future();
  m_threads.emplace_back([this, loop, target, connection, &ready] { (this->*loop)(target, connection, &ready); });
  m_error = opened.get();
  return m_error.isEmpty();
}

void WorkerPool::Submit(ClubRequest request, Done done) {
  Queue& q = request.Writes() ? m_writes : m_reads;
  std::lock_guard lock(q.mutex);
  q.jobs.push_back(Job{std::move(request), std::move(done)});
  q.wake.notify_one();
}

void WorkerPool::Answer(Done done, Reply reply) {
  QMetaObject::invokeMethod(
      this, [done = std::move(done), reply = std::move(reply)]() mutable { done(std::move(reply)); },
      Qt::QueuedConnection);
}

void WorkerPool::ReadLoop(const DatabaseTarget& target, QString connection, std::promise<QString>* ready) {
  Database db(target, connection);
  ready->set_value(db.ok() ? QString() : db.error());
  if (!db.ok()) return;
  ClubHandlers handlers(db);
  for (;;) {
    Job job;
    {
      std::unique_lock lock(m_reads.mutex);
      m_reads.wake.wait(lock, [&] { return m_reads.stopping || !m_reads.jobs.empty(); });
      if (m_reads.stopping) return;
      job = std::move(m_reads.jobs.front());
      m_reads.jobs.pop_front();
    }
    const int opened = db.Reopened();
    Reply reply = handlers.Handle(job.request);
    db.FinishAll();
    if (reply.status == 500) {
      // A connection found broken is opened again, and the request that
      // found it is asked once more on the fresh one.
      db.CheckConnection();
      if (db.Reopened() != opened) {
        reply = handlers.Handle(job.request);
        db.FinishAll();
      }
    }
    Answer(std::move(job.done), std::move(reply));
  }
}

WorkerPool::BatchOutcome WorkerPool::RunBatch(Database& db, ClubHandlers& handlers, const std::vector<Job>& batch,
                                              std::vector<Reply>& replies) {
  BatchOutcome outcome;
  const Reply lost{500, "", false};
  replies.clear();
  db.ClearConflict();
  if (!db.BeginBatch()) {
    replies.assign(batch.size(), lost);
    outcome.conflict = db.MetConflict();
    return outcome;
  }
  for (const Job& job : batch) {
    if (!db.StartOperation()) {
      replies.push_back(lost);
      continue;
    }
    replies.push_back(handlers.Handle(job.request));
    db.EndOperation(replies.back().status != 500);
    if (db.MetConflict()) break;
  }
  if (db.MetConflict()) {
    // Given up whole: the locks go, and the batch is run again from the
    // start before anyone hears of it.
    db.RollbackBatch();
    replies.assign(batch.size(), lost);
    outcome.conflict = true;
    return outcome;
  }
  // Nothing is acknowledged before the commit that makes it durable.
  outcome.commitTried = true;
  if (!db.CommitBatch()) {
    replies.assign(batch.size(), lost);
    outcome.conflict = db.MetConflict();
  }
  return outcome;
}

void WorkerPool::WriteLoop(const DatabaseTarget& target, QString connection, std::promise<QString>* ready) {
  Database db(target, connection);
  ready->set_value(db.ok() ? QString() : db.error());
  if (!db.ok()) return;
  ClubHandlers handlers(db);
  for (;;) {
    std::vector<Job> batch;
    {
      std::unique_lock lock(m_writes.mutex);
      m_writes.wake.wait(lock, [&] { return m_writes.stopping || !m_writes.jobs.empty(); });
      if (m_writes.stopping) return;
      while (!m_writes.jobs.empty() && batch.size() < kMostBatched) {
        batch.push_back(std::move(m_writes.jobs.front()));
        m_writes.jobs.pop_front();
      }
    }
    std::vector<Reply> replies;
    bool reconnected = false;
    for (int attempt = 0;; ++attempt) {
      const int opened = db.Reopened();
      const BatchOutcome outcome = RunBatch(db, handlers, batch, replies);
      bool failed = false;
      for (const Reply& r : replies) failed = failed || r.status == 500;
      if (!failed) break;
      // Another instance's batch took the same rows in another order and
      // the database gave this one up: nothing of it was kept or answered,
      // so it runs again whole.
      if (outcome.conflict && attempt < kConflictRetries) continue;
      db.CheckConnection();
      // A connection found broken before the commit: the batch is run once
      // more on a fresh one. (A commit that failed may have been kept, so
      // it is not run again; its writers hear 500 and send it again, which
      // a result's id makes harmless.)
      if (!reconnected && !outcome.commitTried && db.Reopened() != opened) {
        reconnected = true;
        continue;
      }
      break;
    }
    for (std::size_t k = 0; k < batch.size(); ++k) Answer(std::move(batch[k].done), std::move(replies[k]));
  }
}

}  // namespace quarnel::server
