// SPDX-License-Identifier: GPL-3.0-or-later
// The rendezvous's ways to meet and its time limits, on a fake clock: a
// host by code or table, a guest by address, code, table or invite link,
// the relay after an address that does not answer, and a join that gives up.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include "club_wire/invite_link.h"
#include "fake_alarm_clock.h"
#include "fake_relay.h"
#include "net/peer_connection.h"
#include "net/relay_link.h"
#include "net/rendezvous.h"
#include "qt_environment.h"

namespace {

using namespace quarnel;
using net::PeerConnection;
using net::Rendezvous;
using State = net::Rendezvous::State;
using quarnel::testing::FakeAlarmClock;
using quarnel::testing::FakeRelay;

constexpr int kBound = 10000;

// One copy of the program: its connection and the rendezvous over it.
struct Copy {
  explicit Copy(FakeAlarmClock& clock, const QUrl& relay = QUrl()) : rendezvous(connection, clock) {
    rendezvous.SetRelay(relay);
  }
  PeerConnection connection;
  Rendezvous rendezvous;
};

// A port where nothing listens any more.
quint16 ClosedPort() {
  QTcpServer nobody;
  nobody.listen(QHostAddress::LocalHost, 0);
  return nobody.serverPort();
}

void ExpectMet(Copy& host, Copy& guest, net::Way way) {
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return host.rendezvous.CurrentState() == State::Met && guest.rendezvous.CurrentState() == State::Met; },
      kBound));
  EXPECT_EQ(host.connection.OpponentName(), "Gus");
  EXPECT_EQ(guest.connection.OpponentName(), "Hal");
  EXPECT_EQ(guest.connection.Through(), way);
  EXPECT_EQ(host.connection.Through(), way);
}

// The host's code comes from the relay; a guest meets it by the code, or by
// the invite link that carries it.
TEST(Rendezvous, AGuestMeetsAHostByCodeOrLink) {
  for (const bool byLink : {false, true}) {
    SCOPED_TRACE(byLink ? "link" : "code");
    FakeRelay relay;
    FakeAlarmClock clock;
    Copy host(clock, relay.Url()), guest(clock, relay.Url());
    QSignalSpy code(&host.rendezvous, &Rendezvous::CodeChanged);
    ASSERT_EQ(host.rendezvous.HostGame(0, "Hal"), Rendezvous::HostResult::Listening);
    EXPECT_EQ(host.rendezvous.CurrentState(), State::Hosting);
    ASSERT_TRUE(QTest::qWaitFor([&] { return code.count() == 1; }, kBound));
    EXPECT_EQ(host.rendezvous.Code(), "4821093755612208");
    if (byLink) {
      const auto link = club::ReadInviteLink("quarnel+http://127.0.0.1/play/4821%200937%205561%202208");
      ASSERT_TRUE(link.link);
      guest.rendezvous.JoinLink(*link.link, "Gus");
    } else {
      guest.rendezvous.JoinCode(host.rendezvous.Code(), "Gus");
    }
    EXPECT_EQ(guest.rendezvous.CurrentState(), State::Relay);
    ExpectMet(host, guest, net::Way::Club);
    EXPECT_TRUE(host.rendezvous.Code().isEmpty());
    // Meeting ends the join's time limit: the clock moving on changes nothing.
    clock.Advance(Rendezvous::kJoinLimitMs * 2);
    EXPECT_EQ(guest.rendezvous.CurrentState(), State::Met);
    EXPECT_TRUE(guest.connection.Connected());
  }
}

// A table's address that takes the connection and never answers keeps the
// guest exactly the direct time, then the relay brings it to the host.
TEST(Rendezvous, AnAddressThatDoesNotAnswerGivesWayToTheRelayOnTime) {
  FakeRelay relay;
  FakeAlarmClock clock;
  QTcpServer silent;
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
  Copy host(clock, relay.Url()), guest(clock, relay.Url());
  QSignalSpy holds(&host.rendezvous, &Rendezvous::RelayHoldChanged);
  ASSERT_EQ(host.rendezvous.HostTable(0, "Hal", 7, "Hal", "k"), Rendezvous::HostResult::Listening);
  ASSERT_TRUE(QTest::qWaitFor([&] { return host.rendezvous.RelayHolds(); }, kBound));
  ASSERT_EQ(holds.count(), 1);

  guest.rendezvous.JoinTable("127.0.0.1", silent.serverPort(), net::RelayLink::GuestAtTable(7, "Hal", "Gus", "g"),
                             "Gus");
  ASSERT_TRUE(QTest::qWaitFor([&] { return silent.hasPendingConnections(); }, kBound));
  clock.Advance(guest.connection.DirectTimeout() - 1);
  QTest::qWait(50);
  EXPECT_EQ(guest.rendezvous.CurrentState(), State::Direct);
  EXPECT_EQ(relay.Connections(), 1) << "only the host is at the relay before the direct time is up";
  clock.Advance(1);
  EXPECT_EQ(guest.rendezvous.CurrentState(), State::Relay);
  ExpectMet(host, guest, net::Way::Club);
}

