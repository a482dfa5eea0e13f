// SPDX-License-Identifier: GPL-3.0-or-later
// Two peer connections meeting through a relay on loopback: by a game code,
// at a tournament table, after a failed direct attempt, and sent on by the
// relay to another instance; and the failures a player must hear about.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QWebSocket>
#include <QWebSocketServer>
#include <algorithm>
#include <memory>
#include <vector>

#include "fake_relay.h"
#include "local_club.h"
#include "net/peer_connection.h"
#include "net/relay_control.h"
#include "net/relay_link.h"
#include "qt_environment.h"

namespace {

using namespace quarnel;
using net::PeerConnection;
using net::PeerEvent;
using net::PeerEventKind;
using net::Way;
using quarnel::testing::FakeRelay;

constexpr int kBound = 10000;

QUrlQuery Query(std::initializer_list<std::pair<QString, QString>> items) {
  QUrlQuery q;
  for (const auto& [k, v] : items) q.addQueryItem(k, v);
  return q;
}

// Both ends shook hands; each sees the other's name and which way it goes.
void ExpectMet(PeerConnection& host, PeerConnection& guest, Way way) {
  ASSERT_TRUE(QTest::qWaitFor([&] { return host.Connected() && guest.Connected(); }, kBound));
  EXPECT_EQ(host.OpponentName(), "Gus");
  EXPECT_EQ(guest.OpponentName(), "Hal");
  EXPECT_EQ(host.Through(), way);
  EXPECT_EQ(guest.Through(), way);
}

// A chat line goes each way, unchanged.
void ExpectChatBothWays(PeerConnection& host, PeerConnection& guest) {
  QSignalSpy toHost(&host, &PeerConnection::EventReceived);
  QSignalSpy toGuest(&guest, &PeerConnection::EventReceived);
  guest.Send(net::ChatMessage("hello host"));
  host.Send(net::ChatMessage("hello guest"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return toHost.count() == 1 && toGuest.count() == 1; }, kBound));
  const auto atHost = toHost.at(0).at(0).value<PeerEvent>();
  const auto atGuest = toGuest.at(0).at(0).value<PeerEvent>();
  EXPECT_EQ(atHost.kind, PeerEventKind::Chat);
  EXPECT_EQ(atHost.text, "hello host");
  EXPECT_EQ(atGuest.text, "hello guest");
}

TEST(NetRelay, AGameCodeJoinsTwoCopiesThatPlayThroughTheClub) {
  FakeRelay relay;
  PeerConnection host, guest;
  QSignalSpy code(&host, &PeerConnection::RelayCode);
  ASSERT_TRUE(host.Listen(0, "Hal"));
  host.ListenRelay(relay.Url(), Query({{"host", "code"}}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return code.count() == 1; }, kBound));
  EXPECT_EQ(code.at(0).at(0).toString(), "4821093755612208");

  guest.ConnectRelay(relay.Url(), Query({{"code", "4821093755612208"}}), "Gus");
  ExpectMet(host, guest, Way::Club);
  ExpectChatBothWays(host, guest);

  // The host leaving is seen at the guest as on a direct connection.
  QSignalSpy gone(&guest, &PeerConnection::Disconnected);
  host.Close();
  EXPECT_TRUE(QTest::qWaitFor([&] { return gone.count() == 1; }, kBound));
}

