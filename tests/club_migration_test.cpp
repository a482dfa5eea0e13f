// SPDX-License-Identifier: GPL-3.0-or-later
// A club kept by the previous version of the service: its database is built
// here with that version's own statements (columns under the wire's short
// names), filled, and opened by the service as it is now. Every operation
// must then answer from the data as before, and go on writing into it.
#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "club_test_database.h"
#include "server/database.h"
#include "server/handlers.h"
#include "server/rating_tally.h"
#include "server/secret.h"

namespace quarnel::server {
namespace {

// A fixed moment keeps the test independent of the real clock. The table and the stored reply are
// written with this time, and Open() sets the service's clock to 1000 past it, so both look fresh
// however late the test runs.
constexpr std::int64_t kNow = 1'700'000'000'000;
// The raw tournament keys, as requests send them in keyx. The old rows hold only their hashes, so
// a request succeeds only if the service can still match a raw key against a hash stored before
// the upgrade.
const std::string kAnnKey(30, 'A');
const std::string kBobKey(30, 'B');

// The tables as schema version 3 left them.
const char* const kVersion3[] = {
    "CREATE TABLE schema_version (version INTEGER NOT NULL)",
    "INSERT INTO schema_version (version) VALUES (1)",
    "INSERT INTO schema_version (version) VALUES (2)",
    "INSERT INTO schema_version (version) VALUES (3)",
    "CREATE TABLE members (id {ID}, nick TEXT NOT NULL, nick_key TEXT NOT NULL UNIQUE, pw_hash TEXT NOT NULL,"
    " city TEXT NOT NULL, country1 TEXT NOT NULL, country2 TEXT NOT NULL, sex TEXT NOT NULL, email TEXT NOT NULL,"
    " dater TEXT NOT NULL, r01 TEXT NOT NULL, r02 TEXT NOT NULL, r03 TEXT NOT NULL, r04 INTEGER NOT NULL,"
    " r05 INTEGER NOT NULL, r06 INTEGER NOT NULL, rating DOUBLE PRECISION NOT NULL DEFAULT 0,"
    " best INTEGER NOT NULL DEFAULT 0, kon INTEGER NOT NULL DEFAULT 0, win INTEGER NOT NULL DEFAULT 0,"
    " won INTEGER NOT NULL DEFAULT 0, nih INTEGER NOT NULL DEFAULT 0, sco INTEGER NOT NULL DEFAULT 0,"
    " konl INTEGER NOT NULL DEFAULT 0, winl INTEGER NOT NULL DEFAULT 0, wonl INTEGER NOT NULL DEFAULT 0,"
    " nihl INTEGER NOT NULL DEFAULT 0, scol INTEGER NOT NULL DEFAULT 0, g_r1 INTEGER NOT NULL DEFAULT 0,"
    " g_r2 TEXT NOT NULL DEFAULT '#', pending INTEGER NOT NULL DEFAULT 0, base_kon INTEGER NOT NULL DEFAULT 0,"
    " base_win INTEGER NOT NULL DEFAULT 0, base_won INTEGER NOT NULL DEFAULT 0, base_nih INTEGER NOT NULL DEFAULT 0,"
    " base_konl INTEGER NOT NULL DEFAULT 0, base_winl INTEGER NOT NULL DEFAULT 0, base_wonl INTEGER NOT NULL DEFAULT 0,"
    " base_nihl INTEGER NOT NULL DEFAULT 0, base_scol INTEGER NOT NULL DEFAULT 0, info TEXT)",
    "CREATE INDEX members_by_rating ON members (rating DESC, id)",
    "CREATE TABLE photos (nick_key TEXT PRIMARY KEY, data {BLOB} NOT NULL)",
    "CREATE TABLE records (id {ID}, gid INTEGER NOT NULL, score INTEGER NOT NULL, nick TEXT NOT NULL,"
    " country TEXT NOT NULL, city TEXT NOT NULL, r07 TEXT NOT NULL, r08 TEXT NOT NULL, r09 TEXT NOT NULL,"
    " r10 TEXT NOT NULL, score_group INTEGER NOT NULL DEFAULT 0, order_in_group BIGINT NOT NULL DEFAULT 0)",
    "CREATE INDEX records_by_place ON records (gid, score_group DESC, order_in_group)",
    "CREATE INDEX records_of_player ON records (gid, nick, city, score_group DESC, order_in_group)",
    "CREATE TABLE record_groups (gid INTEGER NOT NULL, score_group INTEGER NOT NULL, records BIGINT NOT NULL,"
    " PRIMARY KEY (gid, score_group))",
    "CREATE TABLE rating_counts (board INTEGER NOT NULL, level INTEGER NOT NULL, node BIGINT NOT NULL,"
    " players BIGINT NOT NULL, PRIMARY KEY (board, level, node))",
    "CREATE TABLE stats (gid INTEGER PRIMARY KEY, stat1 INTEGER NOT NULL DEFAULT 0, stat2 INTEGER NOT NULL DEFAULT 0,"
    " stat3 INTEGER NOT NULL DEFAULT 0, stat4 TEXT NOT NULL DEFAULT '-', x1 INTEGER NOT NULL DEFAULT 0,"
    " x2 INTEGER NOT NULL DEFAULT 0, x3 INTEGER NOT NULL DEFAULT 0, x4 INTEGER NOT NULL DEFAULT 0,"
    " x5 INTEGER NOT NULL DEFAULT 0, x6 INTEGER NOT NULL DEFAULT 0, x7 INTEGER NOT NULL DEFAULT 0,"
    " x8 INTEGER NOT NULL DEFAULT 0, x9 INTEGER NOT NULL DEFAULT 0, x10 INTEGER NOT NULL DEFAULT 0,"
    " x11 INTEGER NOT NULL DEFAULT 0, x12 INTEGER NOT NULL DEFAULT 0, staty INTEGER NOT NULL DEFAULT 0,"
    " statz TEXT NOT NULL DEFAULT '-')",
    "CREATE TABLE tour_players (id {ID}, gid INTEGER NOT NULL, nick TEXT NOT NULL, nick_key TEXT NOT NULL,"
    " country TEXT NOT NULL, city TEXT NOT NULL, sex TEXT NOT NULL, email TEXT NOT NULL, key_hash TEXT NOT NULL,"
    " date1 TEXT NOT NULL, rating DOUBLE PRECISION NOT NULL, sessions INTEGER NOT NULL, date2 TEXT NOT NULL,"
    " r13 INTEGER NOT NULL, r14 INTEGER NOT NULL, r15 TEXT NOT NULL, pending INTEGER NOT NULL DEFAULT 0,"
    " base_rating DOUBLE PRECISION NOT NULL DEFAULT 0, UNIQUE (gid, nick_key))",
    "CREATE INDEX tour_by_rating ON tour_players (gid, rating DESC, id)",
    "CREATE TABLE tour_tables (gid INTEGER NOT NULL, nick_key TEXT NOT NULL, nick TEXT NOT NULL,"
    " rating DOUBLE PRECISION NOT NULL, ip TEXT NOT NULL, port INTEGER NOT NULL, r1 INTEGER NOT NULL,"
    " r2 INTEGER NOT NULL, r3 TEXT NOT NULL, opened BIGINT NOT NULL, refreshed BIGINT NOT NULL,"
    " PRIMARY KEY (gid, nick_key))",
    "CREATE TABLE seen_results (id TEXT PRIMARY KEY, reply TEXT NOT NULL, at BIGINT NOT NULL)",
    "CREATE INDEX seen_results_at ON seen_results (at)",
};

// Runs once per database kind. A test calls MakeVersion3Club() first and Open() second: the
// service has to find the old tables already filled, otherwise there would be nothing to carry
// over. After that, requests go through Form() and Relay(), straight to the handlers without any
// network.
class MigrationTest : public testing::ClubTestDatabase {
 protected:
  // The handlers were built on *m_db, so they go first, then the database, and only then does the
  // base class clean up. Any other order would leave something using an object or a connection
  // that is already gone.
  void TearDown() override {
    m_handlers.reset();
    m_db.reset();
    testing::ClubTestDatabase::TearDown();
  }

