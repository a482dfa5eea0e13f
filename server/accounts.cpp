// SPDX-License-Identifier: GPL-3.0-or-later
// The club's members: accounts, logins, the rating list, personal
// information and game records, in the table members.
#include <cmath>

#include "club_wire/wire.h"
#include "server/resource_support.h"
#include "server/resources.h"
#include "server/secret.h"

namespace quarnel::server::accounts {

std::int64_t CheckMember(Resources& r, const FormFields& f) {
  const std::string nick = f.Value("nick"), pw = f.Value("pw");
  if (!AccountNick(nick) || !Password(pw)) return 0;
  QSqlQuery* q = r.db.Run("SELECT id, pw_hash FROM members WHERE nick_key = ?", {Key(nick)});
  if (!q || !q->next()) {
    VerifyAgainstNothing(pw);
    return 0;
  }
  const std::int64_t id = q->value(0).toLongLong();
  const std::string hash = S(q->value(1));
  q->finish();
  return VerifySecret(hash, pw) ? id : 0;
}

Reply RegisterAccount(Resources& r, const Input& in) {
  const FormFields& f = in.fields;
  const std::string nick = f.Value("nick"), pw = f.Value("pw"), city = f.Value("city");
  const std::string country1 = f.Value("country1"), country2 = f.Value("country2"), sex = f.Value("sex");
  const std::string email = f.Value("email"), dater = f.Value("dater");
  std::string r0[3] = {f.Value("R01"), f.Value("R02"), f.Value("R03")};
  const auto r4 = Int(f, "R04", -1000000, 1000000), r5 = Int(f, "R05", -1000000, 1000000),
             r6 = Int(f, "R06", -1000000, 1000000);
  for (auto& text : r0) {
    if (text.empty()) text = "#";
  }
  if (!AccountNick(nick) || !Password(pw) || !City(city) || !Plain(country1, 20) || !CountryCode(country2) ||
      !Sex(sex) || !EMail(email) || !Date(dater) || !ListWord(r0[0], 12) || !ListWord(r0[1], 12) ||
      !ListWord(r0[2], 12) || !r4 || !r5 || !r6) {
    return Text(FailureReply(Operation::RegisterAccount));
  }
  QSqlQuery* q = r.db.Run("SELECT COUNT(*) FROM members WHERE nick_key = ?", {Key(nick)});
  if (!q || !q->next()) return ServerError();
  if (q->value(0).toLongLong() > 0) return Text("is");
  q->finish();
  const auto hash = HashSecret(pw);
  if (!hash) return ServerError();
  Transaction transaction(r.db);
  if (!transaction.ok()) return ServerError();
  q = r.db.Run(
      "INSERT INTO members (nick, nick_key, pw_hash, city, country_name, country_code, sex, email, registered_on, "
      "extra_text1, extra_text2, extra_text3,"
      " extra_number1, extra_number2, extra_number3) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {Q(nick), Key(nick), Q(*hash), Q(city), Q(country1), Q(country2), Q(sex), Q(email), Q(dater), Q(r0[0]), Q(r0[1]),
       Q(r0[2]), *r4, *r5, *r6});
  if (!q) {
    // Two registrations of one nick at once: the second meets the unique key.
    return Text("is");
  }
  if (!r.ratings.Add(kMembersBoard, 0.0)) return ServerError();
  if (!transaction.Commit()) return ServerError();
  return Text("ok");
}

Reply Login(Resources& r, const Input& in) {
  const FormFields& f = in.fields;
  const std::int64_t id = CheckMember(r, f);
  if (id == 0) return Text("no");
  QSqlQuery* q = r.db.Run(
      "SELECT city, country_name, country_code, sex, email, registered_on, extra_text1, extra_text2, extra_text3, "
      "extra_number1, extra_number2, extra_number3 FROM members WHERE id = ?",
      {QVariant::fromValue(id)});
  if (!q || !q->next()) return ServerError();
  std::string block;
  for (int c = 0; c < 12; ++c) block += (c ? " " : "") + S(q->value(c));
  return Text("$" + block + "$");
}

Reply ReadTop10(Resources& r, const Input&) {
  QSqlQuery* q = r.db.Run(
      "SELECT nick, city, country_name, country_code, sex, rating FROM members ORDER BY rating DESC, id LIMIT 10", {});
  if (!q) return ServerError();
  std::string out;
  for (int place = 1; q->next(); ++place) {
    out += "$" + std::to_string(place);
    for (int c = 0; c < 5; ++c) out += " " + S(q->value(c));
    out += " " + club::RealToWire(q->value(5).toDouble()) + "*";
  }
  return Text(out);
}