// A refused address needs no waiting: the relay is tried at once; an address
// that answers meets directly and the relay is not asked.
TEST(Rendezvous, ARefusedAddressGoesToTheRelayAtOnceAndAGoodOneMeetsDirectly) {
  for (const bool refused : {true, false}) {
    SCOPED_TRACE(refused ? "refused" : "answers");
    FakeRelay relay;
    FakeAlarmClock clock;
    Copy host(clock, relay.Url()), guest(clock, relay.Url());
    ASSERT_EQ(host.rendezvous.HostTable(0, "Hal", 7, "Hal", "k"), Rendezvous::HostResult::Listening);
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.rendezvous.RelayHolds(); }, kBound));
    const quint16 port = refused ? ClosedPort() : host.connection.Port();
    guest.rendezvous.JoinTable("127.0.0.1", port, net::RelayLink::GuestAtTable(7, "Hal", "Gus", "g"), "Gus");
    ExpectMet(host, guest, refused ? net::Way::Club : net::Way::Direct);
    EXPECT_EQ(relay.Paired(), refused ? 1 : 0);
  }
}

// Joins that never meet end when the whole limit is up, not before, and
// the connection is closed; joins that cannot start fail at once.
TEST(Rendezvous, AJoinThatNeverMeetsFailsWhenItsTimeIsUp) {
  // A relay that takes the connection and never answers the WebSocket's opening.
  QTcpServer mute;
  ASSERT_TRUE(mute.listen(QHostAddress::LocalHost, 0));
  const QUrl muteRelay(QStringLiteral("ws://127.0.0.1:%1/relay").arg(mute.serverPort()));
  struct Case {
    const char* what;
    std::function<void(Rendezvous&)> join;
  };
  const std::vector<Case> cases = {
      {"address", [&](Rendezvous& r) { r.JoinAddress("127.0.0.1", mute.serverPort(), "Gus"); }},
      {"code", [&](Rendezvous& r) { r.JoinCode("4821093755612208", "Gus"); }},
      {"table, both ways mute",
       [&](Rendezvous& r) {
         r.JoinTable("127.0.0.1", mute.serverPort(), net::RelayLink::GuestAtTable(7, "Hal", "Gus", "g"), "Gus");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeAlarmClock clock;
    Copy guest(clock, muteRelay);
    QSignalSpy failed(&guest.rendezvous, &Rendezvous::Failed);
    c.join(guest.rendezvous);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mute.hasPendingConnections(); }, kBound));
    clock.Advance(Rendezvous::kJoinLimitMs - 1);
    QTest::qWait(50);
    EXPECT_EQ(failed.count(), 0);
    EXPECT_NE(guest.rendezvous.CurrentState(), State::Failed);
    clock.Advance(1);
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(guest.rendezvous.CurrentState(), State::Failed);
    EXPECT_EQ(clock.Armed(), 0);
    while (QTcpSocket* s = mute.nextPendingConnection()) delete s;
  }

  // No relay: a code cannot be joined, and says so without waiting.
  FakeAlarmClock clock;
  Copy guest(clock);
  QSignalSpy failed(&guest.rendezvous, &Rendezvous::Failed);
  guest.rendezvous.JoinCode("4821093755612208", "Gus");
  EXPECT_EQ(failed.count(), 1);
  EXPECT_EQ(guest.rendezvous.CurrentState(), State::Failed);
}

// Stopping ends the wait and the join's limit; a late failure of the
// stopped attempt is not told as the next one's.
TEST(Rendezvous, StoppingEndsTheWaitAndItsLimits) {
  FakeAlarmClock clock;
  Copy guest(clock);
  QSignalSpy failed(&guest.rendezvous, &Rendezvous::Failed);
  guest.rendezvous.JoinAddress("127.0.0.1", ClosedPort(), "Gus");
  guest.rendezvous.Stop();
  EXPECT_EQ(guest.rendezvous.CurrentState(), State::Idle);
  EXPECT_EQ(clock.Armed(), 0);
  QTest::qWait(200);
  clock.Advance(Rendezvous::kJoinLimitMs);
  EXPECT_EQ(failed.count(), 0);
  EXPECT_EQ(guest.rendezvous.CurrentState(), State::Idle);

  // A host that cannot have its port says why and is not hosting.
  QTcpServer taken;
  ASSERT_TRUE(taken.listen(QHostAddress::Any, 0));
  Copy host(clock);
  EXPECT_EQ(host.rendezvous.HostGame(taken.serverPort(), "Hal"), Rendezvous::HostResult::PortInUse);
  EXPECT_EQ(host.rendezvous.CurrentState(), State::Idle);
}

}  // namespace
