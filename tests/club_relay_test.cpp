// SPDX-License-Identifier: GPL-3.0-or-later
// The club service's address echo and its relay, over real sockets against
// services started in the test on ports the system chooses: pairing by code
// and by table, the refusals, the limits, and two instances on one database
// sending a guest to the one that holds its host.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "server/database.h"
#include "server/handlers.h"
#include "server/http_server.h"
#include "server/relay.h"
#include "server/worker_pool.h"
#include "temp_dir.h"

namespace quarnel::server {
namespace {

constexpr int kGid = 23;
const std::string kAnnKey = std::string(28, 'A') + "an";
const std::string kBobKey = std::string(28, 'B') + "ob";
const std::string kCidKey = std::string(28, 'C') + "id";

// Runs the event loop until `done` holds, at most `ms` (a generous bound).
bool WaitUntil(const std::function<bool()>& done, int ms = 10'000) {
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

// A relay client: what the service said, what it passed, how it closed.
struct Peer {
  explicit Peer(const QString& url, const QByteArray& forwardedFor = {}) {
    QObject::connect(&socket, &QWebSocket::textMessageReceived, [this](const QString& t) { lines << t; });
    QObject::connect(&socket, &QWebSocket::binaryMessageReceived, [this](const QByteArray& b) { bytes += b; });
    QObject::connect(&socket, &QWebSocket::disconnected, [this] {
      closed = true;
      code = socket.closeCode();
      reason = socket.closeReason();
    });
    QNetworkRequest request{QUrl(url)};
    if (!forwardedFor.isEmpty()) request.setRawHeader("X-Forwarded-For", forwardedFor);
    socket.open(request);
  }
  // Cut off rather than closed: Qt 6.4's QWebSocket leaks the close reason it
  // makes when it is destroyed after the relay has closed it.
  ~Peer() { socket.abort(); }
  bool Says(const QString& line) {
    return WaitUntil([&] { return lines.contains(line) || closed; }) && lines.contains(line);
  }
  bool ClosedWith(int expected) {
    return WaitUntil([&] { return closed; }) && code == expected;
  }

  QWebSocket socket;
  QStringList lines;
  QByteArray bytes;
  bool closed = false;
  int code = -1;
  QString reason;
};

// A WebSocket client written by hand, so it can misbehave: from a chosen
// loopback address, reading or not, answering pings or not, going at any
// moment. It reads the service's frames (unmasked) as they come, when it reads.
struct RawClient {
  RawClient(quint16 port, const QByteArray& target, const QHostAddress& from = QHostAddress::LocalHost,
            bool reads = true) {
    if (from != QHostAddress::LocalHost) socket.bind(from, 0);
    if (!reads) socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
    QObject::connect(&socket, &QTcpSocket::disconnected, [this] { gone = true; });
    if (reads) QObject::connect(&socket, &QTcpSocket::readyRead, [this] { Read(); });
    socket.connectToHost(QHostAddress::LocalHost, port);
    socket.write("GET " + target +
                 " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                 "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
  }
  ~RawClient() { socket.abort(); }
  // A masked frame (the mask is zero, so the payload stands as it is).
  void Frame(int opcode, const QByteArray& payload) {
    QByteArray frame;
    frame += static_cast<char>(0x80 | opcode);
    frame += static_cast<char>(0x80 | payload.size());  // at most 125 bytes
    frame += QByteArray(4, '\0');
    socket.write(frame + payload);
  }
  void Read() {
    in += socket.readAll();
    if (!upgraded) {
      const auto head = in.indexOf("\r\n\r\n");
      if (head < 0) return;
      upgraded = in.startsWith("HTTP/1.1 101");
      in.remove(0, head + 4);
    }
    // Whole frames: a text line, a close code; pings and pongs are counted.
    while (in.size() >= 2) {
      const int opcode = in[0] & 0x0F;
      qint64 length = in[1] & 0x7F, at = 2;
      if (length == 126) {
        if (in.size() < 4) return;
        length = (static_cast<unsigned char>(in[2]) << 8) | static_cast<unsigned char>(in[3]);
        at = 4;
      }
      if (in.size() < at + length) return;
      const QByteArray payload = in.mid(at, length);
      in.remove(0, at + length);
      if (opcode == 0x1) lines << QString::fromUtf8(payload);
      if (opcode == 0x8 && payload.size() >= 2)
        closeCode = (static_cast<unsigned char>(payload[0]) << 8) | static_cast<unsigned char>(payload[1]);
      if (opcode == 0x9) ++pings;
    }
  }
  bool ClosedWith(int code) {
    return WaitUntil([&] { return closeCode >= 0 || gone; }) && closeCode == code;
  }

  QTcpSocket socket;
  QByteArray in;
  bool upgraded = false;
  bool gone = false;
  QStringList lines;
  int closeCode = -1;
  int pings = 0;
};

// One instance of the service: its own database connection, on a file it
// may share with another instance.
class Instance {
 public:
  // `pooled`: the database steps run on worker threads and answer later,
  // as in the service, rather than at once on this thread.
  Instance(const QString& file, const QString& name, const QString& publicUrl = QString(), bool trustProxy = false,
           const ConnectionLimits& limits = {}, bool pooled = false) {
    DatabaseTarget target;
    target.file = file;
    m_db = std::make_unique<Database>(target, name);
    m_handlers = std::make_unique<ClubHandlers>(*m_db);
    if (pooled) {
      m_pool = std::make_unique<WorkerPool>(target, 1);
      m_server = std::make_unique<ClubHttpServer>(*m_pool, 0, trustProxy, publicUrl);
    } else {
      m_server = std::make_unique<ClubHttpServer>(*m_handlers, 0, trustProxy, publicUrl);
    }
    m_server->SetLimits(limits);
    QString error;
    m_listening = m_db->ok() && m_server->Listen(QHostAddress::LocalHost, 0, std::nullopt, &error);
  }
  bool ok() const { return m_listening; }
  QString Url(const QString& query) const {
    return QStringLiteral("ws://127.0.0.1:%1/relay?").arg(m_server->Port()) + query;
  }
  quint16 Port() const { return m_server->Port(); }
  Relay& relay() { return m_server->Relaying(); }
  std::string Form(const std::string& body) { return m_handlers->Form(Endpoint::Stats, body).body; }

 private:
  std::unique_ptr<Database> m_db;
  std::unique_ptr<ClubHandlers> m_handlers;
  std::unique_ptr<WorkerPool> m_pool;
  std::unique_ptr<ClubHttpServer> m_server;
  bool m_listening = false;
};

QString TableQuery(const std::string& nick, const std::string& key) {
  return QStringLiteral("host=table&gid=%1&nick=%2&key=%3")
      .arg(kGid)
      .arg(QString::fromStdString(nick), QString::fromStdString(key));
}
QString GuestQuery(const std::string& table, const std::string& nick, const std::string& key) {
  return QStringLiteral("gid=%1&table=%2&nick=%3&key=%4")
      .arg(kGid)
      .arg(QString::fromStdString(table), QString::fromStdString(nick), QString::fromStdString(key));
}

class RelayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_file = QString::fromStdString(m_dir.File("club.db"));
    m_one = std::make_unique<Instance>(m_file, QStringLiteral("relay-one"));
    ASSERT_TRUE(m_one->ok());
    for (const auto& [nick, key] : {std::pair{"Ann", kAnnKey}, {"Bob", kBobKey}, {"Cid", kCidKey}}) {
      ASSERT_EQ(m_one->Form("pid=23&nick=" + std::string(nick) + "&country=1-001&city=Omsk&sex=W&email=" + nick +
                            "@club.org&keyx=" + key +
                            "&date1=01.02.2024&date2=01.02.2024&rating=1000&sessions=0&R13=0&R14=0&R15=%23*"),
                "$ ok#");
    }
    // Ann has an open table.
    ASSERT_EQ(m_one->Form("vid=23&nick=Ann&keyx=" + kAnnKey + "&ip=10.0.0.1&port=5000&R1=0&R2=0&R3=x*"), "$ ok#");
  }

  // A host with a code and its guest, paired.
  void PairByCode(Instance& at, std::unique_ptr<Peer>& host, std::unique_ptr<Peer>& guest, QString* code = nullptr) {
    host = std::make_unique<Peer>(at.Url(QStringLiteral("host=code")));
    ASSERT_TRUE(WaitUntil([&] { return !host->lines.isEmpty() || host->closed; }));
    ASSERT_TRUE(QRegularExpression(QStringLiteral("^CODE [0-9]{16}$")).match(host->lines.value(0)).hasMatch())
        << host->lines.value(0).toStdString();
    const QString given = host->lines.value(0).mid(5);
    if (code) *code = given;
    guest = std::make_unique<Peer>(at.Url(QStringLiteral("code=") + given));
    ASSERT_TRUE(guest->Says(QStringLiteral("PAIRED")));
    ASSERT_TRUE(host->Says(QStringLiteral("PAIRED")));
  }

  testing::TempDir m_dir;
  QString m_file;
  std::unique_ptr<Instance> m_one;
};

TEST_F(RelayTest, TheEchoAnswersTheCallersAddressAndTheForwardedOneOnlyFromATrustedProxy) {
  Instance trusting(m_file, QStringLiteral("relay-trusting"), QString(), true);
  ASSERT_TRUE(trusting.ok());
  struct Case {
    quint16 port;
    QByteArray request;
    QByteArray status, body;
  };
  const QByteArray forwarded = "GET /ip HTTP/1.1\r\nHost: x\r\nX-Forwarded-For: 10.1.1.1, 203.0.113.7\r\n\r\n";
  const std::vector<Case> cases = {
      {m_one->Port(), "GET /ip HTTP/1.1\r\nHost: x\r\n\r\n", "200", "127.0.0.1"},
      {m_one->Port(), forwarded, "200", "127.0.0.1"},
      {trusting.Port(), forwarded, "200", "203.0.113.7"},
      {trusting.Port(), "GET /ip HTTP/1.1\r\nHost: x\r\nX-Forwarded-For: nonsense\r\n\r\n", "200", "127.0.0.1"},
      {m_one->Port(), "POST /ip HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n", "405", ""},
      // Without the upgrade the relay only says what it wants.
      {m_one->Port(), "GET /relay HTTP/1.1\r\nHost: x\r\n\r\n", "426", ""},
  };
  for (const auto& c : cases) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, c.port);
    socket.write(c.request);
    QByteArray answer;
    ASSERT_TRUE(WaitUntil([&] {
      answer += socket.readAll();
      const auto head = answer.indexOf("\r\n\r\n");
      return head >= 0 && answer.size() >= head + 4 + c.body.size();
    })) << c.request.toStdString();
    EXPECT_EQ(answer.mid(9, 3), c.status) << c.request.toStdString();
    EXPECT_EQ(answer.mid(answer.indexOf("\r\n\r\n") + 4), c.body) << c.request.toStdString();
    if (c.status == "200") {
      EXPECT_TRUE(answer.contains("Content-Type: text/plain; charset=utf-8\r\n"));
    }
    if (c.status == "426") {
      EXPECT_TRUE(answer.contains("Upgrade: websocket\r\n"));
    }
  }
}

