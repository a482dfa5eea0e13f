// SPDX-License-Identifier: GPL-3.0-or-later
// quarnel-club: the club service behind the program's online club.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTimer>
#include <QUrl>
#include <cstdio>
#include <memory>
#include <optional>

#include "club_wire/owner_secret.h"
#include "server/backup.h"
#include "server/database.h"
#include "server/handlers.h"
#include "server/http_server.h"
#include "server/web_server.h"
#include "server/worker_pool.h"

namespace {

constexpr const char* kDescription =
    "The Quarnel club service: accounts, ratings, the club Top 10, the World Top Ten lists, the chat board,\n"
    "statistics, member photos and the world online tournament, for the Quarnel program's online club.\n"
    "\n"
    "It listens on 127.0.0.1:8080 by default and keeps everything in one SQLite file (WAL mode),\n"
    "created with its schema on first start, in its state folder unless --database names another.\n"
    "  quarnel-club --backup /var/backups/club.db   copies that file while the service runs.\n"
    "\n"
    "A club that outgrows one machine keeps its data in PostgreSQL instead:\n"
    "  quarnel-club --database postgresql://club@db.example.org:5432/club --address 0.0.0.0\n"
    "(the password comes from PGPASSWORD or ~/.pgpass, or as postgresql://USER:PASSWORD@HOST:PORT/DB).\n"
    "The service keeps no state between requests apart from its rate-limit counters, so several instances\n"
    "can run against one PostgreSQL database behind a reverse proxy; give them --trust-proxy so the\n"
    "rate limit counts the addresses the proxy forwards in X-Forwarded-For.\n"
    "\n"
    "The program starts a service of its own on its built-in address when nothing answers there, with\n"
    "--idle-exit, so that it ends by itself once no copy of the program has used it for a while.\n"
    "\n"
    "With a certificate and its key it speaks HTTPS:\n"
    "  quarnel-club --tls-cert club.crt --tls-key club.key --address 0.0.0.0 --port 8443\n"
    "\n"
    "GET /ip answers the caller's address (the forwarded one only with --trust-proxy). At /relay a WebSocket\n"
    "relay joins two players who cannot reach each other, paired by a game code or a tournament table; the\n"
    "--relay-* options bound it. Several instances share the relay: each records in the database which codes\n"
    "and tables it holds and sends a guest to the right instance by its --public-url.\n"
    "\n"
    "With --web-port the club also has web pages for any browser on that port (same address): its home,\n"
    "the club Top 10, the World Top Ten, the tournament with its open tables and each member's page.\n";

// Where the club lives unless --database says otherwise: the state folder
// systemd gives the service, or the user's own state folder.
QString DefaultDatabase() {
  QString folder = qEnvironmentVariable("STATE_DIRECTORY").section(QLatin1Char(':'), 0, 0);
  if (folder.isEmpty()) {
    const QString xdg = qEnvironmentVariable("XDG_STATE_HOME");
    folder = (xdg.startsWith(QLatin1Char('/')) ? xdg : QDir::homePath() + QStringLiteral("/.local/state")) +
             QStringLiteral("/quarnel-club");
  }
  return folder + QStringLiteral("/quarnel-club.db");
}

int Fail(const QString& message) {
  std::fprintf(stderr, "quarnel-club: %s\n", qPrintable(message));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("quarnel-club"));

