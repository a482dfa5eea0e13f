// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/database.h"

#include <QSqlError>
#include <QStringList>
#include <QUrl>
#include <map>

#include "server/rating_tally.h"

namespace quarnel::server {

Q_LOGGING_CATEGORY(lcClubDatabase, "quarnel.club.database", QtInfoMsg)

namespace {

// The schema of version 1. The only words that differ between the two
// databases are the key column and the binary type, written here as {ID}
// and {BLOB}.
const char* const kSchemaV1[] = {
    "CREATE TABLE members ("
    " id {ID}, nick TEXT NOT NULL, nick_key TEXT NOT NULL UNIQUE, pw_hash TEXT NOT NULL,"
    " city TEXT NOT NULL, country1 TEXT NOT NULL, country2 TEXT NOT NULL, sex TEXT NOT NULL,"
    " email TEXT NOT NULL, dater TEXT NOT NULL, r01 TEXT NOT NULL, r02 TEXT NOT NULL, r03 TEXT NOT NULL,"
    " r04 INTEGER NOT NULL, r05 INTEGER NOT NULL, r06 INTEGER NOT NULL,"
    " rating DOUBLE PRECISION NOT NULL DEFAULT 0, best INTEGER NOT NULL DEFAULT 0,"
    " kon INTEGER NOT NULL DEFAULT 0, win INTEGER NOT NULL DEFAULT 0, won INTEGER NOT NULL DEFAULT 0,"
    " nih INTEGER NOT NULL DEFAULT 0, sco INTEGER NOT NULL DEFAULT 0, konl INTEGER NOT NULL DEFAULT 0,"
    " winl INTEGER NOT NULL DEFAULT 0, wonl INTEGER NOT NULL DEFAULT 0, nihl INTEGER NOT NULL DEFAULT 0,"
    " scol INTEGER NOT NULL DEFAULT 0, g_r1 INTEGER NOT NULL DEFAULT 0, g_r2 TEXT NOT NULL DEFAULT '#',"
    // The totals before the game still being played: its result may be
    // written once more, from these, when it ends.
    " pending INTEGER NOT NULL DEFAULT 0, base_kon INTEGER NOT NULL DEFAULT 0, base_win INTEGER NOT NULL DEFAULT 0,"
    " base_won INTEGER NOT NULL DEFAULT 0, base_nih INTEGER NOT NULL DEFAULT 0, base_konl INTEGER NOT NULL DEFAULT 0,"
    " base_winl INTEGER NOT NULL DEFAULT 0, base_wonl INTEGER NOT NULL DEFAULT 0, base_nihl INTEGER NOT NULL DEFAULT 0,"
    " base_scol INTEGER NOT NULL DEFAULT 0,"
    " info TEXT)",
    "CREATE INDEX members_by_rating ON members (rating DESC, id)",
    "CREATE TABLE photos (nick_key TEXT PRIMARY KEY, data {BLOB} NOT NULL)",
    "CREATE TABLE records ("
    " id {ID}, gid INTEGER NOT NULL, score INTEGER NOT NULL, nick TEXT NOT NULL, country TEXT NOT NULL,"
    " city TEXT NOT NULL, r07 TEXT NOT NULL, r08 TEXT NOT NULL, r09 TEXT NOT NULL, r10 TEXT NOT NULL)",
    "CREATE INDEX records_by_score ON records (gid, score DESC, id)",
    "CREATE INDEX records_by_player ON records (gid, nick, city)",
    "CREATE TABLE stats ("
    " gid INTEGER PRIMARY KEY, stat1 INTEGER NOT NULL DEFAULT 0, stat2 INTEGER NOT NULL DEFAULT 0,"
    " stat3 INTEGER NOT NULL DEFAULT 0, stat4 TEXT NOT NULL DEFAULT '-',"
    " x1 INTEGER NOT NULL DEFAULT 0, x2 INTEGER NOT NULL DEFAULT 0, x3 INTEGER NOT NULL DEFAULT 0,"
    " x4 INTEGER NOT NULL DEFAULT 0, x5 INTEGER NOT NULL DEFAULT 0, x6 INTEGER NOT NULL DEFAULT 0,"
    " x7 INTEGER NOT NULL DEFAULT 0, x8 INTEGER NOT NULL DEFAULT 0, x9 INTEGER NOT NULL DEFAULT 0,"
    " x10 INTEGER NOT NULL DEFAULT 0, x11 INTEGER NOT NULL DEFAULT 0, x12 INTEGER NOT NULL DEFAULT 0,"
    " staty INTEGER NOT NULL DEFAULT 0, statz TEXT NOT NULL DEFAULT '-')",
    "CREATE TABLE tour_players ("
    " id {ID}, gid INTEGER NOT NULL, nick TEXT NOT NULL, nick_key TEXT NOT NULL, country TEXT NOT NULL,"
    " city TEXT NOT NULL, sex TEXT NOT NULL, email TEXT NOT NULL, key_hash TEXT NOT NULL, date1 TEXT NOT NULL,"
    " rating DOUBLE PRECISION NOT NULL, sessions INTEGER NOT NULL, date2 TEXT NOT NULL,"
    " r13 INTEGER NOT NULL, r14 INTEGER NOT NULL, r15 TEXT NOT NULL,"
    " pending INTEGER NOT NULL DEFAULT 0, base_rating DOUBLE PRECISION NOT NULL DEFAULT 0, UNIQUE (gid, nick_key))",
    "CREATE INDEX tour_by_rating ON tour_players (gid, rating DESC, id)",
    "CREATE TABLE tour_tables ("
    " gid INTEGER NOT NULL, nick_key TEXT NOT NULL, nick TEXT NOT NULL, rating DOUBLE PRECISION NOT NULL,"
    " ip TEXT NOT NULL, port INTEGER NOT NULL, r1 INTEGER NOT NULL, r2 INTEGER NOT NULL, r3 TEXT NOT NULL,"
    " opened BIGINT NOT NULL, refreshed BIGINT NOT NULL, PRIMARY KEY (gid, nick_key))",
};

// Version 2 keeps beside the data what a place needs, so no request counts
// its way through a list. A record holds its score group (its score, or 0 on
// the chat list, which is kept in the order written) and its order among the
// records of its group; record_groups counts each group. Ratings are counted
// in rating_counts (see RatingTally).
const char* const kSchemaV2[] = {
    "ALTER TABLE records ADD COLUMN score_group INTEGER NOT NULL DEFAULT 0",
    "ALTER TABLE records ADD COLUMN order_in_group BIGINT NOT NULL DEFAULT 0",
    "UPDATE records SET score_group = score WHERE gid <> {CHAT}",
    "UPDATE records SET order_in_group = ranked.n FROM (SELECT id, ROW_NUMBER() OVER (PARTITION BY gid, score_group"
    " ORDER BY id) AS n FROM records) AS ranked WHERE records.id = ranked.id",
    "DROP INDEX records_by_score",
    "DROP INDEX records_by_player",
    "CREATE INDEX records_by_place ON records (gid, score_group DESC, order_in_group)",
    "CREATE INDEX records_of_player ON records (gid, nick, city, score_group DESC, order_in_group)",
    "CREATE TABLE record_groups (gid INTEGER NOT NULL, score_group INTEGER NOT NULL, records BIGINT NOT NULL,"
    " PRIMARY KEY (gid, score_group))",
    "INSERT INTO record_groups (gid, score_group, records) SELECT gid, score_group, COUNT(*) FROM records"
    " GROUP BY gid, score_group",
    "CREATE TABLE rating_counts (board INTEGER NOT NULL, level INTEGER NOT NULL, node BIGINT NOT NULL,"
    " players BIGINT NOT NULL, PRIMARY KEY (board, level, node))",
};

// Version 4 names the columns for what they hold; the wire's short field
// names stay where requests are read and replies written. Both databases
// rename a column in place, keeping its data and the indexes on it.
const char* const kSchemaV4[] = {
    "ALTER TABLE members RENAME COLUMN country1 TO country_name",
    "ALTER TABLE members RENAME COLUMN country2 TO country_code",
    "ALTER TABLE members RENAME COLUMN dater TO registered_on",
    "ALTER TABLE members RENAME COLUMN r01 TO extra_text1",
    "ALTER TABLE members RENAME COLUMN r02 TO extra_text2",
    "ALTER TABLE members RENAME COLUMN r03 TO extra_text3",
    "ALTER TABLE members RENAME COLUMN r04 TO extra_number1",
    "ALTER TABLE members RENAME COLUMN r05 TO extra_number2",
    "ALTER TABLE members RENAME COLUMN r06 TO extra_number3",
    "ALTER TABLE members RENAME COLUMN best TO best_cycle_score",
    "ALTER TABLE members RENAME COLUMN kon TO rounds",
    "ALTER TABLE members RENAME COLUMN win TO wins",
    "ALTER TABLE members RENAME COLUMN won TO losses",
    "ALTER TABLE members RENAME COLUMN nih TO draws",
    "ALTER TABLE members RENAME COLUMN sco TO score",
    "ALTER TABLE members RENAME COLUMN konl TO cycle_rounds",
    "ALTER TABLE members RENAME COLUMN winl TO cycle_wins",
    "ALTER TABLE members RENAME COLUMN wonl TO cycle_losses",
    "ALTER TABLE members RENAME COLUMN nihl TO cycle_draws",
    "ALTER TABLE members RENAME COLUMN scol TO cycle_score",
    "ALTER TABLE members RENAME COLUMN g_r1 TO game_extra_number",
    "ALTER TABLE members RENAME COLUMN g_r2 TO game_extra_text",
    "ALTER TABLE members RENAME COLUMN base_kon TO base_rounds",
    "ALTER TABLE members RENAME COLUMN base_win TO base_wins",
    "ALTER TABLE members RENAME COLUMN base_won TO base_losses",
    "ALTER TABLE members RENAME COLUMN base_nih TO base_draws",
    "ALTER TABLE members RENAME COLUMN base_konl TO base_cycle_rounds",
    "ALTER TABLE members RENAME COLUMN base_winl TO base_cycle_wins",
    "ALTER TABLE members RENAME COLUMN base_wonl TO base_cycle_losses",
    "ALTER TABLE members RENAME COLUMN base_nihl TO base_cycle_draws",
    "ALTER TABLE members RENAME COLUMN base_scol TO base_cycle_score",
    "ALTER TABLE records RENAME COLUMN r07 TO sex",
    "ALTER TABLE records RENAME COLUMN r08 TO program_version",
    "ALTER TABLE records RENAME COLUMN r09 TO stamp",
    "ALTER TABLE records RENAME COLUMN r10 TO message",
    "ALTER TABLE stats RENAME COLUMN stat1 TO starts",
    "ALTER TABLE stats RENAME COLUMN stat2 TO unique_starts",
    "ALTER TABLE stats RENAME COLUMN stat3 TO likes",
    "ALTER TABLE stats RENAME COLUMN stat4 TO last_like",
    "ALTER TABLE stats RENAME COLUMN x1 TO games_with_computer",
    "ALTER TABLE stats RENAME COLUMN x2 TO player_wins",
    "ALTER TABLE stats RENAME COLUMN x3 TO computer_wins",
    "ALTER TABLE stats RENAME COLUMN x4 TO draws",
    "ALTER TABLE stats RENAME COLUMN x5 TO player_wins_score",
    "ALTER TABLE stats RENAME COLUMN x6 TO computer_wins_score",
    "ALTER TABLE stats RENAME COLUMN x7 TO network_games",
    "ALTER TABLE stats RENAME COLUMN x8 TO extra_count8",
    "ALTER TABLE stats RENAME COLUMN x9 TO extra_count9",
    "ALTER TABLE stats RENAME COLUMN x10 TO extra_count10",
    "ALTER TABLE stats RENAME COLUMN x11 TO extra_count11",
    "ALTER TABLE stats RENAME COLUMN x12 TO extra_count12",
    "ALTER TABLE stats RENAME COLUMN staty TO extra_number",
    "ALTER TABLE stats RENAME COLUMN statz TO extra_text",
    "ALTER TABLE tour_players RENAME COLUMN date1 TO registered_on",
    "ALTER TABLE tour_players RENAME COLUMN date2 TO last_game_on",
    "ALTER TABLE tour_players RENAME COLUMN r13 TO extra_number1",
    "ALTER TABLE tour_players RENAME COLUMN r14 TO extra_number2",
    "ALTER TABLE tour_players RENAME COLUMN r15 TO extra_text",
    "ALTER TABLE tour_tables RENAME COLUMN r1 TO extra_number1",
    "ALTER TABLE tour_tables RENAME COLUMN r2 TO extra_number2",
    "ALTER TABLE tour_tables RENAME COLUMN r3 TO extra_text",
};

}  // namespace

std::optional<DatabaseTarget> ParseDatabaseTarget(const QString& option) {
  DatabaseTarget t;
  if (!option.startsWith(QLatin1String("postgresql://")) && !option.startsWith(QLatin1String("postgres://"))) {
    if (option.isEmpty()) return std::nullopt;
    t.kind = DatabaseTarget::Kind::SQLite;
    t.file = option;
    return t;
  }
  const QUrl url(option, QUrl::StrictMode);
  if (!url.isValid()) return std::nullopt;
  t.kind = DatabaseTarget::Kind::PostgreSQL;
  t.user = url.userName();
  t.password = url.password();
  t.host = url.host();
  t.port = url.port(5432);
  t.name = url.path().mid(1);
  if (t.user.isEmpty() || t.host.isEmpty() || t.name.isEmpty() || t.name.contains(QLatin1Char('/'))) {
    return std::nullopt;
  }
  return t;
}

Database::Database(const DatabaseTarget& target, const QString& connectionName, int upToVersion)
    : m_name(connectionName) {
  m_postgres = target.kind == DatabaseTarget::Kind::PostgreSQL;
  m_db = QSqlDatabase::addDatabase(m_postgres ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"), m_name);
  if (!m_db.isValid()) {
    m_error = QStringLiteral("the Qt database driver %1 is not installed").arg(m_postgres ? "QPSQL" : "QSQLITE");
    return;
  }
  if (m_postgres) {
    m_db.setHostName(target.host);
    m_db.setPort(target.port);
    m_db.setUserName(target.user);
    if (!target.password.isEmpty()) m_db.setPassword(target.password);
    m_db.setDatabaseName(target.name);
    m_db.setConnectOptions(QStringLiteral("connect_timeout=10"));
  } else {
    m_db.setDatabaseName(target.file);
    m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
  }
  if (!m_db.open()) {
    m_error = QStringLiteral("cannot open the database: %1").arg(m_db.lastError().text());
    return;
  }
  if (!m_postgres) {
    // WAL lets readers go on while a write commits; FULL makes a commit
    // survive a power cut, not only a killed process.
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !q.next() ||
        q.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0) {
      m_error = QStringLiteral("cannot switch the database file to WAL mode: %1").arg(q.lastError().text());
      return;
    }
    if (!Exec(QStringLiteral("PRAGMA synchronous=FULL"))) return;
    TuneSqlite();
  }
  if (!Migrate(upToVersion)) return;
  m_ok = true;
}

Database::~Database() {
  m_statements.clear();
  m_db.close();
  m_db = QSqlDatabase();
  QSqlDatabase::removeDatabase(m_name);
}

void Database::NoteFailure(const QSqlError& error) {
  // PostgreSQL's deadlock_detected and serialization_failure: another
  // connection won, and this transaction is to be run again from its start.
  const QString code = error.nativeErrorCode();
  if (code == QLatin1String("40P01") || code == QLatin1String("40001")) m_conflict = true;
}

bool Database::Exec(const QString& sql) {
  QSqlQuery q(m_db);
  if (q.exec(sql)) return true;
  NoteFailure(q.lastError());
  m_error = QStringLiteral("database statement failed: %1").arg(q.lastError().text());
  return false;
}

bool Database::Migrate(int upToVersion) {
  if (!Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)"))) return false;
  if (!Begin()) {
    m_error = QStringLiteral("cannot start a transaction: %1").arg(m_db.lastError().text());
    return false;
  }
  int version = 0;
  {
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("SELECT MAX(version) FROM schema_version"))) {
      m_error = QStringLiteral("cannot read the schema version: %1").arg(q.lastError().text());
      Rollback();
      return false;
    }
    if (q.next() && !q.value(0).isNull()) version = q.value(0).toInt();
  }
  if (version > kSchemaVersion) {
    m_error = QStringLiteral("the database holds schema version %1, newer than this service (%2)")
                  .arg(version)
                  .arg(kSchemaVersion);
    Rollback();
    return false;
  }
  if (version < 1 && upToVersion >= 1) {
    for (const char* statement : kSchemaV1) {
      QString sql = QString::fromLatin1(statement);
      sql.replace(QLatin1String("{ID}"),
                  m_postgres ? QLatin1String("BIGSERIAL PRIMARY KEY") : QLatin1String("INTEGER PRIMARY KEY"));
      sql.replace(QLatin1String("{BLOB}"), m_postgres ? QLatin1String("BYTEA") : QLatin1String("BLOB"));
      if (!Exec(sql)) {
        Rollback();
        return false;
      }
    }
    if (!Exec(QStringLiteral("INSERT INTO schema_version (version) VALUES (1)"))) {
      Rollback();
      return false;
    }
  }
  if (version < 2 && upToVersion >= 2 && !MigrateToPlaces()) {
    Rollback();
    return false;
  }
  if (version < 3 && upToVersion >= 3) {
    // The ids of results already taken, so a result sent again is not
    // counted twice.
    if (!Exec(QStringLiteral(
            "CREATE TABLE seen_results (id TEXT PRIMARY KEY, reply TEXT NOT NULL, at BIGINT NOT NULL)")) ||
        // Old ids are dropped by age on every result: by index, not by scan.
        !Exec(QStringLiteral("CREATE INDEX seen_results_at ON seen_results (at)")) ||
        !Exec(QStringLiteral("INSERT INTO schema_version (version) VALUES (3)"))) {
      Rollback();
      return false;
    }
  }
  if (version < 4 && upToVersion >= 4) {
    for (const char* statement : kSchemaV4) {
      if (!Exec(QString::fromLatin1(statement))) {
        Rollback();
        return false;
      }
    }
    if (!Exec(QStringLiteral("INSERT INTO schema_version (version) VALUES (4)"))) {
      Rollback();
      return false;
    }
  }
  if (version < 5 && upToVersion >= 5) {
    // The relay: which instance holds a table's waiting host, and the codes
    // of single games waiting for their guest.
    if (!Exec(QStringLiteral("ALTER TABLE tour_tables ADD COLUMN relay_instance TEXT")) ||
        !Exec(QStringLiteral(
            "CREATE TABLE relay_codes (code TEXT PRIMARY KEY, instance TEXT NOT NULL, created BIGINT NOT NULL)")) ||
        !Exec(QStringLiteral("CREATE INDEX relay_codes_created ON relay_codes (created)")) ||
        !Exec(QStringLiteral("INSERT INTO schema_version (version) VALUES (5)"))) {
      Rollback();
      return false;
    }
  }
  if (version < 6 && upToVersion >= 6) {
    // Rated games by the id their program gave them at the start: the game's
    // provisional loss and its one result, so a result replaces its own
    // game's loss whatever came between; and the score of each closed cycle,
    // which a late result of one of its games may still raise.
    if (!Exec(QStringLiteral(
            "CREATE TABLE rated_games (member_id BIGINT NOT NULL, game_id TEXT NOT NULL, outcome INTEGER NOT NULL,"
            " settled INTEGER NOT NULL, cycle_start INTEGER NOT NULL, base_rounds INTEGER NOT NULL,"
            " base_wins INTEGER NOT NULL, base_losses INTEGER NOT NULL, base_draws INTEGER NOT NULL,"
            " base_cycle_rounds INTEGER NOT NULL, base_cycle_wins INTEGER NOT NULL,"
            " base_cycle_losses INTEGER NOT NULL, base_cycle_draws INTEGER NOT NULL,"
            " base_cycle_score INTEGER NOT NULL, started BIGINT NOT NULL, PRIMARY KEY (member_id, game_id))")) ||
        !Exec(QStringLiteral("CREATE TABLE rated_cycles (member_id BIGINT NOT NULL, cycle_start INTEGER NOT NULL,"
                             " score INTEGER NOT NULL, PRIMARY KEY (member_id, cycle_start))")) ||
        !Exec(QStringLiteral("INSERT INTO schema_version (version) VALUES (6)"))) {
      Rollback();
      return false;
    }
  }
  if (version < 7 && upToVersion >= 7 && !MigrateToTourGames()) {
    Rollback();
    return false;
  }
  if (version < 8 && upToVersion >= 8) {
    // Games finished per day of the program's statistics, for the club's
    // home page; the key starts with the day so old days go by range.
    if (!Exec(QStringLiteral("CREATE TABLE games_by_day (day BIGINT NOT NULL, gid INTEGER NOT NULL,"
                             " games BIGINT NOT NULL, PRIMARY KEY (day, gid))")) ||
        !Exec(QStringLiteral("INSERT INTO schema_version (version) VALUES (8)"))) {
      Rollback();
      return false;
    }
  }
  if (version < 9 && upToVersion >= 9 && !MigrateToRelayWitness()) {
    Rollback();
    return false;
  }
  // Later versions add their steps here, each from the one before.
  if (!Commit()) {
    m_error = QStringLiteral("cannot commit the schema: %1").arg(m_db.lastError().text());
    return false;
  }
  return true;
}

