// SPDX-License-Identifier: GPL-3.0-or-later
// The club service keeps places beside its data instead of counting them on
// every request. These tests compare every place it gives with a plain count
// over the same rows, on random data with many ties: the rating counts on
// their own, the places of records and tournament players through the
// service's operations, and the places of a database written by the schema
// before the counts existed, once the service has moved it on.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "club_test_database.h"
#include "club_wire/wire.h"
#include "server/database.h"
#include "server/handlers.h"
#include "server/rating_tally.h"

namespace quarnel::server {
namespace {

// Holds one Database and the ClubHandlers built on it, and gives each test two ways to the same
// rows: Form sends a request body straight to the handlers, while Count, Exec and
// PlayerRecordsByCount run plain SQL over the connection named m_connection. A test has to call
// Open before it uses any of them. What the service answers is then compared with what the SQL
// counts.
class PlacesTest : public testing::ClubTestDatabase {
 protected:
  // The handlers were built on the Database, so they go first, and both are gone before the base
  // class does its own teardown.
  void TearDown() override {
    m_handlers.reset();
    m_db.reset();
    testing::ClubTestDatabase::TearDown();
  }

  // May be called again within a test: the old handlers and Database are released before a new
  // Database takes the same target and connection name. With a lower upToVersion the schema stops
  // at that version, and a later Open() moves the same data on. A failed ASSERT here leaves only
  // Open, not the test that called it.
  void Open(int upToVersion = kSchemaVersion) {
    m_handlers.reset();
    m_db.reset();
    m_db = std::make_unique<Database>(m_target, m_connection, upToVersion);
    ASSERT_TRUE(m_db->ok()) << m_db->error().toStdString();
    m_handlers = std::make_unique<ClubHandlers>(*m_db);
  }

  // One value a reference query answers.
  long long Count(const QString& sql, const QVariantList& values) {
    // Looks up by name the connection that Open handed to Database, so it sees the rows the
    // service sees. The checks are EXPECT because gtest's ASSERT macros cannot be used in a
    // function that returns a value.
    QSqlQuery q(QSqlDatabase::database(m_connection));
    EXPECT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString();
    for (int i = 0; i < values.size(); ++i) q.bindValue(i, values[i]);
    EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
    EXPECT_TRUE(q.next());
    // The number is taken out of the query before FinishAll is called, so nothing is read from the
    // query afterwards.
    const long long n = q.value(0).toLongLong();
    m_db->FinishAll();
    return n;
  }

  // Values are bound by position, one for each question mark. A statement without values skips
  // prepare and runs directly. An ASSERT that fails here ends only this helper, and the test goes
  // on.
  void Exec(const QString& sql, const QVariantList& values = {}) {
    QSqlQuery q(QSqlDatabase::database(m_connection));
    if (values.isEmpty()) {  // PostgreSQL prepares no table definitions
      ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
      return;
    }
    ASSERT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString();
    for (int i = 0; i < values.size(); ++i) q.bindValue(i, values[i]);
    ASSERT_TRUE(q.exec()) << sql.toStdString() << ": " << q.lastError().text().toStdString();
  }

  // Calls the handlers directly, with no HTTP server between. The body is already in form
  // encoding, so callers escape it themselves, as %23 for "#".
  std::string Form(Endpoint endpoint, const std::string& body) {
    const Reply r = m_handlers->Form(endpoint, body);
    EXPECT_EQ(r.status, 200) << body;
    return r.body;
  }

  // The form in which the service answers a single number: N(4) is "$4#".
  static std::string N(long long n) { return "$" + std::to_string(n) + "#"; }

