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
//
// With --guess or --ping-flood it measures instead what strangers can do to
// a service with its default limits (nothing switched off):
//   --guess: one host waits with a code while ATTACKERS loopback addresses
//     (127.0.0.2 on) guess codes of the host's length from 4 sockets each,
//     as fast as the service lets them, for SECONDS. It reports the guesses
//     the service looked up per second (each a chance at a code) and how the
//     rest were refused.
//   --ping-flood: 4 sockets from one address send WebSocket pings as fast as
//     they can and never read, for SECONDS; a socket cut off connects again
//     at once. It reports the service's resident size (before, at its peak,
//     after the sockets went) and how many sockets the service cut off.
// Both time a plain GET /ip from another address every 100 ms, quietly first
// and then during the attack, and report both p99s.
#include <unistd.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <utility>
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

// A hand-made WebSocket client from a chosen loopback address: the upgrade,
// then what the service answers (an HTTP refusal, or a close frame's code).
struct RawClient {
  QTcpSocket socket;
  QByteArray in;
  int outcome = 0;  // HTTP status of a refused upgrade, or the close code; -1 gone without either
  bool upgraded = false;

  RawClient(const QHostAddress& from, quint16 port, const QByteArray& query, bool reads) {
    socket.bind(from, 0);
    if (!reads) {
      socket.setReadBufferSize(4096);
      socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
    }
    QObject::connect(&socket, &QTcpSocket::disconnected, [this] {
      if (outcome == 0) outcome = -1;
    });
    if (reads) QObject::connect(&socket, &QTcpSocket::readyRead, [this] { Read(); });
    socket.connectToHost(QHostAddress::LocalHost, port);
    socket.write("GET /relay?" + query +
                 " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                 "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
  }
  ~RawClient() {
    socket.disconnect();
    socket.abort();
  }
  void Read() {
    in += socket.readAll();
    if (!upgraded) {
      const auto head = in.indexOf("\r\n\r\n");
      if (head < 0) return;
      const int status = in.mid(9, 3).toInt();
      if (status != 101) {
        outcome = status;
        return;
      }
      upgraded = true;
      in.remove(0, head + 4);
    }
    while (in.size() >= 2) {
      const int opcode = in[0] & 0x0F;
      const int length = in[1] & 0x7F;  // the service's control frames are short
      if (length > 125 || in.size() < 2 + length) return;
      if (opcode == 0x8 && length >= 2)
        outcome = (static_cast<unsigned char>(in[2]) << 8) | static_cast<unsigned char>(in[3]);
      in.remove(0, 2 + length);
    }
  }
  void Ping() {
    static const QByteArray frame = [] {
      QByteArray f;
      f += static_cast<char>(0x89);
      f += static_cast<char>(0x80 | 125);
      f += QByteArray(4, '\0');
      f += QByteArray(125, 'p');
      return f;
    }();
    socket.write(frame);
  }
};

// Times GET /ip from its own address, one request at a time, every 100 ms
// (within the default rate limit).
class Prober {
 public:
  explicit Prober(quint16 port) : m_port(port) {
    QObject::connect(&m_timer, &QTimer::timeout, [this] { Ask(); });
    m_timer.start(100);
  }
  std::vector<double> Take() { return std::exchange(m_trips, {}); }

