// SPDX-License-Identifier: GPL-3.0-or-later
// The program's club client against the real club service, started inside
// the test on a port the system chooses: every operation end to end on
// SQLite, and on PostgreSQL when a throwaway server is named by
// QUARNEL_TEST_POSTGRES (scripts/pg-throwaway.sh starts one). Hostile
// requests must answer in their failure shape and change nothing; an
// acknowledged write must survive the service being killed.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "club/club_client.h"
#include "club/outbox.h"
#include "club_await.h"
#include "club_endpoints.h"
#include "files/cipher.h"
#include "server/database.h"
#include "server/handlers.h"
#include "server/http_server.h"
#include "server/relay.h"
#include "temp_dir.h"

namespace quarnel::club {
namespace {

// One application object for the whole program; no windows are needed.
class CoreEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "club_service_tests";
    static char* argv[] = {name, nullptr};
    m_app = std::make_unique<QCoreApplication>(argc, argv);
  }
  void TearDown() override { m_app.reset(); }

 private:
  std::unique_ptr<QCoreApplication> m_app;
};
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new CoreEnvironment);

using server::ClubHandlers;
using server::ClubHttpServer;
using server::Database;
using server::DatabaseTarget;

constexpr int kGame = 23;

QByteArray Jpeg(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(QColor(30, 120, 200));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPEG");
  return bytes;
}

TNuvUser Member(const std::string& nick, const std::string& city) {
  TNuvUser u;
  u.Nick = nick;
  u.Pw = "secret12";
  u.City = city;
  u.Country1 = "USA";
  u.Country2 = "3-034";
  u.Sex = "W";
  u.EMail = nick + "@club.org";
  u.DateR = "01.02.2024";
  u.R01 = u.R02 = u.R03 = "xxx";
  return u;
}

TNuvRecord Entry(const std::string& nick, int score) {
  TNuvRecord r;
  r.Nick = nick;
  r.City = "Omsk";
  r.Country = "1-001";
  r.Score = score;
  r.R07 = "M";
  r.R09 = "#";
  r.R10 = "#";
  return r;
}

TNuvTour Player(const std::string& nick) {
  TNuvTour t = PresetTour(kGame);
  t.Nick = nick;
  t.Country = "1-001";
  t.City = "Omsk";
  t.Sex = "M";
  t.Email = nick + "@club.org";
  t.Key = std::string(28, 'K') + nick.substr(0, 2);
  t.Date1 = "01.02.2024";
  t.Date2 = "00.00.0000";
  t.Rating = 1000;
  t.Sessions = 0;
  return t;
}

class ClubServiceTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    static int counter = 0;
    m_connection = QStringLiteral("club-test-%1").arg(++counter);
    DatabaseTarget target;
    if (GetParam() == "PostgreSQL") {
      const char* url = std::getenv("QUARNEL_TEST_POSTGRES");
      if (!url || !*url) {
        GTEST_SKIP() << "PostgreSQL tests skipped: no throwaway server (set QUARNEL_TEST_POSTGRES, "
                        "scripts/pg-throwaway.sh start prints it)";
      }
      target = FreshPostgres(*server::ParseDatabaseTarget(QString::fromUtf8(url)));
    } else {
      target.file = QString::fromStdString(m_dir.File("club.db"));
    }
    m_db = std::make_unique<Database>(target, m_connection);
    ASSERT_TRUE(m_db->ok()) << m_db->error().toStdString();
    m_handlers = std::make_unique<ClubHandlers>(*m_db);
    m_handlers->clock = [this] { return m_now; };
    m_server = std::make_unique<ClubHttpServer>(*m_handlers, 0, false, QString());
    QString error;
    ASSERT_TRUE(m_server->Listen(QHostAddress::LocalHost, 0, std::nullopt, &error)) << error.toStdString();
    m_client = std::make_unique<ClubClient>(EndpointsFor(m_server->Port()));
  }

  void TearDown() override {
    m_client.reset();
    m_server.reset();
    m_handlers.reset();
    m_db.reset();
    if (!m_freshName.isEmpty()) AdminExec(m_admin, QStringLiteral("DROP DATABASE IF EXISTS ") + m_freshName);
  }

  // Each test gets a database of its own on the throwaway server, so test
  // programs running side by side never meet.
  static QSqlDatabase Admin(const DatabaseTarget& t) {
    auto db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("club-test-admin"));
    db.setHostName(t.host);
    db.setPort(t.port);
    db.setUserName(t.user);
    db.setPassword(t.password);
    db.setDatabaseName(t.name);
    db.open();
    return db;
  }
  static void AdminExec(const DatabaseTarget& t, const QString& sql) {
    {
      QSqlDatabase db = Admin(t);
      EXPECT_TRUE(db.isOpen());
      QSqlQuery(db).exec(sql);
      db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("club-test-admin"));
  }
  DatabaseTarget FreshPostgres(DatabaseTarget t) {
    m_admin = t;
    t.name = QStringLiteral("club_%1_%2").arg(QCoreApplication::applicationPid()).arg(m_connection.section('-', -1));
    AdminExec(m_admin, QStringLiteral("DROP DATABASE IF EXISTS ") + t.name);
    AdminExec(m_admin, QStringLiteral("CREATE DATABASE ") + t.name);
    m_freshName = t.name;
    return t;
  }

  // Runs one client operation to its answer.
  template <typename T, typename Start>
  T Call(Start start, T failure) {
    return AwaitClub<T>(*m_client, start, failure);
  }

  // Everything the database holds, as text.
  std::string Snapshot() {
    std::string out;
    QSqlDatabase db = QSqlDatabase::database(m_connection);
    for (const char* table : {"members", "photos", "records", "stats", "tour_players", "tour_tables"}) {
      QSqlQuery q(db);
      EXPECT_TRUE(q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY 1, 2").arg(table)));
      out += std::string("[") + table + "]";
      while (q.next()) {
        for (int c = 0; c < q.record().count(); ++c) out += q.value(c).toString().toStdString() + "|";
        out += "\n";
      }
    }
    return out;
  }

  // A request as any client could send it; the status and body.
  std::pair<int, QByteArray> Raw(const QString& path, const QByteArray& body,
                                 const QByteArray& type = "application/x-www-form-urlencoded") {
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server->Port()).arg(path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, type);
    QNetworkReply* reply = network.post(request, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray answer = reply->readAll();
    reply->deleteLater();
    return {status, answer};
  }

  void Register(const TNuvUser& u) {
    ASSERT_EQ(Call<RegisterResult>([&](auto done) { m_client->RegisterAccount(u, done); }, RegisterResult::Failure),
              RegisterResult::Created);
  }

  bool WriteGame(const std::string& nick, const std::string& pw, const TNuvGame& g) {
    return Call<bool>([&](auto done) { m_client->WriteGameRecord(nick, pw, g, done); }, false);
  }

  testing::TempDir m_dir;
  QString m_connection;
  DatabaseTarget m_admin;
  QString m_freshName;
  std::int64_t m_now = 1'700'000'000'000;
  std::unique_ptr<Database> m_db;
  std::unique_ptr<ClubHandlers> m_handlers;
  std::unique_ptr<ClubHttpServer> m_server;
  std::unique_ptr<ClubClient> m_client;
};

