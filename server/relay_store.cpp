// SPDX-License-Identifier: GPL-3.0-or-later
// The relay's rows: the codes waiting for a guest, each with the instance
// that holds its host, and (through the tournament's file) which instance
// relays a table. The pairs themselves live in the relay's memory.
#include <QRandomGenerator>

#include "server/resource_support.h"
#include "server/resources.h"

namespace quarnel::server::relay_store {

namespace {

// Tries this many random codes before giving up on a crowded club.
constexpr int kCodeTries = 20;

Reply OpenCode(Resources& r, const RelayStep& step) {
  const std::int64_t now = r.clock();
  Transaction transaction(r.db);
  if (!transaction.ok()) return ServerError();
  if (!r.db.Run("DELETE FROM relay_codes WHERE created < ?", {QVariant::fromValue(now - step.lifetimeMs)}))
    return ServerError();
  for (int attempt = 0; attempt < kCodeTries; ++attempt) {
    // Two halves of eight digits each from the system's generator: every
    // code of the whole space is as likely as any other.
    QRandomGenerator* random = QRandomGenerator::system();
    const std::string code = QStringLiteral("%1%2")
                                 .arg(random->bounded(100'000'000), 8, 10, QLatin1Char('0'))
                                 .arg(random->bounded(100'000'000), 8, 10, QLatin1Char('0'))
                                 .toStdString();
    QSqlQuery* q = r.db.Run("SELECT COUNT(*) FROM relay_codes WHERE code = ?", {Q(code)});
    if (!q || !q->next()) return ServerError();
    const bool taken = q->value(0).toLongLong() > 0;
    q->finish();
    if (taken) continue;
    if (!r.db.Run("INSERT INTO relay_codes (code, instance, created) VALUES (?, ?, ?)",
                  {Q(code), Q(step.instance), QVariant::fromValue(now)}))
      return ServerError();
    if (!transaction.Commit()) return ServerError();
    return Text("CODE " + code);
  }
  return ServerError();
}

Reply FindCode(Resources& r, const RelayStep& step) {
  const std::int64_t now = r.clock();
  QSqlQuery* q = r.db.Run("SELECT instance FROM relay_codes WHERE code = ? AND created >= ?",
                          {Q(step.ask.code), QVariant::fromValue(now - step.lifetimeMs)});
  if (!q) return ServerError();
  if (!q->next()) return Text("UNKNOWN");
  const std::string instance = S(q->value(0));
  q->finish();
  if (instance != step.instance) return Text("ELSEWHERE " + instance);
  // The row stays until the relay has paired the two: a guest who goes
  // before that must not use the code up for the friend who comes next.
  return Text("HERE");
}

Reply CloseCode(Resources& r, const RelayStep& step) {
  if (!r.db.Run("DELETE FROM relay_codes WHERE code = ? AND instance = ?", {Q(step.ask.code), Q(step.instance)}))
    return ServerError();
  return Text("OK");
}

Reply Forget(Resources& r, const RelayStep& step) {
  Transaction transaction(r.db);
  if (!transaction.ok()) return ServerError();
  if (!r.db.Run("DELETE FROM relay_codes WHERE instance = ?", {Q(step.instance)}) ||
      !r.db.Run("UPDATE tour_tables SET relay_instance = NULL WHERE relay_instance = ?", {Q(step.instance)}))
    return ServerError();
  if (!transaction.Commit()) return ServerError();
  return Text("OK");
}

}  // namespace

Reply Step(Resources& r, const RelayStep& step) {
  switch (step.kind) {
    case RelayStep::Kind::OpenCode:
      return OpenCode(r, step);
    case RelayStep::Kind::FindCode:
      return FindCode(r, step);
    case RelayStep::Kind::CloseCode:
      return CloseCode(r, step);
    case RelayStep::Kind::OpenTable:
      return tournament::RelayOpenTable(r, step);
    case RelayStep::Kind::FindTable:
      return tournament::RelayFindTable(r, step);
    case RelayStep::Kind::CloseTable:
      return tournament::RelayCloseTable(r, step);
    case RelayStep::Kind::Forget:
      return Forget(r, step);
    case RelayStep::Kind::Witness:
      return tournament::RelayWitness(r, step);
  }
  return ServerError();
}

}  // namespace quarnel::server::relay_store