TEST(NetRelay, WrongCodesAndAnAbsentRelayFailTheGuest) {
  FakeRelay relay;
  struct Case {
    const char* name;
    QUrl url;
  };
  QTcpServer nobody;  // a port that refuses: listening, then closed
  ASSERT_TRUE(nobody.listen(QHostAddress::LocalHost, 0));
  const quint16 closedPort = nobody.serverPort();
  nobody.close();
  const Case cases[] = {
      {"unknown code", relay.Url()},
      {"nothing listening", QUrl(QStringLiteral("ws://127.0.0.1:%1/relay").arg(closedPort))},
      {"not a relay address", QUrl(QStringLiteral("http://127.0.0.1:%1/relay").arg(closedPort))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PeerConnection guest;
    QSignalSpy failed(&guest, &PeerConnection::ConnectFailed);
    guest.ConnectRelay(c.url, Query({{"code", "9999000011112222"}}), "Gus");
    EXPECT_TRUE(QTest::qWaitFor([&] { return failed.count() == 1; }, kBound));
    EXPECT_FALSE(guest.Connected());
  }
}

TEST(NetRelay, ACodeIsUsedOnce) {
  FakeRelay relay;
  PeerConnection host, guest, third;
  QSignalSpy code(&host, &PeerConnection::RelayCode);
  ASSERT_TRUE(host.Listen(0, "Hal"));
  host.ListenRelay(relay.Url(), Query({{"host", "code"}}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return code.count() == 1; }, kBound));
  guest.ConnectRelay(relay.Url(), Query({{"code", "4821093755612208"}}), "Gus");
  ExpectMet(host, guest, Way::Club);
  QSignalSpy failed(&third, &PeerConnection::ConnectFailed);
  third.ConnectRelay(relay.Url(), Query({{"code", "4821093755612208"}}), "Tom");
  EXPECT_TRUE(QTest::qWaitFor([&] { return failed.count() == 1; }, kBound));
  EXPECT_TRUE(host.Connected());
}

TEST(NetRelay, ElsewhereIsFollowedOnceAndNotTwice) {
  FakeRelay first, second;
  // The code lives on the second instance; the first sends the guest on.
  first.elsewhere["code:4821093755612208"] = second.Url();
  PeerConnection host, guest;
  QSignalSpy code(&host, &PeerConnection::RelayCode);
  ASSERT_TRUE(host.Listen(0, "Hal"));
  host.ListenRelay(second.Url(), Query({{"host", "code"}}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return code.count() == 1; }, kBound));
  guest.ConnectRelay(first.Url(), Query({{"code", "4821093755612208"}}), "Gus");
  ExpectMet(host, guest, Way::Club);
  ExpectChatBothWays(host, guest);

  // Two instances sending each other on: the guest gives up after one hop.
  first.elsewhere["code:5555666677778888"] = second.Url();
  second.elsewhere["code:5555666677778888"] = first.Url();
  PeerConnection lost;
  QSignalSpy failed(&lost, &PeerConnection::ConnectFailed);
  const int before = first.Connections() + second.Connections();
  lost.ConnectRelay(first.Url(), Query({{"code", "5555666677778888"}}), "Tom");
  ASSERT_TRUE(QTest::qWaitFor([&] { return failed.count() == 1; }, kBound));
  EXPECT_EQ(first.Connections() + second.Connections() - before, 2);
}

TEST(NetRelay, ATableGuestFallsBackToTheRelayWhenTheAddressDoesNotAnswer) {
  FakeRelay relay;
  // An address that takes the connection and never answers the handshake.
  QTcpServer silent;
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
  PeerConnection host, guest;
  host.SetWorldTournament(1000);
  guest.SetWorldTournament(1100);
  QSignalSpy waiting(&host, &PeerConnection::RelayWaiting);
  ASSERT_TRUE(host.Listen(0, "Hal"));
  host.ListenRelay(relay.Url(), Query({{"host", "table"}, {"gid", "7"}, {"nick", "Hal"}, {"key", "k"}}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return waiting.count() == 1; }, kBound));

  guest.SetDirectTimeout(200);
  QSignalSpy failed(&guest, &PeerConnection::ConnectFailed);
  guest.ConnectOrRelay("127.0.0.1", silent.serverPort(), relay.Url(),
                       Query({{"gid", "7"}, {"table", "Hal"}, {"nick", "Gus"}, {"key", "g"}}), "Gus");
  ExpectMet(host, guest, Way::Club);
  EXPECT_EQ(failed.count(), 0);
  EXPECT_EQ(host.OpponentRating(), 1100);
  ExpectChatBothWays(host, guest);
}