Reply ReadRatingPlace(Resources& r, const Input& in) {
  const FormFields& f = in.fields;
  const auto rating = Real(f, "kelmorating");
  if (!rating) return Text("");
  const auto above = r.ratings.CountAbove(kMembersBoard, *rating);
  if (!above) return ServerError();
  return Number(*above + 1);
}

Reply CountMembers(Resources& r, const Input&) {
  const auto members = r.ratings.Count(kMembersBoard);
  if (!members) return ServerError();
  return Number(*members);
}

Reply ReadInfo(Resources& r, const Input& in) {
  const FormFields& f = in.fields;
  const std::string nick = f.Value("nick");
  if (!AccountNick(nick)) return Text("no");
  QSqlQuery* q = r.db.Run("SELECT info FROM members WHERE nick_key = ?", {Key(nick)});
  if (!q) return ServerError();
  if (!q->next() || q->value(0).isNull()) return Text("no");
  return Text("$" + S(q->value(0)) + "$");
}

namespace {
// The fields of SaveInfo in the order ReadInfo gives them back, with their
// longest lengths.
constexpr std::pair<const char*, std::size_t> kInfoFields[] = {
    {"namei", 20},    {"name2", 20},   {"about", 50},      {"telephone", 20}, {"emailo", 50},
    {"website", 50},  {"skype", 50},   {"ok", 50},         {"vk", 50},        {"telegram", 50},
    {"facebook", 60}, {"twitter", 50}, {"instagramm", 50}, {"youtube", 50},
};
}  // namespace

Reply SaveInfo(Resources& r, const Input& in) {
  const FormFields& f = in.fields;
  std::string info;
  for (std::size_t k = 0; k < std::size(kInfoFields); ++k) {
    const auto* v = f.Find(kInfoFields[k].first);
    if (!v || !InfoText(*v, kInfoFields[k].second)) return Text("refused");
    info += (k ? "~" : "") + *v;
  }
  const std::int64_t id = CheckMember(r, f);
  if (id == 0) return Text("refused");
  Transaction transaction(r.db);
  if (!transaction.ok()) return ServerError();
  if (!r.db.Run("UPDATE members SET info = ? WHERE id = ?", {Q(info), QVariant::fromValue(id)})) return ServerError();
  if (!transaction.Commit()) return ServerError();
  return Text("ok");
}

Reply ReadGameRecord(Resources& r, const Input& in) {
  const FormFields& f = in.fields;
  const std::int64_t id = CheckMember(r, f);
  if (id == 0) return Text("no");
  QSqlQuery* q = r.db.Run(
      "SELECT rating, best_cycle_score, rounds, wins, losses, draws, score, cycle_rounds, cycle_wins, cycle_losses, "
      "cycle_draws, cycle_score, game_extra_number, game_extra_text FROM members"
      " WHERE id = ?",
      {QVariant::fromValue(id)});
  if (!q || !q->next()) return ServerError();
  std::string block = club::RealToWire(q->value(0).toDouble(), true);
  for (int c = 1; c < 14; ++c) block += " " + S(q->value(c));
  return Text("$" + block + "$");
}