  QCommandLineParser parser;
  parser.setApplicationDescription(QString::fromLatin1(kDescription));
  parser.addHelpOption();
  const QCommandLineOption address(QStringLiteral("address"), QStringLiteral("Address to listen on (127.0.0.1)."),
                                   QStringLiteral("A"), QStringLiteral("127.0.0.1"));
  const QCommandLineOption port(QStringLiteral("port"),
                                QStringLiteral("Port to listen on (8080; 0 lets the system choose)."),
                                QStringLiteral("N"), QStringLiteral("8080"));
  const QCommandLineOption database(
      QStringLiteral("database"),
      QStringLiteral("SQLite database FILE, or postgresql://USER@HOST:PORT/DB (default: quarnel-club.db in "
                     "$STATE_DIRECTORY, else in ~/.local/state/quarnel-club)."),
      QStringLiteral("FILE"), DefaultDatabase());
  const QCommandLineOption tlsCert(QStringLiteral("tls-cert"), QStringLiteral("PEM certificate: serve HTTPS."),
                                   QStringLiteral("FILE"));
  const QCommandLineOption tlsKey(QStringLiteral("tls-key"), QStringLiteral("PEM private key of the certificate."),
                                  QStringLiteral("FILE"));
  const QCommandLineOption rate(
      QStringLiteral("rate-limit"),
      QStringLiteral("Requests per second per client address, bursts of 10 x N (20; 0: no limit)."),
      QStringLiteral("N"), QStringLiteral("20"));
  const QCommandLineOption trustProxy(
      QStringLiteral("trust-proxy"),
      QStringLiteral("Count the client address a reverse proxy forwards in X-Forwarded-For (the rate limit, the "
                     "relay's limit per address) and answer it on GET /ip."));
  const QCommandLineOption publicUrl(QStringLiteral("public-url"),
                                     QStringLiteral("Address the service directory names for this service, such as "
                                                    "https://club.example.org (default: the address the client used)."),
                                     QStringLiteral("URL"));
  const QCommandLineOption idleExit(
      QStringLiteral("idle-exit"),
      QStringLiteral("End after SECONDS without a request (0, the default: run until stopped)."),
      QStringLiteral("SECONDS"), QStringLiteral("0"));
  const QCommandLineOption seedRecords(
      QStringLiteral("seed-records"),
      QStringLiteral("Load tests: add N made-up records (players Seed1 to Seed999) to list GID, then exit."),
      QStringLiteral("GID:N"));
  const QCommandLineOption readers(
      QStringLiteral("readers"),
      QStringLiteral("Database connections that answer reads, beside the one that writes (4)."), QStringLiteral("N"),
      QStringLiteral("4"));
  const QCommandLineOption perAddress(
      QStringLiteral("max-connections-per-address"),
      QStringLiteral("Open connections one client address (an IPv6 /64) may hold (64; 0: no limit). With "
                     "--trust-proxy it counts the address the proxy forwards."),
      QStringLiteral("N"), QStringLiteral("64"));
  const QCommandLineOption backup(
      QStringLiteral("backup"),
      QStringLiteral("Copy the SQLite database, while the service may go on running, to FILE, then exit."),
      QStringLiteral("FILE"));
  const QCommandLineOption relayRate(
      QStringLiteral("relay-rate"),
      QStringLiteral("Relay: bytes per second one socket may send, in bursts of 64 KiB (16384)."), QStringLiteral("N"),
      QStringLiteral("16384"));
  const QCommandLineOption relayGameBytes(QStringLiteral("relay-game-bytes"),
                                          QStringLiteral("Relay: bytes one relayed game may pass (8388608)."),
                                          QStringLiteral("N"), QStringLiteral("8388608"));
  const QCommandLineOption relayPerAddress(QStringLiteral("relay-per-address"),
                                           QStringLiteral("Relay: open relay sockets per client address (4)."),
                                           QStringLiteral("N"), QStringLiteral("4"));
  const QCommandLineOption relayTotal(QStringLiteral("relay-total"),
                                      QStringLiteral("Relay: open relay sockets in all (2000)."), QStringLiteral("N"),
                                      QStringLiteral("2000"));
  const QCommandLineOption relayIdle(
      QStringLiteral("relay-idle"),
      QStringLiteral("Relay: seconds a relayed game may pass without a byte (600; a waiting host waits 900)."),
      QStringLiteral("SECONDS"), QStringLiteral("600"));
  parser.addOptions({address, port, database, tlsCert, tlsKey, rate, trustProxy, publicUrl, seedRecords, readers,
                     perAddress, backup, idleExit, relayRate, relayGameBytes, relayPerAddress, relayTotal, relayIdle});
  // The web pages.
  const QCommandLineOption webPort(
      QStringLiteral("web-port"),
      QStringLiteral("Serve the club's web pages on this port too (off unless given; 0 lets the system choose)."),
      QStringLiteral("N"));
  const QCommandLineOption clubName(QStringLiteral("club-name"),
                                    QStringLiteral("The club's name, in its service directory and on its web "
                                                   "pages (at most 80 characters)."),
                                    QStringLiteral("TEXT"));
  const QCommandLineOption clubDescription(
      QStringLiteral("club-description"),
      QStringLiteral("One line about the club, in its service directory and on its web pages (at most 300 "
                     "characters)."),
      QStringLiteral("TEXT"));
  const QCommandLineOption ownerSecret(
      QStringLiteral("owner-secret"),
      QStringLiteral("A file of 64 hexadecimal digits, readable by this user alone, whose secret the service proves "
                     "it holds when its directory is asked with ?proof=NONCE (the program's local club)."),
      QStringLiteral("FILE"));
  parser.addOptions({webPort, clubName, clubDescription, ownerSecret});
  parser.process(app);

