// SPDX-License-Identifier: GPL-3.0-or-later
// An online copy of a SQLite club database: the service may go on serving
// while it is taken, and the copy is one consistent moment of the club.
#pragma once

#include <QString>

namespace quarnel::server {

// Copies the SQLite database `source` to `destination` (written beside it
// under a temporary name, then renamed into place). False with the reason
// in `error` when it cannot.
bool BackupSqlite(const QString& source, const QString& destination, QString* error);

}  // namespace quarnel::server
