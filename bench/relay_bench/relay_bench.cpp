// SPDX-License-Identifier: GPL-3.0-or-later
// relay_bench: how much the club's relay adds to a game. Starts a
// quarnel-club process on a port the system chooses, opens GAMES relayed
// games at once (a host with a code, its guest with that code), and has each
// host pass a leg of about 20 bytes every 100 ms which its guest sends
// straight back, for SECONDS. Then the same games are played directly over
// loopback WebSockets. It reports the round trips of both (p50, p99), the
// latency the relay adds at p99, and the service's memory per relayed game
// (its resident size before and after the games opened, over GAMES).
//   relay_bench [--games N] [--seconds S] [--club PATH]
#include <unistd.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

QElapsedTimer g_clock;

bool WaitUntil(const std::function<bool()>& done, int ms) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > ms) return false;
    QEventLoop loop;
    QTimer::singleShot(5, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return true;
}

long ResidentKiB(qint64 pid) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
  }
  return -1;
}

// The CPU time a process has used, in microseconds (user and system).
double CpuMicros(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return -1;
  const QByteArray text = stat.readAll();
  // The fields after the command's closing parenthesis; utime and stime are
  // the 14th and 15th of the whole line.
  const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
  if (fields.size() < 13) return -1;
  return (fields[11].toDouble() + fields[12].toDouble()) * 1e6 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// A leg: the send time and filler, 20 bytes.
QByteArray Leg() {
  QByteArray leg(20, '-');
  const qint64 now = g_clock.nsecsElapsed();
  std::memcpy(leg.data(), &now, sizeof now);
  return leg;
}

// One game's sending end: a leg every 100 ms, the round trip of each echo.
struct Sender {
  QWebSocket* socket = nullptr;
  QTimer timer;
};

// Plays the games for `seconds`: every sender sends, every echo is timed.
std::vector<double> Play(std::vector<std::unique_ptr<Sender>>& senders, int seconds) {
  std::vector<double> trips;
  trips.reserve(static_cast<std::size_t>(senders.size()) * static_cast<std::size_t>(seconds) * 10);
  for (std::size_t k = 0; k < senders.size(); ++k) {
    Sender* s = senders[k].get();
    QObject::connect(s->socket, &QWebSocket::binaryMessageReceived, s->socket, [&trips](const QByteArray& echo) {
      qint64 sent = 0;
      if (echo.size() < 8) return;
      std::memcpy(&sent, echo.constData(), sizeof sent);
      trips.push_back(static_cast<double>(g_clock.nsecsElapsed() - sent) / 1e6);
    });
    s->timer.setInterval(100);
    QObject::connect(&s->timer, &QTimer::timeout, s->socket, [s] {
      s->socket->sendBinaryMessage(Leg());
      s->socket->flush();
    });
    // Spread over the 100 ms, as games are.
    QTimer::singleShot(static_cast<int>(k * 100 / senders.size()), &s->timer, [s] { s->timer.start(); });
  }
  QEventLoop loop;
  QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
  loop.exec();
  for (auto& s : senders) {
    s->timer.stop();
    s->socket->disconnect(s->socket, &QWebSocket::binaryMessageReceived, nullptr, nullptr);
  }
  WaitUntil([] { return false; }, 300);  // the last echoes
  return trips;
}

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size())))];
}