// Version 7: the world tournament's games by the id both copies agreed,
// one row per game and player with what that game has done to the rating.
bool Database::MigrateToTourGames() {
  return Exec(QStringLiteral(
             "CREATE TABLE tour_games (game_id TEXT NOT NULL, player_id BIGINT NOT NULL,"
             " base_rating DOUBLE PRECISION NOT NULL, applied DOUBLE PRECISION NOT NULL, claim TEXT NOT NULL,"
             " disputed INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (game_id, player_id))")) &&
         Exec(QStringLiteral("INSERT INTO schema_version (version) VALUES (7)"));
}

// Version 9: what the relay saw of each world tournament game it carried,
// kept for the players' later claims and dropped by age.
bool Database::MigrateToRelayWitness() {
  return Exec(QStringLiteral(
             "CREATE TABLE relay_witness (game_id TEXT NOT NULL, gid INTEGER NOT NULL, host_key TEXT NOT NULL,"
             " guest_key TEXT NOT NULL, left_key TEXT NOT NULL, ended BIGINT NOT NULL, PRIMARY KEY (game_id, gid))")) &&
         Exec(QStringLiteral("CREATE INDEX relay_witness_ended ON relay_witness (ended)")) &&
         Exec(QStringLiteral("INSERT INTO schema_version (version) VALUES (9)"));
}

