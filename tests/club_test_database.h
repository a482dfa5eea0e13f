// SPDX-License-Identifier: GPL-3.0-or-later
// A database of its own for each test of the club service: a SQLite file,
// or a fresh database on the throwaway PostgreSQL server named by
// QUARNEL_TEST_POSTGRES (the PostgreSQL runs are skipped without one).
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdlib>
#include <string>

#include "server/database.h"
#include "temp_dir.h"

namespace quarnel::testing {

// SetUp prepares a database target of its own for each test in m_target and a connection name in
// m_connection, but opens no connection for the test. The parameter picks the backend:
// "PostgreSQL" creates a database through AdminExec on the server held in m_admin, and other
// values name a file in m_dir. TearDown drops the database that SetUp created.
class ClubTestDatabase : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    static int counter = 0;
    m_connection = QStringLiteral("club-db-test-%1").arg(++counter);
    if (GetParam() == "PostgreSQL") {
      const char* url = std::getenv("QUARNEL_TEST_POSTGRES");
      if (!url || !*url) {
        GTEST_SKIP() << "PostgreSQL tests skipped: no throwaway server (set QUARNEL_TEST_POSTGRES, "
                        "scripts/pg-throwaway.sh start prints it)";
      }
      m_admin = *server::ParseDatabaseTarget(QString::fromUtf8(url));
      m_target = m_admin;
      m_target.name = QStringLiteral("clubdb_%1_%2").arg(QCoreApplication::applicationPid()).arg(counter);
      // Process ids come round again, so a database left under the same name is dropped before the
      // create.
      AdminExec(QStringLiteral("DROP DATABASE IF EXISTS ") + m_target.name);
      AdminExec(QStringLiteral("CREATE DATABASE ") + m_target.name);
      // TearDown runs after a skipped SetUp too; this flag keeps it from connecting when nothing
      // was created.
      m_fresh = true;
    } else {
      m_target.file = QString::fromStdString(m_dir.File("club.db"));
    }
  }

  void TearDown() override {
    if (m_fresh) AdminExec(QStringLiteral("DROP DATABASE IF EXISTS ") + m_target.name);
  }

  void AdminExec(const QString& sql) {
    {
      auto db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("club-db-admin"));
      db.setHostName(m_admin.host);
      db.setPort(m_admin.port);
      db.setUserName(m_admin.user);
      db.setPassword(m_admin.password);
      db.setDatabaseName(m_admin.name);
      ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
      QSqlQuery(db).exec(sql);
      db.close();
    }
    // Qt wants a connection removed only after the QSqlDatabase and QSqlQuery objects using it are
    // gone, hence the inner block around db.
    QSqlDatabase::removeDatabase(QStringLiteral("club-db-admin"));
  }

  testing::TempDir m_dir;
  QString m_connection;
  server::DatabaseTarget m_target, m_admin;
  bool m_fresh = false;
};

}  // namespace quarnel::testing