TEST(NetRelay, ADirectConnectionWinsAndTheRelayIsLetGo) {
  FakeRelay relay;
  PeerConnection host, guest;
  QSignalSpy code(&host, &PeerConnection::RelayCode);
  ASSERT_TRUE(host.Listen(0, "Hal"));
  host.ListenRelay(relay.Url(), Query({{"host", "code"}}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return code.count() == 1; }, kBound));
  guest.ConnectOrRelay("127.0.0.1", host.Port(), relay.Url(), Query({{"code", "4821093755612208"}}), "Gus");
  ExpectMet(host, guest, Way::Direct);
  EXPECT_TRUE(QTest::qWaitFor([&] { return relay.HostsGone() == 1; }, kBound));
  EXPECT_EQ(relay.Paired(), 0);
}

TEST(NetRelay, BothWaysFailingFailsTheGuestOnce) {
  FakeRelay relay;
  QTcpServer nobody;
  ASSERT_TRUE(nobody.listen(QHostAddress::LocalHost, 0));
  const quint16 closedPort = nobody.serverPort();
  nobody.close();
  PeerConnection guest;
  guest.SetDirectTimeout(200);
  QSignalSpy failed(&guest, &PeerConnection::ConnectFailed);
  guest.ConnectOrRelay("127.0.0.1", closedPort, relay.Url(),
                       Query({{"gid", "7"}, {"table", "Nobody"}, {"nick", "Gus"}, {"key", "g"}}), "Gus");
  ASSERT_TRUE(QTest::qWaitFor([&] { return failed.count() >= 1; }, kBound));
  EXPECT_EQ(relay.Connections(), 1);  // the relay was tried after the address
  EXPECT_EQ(failed.count(), 1);
}

// The club service itself pairs two copies by the code it gave, and a
// code is good for one game.
TEST(NetRelay, TheClubServiceRelaysAGameByCode) {
  quarnel::testing::LocalClub service;
  ASSERT_TRUE(service.Listening()) << service.Error();
  const QUrl relay(QStringLiteral("ws://127.0.0.1:%1/relay").arg(service.Port()));
  PeerConnection host, guest, late;
  QSignalSpy code(&host, &PeerConnection::RelayCode);
  ASSERT_TRUE(host.Listen(0, "Hal"));
  host.ListenRelay(relay, Query({{"host", "code"}}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return code.count() == 1; }, kBound));
  const QString given = code.at(0).at(0).toString();
  EXPECT_EQ(given.size(), 16);
  guest.ConnectRelay(relay, Query({{"code", given}}), "Gus");
  ExpectMet(host, guest, Way::Club);
  ExpectChatBothWays(host, guest);
  QSignalSpy refused(&late, &PeerConnection::ConnectFailed);
  late.ConnectRelay(relay, Query({{"code", given}}), "Tom");
  EXPECT_TRUE(QTest::qWaitFor([&] { return refused.count() == 1; }, kBound));
  EXPECT_TRUE(host.Connected() && guest.Connected());
}

TEST(NetRelayControl, OnlyTheFourLinesAreRead) {
  using Kind = net::RelayControl::Kind;
  struct Case {
    std::string line;
    Kind kind;
    std::string value;
  };
  const Case cases[] = {
      {"CODE 0429170000000001", Kind::Code, "0429170000000001"},
      {"WAITING", Kind::Waiting, ""},
      {"PAIRED", Kind::Paired, ""},
      {"ELSEWHERE wss://b.example.org:8443/relay", Kind::Elsewhere, "wss://b.example.org:8443/relay"},
      {"ELSEWHERE ws://10.0.0.2:8080/relay", Kind::Elsewhere, "ws://10.0.0.2:8080/relay"},
      {"CODE 123456", Kind::Invalid, ""},  // the short codes of old are no more
      {"CODE 123456789012345", Kind::Invalid, ""},
      {"CODE 12345678901234567", Kind::Invalid, ""},
      {"CODE 123456789012345a", Kind::Invalid, ""},
      {"CODE 1234 5678 9012 3456", Kind::Invalid, ""},
      {"code 1234567890123456", Kind::Invalid, ""},
      {"WAITING ", Kind::Invalid, ""},
      {"PAIRED\r", Kind::Invalid, ""},
      {"ELSEWHERE http://b.example.org/relay", Kind::Invalid, ""},
      {"ELSEWHERE ws://b.example.org/relay?code=1", Kind::Invalid, ""},
      {"ELSEWHERE ws://b.example.org/re lay", Kind::Invalid, ""},
      {"ELSEWHERE ws://", Kind::Invalid, ""},
      {"ELSEWHERE ws://" + std::string(600, 'a'), Kind::Invalid, ""},
      {"", Kind::Invalid, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line.substr(0, 60));
    const net::RelayControl control = net::ReadRelayControl(c.line);
    EXPECT_EQ(control.kind, c.kind);
    EXPECT_EQ(c.kind == Kind::Code ? control.code : control.url, c.value);
  }
}

