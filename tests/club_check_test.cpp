// SPDX-License-Identifier: GPL-3.0-or-later
// "Check" of a club address against what may answer there: the real club
// service (named, over plain HTTP and over TLS with a certificate of a test
// authority the program is told to trust), a refused port, a web server
// that is not a club, and a TLS club whose authority nobody trusts. The
// club's requests over HTTPS and its relay address follow the same base.
#include "club/club_check.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>
#include <QTest>
#include <memory>
#include <optional>

#include "canned_http.h"
#include "club/club_client.h"
#include "club_wire/club_address.h"
#include "qt_environment.h"
#include "server/database.h"
#include "server/handlers.h"
#include "server/http_server.h"
#include "temp_dir.h"

namespace {

using namespace quarnel;
using club::ClubCheckResult;
using Outcome = ClubCheckResult::Outcome;

// A certificate authority and a certificate it signed for 127.0.0.1, made
// with openssl in a temporary folder (no key is ever kept in the tree).
struct TestAuthority {
  quarnel::testing::TempDir dir;
  bool made = false;
  std::string error;

  TestAuthority() {
    const auto run = [&](const QStringList& arguments) {
      QProcess p;
      p.setWorkingDirectory(QString::fromStdString(dir.path().string()));
      p.start(QStringLiteral("openssl"), arguments);
      if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        error = "openssl " + arguments.join(' ').toStdString() + ": " + p.readAllStandardError().toStdString();
        return false;
      }
      return true;
    };
    dir.Write("san.cnf", "subjectAltName=IP:127.0.0.1,DNS:localhost\n");
    made = run({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem", "-days", "2",
                "-subj", "/CN=Quarnel test authority"}) &&
           run({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "club.key", "-out", "club.csr", "-subj",
                "/CN=127.0.0.1"}) &&
           run({"x509", "-req", "-in", "club.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial", "-out",
                "club.pem", "-days", "2", "-extfile", "san.cnf"});
  }
  QString File(const char* name) const { return QString::fromStdString(dir.File(name)); }
  QSslConfiguration ServerTls() const {
    QFile cert(File("club.pem")), key(File("club.key"));
    cert.open(QIODevice::ReadOnly);
    key.open(QIODevice::ReadOnly);
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.setLocalCertificateChain(QSslCertificate::fromData(cert.readAll(), QSsl::Pem));
    conf.setPrivateKey(QSslKey(key.readAll(), QSsl::Rsa, QSsl::Pem));
    conf.setPeerVerifyMode(QSslSocket::VerifyNone);
    return conf;
  }
};

// The club service in this process, named, over HTTP or TLS.
class NamedClub {
 public:
  explicit NamedClub(std::optional<QSslConfiguration> tls = std::nullopt)
      : m_db(Target(m_dir), QStringLiteral("club-check-%1").arg(++s_counter)),
        m_handlers(m_db),
        m_server(m_handlers, 0, false, QString()) {
    m_server.SetIdentity("Omsk Draughts Club", "Friendly draughts every evening.");
    QString error;
    m_listening = m_db.ok() && m_server.Listen(QHostAddress::LocalHost, 0, tls, &error);
  }
  bool Listening() const { return m_listening; }
  quint16 Port() const { return m_server.Port(); }

 private:
  static server::DatabaseTarget Target(const quarnel::testing::TempDir& dir) {
    server::DatabaseTarget t;
    t.file = QString::fromStdString(dir.File("club.db"));
    return t;
  }
  static inline int s_counter = 0;
  quarnel::testing::TempDir m_dir;
  server::Database m_db;
  server::ClubHandlers m_handlers;
  server::ClubHttpServer m_server;
  bool m_listening = false;
};

ClubCheckResult CheckNow(const std::string& typed) {
  const auto reading = club::ReadClubAddress(typed);
  EXPECT_TRUE(reading.address) << typed;
  club::ClubChecker checker;
  checker.SetTimeoutMs(5000);
  std::optional<ClubCheckResult> result;
  checker.Check(*reading.address, [&](ClubCheckResult r) { result = std::move(r); });
  EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 20000)) << typed;
  return result.value_or(ClubCheckResult{});
}