 private:
  void Ask() {
    if (m_socket) return;  // one at a time: a slow answer is measured whole
    m_socket = std::make_unique<QTcpSocket>();
    m_socket->bind(QHostAddress(QStringLiteral("127.0.0.250")), 0);
    m_answer.clear();
    m_started = g_clock.nsecsElapsed();
    QObject::connect(m_socket.get(), &QTcpSocket::readyRead, [this] {
      m_answer += m_socket->readAll();
      if (m_answer.contains("\r\n\r\n127.0.0.250")) {
        m_trips.push_back(static_cast<double>(g_clock.nsecsElapsed() - m_started) / 1e6);
        m_socket.release()->deleteLater();
      }
    });
    m_socket->connectToHost(QHostAddress::LocalHost, m_port);
    m_socket->write("GET /ip HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    // An answer that never comes counts as 5 s.
    QTimer::singleShot(5000, m_socket.get(), [this] {
      m_trips.push_back(5000);
      m_socket.release()->deleteLater();
    });
  }
  quint16 m_port;
  QTimer m_timer;
  std::unique_ptr<QTcpSocket> m_socket;
  QByteArray m_answer;
  qint64 m_started = 0;
  std::vector<double> m_trips;
};

QString RandomDigits(int n) {
  QString code;
  for (int i = 0; i < n; ++i) code += QChar(u'0' + static_cast<char16_t>(QRandomGenerator::global()->bounded(10)));
  return code;
}

// Guessing codes from several addresses against one waiting host.
int Guess(quint16 port, qint64 pid, int attackers, int seconds) {
  QWebSocket host;
  QString code;
  QObject::connect(&host, &QWebSocket::textMessageReceived, [&code](const QString& line) {
    if (line.startsWith(QLatin1String("CODE "))) code = line.mid(5);
  });
  host.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/relay?host=code").arg(port)));
  if (!WaitUntil([&] { return !code.isEmpty(); }, 10'000)) return Fail("the host got no code");
  Prober prober(port);
  WaitUntil([] { return false; }, 10'000);
  const std::vector<double> quiet = prober.Take();
  std::map<int, long> outcomes;
  std::vector<std::unique_ptr<RawClient>> sockets(static_cast<std::size_t>(attackers) * 4);
  const auto start = [&](std::size_t k) {
    const QHostAddress from(QStringLiteral("127.0.0.%1").arg(2 + k / 4));
    sockets[k] =
        std::make_unique<RawClient>(from, port, "code=" + RandomDigits(static_cast<int>(code.size())).toLatin1(), true);
  };
  for (std::size_t k = 0; k < sockets.size(); ++k) start(k);
  const double cpuBefore = CpuMicros(pid);
  QElapsedTimer timer;
  timer.start();
  WaitUntil(
      [&] {
        for (std::size_t k = 0; k < sockets.size(); ++k) {
          if (sockets[k]->outcome == 0) continue;
          ++outcomes[sockets[k]->outcome];
          start(k);
        }
        return false;
      },
      seconds * 1000);
  const double cpu = (CpuMicros(pid) - cpuBefore) / 1e6;
  const std::vector<double> attacked = prober.Take();
  sockets.clear();
  long all = 0;
  for (const auto& [outcome, count] : outcomes) all += count;
  const long lookedUp = outcomes[4404];
  std::printf("relay_bench --guess: %d addresses x 4 sockets, %d s, codes of %lld digits\n", attackers, seconds,
              static_cast<long long>(code.size()));
  std::printf("  guesses looked up: %ld (%.1f a second); answers in all: %ld (%.1f a second)\n", lookedUp,
              static_cast<double>(lookedUp) / seconds, all, static_cast<double>(all) / seconds);
  for (const auto& [outcome, count] : outcomes) std::printf("    %d: %ld\n", outcome, count);
  std::printf("  the host %s\n", host.state() == QAbstractSocket::ConnectedState ? "still waits" : "was closed");
  std::printf("  service CPU: %.2f s in %d s\n", cpu, seconds);
  std::printf("  GET /ip p99: %.2f ms quiet, %.2f ms while guessed at (%zu / %zu asked)\n", Percentile(quiet, 0.99),
              Percentile(attacked, 0.99), quiet.size(), attacked.size());
  host.abort();
  return 0;
}

// Four sockets of one address pinging as fast as they can, never reading.
int PingFlood(quint16 port, qint64 pid, int seconds) {
  Prober prober(port);
  WaitUntil([] { return false; }, 10'000);
  const std::vector<double> quiet = prober.Take();
  const long before = ResidentKiB(pid);
  long peak = before;
  std::vector<std::unique_ptr<RawClient>> sockets;
  for (int k = 0; k < 4; ++k)
    sockets.push_back(std::make_unique<RawClient>(QHostAddress(QStringLiteral("127.0.0.2")), port, "host=code", false));
  long pings = 0;
  QTimer sampler;
  QObject::connect(&sampler, &QTimer::timeout, [&] { peak = std::max(peak, ResidentKiB(pid)); });
  sampler.start(100);
  int cut = 0;
  WaitUntil(
      [&] {
        for (auto& s : sockets) {
          // A socket cut off comes back at once, for the whole time.
          if (s->socket.state() == QAbstractSocket::UnconnectedState) {
            ++cut;
            s = std::make_unique<RawClient>(QHostAddress(QStringLiteral("127.0.0.2")), port, "host=code", false);
          }
          // The flooder's own queue stays small; the rest is the service's.
          for (int i = 0;
               i < 200 && s->socket.state() == QAbstractSocket::ConnectedState && s->socket.bytesToWrite() < (1 << 20);
               ++i, ++pings)
            s->Ping();
        }
        return false;
      },
      seconds * 1000);
  sampler.stop();
  const std::vector<double> attacked = prober.Take();
  for (auto& s : sockets) cut += s->socket.state() != QAbstractSocket::ConnectedState;
  sockets.clear();
  WaitUntil([] { return false; }, 3000);
  const long after = ResidentKiB(pid);
  std::printf("relay_bench --ping-flood: 4 sockets of one address, %d s, %ld pings of 125 bytes sent\n", seconds,
              pings);
  std::printf("  sockets the service cut off (each came back at once): %d\n", cut);
  std::printf("  service memory: %ld KiB before, peak %ld KiB (+%.1f MiB), %ld KiB 3 s after the sockets went\n",
              before, peak, static_cast<double>(peak - before) / 1024, after);
  std::printf("  GET /ip p99: %.2f ms quiet, %.2f ms during the flood (%zu / %zu asked)\n", Percentile(quiet, 0.99),
              Percentile(attacked, 0.99), quiet.size(), attacked.size());
  return 0;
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
  const QCommandLineOption guessOption(QStringLiteral("guess"),
                                       QStringLiteral("Guess codes from several addresses instead (see above)."));
  const QCommandLineOption attackersOption(QStringLiteral("attackers"), QStringLiteral("Addresses that guess (4)."),
                                           QStringLiteral("N"), QStringLiteral("4"));
  const QCommandLineOption floodOption(QStringLiteral("ping-flood"),
                                       QStringLiteral("Flood the service with pings instead (see above)."));
  parser.addOptions({gamesOption, secondsOption, clubOption, guessOption, attackersOption, floodOption});
  parser.process(app);
  const int games = std::clamp(parser.value(gamesOption).toInt(), 1, 5000);
  const int seconds = std::clamp(parser.value(secondsOption).toInt(), 1, 600);
  const bool stranger = parser.isSet(guessOption) || parser.isSet(floodOption);

  QTemporaryDir dir;
  QProcess club;
  club.setProcessChannelMode(QProcess::SeparateChannels);
  club.setStandardErrorFile(QProcess::nullDevice());
  // Strangers meet the service as it stands; the games get room for all.
  QStringList arguments{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--database"),
                        dir.filePath("club.db")};
  if (!stranger) {
    arguments << QStringLiteral("--rate-limit") << QStringLiteral("0")
              << QStringLiteral("--max-connections-per-address") << QStringLiteral("0")
              << QStringLiteral("--relay-per-address") << QString::number(2 * games + 10)
              << QStringLiteral("--relay-total") << QString::number(2 * games + 10);
  }
  club.start(parser.value(clubOption), arguments);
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
  if (stranger) {
    const quint16 at = static_cast<quint16>(port.captured(1).toUInt());
    const int result = parser.isSet(guessOption)
                           ? Guess(at, pid, std::clamp(parser.value(attackersOption).toInt(), 1, 200), seconds)
                           : PingFlood(at, pid, seconds);
    club.terminate();
    club.waitForFinished(10'000);
    return result;
  }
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