  // Builds and fills the old database on a connection of its own, closed
  // before the service opens it.
  void MakeVersion3Club() {
    // A name different from m_connection, because Qt replaces a connection when another is added
    // under the same name, and Open() uses m_connection for the service.
    const QString name = m_connection + QStringLiteral("-old");
    {
      // This block exists for its closing brace: db and the queries made from it must be destroyed
      // before removeDatabase() below, or Qt warns that the connection is still in use.
      QSqlDatabase db = QSqlDatabase::addDatabase(
          GetParam() == "PostgreSQL" ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"), name);
      // PostgreSQL is reached over host, port and login, with the database picked by name. For
      // SQLite the database name is simply the path of the file.
      if (GetParam() == "PostgreSQL") {
        db.setHostName(m_target.host);
        db.setPort(m_target.port);
        db.setUserName(m_target.user);
        db.setPassword(m_target.password);
        db.setDatabaseName(m_target.name);
      } else {
        db.setDatabaseName(m_target.file);
      }
      // A failed ASSERT returns from this function only, which is why the test wraps the call in
      // ASSERT_NO_FATAL_FAILURE to stop as well.
      ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
      const bool postgres = GetParam() == "PostgreSQL";
      // Takes the SQL by value because the placeholders are replaced in place. {ID} and {BLOB} are
      // the spots where the two databases need different types; the rest of each statement is
      // shared.
      const auto exec = [&](QString sql, const QVariantList& values = {}) {
        sql.replace(QLatin1String("{ID}"),
                    postgres ? QLatin1String("BIGSERIAL PRIMARY KEY") : QLatin1String("INTEGER PRIMARY KEY"));
        sql.replace(QLatin1String("{BLOB}"), postgres ? QLatin1String("BYTEA") : QLatin1String("BLOB"));
        QSqlQuery q(db);
        bool ok = false;
        // Statements without values run directly. The others are prepared and their values bound
        // by position, so the list must follow the order of the question marks. A failed prepare
        // skips both the binding and the execution.
        if (values.isEmpty()) {
          ok = q.exec(sql);
        } else {
          ok = q.prepare(sql);
          for (int i = 0; ok && i < values.size(); ++i) q.bindValue(i, values[i]);
          ok = ok && q.exec();
        }
        // EXPECT, not ASSERT: a failing statement marks the test as failed and prints its SQL, but
        // the building goes on, so one run shows every statement that broke.
        EXPECT_TRUE(ok) << sql.toStdString() << ": " << q.lastError().text().toStdString();
      };
      // The array's order matters, since each index needs its table to exist already.
      for (const char* statement : kVersion3) exec(QString::fromLatin1(statement));

      // Hashed at run time and bound as a value, so the stored row answers to the plain password
      // the requests send later.
      const QString annHash = QString::fromStdString(*HashSecret("secret12"));
      const QString bobHash = QString::fromStdString(*HashSecret("secret34"));
      // Ann: five rounds (3 won, 2 lost), her cycle at five rounds; Bob:
      // three rounds won.
      exec(QStringLiteral(
               "INSERT INTO members (nick, nick_key, pw_hash, city, country1, country2, sex, email, dater, r01, r02,"
               " r03, r04, r05, r06, rating, best, kon, win, won, nih, sco, konl, winl, wonl, nihl, scol, g_r1, g_r2,"
               " info) VALUES ('Ann', 'ann', ?, 'Omsk', 'Russia', '1-001', 'W', 'ann@club.org', '01.02.2024', 'xxx',"
               " 'yyy', 'zzz', 4, 5, 6, 0.205, 2, 5, 3, 2, 0, 1, 5, 3, 2, 0, 1, 7, 'gr', ?)"),
           {annHash, QStringLiteral("Ann~Smith~Plays on Sundays~~~~~~~~~~~")});
      exec(QStringLiteral(
               "INSERT INTO members (nick, nick_key, pw_hash, city, country1, country2, sex, email, dater, r01, r02,"
               " r03, r04, r05, r06, rating, best, kon, win, won, nih, sco, konl, winl, wonl, nihl, scol)"
               " VALUES ('Bob', 'bob', ?, 'Perm', 'Russia', '1-001', 'M', 'bob@club.org', '03.04.2024', 'xxx', 'xxx',"
               " 'xxx', 0, 0, 0, 1.003, 0, 3, 3, 0, 0, 3, 3, 3, 0, 0, 3)"),
           {bobHash});
      // The key is the lower-case nick, while the test later asks for "Ann.jpg"; the same bytes
      // must come back.
      exec(QStringLiteral("INSERT INTO photos (nick_key, data) VALUES ('ann', ?)"), {QByteArray("JPEG of Ann")});
      // List 23: Bob's 7 first, then Ann's two 5s in the order written.
      exec(QStringLiteral(
          "INSERT INTO records (gid, score, nick, country, city, r07, r08, r09, r10, score_group, order_in_group)"
          " VALUES (23, 5, 'Ann', '1-001', 'Omsk', 'W', '4.0', '#', '#', 5, 1),"
          " (23, 7, 'Bob', '1-001', 'Perm', 'M', '4.0', '#', '#', 7, 1),"
          " (23, 5, 'Ann', '1-001', 'Omsk', 'W', '4.0', '#', '#', 5, 2)"));
      // Must agree with the rows just inserted: two records in group 5 and one in group 7. The
      // three together are what "rgid=23" is expected to report.
      exec(QStringLiteral("INSERT INTO record_groups (gid, score_group, records) VALUES (23, 5, 2), (23, 7, 1)"));
      // Nearly every column gets a value of its own, x1 to x12 simply counting from 1 to 12, so
      // two columns swapped in the upgrade would show up in the reply.
      exec(QStringLiteral(
          "INSERT INTO stats (gid, stat1, stat2, stat3, stat4, x1, x2, x3, x4, x5, x6, x7, x8, x9, x10, x11, x12,"
          " staty, statz) VALUES (23, 10, 4, 2, 'Ann', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0, '-')"));
      // Ann's 1012.5 against Bob's 1000 fixes the order of the tournament list and gives Bob place
      // 2.
      exec(QStringLiteral(
               "INSERT INTO tour_players (gid, nick, nick_key, country, city, sex, email, key_hash, date1, rating,"
               " sessions, date2, r13, r14, r15) VALUES (23, 'Ann', 'ann', '1-001', 'Omsk', 'W', 'ann@club.org', ?,"
               " '01.02.2024', 1012.5, 3, '03.02.2024', 1, 2, 'tt')"),
           {QString::fromStdString(*HashSecret(kAnnKey))});
      exec(QStringLiteral(
               "INSERT INTO tour_players (gid, nick, nick_key, country, city, sex, email, key_hash, date1, rating,"
               " sessions, date2, r13, r14, r15) VALUES (23, 'Bob', 'bob', '1-001', 'Perm', 'M', 'bob@club.org', ?,"
               " '05.02.2024', 1000, 0, '05.02.2024', 0, 0, '#')"),
           {QString::fromStdString(*HashSecret(kBobKey))});
      // Opened and refreshed at kNow, so by the service's clock the table is only 1000 old and
      // still belongs in the list.
      exec(QStringLiteral(
               "INSERT INTO tour_tables (gid, nick_key, nick, rating, ip, port, r1, r2, r3, opened, refreshed)"
               " VALUES (23, 'ann', 'Ann', 1012.5, '10.0.0.1', 5000, 1, 2, 'x', ?, ?)"),
           {QVariant::fromValue(kNow), QVariant::fromValue(kNow)});
      // The id is the resultid that the test sends with Dan's record. The reply $9# could not be a
      // place in a list of three, so getting it back proves that it came from this row and was not
      // worked out anew.
      exec(QStringLiteral("INSERT INTO seen_results (id, reply, at) VALUES ('0123456789abcdef0123456789abcdef',"
                          " '$9#', ?)"),
           {QVariant::fromValue(kNow)});
      // The rating counts as version 3 kept them.
      std::map<int, std::map<std::pair<int, std::int64_t>, long long>> boards;
      // These ratings must be the ones in the members and tour_players rows above, because places
      // are expected to agree with them. For example, asking about 0.5 gives place 2, as only
      // Bob's 1.003 is higher.
      for (double r : {0.205, 1.003}) RatingTally::Tally(boards[kMembersBoard], r);
      for (double r : {1012.5, 1000.0}) RatingTally::Tally(boards[23], r);
      // The tally has already merged players who share a level and node into one entry, so each
      // entry becomes one row and the primary key (board, level, node) is never hit twice.
      for (const auto& [board, rows] : boards) {
        for (const auto& [row, players] : rows) {
          exec(QStringLiteral("INSERT INTO rating_counts (board, level, node, players) VALUES (?, ?, ?, ?)"),
               {board, row.first, QVariant::fromValue(row.second), QVariant::fromValue(players)});
        }
      }
      // Closed before Open() connects, so the service doesn't meet a second connection to the same
      // database.
      db.close();
    }
    QSqlDatabase::removeDatabase(name);
  }

  void Open() {
    // The upgrade has to happen while the Database is constructed: nothing else is called before
    // the test reads the schema version. The handlers are created only if that succeeded.
    m_db = std::make_unique<Database>(m_target, m_connection);
    ASSERT_TRUE(m_db->ok()) << m_db->error().toStdString();
    m_handlers = std::make_unique<ClubHandlers>(*m_db);
    m_handlers->clock = [] { return kNow + 1000; };
  }

  // A step of the relay as this instance takes it.
  Reply Relay(RelayStep::Kind kind, RelayAsk ask = {}) {
    ClubRequest request;
    request.kind = ClubRequest::Kind::Relay;
    request.relay.kind = kind;
    request.relay.ask = std::move(ask);
    // The same instance name goes with every step, so opening, finding and closing all come from
    // one place.
    request.relay.instance = "https://one.example.org";
    return m_handlers->Handle(request);
  }

  // Returns the body for an exact comparison. A status other than 200 is reported with the request
  // but doesn't stop the test, so the remaining cases still run.
  std::string Form(Endpoint endpoint, const std::string& body) {
    const Reply r = m_handlers->Form(endpoint, body);
    EXPECT_EQ(r.status, 200) << body;
    return r.body;
  }

  // Declared before the handlers, because members are destroyed in reverse order and the handlers
  // must not outlive the database they were built on.
  std::unique_ptr<Database> m_db;
  std::unique_ptr<ClubHandlers> m_handlers;
};

// The strings do double duty: GetParam() selects the driver by them, and they end up in the test
// names, where GoogleTest accepts only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Databases, MigrationTest, ::testing::Values("SQLite", "PostgreSQL"),
                         [](const auto& paramInfo) { return paramInfo.param; });

// The order is part of the test: reads of the untouched data, then writes, then reads that show
// old and new values combined, and finally the relay. Moving a write earlier would change the
// replies expected before it.
TEST_P(MigrationTest, AClubOfTheVersionBeforeAnswersEveryOperationAsBefore) {
  ASSERT_NO_FATAL_FAILURE(MakeVersion3Club());
  ASSERT_NO_FATAL_FAILURE(Open());
  {
    // Looks through the service's own connection. The block ends the query before the connection
    // is closed in TearDown().
    QSqlQuery q(QSqlDatabase::database(m_connection));
    // The old database has one row per version, 1 to 3, so the current version is the highest, not
    // the first one found.
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT MAX(version) FROM schema_version")) && q.next());
    EXPECT_EQ(q.value(0).toInt(), kSchemaVersion);
  }
  const std::string ann = "nick=Ann&pw=secret12";
  const std::string annTour = "nick=Ann&keyx=" + kAnnKey;
  struct Case {
    Endpoint endpoint;
    std::string body;
    std::string reply;
  };
  // Replies are compared character by character. In the record list the first number is the place
  // and the second the row's id: "$1 2 7 Bob" is place 1, id 2, score 7, since Bob's row was
  // inserted between Ann's two.
  const std::vector<Case> before = {
      {Endpoint::Account, ann + "&label0=0", "$Omsk Russia 1-001 W ann@club.org 01.02.2024 xxx yyy zzz 4 5 6$"},
      {Endpoint::Account, "kelmokon=0", "$1 Bob Perm Russia 1-001 M 1.003*$2 Ann Omsk Russia 1-001 W 0.205*"},
      {Endpoint::Account, "kelmorating=0.5", "$2#"},
      {Endpoint::Account, "label1=1", "$2#"},
      {Endpoint::Account, "nick=Ann&labelinforead=1", "$Ann~Smith~Plays on Sundays~~~~~~~~~~~$"},
      {Endpoint::Account, ann + "&kelmobest=0", "$0.205 2 5 3 2 0 1 5 3 2 0 1 7 gr$"},
      {Endpoint::Records, "rgid=23", "$3#"},
      {Endpoint::Records, "gid=23",
       "$1 2 7 Bob 1-001 Perm M 4.0 # #*$2 1 5 Ann 1-001 Omsk W 4.0 # #*$3 3 5 Ann 1-001 Omsk W 4.0 # #*"},
      {Endpoint::Records, "gid=23&nick=Ann&city=Omsk",
       "$2 1 5 Ann 1-001 Omsk W 4.0 # #*$3 3 5 Ann 1-001 Omsk W 4.0 # #*"},
      {Endpoint::Stats, "gid=23", "$10 4 2 Ann 1 2 3 4 5 6 7 8 9 10 11 12 0 -*"},
      {Endpoint::Stats, "pid=23&" + annTour + "&", "$01.02.2024 1012.5 3 03.02.2024 1 2 tt*"},
      {Endpoint::Stats, "sid=23", "$1 Ann 1-001 Omsk W 1012.5 3*$2 Bob 1-001 Perm M 1000 0*"},
      {Endpoint::Stats, "tid=23&nick=Bob&keyx=" + kBobKey, "$2#"},
      {Endpoint::Stats, "uid=23", "$2#"},
      {Endpoint::Stats, "vid=23", "$1 Ann 1012.5 10.0.0.1 5000*"},
      // A result already answered gets its first reply again.
      {Endpoint::Records,
       "gid=23&nick=Dan&city=Omsk&country=1-001&score=9&R7=M&R8=4.0&R9=%23&R10=%23&resultid="
       "0123456789abcdef0123456789abcdef*",
       "$9#"},
  };
  for (const auto& c : before) EXPECT_EQ(Form(c.endpoint, c.body), c.reply) << c.body;
  // Ann's table waits for a relayed guest from now on.
  RelayAsk annTable{RelayAsk::Kind::HostTable, "", 23, "Ann", kAnnKey, ""};
  EXPECT_EQ(Relay(RelayStep::Kind::OpenTable, annTable).body, "WAITING");
  const Reply photo = m_handlers->DownloadPhoto("Ann.jpg");
  EXPECT_EQ(photo.status, 200);
  EXPECT_EQ(photo.body, "JPEG of Ann");

  // Every kind of write goes on from the data that was there.
  const std::vector<Case> writes = {
      {Endpoint::Account,
       ann + "&kelmokon=6&kelmowin=4&kelmowon=2&kelmonih=0&kelmosco=2&kelmokonl=6&kelmowinl=4&kelmowonl=2"
             "&kelmonihl=0&kelmoscol=2&kelmobest=2&kelmorating=0.339&kelmoR1=7&kelmoR2=gr",
       "ok"},
      {Endpoint::Records, "gid=23&nick=Cid&city=Omsk&country=1-001&score=6&R7=M&R8=4.0&R9=%23&R10=%23*", "$2#"},
      {Endpoint::Stats, "gid=23&stat1=1&stat2=0", "$ ok#"},
      {Endpoint::Stats, "gid=23&stat3=1&stat4=Bob", "$ ok#"},
      {Endpoint::Stats, "qid=23&" + annTour + "&rating=1020&sessions=4&date2=04.02.2024", "$ ok#"},
      {Endpoint::Stats, "vid=23&" + annTour + "&ip=10.0.0.2&port=5001&R1=3&R2=4&R3=y*", "$ ok#"},
  };
  // Run in the order listed: Ann's rating becomes 1020 before her table is renewed, and the later
  // table list is expected to show 1020.
  for (const auto& c : writes) EXPECT_EQ(Form(c.endpoint, c.body), c.reply) << c.body;
  // Account totals replace the old ones (5 rounds become the 6 sent), while the stats counters add
  // up: 10 + 1 = 11, 4 + 0 = 4, 2 + 1 = 3. Place 3 for a rating of 0.3 shows that the old counts
  // were updated, as Ann's 0.339 now lies above it beside Bob's 1.003. Cid's 6 goes between 7 and
  // the 5s with id 4, and Dan is absent because his result was only answered again, not stored.
  const std::vector<Case> after = {
      {Endpoint::Account, ann + "&kelmobest=0", "$0.339 2 6 4 2 0 2 6 4 2 0 2 7 gr$"},
      {Endpoint::Account, "kelmorating=0.3", "$3#"},
      {Endpoint::Records, "gid=23",
       "$1 2 7 Bob 1-001 Perm M 4.0 # #*$2 4 6 Cid 1-001 Omsk M 4.0 # #*$3 1 5 Ann 1-001 Omsk W 4.0 # #*"
       "$4 3 5 Ann 1-001 Omsk W 4.0 # #*"},
      {Endpoint::Stats, "gid=23", "$11 4 3 Bob 1 2 3 4 5 6 7 8 9 10 11 12 0 -*"},
      {Endpoint::Stats, "pid=23&" + annTour + "&", "$01.02.2024 1020 4 04.02.2024 1 2 tt*"},
      {Endpoint::Stats, "tid=23&nick=Bob&keyx=" + kBobKey, "$2#"},
      {Endpoint::Stats, "vid=23", "$1 Ann 1020 10.0.0.2 5001*"},
  };
  for (const auto& c : after) EXPECT_EQ(Form(c.endpoint, c.body), c.reply) << c.body;

  // Renewing the table kept its relay; Bob's guest finds it (a lookup alone
  // uses nothing up), the pairing closes it, and a new code can be given.
  RelayAsk bobAtAnn{RelayAsk::Kind::GuestTable, "", 23, "Bob", kBobKey, "Ann"};
  EXPECT_EQ(Relay(RelayStep::Kind::FindTable, bobAtAnn).body, "HERE");
  EXPECT_EQ(Relay(RelayStep::Kind::FindTable, bobAtAnn).body, "HERE");
  // Closing takes the same ask that opened the relay, with Ann's name and key as the host.
  EXPECT_EQ(Relay(RelayStep::Kind::CloseTable, annTable).body, "OK");
  EXPECT_EQ(Relay(RelayStep::Kind::FindTable, bobAtAnn).body, "UNKNOWN");
  // Opening a code needs no player or key, so the ask stays empty.
  const Reply code = Relay(RelayStep::Kind::OpenCode);
  // The digits can't be known beforehand, so only the form is checked. regex_match covers the
  // whole body, so anything before or after the 16 digits would fail.
  EXPECT_TRUE(std::regex_match(code.body, std::regex("CODE [0-9]{16}"))) << code.body;
}

}  // namespace
}  // namespace quarnel::server