void Database::TuneSqlite() {
  // Each connection keeps more pages. The file is read with system calls,
  // not mapped: a connection throws its pages away whenever another one has
  // committed, and with a mapped file that means unmapping it, which stalls
  // every thread of the process; beside a steady stream of writes, reads
  // mapped cost four times as much and went at half the rate.
  Exec(QStringLiteral("PRAGMA mmap_size=0"));
  Exec(QStringLiteral("PRAGMA cache_size=-%1").arg(kCacheKiB));
}

bool Database::CheckConnection() {
  {
    QSqlQuery q(m_db);
    if (q.exec(QStringLiteral("SELECT 1")) && q.next()) return true;
  }
  // The prepared statements die with their connection.
  m_statements.clear();
  m_batch = false;
  m_releaseDue = false;
  m_db.close();
  if (!m_db.open()) {
    qCWarning(lcClubDatabase, "the database connection is lost and cannot be opened again: %s",
              qPrintable(m_db.lastError().text()));
    return false;
  }
  qCWarning(lcClubDatabase, "the database connection was lost and is open again");
  ++m_reopened;
  if (!m_postgres) {
    Exec(QStringLiteral("PRAGMA synchronous=FULL"));
    TuneSqlite();
  }
  return true;
}

bool Database::MigrateToPlaces() {
  for (const char* statement : kSchemaV2) {
    QString sql = QString::fromLatin1(statement);
    sql.replace(QLatin1String("{CHAT}"), QString::number(kChatList));
    if (!Exec(sql)) return false;
  }
  // The ratings already there, counted board by board.
  std::map<int, std::map<std::pair<int, std::int64_t>, long long>> boards;
  {
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    const bool read =
        q.exec(QStringLiteral("SELECT %1, rating FROM members UNION ALL SELECT gid, rating FROM tour_players")
                   .arg(kMembersBoard));
    if (!read) {
      m_error = QStringLiteral("cannot read the ratings: %1").arg(q.lastError().text());
      return false;
    }
    while (q.next()) RatingTally::Tally(boards[q.value(0).toInt()], q.value(1).toDouble());
  }
  QSqlQuery insert(m_db);
  if (!insert.prepare(QStringLiteral("INSERT INTO rating_counts (board, level, node, players) VALUES (?, ?, ?, ?)"))) {
    m_error = QStringLiteral("database statement failed: %1").arg(insert.lastError().text());
    return false;
  }
  for (const auto& [board, rows] : boards) {
    for (const auto& [row, players] : rows) {
      insert.bindValue(0, board);
      insert.bindValue(1, row.first);
      insert.bindValue(2, QVariant::fromValue(row.second));
      insert.bindValue(3, QVariant::fromValue(players));
      if (!insert.exec()) {
        m_error = QStringLiteral("database statement failed: %1").arg(insert.lastError().text());
        return false;
      }
    }
  }
  return Exec(QStringLiteral("INSERT INTO schema_version (version) VALUES (2)"));
}

