// SPDX-License-Identifier: GPL-3.0-or-later
// The club's database: one SQLite file (the default) or a PostgreSQL
// database, with one schema and the same statements for both. The schema
// carries its version, so a later service can migrate it in place.
#pragma once

#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>

namespace quarnel::server {

// Statements that fail and connections lost or opened again.
Q_DECLARE_LOGGING_CATEGORY(lcClubDatabase)

inline constexpr int kSchemaVersion = 9;

// The list of the chat board: kept in the order written, not by score.
inline constexpr int kChatList = 100;

// Where the data lives, from the --database option.
struct DatabaseTarget {
  enum class Kind { SQLite, PostgreSQL } kind = Kind::SQLite;
  QString file;  // SQLite
  QString host, user, password, name;
  int port = 5432;
};

// A file name, or postgresql://USER[:PASSWORD]@HOST[:PORT]/DB. Nothing when
// a PostgreSQL address lacks its user, host or database.
std::optional<DatabaseTarget> ParseDatabaseTarget(const QString& option);

class Database {
 public:
  // Opens (and on first use creates) the database under its own connection
  // name. On failure `error` says why, without the password.
  // `upToVersion` stops the schema at an earlier version (for tests of the
  // steps from one version to the next).
  Database(const DatabaseTarget& target, const QString& connectionName, int upToVersion = kSchemaVersion);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  bool ok() const { return m_ok; }

  // After a failed request: whether the connection still answers, and if it
  // does not (a PostgreSQL server restarted, a connection dropped), opens it
  // again. False when it is still lost.
  bool CheckConnection();
  // How many times the connection was opened again since the start: a
  // request that failed on a connection found broken may be tried once more.
  int Reopened() const { return m_reopened; }
  // Whether a statement since the last ClearConflict lost to another
  // connection (a deadlock, or a serialisation failure): the transaction was
  // given up and may be run again whole.
  bool MetConflict() const { return m_conflict; }
  void ClearConflict() { m_conflict = false; }
  const QString& error() const { return m_error; }
  bool postgres() const { return m_postgres; }

  // A prepared statement, prepared once per connection and reused. Executes
  // it with the values bound in order; nothing when it fails.
  QSqlQuery* Run(const char* sql, std::span<const QVariant> values);
  QSqlQuery* Run(const char* sql, std::initializer_list<QVariant> values) {
    return Run(sql, std::span<const QVariant>(values.begin(), values.size()));
  }

  // Lets go of every statement's result, so no read stays open between
  // requests.
  void FinishAll();

  // A transaction of one operation. Inside a batch the operation's savepoint
  // stands for it, so an operation that gives up undoes only itself.
  bool Begin();
  bool Commit();
  void Rollback();

  // A batch: the writes of several operations in one transaction, made
  // durable by one commit. Each operation runs between StartOperation and
  // EndOperation (which undoes it when `keep` is false).
  bool BeginBatch();
  bool CommitBatch();
  void RollbackBatch();
  bool StartOperation();
  void EndOperation(bool keep);
  bool InBatch() const { return m_batch; }

 private:
  bool Migrate(int upToVersion);
  bool MigrateToPlaces();
  bool MigrateToTourGames();
  bool MigrateToRelayWitness();
  bool Exec(const QString& sql);
  void NoteFailure(const QSqlError& error);
  void TuneSqlite();

  // A SQLite connection's page cache.
  static constexpr int kCacheKiB = 16 * 1024;

  QString m_name;
  QSqlDatabase m_db;
  bool m_ok = false;
  bool m_batch = false;
  bool m_releaseDue = false;  // the last operation's savepoint, kept, not yet released
  bool m_postgres = false;
  bool m_conflict = false;
  int m_reopened = 0;
  QString m_error;
  std::unordered_map<const char*, QSqlQuery> m_statements;
};

// The transaction of one operation, given up unless committed: every early
// return of a handler rolls back what it wrote.
class Transaction {
 public:
  explicit Transaction(Database& db) : m_db(db), m_open(db.Begin()) {}
  ~Transaction() {
    if (m_open) m_db.Rollback();
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  bool ok() const { return m_open; }
  bool Commit() {
    if (!m_open) return false;
    m_open = false;
    return m_db.Commit();
  }

 private:
  Database& m_db;
  bool m_open;
};

}  // namespace quarnel::server