TEST_P(ClubServiceTest, AccountsInformationAndPhotos) {
  const TNuvUser ann = Member("Ann", "Reno");
  Register(ann);
  EXPECT_EQ(Call<RegisterResult>([&](auto d) { m_client->RegisterAccount(Member("ANN", "Omsk"), d); },
                                 RegisterResult::Failure),
            RegisterResult::NickTaken);
  TNuvUser bad = Member("Bo", "Omsk");
  bad.EMail = "no-at-sign";
  EXPECT_EQ(Call<RegisterResult>([&](auto d) { m_client->RegisterAccount(bad, d); }, RegisterResult::Created),
            RegisterResult::Failure);
  Register(Member("Bob", "Москва"));

  // A member from Reno logs in: the "no" of the city refuses nothing.
  const auto login = Call<std::optional<TNuvUser>>([&](auto d) { m_client->Login("Ann", "secret12", d); }, {});
  ASSERT_TRUE(login);
  EXPECT_EQ(login->City, "Reno");
  EXPECT_EQ(login->Country2, "3-034");
  EXPECT_EQ(login->EMail, "Ann@club.org");
  EXPECT_EQ(login->DateR, "01.02.2024");
  EXPECT_FALSE(Call<std::optional<TNuvUser>>([&](auto d) { m_client->Login("Ann", "wrong123", d); }, {}));
  const auto bob = Call<std::optional<TNuvUser>>([&](auto d) { m_client->Login("Bob", "secret12", d); }, {});
  ASSERT_TRUE(bob);
  EXPECT_EQ(bob->City, "Москва");  // Windows-1251 both ways
  EXPECT_EQ(Call<std::optional<int>>([&](auto d) { m_client->CountMembers(d); }, {}), 2);

  // Personal information, with the characters that would split a form.
  TInfo14 info;
  info.Name1 = "Ann";
  info.About = "Draughts & chess = fun";
  info.WebSite = "https://ann.example/?a=1&b=2";
  info.YouTube = "Ann Lee";
  EXPECT_TRUE(Call<bool>([&](auto d) { m_client->SaveInfo("Ann", "secret12", info, d); }, false));
  EXPECT_FALSE(Call<bool>([&](auto d) { m_client->SaveInfo("Ann", "wrong123", TInfo14{}, d); }, true));
  EXPECT_EQ(Call<std::optional<TInfo14>>([&](auto d) { m_client->ReadInfo("Ann", d); }, {}), info);
  EXPECT_FALSE(Call<std::optional<TInfo14>>([&](auto d) { m_client->ReadInfo("Bob", d); }, {}));

  // A fresh game record, then a rated game: the guard writes a loss, the end
  // writes the win in its place.
  const auto fresh =
      Call<std::optional<TNuvGame>>([&](auto d) { m_client->ReadGameRecordAtCreation("Ann", "secret12", d); }, {});
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->Kon, 0);
  TNuvGame guard;
  guard.Kon = 1, guard.Won = 1, guard.Sco = -1, guard.KonL = 1, guard.WonL = 1, guard.ScoL = -1;
  guard.Rating = -1 + 0.001;
  ASSERT_TRUE(WriteGame("Ann", "secret12", guard));
  TNuvGame won;
  won.Kon = 1, won.Win = 1, won.Sco = 1, won.KonL = 1, won.WinL = 1, won.ScoL = 1;
  won.Rating = 1 + 0.001;
  ASSERT_TRUE(WriteGame("Ann", "secret12", won));
  // The same game cannot be turned into a win twice.
  TNuvGame again = won;
  again.Win = 2, again.Sco = 2, again.Rating = 2.001;
  EXPECT_FALSE(WriteGame("Ann", "secret12", again));
  const auto record =
      Call<std::optional<TNuvGame>>([&](auto d) { m_client->ReadGameRecord("Ann", "secret12", d); }, {});
  ASSERT_TRUE(record);
  EXPECT_EQ(record->Kon, 1);
  EXPECT_EQ(record->Win, 1);
  EXPECT_EQ(record->Won, 0);
  EXPECT_NEAR(record->Rating, 1.001, 1e-9);
  EXPECT_FALSE(Call<std::optional<TNuvGame>>([&](auto d) { m_client->ReadGameRecord("Ann", "wrong123", d); }, {}));

  EXPECT_EQ(Call<std::optional<int>>([&](auto d) { m_client->ReadRatingPlace(1.001, d); }, {}), 1);
  EXPECT_EQ(Call<std::optional<int>>([&](auto d) { m_client->ReadRatingPlace(0.5, d); }, {}), 2);
  const auto top = Call<std::optional<List10<TNuvTop10>>>([&](auto d) { m_client->ReadTop10(d); }, {});
  ASSERT_TRUE(top);
  EXPECT_EQ((*top)[0].Nick, "Ann");
  EXPECT_EQ((*top)[0].Country, "3-034");
  EXPECT_NEAR((*top)[0].Rating, 1.001, 1e-9);
  EXPECT_EQ((*top)[1].Nick, "Bob");
  EXPECT_EQ((*top)[2], TNuvTop10{});

  // Photos: only a JPEG of 200 x 250, only by the member.
  const QByteArray photo = Jpeg(200, 250);
  EXPECT_TRUE(Call<bool>([&](auto d) { m_client->UploadPhoto("Ann", "secret12", photo, d); }, false));
  EXPECT_EQ(Call<std::optional<QByteArray>>([&](auto d) { m_client->DownloadPhoto("Ann", d); }, {}), photo);
  EXPECT_FALSE(Call<bool>([&](auto d) { m_client->UploadPhoto("Bob", "secret12", Jpeg(200, 251), d); }, true));
  EXPECT_FALSE(Call<bool>([&](auto d) { m_client->UploadPhoto("Bob", "wrong123", photo, d); }, true));
  EXPECT_FALSE(Call<bool>([&](auto d) { m_client->UploadPhoto("Bob", "secret12", QByteArray("GIF89a..."), d); }, true));
  EXPECT_FALSE(Call<std::optional<QByteArray>>([&](auto d) { m_client->DownloadPhoto("Bob", d); }, {}));
}

TEST_P(ClubServiceTest, RecordListsAndChat) {
  const auto write = [&](int gid, const TNuvRecord& e) {
    return Call<std::optional<int>>([&](auto d) { m_client->WriteRecord(gid, e, d); }, {});
  };
  EXPECT_EQ(write(kGame, Entry("Ann", 5)), 1);
  EXPECT_EQ(write(kGame, Entry("Bob", 7)), 1);
  EXPECT_EQ(write(kGame, Entry("Cy", 5)), 3);  // an equal score ranks after the older one
  EXPECT_EQ(write(kGame + 300, Entry("Ann", 2)), 1);
  EXPECT_FALSE(write(kGame, Entry("Dan", 11)));  // no ten-round cycle scores 11
  EXPECT_EQ(Call<std::optional<int>>([&](auto d) { m_client->CountRecords(kGame, d); }, {}), 3);

  const auto list = Call<std::optional<List10<TNuvRecord>>>([&](auto d) { m_client->ReadRecords(kGame, d); }, {});
  ASSERT_TRUE(list);
  EXPECT_EQ((*list)[0].Nick, "Bob");
  EXPECT_EQ((*list)[0].Place, 1);
  EXPECT_EQ((*list)[1].Nick, "Ann");
  EXPECT_EQ((*list)[2].Nick, "Cy");
  EXPECT_EQ((*list)[2].Place, 3);
  EXPECT_EQ((*list)[2].City, "Omsk");
  EXPECT_EQ((*list)[2].R08, "4.0");
  for (int k = 3; k < 10; ++k) EXPECT_EQ((*list)[k], PresetRecord(kGame));
  const auto mine = Call<std::optional<List10<TNuvRecord>>>(
      [&](auto d) { m_client->ReadRecordsOfPlayer(kGame, "Cy", "Omsk", d); }, {});
  ASSERT_TRUE(mine);
  EXPECT_EQ((*mine)[0].Place, 3);
  EXPECT_EQ((*mine)[1].Nick, "#");

  // The chat board: newest first.
  TNuvRecord first = Entry("Ann", 1);
  first.R09 = "12:00:00_01.02.2024_Quarnel";
  first.R10 = "Hello_all";
  TNuvRecord second = Entry("Bob", 2);
  second.R10 = "Hi_Ann!";
  EXPECT_EQ(write(100, first), 1);
  EXPECT_EQ(write(100, second), 1);
  const auto chat = Call<std::optional<List10<TNuvRecord>>>([&](auto d) { m_client->ReadRecords(100, d); }, {});
  ASSERT_TRUE(chat);
  EXPECT_EQ((*chat)[0].R10, "Hi_Ann!");
  EXPECT_EQ((*chat)[1].R09, "12:00:00_01.02.2024_Quarnel");
  EXPECT_EQ((*chat)[1].Score, 1);
}