  QHostAddress listenAddress;
  if (!listenAddress.setAddress(parser.value(address))) return Fail(QStringLiteral("--address is not an IP address"));
  bool ok = false;
  const uint portNumber = parser.value(port).toUInt(&ok);
  if (!ok || portNumber > 65535) return Fail(QStringLiteral("--port must be a number from 0 to 65535"));
  const int rateLimit = parser.value(rate).toInt(&ok);
  if (!ok || rateLimit < 0 || rateLimit > 1000000) return Fail(QStringLiteral("--rate-limit must be 0 or more"));
  const int idleSeconds = parser.value(idleExit).toInt(&ok);
  if (!ok || idleSeconds < 0 || idleSeconds > 7 * 24 * 3600)
    return Fail(QStringLiteral("--idle-exit must be a number of seconds from 0 to 604800"));
  const auto target = quarnel::server::ParseDatabaseTarget(parser.value(database));
  if (!target) return Fail(QStringLiteral("--database must be a file name or postgresql://USER@HOST:PORT/DB"));
  if (!parser.isSet(database) && !QDir().mkpath(QFileInfo(target->file).absolutePath())) {
    return Fail(QStringLiteral("cannot create the folder of ") + target->file);
  }

  std::optional<QSslConfiguration> tls;
  if (parser.isSet(tlsCert) != parser.isSet(tlsKey)) {
    return Fail(QStringLiteral("--tls-cert and --tls-key go together"));
  }
  if (parser.isSet(tlsCert)) {
    if (!QSslSocket::supportsSsl()) return Fail(QStringLiteral("TLS is not available in this Qt"));
    QFile certFile(parser.value(tlsCert)), keyFile(parser.value(tlsKey));
    if (!certFile.open(QIODevice::ReadOnly)) return Fail(QStringLiteral("cannot read ") + certFile.fileName());
    if (!keyFile.open(QIODevice::ReadOnly)) return Fail(QStringLiteral("cannot read ") + keyFile.fileName());
    const auto chain = QSslCertificate::fromData(certFile.readAll(), QSsl::Pem);
    const QByteArray keyBytes = keyFile.readAll();
    QSslKey key(keyBytes, QSsl::Rsa, QSsl::Pem);
    if (key.isNull()) key = QSslKey(keyBytes, QSsl::Ec, QSsl::Pem);
    if (chain.isEmpty()) return Fail(QStringLiteral("no certificate in ") + certFile.fileName());
    if (key.isNull()) return Fail(QStringLiteral("no private key in ") + keyFile.fileName());
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.setLocalCertificateChain(chain);
    conf.setPrivateKey(key);
    conf.setPeerVerifyMode(QSslSocket::VerifyNone);
    tls = conf;
  }

