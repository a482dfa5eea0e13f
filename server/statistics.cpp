// SPDX-License-Identifier: GPL-3.0-or-later
// The game's statistics: counters each program adds to, one row per game.
#include <initializer_list>

#include "server/resource_support.h"
#include "server/resources.h"

namespace quarnel::server::statistics {

// Reads one game's counters as a line of text and adds clients' reports to them. Each report has
// its fields checked before a transaction opens, then goes in as an insert that turns into an
// addition when the game already has a row, so no row needs preparing. A bad field in a report is
// answered with a refusal, a database failure with a server error. Start and like reports share
// AddToCounters; game results run their own transaction because they may also touch the daily
// counts.
Reply ReadStats(Resources& r, const Input& in) {
  const FormFields& f = in.fields;
  const auto gid = Int(f, "gid", 0, 999999);
  if (!gid) return Text("");
  QSqlQuery* q = r.db.Run(
      "SELECT starts, unique_starts, likes, last_like, games_with_computer, player_wins, computer_wins, draws, "
      "player_wins_score, computer_wins_score, network_games, extra_count8, extra_count9, extra_count10, "
      "extra_count11, extra_count12, extra_number, extra_text FROM stats"
      " WHERE gid = ?",
      {*gid});
  if (!q) return ServerError();
  std::string out = "$";
  if (q->next()) {
    // The reply carries no names, so the order of the SELECT is the format: 18 columns, blank
    // between them. Changing the column list means changing this bound and the line for a missing
    // row too.
    for (int c = 0; c < 18; ++c) out += (c ? " " : "") + S(q->value(c));
  } else {
    // A game without a row reads as 18 values as well, with "-" in the places of the two texts,
    // last_like (4th) and extra_text (18th).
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
  // The acknowledgement waits for the commit, so a client never hears "ok" for a count that was
  // not stored.
  if (!transaction.Commit()) return ServerError();
  return Ack(true);
}

}  // namespace

Reply ReportStart(Resources& r, const Input& in) {
  const FormFields& f = in.fields;
  const auto gid = Int(f, "gid", 0, 999999);
  const auto s1 = Int(f, "stat1", 0, 1), s2 = Int(f, "stat2", 0, 1);
  if (!gid || !s1 || !s2) return Ack(false);
  // With starts at 5, a report of stat1=1 and stat2=0 makes starts 6 and leaves unique_starts
  // alone; for a new game the same values become the row.
  return AddToCounters(
      r,
      "INSERT INTO stats (gid, starts, unique_starts) VALUES (?, ?, ?) ON CONFLICT (gid) DO UPDATE SET"
      " starts = stats.starts + excluded.starts, unique_starts = stats.unique_starts + excluded.unique_starts",
      {*gid, *s1, *s2});
}

Reply ReportLike(Resources& r, const Input& in) {
  const FormFields& f = in.fields;
  const auto gid = Int(f, "gid", 0, 999999);
  const auto s3 = Int(f, "stat3", 0, 1);
  const std::string nick = f.Value("stat4");
  if (!gid || !s3 || !PassportNick(nick)) return Ack(false);
  // Likes add up, but last_like is replaced by the newest nick.
  return AddToCounters(r,
                       "INSERT INTO stats (gid, likes, last_like) VALUES (?, ?, ?) ON CONFLICT (gid) DO UPDATE SET"
                       " likes = stats.likes + excluded.likes, last_like = excluded.last_like",
                       {*gid, *s3, Q(nick)});
}

Reply ReportGameStats(Resources& r, const Input& in) {
  const FormFields& f = in.fields;
  const auto gid = Int(f, "gid", 0, 999999);
  if (!gid) return Ack(false);
  int x[12];
  // Fields R1 to R12 land in x[0] to x[11]. One missing or outside 0..1 refuses the whole report
  // while nothing has been written.
  for (int k = 0; k < 12; ++k) {
    const auto n = Int(f, "R" + std::to_string(k + 1), 0, 1);
    if (!n) return Ack(false);
    x[k] = *n;
  }
  Transaction transaction(r.db);
  if (!transaction.ok()) return ServerError();
  // Values bind by position: R1 goes to games_with_computer, R7 to network_games, R12 to
  // extra_count12.
  if (!r.db.Run(
          "INSERT INTO stats (gid, games_with_computer, player_wins, computer_wins, draws, player_wins_score, "
          "computer_wins_score, network_games, extra_count8, extra_count9, extra_count10, extra_count11, "
          "extra_count12) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (gid) DO UPDATE SET"
          " games_with_computer = stats.games_with_computer + excluded.games_with_computer, player_wins = "
          "stats.player_wins + excluded.player_wins, computer_wins = stats.computer_wins + excluded.computer_wins,"
          " draws = stats.draws + excluded.draws, player_wins_score = stats.player_wins_score + "
          "excluded.player_wins_score, computer_wins_score = stats.computer_wins_score + "
          "excluded.computer_wins_score, network_games = stats.network_games + excluded.network_games, "
          "extra_count8 = stats.extra_count8 + excluded.extra_count8, extra_count9 = stats.extra_count9 + "
          "excluded.extra_count9, extra_count10 = stats.extra_count10 + excluded.extra_count10, extra_count11 = "
          "stats.extra_count11 + excluded.extra_count11, extra_count12 = stats.extra_count12 + "
          "excluded.extra_count12",
          {*gid, x[0], x[1], x[2], x[3], x[4], x[5], x[6], x[7], x[8], x[9], x[10], x[11]})) {
    return ServerError();
  }
  // The same games, counted for the day they ended. Only today's count is
  // ever read; yesterday's stays for a reader whose clock is a little behind.
  const int games = x[0] + x[6];
  // R1 and R7 both set count as 2 games; with neither set the daily table is left untouched.
  if (games > 0) {
    const qint64 today = DayOf(r.clock());
    // On day 20000 this removes days below 19999, so yesterday and today remain.
    if (!r.db.Run("DELETE FROM games_by_day WHERE day < ?", {QVariant::fromValue(today - 1)}) ||
        !r.db.Run("INSERT INTO games_by_day (day, gid, games) VALUES (?, ?, ?) ON CONFLICT (day, gid) DO UPDATE"
                  " SET games = games_by_day.games + excluded.games",
                  {QVariant::fromValue(today), *gid, games})) {
      return ServerError();
    }
  }
  // One commit covers the totals and the daily count, so neither is stored without the other.
  if (!transaction.Commit()) return ServerError();
  return Ack(true);
}

}  // namespace quarnel::server::statistics
