// SPDX-License-Identifier: GPL-3.0-or-later
// The handlers of the club's operations, one file per resource: accounts,
// records, statistics, tournament, photos and the directory. operations.def
// names which handler answers which operation; ClubHandlers calls them. Every
// handler checks its request field by field before anything reaches a
// statement, commits before it acknowledges, and answers a refusal in its
// operation's failure shape, changing nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "server/database.h"
#include "server/rating_tally.h"
#include "server/relay_query.h"
#include "server/request.h"

namespace quarnel::server {

struct Reply {
  int status = 200;
  std::string body;  // UTF-8 text, or the bytes of a picture
  bool binary = false;
};

// What the handlers work on: the database connection of the worker, the
// rating counts beside it and the clock of table expiry (milliseconds; its
// owner lets tests move it).
struct Resources {
  Resources(Database& database, const std::function<std::int64_t()>& now)
      : db(database), ratings(database), clock(now) {}
  Database& db;
  RatingTally ratings;
  const std::function<std::int64_t()>& clock;
};

// One request as a handler sees it: the fields of a form, or for the photos
// and the directory the parts of the request they read.
struct Input {
  const FormFields& fields;
  std::string_view contentType;  // an upload's
  std::string_view body;         // an upload's
  std::string_view name;         // the photo's file name, or the directory's base address
};

using Handler = Reply (*)(Resources&, const Input&);

// The day of a moment of the service's clock, counted from 1970 in UTC: the
// unit of the games counted per day.
inline std::int64_t DayOf(std::int64_t ms) { return ms / 86'400'000; }

// What the relay asks of the database: the waiting codes and which instance
// relays a code or a table, kept so that several instances share one club.
struct RelayStep {
  enum class Kind {
    OpenCode,    // a new code for a waiting host -> "CODE <16 digits>"
    OpenTable,   // a table's host waits here -> "WAITING" or "REFUSED"
    FindCode,    // a guest's code -> "HERE", "ELSEWHERE <url>" or "UNKNOWN"
    FindTable,   // a guest at a table -> the same, or "REFUSED" for its key
    CloseCode,   // a waiting host went, or was paired (its code is used up) -> "OK"
    CloseTable,  // a waiting table host went, or was paired -> "OK"
    Forget,      // this instance starts: nothing is waiting on it -> "OK"
    Witness,     // a relayed tournament game ended: what the relay saw -> "OK"
  } kind = Kind::Forget;
  RelayAsk ask;
  // Witness: the game (gid in `ask`), its two ends' nick keys, and the end
  // that closed its side first while the other was still there; empty when
  // the relay cut the game itself (an end silent or not reading, the game
  // idle), so that nobody won by the other's going.
  struct Witnessed {
    std::string gameId, host, guest, left;
  } witness;
  std::string instance;                      // this instance's public URL
  std::int64_t lifetimeMs = 15 * 60 * 1000;  // of a waiting code
};

namespace accounts {
Reply RegisterAccount(Resources& r, const Input& in);
Reply Login(Resources& r, const Input& in);
Reply ReadTop10(Resources& r, const Input& in);
Reply ReadRatingPlace(Resources& r, const Input& in);
Reply CountMembers(Resources& r, const Input& in);
Reply ReadInfo(Resources& r, const Input& in);
Reply SaveInfo(Resources& r, const Input& in);
Reply ReadGameRecord(Resources& r, const Input& in);
Reply WriteGameRecord(Resources& r, const Input& in);
// The member's row id when the nick and password match, else 0.
std::int64_t CheckMember(Resources& r, const FormFields& f);
}  // namespace accounts

namespace records {
Reply CountRecords(Resources& r, const Input& in);
Reply ReadRecords(Resources& r, const Input& in);
Reply ReadRecordsOfPlayer(Resources& r, const Input& in);
Reply WriteRecord(Resources& r, const Input& in);
// Fills list `gid` with `count` made-up records (see ClubHandlers).
bool SeedRecords(Resources& r, int gid, long long count);
}  // namespace records

namespace statistics {
Reply ReadStats(Resources& r, const Input& in);
Reply ReportStart(Resources& r, const Input& in);
Reply ReportLike(Resources& r, const Input& in);
Reply ReportGameStats(Resources& r, const Input& in);
}  // namespace statistics

namespace tournament {
Reply TourRegister(Resources& r, const Input& in);
Reply TourLogin(Resources& r, const Input& in);
Reply TourReportResult(Resources& r, const Input& in);
Reply TourReadTop10(Resources& r, const Input& in);
Reply TourReadPlace(Resources& r, const Input& in);
Reply TourCountPlayers(Resources& r, const Input& in);
Reply TourCreateTable(Resources& r, const Input& in);
Reply TourReadTables(Resources& r, const Input& in);
Reply TourRemoveTable(Resources& r, const Input& in);
// The relay's steps on the tables (see RelayStep), with the key checked as
// for TourCreateTable.
Reply RelayOpenTable(Resources& r, const RelayStep& step);
Reply RelayFindTable(Resources& r, const RelayStep& step);
Reply RelayCloseTable(Resources& r, const RelayStep& step);
Reply RelayWitness(Resources& r, const RelayStep& step);
}  // namespace tournament

namespace relay_store {
Reply Step(Resources& r, const RelayStep& step);
}  // namespace relay_store

namespace photos {
Reply UploadPhoto(Resources& r, const Input& in);
Reply DownloadPhoto(Resources& r, const Input& in);
}  // namespace photos

namespace directory {
Reply Directory(Resources& r, const Input& in);
}  // namespace directory

}  // namespace quarnel::server