namespace {

struct Totals {
  int kon, win, won, nih, sco, konl, winl, wonl, nihl, scol, best;
};

// One game more than `from` (or, for the cycle, a cycle restarted): each
// count grows by at most one and together by exactly one.
bool OneGameAfter(int kon, int win, int won, int nih, const Totals& from) {
  const int dw = win - from.win, dl = won - from.won, dd = nih - from.nih;
  return kon == from.kon + 1 && dw >= 0 && dl >= 0 && dd >= 0 && dw + dl + dd == 1;
}

bool CycleFollows(const Totals& n, const Totals& from) {
  if (n.konl == 0) return n.winl == 0 && n.wonl == 0 && n.nihl == 0 && n.scol == 0;
  const int dw = n.winl - from.winl, dl = n.wonl - from.wonl, dd = n.nihl - from.nihl;
  return n.konl == from.konl + 1 && dw >= 0 && dl >= 0 && dd >= 0 && dw + dl + dd == 1 && n.scol == n.winl - n.wonl;
}

// The one game `n` adds to `from`: 1 won, 0 drawn, -1 lost.
int OutcomeAfter(const Totals& n, const Totals& from) {
  if (n.win > from.win) return 1;
  if (n.nih > from.nih) return 0;
  return -1;
}

// The totals `n` follow from `from` by one game, the current cycle included
// (a cycle closes after its tenth round).
bool OneRoundAfter(const Totals& n, const Totals& from) {
  if (!OneGameAfter(n.kon, n.win, n.won, n.nih, from) || !CycleFollows(n, from)) return false;
  return n.konl != 0 || from.konl == 9;
}

bool IsGameId(const std::string& id) {
  return id.size() == 32 && id.find_first_not_of("0123456789abcdef") == std::string::npos;
}

double RatingOfTotals(const Totals& t) {
  return t.kon == 0 ? 0.0 : static_cast<double>(t.sco) / t.kon + t.kon / 1000.0;
}

// The member's row read for a write: on PostgreSQL it stays locked until
// the commit, so two instances writing one member's record take turns
// instead of one of them failing on the other's change.
const char* const kReadForWrite =
    "SELECT rounds, wins, losses, draws, score, cycle_rounds, cycle_wins, cycle_losses, cycle_draws, cycle_score, "
    "best_cycle_score, pending, base_rounds, base_wins, base_losses,"
    " base_draws, base_cycle_rounds, base_cycle_wins, base_cycle_losses, base_cycle_draws, base_cycle_score, rating "
    "FROM members WHERE id = ?";
const char* const kReadForWriteLocked =
    "SELECT rounds, wins, losses, draws, score, cycle_rounds, cycle_wins, cycle_losses, cycle_draws, cycle_score, "
    "best_cycle_score, pending, base_rounds, base_wins, base_losses,"
    " base_draws, base_cycle_rounds, base_cycle_wins, base_cycle_losses, base_cycle_draws, base_cycle_score, rating "
    "FROM members WHERE id = ? FOR UPDATE";

// Writes a member's totals as the ledger of rated games makes them.
bool StoreTotals(Resources& r, std::int64_t id, const Totals& t, double storedRating, int r1, const std::string& r2) {
  const double rating = RatingOfTotals(t);
  QSqlQuery* q = r.db.Run(
      "UPDATE members SET rating = ?, best_cycle_score = ?, rounds = ?, wins = ?, losses = ?, draws = ?, score = ?, "
      "cycle_rounds = ?, cycle_wins = ?, cycle_losses = ?, cycle_draws = ?, cycle_score = ?, game_extra_number = ?,"
      " game_extra_text = ?, pending = 0 WHERE id = ?",
      {rating, t.best, t.kon, t.win, t.won, t.nih, t.sco, t.konl, t.winl, t.wonl, t.nihl, t.scol, r1, Q(r2),
       QVariant::fromValue(id)});
  if (!q || q->numRowsAffected() != 1) return false;
  return r.ratings.Move(kMembersBoard, storedRating, rating);
}

// A closed cycle's score, kept so a late result of one of its games can
// still raise the best cycle score.
bool KeepCycle(Resources& r, std::int64_t id, int cycleStart, int score) {
  return r.db.Run("INSERT INTO rated_cycles (member_id, cycle_start, score) VALUES (?, ?, ?)",
                  {QVariant::fromValue(id), cycleStart, score}) != nullptr;
}

struct RatedGame {
  int outcome = -1;
  bool settled = false;
  int cycleStart = 0;
  Totals base{};
};

// A record that names its rated game. The service keeps one result per
// game: the start writes the game's provisional loss, the result replaces
// that loss by what the game gave, wherever the member's totals stand by
// then (later games may have started or ended meanwhile), and a repeat of
// either changes nothing. Each step is one game after the totals it names,
// as without an id; the totals written are the service's own sums.
Reply WriteRatedGame(Resources& r, std::int64_t id, const Totals& n, const Totals& stored, double storedRating,
                     const std::string& gameId, bool start, int r1, const std::string& r2) {
  QSqlQuery* q = r.db.Run(
      "SELECT outcome, settled, cycle_start, base_rounds, base_wins, base_losses, base_draws, base_cycle_rounds,"
      " base_cycle_wins, base_cycle_losses, base_cycle_draws, base_cycle_score FROM rated_games"
      " WHERE member_id = ? AND game_id = ?",
      {QVariant::fromValue(id), Q(gameId)});
  if (!q) return ServerError();
  std::optional<RatedGame> game;
  if (q->next()) {
    int c[12];
    for (int k = 0; k < 12; ++k) c[k] = q->value(k).toInt();
    game = RatedGame{c[0], c[1] != 0, c[2],
                     Totals{c[3], c[4], c[5], c[6], c[4] - c[5], c[7], c[8], c[9], c[10], c[11], 0}};
  }
  q->finish();
  const qint64 now = r.clock();

  if (start || !game) {
    // A start seen before (its answer lost), or one that comes after its own
    // result: the game is already counted.
    if (game) return Text("ok");
    // A new game after the stored totals: its start (a loss until its result
    // comes), or a result whose start this service never had.
    if (!OneRoundAfter(n, stored)) return Text("refused");
    const int outcome = OutcomeAfter(n, stored);
    if (start && outcome != -1) return Text("refused");
    Totals t = n;
    t.best = stored.best;
    const int cycleStart = stored.kon - stored.konl;
    if (n.konl == 0) {
      const int score = stored.scol + outcome;
      if (!KeepCycle(r, id, cycleStart, score)) return ServerError();
      t.best = std::max(t.best, score);
    }
    if (!r.db.Run(
            "INSERT INTO rated_games (member_id, game_id, outcome, settled, cycle_start, base_rounds,"
            " base_wins, base_losses, base_draws, base_cycle_rounds, base_cycle_wins, base_cycle_losses,"
            " base_cycle_draws, base_cycle_score, started) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {QVariant::fromValue(id), Q(gameId), outcome, start ? 0 : 1, cycleStart, stored.kon, stored.win, stored.won,
             stored.nih, stored.konl, stored.winl, stored.wonl, stored.nihl, stored.scol, QVariant::fromValue(now)})) {
      return ServerError();
    }
    if (!StoreTotals(r, id, t, storedRating, r1, r2)) return ServerError();
    return Text("ok");
  }

