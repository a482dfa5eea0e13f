// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/backup.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <memory>

namespace quarnel::server {

namespace {

// Copies a SQLite database through SQLite's backup API into a .part file, then puts that in the
// destination's place. The unique_ptr handles close their connections on early returns too. From
// the backup's start on, a failure also deletes the .part file.
struct CloseDatabase {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Handle = std::unique_ptr<sqlite3, CloseDatabase>;

QString Message(sqlite3* db, int code) { return QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(code)); }

}  // namespace

bool BackupSqlite(const QString& source, const QString& destination, QString* error) {
  if (!QFileInfo::exists(source)) {
    *error = QStringLiteral("there is no database %1 to copy").arg(source);
    return false;
  }
  sqlite3* raw = nullptr;
  int code = sqlite3_open_v2(source.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
  // Owned before the code is checked, because SQLite usually hands back a handle even when opening
  // fails, and Message reads the reason from it.
  Handle from(raw);
  if (code != SQLITE_OK) {
    *error = QStringLiteral("cannot open %1: %2").arg(source, Message(raw, code));
    return false;
  }
  sqlite3_busy_timeout(from.get(), 5000);
  const QString temporary = destination + QStringLiteral(".part");
  // A file left by an interrupted run would otherwise be opened instead of created.
  QFile::remove(temporary);
  raw = nullptr;
  code = sqlite3_open_v2(temporary.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  Handle to(raw);
  if (code != SQLITE_OK) {
    *error = QStringLiteral("cannot create %1: %2").arg(temporary, Message(raw, code));
    return false;
  }
  sqlite3_backup* backup = sqlite3_backup_init(to.get(), "main", from.get(), "main");
  if (!backup) {
    *error = QStringLiteral("cannot start the copy: %1").arg(Message(to.get(), 0));
    // Closed after Message has read its text but before the removal, as some platforms refuse to
    // delete an open file.
    to.reset();
    QFile::remove(temporary);
    return false;
  }
  // All pages in one step: one read transaction, so one moment of the club;
  // in WAL mode it does not hold the service's writes back.
  code = sqlite3_backup_step(backup, -1);
  // Called whatever the step returned, since it frees the backup object; SQLITE_DONE, not
  // SQLITE_OK, means all pages were copied.
  const int finished = sqlite3_backup_finish(backup);
  if (code != SQLITE_DONE || finished != SQLITE_OK) {
    *error = QStringLiteral("the copy failed: %1").arg(Message(to.get(), code));
    to.reset();
    QFile::remove(temporary);
    return false;
  }
  to.reset();
  // QFile::rename does not overwrite, so an earlier copy has to go first.
  QFile::remove(destination);
  if (!QFile::rename(temporary, destination)) {
    *error = QStringLiteral("cannot put the copy in place as %1").arg(destination);
    QFile::remove(temporary);
    return false;
  }
  return true;
}

}  // namespace quarnel::server