TEST(ClubCheck, TheRealServiceAnswersWithItsNameAndMembers) {
  NamedClub club;
  ASSERT_TRUE(club.Listening());
  const ClubCheckResult r = CheckNow("http://127.0.0.1:" + std::to_string(club.Port()));
  EXPECT_EQ(r.outcome, Outcome::Club);
  EXPECT_EQ(r.name, "Omsk Draughts Club");
  EXPECT_EQ(r.description, "Friendly draughts every evening.");
  EXPECT_EQ(r.members, 0);
  EXPECT_EQ(r.address.Base(), "http://127.0.0.1:" + std::to_string(club.Port()));
}

TEST(ClubCheck, WhatIsNoClubIsToldApart) {
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
  const quint16 refusedPort = closed.serverPort();
  closed.close();
  EXPECT_EQ(CheckNow("http://127.0.0.1:" + std::to_string(refusedPort)).outcome, Outcome::Refused);

  quarnel::testing::CannedHttp page;
  page.body = "<html><body>Welcome to my homepage</body></html>";
  EXPECT_EQ(CheckNow("http://127.0.0.1:" + std::to_string(page.Port())).outcome, Outcome::NotAClub);
  EXPECT_EQ(page.paths, QStringList{"/directory"});
  // A directory-like text whose addresses do not decipher is no club either.
  page.body = "AccPath=<script>#\r\nStatPath=x#\r\nClubName=41#\r\n";
  EXPECT_EQ(CheckNow("http://127.0.0.1:" + std::to_string(page.Port())).outcome, Outcome::NotAClub);

  quarnel::testing::CannedHttp silent;
  silent.silent = true;
  const auto reading = club::ReadClubAddress("http://127.0.0.1:" + std::to_string(silent.Port()));
  club::ClubChecker checker;
  checker.SetTimeoutMs(300);
  std::optional<ClubCheckResult> result;
  checker.Check(*reading.address, [&](ClubCheckResult r) { result = std::move(r); });
  ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 10000));
  EXPECT_EQ(result->outcome, Outcome::NoAnswer);
}

// A club named without a scheme is reached over HTTPS: a certificate of an
// authority the program trusts passes, one of an authority it does not is
// refused with its reason and never tried over plain HTTP.
TEST(ClubCheck, HttpsByDefaultTrustsOnlyKnownAuthorities) {
  TestAuthority trusted, unknown;
  ASSERT_TRUE(trusted.made) << trusted.error;
  ASSERT_TRUE(unknown.made) << unknown.error;
  qputenv("QUARNEL_EXTRA_CA", trusted.File("ca.pem").toLocal8Bit());
  club::TrustExtraCertificates();

  NamedClub good(trusted.ServerTls());
  ASSERT_TRUE(good.Listening());
  const std::string goodAddress = "127.0.0.1:" + std::to_string(good.Port());
  const ClubCheckResult ok = CheckNow(goodAddress);
  EXPECT_EQ(ok.outcome, Outcome::Club) << ok.detail.toStdString();
  EXPECT_EQ(ok.name, "Omsk Draughts Club");
  EXPECT_EQ(ok.address.Base(), "https://" + goodAddress);

  // The club's own requests go over HTTPS too, and its relay over wss.
  club::ClubClient client(club::ClubEndpoints(ok.address));
  std::optional<std::optional<int>> members;
  client.CountMembers([&](std::optional<int> n) { members = n; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return members.has_value(); }, 20000));
  EXPECT_EQ(*members, 0);
  EXPECT_EQ(client.ServiceUrl(QStringLiteral("/relay"), true).toString().toStdString(),
            "wss://" + goodAddress + "/relay");

  NamedClub stranger(unknown.ServerTls());
  ASSERT_TRUE(stranger.Listening());
  const ClubCheckResult refused = CheckNow("127.0.0.1:" + std::to_string(stranger.Port()));
  EXPECT_EQ(refused.outcome, Outcome::Untrusted);
  EXPECT_FALSE(refused.detail.isEmpty());
  // The club's requests are refused the same way: no answer, no fallback.
  club::ClubClient strangerClient(club::ClubEndpoints(refused.address));
  std::optional<std::optional<int>> none;
  strangerClient.CountMembers([&](std::optional<int> n) { none = n; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return none.has_value(); }, 20000));
  EXPECT_FALSE(*none);
  qunsetenv("QUARNEL_EXTRA_CA");
}

}  // namespace
