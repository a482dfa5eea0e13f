// SPDX-License-Identifier: GPL-3.0-or-later
// The club service with its database work on workers: requests sent one
// after another on one connection, without waiting, are answered in the
// order they were sent although reads and writes run on different workers
// and writes are committed in batches.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "club_test_database.h"
#include "server/http_server.h"
#include "server/worker_pool.h"

namespace quarnel::server {
namespace {

class PoolTest : public testing::ClubTestDatabase {};

INSTANTIATE_TEST_SUITE_P(Databases, PoolTest, ::testing::Values("SQLite", "PostgreSQL"),
                         [](const auto& paramInfo) { return paramInfo.param; });

QByteArray Post(const char* path, const std::string& body) {
  return QByteArray("POST ") + path +
         " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded" +
         "\r\nContent-Length: " + QByteArray::number(static_cast<int>(body.size())) + "\r\n\r\n" + body.c_str();
}

std::string Record(int gid, int score) {
  return "gid=" + std::to_string(gid) + "&nick=Ann&city=Omsk&country=1-001&score=" + std::to_string(score) +
         "&R7=M&R8=4.0&R9=%23&R10=%23*";
}

// Sends every request at once on one connection and reads the statuses and
// bodies of the answers, in the order they arrive.
std::vector<std::pair<int, std::string>> Answers(quint16 port, const std::vector<QByteArray>& requests) {
  QTcpSocket socket;
  socket.connectToHost(QHostAddress::LocalHost, port);
  EXPECT_TRUE(socket.waitForConnected(10000));
  for (const auto& r : requests) socket.write(r);
  std::vector<std::pair<int, std::string>> bodies;
  QByteArray buffer;
  QElapsedTimer timer;
  timer.start();
  while (bodies.size() < requests.size() && timer.elapsed() < 60000) {
    // The event loop runs while waiting, so the pool's answers are written.
    QEventLoop wait;
    QObject::connect(&socket, &QTcpSocket::readyRead, &wait, &QEventLoop::quit);
    QTimer::singleShot(100, &wait, &QEventLoop::quit);
    wait.exec();
    if (socket.state() != QAbstractSocket::ConnectedState) break;
    buffer += socket.readAll();
    for (;;) {
      const auto headEnd = buffer.indexOf("\r\n\r\n");
      if (headEnd < 0) break;
      const QByteArray head = buffer.left(headEnd);
      const auto at = head.indexOf("Content-Length: ");
      EXPECT_GE(at, 0) << head.toStdString();
      if (at < 0) return bodies;
      const int length = head.mid(at + 16, head.indexOf('\r', at) - at - 16).toInt();
      if (buffer.size() < headEnd + 4 + length) break;
      bodies.emplace_back(head.mid(9, 3).toInt(), buffer.mid(headEnd + 4, length).toStdString());
      buffer.remove(0, headEnd + 4 + length);
    }
  }
  return bodies;
}

// The bodies of the answers, all of which must be 200 OK.
std::vector<std::string> Pipeline(quint16 port, const std::vector<QByteArray>& requests) {
  std::vector<std::string> bodies;
  for (const auto& [status, body] : Answers(port, requests)) {
    EXPECT_EQ(status, 200) << body;
    bodies.push_back(body);
  }
  return bodies;
}

TEST_P(PoolTest, AnswersLeaveEachConnectionInTheOrderAsked) {
  WorkerPool pool(m_target, 3);
  ASSERT_TRUE(pool.ok()) << pool.error().toStdString();
  ClubHttpServer server(pool, 0, false, QString());
  QString error;
  ASSERT_TRUE(server.Listen(QHostAddress::LocalHost, 0, std::nullopt, &error)) << error.toStdString();

  // Lists 1 to 6 hold as many records as their number.
  std::vector<QByteArray> fill;
  for (int list = 1; list <= 6; ++list) {
    for (int k = 0; k < list; ++k) fill.push_back(Post("/records", Record(list, 0)));
  }
  ASSERT_EQ(Pipeline(server.Port(), fill).size(), fill.size());

  // Writes that each come last in their list, between reads that take
  // their own time on other workers.
  std::vector<QByteArray> mixed;
  std::vector<std::string> expected;
  for (int k = 0; k < 21; ++k) {
    mixed.push_back(Post("/records", Record(500, 10 - k)));
    expected.push_back("$" + std::to_string(k + 1) + "#");
    const int list = k % 6 + 1;
    mixed.push_back(Post("/records", "rgid=" + std::to_string(list)));
    expected.push_back("$" + std::to_string(list) + "#");
    mixed.push_back(Post("/stats", "gid=" + std::to_string(k)));
    expected.push_back("$0 0 0 - 0 0 0 0 0 0 0 0 0 0 0 0 0 -*");
  }
  EXPECT_EQ(Pipeline(server.Port(), mixed), expected);
}

// Waits, with a generous bound, until the socket is closed by the service.
bool ClosedByService(QTcpSocket& socket) {
  QElapsedTimer timer;
  timer.start();
  while (socket.state() != QAbstractSocket::UnconnectedState && timer.elapsed() < 20000) {
    QEventLoop wait;
    QObject::connect(&socket, &QTcpSocket::disconnected, &wait, &QEventLoop::quit);
    QTimer::singleShot(50, &wait, &QEventLoop::quit);
    wait.exec();
  }
  return socket.state() == QAbstractSocket::UnconnectedState;
}

// Connections that hold a place without asking for anything are closed:
// half a head, a body that stops, a kept-alive connection left idle; and
// one address opens no more than its share.
TEST_P(PoolTest, SlowAndIdleConnectionsAreClosedAndEachAddressHasItsShare) {
  WorkerPool pool(m_target, 1);
  ASSERT_TRUE(pool.ok()) << pool.error().toStdString();
  ClubHttpServer server(pool, 0, false, QString());
  ConnectionLimits limits;
  limits.headMs = 300;
  limits.idleMs = 600;
  limits.bodyBytesPerSecond = 1'000'000;
  limits.perAddress = 3;
  server.SetLimits(limits);
  QString error;
  ASSERT_TRUE(server.Listen(QHostAddress::LocalHost, 0, std::nullopt, &error)) << error.toStdString();
  const auto open = [&] {
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(QHostAddress::LocalHost, server.Port());
    EXPECT_TRUE(socket->waitForConnected(10000));
    return socket;
  };

  auto halfHead = open();
  halfHead->write("POST /records HTTP/1.1\r\nHost: 127.0.0.1\r\n");
  auto idle = open();
  // A whole request is answered; then the connection waits in vain.
  const auto answered = Pipeline(server.Port(), {Post("/records", "rgid=23")});
  EXPECT_EQ(answered, std::vector<std::string>{"$0#"});
  auto third = open();
  // One more than the share: closed at once.
  auto fourth = open();
  EXPECT_TRUE(ClosedByService(*fourth));
  EXPECT_TRUE(ClosedByService(*halfHead));
  EXPECT_TRUE(ClosedByService(*idle));
  EXPECT_TRUE(ClosedByService(*third));
  // With the places free again, a new connection is served.
  EXPECT_EQ(Pipeline(server.Port(), {Post("/records", "rgid=23")}), std::vector<std::string>{"$0#"});
}

// The PostgreSQL server drops every connection of the club (as in a
// restart): requests under way fail cleanly, each worker opens its
// connection again, and the requests after that are answered.
TEST_P(PoolTest, ADroppedPostgresConnectionIsOpenedAgain) {
  if (GetParam() != "PostgreSQL") GTEST_SKIP() << "a SQLite file has no connection to lose";
  constexpr int kReaders = 2;
  WorkerPool pool(m_target, kReaders);
  ASSERT_TRUE(pool.ok()) << pool.error().toStdString();
  ClubHttpServer server(pool, 0, false, QString());
  QString error;
  ASSERT_TRUE(server.Listen(QHostAddress::LocalHost, 0, std::nullopt, &error)) << error.toStdString();
  ASSERT_EQ(Pipeline(server.Port(), {Post("/records", Record(23, 5))}), std::vector<std::string>{"$1#"});

  AdminExec(
      QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '%1'").arg(m_target.name));
  // The request that finds its connection broken is asked again on a fresh
  // one: no reader and no writer answers 500 for it.
  for (int k = 0; k < kReaders + 2; ++k) {
    const auto answer = Answers(server.Port(), {Post("/records", "rgid=23")});
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_EQ(answer[0], (std::pair<int, std::string>{200, "$1#"})) << "read " << k;
  }
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(Answers(server.Port(), {Post("/records", Record(23, 4))}).at(0),
              (std::pair<int, std::string>{200, "$" + std::to_string(k + 2) + "#"}))
        << "write " << k;
  }
}

// Another writer of the same database (another instance, as far as the
// pool can tell) on a thread and a connection of its own: it takes row locks
// on score groups when told, and commits when told.
class Rival {
 public:
  explicit Rival(const DatabaseTarget& target) : m_thread([this, target] { Run(target); }) {}
  ~Rival() {
    Do("COMMIT");
    Do("");
    m_thread.join();
  }
  // Runs a statement on the rival's connection; it may block there (on a
  // lock), the test goes on.
  void Do(const std::string& sql) {
    std::lock_guard lock(m_mutex);
    m_steps.push_back(sql);
    m_wake.notify_one();
  }
  // Statements that have finished (or failed).
  int Done() const { return m_done.load(); }