TEST_F(RelayTest, AnUpgradeThatIsNotAWholeWebSocketHandshakeIsClosed) {
  // The framing guard stops watching a request that asks to switch
  // protocols, so whatever becomes of it, it must not stay open.
  const std::vector<QByteArray> requests = {
      "GET /relay?host=code HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\n\r\n",
      "GET /relay?host=code HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n\r\n",
      "GET /ip HTTP/1.1\r\nHost: x\r\nUpgrade: h2c\r\nConnection: Upgrade\r\n\r\n",
  };
  for (const QByteArray& request : requests) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_one->Port());
    socket.write(request);
    EXPECT_TRUE(WaitUntil(
        [&] {
          socket.readAll();
          return socket.state() == QAbstractSocket::UnconnectedState;
        },
        30'000))
        << request.toStdString();
  }
}

TEST_F(RelayTest, ACodePairsHostAndGuestOnceAndPassesEveryByteBothWaysUnchanged) {
  std::unique_ptr<Peer> host, guest;
  QString code;
  ASSERT_NO_FATAL_FAILURE(PairByCode(*m_one, host, guest, &code));
  EXPECT_EQ(m_one->relay().Pairs(), 1);

  // Every byte value, and the peer protocol's own lines.
  QByteArray all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const QByteArray leg("$L 11-15 22-18\r\n\0\xff", 19);
  host->socket.sendBinaryMessage(all);
  guest->socket.sendBinaryMessage(leg);
  host->socket.sendBinaryMessage(leg);
  ASSERT_TRUE(WaitUntil([&] { return guest->bytes.size() == all.size() + leg.size(); }));
  ASSERT_TRUE(WaitUntil([&] { return host->bytes.size() == leg.size(); }));
  EXPECT_EQ(guest->bytes, all + leg);
  EXPECT_EQ(host->bytes, leg);

  // The code was used: a third party cannot join, and the pair goes on.
  Peer third(m_one->Url(QStringLiteral("code=") + code));
  EXPECT_TRUE(third.ClosedWith(kRelayUnknown)) << third.code;
  EXPECT_TRUE(third.bytes.isEmpty());
  guest->socket.sendBinaryMessage("still here");
  ASSERT_TRUE(WaitUntil([&] { return host->bytes.endsWith("still here"); }));

  // Either end going closes the other.
  guest->socket.close();
  EXPECT_TRUE(host->ClosedWith(kRelayPeerGone));
  EXPECT_TRUE(WaitUntil([&] { return m_one->relay().Open() == 0 && m_one->relay().Pairs() == 0; }));
}