  // The game's result, from the totals its start saw.
  if (!OneRoundAfter(n, game->base)) return Text("refused");
  const int outcome = OutcomeAfter(n, game->base);
  // A repeat: the same result stands; another one for the same game never.
  if (game->settled) return Text(outcome == game->outcome ? "ok" : "refused");
  Totals t = stored;
  const int gain = outcome - game->outcome;  // the loss becomes what the game gave
  auto replace = [outcome](int& wins, int& losses, int& draws) {
    --losses;
    if (outcome == 1) ++wins;
    if (outcome == 0) ++draws;
    if (outcome == -1) ++losses;
  };
  replace(t.win, t.won, t.nih);
  t.sco += gain;
  if (game->cycleStart == stored.kon - stored.konl && stored.konl > 0) {
    replace(t.winl, t.wonl, t.nihl);
    t.scol += gain;
  } else if (gain != 0) {
    // Its cycle is closed: the cycle's score rises, and with it perhaps the
    // best. (A cycle closed before the service kept cycles has no row.)
    if (!r.db.Run("UPDATE rated_cycles SET score = score + ? WHERE member_id = ? AND cycle_start = ?",
                  {gain, QVariant::fromValue(id), game->cycleStart})) {
      return ServerError();
    }
    QSqlQuery* c = r.db.Run("SELECT score FROM rated_cycles WHERE member_id = ? AND cycle_start = ?",
                            {QVariant::fromValue(id), game->cycleStart});
    if (!c) return ServerError();
    if (c->next()) t.best = std::max(t.best, c->value(0).toInt());
    c->finish();
  }
  if (t.won < 0 || t.wonl < 0) return Text("refused");
  q = r.db.Run("UPDATE rated_games SET outcome = ?, settled = 1 WHERE member_id = ? AND game_id = ?",
               {outcome, QVariant::fromValue(id), Q(gameId)});
  if (!q || q->numRowsAffected() != 1) return ServerError();
  if (!StoreTotals(r, id, t, storedRating, r1, r2)) return ServerError();
  return Text("ok");
}

}  // namespace

