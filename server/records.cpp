// SPDX-License-Identifier: GPL-3.0-or-later
// The records lists and the chat board: a record's place comes from the
// counts of its list's score groups (record_groups) and its order in its
// group, never from counting through the list.
#include <algorithm>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "server/resource_support.h"
#include "server/resources.h"

namespace quarnel::server::records {

Reply CountRecords(Resources& r, const Input& in) {
  const FormFields& f = in.fields;
  const auto gid = Int(f, "rgid", 0, 999999);
  if (!gid) return Text("");
  QSqlQuery* q = r.db.Run("SELECT COALESCE(SUM(records), 0) FROM record_groups WHERE gid = ?", {*gid});
  if (!q || !q->next()) return ServerError();
  return Number(q->value(0).toLongLong());
}

namespace {

// A record's score group: its score on a score list; the chat list is one
// group, in the order written.
int ScoreGroup(int gid, int score) { return gid == kChatList ? 0 : score; }

// The counts of a list's score groups, from the highest score down.
struct ListGroups {
  std::vector<std::pair<int, long long>> groups;

  // The place of the record with this order in its group: a score list
  // ranks by score, then by the order written; the chat list puts the
  // newest first.
  long long Place(int gid, int group, long long order) const {
    long long above = 0, total = 0;
    for (const auto& [g, n] : groups) {
      total += n;
      if (g > group) above += n;
    }
    return gid == kChatList ? total - order + 1 : above + order;
  }
};

std::optional<ListGroups> ReadListGroups(Resources& r, int gid) {
  QSqlQuery* q = r.db.Run("SELECT score_group, records FROM record_groups WHERE gid = ?", {gid});
  if (!q) return std::nullopt;
  ListGroups out;
  while (q->next()) out.groups.emplace_back(q->value(0).toInt(), q->value(1).toLongLong());
  q->finish();
  return out;
}

// A record as a list reply carries it: "$place id score nick country city
// R07 R08 R09 R10*" (the sex letter, the program's version, the stamp and
// the message).
std::string RecordLine(long long place, QSqlQuery& q) {
  std::string line = "$" + std::to_string(place);
  for (int c = 0; c < 9; ++c) line += " " + S(q.value(c));
  return line + "*";
}

}  // namespace

Reply ReadRecords(Resources& r, const Input& in) {
  const auto gid = Int(in.fields, "gid", 0, 999999);
  if (!gid) return Text("");
  QSqlQuery* q =
      *gid == kChatList
          ? r.db.Run(
                "SELECT id, score, nick, country, city, sex, program_version, stamp, message FROM records WHERE gid = ?"
                " AND score_group = 0 ORDER BY order_in_group DESC LIMIT 10",
                {*gid})
          : r.db.Run(
                "SELECT id, score, nick, country, city, sex, program_version, stamp, message FROM records WHERE gid = ?"
                " ORDER BY score_group DESC, order_in_group LIMIT 10",
                {*gid});
  if (!q) return ServerError();
  std::string out;
  for (long long place = 1; q->next(); ++place) out += RecordLine(place, *q);
  return Text(out);
}

Reply ReadRecordsOfPlayer(Resources& r, const Input& in) {
  const FormFields& f = in.fields;
  const auto gid = Int(f, "gid", 0, 999999);
  if (!gid) return Text("");
  const std::string nick = f.Value("nick"), city = f.Value("city");
  if (!PassportNick(nick) || !ListWord(city, 15)) return Text("");
  const auto groups = ReadListGroups(r, *gid);
  if (!groups) return ServerError();
  const char* byScore =
      "SELECT id, score, nick, country, city, sex, program_version, stamp, message, score_group, order_in_group FROM "
      "records"
      " WHERE gid = ? AND nick = ? AND city = ? ORDER BY score_group DESC, order_in_group LIMIT 10";
  const char* byTime =
      "SELECT id, score, nick, country, city, sex, program_version, stamp, message, score_group, order_in_group FROM "
      "records"
      " WHERE gid = ? AND nick = ? AND city = ? AND score_group = 0 ORDER BY order_in_group DESC LIMIT 10";
  QSqlQuery* q = r.db.Run(*gid == kChatList ? byTime : byScore, {*gid, Q(nick), Q(city)});
  if (!q) return ServerError();
  std::string out;
  while (q->next()) out += RecordLine(groups->Place(*gid, q->value(9).toInt(), q->value(10).toLongLong()), *q);
  return Text(out);
}

Reply WriteRecord(Resources& r, const Input& in) {
  const FormFields& f = in.fields;
  const auto gid = Int(f, "gid", 0, 999999);
  const std::string nick = f.Value("nick"), city = f.Value("city"), country = f.Value("country");
  const std::string r7 = f.Value("R7"), r8 = f.Value("R8"), r9 = f.Value("R9"), r10 = f.Value("R10");
  if (!gid) return Text("");
  // A chat message carries its number; a score list a ten-round cycle score.
  const auto score = *gid == kChatList ? Int(f, "score", 0, 1000000000) : Int(f, "score", -10, 10);
  if (!score || !PassportNick(nick) || !ListWord(city, 15) || !Plain(country, 20) || !Sex(r7) || !ListWord(r8, 10) ||
      !ListWord(r9, 60) || !ListWord(r10, 80)) {
    return Text("");
  }
  const int group = ScoreGroup(*gid, *score);
  Transaction transaction(r.db);
  if (!transaction.ok()) return ServerError();
  // The group's count first: its row stays locked until the commit, so two
  // instances writing to one group take their orders and ids in one order.
  QSqlQuery* q = r.db.Run(
      "INSERT INTO record_groups (gid, score_group, records) VALUES (?, ?, 1) ON CONFLICT (gid, score_group)"
      " DO UPDATE SET records = record_groups.records + 1 RETURNING records",
      {*gid, group});
  if (!q || !q->next()) return ServerError();
  const long long order = q->value(0).toLongLong();
  q->finish();
  q = r.db.Run(
      "INSERT INTO records (gid, score, nick, country, city, sex, program_version, stamp, message, score_group, "
      "order_in_group)"
      " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {*gid, *score, Q(nick), Q(country), Q(city), Q(r7), Q(r8), Q(r9), Q(r10), group, order});
  const auto groups = q ? ReadListGroups(r, *gid) : std::nullopt;
  if (!groups) return ServerError();
  const long long place = groups->Place(*gid, group, order);
  if (!transaction.Commit()) return ServerError();
  return Number(place);
}

bool SeedRecords(Resources& r, int gid, long long count) {
  constexpr long long kBatch = 10000;
  for (long long done = 0; done < count;) {
    Transaction transaction(r.db);
    if (!transaction.ok()) return false;
    const auto groups = ReadListGroups(r, gid);
    if (!groups) return false;
    std::map<int, long long> records(groups->groups.begin(), groups->groups.end());
    for (const long long end = std::min(count, done + kBatch); done < end; ++done) {
      const int score =
          gid == kChatList ? static_cast<int>(done % 1000000000) : static_cast<int>(done * 7919 % 21) - 10;
      const int group = ScoreGroup(gid, score);
      const long long order = ++records[group];
      if (!r.db.Run(
              "INSERT INTO records (gid, score, nick, country, city, sex, program_version, stamp, message, score_group,"
              " order_in_group) VALUES (?, ?, ?, '1-001', 'Omsk', 'M', '4.0', '#', '#', ?, ?)",
              {gid, score, QStringLiteral("Seed%1").arg(done % 999 + 1), group, order})) {
        return false;
      }
    }
    for (const auto& [group, n] : records) {
      if (!r.db.Run("INSERT INTO record_groups (gid, score_group, records) VALUES (?, ?, ?) ON CONFLICT (gid,"
                    " score_group) DO UPDATE SET records = excluded.records",
                    {gid, group, n})) {
        return false;
      }
    }
    if (!transaction.Commit()) return false;
  }
  return true;
}

}  // namespace quarnel::server::records