// A hostile relay: bytes before pairing, unknown lines, a downgrade from
// wss, a flood after pairing.
TEST(NetRelay, ALinkRefusesWhatTheRelayMustNotSend) {
  QWebSocketServer server(QStringLiteral("hostile"), QWebSocketServer::NonSecureMode);
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
  const QUrl url(QStringLiteral("ws://127.0.0.1:%1/relay").arg(server.serverPort()));
  struct Case {
    const char* name;
    std::function<void(QWebSocket*)> speak;
  };
  const Case cases[] = {
      {"bytes before pairing", [](QWebSocket* s) { s->sendBinaryMessage("nuv"); }},
      {"unknown line", [](QWebSocket* s) { s->sendTextMessage("HELLO"); }},
      {"a code of five digits", [](QWebSocket* s) { s->sendTextMessage("CODE 12345"); }},
      {"an overlong line", [](QWebSocket* s) { s->sendTextMessage("WAITING" + QString(600, ' ')); }},
      {"elsewhere to http", [](QWebSocket* s) { s->sendTextMessage("ELSEWHERE http://example.org/relay"); }},
      // Only the club's relay is followed: the query carries the tournament
      // nick and key.
      {"elsewhere to another path",
       [](QWebSocket* s) {
         s->sendTextMessage("ELSEWHERE ws://127.0.0.1:" + QString::number(s->localPort()) + "/admin");
       }},
      {"elsewhere to another host", [](QWebSocket* s) { s->sendTextMessage("ELSEWHERE ws://127.0.0.3/relay"); }},
      {"elsewhere to another scheme", [](QWebSocket* s) { s->sendTextMessage("ELSEWHERE wss://127.0.0.1/relay"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto conn = QObject::connect(&server, &QWebSocketServer::newConnection, &server, [&] {
      QWebSocket* s = server.nextPendingConnection();
      s->setParent(&server);
      c.speak(s);
    });
    net::RelayLink link;
    QSignalSpy failed(&link, &net::RelayLink::Failed);
    QSignalSpy code(&link, &net::RelayLink::CodeGiven);
    link.Open(url, Query({{"host", "code"}}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return failed.count() == 1; }, kBound));
    EXPECT_EQ(code.count(), 0);
    QObject::disconnect(conn);
  }

  // After pairing, more than may wait ends the game as flooded.
  auto conn = QObject::connect(&server, &QWebSocketServer::newConnection, &server, [&] {
    QWebSocket* s = server.nextPendingConnection();
    s->setParent(&server);
    s->sendTextMessage("PAIRED");
    const QByteArray chunk(32 * 1024, 'x');
    for (int i = 0; i < 4; ++i) s->sendBinaryMessage(chunk);
  });
  PeerConnection guest;
  QSignalSpy failed(&guest, &PeerConnection::ConnectFailed);
  guest.ConnectRelay(url, Query({{"code", "4821093755612208"}}), "Gus");
  EXPECT_TRUE(QTest::qWaitFor([&] { return failed.count() == 1; }, kBound));
  EXPECT_FALSE(guest.Connected());
  QObject::disconnect(conn);
}

// Which ELSEWHERE addresses a link follows: the club's relay only, on the
// relay's own host, a host named as the club's, or a sibling in their domain.
TEST(NetRelay, AnElsewhereIsFollowedOnlyToTheClubsRelay) {
  const QUrl asked(QStringLiteral("wss://club1.example.org/relay"));
  const QStringList club{QStringLiteral("directory.example.org")};
  const std::pair<const char*, bool> cases[] = {
      {"wss://club2.example.org/relay", true},
      {"wss://club1.example.org:8443/relay", true},
      {"wss://CLUB2.Example.org/relay", true},
      {"wss://club2.example.org/relay/", false},
      {"wss://club2.example.org/other", false},
      {"ws://club2.example.org/relay", false},
      {"wss://example.org.evil.net/relay", false},
      {"wss://evil.net/relay", false},
      {"wss://127.0.0.1/relay", false},
      {"wss://10.0.0.2/relay", false},
      {"wss://user@club2.example.org/relay", false},
      {"wss://club2.example.org/relay?x=1", false},
  };
  for (const auto& [there, followed] : cases) {
    EXPECT_EQ(net::RelayLink::IsClubRelay(QUrl(QString::fromLatin1(there)), asked, club), followed) << there;
  }
  // A club on an address: the same address only, on any port.
  const QUrl local(QStringLiteral("ws://127.0.0.1:8080/relay"));
  EXPECT_TRUE(net::RelayLink::IsClubRelay(QUrl(QStringLiteral("ws://127.0.0.1:8081/relay")), local, {}));
  EXPECT_FALSE(net::RelayLink::IsClubRelay(QUrl(QStringLiteral("ws://127.0.0.2:8081/relay")), local, {}));
}

// A waiting host whose code the relay let go (it restarted, or the wait ran
// out) gets a new one by itself, and a guest with the new code gets in.
TEST(NetRelay, AHostWhoseCodeWasLostGetsANewOneByItself) {
  FakeRelay relay;
  PeerConnection host, guest;
  QSignalSpy code(&host, &PeerConnection::RelayCode);
  QSignalSpy lost(&host, &PeerConnection::RelayFailed);
  ASSERT_TRUE(host.Listen(0, "Hal"));
  host.ListenRelay(relay.Url(), Query({{"host", "code"}}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return code.count() == 1; }, kBound));
  relay.nextCode = QStringLiteral("1111222233334444");
  relay.DropWaiting();
  ASSERT_TRUE(QTest::qWaitFor([&] { return lost.count() == 1; }, kBound));
  ASSERT_TRUE(QTest::qWaitFor([&] { return code.count() == 2; }, kBound));
  EXPECT_EQ(code.at(1).at(0).toString(), "1111222233334444");
  guest.ConnectRelay(relay.Url(), Query({{"code", "1111222233334444"}}), "Gus");
  ExpectMet(host, guest, Way::Club);
}

// A raw connection to a waiting host that says what it is told to, or
// nothing, and notices when the host closes it.
struct Stranger {
  explicit Stranger(quint16 port, QByteArray says) {
    socket.connectToHost(QHostAddress::LocalHost, port);
    EXPECT_TRUE(socket.waitForConnected(kBound));
    if (!says.isEmpty()) socket.write(says);
    QObject::connect(&socket, &QTcpSocket::disconnected, [this] { closed = true; });
  }
  QTcpSocket socket;
  bool closed = false;
};

// A table's address is public: while strangers knock (silent, sending
// noise, dripping a request that never completes, another game's request,
// and more than the handshakes allowed at once), the real guest gets in as
// soon as it asks, long before any stranger's deadline would free the
// door; every stranger is closed, those that sent something else at once.
TEST(WaitingHost, StrangersNeverKeepTheRealGuestOut) {
  PeerConnection host;
  host.SetGuestHandshakeTimeout(600'000);  // no deadline helps here
  ASSERT_TRUE(host.Listen(0, "Hal"));
  std::vector<std::unique_ptr<Stranger>> strangers;
  const auto add = [&](QByteArray says) {
    strangers.push_back(std::make_unique<Stranger>(host.Port(), std::move(says)));
    return strangers.back().get();
  };
  Stranger* drip = add("nuv23");
  Stranger* noise = add("GET / HTTP/1.1\r\nHost: x\r\n\r\n");
  Stranger* otherGame = add("nuv9915connect1Eve");
  constexpr int kSilent = PeerConnection::kMaxGuestHandshakes + 4;
  for (int i = 0; i < kSilent; ++i) add({});
  const auto closed = [&] {
    return std::count_if(strangers.begin(), strangers.end(), [](const auto& s) { return s->closed; });
  };
  // The two that sent something else go at once; of the rest, only the
  // newest few stay in their handshake.
  const long holding = static_cast<long>(strangers.size()) - 2;
  const long evicted = holding - PeerConnection::kMaxGuestHandshakes;
  ASSERT_TRUE(QTest::qWaitFor([&] { return closed() >= 2 + evicted; }, kBound));
  EXPECT_TRUE(noise->closed);
  EXPECT_TRUE(otherGame->closed);
  EXPECT_TRUE(drip->closed);     // the oldest gave way
  drip->socket.write("15conn");  // too late: nobody reads it
  PeerConnection guest;
  QSignalSpy failed(&guest, &PeerConnection::ConnectFailed);
  guest.Connect("127.0.0.1", host.Port(), "Gus");
  ExpectMet(host, guest, Way::Direct);
  EXPECT_EQ(failed.count(), 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return closed() == static_cast<long>(strangers.size()); }, kBound));
  ExpectChatBothWays(host, guest);
}

