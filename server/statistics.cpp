// The game's statistics: counters each program adds to, one row per game.
#include <initializer_list>

#include "server/resource_support.h"
#include "server/resources.h"

namespace quarnel::server::statistics {

Reply ReadStats(Resources& r, const Input& in) {
  const FormFields& f = in.fields;
  const auto gid = Int(f, "gid", 0, 999999);
  if (!gid) return Text("");
  QSqlQuery* q = r.db.Run(
      "SELECT stat1, stat2, stat3, stat4, x1, x2, x3, x4, x5, x6, x7, x8, x9, x10, x11, x12, staty, statz FROM stats"
      " WHERE gid = ?",
      {*gid});
  if (!q) return ServerError();
  std::string out = "$";
  if (q->next()) {
    for (int c = 0; c < 18; ++c) out += (c ? " " : "") + S(q->value(c));
  } else {
    out += "0 0 0 - 0 0 0 0 0 0 0 0 0 0 0 0 0 -";
  }
  return Text(out + "*");
}

namespace {

// Adds one report to the counters of its game, in a transaction of its own.
Reply AddToCounters(Resources& r, const char* sql, std::initializer_list<QVariant> values) {
  Transaction transaction(r.db);
  if (!transaction.ok()) return ServerError();
  if (!r.db.Run(sql, values)) return ServerError();
  if (!transaction.Commit()) return ServerError();
  return Ack(true);
}

}  // namespace

Reply ReportStart(Resources& r, const Input& in) {
  const FormFields& f = in.fields;
  const auto gid = Int(f, "gid", 0, 999999);
  const auto s1 = Int(f, "stat1", 0, 1), s2 = Int(f, "stat2", 0, 1);
  if (!gid || !s1 || !s2) return Ack(false);
  return AddToCounters(r,
                       "INSERT INTO stats (gid, stat1, stat2) VALUES (?, ?, ?) ON CONFLICT (gid) DO UPDATE SET"
                       " stat1 = stats.stat1 + excluded.stat1, stat2 = stats.stat2 + excluded.stat2",
                       {*gid, *s1, *s2});
}

Reply ReportLike(Resources& r, const Input& in) {
  const FormFields& f = in.fields;
  const auto gid = Int(f, "gid", 0, 999999);
  const auto s3 = Int(f, "stat3", 0, 1);
  const std::string nick = f.Value("stat4");
  if (!gid || !s3 || !PassportNick(nick)) return Ack(false);
  return AddToCounters(r,
                       "INSERT INTO stats (gid, stat3, stat4) VALUES (?, ?, ?) ON CONFLICT (gid) DO UPDATE SET"
                       " stat3 = stats.stat3 + excluded.stat3, stat4 = excluded.stat4",
                       {*gid, *s3, Q(nick)});
}

Reply ReportGameStats(Resources& r, const Input& in) {
  const FormFields& f = in.fields;
  const auto gid = Int(f, "gid", 0, 999999);
  if (!gid) return Ack(false);
  int x[12];
  for (int k = 0; k < 12; ++k) {
    const auto n = Int(f, "R" + std::to_string(k + 1), 0, 1);
    if (!n) return Ack(false);
    x[k] = *n;
  }
  return AddToCounters(
      r,
      "INSERT INTO stats (gid, x1, x2, x3, x4, x5, x6, x7, x8, x9, x10, x11, x12)"
      " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (gid) DO UPDATE SET"
      " x1 = stats.x1 + excluded.x1, x2 = stats.x2 + excluded.x2, x3 = stats.x3 + excluded.x3,"
      " x4 = stats.x4 + excluded.x4, x5 = stats.x5 + excluded.x5, x6 = stats.x6 + excluded.x6,"
      " x7 = stats.x7 + excluded.x7, x8 = stats.x8 + excluded.x8, x9 = stats.x9 + excluded.x9,"
      " x10 = stats.x10 + excluded.x10, x11 = stats.x11 + excluded.x11, x12 = stats.x12 + excluded.x12",
      {*gid, x[0], x[1], x[2], x[3], x[4], x[5], x[6], x[7], x[8], x[9], x[10], x[11]});
}

}  // namespace quarnel::server::statistics