TEST_P(ClubServiceTest, AResultSentAgainWithItsIdIsAnsweredAsBeforeAndCountedOnce) {
  const auto send = [&](const std::string& id, const TNuvRecord& e) {
    const auto entry = MakeOutboxEntry(id, OutboxKind::TopTenEntry, WriteRecordRequest(kGame, e));
    EXPECT_TRUE(entry);
    return Call<std::optional<std::string>>([&](auto d) { m_client->Send(OutboxRequest(*entry), d); }, {});
  };
  const auto count = [&] { return Call<std::optional<int>>([&](auto d) { m_client->CountRecords(kGame, d); }, {}); };
  const std::string first(32, 'a'), second(32, 'b');
  const auto answer = send(first, Entry("Ann", 5));
  ASSERT_TRUE(answer);
  EXPECT_EQ(ReplyNumber(*answer), 1);
  EXPECT_EQ(count(), 1);
  // The same result again, even with other values: the first answer, no
  // second record.
  EXPECT_EQ(send(first, Entry("Ann", 5)), answer);
  EXPECT_EQ(send(first, Entry("Bob", 7)), answer);
  EXPECT_EQ(count(), 1);
  // Another result counts; a refused one is refused again.
  EXPECT_EQ(ReplyNumber(send(second, Entry("Bob", 7)).value_or("")), 1);
  EXPECT_EQ(count(), 2);
  const std::string third(32, 'c');
  const auto refused = send(third, Entry("Dan", 11));
  ASSERT_TRUE(refused);
  EXPECT_FALSE(ReplyNumber(*refused));
  EXPECT_EQ(send(third, Entry("Dan", 5)), refused);
  EXPECT_EQ(count(), 2);
  // Without an id (or with one that is not an id) every sending counts.
  EXPECT_TRUE(Call<std::optional<int>>([&](auto d) { m_client->WriteRecord(kGame, Entry("Cy", 3), d); }, {}));
  ClubRequest odd = WriteRecordRequest(kGame, Entry("Cy", 3));
  odd.fields.insert(odd.fields.begin(), Field{"resultid", "not-an-id"});
  EXPECT_TRUE(Call<std::optional<std::string>>([&](auto d) { m_client->Send(odd, d); }, {}));
  EXPECT_TRUE(Call<std::optional<std::string>>([&](auto d) { m_client->Send(odd, d); }, {}));
  EXPECT_EQ(count(), 5);
}

// A result and the id that makes its repeats harmless are kept together or
// not at all: when the id cannot be kept the service answers 500 (the
// program sends it again later) and the result is not counted.
TEST_P(ClubServiceTest, AResultWhoseIdCannotBeKeptIsNotKeptEither) {
  QSqlDatabase db = QSqlDatabase::database(m_connection);
  QSqlQuery q(db);
  if (GetParam() == "PostgreSQL") {
    ASSERT_TRUE(
        q.exec("CREATE FUNCTION refuse_ids() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'no'; END $$"
               " LANGUAGE plpgsql"));
    ASSERT_TRUE(
        q.exec("CREATE TRIGGER refuse_ids BEFORE INSERT ON seen_results FOR EACH ROW"
               " EXECUTE FUNCTION refuse_ids()"));
  } else {
    ASSERT_TRUE(q.exec("CREATE TRIGGER refuse_ids BEFORE INSERT ON seen_results BEGIN SELECT RAISE(ABORT, 'no'); END"));
  }
  const auto entry =
      MakeOutboxEntry(std::string(32, 'a'), OutboxKind::TopTenEntry, WriteRecordRequest(kGame, Entry("Ann", 5)));
  ASSERT_TRUE(entry);
  const auto reply = Call<std::optional<std::string>>([&](auto d) { m_client->Send(OutboxRequest(*entry), d); }, {});
  EXPECT_FALSE(reply) << *reply;
  EXPECT_EQ(Call<std::optional<int>>([&](auto d) { m_client->CountRecords(kGame, d); }, {}), 0);
  // Once the id can be kept, the same result counts once.
  ASSERT_TRUE(q.exec("DROP TRIGGER refuse_ids" + QString(GetParam() == "PostgreSQL" ? " ON seen_results" : "")));
  const auto again = Call<std::optional<std::string>>([&](auto d) { m_client->Send(OutboxRequest(*entry), d); }, {});
  ASSERT_TRUE(again);
  EXPECT_EQ(ReplyNumber(*again), 1);
  EXPECT_EQ(Call<std::optional<int>>([&](auto d) { m_client->CountRecords(kGame, d); }, {}), 1);
}

// A rated game's record as the program writes it: from the totals it read,
// one game more, and the game's id.
TNuvGame OneMore(TNuvGame g, int outcome) {
  ++g.Kon;
  ++g.KonL;
  if (outcome > 0) ++g.Win, ++g.WinL;
  if (outcome < 0) ++g.Won, ++g.WonL;
  if (outcome == 0) ++g.Nih, ++g.NihL;
  g.Sco += outcome;
  g.ScoL += outcome;
  if (g.KonL >= 10) g.KonL = g.WinL = g.WonL = g.NihL = g.ScoL = 0;
  g.Rating = static_cast<double>(g.Sco) / g.Kon + g.Kon / 1000.0;
  return g;
}