TEST_F(RelayTest, AGuestAtATablePairsWithTheTablesHost) {
  Peer host(m_one->Url(TableQuery("Ann", kAnnKey)));
  ASSERT_TRUE(host.Says(QStringLiteral("WAITING")));
  // Renewing the table keeps it relayed.
  ASSERT_EQ(m_one->Form("vid=23&nick=Ann&keyx=" + kAnnKey + "&ip=10.0.0.1&port=5000&R1=0&R2=0&R3=x*"), "$ ok#");
  Peer guest(m_one->Url(GuestQuery("ann", "Bob", kBobKey)));
  ASSERT_TRUE(guest.Says(QStringLiteral("PAIRED")));
  ASSERT_TRUE(host.Says(QStringLiteral("PAIRED")));
  guest.socket.sendBinaryMessage("hello");
  host.socket.sendBinaryMessage("there");
  EXPECT_TRUE(WaitUntil([&] { return host.bytes == "hello" && guest.bytes == "there"; }));
  // The table's waiting registration was used.
  Peer late(m_one->Url(GuestQuery("Ann", "Cid", kCidKey)));
  EXPECT_TRUE(late.ClosedWith(kRelayUnknown)) << late.code;
}

TEST_F(RelayTest, WhatTheRelayDoesNotKnowIsRefusedWithItsCode) {
  struct Case {
    QString url;
    int code;
  };
  const QString base = QStringLiteral("ws://127.0.0.1:%1").arg(m_one->Port());
  const std::vector<Case> cases = {
      {m_one->Url(TableQuery("Ann", kBobKey)), kRelayNoTable},               // a host without the table's key
      {m_one->Url(TableQuery("Bob", kBobKey)), kRelayNoTable},               // a host without a table
      {m_one->Url(GuestQuery("Ann", "Bob", kCidKey)), kRelayNoTable},        // a guest with another's key
      {m_one->Url(GuestQuery("Cid", "Bob", kBobKey)), kRelayUnknown},        // a table nobody relays
      {m_one->Url(QStringLiteral("code=4821093755612208")), kRelayUnknown},  // nobody waits with it
      {m_one->Url(QStringLiteral("code=12345")), kRelayMalformed},           // not a code
      {m_one->Url(QStringLiteral("host=code&code=4821093755612208")), kRelayMalformed},
      {m_one->Url(QStringLiteral("host=proxy&to=10.0.0.1")), kRelayMalformed},
      {base + QStringLiteral("/account"), kRelayUnknown},  // a WebSocket elsewhere
  };
  for (const auto& c : cases) {
    Peer peer(c.url);
    EXPECT_TRUE(peer.ClosedWith(c.code)) << c.url.toStdString() << " closed with " << peer.code;
    EXPECT_TRUE(peer.lines.isEmpty()) << c.url.toStdString();
  }
  EXPECT_TRUE(WaitUntil([&] { return m_one->relay().Open() == 0; }));

  // A client never sends text, nor bytes before it is paired.
  Peer chatty(m_one->Url(QStringLiteral("host=code")));
  ASSERT_TRUE(WaitUntil([&] { return !chatty.lines.isEmpty(); }));
  chatty.socket.sendTextMessage(QStringLiteral("PAIRED"));
  EXPECT_TRUE(chatty.ClosedWith(kRelayMalformed));
  Peer early(m_one->Url(QStringLiteral("host=code")));
  ASSERT_TRUE(WaitUntil([&] { return !early.lines.isEmpty(); }));
  early.socket.sendBinaryMessage("too soon");
  EXPECT_TRUE(early.ClosedWith(kRelayMalformed));
}