Reply WriteGameRecord(Resources& r, const Input& in) {
  const FormFields& f = in.fields;
  const char* names[] = {"kelmokon",  "kelmowin",  "kelmowon",  "kelmonih",  "kelmosco", "kelmokonl",
                         "kelmowinl", "kelmowonl", "kelmonihl", "kelmoscol", "kelmobest"};
  int v[11];
  for (int k = 0; k < 11; ++k) {
    const auto n = Int(f, names[k], -1000000000, 1000000000);
    if (!n) return Text("refused");
    v[k] = *n;
  }
  const Totals n{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10]};
  const auto rating = Real(f, "kelmorating");
  const auto r1 = Int(f, "kelmoR1", -1000000000, 1000000000);
  std::string r2 = f.Value("kelmoR2");
  if (r2.empty()) r2 = "#";
  if (!rating || !r1 || !ListWord(r2, 20)) return Text("refused");
  // The totals must agree with each other and the rating with the totals.
  if (n.win < 0 || n.won < 0 || n.nih < 0 || n.win + n.won + n.nih != n.kon || n.sco != n.win - n.won || n.konl < 0 ||
      n.konl > 9 || n.winl < 0 || n.wonl < 0 || n.nihl < 0 || n.winl + n.wonl + n.nihl != n.konl ||
      n.scol != n.winl - n.wonl || n.best < 0 || n.best > 10) {
    return Text("refused");
  }
  const double expected = n.kon == 0 ? 0.0 : static_cast<double>(n.sco) / n.kon + n.kon / 1000.0;
  if (std::fabs(*rating - expected) > 0.0011) return Text("refused");

  // The rated game the record belongs to, when the program names it.
  const std::string gameId = f.Value("gameid");
  const std::string gameStart = f.Value("gamestart");
  if (!gameId.empty() && !IsGameId(gameId)) return Text("refused");
  if (!gameStart.empty() && (gameStart != "1" || gameId.empty())) return Text("refused");

  const std::int64_t id = CheckMember(r, f);
  if (id == 0) return Text("refused");
  Transaction transaction(r.db);
  if (!transaction.ok()) return ServerError();
  QSqlQuery* q = r.db.Run(r.db.postgres() ? kReadForWriteLocked : kReadForWrite, {QVariant::fromValue(id)});
  if (!q || !q->next()) return ServerError();
  int c[21];
  for (int k = 0; k < 21; ++k) c[k] = q->value(k).toInt();
  const double storedRating = q->value(21).toDouble();
  q->finish();
  const Totals stored{c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9], c[10]};
  const bool pending = c[11] != 0;
  const Totals base{c[12], c[13], c[14], c[15], 0, c[16], c[17], c[18], c[19], c[20], stored.best};
  if (!gameId.empty()) {
    Reply reply = WriteRatedGame(r, id, n, stored, storedRating, gameId, !gameStart.empty(), *r1, r2);
    if (reply.status != 200 || reply.body != "ok") return reply;
    if (!transaction.Commit()) return ServerError();
    return reply;
  }

  // Either a new game after the stored totals (which then wait for its
  // result), or the one result of the game still waiting, from the totals
  // before it.
  const Totals* from = nullptr;
  if (OneGameAfter(n.kon, n.win, n.won, n.nih, stored)) {
    from = &stored;
  } else if (pending && OneGameAfter(n.kon, n.win, n.won, n.nih, base)) {
    from = &base;
  }
  const bool bestFollows =
      n.best == stored.best || (from && n.best > stored.best && n.konl == 0 && n.best <= from->scol + 1);
  if (!from || !CycleFollows(n, *from) || !bestFollows) return Text("refused");
  const bool newGame = from == &stored;
  q = r.db.Run(
      "UPDATE members SET rating = ?, best_cycle_score = ?, rounds = ?, wins = ?, losses = ?, draws = ?, score = ?, "
      "cycle_rounds = ?, cycle_wins = ?,"
      " cycle_losses = ?, cycle_draws = ?, cycle_score = ?, game_extra_number = ?, game_extra_text = ?, pending = ?, "
      "base_rounds = ?, base_wins = ?, base_losses = ?,"
      " base_draws = ?, base_cycle_rounds = ?, base_cycle_wins = ?, base_cycle_losses = ?, base_cycle_draws = ?, "
      "base_cycle_score = ?"
      " WHERE id = ? AND rounds = ? AND wins = ? AND losses = ? AND draws = ? AND pending = ?",
      {*rating,    n.best,     n.kon,      n.win,      n.won,
       n.nih,      n.sco,      n.konl,     n.winl,     n.wonl,
       n.nihl,     n.scol,     *r1,        Q(r2),      newGame ? 1 : 0,
       from->kon,  from->win,  from->won,  from->nih,  from->konl,
       from->winl, from->wonl, from->nihl, from->scol, QVariant::fromValue(id),
       stored.kon, stored.win, stored.won, stored.nih, pending ? 1 : 0});
  // The row is read locked (PostgreSQL) or by the only writer (SQLite), so
  // a write that changes nothing is the database's failure, not the
  // player's: the program sends the record again later.
  if (!q || q->numRowsAffected() != 1) return ServerError();
  if (!r.ratings.Move(kMembersBoard, storedRating, *rating)) return ServerError();
  if (!transaction.Commit()) return ServerError();
  return Text("ok");
}

}  // namespace quarnel::server::accounts
