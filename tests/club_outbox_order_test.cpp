// SPDX-License-Identifier: GPL-3.0-or-later
// The outbox against a club that misbehaves on purpose: it answers late,
// out of order, with errors, with another server's page, twice or never.
// Whatever it does, each kind has one request on the wire, the oldest
// first; an entry leaves only on an answer that settles it; and the
// statistics never push a result out.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <map>
#include <string>
#include <vector>

#include "club/club_client.h"
#include "club/outbox.h"
#include "club/outbox_sender.h"
#include "club_endpoints.h"
#include "scripted_club.h"
#include "temp_dir.h"

namespace quarnel::club {
namespace {

using quarnel::testing::ScriptedClub;
using quarnel::testing::TempDir;

constexpr int kGame = 23;

template <typename Condition>
bool WaitFor(Condition condition, int ms = 20000) {
  QDeadlineTimer deadline(ms);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

// Lets the event loop run a while without waiting for anything: only to
// show that something does NOT happen (a second request, a resend).
void Settle(int ms = 150) {
  QDeadlineTimer deadline(ms);
  while (!deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

std::string Field(const std::string& body, const std::string& name) {
  const std::string key = name + "=";
  std::size_t at = body.rfind("&" + key) != std::string::npos ? body.rfind("&" + key) + 1 : std::string::npos;
  if (body.rfind(key, 0) == 0) at = 0;
  if (at == std::string::npos) return {};
  const auto from = at + key.size();
  return body.substr(from, body.find('&', from) - from);
}

TNuvTour Eve(int rating) {
  TNuvTour t = PresetTour(kGame);
  t.Nick = "Eve";
  t.Key = std::string(30, 'K');
  t.Rating = rating;
  t.Sessions = 1;
  t.Date2 = "01.02.2024";
  return t;
}

class OutboxOrder : public ::testing::Test {
 protected:
  OutboxOrder() : m_client(EndpointsFor(m_club.Port())) {}

  TempDir m_dir;
  ScriptedClub m_club;
  ClubClient m_client;
};

// Ten waiting results of one kind: ten requests, one at a time, oldest
// first, however the club delays them; the other kinds go beside them.
TEST_F(OutboxOrder, OneRequestPerKindOnTheWireOldestFirst) {
  Outbox outbox(m_client, m_dir.File(kOutboxFileName));
  std::vector<std::string> ids;
  for (int k = 0; k < 10; ++k) {
    std::string kept;
    SendResult(m_client, &outbox, OutboxKind::TourResult, TourReportResultRequest(Eve(1000 + k)), kept, {});
    ids.push_back(kept);
  }
  std::string topTen;
  SendResult(m_client, &outbox, OutboxKind::TopTenEntry, WriteRecordRequest(kGame + 300, PresetRecord(kGame + 300)),
             topTen, {});
  ASSERT_EQ(outbox.Waiting(), 11);
  std::vector<std::string> order;
  for (int k = 0; k < 10; ++k) {
    // Exactly one tournament result is on the wire: the oldest waiting one.
    ASSERT_TRUE(WaitFor([&] {
      int open = 0;
      for (const auto& r : m_club.requests) open += !r.answered && r.path == "/stats";
      return open == 1;
    }));
    Settle(50);
    std::size_t held = 0;
    int open = 0;
    for (std::size_t i = 0; i < m_club.requests.size(); ++i) {
      if (m_club.requests[i].answered || m_club.requests[i].path != "/stats") continue;
      ++open;
      held = i;
    }
    ASSERT_EQ(open, 1) << "two results of one kind on the wire at once";
    order.push_back(Field(m_club.requests[held].body, "resultid"));
    // The Top Ten entry went beside them and is answered last of all.
    m_club.Answer(held, 200, "$ ok#");
  }
  EXPECT_EQ(order, ids);
  ASSERT_TRUE(WaitFor([&] { return outbox.Waiting() == 1; }));
  int topTenSent = 0;
  for (std::size_t i = 0; i < m_club.requests.size(); ++i) {
    if (m_club.requests[i].path != "/records") continue;
    ++topTenSent;
    m_club.Answer(i, 200, "$4#");
  }
  EXPECT_EQ(topTenSent, 1);
  ASSERT_TRUE(WaitFor([&] { return outbox.Waiting() == 0; }));
  // Eleven results, eleven requests: nothing went twice.
  EXPECT_EQ(m_club.requests.size(), 11u);
}

// Answers that do not settle: none at all, a server error, another server's
// page. The entry stays. With no answer it goes again (the same id) as soon
// as the service answers anything; after another server's page its kind
// rests until the next steady try, so that server's answers bring no storm
// of requests. The try that gets the club's answer settles it.
TEST_F(OutboxOrder, AnAnswerThatDoesNotSettleLeavesTheResultWaiting) {
  struct Case {
    const char* what;
    int status;
    std::string body;
    bool drop;
    int triesOnOtherAnswers;
  } cases[] = {
      {"the connection dropped", 0, "", true, 1},
      {"a server error", 500, "", false, 1},
      {"not found", 404, "Not Found", false, 1},
      {"a page of another server", 200, "<html><body>Welcome to nginx!</body></html>", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_club.requests.clear();
    TempDir dir;
    Outbox outbox(m_client, dir.File(kOutboxFileName));
    outbox.SetRetryInterval(60 * 60 * 1000);  // the steady try is the test's to make
    m_club.policy = [&c](const ScriptedClub::Request&) {
      return ScriptedClub::Decision{c.drop ? ScriptedClub::Action::Drop : ScriptedClub::Action::Answer, c.status,
                                    c.body};
    };
    std::optional<bool> first;
    std::string kept;
    SendResult(m_client, &outbox, OutboxKind::TourResult, TourReportResultRequest(Eve(1015)), kept,
               [&](bool accepted, const auto&) { first = accepted; });
    ASSERT_TRUE(WaitFor([&] { return first.has_value(); }));
    // (A dropped connection is tried once more by the network layer itself.)
    const auto tries = [&] {
      int n = 0;
      for (const auto& r : m_club.requests) n += !Field(r.body, "resultid").empty();
      return n;
    };
    const int triesBefore = tries();
    EXPECT_FALSE(*first);
    EXPECT_EQ(outbox.Waiting(), 1);
    EXPECT_TRUE(outbox.IsWaiting(kept));
    // Other answers of the club (here to a statistics read): the result goes
    // again at most once (that try is held), or not at all after a page of
    // another server.
    m_club.policy = [](const ScriptedClub::Request& r) {
      if (Field(r.body, "resultid").empty()) return ScriptedClub::Decision{ScriptedClub::Action::Answer, 200, "$1 2#"};
      return ScriptedClub::Decision{};
    };
    for (int k = 0; k < 3; ++k) {
      bool read = false;
      m_client.ReadStats(kGame, [&](auto) { read = true; });
      ASSERT_TRUE(WaitFor([&] { return read; }));
    }
    Settle();
    EXPECT_EQ(tries() - triesBefore, c.triesOnOtherAnswers);
    // Every try carried the same id; the club's answer to the try on the
    // wire (or to the next steady try) takes the result out.
    m_club.policy = [](const ScriptedClub::Request&) {
      return ScriptedClub::Decision{ScriptedClub::Action::Answer, 200, "$ ok#"};
    };
    for (std::size_t i = 0; i < m_club.requests.size(); ++i) {
      if (Field(m_club.requests[i].body, "resultid").empty()) continue;
      EXPECT_EQ(Field(m_club.requests[i].body, "resultid"), kept);
      if (!m_club.requests[i].answered) m_club.Answer(i, 200, "$ ok#");
    }
    outbox.SendWaiting();
    ASSERT_TRUE(WaitFor([&] { return outbox.Waiting() == 0; }));
    m_club.policy = [](const ScriptedClub::Request&) { return ScriptedClub::Decision{}; };
  }
}

// A late answer: the steady try comes while the result is still on the
// wire, and sends nothing more; the late answer settles it.
TEST_F(OutboxOrder, ALateAnswerIsWaitedForNotOvertaken) {
  Outbox outbox(m_client, m_dir.File(kOutboxFileName));
  outbox.SetRetryInterval(20);
  std::string first, second;
  SendResult(m_client, &outbox, OutboxKind::TourResult, TourReportResultRequest(Eve(985)), first, {});
  SendResult(m_client, &outbox, OutboxKind::TourResult, TourReportResultRequest(Eve(1015)), second, {});
  ASSERT_TRUE(WaitFor([&] { return m_club.requests.size() == 1; }));
  Settle(200);  // ten steady tries go by
  ASSERT_EQ(m_club.requests.size(), 1u);
  m_club.Answer(0, 200, "$ ok#");
  ASSERT_TRUE(WaitFor([&] { return m_club.requests.size() == 2; }));
  EXPECT_EQ(Field(m_club.requests[0].body, "resultid"), first);
  EXPECT_EQ(Field(m_club.requests[1].body, "resultid"), second);
  EXPECT_EQ(Field(m_club.requests[1].body, "rating"), "1015");
  m_club.Answer(1, 200, "$ ok#");
  ASSERT_TRUE(WaitFor([&] { return outbox.Waiting() == 0; }));
}

// The club refuses a result in its own words: a repeat would be refused
// again, so the entry leaves, and the player hears of it with the day it
// was kept.
TEST_F(OutboxOrder, AClubRefusalSettlesTheResultAndIsTold) {
  Outbox outbox(m_client, m_dir.File(kOutboxFileName));
  std::vector<std::pair<OutboxKind, std::int64_t>> refused;
  QObject::connect(&outbox, &Outbox::Refused,
                   [&](OutboxKind kind, std::int64_t at) { refused.emplace_back(kind, at); });
  m_club.policy = [](const ScriptedClub::Request&) {
    return ScriptedClub::Decision{ScriptedClub::Action::Answer, 200, "refused"};
  };
  const std::int64_t before = QDateTime::currentSecsSinceEpoch();
  std::string kept;
  TNuvGame g;
  g.Kon = 1, g.Win = 1, g.Sco = 1, g.KonL = 1, g.WinL = 1, g.ScoL = 1, g.Rating = 1.001;
  SendResult(m_client, &outbox, OutboxKind::GameRecord,
             WriteGameRecordRequest("Ann", "secret12", g, RatedGameMark{std::string(32, 'f'), false}), kept, {});
  ASSERT_TRUE(WaitFor([&] { return outbox.Waiting() == 0; }));
  ASSERT_EQ(refused.size(), 1);
  EXPECT_EQ(refused[0].first, OutboxKind::GameRecord);
  EXPECT_GE(refused[0].second, before);
  EXPECT_EQ(Field(m_club.requests[0].body, "gameid"), std::string(32, 'f'));
  Settle();
  EXPECT_EQ(m_club.requests.size(), 1u);
}

// The statistics have a small bound of their own and wait until no result
// does: a hundred games' statistics never take a result's place.
TEST_F(OutboxOrder, StatisticsNeverCrowdAResultOutAndGoLast) {
  Outbox outbox(m_client, m_dir.File(kOutboxFileName));
  for (int k = 0; k < 100; ++k) {
    std::string kept;
    SendResult(m_client, &outbox, OutboxKind::GameStats,
               ReportGameStatsRequest(kGame, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), kept, {});
  }
  EXPECT_EQ(outbox.Waiting(), static_cast<int>(kOutboxMaxStatistics));
  std::string result;
  SendResult(m_client, &outbox, OutboxKind::TourResult, TourReportResultRequest(Eve(1015)), result, {});
  EXPECT_TRUE(outbox.IsWaiting(result));
  EXPECT_EQ(outbox.WaitingGameResults(), 1);
  // The statistics that were on the wire before the result came finish;
  // after that only the result goes until it is settled.
  ASSERT_TRUE(WaitFor([&] {
    for (const auto& r : m_club.requests)
      if (Field(r.body, "resultid") == result) return true;
    return false;
  }));
  std::size_t resultAt = 0;
  for (std::size_t i = 0; i < m_club.requests.size(); ++i) {
    if (Field(m_club.requests[i].body, "resultid") == result)
      resultAt = i;
    else
      m_club.Answer(i, 200, "$ ok#");
  }
  Settle();
  for (std::size_t i = 0; i < m_club.requests.size(); ++i) {
    if (i != resultAt) {
      EXPECT_TRUE(m_club.requests[i].answered);
    }
  }
  const std::size_t sentBefore = m_club.requests.size();
  Settle();
  EXPECT_EQ(m_club.requests.size(), sentBefore) << "statistics went while a result waited";
  m_club.policy = [](const ScriptedClub::Request&) {
    return ScriptedClub::Decision{ScriptedClub::Action::Answer, 200, "$ ok#"};
  };
  m_club.Answer(resultAt, 200, "$ ok#");
  ASSERT_TRUE(WaitFor([&] { return outbox.Waiting() == 0; }));
}

}  // namespace
}  // namespace quarnel::club