TEST_F(RelayTest, TheLimitsCloseFloodsLongGamesIdleEndsAndCrowds) {
  RelayLimits limits;
  limits.bytesPerSecond = 1000;
  limits.burstBytes = 4000;
  limits.gameBytes = 6000;
  m_one->relay().SetLimits(limits);
  {
    // Faster than the rate: the sender is closed as a flood, its peer told.
    std::unique_ptr<Peer> host, guest;
    ASSERT_NO_FATAL_FAILURE(PairByCode(*m_one, host, guest));
    for (int k = 0; k < 3; ++k) host->socket.sendBinaryMessage(QByteArray(1500, 'x'));
    EXPECT_TRUE(host->ClosedWith(kRelayFlood)) << host->code;
    EXPECT_TRUE(guest->ClosedWith(kRelayPeerGone)) << guest->code;
  }
  {
    // Within the rate, but more than a game may pass: both ends closed.
    std::unique_ptr<Peer> host, guest;
    ASSERT_NO_FATAL_FAILURE(PairByCode(*m_one, host, guest));
    for (int k = 0; k < 2; ++k) host->socket.sendBinaryMessage(QByteArray(1900, 'x'));
    for (int k = 0; k < 2; ++k) guest->socket.sendBinaryMessage(QByteArray(1900, 'y'));
    EXPECT_TRUE(host->ClosedWith(kRelayTooMuch)) << host->code;
    EXPECT_TRUE(guest->ClosedWith(kRelayTooMuch)) << guest->code;
  }
  {
    // A message over the bound is refused by the socket itself.
    std::unique_ptr<Peer> host, guest;
    ASSERT_NO_FATAL_FAILURE(PairByCode(*m_one, host, guest));
    host->socket.sendBinaryMessage(QByteArray(limits.messageBytes + 1, 'z'));
    EXPECT_TRUE(WaitUntil([&] { return host->closed && guest->closed; }));
    EXPECT_TRUE(guest->bytes.isEmpty());
  }
  limits.pairedIdleMs = 300;
  limits.waitingIdleMs = 600;
  m_one->relay().SetLimits(limits);
  {
    // Nothing from either end: the game ends as idle, and so does a host
    // that waits too long.
    std::unique_ptr<Peer> host, guest;
    ASSERT_NO_FATAL_FAILURE(PairByCode(*m_one, host, guest));
    EXPECT_TRUE(host->ClosedWith(kRelayIdle)) << host->code;
    EXPECT_TRUE(guest->ClosedWith(kRelayIdle)) << guest->code;
    Peer waiting(m_one->Url(QStringLiteral("host=code")));
    EXPECT_TRUE(waiting.ClosedWith(kRelayIdle)) << waiting.code;
  }
  limits = RelayLimits{};
  limits.perAddress = 2;
  m_one->relay().SetLimits(limits);
  ASSERT_TRUE(WaitUntil([&] { return m_one->relay().Open() == 0; }));
  {
    // One address holds at most its share; a place is free again once used.
    for (int round = 0; round < 2; ++round) {
      Peer a(m_one->Url(QStringLiteral("host=code"))), b(m_one->Url(QStringLiteral("host=code")));
      ASSERT_TRUE(WaitUntil([&] { return !a.lines.isEmpty() && !b.lines.isEmpty(); }));
      Peer c(m_one->Url(QStringLiteral("host=code")));
      EXPECT_TRUE(c.ClosedWith(kRelayBusy)) << c.code;
      a.socket.close();
      b.socket.close();
      ASSERT_TRUE(WaitUntil([&] { return m_one->relay().Open() == 0; }));
    }
  }
}