 private:
  void Run(const DatabaseTarget& t) {
    const QString name = QStringLiteral("rival-%1").arg(reinterpret_cast<quintptr>(this));
    {
      auto db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
      db.setHostName(t.host);
      db.setPort(t.port);
      db.setUserName(t.user);
      db.setPassword(t.password);
      db.setDatabaseName(t.name);
      db.open();
      for (;;) {
        std::string sql;
        {
          std::unique_lock lock(m_mutex);
          m_wake.wait(lock, [&] { return !m_steps.empty(); });
          sql = m_steps.front();
          m_steps.pop_front();
        }
        if (sql.empty()) break;
        QSqlQuery(db).exec(QString::fromStdString(sql));
        ++m_done;
      }
      db.close();
    }
    QSqlDatabase::removeDatabase(name);
  }

  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<std::string> m_steps;
  std::atomic<int> m_done{0};
  std::thread m_thread;
};

// The pool's writer meets another instance that takes the same score groups
// in the other order: the database gives the writer's batch up (a
// deadlock), and the batch runs again whole, so every write is answered
// 200 and kept once.
TEST_P(PoolTest, ABatchThatMeetsADeadlockRunsAgainWhole) {
  if (GetParam() != "PostgreSQL") GTEST_SKIP() << "SQLite has one writer; rows are not locked one by one";
  WorkerPool pool(m_target, 1);
  ASSERT_TRUE(pool.ok()) << pool.error().toStdString();
  ClubHttpServer server(pool, 0, false, QString());
  QString error;
  ASSERT_TRUE(server.Listen(QHostAddress::LocalHost, 0, std::nullopt, &error)) << error.toStdString();
  for (int score : {5, 7, 9}) ASSERT_EQ(Pipeline(server.Port(), {Post("/records", Record(23, score))}).size(), 1u);

  const auto lockGroup = [](int score) {
    return "SELECT records FROM record_groups WHERE gid = 23 AND score_group = " + std::to_string(score) +
           " FOR UPDATE";
  };
  // Backends of the test's database waiting for a row lock.
  const auto waiting = [&] {
    int n = -1;
    {
      auto db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("pool-watch"));
      db.setHostName(m_target.host);
      db.setPort(m_target.port);
      db.setUserName(m_target.user);
      db.setPassword(m_target.password);
      db.setDatabaseName(m_target.name);
      if (db.open()) {
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = '%1' AND wait_event_type = "
                                  "'Lock'")
                       .arg(m_target.name)) &&
            q.next()) {
          n = q.value(0).toInt();
        }
      }
      db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("pool-watch"));
    return n;
  };
  const auto until = [&](auto condition) {
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 30000) {
      QEventLoop wait;
      QTimer::singleShot(20, &wait, &QEventLoop::quit);
      wait.exec();
    }
    return condition();
  };

  Rival first(m_target), second(m_target);
  first.Do("BEGIN");
  first.Do(lockGroup(9));
  second.Do("BEGIN");
  second.Do(lockGroup(7));
  ASSERT_TRUE(until([&] { return first.Done() == 2 && second.Done() == 2; }));
  // The writer waits on group 9 while groups 5 and 7 queue up for its next
  // batch.
  QTcpSocket held, pair;
  held.connectToHost(QHostAddress::LocalHost, server.Port());
  pair.connectToHost(QHostAddress::LocalHost, server.Port());
  ASSERT_TRUE(held.waitForConnected(10000) && pair.waitForConnected(10000));
  held.write(Post("/records", Record(23, 9)));
  ASSERT_TRUE(until([&] { return waiting() == 1; }));
  pair.write(Post("/records", Record(23, 5)) + Post("/records", Record(23, 7)));
  // Both must be read and queued before the writer is free again; nothing
  // outside the pool shows when they are, so the loop runs a moment.
  {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 500) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  first.Do("COMMIT");
  // The writer's next batch holds group 5 and waits for group 7; the rival
  // then asks for group 5: each waits for the other.
  ASSERT_TRUE(until([&] { return first.Done() == 3 && waiting() == 1; }));
  second.Do(lockGroup(5));
  ASSERT_TRUE(until([&] { return second.Done() == 3; })) << "the rival never got group 5";
  second.Do("COMMIT");

  const auto read = [&](QTcpSocket& socket, std::size_t count) {
    std::vector<int> statuses;
    QByteArray buffer;
    until([&] {
      buffer += socket.readAll();
      for (;;) {
        const auto headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0) break;
        const QByteArray head = buffer.left(headEnd);
        const auto at = head.indexOf("Content-Length: ");
        const int length = at < 0 ? 0 : head.mid(at + 16, head.indexOf('\r', at) - at - 16).toInt();
        if (buffer.size() < headEnd + 4 + length) break;
        statuses.push_back(head.mid(9, 3).toInt());
        buffer.remove(0, headEnd + 4 + length);
      }
      return statuses.size() >= count;
    });
    return statuses;
  };
  EXPECT_EQ(read(held, 1), std::vector<int>{200});
  EXPECT_EQ(read(pair, 2), (std::vector<int>{200, 200}));
  EXPECT_EQ(Pipeline(server.Port(), {Post("/records", "rgid=23")}), std::vector<std::string>{"$6#"});
}

}  // namespace
}  // namespace quarnel::server
