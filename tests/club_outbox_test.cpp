// SPDX-License-Identifier: GPL-3.0-or-later
// The outbox of results: its file (written, read back, damaged lines left
// out), and delivery against the real service: a result sent while the
// service is away arrives once it is back, and only once, however often it
// is sent.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTcpServer>
#include <fstream>
#include <memory>
#include <sstream>

#include "club/club_client.h"
#include "club/outbox.h"
#include "club/outbox_sender.h"
#include "club_endpoints.h"
#include "files/cipher.h"
#include "files/text.h"
#include "server/database.h"
#include "server/handlers.h"
#include "server/http_server.h"
#include "temp_dir.h"

namespace quarnel::club {
namespace {

using quarnel::testing::TempDir;

constexpr int kGame = 23;

template <typename Condition>
bool WaitFor(Condition condition, int ms = 20000) {
  QDeadlineTimer deadline(ms);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

OutboxEntry Entry(const std::string& id, OutboxKind kind, const ClubRequest& request) {
  auto e = MakeOutboxEntry(id, kind, request);
  EXPECT_TRUE(e);
  return e.value_or(OutboxEntry{});
}

std::vector<OutboxEntry> OneOfEachKind() {
  TNuvGame game;
  game.Kon = 16;
  game.Win = 8;
  game.Won = 7;
  game.Nih = 1;
  game.Sco = 1;
  game.Rating = 0.078;
  TNuvRecord record = PresetRecord(323);
  record.Nick = "Ann";
  record.City = "\u041E\u043C\u0441\u043A";  // Cyrillic survives the file
  record.Score = 7;
  TNuvTour tour = PresetTour(kGame);
  tour.Nick = "Eve";
  tour.Key = "k&y=1 2";  // separators of the form survive too
  tour.Rating = 1015;
  return {Entry(std::string(32, 'a'), OutboxKind::GameRecord, WriteGameRecordRequest("Ann", "pa$s 1", game)),
          Entry(std::string(32, 'b'), OutboxKind::TopTenEntry, WriteRecordRequest(323, record)),
          Entry(std::string(32, 'c'), OutboxKind::TourResult, TourReportResultRequest(tour)),
          Entry(std::string(32, 'd'), OutboxKind::StartReport, ReportStartRequest(kGame, 1, 1)),
          Entry(std::string(32, 'e'), OutboxKind::GameStats,
                ReportGameStatsRequest(kGame, {1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}))};
}

TEST(OutboxFile, EveryKindReadsBackAndKeepsSecretsEnciphered) {
  const auto entries = OneOfEachKind();
  const std::string text = WriteOutboxText(entries);
  const OutboxRead read = ReadOutboxText(text);
  EXPECT_TRUE(read.headerOk);
  EXPECT_EQ(read.damagedLines, 0);
  EXPECT_EQ(read.entries, entries);
  // A password or a key never stands in the file as typed.
  EXPECT_EQ(text.find("pa%24s"), std::string::npos);
  EXPECT_EQ(text.find("k%26y"), std::string::npos);
  // Lines end with CR LF; the text is plain ASCII.
  EXPECT_NE(text.find("Quarnel outbox\r\n"), std::string::npos);
  for (unsigned char c : text) EXPECT_LT(c, 0x80);
}

// The entry's line with a password that is no cipher text.
std::string BadPassword(OutboxEntry e) {
  e.id = std::string(32, '9');
  std::string line = WriteOutboxText({e}).substr(kOutboxHeader.size() + 2);
  line.resize(line.size() - 2);
  const auto at = line.find("&pw=") + 4;
  line.replace(at, line.find('&', at) - at, "%25%25");
  return line;
}

TEST(OutboxFile, DamagedLinesAreLeftOutAndTheRestIsKept) {
  const auto entries = OneOfEachKind();
  std::string text = WriteOutboxText(entries);
  const std::string good = WriteOutboxText({entries[3]}).substr(kOutboxHeader.size() + 2);
  struct Case {
    const char* what;
    std::string line;
  } cases[] = {
      {"an id too short", "abc 4 gid=23&stat1=1&stat2=1"},
      {"an id in capitals", std::string(32, 'A') + " 4 gid=23&stat1=1&stat2=1"},
      {"an unknown kind", std::string(32, '9') + " 6 gid=23&stat1=1&stat2=1"},
      {"a field missing", std::string(32, '9') + " 4 gid=23&stat1=1"},
      {"a field of another request", std::string(32, '9') + " 4 gid=23&stat1=1&nick=x"},
      {"fields out of order", std::string(32, '9') + " 4 stat1=1&gid=23&stat2=1"},
      {"a broken escape", std::string(32, '9') + " 4 gid=2%3&stat1=1&stat2=1"},
      {"a character the encoding never writes", std::string(32, '9') + " 4 gid=23&stat1=1&stat2=1 "},
      {"a password that does not decipher", BadPassword(entries[0])},
      {"a value too long", std::string(32, '9') + " 4 gid=" + std::string(300, '1') + "&stat1=1&stat2=1"},
      {"no fields", std::string(32, '9') + " 4 "},
  };
  for (const auto& c : cases) {
    const OutboxRead read = ReadOutboxText(text + c.line + "\r\n" + good);
    EXPECT_EQ(read.damagedLines, 1) << c.what;
    // The good entries around it are all there (the repeat of entry 4 once).
    EXPECT_EQ(read.entries, entries) << c.what;
  }
  // Another first line: nothing is taken from the file.
  const OutboxRead foreign = ReadOutboxText("Something else\r\n" + good);
  EXPECT_FALSE(foreign.headerOk);
  EXPECT_TRUE(foreign.entries.empty());
  EXPECT_EQ(foreign.damagedLines, 2);
}

TEST(OutboxFile, AtMostTheBoundIsRead) {
  // The results of games and the statistics each have their bound, so the
  // statistics never take a result's place.
  struct Case {
    OutboxKind kind;
    ClubRequest request;
    std::size_t bound;
  } cases[] = {
      {OutboxKind::TourResult, TourReportResultRequest(PresetTour(kGame)), kOutboxMaxEntries},
      {OutboxKind::StartReport, ReportStartRequest(kGame, 1, 0), kOutboxMaxStatistics},
  };
  for (const Case& c : cases) {
    std::vector<OutboxEntry> many;
    for (std::size_t k = 0; k < c.bound + 5; ++k) {
      char id[33];
      std::snprintf(id, sizeof id, "%032zx", k);
      many.push_back(Entry(id, c.kind, c.request));
    }
    const OutboxRead read = ReadOutboxText(WriteOutboxText(many));
    EXPECT_EQ(read.entries.size(), c.bound);
    EXPECT_EQ(read.damagedLines, 5);
  }
  // Both bounds full at once: every entry of both is read.
  std::vector<OutboxEntry> both;
  for (std::size_t k = 0; k < kOutboxMaxEntries + kOutboxMaxStatistics; ++k) {
    char id[33];
    std::snprintf(id, sizeof id, "%032zx", k);
    both.push_back(k % 2 == 0 || k >= 2 * kOutboxMaxStatistics
                       ? Entry(id, OutboxKind::TourResult, TourReportResultRequest(PresetTour(kGame)))
                       : Entry(id, OutboxKind::GameStats, ReportGameStatsRequest(kGame, {})));
  }
  const OutboxRead read = ReadOutboxText(WriteOutboxText(both));
  EXPECT_EQ(read.entries.size(), kOutboxMaxEntries + kOutboxMaxStatistics);
  EXPECT_EQ(read.damagedLines, 0);
}

TEST(OutboxFile, OnlyTheKindsRequestsMakeEntries) {
  EXPECT_FALSE(MakeOutboxEntry(std::string(32, 'a'), OutboxKind::GameRecord, ReportStartRequest(kGame, 1, 1)));
  EXPECT_FALSE(MakeOutboxEntry("not an id", OutboxKind::StartReport, ReportStartRequest(kGame, 1, 1)));
  const auto e = MakeOutboxEntry(std::string(32, 'a'), OutboxKind::TopTenEntry, WriteRecordRequest(323, TNuvRecord{}));
  ASSERT_TRUE(e);
  // The id goes in front, so the "*" still ends the form.
  const ClubRequest r = OutboxRequest(*e);
  EXPECT_EQ(r.Body().rfind("resultid=" + std::string(32, 'a') + "&gid=323&", 0), 0u) << r.Body();
  EXPECT_EQ(r.Body().back(), '*');
  EXPECT_TRUE(IsOutboxId(NewOutboxId()));
  EXPECT_NE(NewOutboxId(), NewOutboxId());
}

// The club service on a port fixed in advance, so it can go away and come
// back where the program expects it, on the same database file.
class Service {
 public:
  Service(const std::string& file, quint16 port)
      : m_db(Target(file), Name()), m_handlers(m_db), m_server(m_handlers, 0, false, QString()) {
    QString error;
    m_listening = m_db.ok() && m_server.Listen(QHostAddress::LocalHost, port, std::nullopt, &error);
  }
  bool Listening() const { return m_listening; }

 private:
  static server::DatabaseTarget Target(const std::string& file) {
    server::DatabaseTarget t;
    t.file = QString::fromStdString(file);
    return t;
  }
  static QString Name() {
    static int counter = 0;
    return QStringLiteral("outbox-test-%1").arg(++counter);
  }
  server::Database m_db;
  server::ClubHandlers m_handlers;
  server::ClubHttpServer m_server;
  bool m_listening = false;
};

quint16 FreePort() {
  QTcpServer probe;
  return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

std::optional<TNuvStat> Stats(ClubClient& client) {
  std::optional<TNuvStat> stats;
  bool answered = false;
  client.ReadStats(kGame, [&](std::optional<TNuvStat> s) {
    stats = s;
    answered = true;
  });
  if (!WaitFor([&] { return answered; })) return std::nullopt;
  return stats;
}

TEST(OutboxDelivery, ResultSentWhileTheServiceIsAwayArrivesOnceItIsBack) {
  TempDir dir;
  const quint16 port = FreePort();
  ASSERT_NE(port, 0);
  const std::string outboxPath = dir.File(kOutboxFileName), dbPath = dir.File("club.db");
  ClubClient client(EndpointsFor(port));

  // The service is away: the result is kept and waits.
  std::optional<bool> firstAnswer;
  std::string id;
  {
    Outbox outbox(client, outboxPath);
    std::string kept;
    SendResult(client, &outbox, OutboxKind::GameStats,
               ReportGameStatsRequest(kGame, {1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}), kept,
               [&](bool accepted, const auto&) { firstAnswer = accepted; });
    id = kept;
    EXPECT_TRUE(IsOutboxId(id));
    ASSERT_TRUE(WaitFor([&] { return firstAnswer.has_value(); }));
    EXPECT_FALSE(*firstAnswer);
    EXPECT_EQ(outbox.Waiting(), 1);
    EXPECT_NE(ReadAll(outboxPath).find(id), std::string::npos);
  }  // the program ends with the result still waiting

  // The service is back; the program starts again and sends what waits.
  Service service(dbPath, port);
  ASSERT_TRUE(service.Listening());
  {
    Outbox outbox(client, outboxPath);
    EXPECT_EQ(outbox.Waiting(), 1);
    int changes = 0;
    QObject::connect(&outbox, &Outbox::WaitingChanged, [&](int) { ++changes; });
    outbox.SendWaiting();
    ASSERT_TRUE(WaitFor([&] { return outbox.Waiting() == 0; }));
    EXPECT_EQ(changes, 1);
    // Nothing waits, so no file is left in the data folder.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(outboxPath)));
  }
  auto stats = Stats(client);
  ASSERT_TRUE(stats);
  EXPECT_EQ(stats->StatX[0], 1);
  EXPECT_EQ(stats->StatX[1], 1);
  EXPECT_EQ(stats->StatX[4], 1);

  // The same result sent again (its answer lost on the way, a copy of an old
  // file) is answered as before and not counted again.
  const OutboxEntry again =
      Entry(id, OutboxKind::GameStats, ReportGameStatsRequest(kGame, {1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
  for (int k = 0; k < 2; ++k) {
    std::optional<std::string> reply;
    bool done = false;
    client.Send(OutboxRequest(again), [&](std::optional<std::string> r) {
      reply = r;
      done = true;
    });
    ASSERT_TRUE(WaitFor([&] { return done; }));
    ASSERT_TRUE(reply);
    EXPECT_TRUE(OutboxAccepted(OutboxKind::GameStats, *reply)) << *reply;
  }
  stats = Stats(client);
  ASSERT_TRUE(stats);
  EXPECT_EQ(stats->StatX[0], 1);
  // A new result (another id) counts.
  std::optional<bool> answer;
  {
    Outbox outbox(client, outboxPath);
    std::string kept;
    SendResult(client, &outbox, OutboxKind::GameStats,
               ReportGameStatsRequest(kGame, {1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}), kept,
               [&](bool accepted, const auto&) { answer = accepted; });
    ASSERT_TRUE(WaitFor([&] { return answer.has_value(); }));
    EXPECT_TRUE(*answer);
    EXPECT_EQ(outbox.Waiting(), 0);
  }
  stats = Stats(client);
  ASSERT_TRUE(stats);
  EXPECT_EQ(stats->StatX[0], 2);
}

// Results of one kind go oldest first, so the service keeps the newer
// account state; a kind whose address does not answer holds no other back.
TEST(OutboxDelivery, ResultsOfOneKindArriveInOrderAndKindsDoNotWaitForEachOther) {
  TempDir dir;
  const quint16 port = FreePort(), nobody = FreePort();
  ASSERT_NE(port, 0);
  ASSERT_NE(nobody, 0);
  const std::string outboxPath = dir.File(kOutboxFileName), dbPath = dir.File("club.db");
  Endpoints endpoints = EndpointsFor(port);
  const files::TextCipher addresses(files::CipherKey::Addresses);
  endpoints.records = {addresses.EncodeText("http://127.0.0.1:" + std::to_string(nobody) + "/records"),
                       files::CipherKey::Addresses};
  ClubClient client(endpoints);

  TNuvTour eve = PresetTour(kGame);
  eve.Nick = "Eve";
  eve.Country = "1-001";
  eve.City = "Tula";
  eve.Sex = "W";
  eve.Email = "eve@mail.ru";
  eve.Key = std::string(30, 'K');
  eve.Date1 = "01.02.2024";
  eve.Date2 = "00.00.0000";
  eve.Rating = 1000;
  {
    Service service(dbPath, port);
    ASSERT_TRUE(service.Listening());
    std::optional<bool> registered;
    client.TourRegister(eve, [&](bool ok) { registered = ok; });
    ASSERT_TRUE(WaitFor([&] { return registered.has_value(); }));
    ASSERT_TRUE(*registered);
  }  // the service goes away

  {
    Outbox outbox(client, outboxPath);
    TNuvRecord entry = PresetRecord(kGame + 300);
    entry.Nick = "Eve";
    std::string topTen, lost, won;
    SendResult(client, &outbox, OutboxKind::TopTenEntry, WriteRecordRequest(kGame + 300, entry), topTen, {});
    TNuvTour state = eve;
    state.Rating = 985, state.Sessions = 1;
    SendResult(client, &outbox, OutboxKind::TourResult, TourReportResultRequest(state), lost, {});
    state.Rating = 1015;
    SendResult(client, &outbox, OutboxKind::TourResult, TourReportResultRequest(state), won, {});
    ASSERT_TRUE(WaitFor([&] { return outbox.Waiting() == 3; }));
  }

  Service service(dbPath, port);
  ASSERT_TRUE(service.Listening());
  Outbox outbox(client, outboxPath);
  ASSERT_EQ(outbox.Waiting(), 3);
  outbox.SendWaiting();
  // Both tournament results arrive while the Top Ten entry still waits.
  ASSERT_TRUE(WaitFor([&] { return outbox.Waiting() == 1; }));
  EXPECT_EQ(outbox.WaitingGameResults(), 1);
  std::optional<TourLoginResult> login;
  client.TourLogin(eve, [&](TourLoginResult r) { login = r; });
  ASSERT_TRUE(WaitFor([&] { return login.has_value(); }));
  ASSERT_EQ(login->code, TourLoginResult::Code::Found);
  EXPECT_DOUBLE_EQ(login->account.Rating, 1015);
  EXPECT_EQ(login->account.Sessions, 1);
}

TEST(OutboxDelivery, WaitingResultsGoWhenTheServiceAnswersAgain) {
  TempDir dir;
  const quint16 port = FreePort();
  ASSERT_NE(port, 0);
  ClubClient client(EndpointsFor(port));
  Outbox outbox(client, dir.File(kOutboxFileName));
  std::optional<bool> first;
  std::string kept;
  SendResult(client, &outbox, OutboxKind::StartReport, ReportStartRequest(kGame, 1, 1), kept,
             [&](bool accepted, const auto&) { first = accepted; });
  ASSERT_TRUE(WaitFor([&] { return first.has_value(); }));
  EXPECT_FALSE(*first);
  EXPECT_EQ(outbox.Waiting(), 1);

  // The service comes back; the first request that gets an answer (here a
  // read of the statistics) brings the waiting result along, without the
  // program asking for it.
  Service service(dir.File("club.db"), port);
  ASSERT_TRUE(service.Listening());
  ASSERT_TRUE(Stats(client));
  ASSERT_TRUE(WaitFor([&] { return outbox.Waiting() == 0; }));
  const auto stats = Stats(client);
  ASSERT_TRUE(stats);
  EXPECT_EQ(stats->Stat1, 1);
  EXPECT_EQ(stats->Stat2, 1);
}

TEST(OutboxDelivery, DamagedFileIsKeptAsideAndItsGoodResultsStillGo) {
  TempDir dir;
  const std::string path = dir.File(kOutboxFileName);
  const auto entries = OneOfEachKind();
  const std::string text = WriteOutboxText({entries[3]}) + "garbage line\r\n";
  files::WriteFileAtomically(path, text);
  ClubClient client(EndpointsFor(FreePort()));
  Outbox outbox(client, path);
  EXPECT_EQ(outbox.DamagedLines(), 1);
  EXPECT_EQ(outbox.Waiting(), 1);
  EXPECT_EQ(ReadAll(path + ".damaged"), text);
  const OutboxRead now = ReadOutboxText(ReadAll(path));
  EXPECT_EQ(now.damagedLines, 0);
  EXPECT_EQ(now.entries, std::vector<OutboxEntry>{entries[3]});
}

}  // namespace
}  // namespace quarnel::club
