// SPDX-License-Identifier: GPL-3.0-or-later
// scripts/club-service.sh, for starting a club by hand: start brings the club
// service up on the port when nothing answers there and names the process
// it started, leaves a service that already answers alone, and stop ends
// only the process it started.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <fstream>
#include <string>

#include "club/club_client.h"
#include "club_await.h"
#include "files/cipher.h"
#include "temp_dir.h"

namespace quarnel::club {
namespace {

struct ScriptRun {
  int exitCode = -1;
  QString out, err;
};

ScriptRun Script(const QString& action, const std::string& folder, quint16 port) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QUARNEL_CLUB_PORT"), QString::number(port));
  env.insert(QStringLiteral("QUARNEL_CLUB_BINARY"), QStringLiteral(QUARNEL_CLUB_BINARY));
  p.setProcessEnvironment(env);
  p.start(QStringLiteral("bash"), {QStringLiteral(QUARNEL_CLUB_SCRIPT), action, QString::fromStdString(folder)});
  ScriptRun r;
  if (!p.waitForFinished(20000)) return r;
  r.exitCode = p.exitCode();
  r.out = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
  r.err = QString::fromLocal8Bit(p.readAllStandardError());
  return r;
}

// Whether a club service's directory answers on the port.
bool Answers(quint16 port) {
  Endpoints e;
  e.directory = {files::StoredAddress("http://127.0.0.1:" + std::to_string(port) + "/directory"),
                 files::CipherKey::Addresses};
  ClubClient client(e);
  const auto text = AwaitClub<std::optional<std::string>>(
      client, [&](auto d) { client.FetchDirectory(d); }, std::nullopt);
  return text && text->find("StatPath") != std::string::npos;
}

// Whether the process runs; a zombie nobody has reaped yet does not.
bool Running(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string id, name, state;
  return static_cast<bool>(stat >> id >> name >> state) && state != "Z";
}

quint16 FreePort() {
  QTcpServer probe;
  if (!probe.listen(QHostAddress::LocalHost, 0)) return 0;
  return probe.serverPort();
}

TEST(ClubServiceScript, StartsWhenNothingAnswersAndStopsOnlyWhatItStarted) {
  testing::TempDir first, second;
  const quint16 port = FreePort();
  ASSERT_NE(port, 0);
  ASSERT_FALSE(Answers(port));

  const ScriptRun started = Script(QStringLiteral("start"), first.File("data"), port);
  ASSERT_EQ(started.exitCode, 0) << started.err.toStdString();
  bool isNumber = false;
  const pid_t pid = started.out.toInt(&isNumber);
  ASSERT_TRUE(isNumber) << "start names the process it started: " << started.out.toStdString();
  EXPECT_TRUE(Answers(port));
  EXPECT_EQ(first.Read("data/quarnel-club.pid"), started.out.toStdString() + "\n");
  EXPECT_TRUE(std::filesystem::exists(first.File("data/quarnel-club.db")));

  // A second player's start finds the service answering and starts none.
  const ScriptRun again = Script(QStringLiteral("start"), second.File("data"), port);
  EXPECT_EQ(again.exitCode, 0);
  EXPECT_TRUE(again.out.isEmpty());
  EXPECT_FALSE(std::filesystem::exists(second.File("data/quarnel-club.pid")));
  EXPECT_EQ(Script(QStringLiteral("stop"), second.File("data"), port).exitCode, 0);
  EXPECT_TRUE(Answers(port));

  const ScriptRun stopped = Script(QStringLiteral("stop"), first.File("data"), port);
  EXPECT_EQ(stopped.exitCode, 0) << stopped.err.toStdString();
  EXPECT_FALSE(Answers(port));
  EXPECT_FALSE(Running(pid));
  EXPECT_FALSE(std::filesystem::exists(first.File("data/quarnel-club.pid")));
}

// A pid file left behind may name a process that is no club service now.
TEST(ClubServiceScript, StopLeavesAProcessThatIsNoClubService) {
  testing::TempDir dir;
  dir.Write("quarnel-club.pid", std::to_string(::getpid()) + "\n");
  EXPECT_EQ(Script(QStringLiteral("stop"), dir.path().string(), FreePort()).exitCode, 0);
  EXPECT_TRUE(Running(::getpid()));
  EXPECT_FALSE(std::filesystem::exists(dir.File("quarnel-club.pid")));
}

// Something that is no club service holds the port: start says why the
// service could not start, names no process and leaves no pid file.
TEST(ClubServiceScript, StartReportsAServiceThatCannotListen) {
  testing::TempDir dir;
  QTcpServer squatter;
  ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, 0));
  const ScriptRun r = Script(QStringLiteral("start"), dir.File("data"), squatter.serverPort());
  EXPECT_NE(r.exitCode, 0);
  EXPECT_TRUE(r.out.isEmpty());
  EXPECT_TRUE(r.err.contains(QStringLiteral("cannot listen"))) << r.err.toStdString();
  EXPECT_FALSE(std::filesystem::exists(dir.File("data/quarnel-club.pid")));
}

}  // namespace
}  // namespace quarnel::club