struct Counts {
  int kon, win, won, nih, sco, konl, winl, wonl, nihl, scol, best;
  bool operator==(const Counts&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Counts& c) {
  return o << c.kon << "/" << c.win << "/" << c.won << "/" << c.nih << "/" << c.sco << " cycle " << c.konl << "/"
           << c.winl << "/" << c.wonl << "/" << c.nihl << "/" << c.scol << " best " << c.best;
}
Counts CountsOf(const TNuvGame& g) {
  return {g.Kon, g.Win, g.Won, g.Nih, g.Sco, g.KonL, g.WinL, g.WonL, g.NihL, g.ScoL, g.Best};
}

// Each rated game keeps one result at the club, whatever order its start,
// its result, other games' records and repeats arrive in.
TEST_P(ClubServiceTest, RatedGamesKeepOneResultEachWhateverTheOrder) {
  const TNuvUser ann = Member("Ann", "Reno");
  Register(ann);
  const auto read = [&] {
    return Call<std::optional<TNuvGame>>([&](auto d) { m_client->ReadGameRecord("Ann", ann.Pw, d); }, {});
  };
  const auto write = [&](const TNuvGame& g, const std::string& id, bool start) {
    return Call<bool>([&](auto d) { m_client->WriteGameRecord("Ann", ann.Pw, g, RatedGameMark{id, start}, d); }, false);
  };
  const std::string g1(32, '1'), g2(32, '2'), g3(32, '3');
  const TNuvGame s0 = read().value_or(TNuvGame{});
  // Game 1 starts; game 2 starts before game 1's result is in (its program
  // read the totals with game 1 still a loss).
  ASSERT_TRUE(write(OneMore(s0, -1), g1, true));
  const TNuvGame afterStart1 = read().value_or(TNuvGame{});
  ASSERT_TRUE(write(OneMore(afterStart1, -1), g2, true));
  // Game 1 was won: its record comes after game 2's start and still counts.
  EXPECT_TRUE(write(OneMore(s0, 1), g1, false));
  EXPECT_EQ(CountsOf(read().value_or(TNuvGame{})), (Counts{2, 1, 1, 0, 0, 2, 1, 1, 0, 0, 0}));
  // A repeat changes nothing; another result for the same game is refused.
  EXPECT_TRUE(write(OneMore(s0, 1), g1, false));
  EXPECT_FALSE(write(OneMore(s0, 0), g1, false));
  EXPECT_TRUE(write(OneMore(s0, -1), g1, true));  // its start once more
  EXPECT_EQ(CountsOf(read().value_or(TNuvGame{})), (Counts{2, 1, 1, 0, 0, 2, 1, 1, 0, 0, 0}));
  // Game 2 won too, reported from the totals its start saw.
  EXPECT_TRUE(write(OneMore(afterStart1, 1), g2, false));
  const TNuvGame twoWins = read().value_or(TNuvGame{});
  EXPECT_EQ(CountsOf(twoWins), (Counts{2, 2, 0, 0, 2, 2, 2, 0, 0, 2, 0}));
  EXPECT_NEAR(twoWins.Rating, 2.0 / 2 + 2 / 1000.0, 1e-9);
  // Game 3's result arrives before its provisional loss: the loss that
  // comes after it changes nothing.
  EXPECT_TRUE(write(OneMore(twoWins, 0), g3, false));
  EXPECT_TRUE(write(OneMore(twoWins, -1), g3, true));
  EXPECT_EQ(CountsOf(read().value_or(TNuvGame{})), (Counts{3, 2, 0, 1, 2, 3, 2, 0, 1, 2, 0}));
  // A record of an older copy (no game id) is still taken as before.
  const TNuvGame before = read().value_or(TNuvGame{});
  EXPECT_TRUE(WriteGame("Ann", ann.Pw, OneMore(before, 1)));
  EXPECT_EQ(read().value_or(TNuvGame{}).Kon, 4);
}

// A late result of a game whose cycle has closed meanwhile still counts in
// that cycle's score, and so in the best cycle score.
TEST_P(ClubServiceTest, ALateResultRaisesItsClosedCyclesScore) {
  const TNuvUser ann = Member("Ann", "Reno");
  Register(ann);
  const auto read = [&] {
    return Call<std::optional<TNuvGame>>([&](auto d) { m_client->ReadGameRecord("Ann", ann.Pw, d); }, {});
  };
  const auto write = [&](const TNuvGame& g, const std::string& id, bool start) {
    return Call<bool>([&](auto d) { m_client->WriteGameRecord("Ann", ann.Pw, g, RatedGameMark{id, start}, d); }, false);
  };
  auto id = [](int k) {
    char text[33];
    std::snprintf(text, sizeof text, "%032x", k);
    return std::string(text);
  };
  for (int k = 0; k < 9; ++k) {  // nine games won, one by one
    const TNuvGame now = read().value_or(TNuvGame{});
    ASSERT_TRUE(write(OneMore(now, -1), id(k), true));
    ASSERT_TRUE(write(OneMore(now, 1), id(k), false));
  }
  // The tenth game starts (a loss closes the cycle at 8), and the eleventh
  // starts before the tenth's result.
  const TNuvGame nine = read().value_or(TNuvGame{});
  ASSERT_TRUE(write(OneMore(nine, -1), id(9), true));
  const TNuvGame closed = read().value_or(TNuvGame{});
  EXPECT_EQ(CountsOf(closed), (Counts{10, 9, 1, 0, 8, 0, 0, 0, 0, 0, 8}));
  ASSERT_TRUE(write(OneMore(closed, -1), id(10), true));
  // The tenth game was won: its cycle scores 10.
  EXPECT_TRUE(write(OneMore(nine, 1), id(9), false));
  EXPECT_EQ(CountsOf(read().value_or(TNuvGame{})), (Counts{11, 10, 1, 0, 9, 1, 0, 1, 0, -1, 10}));
}

TEST_P(ClubServiceTest, StatisticsAndDirectory) {
  const auto zero = Call<std::optional<TNuvStat>>([&](auto d) { m_client->ReadStats(kGame, d); }, {});
  ASSERT_TRUE(zero);
  EXPECT_EQ(zero->Stat1, 0);
  EXPECT_TRUE(Call<bool>([&](auto d) { m_client->ReportStart(kGame, 1, 1, d); }, false));
  EXPECT_TRUE(Call<bool>([&](auto d) { m_client->ReportStart(kGame, 1, 0, d); }, false));
  EXPECT_TRUE(Call<bool>([&](auto d) { m_client->ReportLike(kGame, 1, "Ann", d); }, false));
  EXPECT_TRUE(Call<bool>(
      [&](auto d) {
        m_client->ReportGameStats(kGame, {1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}, d);
      },
      false));
  EXPECT_TRUE(Call<bool>(
      [&](auto d) {
        m_client->ReportGameStats(kGame, {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}, d);
      },
      false));
  EXPECT_FALSE(Call<bool>(
      [&](auto d) {
        m_client->ReportGameStats(kGame, {500, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, d);
      },
      true));
  const auto stats = Call<std::optional<TNuvStat>>([&](auto d) { m_client->ReadStats(kGame, d); }, {});
  ASSERT_TRUE(stats);
  EXPECT_EQ(stats->Stat1, 2);
  EXPECT_EQ(stats->Stat2, 1);
  EXPECT_EQ(stats->Stat3, 1);
  EXPECT_EQ(stats->Stat4, "Ann");
  EXPECT_EQ(stats->StatX[0], 1);
  EXPECT_EQ(stats->StatX[1], 1);
  EXPECT_EQ(stats->StatX[4], 1);
  EXPECT_EQ(stats->StatX[6], 1);

  // The directory names this service's own paths, protected.
  const auto text = Call<std::optional<std::string>>([&](auto d) { m_client->FetchDirectory(d); }, {});
  ASSERT_TRUE(text);
  Endpoints fresh = BuiltInEndpoints({}, {});
  const auto outcome = ApplyDirectory(fresh, text);
  EXPECT_TRUE(outcome.chatOn);
  EXPECT_TRUE(outcome.worldTopTenOn);
  EXPECT_EQ(*fresh.account.Plain(), *m_client->endpoints().account.Plain());
  EXPECT_EQ(*fresh.records.Plain(), *m_client->endpoints().records.Plain());
  EXPECT_EQ(*fresh.stats.Plain(), *m_client->endpoints().stats.Plain());
}

TEST_P(ClubServiceTest, WorldTournament) {
  const TNuvTour ann = Player("Ann"), bob = Player("Bob");
  EXPECT_TRUE(Call<bool>([&](auto d) { m_client->TourRegister(ann, d); }, false));
  EXPECT_TRUE(Call<bool>([&](auto d) { m_client->TourRegister(bob, d); }, false));
  EXPECT_FALSE(Call<bool>([&](auto d) { m_client->TourRegister(ann, d); }, true));
  TNuvTour rich = Player("Cy");
  rich.Rating = 2500;  // a new player starts at 1000
  EXPECT_FALSE(Call<bool>([&](auto d) { m_client->TourRegister(rich, d); }, true));

  const auto login = Call<TourLoginResult>([&](auto d) { m_client->TourLogin(ann, d); }, {});
  EXPECT_EQ(login.code, TourLoginResult::Code::Found);
  EXPECT_EQ(login.account.Date1, "01.02.2024");
  EXPECT_DOUBLE_EQ(login.account.Rating, 1000);
  TNuvTour wrongKey = ann;
  wrongKey.Key = std::string(30, 'Z');
  EXPECT_EQ(Call<TourLoginResult>([&](auto d) { m_client->TourLogin(wrongKey, d); }, {}).code,
            TourLoginResult::Code::NotFound);
  EXPECT_EQ(Call<std::optional<int>>([&](auto d) { m_client->TourCountPlayers(kGame, d); }, {}), 2);

  // A game between two 1000s: the provisional loss 985, then the win 1015.
  TNuvTour report = ann;
  report.Rating = 985, report.Sessions = 1, report.Date2 = "03.02.2024";
  EXPECT_TRUE(Call<bool>([&](auto d) { m_client->TourReportResult(report, d); }, false));
  report.Rating = 1015;
  EXPECT_TRUE(Call<bool>([&](auto d) { m_client->TourReportResult(report, d); }, false));
  report.Rating = 1045;  // the same game again, or a jump past one result
  EXPECT_FALSE(Call<bool>([&](auto d) { m_client->TourReportResult(report, d); }, true));
  report.Rating = 1200, report.Sessions = 2;
  EXPECT_FALSE(Call<bool>([&](auto d) { m_client->TourReportResult(report, d); }, true));

  const auto top = Call<std::optional<List10<TNuvTour>>>([&](auto d) { m_client->TourReadTop10(kGame, d); }, {});
  ASSERT_TRUE(top);
  EXPECT_EQ((*top)[0].Nick, "Ann");
  EXPECT_DOUBLE_EQ((*top)[0].Rating, 1015);
  EXPECT_EQ((*top)[0].Sessions, 1);
  EXPECT_EQ((*top)[1].Nick, "Bob");
  EXPECT_EQ((*top)[2].Nick, "#");
  EXPECT_EQ(Call<std::optional<int>>([&](auto d) { m_client->TourReadPlace(kGame, "Bob", bob.Key, d); }, {}), 2);
  EXPECT_FALSE(Call<std::optional<int>>([&](auto d) { m_client->TourReadPlace(kGame, "Bob", ann.Key, d); }, {}));

  // Tables: opened, listed with the stored rating, expired after ten quiet
  // minutes, removed only with the key.
  TNuvTable table = PresetTable(kGame);
  table.Nick = "Ann", table.Rating = 3000, table.Ip = "192.168.1.5", table.Port = 5000, table.Key = ann.Key;
  EXPECT_TRUE(Call<bool>([&](auto d) { m_client->TourCreateTable(table, d); }, false));
  TNuvTable badIp = table;
  badIp.Ip = "1.2.3.4;rm";
  EXPECT_FALSE(Call<bool>([&](auto d) { m_client->TourCreateTable(badIp, d); }, true));
  auto tables = Call<std::optional<List10<TNuvTable>>>([&](auto d) { m_client->TourReadTables(kGame, d); }, {});
  ASSERT_TRUE(tables);
  EXPECT_EQ((*tables)[0].Nick, "Ann");
  EXPECT_DOUBLE_EQ((*tables)[0].Rating, 1015);
  EXPECT_EQ((*tables)[0].Ip, "192.168.1.5");
  EXPECT_EQ((*tables)[0].Port, 5000);
  EXPECT_EQ((*tables)[1].Nick, "#");
  EXPECT_FALSE(Call<bool>([&](auto d) { m_client->TourRemoveTable(kGame, "Ann", bob.Key, d); }, true));
  m_now += 9 * 60 * 1000;
  EXPECT_TRUE(Call<bool>([&](auto d) { m_client->TourCreateTable(table, d); }, false));  // refreshed
  m_now += 9 * 60 * 1000;
  tables = Call<std::optional<List10<TNuvTable>>>([&](auto d) { m_client->TourReadTables(kGame, d); }, {});
  EXPECT_EQ((*tables)[0].Nick, "Ann");
  m_now += 2 * 60 * 1000;
  tables = Call<std::optional<List10<TNuvTable>>>([&](auto d) { m_client->TourReadTables(kGame, d); }, {});
  EXPECT_EQ((*tables)[0].Nick, "#");
  m_now -= 2 * 60 * 1000;
  EXPECT_TRUE(Call<bool>([&](auto d) { m_client->TourRemoveTable(kGame, "Ann", ann.Key, d); }, false));
  tables = Call<std::optional<List10<TNuvTable>>>([&](auto d) { m_client->TourReadTables(kGame, d); }, {});
  EXPECT_EQ((*tables)[0].Nick, "#");
}

TEST_P(ClubServiceTest, HostileRequestsAnswerInTheirFailureShapeAndChangeNothing) {
  Register(Member("Ann", "Reno"));
  TNuvGame guard;
  guard.Kon = 1, guard.Won = 1, guard.Sco = -1, guard.KonL = 1, guard.WonL = 1, guard.ScoL = -1, guard.Rating = -0.999;
  ASSERT_TRUE(WriteGame("Ann", "secret12", guard));
  ASSERT_TRUE(Call<bool>([&](auto d) { m_client->TourRegister(Player("Ann"), d); }, false));
  const std::string before = Snapshot();

  const std::string sql = "x'%3B DROP TABLE members%3B--";
  struct Case {
    const char* path;
    std::string body;
    const char* reply;
  } cases[] = {
      // SQL meta-characters in every field.
      {"/account",
       "nick=" + sql + "&pw=" + sql + "&city=" + sql + "&country1=" + sql + "&country2=" + sql + "&sex=" + sql +
           "&email=" + sql + "&dater=" + sql + "&R01=" + sql + "&R02=a&R03=a&R04=0&R05=0&R06=0",
       "refused"},
      {"/account", "nick=Ann'--&pw=secret12&label0=0", "no"},
      {"/account", "nick=Ann&pw=' OR '1'='1&label0=0", "no"},
      {"/account", "nick=" + sql + "&labelinforead=0", "no"},
      {"/records",
       "gid=23&nick=" + sql + "&city=" + sql + "&country=" + sql + "&score=1&R7=M&R8=4.0&R9=" + sql + "&R10=" + sql +
           "*",
       "$no#"},
      {"/records", "gid=23 OR 1=1", ""},
      {"/stats", "gid=23&stat3=1&stat4=" + sql, "$ no#"},
      {"/stats", "pid=23&nick=Ann&keyx=" + sql + "&", "no"},
      // Wrong types and missing fields.
      {"/records", "gid=23&nick=Ann&city=Omsk&country=1-001&score=abc&R7=M&R8=4.0&R9=%23&R10=%23*", "$no#"},
      {"/account", "kelmorating=abc", "$no#"},
      {"/account", "nick=Bob&pw=secret12&city=Omsk&country1=USA&country2=3-034&sex=M&dater=01.01.2024", "refused"},
      {"/stats", "gid=23&stat1=1", "$ no#"},
      {"/stats", "gid=23&stat1=1000&stat2=1", "$ no#"},
      // A wrong password.
      {"/account",
       "nick=Ann&pw=wrong123&labelinfosave=0&namei=&name2=&about=&telephone=&emailo=&website=&skype=&ok=&"
       "vk=&telegram=&facebook=&twitter=&instagramm=&youtube=",
       "refused"},
      // A forged game record: two games at once, and totals that disagree.
      {"/account",
       "nick=Ann&pw=secret12&kelmorating=3.003&kelmobest=0&kelmokon=3&kelmowin=3&kelmowon=0&kelmonih=0&"
       "kelmosco=3&kelmokonl=3&kelmowinl=3&kelmowonl=0&kelmonihl=0&kelmoscol=3&kelmoR1=0&kelmoR2=%23",
       "refused"},
      {"/account",
       "nick=Ann&pw=secret12&kelmorating=9&kelmobest=10&kelmokon=1&kelmowin=1&kelmowon=0&kelmonih=0&"
       "kelmosco=1&kelmokonl=1&kelmowinl=1&kelmowonl=0&kelmonihl=0&kelmoscol=1&kelmoR1=0&kelmoR2=%23",
       "refused"},
      // A forged tournament rating.
      {"/stats", "qid=23&nick=Ann&keyx=" + Player("Ann").Key + "&rating=1500&sessions=1&date2=01.01.2024", "$ no#"},
  };
  for (const auto& c : cases) {
    const auto [status, body] = Raw(QString::fromLatin1(c.path), QByteArray::fromStdString(c.body));
    EXPECT_EQ(status, 200) << c.body;
    EXPECT_EQ(body.toStdString(), c.reply) << c.body;
  }
  // Unknown operations, wrong methods, a photo that is not a JPEG.
  EXPECT_EQ(Raw(QStringLiteral("/account"), "hello=1").first, 400);
  EXPECT_EQ(Raw(QStringLiteral("/nowhere"), "gid=23").first, 404);
  const QByteArray notJpeg =
      "--b\r\nContent-Disposition: form-data; name=\"nick\"\r\n\r\nAnn\r\n--b\r\nContent-Disposition: form-data; "
      "name=\"pw\"\r\n\r\nsecret12\r\n--b\r\nContent-Disposition: form-data; name=\"file\"; "
      "filename=\"Ann.jpg\"\r\n\r\n"
      "<?php echo 1; ?>\r\n--b--\r\n";
  EXPECT_EQ(Raw(QStringLiteral("/photos/upload"), notJpeg, "multipart/form-data; boundary=b").second, "Refused");
  // An oversized body.
  EXPECT_NE(Raw(QStringLiteral("/records"), "gid=23&R10=" + QByteArray(1100 * 1024, 'a')).first, 200);

  EXPECT_EQ(Snapshot(), before);
}

TEST_P(ClubServiceTest, OversizedBodyIsAnswered413BeforeItIsSent) {
  QTcpSocket socket;
  socket.connectToHost(QHostAddress::LocalHost, m_server->Port());
  ASSERT_TRUE(socket.waitForConnected(3000));
  // Only the head goes out: the answer must not wait for two megabytes.
  socket.write("POST /records HTTP/1.1\r\nHost: x\r\nContent-Length: 2097152\r\n\r\ngid=23");
  QByteArray answer;
  QElapsedTimer timer;
  timer.start();
  while (!answer.contains("\r\n\r\n") && timer.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    answer += socket.readAll();
  }
  EXPECT_TRUE(answer.startsWith("HTTP/1.1 413")) << answer.toStdString();
}

TEST_P(ClubServiceTest, EveryFailureBecomesTheFailureValue) {
  // Nothing listens on the port any more.
  const quint16 port = m_server->Port();
  m_server.reset();
  ClubClient closed(EndpointsFor(port));
  EXPECT_EQ(AwaitClub<RegisterResult>(
                closed, [&](auto d) { closed.RegisterAccount(Member("Ann", "Reno"), d); }, RegisterResult::Created),
            RegisterResult::Failure);
  EXPECT_FALSE(AwaitClub<std::optional<int>>(
      closed, [&](auto d) { closed.CountMembers(d); }, 5));
  EXPECT_EQ(AwaitClub<TourLoginResult>(closed, [&](auto d) { closed.TourLogin(Player("Ann"), d); }, {}).code,
            TourLoginResult::Code::NoConnection);
  EXPECT_FALSE(AwaitClub<std::optional<std::string>>(
      closed, [&](auto d) { closed.FetchDirectory(d); }, "x"));

  // A service that accepts and never answers: the 3 s operations time out,
  // while the event loop keeps turning.
  QTcpServer silent;
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
  ClubClient waiting(EndpointsFor(silent.serverPort()));
  int ticks = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
  ticker.start(20);
  QElapsedTimer timer;
  timer.start();
  EXPECT_FALSE(AwaitClub<std::optional<List10<TNuvRecord>>>(
      waiting, [&](auto d) { waiting.ReadRecords(kGame, d); }, PresetRecords(kGame)));
  EXPECT_GE(timer.elapsed(), 2500);
  EXPECT_GT(ticks, 20);

  // Closing the program while a request is under way: the client goes, the
  // wait ends with the failure value.
  auto doomed = std::make_unique<ClubClient>(EndpointsFor(silent.serverPort()));
  QTimer::singleShot(100, [&] { doomed.reset(); });
  EXPECT_EQ(AwaitClub<std::optional<int>>(
                *doomed, [&](auto d) { doomed->CountMembers(d); }, std::optional<int>(-1)),
            -1);
  EXPECT_FALSE(doomed);
}

// What a host reads in the service's log: one line per request (method,
// path, operation, status, time) and, when the database fails an operation,
// a line naming the statement and one naming the operation, never a
// request's values.
namespace logged {
std::vector<std::pair<std::string, std::string>> lines;  // category, text
void Keep(QtMsgType, const QMessageLogContext& context, const QString& text) {
  lines.emplace_back(context.category ? context.category : "", text.toStdString());
}
}  // namespace logged

TEST_P(ClubServiceTest, TheLogHasALinePerRequestAndPerFailure) {
  logged::lines.clear();
  const QtMessageHandler before = qInstallMessageHandler(&logged::Keep);
  const auto answered = Raw(QStringLiteral("/records"), "rgid=23");
  const auto unknown = Raw(QStringLiteral("/stats"), "nothing=1");
  {
    QSqlQuery q(QSqlDatabase::database(m_connection));
    ASSERT_TRUE(q.exec(QStringLiteral("DROP TABLE stats")));
  }
  const auto failed = Raw(QStringLiteral("/stats"), "gid=23&stat1=1&stat2=0&pw=secret12");
  qInstallMessageHandler(before);
  EXPECT_EQ(answered.first, 200);
  EXPECT_EQ(unknown.first, 400);
  EXPECT_EQ(failed.first, 500);
  const auto has = [](const std::string& category, const std::regex& pattern) {
    return std::any_of(logged::lines.begin(), logged::lines.end(), [&](const auto& line) {
      return line.first == category && std::regex_search(line.second, pattern);
    });
  };
  EXPECT_TRUE(has("quarnel.club.request", std::regex("^POST /records CountRecords 200 [0-9.]+ ms$")));
  EXPECT_TRUE(has("quarnel.club.request", std::regex("^POST /stats Unknown 400 [0-9.]+ ms$")));
  EXPECT_TRUE(has("quarnel.club.request", std::regex("^POST /stats ReportStart 500 [0-9.]+ ms$")));
  EXPECT_TRUE(has("quarnel.club.database",
                  std::regex("^(statement failed|cannot prepare a statement): [\\s\\S]*\\[INSERT INTO stats")));
  EXPECT_TRUE(has("quarnel.club.operation", std::regex("^ReportStart failed")));
  for (const auto& [category, text] : logged::lines) EXPECT_EQ(text.find("secret12"), std::string::npos) << text;
}

// World tournament games named by the id both copies agreed: each player's
// result replaces that game's own provisional loss, never the other way
// round; a repeat changes nothing; another game's claims do not make this
// one's refused; and two results that cannot both be true count for
// neither player.
TEST_P(ClubServiceTest, WorldTournamentGamesKeepOneResultEach) {
  const TNuvTour ann = Player("Ann"), bob = Player("Bob");
  ASSERT_TRUE(Call<bool>([&](auto d) { m_client->TourRegister(ann, d); }, false));
  ASSERT_TRUE(Call<bool>([&](auto d) { m_client->TourRegister(bob, d); }, false));
  const auto claim = [&](const TNuvTour& who, double rating, int sessions, const std::string& game,
                         std::string_view what) {
    TNuvTour t = who;
    t.Rating = rating, t.Sessions = sessions, t.Date2 = "03.02.2024";
    return Call<bool>(
        [&](auto d) {
          m_client->Send(club::TourReportResultRequest(t, game, what),
                         [d](std::optional<std::string> reply) { d(reply && club::ReplyAck(*reply)); });
        },
        false);
  };
  const auto rating = [&](const TNuvTour& who) {
    const auto login = Call<TourLoginResult>([&](auto d) { m_client->TourLogin(who, d); }, {});
    EXPECT_EQ(login.code, TourLoginResult::Code::Found);
    return std::pair<double, int>{login.account.Rating, login.account.Sessions};
  };
  using RS = std::pair<double, int>;
  const std::string g1 = "00000000000000a1", g2 = "00000000000000a2", g3 = "00000000000000a3";

  // Game 1: both provisional losses, then Ann's win and Bob's loss.
  EXPECT_TRUE(claim(ann, 985, 1, g1, "start"));
  EXPECT_TRUE(claim(bob, 985, 1, g1, "start"));
  EXPECT_EQ(rating(ann), (RS{985, 1}));
  EXPECT_TRUE(claim(ann, 1015, 1, g1, "won"));
  EXPECT_TRUE(claim(bob, 985, 1, g1, "lost"));
  EXPECT_EQ(rating(ann), (RS{1015, 1}));
  EXPECT_EQ(rating(bob), (RS{985, 1}));
  // A repeat changes nothing; a provisional loss that arrives late neither;
  // a result is not changed afterwards.
  EXPECT_TRUE(claim(ann, 1015, 1, g1, "won"));
  EXPECT_TRUE(claim(ann, 985, 1, g1, "start"));
  EXPECT_FALSE(claim(ann, 1000, 1, g1, "drawn"));
  EXPECT_EQ(rating(ann), (RS{1015, 1}));

  // Game 2 starts for Ann; game 3's result arrives before game 2's and
  // before its own provisional loss: each counts once, whatever the
  // order, and the late loss changes nothing.
  EXPECT_TRUE(claim(ann, 1001, 2, g2, "start"));  // 1015 - 14
  EXPECT_TRUE(claim(ann, 1029, 3, g3, "won"));    // game 3 from 1001: +28 at most
  EXPECT_TRUE(claim(ann, 987, 3, g3, "start"));
  EXPECT_TRUE(claim(ann, 1015, 2, g2, "drawn"));  // game 2 from 1015: +0
  const RS afterThree = rating(ann);
  EXPECT_EQ(afterThree.second, 3);
  EXPECT_NEAR(afterThree.first, 1015 + 28, 0.01);

  // Game 4: both claim the win (each copy blamed the other): neither
  // counts, in either order of arrival, and the provisional losses go too.
  const std::string g4 = "00000000000000a4";
  const RS bobBefore = rating(bob);
  EXPECT_TRUE(claim(ann, afterThree.first - 10, 4, g4, "start"));
  EXPECT_TRUE(claim(bob, bobBefore.first - 15, 2, g4, "start"));
  EXPECT_TRUE(claim(bob, bobBefore.first + 15, 2, g4, "won"));
  EXPECT_EQ(rating(bob).first, bobBefore.first + 15) << "alone, the win stands";
  EXPECT_TRUE(claim(ann, afterThree.first + 10, 4, g4, "won"));
  EXPECT_EQ(rating(ann), (RS{afterThree.first, 4}));
  EXPECT_EQ(rating(bob), (RS{bobBefore.first, 2}));
  // ... and stays so when either sends it again.
  EXPECT_TRUE(claim(bob, bobBefore.first + 15, 2, g4, "won"));
  EXPECT_EQ(rating(bob), (RS{bobBefore.first, 2}));

  // Game 5: a win beside a game cut off without a winner: neither counts.
  const std::string g5 = "00000000000000a5";
  EXPECT_TRUE(claim(ann, afterThree.first - 10, 5, g5, "start"));
  EXPECT_TRUE(claim(bob, bobBefore.first - 15, 3, g5, "start"));
  EXPECT_TRUE(claim(ann, afterThree.first, 5, g5, "none"));
  EXPECT_TRUE(claim(bob, bobBefore.first + 15, 3, g5, "won"));
  EXPECT_EQ(rating(ann), (RS{afterThree.first, 5}));
  EXPECT_EQ(rating(bob), (RS{bobBefore.first, 3}));

  // Claims the service cannot read are refused and change nothing.
  EXPECT_FALSE(claim(ann, afterThree.first, 5, "not-an-id", "won"));
  EXPECT_FALSE(claim(ann, afterThree.first, 5, g5, "maybe"));
  EXPECT_FALSE(claim(ann, afterThree.first + 200, 6, "00000000000000a6", "won"));
  EXPECT_EQ(rating(ann), (RS{afterThree.first, 5}));

  // The places follow every move: Ann above Bob.
  EXPECT_EQ(Call<std::optional<int>>([&](auto d) { m_client->TourReadPlace(kGame, "Ann", ann.Key, d); }, {}), 1);
  EXPECT_EQ(Call<std::optional<int>>([&](auto d) { m_client->TourReadPlace(kGame, "Bob", bob.Key, d); }, {}), 2);
}

// Two claims of one world tournament game that cannot both stand, when the
// club's relay carried the game between the two players: what it saw
// decides. The end that stayed while the other closed its side wins; the
// end that left first wins nothing; a game the relay cut itself (here: idle)
// counts for neither. In either order of the claims, never two wins.
TEST_P(ClubServiceTest, DisputedTournamentClaimsFollowWhatTheRelaySaw) {
  const TNuvTour ann = Player("Ann"), bob = Player("Bob");
  ASSERT_TRUE(Call<bool>([&](auto d) { m_client->TourRegister(ann, d); }, false));
  ASSERT_TRUE(Call<bool>([&](auto d) { m_client->TourRegister(bob, d); }, false));
  const auto claim = [&](const TNuvTour& who, double rating, const std::string& game, std::string_view what) {
    TNuvTour t = who;
    t.Rating = rating, t.Sessions = 1, t.Date2 = "03.02.2024";
    return Call<bool>(
        [&](auto d) {
          m_client->Send(club::TourReportResultRequest(t, game, what),
                         [d](std::optional<std::string> reply) { d(reply && club::ReplyAck(*reply)); });
        },
        false);
  };
  const auto rating = [&](const TNuvTour& who) {
    return Call<TourLoginResult>([&](auto d) { m_client->TourLogin(who, d); }, {}).account.Rating;
  };
  const auto waitUntil = [](const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 10'000) {
      QEventLoop loop;
      QTimer::singleShot(5, &loop, &QEventLoop::quit);
      loop.exec();
    }
    return done();
  };
  const auto relayUrl = [&](const QString& query) {
    return QUrl(QStringLiteral("ws://127.0.0.1:%1/relay?").arg(m_server->Port()) + query);
  };
  enum class End { GuestLeaves, HostLeaves, RelayCuts };
  struct Case {
    const char* name;
    End end;
    bool hostClaimsFirst;
    bool hostWins, guestWins;
  };
  const Case cases[] = {
      {"the guest left, the host claims first", End::GuestLeaves, true, true, false},
      {"the guest left, the guest claims first", End::GuestLeaves, false, true, false},
      {"the host left", End::HostLeaves, true, false, true},
      {"the relay cut the game", End::RelayCuts, false, false, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string game = "00000000000000b" + std::to_string(++n);
    server::RelayLimits limits;
    if (c.end == End::RelayCuts) limits.pairedIdleMs = 300;
    m_server->Relaying().SetLimits(limits);
    TNuvTable table = PresetTable(kGame);
    table.Nick = "Ann", table.Rating = 1000, table.Ip = "192.168.1.5", table.Port = 5000, table.Key = ann.Key;
    ASSERT_TRUE(Call<bool>([&](auto d) { m_client->TourCreateTable(table, d); }, false));
    QWebSocket host, guest;
    QStringList hostLines, guestLines;
    QByteArray atGuest;
    QObject::connect(&host, &QWebSocket::textMessageReceived, [&](const QString& t) { hostLines << t; });
    QObject::connect(&guest, &QWebSocket::textMessageReceived, [&](const QString& t) { guestLines << t; });
    QObject::connect(&guest, &QWebSocket::binaryMessageReceived, [&](const QByteArray& b) { atGuest += b; });
    host.open(relayUrl(QStringLiteral("host=table&gid=%1&nick=Ann&key=%2").arg(kGame).arg(ann.Key.c_str())));
    ASSERT_TRUE(waitUntil([&] { return hostLines.contains(QStringLiteral("WAITING")); }));
    guest.open(relayUrl(QStringLiteral("gid=%1&table=Ann&nick=Bob&key=%2").arg(kGame).arg(bob.Key.c_str())));
    ASSERT_TRUE(waitUntil([&] { return guestLines.contains(QStringLiteral("PAIRED")) && hostLines.size() == 2; }));
    // The copies' handshake: the host's answer names the game.
    guest.sendBinaryMessage("nuv2315connect1Bob");
    const QByteArray answer = "connect2Ann       +:" + QByteArray::fromStdString(game);
    host.sendBinaryMessage(answer);
    ASSERT_TRUE(waitUntil([&] { return atGuest == answer; }));
    if (c.end == End::GuestLeaves) guest.close();
    if (c.end == End::HostLeaves) host.close();
    const auto witnessed = [&] {
      QSqlQuery q(QSqlDatabase::database(m_connection));
      q.prepare(QStringLiteral("SELECT COUNT(*) FROM relay_witness WHERE game_id = ?"));
      q.addBindValue(QString::fromStdString(game));
      return q.exec() && q.next() && q.value(0).toInt() == 1;
    };
    ASSERT_TRUE(waitUntil(witnessed));
    ASSERT_TRUE(waitUntil([&] {
      return host.state() == QAbstractSocket::UnconnectedState && guest.state() == QAbstractSocket::UnconnectedState;
    }));
    // Each copy blamed the other and claims the win.
    const double annBefore = rating(ann), bobBefore = rating(bob);
    EXPECT_TRUE(claim(ann, annBefore - 10, game, "start"));
    EXPECT_TRUE(claim(bob, bobBefore - 15, game, "start"));
    const auto annWon = [&] { EXPECT_TRUE(claim(ann, annBefore + 10, game, "won")); };
    if (c.hostClaimsFirst) annWon();
    EXPECT_TRUE(claim(bob, bobBefore + 15, game, "won"));
    if (!c.hostClaimsFirst) annWon();
    EXPECT_DOUBLE_EQ(rating(ann), annBefore + (c.hostWins ? 10 : 0));
    EXPECT_DOUBLE_EQ(rating(bob), bobBefore + (c.guestWins ? 15 : 0));
  }
}

INSTANTIATE_TEST_SUITE_P(Databases, ClubServiceTest, ::testing::Values("SQLite", "PostgreSQL"),
                         [](const auto& paramInfo) { return paramInfo.param; });

// The real program, killed without warning after acknowledging its writes.
class ServiceProcess {
 public:
  explicit ServiceProcess(const std::string& database) {
    m_process.setProgram(QStringLiteral(QUARNEL_CLUB_BINARY));
    m_process.setArguments({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--database"),
                            QString::fromStdString(database), QStringLiteral("--rate-limit"), QStringLiteral("0")});
    m_process.start();
    m_process.waitForStarted(5000);
    QByteArray line;
    QElapsedTimer timer;
    timer.start();
    while (!line.contains('\n') && timer.elapsed() < 10000) {
      m_process.waitForReadyRead(200);
      line += m_process.readAllStandardOutput();
    }
    const auto at = line.lastIndexOf(':');
    port = static_cast<quint16>(line.mid(at + 1, line.indexOf(',', at) - at - 1).toUInt());
  }
  ~ServiceProcess() {
    if (m_process.state() != QProcess::NotRunning) {
      m_process.kill();
      m_process.waitForFinished(5000);
    }
  }
  void Kill() {
    m_process.kill();  // SIGKILL
    m_process.waitForFinished(5000);
  }
  quint16 port = 0;

 private:
  QProcess m_process;
};

TEST(ClubServiceDurability, AcknowledgedWritesSurviveSigkill) {
  testing::TempDir dir;
  const std::string database = dir.File("club.db");
  {
    ServiceProcess service(database);
    ASSERT_NE(service.port, 0);
    ClubClient client(EndpointsFor(service.port));
    ASSERT_EQ(AwaitClub<RegisterResult>(
                  client, [&](auto d) { client.RegisterAccount(Member("Ann", "Reno"), d); }, RegisterResult::Failure),
              RegisterResult::Created);
    ASSERT_EQ(AwaitClub<std::optional<int>>(client, [&](auto d) { client.WriteRecord(kGame, Entry("Ann", 6), d); }, {}),
              1);
    service.Kill();
  }
  ServiceProcess restarted(database);
  ASSERT_NE(restarted.port, 0);
  ClubClient client(EndpointsFor(restarted.port));
  EXPECT_TRUE(AwaitClub<std::optional<TNuvUser>>(client, [&](auto d) { client.Login("Ann", "secret12", d); }, {}));
  const auto list =
      AwaitClub<std::optional<List10<TNuvRecord>>>(client, [&](auto d) { client.ReadRecords(kGame, d); }, {});
  ASSERT_TRUE(list);
  EXPECT_EQ((*list)[0].Nick, "Ann");
  EXPECT_EQ((*list)[0].Score, 6);
}

// Many writes at once, so they are committed in batches; the service is
// killed while some are still waiting. Every write it acknowledged is in
// the database afterwards.
TEST(ClubServiceDurability, AcknowledgedBatchedWritesSurviveSigkill) {
  testing::TempDir dir;
  const std::string database = dir.File("club.db");
  constexpr int kConnections = 8, kEach = 60;
  std::set<std::string> acknowledged;
  {
    ServiceProcess service(database);
    ASSERT_NE(service.port, 0);
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    std::vector<QByteArray> buffers(kConnections);
    std::vector<int> answered(kConnections, 0);
    for (int c = 0; c < kConnections; ++c) {
      sockets.push_back(std::make_unique<QTcpSocket>());
      sockets.back()->connectToHost(QHostAddress::LocalHost, service.port);
      ASSERT_TRUE(sockets.back()->waitForConnected(10000));
      for (int k = 0; k < kEach; ++k) {
        const std::string body = "gid=23&nick=Ann&city=Omsk&country=1-001&score=" + std::to_string(k % 21 - 10) +
                                 "&R7=M&R8=4.0&R9=c" + std::to_string(c) + "n" + std::to_string(k) + "&R10=%23*";
        sockets.back()->write(
            "POST /records HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
            "application/x-www-form-urlencoded\r\nContent-Length: " +
            QByteArray::number(static_cast<int>(body.size())) + "\r\n\r\n" + body.c_str());
      }
      sockets.back()->flush();
    }
    // Reads answers until about half are in, then kills the service.
    QElapsedTimer timer;
    timer.start();
    while (acknowledged.size() < kConnections * kEach / 2 && timer.elapsed() < 60000) {
      for (int c = 0; c < kConnections; ++c) {
        sockets[c]->waitForReadyRead(10);
        buffers[c] += sockets[c]->readAll();
        for (;;) {
          const auto headEnd = buffers[c].indexOf("\r\n\r\n");
          if (headEnd < 0) break;
          const QByteArray head = buffers[c].left(headEnd);
          const auto at = head.indexOf("Content-Length: ");
          ASSERT_GE(at, 0);
          const int length = head.mid(at + 16, head.indexOf('\r', at) - at - 16).toInt();
          if (buffers[c].size() < headEnd + 4 + length) break;
          const QByteArray body = buffers[c].mid(headEnd + 4, length);
          // A place is an acknowledgement; anything else is not.
          if (head.startsWith("HTTP/1.1 200") && body.startsWith('$') && body != "$no#") {
            acknowledged.insert("c" + std::to_string(c) + "n" + std::to_string(answered[c]));
          }
          ++answered[c];
          buffers[c].remove(0, headEnd + 4 + length);
        }
      }
    }
    service.Kill();
  }
  ASSERT_GE(acknowledged.size(), kConnections * kEach / 2);
  std::set<std::string> stored;
  {
    auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("after-kill"));
    db.setDatabaseName(QString::fromStdString(database));
    ASSERT_TRUE(db.open());
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT stamp FROM records")));
    while (q.next()) stored.insert(q.value(0).toString().toStdString());
    q.finish();
    db.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("after-kill"));
  for (const auto& marker : acknowledged) EXPECT_TRUE(stored.count(marker)) << marker << " was acknowledged and lost";
  // And the service starts again on what the kill left.
  ServiceProcess restarted(database);
  EXPECT_NE(restarted.port, 0);
}

// The backup is taken while the service runs and holds what it acknowledged;
// a backup it cannot make says why and leaves nothing behind.
TEST(ClubServiceProgram, BacksUpTheRunningClub) {
  testing::TempDir dir;
  const std::string database = dir.File("club.db");
  ServiceProcess service(database);
  ASSERT_NE(service.port, 0);
  ClubClient client(EndpointsFor(service.port));
  for (int k = 0; k < 3; ++k) {
    ASSERT_TRUE(
        AwaitClub<std::optional<int>>(client, [&](auto d) { client.WriteRecord(kGame, Entry("Ann", k), d); }, {}));
  }
  const auto run = [](const QStringList& arguments) {
    QProcess p;
    p.start(QStringLiteral(QUARNEL_CLUB_BINARY), arguments);
    EXPECT_TRUE(p.waitForFinished(30000));
    return std::make_pair(p.exitCode(), p.readAllStandardError());
  };
  const QString copy = QString::fromStdString(dir.File("copy.db"));
  EXPECT_EQ(
      run({QStringLiteral("--database"), QString::fromStdString(database), QStringLiteral("--backup"), copy}).first, 0);
  {
    auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("backup-copy"));
    db.setDatabaseName(copy);
    ASSERT_TRUE(db.open());
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM records WHERE nick = 'Ann'")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 3);
    q.finish();
    db.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("backup-copy"));