  if (parser.isSet(backup)) {
    if (target->kind != quarnel::server::DatabaseTarget::Kind::SQLite) {
      return Fail(QStringLiteral("--backup copies a SQLite database; for PostgreSQL use pg_dump"));
    }
    QString error;
    if (!quarnel::server::BackupSqlite(target->file, parser.value(backup), &error)) return Fail(error);
    std::printf("quarnel-club: copied %s to %s\n", qPrintable(target->file), qPrintable(parser.value(backup)));
    return 0;
  }
  if (parser.isSet(seedRecords)) {
    quarnel::server::Database db(*target, QStringLiteral("quarnel-club"));
    if (!db.ok()) return Fail(db.error());
    quarnel::server::ClubHandlers handlers(db);
    const QStringList parts = parser.value(seedRecords).split(QLatin1Char(':'));
    bool gidOk = false, countOk = false;
    const int gid = parts.value(0).toInt(&gidOk);
    const long long count = parts.value(1).toLongLong(&countOk);
    if (parts.size() != 2 || !gidOk || !countOk || gid < 0 || gid > 999999 || count < 0 || count > 100000000) {
      return Fail(QStringLiteral("--seed-records must be GID:N, a list from 0 to 999999 and up to 100000000 records"));
    }
    if (!handlers.SeedRecords(gid, count)) return Fail(QStringLiteral("seeding the records failed"));
    return 0;
  }
  const int readerCount = parser.value(readers).toInt(&ok);
  if (!ok || readerCount < 1 || readerCount > 64)
    return Fail(QStringLiteral("--readers must be a number from 1 to 64"));

