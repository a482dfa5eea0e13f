// SPDX-License-Identifier: GPL-3.0-or-later
// The world tournament: players with their keys and ratings, their places
// from the rating counts, and the open tables that expire unless renewed.
#include <QHostAddress>
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "club_wire/wire.h"
#include "server/resource_support.h"
#include "server/resources.h"
#include "server/secret.h"

namespace quarnel::server::tournament {

namespace {

constexpr std::int64_t kTableLifetimeMs = 10 * 60 * 1000;

int EloFactor(double rating) { return rating < 1500 ? 30 : rating < 2400 ? 15 : 10; }

bool TourKey(const std::string& key) {
  if (key.size() != 30) return false;
  for (char c : key) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

// The tournament player's row id when nick and key match in list `gid`.
std::int64_t CheckTourPlayer(Resources& r, int gid, const FormFields& f, const char* keyField) {
  const std::string nick = f.Value("nick"), key = f.Value(keyField);
  if (!PassportNick(nick) || !TourKey(key)) return 0;
  QSqlQuery* q = r.db.Run("SELECT id, key_hash FROM tour_players WHERE gid = ? AND nick_key = ?", {gid, Key(nick)});
  if (!q || !q->next()) {
    VerifyAgainstNothing(key);
    return 0;
  }
  const std::int64_t id = q->value(0).toLongLong();
  const std::string hash = S(q->value(1));
  q->finish();
  return VerifySecret(hash, key) ? id : 0;
}

}  // namespace

Reply TourRegister(Resources& r, const Input& in) {
  const FormFields& f = in.fields;
  const auto gid = Int(f, "pid", 0, 999999);
  const std::string nick = f.Value("nick"), country = f.Value("country"), city = f.Value("city");
  const std::string sex = f.Value("sex"), email = f.Value("email"), key = f.Value("keyx");
  const std::string date1 = f.Value("date1"), date2 = f.Value("date2");
  std::string r15 = f.Value("R15");
  if (r15.empty()) r15 = "#";
  const auto rating = Real(f, "rating");
  const auto sessions = Int(f, "sessions", 0, 0);
  const auto r13 = Int(f, "R13", -1000000, 1000000), r14 = Int(f, "R14", -1000000, 1000000);
  // A new player starts at 1000 with no games.
  if (!gid || !PassportNick(nick) || !CountryCode(country) || !PassportCity(city) || !Sex(sex) || !EMail(email) ||
      !TourKey(key) || !Date(date1) || !(Date(date2)) || !rating || *rating != 1000.0 || !sessions || !r13 || !r14 ||
      !ListWord(r15, 20)) {
    return Ack(false);
  }
  QSqlQuery* q = r.db.Run("SELECT COUNT(*) FROM tour_players WHERE gid = ? AND nick_key = ?", {*gid, Key(nick)});
  if (!q || !q->next()) return ServerError();
  if (q->value(0).toLongLong() > 0) return Ack(false);
  q->finish();
  const auto hash = HashSecret(key);
  if (!hash) return ServerError();
  Transaction transaction(r.db);
  if (!transaction.ok()) return ServerError();
  q = r.db.Run(
      "INSERT INTO tour_players (gid, nick, nick_key, country, city, sex, email, key_hash, registered_on, rating, "
      "sessions,"
      " last_game_on, extra_number1, extra_number2, extra_text) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {*gid, Q(nick), Key(nick), Q(country), Q(city), Q(sex), Q(email), Q(*hash), Q(date1), 1000.0, 0, Q(date2), *r13,
       *r14, Q(r15)});
  if (!q) return Ack(false);
  if (!r.ratings.Add(*gid, 1000.0)) return ServerError();
  if (!transaction.Commit()) return ServerError();
  return Ack(true);
}

Reply TourLogin(Resources& r, const Input& in) {
  const FormFields& f = in.fields;
  const auto gid = Int(f, "pid", 0, 999999);
  if (!gid) return Text("no");
  const std::int64_t id = CheckTourPlayer(r, *gid, f, "keyx");
  if (id == 0) return Text("no");
  QSqlQuery* q = r.db.Run(
      "SELECT registered_on, rating, sessions, last_game_on, extra_number1, extra_number2, extra_text FROM "
      "tour_players WHERE id = ?",
      {QVariant::fromValue(id)});
  if (!q || !q->next()) return ServerError();
  std::string out = "$" + S(q->value(0)) + " " + club::RealToWire(q->value(1).toDouble());
  for (int c = 2; c < 7; ++c) out += " " + S(q->value(c));
  return Text(out + "*");
}

namespace {

// 30 days.
constexpr std::int64_t kWitnessKeptMs = 30LL * 24 * 60 * 60 * 1000;

bool GameIdText(const std::string& id) {
  return id.size() == 16 &&
         std::all_of(id.begin(), id.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool ClaimText(const std::string& claim) {
  return claim == "start" || claim == "won" || claim == "lost" || claim == "drawn" || claim == "none";
}

bool IsResultClaim(const std::string& claim) { return claim != "start"; }

// What the relay saw of one game between two players.
struct Witnessed {
  std::string host, guest, left;  // nick keys; `left` empty: the relay cut the game
};

std::optional<Witnessed> ReadWitness(Resources& r, int gid, const std::string& game, bool& failed) {
  failed = false;
  QSqlQuery* q =
      r.db.Run("SELECT host_key, guest_key, left_key FROM relay_witness WHERE game_id = ? AND gid = ?", {Q(game), gid});
  if (!q) {
    failed = true;
    return std::nullopt;
  }
  if (!q->next()) return std::nullopt;
  Witnessed w{S(q->value(0)), S(q->value(1)), S(q->value(2))};
  q->finish();
  return w;
}

// Whether what the relay saw supports a player's claim: the end that stayed
// while the other closed its side won, the end that left first lost; a game
// the relay cut has no winner. A claim of no result is never beyond the
// truth, and only the end that stayed can have a win supported.
bool WitnessSupports(const Witnessed& w, const std::string& player, const std::string& claim) {
  if (claim == "none") return true;
  if (w.left.empty()) return false;
  return player == w.left ? claim == "lost" : claim == "won";
}

// Two players' results of one game that can both stand. Anything else (two
// wins, a win beside a draw or a cut game) is not decided here: the game
// then counts for neither.
bool ClaimsAgree(const std::string& a, const std::string& b) {
  if (a == "none" || b == "none") return a != "won" && b != "won";
  return (a == "won" && b == "lost") || (a == "lost" && b == "won") || (a == "drawn" && b == "drawn");
}

struct TourGameRow {
  double base = 0;
  double applied = 0;
  std::string claim;
  bool disputed = false;
};

std::optional<TourGameRow> ReadTourGame(Resources& r, const std::string& game, std::int64_t player, bool& failed) {
  failed = false;
  QSqlQuery* q =
      r.db.Run("SELECT base_rating, applied, claim, disputed FROM tour_games WHERE game_id = ? AND player_id = ?",
               {Q(game), QVariant::fromValue(player)});
  if (!q) {
    failed = true;
    return std::nullopt;
  }
  if (!q->next()) return std::nullopt;
  TourGameRow row{q->value(0).toDouble(), q->value(1).toDouble(), S(q->value(2)), q->value(3).toInt() != 0};
  q->finish();
  return row;
}

// Moves a player's rating by what one game now adds instead of what it
// added before; the places move with it.
bool ApplyToRating(Resources& r, int gid, std::int64_t player, double oldApplied, double newApplied) {
  QSqlQuery* q = r.db.Run("SELECT rating FROM tour_players WHERE id = ?", {QVariant::fromValue(player)});
  if (!q || !q->next()) return false;
  const double stored = q->value(0).toDouble();
  q->finish();
  const double moved = std::clamp(stored - oldApplied + newApplied, 0.0, 10000.0);
  q = r.db.Run("UPDATE tour_players SET rating = ? WHERE id = ?", {moved, QVariant::fromValue(player)});
  if (!q || q->numRowsAffected() != 1) return false;
  return r.ratings.Move(gid, stored, moved);
}

// A world tournament game's claim under the id both copies agreed. One row
// per game and player keeps the rating before the game's first claim and
// what the game adds now, so that each claim replaces that game's own
// effect whatever came between: the provisional loss is replaced by the
// result, never the other way round; a repeat changes nothing; another
// game's claims never make this one's refused. The other player's claim
// decides whether a result stands: two that cannot both be true (two wins,
// a win beside a cut game) count for neither, and stay so.
Reply TourGameClaim(Resources& r, int gid, std::int64_t id, const std::string& game, const std::string& claim,
                    double rating, const std::string& date2) {
  Transaction transaction(r.db);
  if (!transaction.ok()) return ServerError();
  bool failed = false;
  const std::optional<TourGameRow> own = ReadTourGame(r, game, id, failed);
  if (failed) return ServerError();
  if (own && (!IsResultClaim(claim) || own->claim == claim)) return Ack(true);  // late or repeated: nothing changes
  if (own && IsResultClaim(own->claim)) return Ack(false);                      // a result is not changed
  QSqlQuery* q = r.db.Run("SELECT rating FROM tour_players WHERE id = ?", {QVariant::fromValue(id)});
  if (!q || !q->next()) return ServerError();
  const double stored = q->value(0).toDouble();
  q->finish();
  const double base = own ? own->base : stored;
  // A cut game adds nothing; any other claim at most one Elo result.
  const double wanted = claim == "none" ? 0.0 : rating - base;
  if (std::fabs(wanted) > EloFactor(std::min(base, rating)) + 0.5) return Ack(false);
  // The other player's claim of the same game, if any.
  q = r.db.Run("SELECT player_id, applied, claim, disputed FROM tour_games WHERE game_id = ? AND player_id <> ?",
               {Q(game), QVariant::fromValue(id)});
  if (!q) return ServerError();
  std::optional<std::int64_t> other;
  double otherApplied = 0;
  std::string otherClaim;
  bool otherDisputed = false;
  if (q->next()) {
    other = q->value(0).toLongLong();
    otherApplied = q->value(1).toDouble();
    otherClaim = S(q->value(2));
    otherDisputed = q->value(3).toInt() != 0;
  }
  // A third player under the same id is not one of this game's two.
  if (q->next()) return Ack(false);
  q->finish();
  bool disputed =
      otherDisputed || (other && IsResultClaim(claim) && IsResultClaim(otherClaim) && !ClaimsAgree(claim, otherClaim));
  // Two claims that cannot both stand: when the relay carried the game
  // between these two players, what it saw decides which (never both
  // wins); otherwise neither counts.
  bool otherStands = false;
  if (disputed && !otherDisputed) {
    const std::optional<Witnessed> witness = ReadWitness(r, gid, game, failed);
    if (failed) return ServerError();
    if (witness) {
      q = r.db.Run("SELECT id, nick_key FROM tour_players WHERE id = ? OR id = ?",
                   {QVariant::fromValue(id), QVariant::fromValue(*other)});
      if (!q) return ServerError();
      std::string ownKey, otherKey;
      while (q->next()) (q->value(0).toLongLong() == id ? ownKey : otherKey) = S(q->value(1));
      q->finish();
      const bool samePlayers = !ownKey.empty() && !otherKey.empty() &&
                               ((witness->host == ownKey && witness->guest == otherKey) ||
                                (witness->host == otherKey && witness->guest == ownKey));
      if (samePlayers) {
        disputed = !WitnessSupports(*witness, ownKey, claim);
        otherStands = WitnessSupports(*witness, otherKey, otherClaim);
      }
    }
  }
  const double applied = disputed ? 0.0 : wanted;
  if (!ApplyToRating(r, gid, id, own ? own->applied : 0.0, applied)) return ServerError();
  if (own) {
    q = r.db.Run("UPDATE tour_games SET applied = ?, claim = ?, disputed = ? WHERE game_id = ? AND player_id = ?",
                 {applied, Q(claim), disputed ? 1 : 0, Q(game), QVariant::fromValue(id)});
    if (!q || q->numRowsAffected() != 1) return ServerError();
    q = r.db.Run("UPDATE tour_players SET last_game_on = ?, pending = 0 WHERE id = ?",
                 {Q(date2), QVariant::fromValue(id)});
  } else {
    q = r.db.Run(
        "INSERT INTO tour_games (game_id, player_id, base_rating, applied, claim, disputed) VALUES (?, ?, ?, ?, ?, ?)",
        {Q(game), QVariant::fromValue(id), base, applied, Q(claim), disputed ? 1 : 0});
    if (!q) return Ack(false);
    // A game counts once among the player's games, from its first claim.
    q = r.db.Run("UPDATE tour_players SET sessions = sessions + 1, last_game_on = ?, pending = 0 WHERE id = ?",
                 {Q(date2), QVariant::fromValue(id)});
  }
  if (!q || q->numRowsAffected() != 1) return ServerError();
  const bool contested =
      other && !otherDisputed && IsResultClaim(claim) && IsResultClaim(otherClaim) && !ClaimsAgree(claim, otherClaim);
  if (contested && !otherStands) {
    // The other player's result goes too.
    if (!ApplyToRating(r, gid, *other, otherApplied, 0.0)) return ServerError();
    q = r.db.Run("UPDATE tour_games SET applied = 0, disputed = 1 WHERE game_id = ? AND player_id = ?",
                 {Q(game), QVariant::fromValue(*other)});
    if (!q || q->numRowsAffected() != 1) return ServerError();
  }
  if (!transaction.Commit()) return ServerError();
  return Ack(true);
}

}  // namespace

Reply TourReportResult(Resources& r, const Input& in) {
  const FormFields& f = in.fields;
  const auto gid = Int(f, "qid", 0, 999999);
  const auto rating = Real(f, "rating");
  const auto sessions = Int(f, "sessions", 0, 1000000000);
  const std::string date2 = f.Value("date2");
  if (!gid || !rating || !sessions || !Date(date2) || *rating < 0 || *rating > 10000) return Ack(false);
  // A game named by its id is kept per game; older copies send none.
  const bool named = f.Has("game") || f.Has("claim");
  const std::string game = f.Value("game"), claim = f.Value("claim");
  if (named && (!GameIdText(game) || !ClaimText(claim))) return Ack(false);
  const std::int64_t id = CheckTourPlayer(r, *gid, f, "keyx");
  if (id == 0) return Ack(false);
  if (named) return TourGameClaim(r, *gid, id, game, claim, *rating, date2);
  Transaction transaction(r.db);
  if (!transaction.ok()) return ServerError();
  QSqlQuery* q = r.db.Run("SELECT rating, sessions, pending, base_rating FROM tour_players WHERE id = ?",
                          {QVariant::fromValue(id)});
  if (!q || !q->next()) return ServerError();
  const double stored = q->value(0).toDouble();
  const int storedSessions = q->value(1).toInt();
  const bool pending = q->value(2).toInt() != 0;
  const double base = q->value(3).toDouble();
  q->finish();
  // A new game moves the rating by at most one Elo result from the stored
  // one; the game still waiting for its result may be reported once more,
  // within one result of the rating before it.
  double from = 0;
  bool newGame = false;
  if (*sessions == storedSessions + 1) {
    from = stored;
    newGame = true;
  } else if (*sessions == storedSessions && pending) {
    from = base;
  } else {
    return Ack(false);
  }
  if (std::fabs(*rating - from) > EloFactor(std::min(from, *rating)) + 0.5) return Ack(false);
  q = r.db.Run(
      "UPDATE tour_players SET rating = ?, sessions = ?, last_game_on = ?, pending = ?, base_rating = ?"
      " WHERE id = ? AND sessions = ? AND pending = ?",
      {*rating, *sessions, Q(date2), newGame ? 1 : 0, from, QVariant::fromValue(id), storedSessions, pending ? 1 : 0});
  if (!q || q->numRowsAffected() != 1) return Ack(false);
  if (!r.ratings.Move(*gid, stored, *rating)) return ServerError();
  if (!transaction.Commit()) return ServerError();
  return Ack(true);
}

Reply TourReadTop10(Resources& r, const Input& in) {
  const FormFields& f = in.fields;
  const auto gid = Int(f, "sid", 0, 999999);
  if (!gid) return Text("");
  QSqlQuery* q = r.db.Run(
      "SELECT nick, country, city, sex, rating, sessions FROM tour_players WHERE gid = ?"
      " ORDER BY rating DESC, id LIMIT 10",
      {*gid});
  if (!q) return ServerError();
  std::string out;
  for (int place = 1; q->next(); ++place) {
    out += "$" + std::to_string(place);
    for (int c = 0; c < 4; ++c) out += " " + S(q->value(c));
    out += " " + club::RealToWire(q->value(4).toDouble()) + " " + S(q->value(5)) + "*";
  }
  return Text(out);
}

Reply TourReadPlace(Resources& r, const Input& in) {
  const FormFields& f = in.fields;
  const auto gid = Int(f, "tid", 0, 999999);
  if (!gid) return Text("");
  const std::int64_t id = CheckTourPlayer(r, *gid, f, "keyx");
  if (id == 0) return Text("");
  QSqlQuery* q = r.db.Run("SELECT rating FROM tour_players WHERE id = ?", {QVariant::fromValue(id)});
  if (!q || !q->next()) return ServerError();
  const double rating = q->value(0).toDouble();
  q->finish();
  const auto above = r.ratings.CountAbove(*gid, rating);
  if (!above) return ServerError();
  return Number(*above + 1);
}

Reply TourCountPlayers(Resources& r, const Input& in) {
  const FormFields& f = in.fields;
  const auto gid = Int(f, "uid", 0, 999999);
  if (!gid) return Text("");
  const auto players = r.ratings.Count(*gid);
  if (!players) return ServerError();
  return Number(*players);
}

Reply TourCreateTable(Resources& r, const Input& in) {
  const FormFields& f = in.fields;
  const auto gid = Int(f, "vid", 0, 999999);
  const std::string ipText = f.Value("ip");
  const auto port = Int(f, "port", 1, 65535);
  const auto r1 = Int(f, "R1", -1000000, 1000000), r2 = Int(f, "R2", -1000000, 1000000);
  std::string r3 = f.Value("R3");
  if (r3.empty()) r3 = "#";
  QHostAddress ip;
  if (!gid || !port || !r1 || !r2 || !ListWord(r3, 20) || ipText.size() > 45 || !ip.setAddress(Q(ipText)))
    return Ack(false);
  const std::int64_t id = CheckTourPlayer(r, *gid, f, "keyx");
  if (id == 0) return Ack(false);
  const std::int64_t now = r.clock();
  Transaction transaction(r.db);
  if (!transaction.ok()) return ServerError();
  // The table shows the player's stored rating, whatever the request says.
  QSqlQuery* q = r.db.Run(
      "INSERT INTO tour_tables (gid, nick_key, nick, rating, ip, port, extra_number1, extra_number2, extra_text, "
      "opened, refreshed)"
      " SELECT gid, nick_key, nick, rating, ?, ?, ?, ?, ?, ?, ? FROM tour_players WHERE id = ?"
      " ON CONFLICT (gid, nick_key) DO UPDATE SET rating = excluded.rating, ip = excluded.ip, port = excluded.port,"
      " extra_number1 = excluded.extra_number1, extra_number2 = excluded.extra_number2, extra_text = "
      "excluded.extra_text, refreshed = excluded.refreshed",
      {Q(ip.toString().toStdString()), *port, *r1, *r2, Q(r3), QVariant::fromValue(now), QVariant::fromValue(now),
       QVariant::fromValue(id)});
  if (!q || !r.db.Run("DELETE FROM tour_tables WHERE refreshed < ?", {QVariant::fromValue(now - kTableLifetimeMs)}))
    return ServerError();
  if (!transaction.Commit()) return ServerError();
  return Ack(true);
}

Reply TourReadTables(Resources& r, const Input& in) {
  const FormFields& f = in.fields;
  const auto gid = Int(f, "vid", 0, 999999);
  if (!gid) return Text("");
  QSqlQuery* q = r.db.Run(
      "SELECT nick, rating, ip, port FROM tour_tables WHERE gid = ? AND refreshed >= ? ORDER BY opened, nick_key"
      " LIMIT 10",
      {*gid, QVariant::fromValue(r.clock() - kTableLifetimeMs)});
  if (!q) return ServerError();
  std::string out;
  for (int place = 1; q->next(); ++place) {
    out += "$" + std::to_string(place) + " " + S(q->value(0)) + " " + club::RealToWire(q->value(1).toDouble()) + " " +
           S(q->value(2)) + " " + S(q->value(3)) + "*";
  }
  return Text(out);
}

Reply TourRemoveTable(Resources& r, const Input& in) {
  const FormFields& f = in.fields;
  const auto gid = Int(f, "wid", 0, 999999);
  if (!gid) return Ack(false);
  const std::int64_t id = CheckTourPlayer(r, *gid, f, "keyx");
  if (id == 0) return Ack(false);
  Transaction transaction(r.db);
  if (!transaction.ok()) return ServerError();
  if (!r.db.Run("DELETE FROM tour_tables WHERE gid = ? AND nick_key = (SELECT nick_key FROM tour_players WHERE id = ?)",
                {*gid, QVariant::fromValue(id)})) {
    return ServerError();
  }
  if (!transaction.Commit()) return ServerError();
  return Ack(true);
}

// ---- The relay's tables ------------------------------------------------------------

namespace {

// The player's row id when the relay step's own nick and key match.
std::int64_t CheckRelayPlayer(Resources& r, const RelayStep& step) {
  const FormFields f({{"nick", step.ask.nick}, {"key", step.ask.key}});
  return CheckTourPlayer(r, step.ask.gid, f, "key");
}

}  // namespace

Reply RelayOpenTable(Resources& r, const RelayStep& step) {
  if (!PassportNick(step.ask.nick)) return Text("REFUSED");
  const std::int64_t id = CheckRelayPlayer(r, step);
  if (id == 0) return Text("REFUSED");
  Transaction transaction(r.db);
  if (!transaction.ok()) return ServerError();
  QSqlQuery* q = r.db.Run(
      "UPDATE tour_tables SET relay_instance = ? WHERE gid = ? AND refreshed >= ?"
      " AND nick_key = (SELECT nick_key FROM tour_players WHERE id = ?)",
      {Q(step.instance), step.ask.gid, QVariant::fromValue(r.clock() - kTableLifetimeMs), QVariant::fromValue(id)});
  if (!q) return ServerError();
  if (q->numRowsAffected() != 1) return Text("REFUSED");
  if (!transaction.Commit()) return ServerError();
  return Text("WAITING");
}

Reply RelayFindTable(Resources& r, const RelayStep& step) {
  if (!PassportNick(step.ask.nick) || !PassportNick(step.ask.table)) return Text("REFUSED");
  if (CheckRelayPlayer(r, step) == 0) return Text("REFUSED");
  QSqlQuery* q = r.db.Run(
      "SELECT relay_instance FROM tour_tables WHERE gid = ? AND nick_key = ? AND refreshed >= ?"
      " AND relay_instance IS NOT NULL",
      {step.ask.gid, Key(step.ask.table), QVariant::fromValue(r.clock() - kTableLifetimeMs)});
  if (!q) return ServerError();
  if (!q->next()) return Text("UNKNOWN");
  const std::string instance = S(q->value(0));
  q->finish();
  if (instance != step.instance) return Text("ELSEWHERE " + instance);
  // The registration is used up when the relay pairs the two (it closes the
  // table's relaying then), not by a guest who may go before that.
  return Text("HERE");
}

Reply RelayCloseTable(Resources& r, const RelayStep& step) {
  if (!r.db.Run("UPDATE tour_tables SET relay_instance = NULL WHERE gid = ? AND nick_key = ? AND relay_instance = ?",
                {step.ask.gid, Key(step.ask.nick), Q(step.instance)}))
    return ServerError();
  return Text("OK");
}

// What the relay saw of a game is kept for as long as a player's result may
// still be on its way (an outbox waits for the club for days); the first
// word on a game stands.
Reply RelayWitness(Resources& r, const RelayStep& step) {
  const RelayStep::Witnessed& w = step.witness;
  if (!GameIdText(w.gameId) || w.host.empty() || w.guest.empty()) return Text("OK");
  const std::int64_t now = r.clock();
  Transaction transaction(r.db);
  if (!transaction.ok()) return ServerError();
  if (!r.db.Run("DELETE FROM relay_witness WHERE ended < ?", {QVariant::fromValue(now - kWitnessKeptMs)}) ||
      !r.db.Run("INSERT INTO relay_witness (game_id, gid, host_key, guest_key, left_key, ended) VALUES (?, ?, ?, ?, ?, "
                "?) ON CONFLICT DO NOTHING",
                {Q(w.gameId), step.ask.gid, Key(w.host), Key(w.guest), Key(w.left), QVariant::fromValue(now)}))
    return ServerError();
  if (!transaction.Commit()) return ServerError();
  return Text("OK");
}

}  // namespace quarnel::server::tournament