QSqlQuery* Database::Run(const char* sql, std::span<const QVariant> values) {
  auto it = m_statements.find(sql);
  if (it == m_statements.end()) {
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.prepare(QString::fromLatin1(sql))) {
      // The statement's text holds no values (they are bound), so it may be
      // logged.
      qCWarning(lcClubDatabase, "cannot prepare a statement: %s [%.80s]", qPrintable(q.lastError().text()), sql);
      return nullptr;
    }
    it = m_statements.emplace(sql, std::move(q)).first;
  }
  QSqlQuery& q = it->second;
  int i = 0;
  for (const QVariant& v : values) q.bindValue(i++, v);
  if (!q.exec()) {
    NoteFailure(q.lastError());
    qCWarning(lcClubDatabase, "statement failed: %s [%.80s]", qPrintable(q.lastError().text()), sql);
    return nullptr;
  }
  return &q;
}

void Database::FinishAll() {
  for (auto& [sql, q] : m_statements) q.finish();
}

bool Database::Begin() {
  // Inside a batch the operation already has its savepoint.
  if (m_batch) return true;
  return m_db.transaction();
}

bool Database::Commit() {
  FinishAll();
  if (m_batch) return true;
  if (m_db.commit()) return true;
  Rollback();
  return false;
}

void Database::Rollback() {
  FinishAll();
  if (m_batch) {
    Exec(QStringLiteral("ROLLBACK TO SAVEPOINT operation"));
    return;
  }
  m_db.rollback();
}

