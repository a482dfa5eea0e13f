// SPDX-License-Identifier: GPL-3.0-or-later
// The outside address as the club service echoes it: a good answer is
// shown, anything else (garbage, too long, no answer in time) is the empty
// text; and the relay's address is the service's own.
#include <gtest/gtest.h>

#include <QTest>
#include <optional>

#include "canned_http.h"
#include "club/club_client.h"
#include "club_endpoints.h"
#include "local_club.h"
#include "qt_environment.h"

namespace {

using namespace quarnel;

TEST(OutsideAddress, TheEchoIsCheckedBeforeItIsShown) {
  struct Case {
    const char* name;
    QByteArray body;
    bool silent;
    QString shown;
  };
  const Case cases[] = {
      {"an address", "203.0.113.7", false, "203.0.113.7"},
      {"with a line end", "203.0.113.7\r\n", false, "203.0.113.7"},
      {"garbage", "<html>hello</html>", false, ""},
      {"an IPv6 address", "2001:db8::1", false, ""},
      {"a group too large", "203.0.113.700", false, ""},
      {"too long", QByteArray(40, ' ') + "10.0.0.1", false, ""},
      {"nothing", "", false, ""},
      {"no answer", "", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    quarnel::testing::CannedHttp service;
    service.body = c.body;
    service.silent = c.silent;
    club::ClubClient client(club::EndpointsFor(service.Port()));
    std::optional<QString> shown;
    client.FetchOutsideAddress([&](QString address) { shown = address; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.has_value(); }, club::ClubClient::kOutsideAddressTimeoutMs + 5000));
    EXPECT_EQ(*shown, c.shown);
    ASSERT_EQ(service.paths.size(), 1);
    EXPECT_EQ(service.paths[0], "/ip");
  }
}

// The club service's own echo answers the address it sees: here the loopback.
TEST(OutsideAddress, TheClubServiceEchoesTheCallersAddress) {
  quarnel::testing::LocalClub service;
  ASSERT_TRUE(service.Listening()) << service.Error();
  club::ClubClient client(club::EndpointsFor(service.Port()));
  std::optional<QString> shown;
  client.FetchOutsideAddress([&](QString address) { shown = address; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown.has_value(); }, club::ClubClient::kOutsideAddressTimeoutMs + 5000));
  EXPECT_EQ(*shown, "127.0.0.1");
}

TEST(OutsideAddress, TheRelayIsAtTheServicesOwnAddress) {
  club::ClubClient client(club::EndpointsFor(4321));
  EXPECT_EQ(client.ServiceUrl("/relay", true).toString(), "ws://127.0.0.1:4321/relay");
  EXPECT_EQ(client.ServiceUrl("/ip").toString(), "http://127.0.0.1:4321/ip");
  club::Endpoints none;
  EXPECT_FALSE(club::ClubClient(none).ServiceUrl("/relay", true).isValid());
}

}  // namespace