TEST_F(RelayTest, BehindATrustedProxyTheRelayCountsTheForwardedAddresses) {
  Instance trusting(m_file, QStringLiteral("relay-trusting"), QString(), true);
  ASSERT_TRUE(trusting.ok());
  RelayLimits limits;
  limits.perAddress = 1;
  trusting.relay().SetLimits(limits);
  m_one->relay().SetLimits(limits);
  Peer first(trusting.Url(QStringLiteral("host=code")), "203.0.113.1");
  Peer second(trusting.Url(QStringLiteral("host=code")), "203.0.113.2");
  ASSERT_TRUE(WaitUntil([&] { return !first.lines.isEmpty() && !second.lines.isEmpty(); }));
  Peer again(trusting.Url(QStringLiteral("host=code")), "203.0.113.1");
  EXPECT_TRUE(again.ClosedWith(kRelayBusy)) << again.code;
  // An untrusting service counts the socket's own address, whatever it says.
  Peer one(m_one->Url(QStringLiteral("host=code")), "203.0.113.1");
  ASSERT_TRUE(WaitUntil([&] { return !one.lines.isEmpty(); }));
  Peer other(m_one->Url(QStringLiteral("host=code")), "203.0.113.2");
  EXPECT_TRUE(other.ClosedWith(kRelayBusy)) << other.code;
}

TEST_F(RelayTest, TheHttpGuardsLeaveARelaySocketToTheRelaysOwnLimits) {
  // Short HTTP deadlines and two connections per address.
  ConnectionLimits limits;
  limits.headMs = 300;
  limits.idleMs = 300;
  limits.perAddress = 2;
  Instance guarded(m_file, QStringLiteral("relay-guarded"), QString(), false, limits);
  ASSERT_TRUE(guarded.ok());
  for (int round = 0; round < 3; ++round) {
    std::unique_ptr<Peer> host, guest;
    ASSERT_NO_FATAL_FAILURE(PairByCode(guarded, host, guest));
    // Well past the HTTP idle limit, the game still passes bytes.
    EXPECT_FALSE(WaitUntil([&] { return host->closed || guest->closed; }, 3 * limits.idleMs));
    host->socket.sendBinaryMessage("leg");
    EXPECT_TRUE(WaitUntil([&] { return guest->bytes == "leg"; }));
    host->socket.close();
    ASSERT_TRUE(guest->ClosedWith(kRelayPeerGone));
  }
  // Every relay socket gave its place back: plain requests still get in.
  ASSERT_TRUE(WaitUntil([&] { return guarded.relay().Open() == 0; }));
  QTcpSocket plain;
  plain.connectToHost(QHostAddress::LocalHost, guarded.Port());
  plain.write("GET /ip HTTP/1.1\r\nHost: x\r\n\r\n");
  QByteArray answer;
  EXPECT_TRUE(WaitUntil([&] {
    answer += plain.readAll();
    return answer.endsWith("127.0.0.1");
  })) << answer.toStdString();
}