bool Database::BeginBatch() {
  if (!m_db.transaction()) return false;
  m_batch = true;
  m_releaseDue = false;
  return true;
}

bool Database::CommitBatch() {
  FinishAll();
  m_batch = false;
  m_releaseDue = false;
  if (m_db.commit()) return true;
  NoteFailure(m_db.lastError());
  m_db.rollback();
  return false;
}

void Database::RollbackBatch() {
  FinishAll();
  m_batch = false;
  m_releaseDue = false;
  m_db.rollback();
}

// Every statement to a PostgreSQL server is a round trip, and the writer
// waits for each: the savepoint of an operation that kept its writes is
// released together with the next one's start (one message of two
// statements), or by the batch's commit.
bool Database::StartOperation() {
  if (m_releaseDue) {
    m_releaseDue = false;
    return Exec(QStringLiteral("RELEASE SAVEPOINT operation; SAVEPOINT operation"));
  }
  return Exec(QStringLiteral("SAVEPOINT operation"));
}

void Database::EndOperation(bool keep) {
  FinishAll();
  if (keep && m_postgres) {
    m_releaseDue = true;
    return;
  }
  if (!keep) Exec(QStringLiteral("ROLLBACK TO SAVEPOINT operation"));
  Exec(QStringLiteral("RELEASE SAVEPOINT operation"));
}

}  // namespace quarnel::server