  // The records of a player as the service used to rank them: the whole
  // list numbered in its order, then the player's rows.
  std::string PlayerRecordsByCount(int gid, const std::string& nick) {
    // The chat list runs newest first and ignores the score. The other lists run by score from the
    // highest, and among equal scores the earlier id stands higher.
    const QString order = gid == kChatList ? QStringLiteral("id DESC") : QStringLiteral("score DESC, id");
    QSqlQuery q(QSqlDatabase::database(m_connection));
    // The inner query numbers the whole list before the outer one picks the player. With the nick
    // filter inside, the numbers would run from 1 over the player's own rows alone. At most ten
    // rows come back, the best placed ones.
    EXPECT_TRUE(q.prepare(
        QStringLiteral("SELECT id, score, nick, country, city, sex, program_version, stamp, message, place FROM"
                       " (SELECT *, ROW_NUMBER() OVER (ORDER BY %1) AS place FROM records"
                       " WHERE gid = ?) ranked WHERE nick = ? AND city = ? ORDER BY place LIMIT 10")
            .arg(order)));
    q.bindValue(0, gid);
    q.bindValue(1, QString::fromStdString(nick));
    q.bindValue(2, QStringLiteral("Omsk"));
    EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
    std::string out;
    while (q.next()) {
      // The place is selected last, as column 9, but written first; columns 0 to 8 follow,
      // separated by spaces, and "*" closes the record. A player with no rows gives an empty
      // string.
      out += "$" + q.value(9).toString().toStdString();
      for (int c = 0; c < 9; ++c) out += " " + q.value(c).toString().toStdString();
      out += "*";
    }
    return out;
  }

  // Writes a record through the service and checks its place against the
  // records the list then holds.
  void WriteAndCheck(int gid, const std::string& nick, int score) {
    // The city is the same "Omsk" that PlayerRecordsByCount and CheckLists ask for; with another
    // one the records written here would not be found there.
    const std::string reply = Form(Endpoint::Records, "gid=" + std::to_string(gid) + "&nick=" + nick +
                                                          "&city=Omsk&country=1-001&score=" + std::to_string(score) +
                                                          "&R7=M&R8=4.0&R9=%23&R10=%23*");
    // The record just written is taken to be the one with the highest id in its list, so nothing
    // else may write to the list between the request and this query.
    const long long id = Count(QStringLiteral("SELECT MAX(id) FROM records WHERE gid = ?"), {gid});
    const long long above =
        gid == kChatList
            ? Count(QStringLiteral("SELECT COUNT(*) FROM records WHERE gid = ? AND id > ?"), {gid, id})
            : Count(QStringLiteral(
                        "SELECT COUNT(*) FROM records WHERE gid = ? AND (score > ? OR (score = ? AND id < ?))"),
                    {gid, score, score, id});
    // The place is one more than the number of records above. If a list holds scores 9, 3 and 3
    // and another 3 is written, all three stand above it, the equal ones by their lower ids, and
    // the reply must be "$4#". In the chat list no id is higher than the newest, so the expected
    // reply there is "$1#".
    ASSERT_EQ(reply, N(above + 1)) << "list " << gid << " score " << score;
  }

  // Compares the size of each list, then the records of Player1 up to the given number, with the
  // reference queries. It only reads, so it can run at any point after Open() at the current
  // schema; PlayerRecordsByCount uses column names that the version 1 insert below does not.
  void CheckLists(const std::vector<int>& lists, int players) {
    for (const int gid : lists) {
      EXPECT_EQ(Form(Endpoint::Records, "rgid=" + std::to_string(gid)),
                N(Count(QStringLiteral("SELECT COUNT(*) FROM records WHERE gid = ?"), {gid})));
      for (int p = 1; p <= players; ++p) {
        const std::string nick = "Player" + std::to_string(p);
        EXPECT_EQ(Form(Endpoint::Records, "gid=" + std::to_string(gid) + "&nick=" + nick + "&city=Omsk"),
                  PlayerRecordsByCount(gid, nick))
            << "list " << gid << " " << nick;
      }
    }
  }