// Each stranger is closed on its own: at once when what it sent cannot
// begin a request, at its deadline when it sends nothing or too slowly.
TEST(WaitingHost, AGuestThatFailsTheHandshakeIsClosed) {
  struct Case {
    const char* name;
    QByteArray says;
    bool atOnce;
  };
  for (const Case& c : {Case{"silent", {}, false}, Case{"a request dripping", "nuv2", false},
                        Case{"noise", QByteArray(3000, 'x'), true}, Case{"another game", "nuv9915connect1Eve", true},
                        Case{"a control byte", QByteArray("\x00\x01\x02", 3), true}}) {
    SCOPED_TRACE(c.name);
    PeerConnection host;
    QSignalSpy ready(&host, &PeerConnection::HandshakeDone);
    host.SetGuestHandshakeTimeout(c.atOnce ? 600'000 : 300);
    ASSERT_TRUE(host.Listen(0, "Hal"));
    Stranger stranger(host.Port(), c.says);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stranger.closed; }, kBound));
    EXPECT_EQ(ready.count(), 0);
    // The door is open again.
    PeerConnection guest;
    guest.Connect("127.0.0.1", host.Port(), "Gus");
    ExpectMet(host, guest, Way::Direct);
  }
}

// A stranger through the relay is closed like one at the address, and the
// host waits at the relay again by itself; a stranger at the address
// meanwhile does not keep the relay's real guest out.
TEST(WaitingHost, TheRelaysGuestIsNotHeldUpAndAFalseOneFreesTheCode) {
  FakeRelay relay;
  PeerConnection host;
  host.SetGuestHandshakeTimeout(600'000);
  QSignalSpy code(&host, &PeerConnection::RelayCode);
  ASSERT_TRUE(host.Listen(0, "Hal"));
  host.ListenRelay(relay.Url(), Query({{"host", "code"}}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return code.count() == 1; }, kBound));
  Stranger silent(host.Port(), {});
  QWebSocket falseGuest;
  QSignalSpy paired(&falseGuest, &QWebSocket::textMessageReceived);
  falseGuest.open(QUrl(relay.Url().toString() + "?code=4821093755612208"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return paired.count() == 1; }, kBound));
  falseGuest.sendBinaryMessage(QByteArray("HELLO?"));
  relay.nextCode = QStringLiteral("5555666677778888");
  ASSERT_TRUE(QTest::qWaitFor([&] { return code.count() == 2; }, kBound));
  EXPECT_EQ(code.at(1).at(0).toString(), "5555666677778888");
  PeerConnection guest;
  guest.ConnectRelay(relay.Url(), Query({{"code", "5555666677778888"}}), "Gus");
  ExpectMet(host, guest, Way::Club);
  EXPECT_TRUE(QTest::qWaitFor([&] { return silent.closed; }, kBound));
}

}  // namespace
