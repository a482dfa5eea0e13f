// SPDX-License-Identifier: GPL-3.0-or-later
// The club service on a port of its own, on a fresh SQLite file, for the
// window tests that talk to it.
#pragma once

#include <QHostAddress>
#include <QString>
#include <optional>
#include <string>

#include "server/database.h"
#include "server/handlers.h"
#include "server/http_server.h"
#include "server/relay.h"
#include "temp_dir.h"

namespace quarnel::testing {

inline std::string Base(quint16 port) { return "http://127.0.0.1:" + std::to_string(port); }

// The club service on a port of its own, on a fresh SQLite file.
class LocalClub {
 public:
  LocalClub() : m_db(Target(m_dir), Connection()), m_handlers(m_db), m_server(m_handlers, 0, false, QString()) {
    QString error;
    m_listening = m_db.ok() && m_server.Listen(QHostAddress::LocalHost, 0, std::nullopt, &error);
    m_error = m_db.ok() ? error.toStdString() : m_db.error().toStdString();
  }
  bool Listening() const { return m_listening; }
  const std::string& Error() const { return m_error; }
  quint16 Port() const { return m_server.Port(); }
  // The service's request handlers (their clock, for the tables' expiry).
  server::ClubHandlers& Handlers() { return m_handlers; }
  // Its relay (whose limits tests shorten).
  server::Relay& Relaying() { return m_server.Relaying(); }
  server::ClubHttpServer& Server() { return m_server; }

 private:
  static server::DatabaseTarget Target(const TempDir& dir) {
    server::DatabaseTarget t;
    t.file = QString::fromStdString(dir.File("club.db"));
    return t;
  }
  static QString Connection() {
    static int counter = 0;
    return QStringLiteral("app-club-test-%1").arg(++counter);
  }
  TempDir m_dir;
  server::Database m_db;
  server::ClubHandlers m_handlers;
  server::ClubHttpServer m_server;
  bool m_listening = false;
  std::string m_error;
};

}  // namespace quarnel::testing