int Fail(const char* what) {
  std::fprintf(stderr, "relay_bench: %s\n", what);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  g_clock.start();
  QCommandLineParser parser;
  parser.addHelpOption();
  const QCommandLineOption gamesOption(QStringLiteral("games"), QStringLiteral("Games at once (500)."),
                                       QStringLiteral("N"), QStringLiteral("500"));
  const QCommandLineOption secondsOption(QStringLiteral("seconds"), QStringLiteral("Seconds of play (10)."),
                                         QStringLiteral("S"), QStringLiteral("10"));
#ifdef QUARNEL_CLUB_BINARY
  const QString defaultClub = QStringLiteral(QUARNEL_CLUB_BINARY);
#else
  const QString defaultClub = QStringLiteral("quarnel-club");
#endif
  const QCommandLineOption clubOption(QStringLiteral("club"), QStringLiteral("The quarnel-club program."),
                                      QStringLiteral("PATH"), defaultClub);
  parser.addOptions({gamesOption, secondsOption, clubOption});
  parser.process(app);
  const int games = std::clamp(parser.value(gamesOption).toInt(), 1, 5000);
  const int seconds = std::clamp(parser.value(secondsOption).toInt(), 1, 600);

  QTemporaryDir dir;
  QProcess club;
  club.setProcessChannelMode(QProcess::SeparateChannels);
  club.setStandardErrorFile(QProcess::nullDevice());
  club.start(parser.value(clubOption),
             {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--database"), dir.filePath("club.db"),
              QStringLiteral("--rate-limit"), QStringLiteral("0"), QStringLiteral("--relay-per-address"),
              QString::number(2 * games + 10), QStringLiteral("--relay-total"), QString::number(2 * games + 10)});
  if (!club.waitForStarted(10'000)) return Fail("cannot start quarnel-club");
  QByteArray said;
  QRegularExpressionMatch port;
  const QRegularExpression listening(QStringLiteral("listening on http://127\\.0\\.0\\.1:([0-9]+)"));
  if (!WaitUntil(
          [&] {
            said += club.readAllStandardOutput();
            port = listening.match(QString::fromLatin1(said));
            return port.hasMatch() || club.state() == QProcess::NotRunning;
          },
          30'000) ||
      !port.hasMatch()) {
    return Fail("quarnel-club did not say where it listens");
  }
  const QString relay = QStringLiteral("ws://127.0.0.1:%1/relay?").arg(port.captured(1));
  const qint64 pid = club.processId();
  WaitUntil([] { return false; }, 500);
  const long before = ResidentKiB(pid);

  // The relayed games: hosts get their codes, then their guests join.
  std::vector<std::unique_ptr<QWebSocket>> hosts, guests;
  std::vector<QString> codes(static_cast<std::size_t>(games));
  int paired = 0;
  for (int k = 0; k < games; ++k) {
    auto host = std::make_unique<QWebSocket>();
    QObject::connect(host.get(), &QWebSocket::textMessageReceived, [&codes, &paired, k](const QString& line) {
      if (line.startsWith(QLatin1String("CODE "))) codes[static_cast<std::size_t>(k)] = line.mid(5);
      if (line == QLatin1String("PAIRED")) ++paired;
    });
    host->open(QUrl(relay + QStringLiteral("host=code")));
    hosts.push_back(std::move(host));
  }
  if (!WaitUntil([&] { return std::none_of(codes.begin(), codes.end(), [](const QString& c) { return c.isEmpty(); }); },
                 60'000))
    return Fail("not every host got a code");
  for (int k = 0; k < games; ++k) {
    auto guest = std::make_unique<QWebSocket>();
    QWebSocket* raw = guest.get();
    QObject::connect(raw, &QWebSocket::textMessageReceived, [&paired](const QString& line) {
      if (line == QLatin1String("PAIRED")) ++paired;
    });
    // The guest sends every leg straight back: the other way of the game.
    QObject::connect(raw, &QWebSocket::binaryMessageReceived, raw, [raw](const QByteArray& leg) {
      raw->sendBinaryMessage(leg);
      raw->flush();
    });
    guest->open(QUrl(relay + QStringLiteral("code=") + codes[static_cast<std::size_t>(k)]));
    guests.push_back(std::move(guest));
  }
  if (!WaitUntil([&] { return paired == 2 * games; }, 60'000)) return Fail("not every game was paired");
  WaitUntil([] { return false; }, 1000);
  const long after = ResidentKiB(pid);

  std::vector<std::unique_ptr<Sender>> senders;
  for (auto& host : hosts) {
    senders.push_back(std::make_unique<Sender>());
    senders.back()->socket = host.get();
  }
  const double cpuBefore = CpuMicros(pid);
  const std::vector<double> relayed = Play(senders, seconds);
  const double cpuPerLeg = (CpuMicros(pid) - cpuBefore) / std::max<double>(1.0, 2.0 * relayed.size());
  senders.clear();
  hosts.clear();
  guests.clear();
  club.terminate();
  club.waitForFinished(10'000);

  // The same games, direct: the echo is the other end of a loopback socket.
  QWebSocketServer server(QStringLiteral("direct"), QWebSocketServer::NonSecureMode);
  if (!server.listen(QHostAddress::LocalHost, 0)) return Fail("cannot listen for the direct games");
  std::vector<std::unique_ptr<QWebSocket>> echoes;
  QObject::connect(&server, &QWebSocketServer::newConnection, [&] {
    while (QWebSocket* s = server.nextPendingConnection()) {
      QObject::connect(s, &QWebSocket::binaryMessageReceived, s, [s](const QByteArray& leg) {
        s->sendBinaryMessage(leg);
        s->flush();
      });
      echoes.emplace_back(s);
    }
  });
  std::vector<std::unique_ptr<QWebSocket>> direct;
  int connected = 0;
  for (int k = 0; k < games; ++k) {
    auto socket = std::make_unique<QWebSocket>();
    QObject::connect(socket.get(), &QWebSocket::connected, [&connected] { ++connected; });
    socket->open(QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(server.serverPort())));
    direct.push_back(std::move(socket));
  }
  if (!WaitUntil([&] { return connected == games && static_cast<int>(echoes.size()) == games; }, 60'000))
    return Fail("not every direct game connected");
  for (auto& socket : direct) {
    senders.push_back(std::make_unique<Sender>());
    senders.back()->socket = socket.get();
  }
  const std::vector<double> straight = Play(senders, seconds);

  const double relayedP99 = Percentile(relayed, 0.99), directP99 = Percentile(straight, 0.99);
  const double perGame = static_cast<double>(after - before) / games;
  std::printf("relay_bench: %d games, a 20-byte leg every 100 ms each way, %d s\n", games, seconds);
  std::printf("  relayed round trip: %zu legs, p50 %.2f ms, p99 %.2f ms\n", relayed.size(), Percentile(relayed, 0.5),
              relayedP99);
  std::printf("  direct round trip:  %zu legs, p50 %.2f ms, p99 %.2f ms\n", straight.size(), Percentile(straight, 0.5),
              directP99);
  std::printf("  added by the relay at p99: %.2f ms (aim <= 5 ms)\n", relayedP99 - directP99);
  std::printf("  service CPU per relayed leg (each way counted): %.1f us\n", cpuPerLeg);
  double load[1] = {0};
  if (getloadavg(load, 1) == 1) std::printf("  load average: %.1f\n", load[0]);
  std::printf("  service memory: %ld KiB before, %ld KiB with the games open: %.1f KiB per game (aim <= 64 KiB)\n",
              before, after, perGame);
  return 0;
}
