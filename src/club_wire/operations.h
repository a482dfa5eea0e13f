// SPDX-License-Identifier: GPL-3.0-or-later
// The club's operations as data: for each, the endpoint, the body form, the
// fields in the order they are sent and the timeout. The client sends what
// these build; the tests read them without a network.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "club_wire/wire.h"
#include "files/cipher.h"

namespace quarnel::club {

enum class Service { Account, Records, Stats };
enum class BodyForm { Form, List };

struct ClubRequest {
  Service service = Service::Account;
  BodyForm form = BodyForm::Form;
  Fields fields;
  std::string tail;  // sent unescaped after the last value ("*" or "&")
  int timeoutMs = 10000;

  // The bytes of the body.
  std::string Body() const { return form == BodyForm::List ? FieldList(fields) : FormBody(fields, tail); }
};

// The timeout of the operations that must answer quickly, and of the rest.
inline constexpr int kShortTimeoutMs = 3000;
inline constexpr int kLongTimeoutMs = 10000;

ClubRequest RegisterAccountRequest(const TNuvUser& user);
ClubRequest LoginRequest(const std::string& nick, const std::string& pw);
ClubRequest ReadTop10Request();
ClubRequest ReadRatingPlaceRequest(double rating);
ClubRequest CountMembersRequest();
ClubRequest ReadInfoRequest(const std::string& nick);
// The password travels with the information, so only the member can change
// it.
ClubRequest SaveInfoRequest(const std::string& nick, const std::string& pw, const TInfo14& info);
ClubRequest ReadGameRecordRequest(const std::string& nick, const std::string& pw);
ClubRequest WriteGameRecordRequest(const std::string& nick, const std::string& pw, const TNuvGame& game);
// The rated game a record belongs to: its id (32 lowercase hexadecimal
// digits, made when the game starts) and whether the record is the
// provisional loss written at its start. The service keeps one result per
// game; the two extra fields ("gameid=", "gamestart=1") are ignored by a
// service that does not know them.
struct RatedGameMark {
  std::string id;
  bool start = false;
};
ClubRequest WriteGameRecordRequest(const std::string& nick, const std::string& pw, const TNuvGame& game,
                                   const RatedGameMark& mark);
ClubRequest CountRecordsRequest(int gid);
ClubRequest ReadRecordsRequest(int gid);
ClubRequest ReadRecordsOfPlayerRequest(int gid, const std::string& nick, const std::string& city);
// "R8=" always carries the program's version "4.0".
ClubRequest WriteRecordRequest(int gid, const TNuvRecord& entry);
ClubRequest ReadStatsRequest(int gid);
ClubRequest ReportStartRequest(int gid, int stat1, int stat2);
ClubRequest ReportLikeRequest(int gid, int stat3, const std::string& nick);
ClubRequest ReportGameStatsRequest(int gid, const std::array<int, 12>& values);
ClubRequest TourRegisterRequest(const TNuvTour& account);
ClubRequest TourLoginRequest(const TNuvTour& account);
ClubRequest TourReportResultRequest(const TNuvTour& account);
// A world tournament game's claim under the id both copies agreed: "start"
// (the provisional loss when the game begins), then "won", "lost", "drawn"
// or "none" (cut off without a winner). Services that do not know the two
// fields read the request as the plain one. Without an id, the plain one.
inline constexpr std::string_view kTourClaims[] = {"start", "won", "lost", "drawn", "none"};
ClubRequest TourReportResultRequest(const TNuvTour& account, const std::string& gameId, std::string_view claim);
ClubRequest TourReadTop10Request(int gid);
ClubRequest TourReadPlaceRequest(int gid, const std::string& nick, const std::string& key);
ClubRequest TourCountPlayersRequest(int gid);
ClubRequest TourCreateTableRequest(const TNuvTable& table);
ClubRequest TourReadTablesRequest(int gid);
ClubRequest TourRemoveTableRequest(int gid, const std::string& nick, const std::string& key);

// A service address as the program keeps it: enciphered, with the key it
// was enciphered under.
struct ProtectedAddress {
  std::string text;
  files::CipherKey key = files::CipherKey::Addresses;
  // The plain address, or nothing when the text does not decipher to an
  // http or https address.
  std::optional<std::string> Plain() const;
};

struct Endpoints {
  ProtectedAddress account, records, stats, photoDownload, photoUpload, directory;
};
// The built-in addresses of the deployment; the records and statistics
// addresses as the settings file keeps them.
Endpoints BuiltInEndpoints(const std::string& storedRecords, const std::string& storedStats);

// What the start-up directory step decided.
struct DirectoryOutcome {
  bool chatOn = true;
  bool worldTopTenOn = true;
  // New values for the settings file, when the directory named them.
  std::optional<std::string> storedRecords, storedStats;
  // What the club calls itself (empty: it does not say).
  std::string clubName, clubDescription;
  std::optional<int> members;
};
// Applies a fetched directory text (nothing: the fetch failed) to the
// endpoints. A path that does not decipher to a web address is ignored.
// The account address goes back to `clubAccount` (the club in use's own;
// null: the built-in one) unless the directory names another.
DirectoryOutcome ApplyDirectory(Endpoints& endpoints, const std::optional<std::string>& directoryText,
                                const ProtectedAddress* clubAccount = nullptr);

}  // namespace quarnel::club