TEST_F(RelayTest, AnotherInstanceSendsTheGuestToTheInstanceThatHoldsItsHost) {
  // Two instances on one database, each with its own public URL.
  m_one.reset();
  const auto url = [](quint16 port) { return QStringLiteral("http://127.0.0.1:%1").arg(port); };
  // The public URL names the port, which is known once listening.
  Instance first(m_file, QStringLiteral("relay-first"), QStringLiteral("http://127.0.0.1:1"));
  Instance second(m_file, QStringLiteral("relay-second"), QStringLiteral("http://127.0.0.1:2"));
  ASSERT_TRUE(first.ok() && second.ok());
  first.relay().SetInstance(url(first.Port()));
  second.relay().SetInstance(url(second.Port()));

  struct Case {
    QString host, guest;
  };
  const std::vector<Case> cases = {
      {QStringLiteral("host=code"), QString()},
      {TableQuery("Ann", kAnnKey), GuestQuery("Ann", "Bob", kBobKey)},
  };
  for (const auto& c : cases) {
    Peer host(first.Url(c.host));
    ASSERT_TRUE(WaitUntil([&] { return !host.lines.isEmpty() || host.closed; }));
    const QString guestQuery = c.guest.isEmpty() ? QStringLiteral("code=") + host.lines.value(0).mid(5) : c.guest;
    Peer asked(second.Url(guestQuery));
    ASSERT_TRUE(asked.ClosedWith(kRelayElsewhere)) << asked.code;
    const QString there = first.Url(QString()).chopped(1);
    ASSERT_EQ(asked.lines, QStringList{QStringLiteral("ELSEWHERE ") + there});
    Peer guest(there + QStringLiteral("?") + guestQuery);
    ASSERT_TRUE(guest.Says(QStringLiteral("PAIRED")));
    ASSERT_TRUE(host.Says(QStringLiteral("PAIRED")));
    host.socket.sendBinaryMessage("across");
    EXPECT_TRUE(WaitUntil([&] { return guest.bytes == "across"; }));
  }
}

// ---- Strangers ----------------------------------------------------------------

// Wrong codes cost their address (and the service) a token each; at the
// limit the guesses are refused before they are looked up, the host waits
// on untouched, and the friend with the right code still gets in.
TEST_F(RelayTest, GuessesFromSeveralAddressesAreRefusedAtTheLimitAndTheHostIsUntouched) {
  RelayLimits limits;
  limits.lookups = {/*perGroupPerSecond=*/0.001, /*perGroupBurst=*/3, /*totalPerSecond=*/0.001, /*totalBurst=*/1000};
  m_one->relay().SetLimits(limits);
  Peer host(m_one->Url(QStringLiteral("host=code")));
  ASSERT_TRUE(WaitUntil([&] { return !host.lines.isEmpty(); }));
  const QString code = host.lines.value(0).mid(5);
  QString wrong = code;
  wrong[15] = code[15] == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
  for (const char* from : {"127.0.0.2", "127.0.0.3", "127.0.0.4"}) {
    for (int guess = 0; guess < 5; ++guess) {
      RawClient guesser(m_one->Port(), "/relay?code=" + wrong.toLatin1(), QHostAddress(QString::fromLatin1(from)));
      EXPECT_TRUE(guesser.ClosedWith(guess < 3 ? kRelayUnknown : kRelayFlood))
          << from << " guess " << guess << " closed with " << guesser.closeCode;
    }
  }
  EXPECT_EQ(m_one->relay().GuessesRefused(), 6);
  EXPECT_FALSE(host.closed);
  EXPECT_EQ(host.lines.size(), 1) << "nobody was paired with the host";
  Peer mate(m_one->Url(QStringLiteral("code=") + code));
  ASSERT_TRUE(mate.Says(QStringLiteral("PAIRED")));
  ASSERT_TRUE(host.Says(QStringLiteral("PAIRED")));

  // The whole service's budget: spent by many addresses, it refuses a fresh
  // one too.
  limits.lookups = {/*perGroupPerSecond=*/0.001, /*perGroupBurst=*/100, /*totalPerSecond=*/0.001, /*totalBurst=*/4};
  m_one->relay().SetLimits(limits);
  for (int k = 0; k < 5; ++k) {
    RawClient guesser(m_one->Port(), "/relay?code=" + wrong.toLatin1(),
                      QHostAddress(QStringLiteral("127.0.1.%1").arg(k + 1)));
    EXPECT_TRUE(guesser.ClosedWith(k < 4 ? kRelayUnknown : kRelayFlood)) << k << " closed with " << guesser.closeCode;
  }
}