  // Declared before the handlers, so that if the fixture is destroyed with both still set, the
  // handlers that refer to the database go first.
  std::unique_ptr<Database> m_db;
  std::unique_ptr<ClubHandlers> m_handlers;
};

// Every TEST_P below runs once for each of the two databases, and the parameter itself becomes the
// suffix of the test's name. RatingKey is a plain TEST and needs no database.
INSTANTIATE_TEST_SUITE_P(Databases, PlacesTest, ::testing::Values("SQLite", "PostgreSQL"),
                         [](const auto& paramInfo) { return paramInfo.param; });

// Keys must rise strictly with the ratings, even between neighbouring doubles such as 1 and
// 1.0000000000000002, or two different ratings would be counted as a tie.
TEST(RatingKey, SortsAsTheRatingsDo) {
  const double d = std::numeric_limits<double>::denorm_min();
  const std::vector<double> ascending = {-std::numeric_limits<double>::infinity(),
                                         -1e300,
                                         -1000.5,
                                         -1,
                                         -d,
                                         0,
                                         d,
                                         1e-300,
                                         0.001,
                                         1,
                                         1.0000000000000002,
                                         1000,
                                         2400,
                                         1e300,
                                         std::numeric_limits<double>::infinity()};
  for (std::size_t i = 1; i < ascending.size(); ++i) {
    EXPECT_LT(RatingTally::Key(ascending[i - 1]), RatingTally::Key(ascending[i])) << ascending[i];
    for (int level = 0; level < RatingTally::kLevels; ++level) {
      // Only "not less" is asked of nodes: neighbouring ratings may share one at some level, but a
      // higher rating must not land in a lower node.
      EXPECT_LE(RatingTally::Node(RatingTally::Key(ascending[i - 1]), level),
                RatingTally::Node(RatingTally::Key(ascending[i]), level))
          << ascending[i] << " level " << level;
    }
  }
  // The two zeros compare equal in the SQL counts, so they need one key; with two, 0.0 would count
  // as above -0.0.
  EXPECT_EQ(RatingTally::Key(-0.0), RatingTally::Key(0.0));
}

// Ratings drawn so that many are equal or a hair apart, on both sides of 0.
double RandomRating(std::mt19937_64& random, const std::vector<double>& existing) {
  // The first two cases reuse a rating already drawn, either exactly or moved to the next double
  // up or down. While there is none yet they fall through to the small whole numbers, so an empty
  // vector is never indexed.
  switch (random() % 6) {
    case 0:
      if (!existing.empty()) return existing[random() % existing.size()];
      [[fallthrough]];
    case 1:
      if (!existing.empty()) {
        const double r = existing[random() % existing.size()];
        return std::nextafter(r, random() % 2 ? 1e9 : -1e9);
      }
      [[fallthrough]];
    case 2:
      // The cast to int comes before the subtraction, because the generator's result is unsigned
      // and would wrap below zero. The range is -10 to 10.
      return static_cast<double>(static_cast<int>(random() % 21) - 10);
    case 3:
      return random() % 2 ? 0.0 : -0.0;
    case 4:
      return 900 + static_cast<double>(random() % 400) / 4;
    default:
      // Spreads the size widely: a whole number from -500000 to 499999 is scaled by a power of two
      // from -30 to 9, so the extremes are tiny fractions and -256000000.
      return std::ldexp(static_cast<double>(random() % 1000000) - 500000, static_cast<int>(random() % 40) - 30);
  }
}

// Each step makes the same change to the tally and to a plain table, inside one transaction. The
// row's id is its index in the ratings and boards vectors, which is how a later move finds its
// row. The fixed seed repeats the same sequence on every run.
TEST_P(PlacesTest, RatingCountsAgreeWithAPlainCount) {
  Open();
  Exec(
      QStringLiteral("CREATE TABLE reference (id INTEGER PRIMARY KEY, board INTEGER NOT NULL,"
                     " rating DOUBLE PRECISION NOT NULL)"));
  std::mt19937_64 random(20240517);
  RatingTally tally(*m_db);
  std::vector<double> ratings;
  std::vector<int> boards;
  const int boardChoices[] = {kMembersBoard, 0, 23};
  for (int step = 0; step < 600; ++step) {
    ASSERT_TRUE(m_db->Begin());
    if (ratings.empty() || random() % 3 == 0) {
      const int board = boardChoices[random() % 3];
      const double rating = RandomRating(random, ratings);
      ASSERT_TRUE(tally.Add(board, rating));
      Exec(QStringLiteral("INSERT INTO reference (id, board, rating) VALUES (?, ?, ?)"),
           {static_cast<int>(ratings.size()), board, rating});
      ratings.push_back(rating);
      boards.push_back(board);
    } else {
      const std::size_t who = random() % ratings.size();
      const double to = RandomRating(random, ratings);
      // Move is given the old rating as well as the new one, so ratings[who] may be overwritten
      // only after this call. A move changes the rating and leaves the board as it was.
      ASSERT_TRUE(tally.Move(boards[who], ratings[who], to));
      Exec(QStringLiteral("UPDATE reference SET rating = ? WHERE id = ?"), {to, static_cast<int>(who)});
      ratings[who] = to;
    }
    ASSERT_TRUE(m_db->Commit());
    // Compares after every twentieth step (19, 39 and so on up to 599), once the transaction is
    // committed, which makes 30 rounds over the three boards.
    if (step % 20 != 19) continue;
    for (const int board : boardChoices) {
      ASSERT_EQ(tally.Count(board), Count(QStringLiteral("SELECT COUNT(*) FROM reference WHERE board = ?"), {board}));
      for (int probe = 0; probe < 15; ++probe) {
        // Probes come from the same generator, so many equal a stored rating or lie one double
        // beside it, where confusing "above" with "at or above" would show.
        const double x = RandomRating(random, ratings);
        ASSERT_EQ(tally.CountAbove(board, x),
                  Count(QStringLiteral("SELECT COUNT(*) FROM reference WHERE board = ? AND rating > ?"), {board, x}))
            << "board " << board << " above " << x;
      }
    }
  }
}

TEST_P(PlacesTest, RecordPlacesAgreeWithAPlainCount) {
  Open();
  std::mt19937_64 random(777);
  const std::vector<int> lists = {23, 24, kChatList};
  constexpr int kPlayers = 6;
  for (int k = 0; k < 400; ++k) {
    const int gid = lists[random() % lists.size()];
    // Outside the chat list there are just seven scores, -9 to 9 in steps of 3.
    const std::string nick = "Player" + std::to_string(random() % kPlayers + 1);
    // Few scores, so most records share theirs with many others.
    const int score = gid == kChatList ? static_cast<int>(random() % 5) : static_cast<int>(random() % 7) * 3 - 9;
    // The wrapper stops the test at the first wrong place; an ASSERT inside WriteAndCheck alone
    // would return only from that helper.
    ASSERT_NO_FATAL_FAILURE(WriteAndCheck(gid, nick, score));
  }
  CheckLists(lists, kPlayers);
  for (const int gid : lists) {
    // The first page of a list, from the same order.
    const std::string page = Form(Endpoint::Records, "gid=" + std::to_string(gid));
    // Each record ends with "*", so counting them counts the records on the page. All three lists
    // must hold at least ten by now, which 400 writes spread over them provide.
    EXPECT_EQ(std::count(page.begin(), page.end(), '*'), 10) << page;
  }
}

TEST_P(PlacesTest, TournamentPlacesAgreeWithAPlainCount) {
  Open();
  std::mt19937_64 random(99);
  constexpr int kPlayers = 6;
  // Gives each player a key of 30 characters, 29 letters and one digit, so the length holds only
  // for player numbers up to 9.
  const auto key = [](int p) { return std::string(29, 'K') + std::to_string(p); };
  std::vector<double> rating(kPlayers + 1, 1000.0);
  std::vector<int> sessions(kPlayers + 1, 0);
  for (int p = 1; p <= kPlayers; ++p) {
    ASSERT_EQ(Form(Endpoint::Stats,
                   "pid=23&nick=Player" + std::to_string(p) + "&country=1-001&city=Omsk&sex=M&email=p@club.org&keyx=" +
                       key(p) + "&date1=01.02.2024&date2=01.02.2024&rating=1000&sessions=0&R13=0&R14=0&R15=%23"),
              "$ ok#");
  }
  for (int game = 0; game < 30; ++game) {
    const int p = static_cast<int>(random() % kPlayers) + 1;
    // Whole and half steps, so ratings meet each other often.
    const double to = rating[p] + (static_cast<int>(random() % 5) - 2) * 2.5;
    ASSERT_EQ(Form(Endpoint::Stats, "qid=23&nick=Player" + std::to_string(p) + "&keyx=" + key(p) +
                                        "&rating=" + std::to_string(to) +
                                        "&sessions=" + std::to_string(sessions[p] + 1) + "&date2=02.02.2024"),
              "$ ok#");
    rating[p] = to;
    ++sessions[p];
  }
  EXPECT_EQ(Form(Endpoint::Stats, "uid=23"), N(kPlayers));
  for (int p = 1; p <= kPlayers; ++p) {
    // Only strictly higher ratings count, so equal players share a place: with 1005, 1005 and 1000
    // the places are 1, 1 and 3.
    const long long above = Count(QStringLiteral("SELECT COUNT(*) FROM tour_players WHERE gid = 23 AND rating >"
                                                 " (SELECT rating FROM tour_players WHERE gid = 23 AND nick = ?)"),
                                  {QStringLiteral("Player%1").arg(p)});
    EXPECT_EQ(Form(Endpoint::Stats, "tid=23&nick=Player" + std::to_string(p) + "&keyx=" + key(p)), N(above + 1));
  }
}

// A database written before the counts existed: the service counts what it
// holds when it opens it, and every place stays where it was.
TEST_P(PlacesTest, AnOlderDatabaseGetsItsCountsWhenOpened) {
  // Stops at schema version 1, and the rows below go in by plain SQL rather than through the
  // service, so no request has counted them. The column names r07 to r10 belong to that version.
  Open(1);
  std::mt19937_64 random(4242);
  constexpr int kPlayers = 5;
  const std::vector<int> lists = {23, kChatList};
  for (int k = 0; k < 300; ++k) {
    const int gid = lists[random() % lists.size()];
    const int score = gid == kChatList ? k : static_cast<int>(random() % 21) - 10;
    Exec(QStringLiteral("INSERT INTO records (gid, score, nick, country, city, r07, r08, r09, r10)"
                        " VALUES (?, ?, ?, '1-001', 'Omsk', 'M', '4.0', '#', '#')"),
         {gid, score, QStringLiteral("Player%1").arg(random() % kPlayers + 1)});
  }
  std::vector<double> ratings;
  for (int m = 0; m < 40; ++m) {
    const double r = RandomRating(random, ratings);
    ratings.push_back(r);
    Exec(QStringLiteral("INSERT INTO members (nick, nick_key, pw_hash, city, country1, country2, sex, email, dater,"
                        " r01, r02, r03, r04, r05, r06, rating) VALUES (?, ?, 'x', 'Omsk', 'USA', '3-034', 'W',"
                        " 'm@club.org', '01.02.2024', '#', '#', '#', 0, 0, 0, ?)"),
         {QStringLiteral("Member%1").arg(m), QStringLiteral("member%1").arg(m), r});
  }
  // Opens the same database again at the current version, which is the step under test. Everything
  // after it asks the service about rows it did not write itself.
  Open();
  CheckLists(lists, kPlayers);
  EXPECT_EQ(Form(Endpoint::Account, "label1=1"), N(40));
  for (int probe = 0; probe < 40; ++probe) {
    const double x = RandomRating(random, ratings);
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", x);
    // "%.17g" gives enough digits to read the same double back, but writes very small values with
    // an exponent; those probes are skipped.
    if (std::string(text).find_first_of("eEin") != std::string::npos) continue;  // not a form's number
    // The reference uses the number as WireToReal reads it from the text, not x itself, so both
    // sides compare against the same value.
    const long long above =
        Count(QStringLiteral("SELECT COUNT(*) FROM members WHERE rating > ?"), {club::WireToReal(text)});
    EXPECT_EQ(Form(Endpoint::Account, std::string("kelmorating=") + text), N(above + 1)) << text;
  }
  // New records go on from the counts the migration made.
  for (int k = 0; k < 40; ++k) {
    // Even k writes to list 23 with scores in the migrated range of -10 to 10, so new records tie
    // with old ones and must be placed after them. Odd k writes to the chat list.
    ASSERT_NO_FATAL_FAILURE(WriteAndCheck(lists[k % 2], "Player" + std::to_string(k % kPlayers + 1),
                                          lists[k % 2] == kChatList ? 1000 + k : k % 21 - 10));
  }
  CheckLists(lists, kPlayers);
}

}  // namespace
}  // namespace quarnel::server
