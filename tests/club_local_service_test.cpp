// SPDX-License-Identifier: GPL-3.0-or-later
// The local club that is always there: two copies of the program find
// nothing at the local address, one of them starts the service (the other
// sees the lock and waits for it), both use the one service, and the
// service ends by itself after its idle time.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <csignal>

#include "club/club_client.h"
#include "club/local_service.h"
#include "club_endpoints.h"
#include "files/cipher.h"
#include "temp_dir.h"

namespace quarnel::club {
namespace {

using quarnel::testing::TempDir;

template <typename Condition>
bool WaitFor(Condition condition, int ms) {
  QDeadlineTimer deadline(ms);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

quint16 FreePort() {
  QTcpServer probe;
  return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

bool Answers(quint16 port) {
  QTcpSocket socket;
  socket.connectToHost(QHostAddress::LocalHost, port);
  return socket.waitForConnected(1000);
}

// Ends a service the test started if it is still there when the test ends.
struct StopLeftovers {
  std::vector<qint64> pids;
  ~StopLeftovers() {
    for (qint64 pid : pids)
      if (pid > 0) ::kill(static_cast<pid_t>(pid), SIGTERM);
  }
};

TEST(LocalClub, TwoCopiesShareOneSelfStartedServiceThatEndsWhenIdle) {
  TempDir dir;
  const quint16 port = FreePort();
  ASSERT_NE(port, 0);
  // The built-in local address of this test: a free port, a lock and a
  // database of its own (the copies have data folders of their own; the
  // first one's holds the database).
  LocalServiceSetup setup;
  setup.base = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
  setup.program = QStringLiteral(QUARNEL_CLUB_BINARY);
  setup.database = QString::fromStdString(dir.File("first/quarnel-club.db"));
  setup.lockFile = QString::fromStdString(dir.File("quarnel-club.lock"));
  setup.idleExitSeconds = 3;
  LocalServiceSetup second = setup;
  second.database = QString::fromStdString(dir.File("second/quarnel-club.db"));

  LocalService firstLocal(setup), secondLocal(second);
  ClubClient first(EndpointsFor(port)), secondClient(EndpointsFor(port));
  first.SetLocalService(&firstLocal);
  secondClient.SetLocalService(&secondLocal);
  StopLeftovers leftovers;

  // Both copies ask at once while nothing listens there.
  ASSERT_FALSE(Answers(port));
  std::optional<RegisterResult> created;
  std::optional<int> members;
  TNuvUser ann;
  ann.Nick = "Ann";
  ann.Pw = "pass1";
  ann.City = "Omsk";
  ann.Country1 = "USA";
  ann.Country2 = "3-034";
  ann.EMail = "ann@example.org";
  ann.DateR = "01.02.2024";
  ann.R01 = ann.R02 = ann.R03 = "xxx";
  first.RegisterAccount(ann, [&](RegisterResult r) { created = r; });
  secondClient.CountMembers([&](std::optional<int> n) { members = n.value_or(-1); });
  ASSERT_TRUE(WaitFor([&] { return created && members; }, 30000));
  leftovers.pids = {firstLocal.StartedProcess(), secondLocal.StartedProcess()};
  EXPECT_EQ(*created, RegisterResult::Created);
  EXPECT_GE(*members, 0);
  // Exactly one copy started the service.
  EXPECT_TRUE((firstLocal.StartedProcess() != 0) != (secondLocal.StartedProcess() != 0))
      << firstLocal.StartedProcess() << " " << secondLocal.StartedProcess();

  // The second copy logs in to the account the first made: one service.
  std::optional<std::optional<TNuvUser>> login;
  secondClient.Login("Ann", "pass1", [&](std::optional<TNuvUser> u) { login = u; });
  ASSERT_TRUE(WaitFor([&] { return login.has_value(); }, 20000));
  ASSERT_TRUE(*login);
  EXPECT_EQ((*login)->City, "Omsk");

  // Nobody asks any more: the service, still there a moment ago, ends by
  // itself.
  const qint64 pid = firstLocal.StartedProcess() ? firstLocal.StartedProcess() : secondLocal.StartedProcess();
  const auto alive = [pid] { return ::kill(static_cast<pid_t>(pid), 0) == 0; };
  EXPECT_TRUE(alive());
  EXPECT_TRUE(WaitFor([&] { return !alive(); }, 30000));
  // Nothing answers there now (a client that starts nothing asks).
  ClubClient plain(EndpointsFor(port));
  std::optional<std::optional<int>> count;
  plain.CountMembers([&](std::optional<int> n) { count = n; });
  ASSERT_TRUE(WaitFor([&] { return count.has_value(); }, 20000));
  EXPECT_FALSE(*count);
}

TEST(LocalClub, OnlyTheLocalAddressStartsAnything) {
  TempDir dir;
  LocalServiceSetup setup;
  setup.base = QUrl(QStringLiteral("http://127.0.0.1:8080"));
  setup.program = QString::fromStdString(dir.File("no-such-program"));
  setup.database = QString::fromStdString(dir.File("club.db"));
  setup.lockFile = QString::fromStdString(dir.File("lock"));
  const LocalService local(setup);
  EXPECT_TRUE(local.Serves(QUrl("http://127.0.0.1:8080/account")));
  EXPECT_FALSE(local.Serves(QUrl("http://127.0.0.1:8081/account")));
  EXPECT_FALSE(local.Serves(QUrl("https://127.0.0.1:8080/account")));
  EXPECT_FALSE(local.Serves(QUrl("http://club.example.org:8080/account")));
  setup.base = QUrl(QStringLiteral("http://club.example.org:8080"));
  EXPECT_FALSE(LocalService(setup).Serves(QUrl("http://club.example.org:8080/account")));
  // Without the service beside the program nothing starts.
  LocalService missing(setup);
  EXPECT_FALSE(missing.Start());
  EXPECT_EQ(missing.StartedProcess(), 0);
}

}  // namespace
}  // namespace quarnel::club