// A socket that pings as fast as it can and never reads the answers is cut
// off (by the rate, or where the rate allows it, by its queue), and the
// relay forgets it.
TEST_F(RelayTest, APingFloodThatNeverReadsIsCutOff) {
  struct Case {
    const char* name;
    int bytesPerSecond, burstBytes;
    qint64 queueBytes;
  };
  const Case cases[] = {
      {"by the rate", 2000, 4000, 256 * 1024},
      {"by the queue", 100'000'000, 100'000'000, 32 * 1024},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RelayLimits limits;
    limits.bytesPerSecond = c.bytesPerSecond;
    limits.burstBytes = c.burstBytes;
    limits.queueBytes = c.queueBytes;
    m_one->relay().SetLimits(limits);
    RawClient flooder(m_one->Port(), "/relay?host=code", QHostAddress::LocalHost, /*reads=*/false);
    flooder.socket.setReadBufferSize(4096);
    ASSERT_TRUE(WaitUntil([&] { return m_one->relay().Open() == 1; }));
    const QByteArray payload(125, 'p');
    QElapsedTimer spent;
    spent.start();
    int sent = 0;
    // At most 400,000 pings (52 MB) or 10 s: far beyond either bound, and
    // shorter than the relay's own ping, which alone would not catch it.
    const bool cut = WaitUntil(
        [&] {
          if (m_one->relay().Open() == 0) return true;
          for (int k = 0; k < 500 && sent < 400'000 && flooder.socket.state() == QAbstractSocket::ConnectedState;
               ++k, ++sent)
            flooder.Frame(0x9, payload);
          return false;
        },
        10'000);
    EXPECT_TRUE(cut) << "after " << sent << " pings";
  }
}

// A guest that goes right after its upgrade, while its code is looked up,
// must not use the code up: the friend who comes next still gets in.
TEST_F(RelayTest, AGuestWhoGoesWhileItsCodeIsLookedUpLeavesTheCodeToTheNext) {
  DatabaseTarget target;
  target.file = m_file;
  Database db(target, QStringLiteral("relay-held"));
  ClubHandlers handlers(db);
  // The database steps answer when the test says so.
  std::vector<std::pair<ClubRequest, std::function<void(Reply)>>> held;
  Relay relay(
      [&](ClubRequest request, std::function<void(Reply)> done) {
        if (request.relay.kind == RelayStep::Kind::FindCode) {
          held.emplace_back(std::move(request), std::move(done));
        } else {
          done(handlers.Handle(request));
        }
      },
      false);
  relay.SetInstance(QStringLiteral("http://127.0.0.1:1"));
  QWebSocketServer server(QStringLiteral("relay"), QWebSocketServer::NonSecureMode);
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
  QObject::connect(&server, &QWebSocketServer::newConnection, [&] {
    while (QWebSocket* s = server.nextPendingConnection()) relay.Accept(std::unique_ptr<QWebSocket>(s));
  });
  const QString url = QStringLiteral("ws://127.0.0.1:%1/relay?").arg(server.serverPort());
  const auto release = [&] {
    for (auto& [request, done] : held) done(handlers.Handle(request));
    held.clear();
  };

  Peer host(url + QStringLiteral("host=code"));
  ASSERT_TRUE(WaitUntil([&] { return !host.lines.isEmpty(); }));
  const QString code = host.lines.value(0).mid(5);
  {
    Peer passer(url + QStringLiteral("code=") + code);
    ASSERT_TRUE(WaitUntil([&] { return held.size() == 1; }));
    passer.socket.abort();
    ASSERT_TRUE(WaitUntil([&] { return relay.Open() == 1; }));
  }
  release();
  EXPECT_FALSE(host.closed);
  Peer mate(url + QStringLiteral("code=") + code);
  ASSERT_TRUE(WaitUntil([&] { return held.size() == 1; }));
  release();
  ASSERT_TRUE(mate.Says(QStringLiteral("PAIRED")));
  ASSERT_TRUE(host.Says(QStringLiteral("PAIRED")));
}

// A table's host waits as long as its table is listed, renewed past the
// relay's waiting time; once the table is gone, so is its wait.
TEST_F(RelayTest, ATableHostWaitsAsLongAsItsTableIsListed) {
  RelayLimits limits;
  limits.waitingIdleMs = 200;
  m_one->relay().SetLimits(limits);
  {
    Peer host(m_one->Url(TableQuery("Ann", kAnnKey)));
    ASSERT_TRUE(host.Says(QStringLiteral("WAITING")));
    EXPECT_FALSE(WaitUntil([&] { return host.closed; }, 5 * limits.waitingIdleMs)) << host.code;
    Peer guest(m_one->Url(GuestQuery("Ann", "Bob", kBobKey)));
    ASSERT_TRUE(guest.Says(QStringLiteral("PAIRED")));
    ASSERT_TRUE(host.Says(QStringLiteral("PAIRED")));
  }
  Peer host(m_one->Url(TableQuery("Ann", kAnnKey)));
  ASSERT_TRUE(host.Says(QStringLiteral("WAITING")));
  ASSERT_EQ(m_one->Form("wid=23&nick=Ann&keyx=" + kAnnKey), "$ ok#");
  EXPECT_TRUE(host.ClosedWith(kRelayIdle)) << host.code;
}

// An end that vanished (it neither reads nor answers the relay's pings, as
// a paused program or a lost network) is noticed, and its peer told.
TEST_F(RelayTest, AVanishedEndIsNoticedAndItsPeerTold) {
  RelayLimits limits;
  limits.pingMs = 100;
  limits.silentMs = 300;
  m_one->relay().SetLimits(limits);
  Peer host(m_one->Url(QStringLiteral("host=code")));
  ASSERT_TRUE(WaitUntil([&] { return !host.lines.isEmpty(); }));
  // An end that answers the pings stays, however long it waits.
  EXPECT_FALSE(WaitUntil([&] { return host.closed; }, 5 * limits.silentMs));
  RawClient guest(m_one->Port(), "/relay?code=" + host.lines.value(0).mid(5).toLatin1());
  ASSERT_TRUE(WaitUntil([&] { return guest.lines.contains(QStringLiteral("PAIRED")); }));
  ASSERT_TRUE(host.Says(QStringLiteral("PAIRED")));
  EXPECT_TRUE(host.ClosedWith(kRelayPeerGone)) << host.code;
  // Lost, not gone: the silent end never closed its side, so the host's
  // copy must not count the game as left by its opponent.
  EXPECT_EQ(host.reason, QLatin1String(kPeerLostReason));
  EXPECT_TRUE(WaitUntil([&] { return guest.gone; })) << "the silent end is cut off";
  EXPECT_TRUE(WaitUntil([&] { return m_one->relay().Open() == 0; }));
}

// One address holding many idle connections gets no more than its share;
// another address is answered meanwhile. Behind a trusted proxy the share
// is the forwarded address's.
TEST_F(RelayTest, OneAddressHoggingConnectionsLeavesTheEchoToOthers) {
  ConnectionLimits limits;
  limits.perAddress = 8;
  Instance guarded(m_file, QStringLiteral("relay-capped"), QString(), false, limits);
  ASSERT_TRUE(guarded.ok());
  std::vector<std::unique_ptr<QTcpSocket>> hog;
  for (int k = 0; k < 20; ++k) {
    hog.push_back(std::make_unique<QTcpSocket>());
    hog.back()->bind(QHostAddress(QStringLiteral("127.0.0.2")), 0);
    hog.back()->connectToHost(QHostAddress::LocalHost, guarded.Port());
  }
  const auto open = [&] {
    return std::count_if(hog.begin(), hog.end(),
                         [](const auto& s) { return s->state() == QAbstractSocket::ConnectedState; });
  };
  EXPECT_TRUE(WaitUntil([&] { return open() == limits.perAddress; })) << open() << " open";
  QTcpSocket asker;
  asker.bind(QHostAddress(QStringLiteral("127.0.0.3")), 0);
  asker.connectToHost(QHostAddress::LocalHost, guarded.Port());
  asker.write("GET /ip HTTP/1.1\r\nHost: x\r\n\r\n");
  QByteArray answer;
  EXPECT_TRUE(WaitUntil([&] {
    answer += asker.readAll();
    return answer.endsWith("127.0.0.3");
  })) << answer.toStdString();

  ConnectionLimits proxied;
  proxied.perAddress = 2;
  proxied.countForwarded = true;
  Instance behind(m_file, QStringLiteral("relay-behind"), QString(), true, proxied);
  ASSERT_TRUE(behind.ok());
  const auto ask = [&](QTcpSocket& socket, const char* forwarded) {
    socket.connectToHost(QHostAddress::LocalHost, behind.Port());
    socket.write(QByteArray("GET /ip HTTP/1.1\r\nHost: x\r\nX-Forwarded-For: ") + forwarded + "\r\n\r\n");
    QByteArray got;
    WaitUntil([&] {
      got += socket.readAll();
      return got.contains("\r\n\r\n") && (got.endsWith(forwarded) || got.contains("Content-Length: 0"));
    });
    return got.mid(9, 3);
  };
  QTcpSocket a, b, c, d;
  EXPECT_EQ(ask(a, "203.0.113.9"), "200");
  EXPECT_EQ(ask(b, "203.0.113.9"), "200");
  EXPECT_EQ(ask(c, "203.0.113.9"), "503") << "the forwarded address holds its share";
  EXPECT_EQ(ask(d, "203.0.113.10"), "200");
}

}  // namespace
}  // namespace quarnel::server
