// SPDX-License-Identifier: GPL-3.0-or-later
// The local club that is always there: two copies of the program find
// nothing at the local address, one of them starts the service (the other
// sees the lock and waits for it), both use the one service, and the
// service ends by itself after its idle time.
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <csignal>
#include <cstdio>
#include <filesystem>

#include "canned_http.h"
#include "club/club_client.h"
#include "club/local_service.h"
#include "club_endpoints.h"
#include "club_wire/owner_secret.h"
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
  setup.secretFile = QString::fromStdString(dir.File("runtime/quarnel-club.secret"));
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

// What may hold the local address before the player's club does: a web
// server answering 404, one answering 200 with a directory-like page, a
// real club service with another secret, and (where the test runs as root)
// one that another user of the machine started, as that user. None of them
// is sent a login; the player's club starts on a port of its own, every
// address follows it, and the port is remembered for the user's other
// copies.
TEST(LocalClub, SomethingElseOnTheLocalAddressHearsNoPasswordAndTheClubStartsElsewhere) {
  enum class Holder { NotFound, PlainPage, OtherSecretsClub, OtherUsersClub };
  for (const Holder holder : {Holder::NotFound, Holder::PlainPage, Holder::OtherSecretsClub, Holder::OtherUsersClub}) {
    SCOPED_TRACE(static_cast<int>(holder));
    TempDir dir;
    quarnel::testing::CannedHttp page;
    QProcess other;
    quint16 taken = 0;
    if (holder == Holder::OtherSecretsClub || holder == Holder::OtherUsersClub) {
      taken = FreePort();
      QString program = QStringLiteral(QUARNEL_CLUB_BINARY);
      QStringList prefix;
      std::filesystem::path home = dir.path();
      if (holder == Holder::OtherUsersClub) {
        // The other user's service runs as "nobody", in a folder of its
        // own, with a secret only that user can read.
        const passwd* nobody = ::getpwnam("nobody");
        if (::geteuid() != 0 || !nobody || !QFile::exists(QStringLiteral("/usr/bin/setpriv"))) {
          std::printf("skipped: a second user's service needs root, the user nobody and setpriv\n");
          continue;
        }
        home = dir.path() / "other";
        std::filesystem::create_directory(home);
        std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all |
                                                     std::filesystem::perms::group_exec |
                                                     std::filesystem::perms::others_exec);
        ASSERT_EQ(::chown(home.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
        prefix = {QStringLiteral("--reuid=%1").arg(nobody->pw_uid), QStringLiteral("--regid=%1").arg(nobody->pw_gid),
                  QStringLiteral("--clear-groups"), program};
        program = QStringLiteral("/usr/bin/setpriv");
      }
      const std::string secret = (home / "other.secret").string();
      std::string error;
      ASSERT_TRUE(MakeOwnerSecret(secret, error)) << error;
      if (holder == Holder::OtherUsersClub) {
        const passwd* nobody = ::getpwnam("nobody");
        ASSERT_EQ(::chown(secret.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
      }
      other.setProcessChannelMode(QProcess::MergedChannels);
      other.start(program, prefix + QStringList{"--port", QString::number(taken), "--database",
                                                QString::fromStdString((home / "other.db").string()), "--owner-secret",
                                                QString::fromStdString(secret), "--idle-exit", "60"});
      ASSERT_TRUE(WaitFor([&] { return Answers(taken); }, 20000)) << other.readAll().toStdString();
    } else {
      page.status = holder == Holder::NotFound ? "404 Not Found" : "200 OK";
      page.body = "Quarnel club service directory\r\nAccPath=x#\r\nProof=00#\r\n";
      taken = page.Port();
    }
    LocalServiceSetup setup;
    setup.base = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(taken));
    setup.program = QStringLiteral(QUARNEL_CLUB_BINARY);
    setup.database = QString::fromStdString(dir.File("club/quarnel-club.db"));
    setup.lockFile = QString::fromStdString(dir.File("quarnel-club.lock"));
    setup.secretFile = QString::fromStdString(dir.File("quarnel-club.secret"));
    setup.portFile = QString::fromStdString(dir.File("quarnel-club.port"));
    setup.idleExitSeconds = 5;
    LocalService local(setup);
    ClubClient client(EndpointsFor(taken));
    client.SetLocalService(&local);
    QSignalSpy told(&client, &ClubClient::LocalAddressTaken);
    StopLeftovers leftovers;

    std::optional<std::optional<TNuvUser>> login;
    client.Login("Ann", "pass1", [&](std::optional<TNuvUser> u) { login = u; });
    ASSERT_TRUE(WaitFor([&] { return login.has_value(); }, 30000));
    leftovers.pids = {local.StartedProcess()};
    EXPECT_FALSE(*login);  // no such member in the player's new club
    EXPECT_EQ(told.count(), 1);
    const int moved = local.Setup().base.port();
    EXPECT_NE(moved, taken);
    EXPECT_NE(local.StartedProcess(), 0);
    EXPECT_EQ(*client.endpoints().account.Plain(), "http://127.0.0.1:" + std::to_string(moved) + "/account");
    QFile remembered(setup.portFile);
    ASSERT_TRUE(remembered.open(QIODevice::ReadOnly));
    EXPECT_EQ(remembered.readAll().trimmed().toInt(), moved);

    // The player's club answers at its new port.
    std::optional<std::optional<int>> members;
    client.CountMembers([&](std::optional<int> n) { members = n; });
    ASSERT_TRUE(WaitFor([&] { return members.has_value(); }, 20000));
    EXPECT_EQ(*members, 0);

    // The holder was only asked for the proof, never sent the login.
    if (holder == Holder::OtherSecretsClub || holder == Holder::OtherUsersClub) {
      other.terminate();
      other.waitForFinished(10000);
      const QString log = QString::fromUtf8(other.readAll());
      EXPECT_TRUE(log.contains(QStringLiteral("GET /directory"))) << log.toStdString();
      EXPECT_FALSE(log.contains(QStringLiteral("/account"))) << log.toStdString();
    } else {
      ASSERT_FALSE(page.paths.isEmpty());
      for (const QString& path : page.paths) EXPECT_TRUE(path.startsWith("/directory?proof=")) << path.toStdString();
    }
  }
}

// The secret file is the user's alone: one another user could read, or a
// link, is refused.
TEST(LocalClub, TheOwnersSecretIsTheUsersAlone) {
  TempDir dir;
  std::string error;
  const auto made = MakeOwnerSecret(dir.File("s"), error);
  ASSERT_TRUE(made) << error;
  EXPECT_EQ(made->size(), kOwnerSecretBytes);
  EXPECT_EQ(MakeOwnerSecret(dir.File("s"), error), made);  // made once, then read
  QFile::setPermissions(QString::fromStdString(dir.File("s")), QFileDevice::ReadOwner | QFileDevice::ReadOther);
  EXPECT_FALSE(ReadOwnerSecret(dir.File("s"), error));
  EXPECT_FALSE(error.empty());
  QFile::link(QString::fromStdString(dir.File("s")), QString::fromStdString(dir.File("link")));
  EXPECT_FALSE(ReadOwnerSecret(dir.File("link"), error));
  dir.Write("short", "abcd");
  QFile::setPermissions(QString::fromStdString(dir.File("short")), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  EXPECT_FALSE(ReadOwnerSecret(dir.File("short"), error));
}

// A database an older copy kept in a data folder moves to the player's one
// place once, with its journal; one already there is never overwritten.
TEST(LocalClub, AnOlderDatabaseMovesOnceToThePlayersPlace) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "data");
  dir.Write("data/quarnel-club.db", "database bytes");
  dir.Write("data/quarnel-club.db-wal", "journal bytes");
  const QString from = QString::fromStdString(dir.File("data/quarnel-club.db"));
  const QString to = QString::fromStdString(dir.File("club/quarnel-club.db"));
  EXPECT_TRUE(MoveDatabaseOnce(from, to));
  EXPECT_EQ(dir.Read("club/quarnel-club.db"), "database bytes");
  EXPECT_EQ(dir.Read("club/quarnel-club.db-wal"), "journal bytes");
  EXPECT_FALSE(QFile::exists(from));
  dir.Write("data/quarnel-club.db", "another folder's database");
  EXPECT_FALSE(MoveDatabaseOnce(from, to));
  EXPECT_EQ(dir.Read("club/quarnel-club.db"), "database bytes");
  EXPECT_TRUE(QFile::exists(from));
}

}  // namespace
}  // namespace quarnel::club