  const auto nowhere = run({QStringLiteral("--database"), QString::fromStdString(database), QStringLiteral("--backup"),
                            QStringLiteral("/nonexistent-folder/copy.db")});
  EXPECT_NE(nowhere.first, 0);
  EXPECT_TRUE(nowhere.second.contains("cannot create /nonexistent-folder/copy.db.part"))
      << nowhere.second.toStdString();
  const auto postgres = run({QStringLiteral("--database"), QStringLiteral("postgresql://club@127.0.0.1:1/club"),
                             QStringLiteral("--backup"), copy + QStringLiteral("2")});
  EXPECT_NE(postgres.first, 0);
  EXPECT_TRUE(postgres.second.contains("for PostgreSQL use pg_dump")) << postgres.second.toStdString();
  EXPECT_FALSE(QFile::exists(copy + QStringLiteral("2")));
}

TEST(ClubServiceProgram, RefusesWhatItCannotOpen) {
  QProcess p;
  p.start(QStringLiteral(QUARNEL_CLUB_BINARY),
          {QStringLiteral("--database"), QStringLiteral("/nonexistent-folder/x/club.db"), QStringLiteral("--port"),
           QStringLiteral("0")});
  ASSERT_TRUE(p.waitForFinished(10000));
  EXPECT_NE(p.exitCode(), 0);
  EXPECT_TRUE(p.readAllStandardError().contains("cannot open the database"));
}

}  // namespace
}  // namespace quarnel::club
