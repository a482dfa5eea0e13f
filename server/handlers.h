// The club's operations over its database: every request is checked field
// by field before it reaches a statement, every write commits before it is
// acknowledged, and a refused request answers in its operation's failure
// shape and changes nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "server/database.h"
#include "server/rating_tally.h"
#include "server/request.h"

namespace quarnel::server {

struct ListGroups;

struct Reply {
  int status = 200;
  std::string body;  // UTF-8 text, or the bytes of a picture
  bool binary = false;
};

// One request as the operations see it, apart from its connection.
struct ClubRequest {
  enum class Kind { Form, UploadPhoto, DownloadPhoto, Directory, Immediate } kind = Kind::Immediate;
  Endpoint endpoint = Endpoint::Account;
  std::string body;
  std::string contentType;
  std::string name;  // the photo's file name, or the directory's base address
  Reply immediate;   // Kind::Immediate: the answer, known without the database

  // Whether it may change the database (and so waits for a commit).
  bool Writes() const;
};

class ClubHandlers {
 public:
  explicit ClubHandlers(Database& db);

  // Any request.
  Reply Handle(const ClubRequest& request);

  // A form posted to one of the three service paths.
  Reply Form(Endpoint endpoint, std::string_view body);
  Reply UploadPhoto(std::string_view contentType, std::string_view body);
  // The file name after /photos/: NICK.jpg.
  Reply DownloadPhoto(std::string_view fileName);
  // The service directory naming this service's paths under `baseUrl`
  // (such as http://127.0.0.1:8080), each protected as the program keeps it.
  Reply Directory(std::string_view baseUrl) const;

  // Fills list `gid` with `count` made-up records of the players Seed1 to
  // Seed999 of Omsk, for load tests of a grown club. False when a statement
  // fails (what was committed before stays).
  bool SeedRecords(int gid, long long count);

  // The clock of table expiry, in milliseconds; tests move it.
  std::function<std::int64_t()> clock;

 private:
  Reply Run(Operation op, const FormFields& f);

  Reply RegisterAccount(const FormFields& f);
  Reply Login(const FormFields& f);
  Reply ReadTop10();
  Reply ReadRatingPlace(const FormFields& f);
  Reply CountMembers();
  Reply ReadInfo(const FormFields& f);
  Reply SaveInfo(const FormFields& f);
  Reply ReadGameRecord(const FormFields& f);
  Reply WriteGameRecord(const FormFields& f);
  Reply CountRecords(const FormFields& f);
  Reply ReadRecords(const FormFields& f, bool ofPlayer);
  std::optional<ListGroups> ReadListGroups(int gid);
  Reply WriteRecord(const FormFields& f);
  Reply ReadStats(const FormFields& f);
  Reply ReportCounters(Operation op, const FormFields& f);
  Reply TourRegister(const FormFields& f);
  Reply TourLogin(const FormFields& f);
  Reply TourReportResult(const FormFields& f);
  Reply TourReadTop10(const FormFields& f);
  Reply TourReadPlace(const FormFields& f);
  Reply TourCountPlayers(const FormFields& f);
  Reply TourCreateTable(const FormFields& f);
  Reply TourReadTables(const FormFields& f);
  Reply TourRemoveTable(const FormFields& f);

  // The member's row id when the nick and password match, else 0.
  std::int64_t CheckMember(const FormFields& f);
  // The tournament player's row id when nick and key match in list `gid`.
  std::int64_t CheckTourPlayer(int gid, const FormFields& f, const char* keyField);

  Database& m_db;
  RatingTally m_ratings;
};

// What a failure looks like for each operation, so a client reads it as
// its operation's failure value.
std::string FailureReply(Operation op);

}  // namespace quarnel::server
