// SPDX-License-Identifier: GPL-3.0-or-later
// The club's database work, off the thread that listens: a few reading
// workers and one writing worker, each with a connection of its own. The
// writer takes every write waiting when it is free and commits them
// together, so many writes cost one durable commit; each is answered only
// after that commit. A batch that loses a deadlock to another instance is
// run again whole before anyone is answered, and a request that finds its
// connection broken is tried once more on a fresh one. Answers come back on the thread that owns the pool.
#pragma once

#include <QObject>
#include <QPointer>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "server/database.h"
#include "server/handlers.h"

namespace quarnel::server {

class WorkerPool : public QObject {
  Q_OBJECT
 public:
  using Done = std::function<void(Reply)>;

  // Opens `readers` reading connections and one writing connection. On
  // failure ok() is false and error() says why.
  WorkerPool(const DatabaseTarget& target, int readers, QObject* parent = nullptr);
  ~WorkerPool() override;

  bool ok() const { return m_error.isEmpty(); }
  const QString& error() const { return m_error; }

  // Runs the request on a worker; `done` gets its answer later, on this
  // object's thread (never if the pool goes first).
  void Submit(ClubRequest request, Done done);

  // Writes waiting and in one batch at most.
  static constexpr std::size_t kMostBatched = 256;
  // How often a batch the database gave up for another connection's sake
  // (a deadlock between instances) is run again before its writers hear 500.
  static constexpr int kConflictRetries = 8;

 private:
  struct Job {
    ClubRequest request;
    Done done;
  };
  struct Queue {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> jobs;
    bool stopping = false;
  };

  struct BatchOutcome {
    bool conflict = false;     // given up for another connection: may run again whole
    bool commitTried = false;  // the commit was sent (and so may have been kept)
  };
  // Runs the jobs as one batch and fills one reply per job.
  static BatchOutcome RunBatch(Database& db, ClubHandlers& handlers, const std::vector<Job>& batch,
                               std::vector<Reply>& replies);

  void ReadLoop(const DatabaseTarget& target, QString connection, std::promise<QString>* ready);
  void WriteLoop(const DatabaseTarget& target, QString connection, std::promise<QString>* ready);
  void Answer(Done done, Reply reply);
  // Starts a worker and waits until its connection is open.
  bool Start(void (WorkerPool::*loop)(const DatabaseTarget&, QString, std::promise<QString>*),
             const DatabaseTarget& target, const QString& connection);

  Queue m_reads, m_writes;
  std::vector<std::thread> m_threads;
  QString m_error;
};

}  // namespace quarnel::server