  quarnel::server::WorkerPool pool(*target, readerCount);
  if (!pool.ok()) return Fail(pool.error());
  quarnel::server::ConnectionLimits limits;
  limits.perAddress = parser.value(perAddress).toInt(&ok);
  if (!ok || limits.perAddress < 0 || limits.perAddress > 1000000) {
    return Fail(QStringLiteral("--max-connections-per-address must be 0 or more"));
  }
  limits.countForwarded = parser.isSet(trustProxy);
  quarnel::server::RelayLimits relayLimits;
  const auto number = [&parser](const QCommandLineOption& option, long long lo,
                                long long hi) -> std::optional<long long> {
    bool good = false;
    const long long n = parser.value(option).toLongLong(&good);
    if (!good || n < lo || n > hi) return std::nullopt;
    return n;
  };
  const auto rateValue = number(relayRate, 1, 100'000'000);
  const auto gameValue = number(relayGameBytes, 1, 1LL << 40);
  const auto perAddressValue = number(relayPerAddress, 0, 1'000'000);
  const auto totalValue = number(relayTotal, 0, 1'000'000);
  const auto idleValue = number(relayIdle, 1, 24 * 3600);
  if (!rateValue) return Fail(QStringLiteral("--relay-rate must be a number of bytes from 1 to 100000000"));
  if (!gameValue) return Fail(QStringLiteral("--relay-game-bytes must be a number of bytes, 1 or more"));
  if (!perAddressValue) return Fail(QStringLiteral("--relay-per-address must be 0 or more"));
  if (!totalValue) return Fail(QStringLiteral("--relay-total must be 0 or more"));
  if (!idleValue) return Fail(QStringLiteral("--relay-idle must be a number of seconds from 1 to 86400"));
  relayLimits.bytesPerSecond = static_cast<int>(*rateValue);
  relayLimits.gameBytes = *gameValue;
  relayLimits.perAddress = static_cast<int>(*perAddressValue);
  relayLimits.total = static_cast<int>(*totalValue);
  relayLimits.pairedIdleMs = static_cast<int>(*idleValue * 1000);
  // The club names itself in its directory whether or not it has pages.
  const QString name = parser.value(clubName).simplified(), about = parser.value(clubDescription).simplified();
  if (name.size() > 80) return Fail(QStringLiteral("--club-name may have at most 80 characters"));
  if (about.size() > 300) return Fail(QStringLiteral("--club-description may have at most 300 characters"));
  quarnel::server::ClubHttpServer server(pool, rateLimit, parser.isSet(trustProxy), parser.value(publicUrl));
  server.SetIdentity(name.toStdString(), about.toStdString());
  if (parser.isSet(ownerSecret)) {
    std::string secretError;
    const auto secret = quarnel::club::ReadOwnerSecret(parser.value(ownerSecret).toStdString(), secretError);
    if (!secret) return Fail(QStringLiteral("--owner-secret: ") + QString::fromStdString(secretError));
    server.SetOwnerSecret(QByteArray(secret->data(), static_cast<qsizetype>(secret->size())));
  }
  server.SetLimits(limits);
  server.Relaying().SetLimits(relayLimits);
  QString error;
  if (!server.Listen(listenAddress, static_cast<quint16>(portNumber), tls, &error)) {
    return Fail(
        QStringLiteral("cannot listen on %1 port %2: %3").arg(parser.value(address)).arg(portNumber).arg(error));
  }
  std::unique_ptr<quarnel::server::ClubWebServer> web;
  if (parser.isSet(webPort)) {
    const uint webPortNumber = parser.value(webPort).toUInt(&ok);
    if (!ok || webPortNumber > 65535) return Fail(QStringLiteral("--web-port must be a number from 0 to 65535"));
    quarnel::server::web::Site site;
    site.name = name.toStdString();
    site.description = about.toStdString();
    if (parser.isSet(publicUrl)) {
      const QUrl url(parser.value(publicUrl));
      const bool https = url.scheme() == QLatin1String("https");
      const QString where = url.host() + (url.port() > 0 ? QStringLiteral(":%1").arg(url.port()) : QString());
      site.clubAddress = parser.value(publicUrl).toStdString();
      site.inviteBase =
          ((https ? QStringLiteral("quarnel://") : QStringLiteral("quarnel+http://")) + where).toStdString();
    }
    web = std::make_unique<quarnel::server::ClubWebServer>(server.Backing(), server.Limiter(), parser.isSet(trustProxy),
                                                           site, server.Port(), server.Tls());
    if (!web->Listen(listenAddress, static_cast<quint16>(webPortNumber), tls, limits, &error)) {
      return Fail(QStringLiteral("cannot listen for the web pages on %1 port %2: %3")
                      .arg(parser.value(address))
                      .arg(webPortNumber)
                      .arg(error));
    }
  }
  // A service the program started for itself ends once nobody uses it.
  QTimer idle;
  if (idleSeconds > 0) {
    idle.setSingleShot(true);
    idle.setInterval(idleSeconds * 1000);
    QObject::connect(&idle, &QTimer::timeout, &app, [] {
      std::printf("quarnel-club: no request for a while, ending\n");
      std::fflush(stdout);
      QCoreApplication::quit();
    });
    server.onRequest = [&idle] { idle.start(); };
    if (web) web->onRequest = [&idle] { idle.start(); };
    idle.start();
  }
  const QString where =
      target->kind == quarnel::server::DatabaseTarget::Kind::SQLite
          ? target->file
          : QStringLiteral("PostgreSQL %1 on %2:%3").arg(target->name, target->host).arg(target->port);
  std::printf("quarnel-club: listening on %s://%s:%u, database %s\n", tls ? "https" : "http",
              qPrintable(listenAddress.toString()), server.Port(), qPrintable(where));
  if (web) {
    std::printf("quarnel-club: web pages on %s://%s:%u\n", tls ? "https" : "http", qPrintable(listenAddress.toString()),
                web->Port());
  }
  std::fflush(stdout);
  return app.exec();
}
