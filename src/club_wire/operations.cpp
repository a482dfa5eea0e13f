// SPDX-License-Identifier: GPL-3.0-or-later
#include "club_wire/operations.h"

#include "files/deployment.h"

namespace quarnel::club {

namespace {

// Builds the requests for the club's services and manages the enciphered addresses of those
// services. Each builder only fills a ClubRequest through Make and sends nothing itself. No
// operation name is put into a request: on one service, operations differ in their field names,
// body form or tail, so those spellings are part of the wire. The addresses start from
// BuiltInEndpoints, and ApplyDirectory then replaces the ones a directory text names, provided
// ProtectedAddress::Plain() can read them.
std::string P(const char* name) { return std::string(kGameRecordPrefix) + name; }
std::string I(int n) { return std::to_string(n); }

// The defaults suit a plain request: long timeout, no tail. The tail comes last, so a builder that
// needs one must name its timeout as well, even when that is kLongTimeoutMs.
ClubRequest Make(Service service, BodyForm form, Fields fields, int timeoutMs = kLongTimeoutMs, std::string tail = {}) {
  ClubRequest r;
  r.service = service;
  r.form = form;
  r.fields = std::move(fields);
  r.timeoutMs = timeoutMs;
  r.tail = std::move(tail);
  return r;
}

}  // namespace

ClubRequest RegisterAccountRequest(const TNuvUser& u) {
  return Make(Service::Account, BodyForm::Form,
              {{"nick", u.Nick},
               {"pw", u.Pw},
               {"city", u.City},
               {"country1", u.Country1},
               {"country2", u.Country2},
               {"sex", u.Sex},
               {"email", u.EMail},
               {"dater", u.DateR},
               {"R01", u.R01},
               {"R02", u.R02},
               {"R03", u.R03},
               {"R04", I(u.R04)},
               {"R05", I(u.R05)},
               {"R06", I(u.R06)}});
}

ClubRequest LoginRequest(const std::string& nick, const std::string& pw) {
  return Make(Service::Account, BodyForm::List, {{"nick", nick}, {"pw", pw}, {"label0", "0"}});
}

// WriteGameRecordRequest uses the same field name with the player's value; here it stands alone,
// with the constant "0" and the List form.
ClubRequest ReadTop10Request() { return Make(Service::Account, BodyForm::List, {{P("kon"), "0"}}); }

ClubRequest ReadRatingPlaceRequest(double rating) {
  return Make(Service::Account, BodyForm::Form, {{P("rating"), RealToWire(rating)}});
}

ClubRequest CountMembersRequest() { return Make(Service::Account, BodyForm::Form, {{"label1", "0"}}); }

// Carries no password, only the nick, unlike SaveInfoRequest; the marker fields labelinforead and
// labelinfosave tell the two apart.
ClubRequest ReadInfoRequest(const std::string& nick) {
  return Make(Service::Account, BodyForm::List, {{"nick", nick}, {"labelinforead", "0"}});
}

ClubRequest SaveInfoRequest(const std::string& nick, const std::string& pw, const TInfo14& i) {
  // The names on the left are wire names and do not always match the member: "namei" takes Name1,
  // and "instagramm" has a double m. Tidying one would send a different field.
  return Make(Service::Account, BodyForm::Form,
              {{"nick", nick},
               {"pw", pw},
               {"labelinfosave", "0"},
               {"namei", i.Name1},
               {"name2", i.Name2},
               {"about", i.About},
               {"telephone", i.Telephone},
               {"emailo", i.EMailO},
               {"website", i.WebSite},
               {"skype", i.Skype},
               {"ok", i.OK},
               {"vk", i.VK},
               {"telegram", i.Telegram},
               {"facebook", i.FaceBook},
               {"twitter", i.Twitter},
               {"instagramm", i.Instagramm},
               {"youtube", i.YouTube}});
}

ClubRequest ReadGameRecordRequest(const std::string& nick, const std::string& pw) {
  return Make(Service::Account, BodyForm::List, {{"nick", nick}, {"pw", pw}, {P("best"), "0"}});
}

ClubRequest WriteGameRecordRequest(const std::string& nick, const std::string& pw, const TNuvGame& g) {
  // The rating is written with RealToWire's second argument set, unlike the ratings in the other
  // requests here. Values go out as they are, with no check of their range.
  return Make(Service::Account, BodyForm::Form,
              {{"nick", nick},
               {"pw", pw},
               {P("rating"), RealToWire(g.Rating, true)},
               {P("best"), I(g.Best)},
               {P("kon"), I(g.Kon)},
               {P("win"), I(g.Win)},
               {P("won"), I(g.Won)},
               {P("nih"), I(g.Nih)},
               {P("sco"), I(g.Sco)},
               {P("konl"), I(g.KonL)},
               {P("winl"), I(g.WinL)},
               {P("wonl"), I(g.WonL)},
               {P("nihl"), I(g.NihL)},
               {P("scol"), I(g.ScoL)},
               {P("R1"), I(g.R1)},
               {P("R2"), g.R2}});
}

ClubRequest WriteGameRecordRequest(const std::string& nick, const std::string& pw, const TNuvGame& g,
                                   const RatedGameMark& mark) {
  ClubRequest request = WriteGameRecordRequest(nick, pw, g);
  // Without an id the request equals the unmarked one, and mark.start is ignored.
  if (mark.id.empty()) return request;
  request.fields.emplace_back("gameid", mark.id);
  // gamestart is sent only for a start and is left out otherwise, never sent as "0".
  if (mark.start) request.fields.emplace_back("gamestart", "1");
  return request;
}

ClubRequest CountRecordsRequest(int gid) { return Make(Service::Records, BodyForm::List, {{"rgid", I(gid)}}); }

ClubRequest ReadRecordsRequest(int gid) {
  return Make(Service::Records, BodyForm::List, {{"gid", I(gid)}}, kShortTimeoutMs);
}

ClubRequest ReadRecordsOfPlayerRequest(int gid, const std::string& nick, const std::string& city) {
  return Make(Service::Records, BodyForm::Form, {{"gid", I(gid)}, {"nick", nick}, {"city", city}}, kShortTimeoutMs);
}

ClubRequest WriteRecordRequest(int gid, const TNuvRecord& e) {
  // R8 is a constant and does not come from e.
  return Make(Service::Records, BodyForm::Form,
              {{"gid", I(gid)},
               {"nick", e.Nick},
               {"city", e.City},
               {"country", e.Country},
               {"score", I(e.Score)},
               {"R7", e.R07},
               {"R8", "4.0"},
               {"R9", e.R09},
               {"R10", e.R10}},
              kLongTimeoutMs, "*");
}

ClubRequest ReadStatsRequest(int gid) {
  return Make(Service::Stats, BodyForm::List, {{"gid", I(gid)}}, kShortTimeoutMs);
}

ClubRequest ReportStartRequest(int gid, int stat1, int stat2) {
  return Make(Service::Stats, BodyForm::Form, {{"gid", I(gid)}, {"stat1", I(stat1)}, {"stat2", I(stat2)}});
}

ClubRequest ReportLikeRequest(int gid, int stat3, const std::string& nick) {
  return Make(Service::Stats, BodyForm::Form, {{"gid", I(gid)}, {"stat3", I(stat3)}, {"stat4", nick}});
}

ClubRequest ReportGameStatsRequest(int gid, const std::array<int, 12>& values) {
  Fields f{{"gid", I(gid)}};
  // Field numbers run one ahead of the index: values[0] goes out as R1 and values[11] as R12.
  for (std::size_t k = 0; k < values.size(); ++k) f.emplace_back("R" + I(static_cast<int>(k) + 1), I(values[k]));
  return Make(Service::Stats, BodyForm::Form, std::move(f));
}

// In the tour requests the name given to the GID varies with the operation: pid for registering
// and logging in, qid for a result, sid, tid and uid for the top ten, place and player count, vid
// for creating and listing tables, wid for removing one.
ClubRequest TourRegisterRequest(const TNuvTour& t) {
  return Make(Service::Stats, BodyForm::Form,
              {{"pid", I(t.GID)},
               {"nick", t.Nick},
               {"country", t.Country},
               {"city", t.City},
               {"sex", t.Sex},
               {"email", t.Email},
               {"keyx", t.Key},
               {"date1", t.Date1},
               {"rating", RealToWire(t.Rating)},
               {"sessions", I(t.Sessions)},
               {"date2", t.Date2},
               {"R13", I(t.R13)},
               {"R14", I(t.R14)},
               {"R15", t.R15}},
              kLongTimeoutMs, "*");
}

ClubRequest TourLoginRequest(const TNuvTour& t) {
  return Make(Service::Stats, BodyForm::Form, {{"pid", I(t.GID)}, {"nick", t.Nick}, {"keyx", t.Key}}, kShortTimeoutMs,
              "&");
}

ClubRequest TourReportResultRequest(const TNuvTour& t) {
  return Make(Service::Stats, BodyForm::Form,
              {{"qid", I(t.GID)},
               {"nick", t.Nick},
               {"keyx", t.Key},
               {"rating", RealToWire(t.Rating)},
               {"sessions", I(t.Sessions)},
               {"date2", t.Date2}});
}

ClubRequest TourReportResultRequest(const TNuvTour& t, const std::string& gameId, std::string_view claim) {
  ClubRequest r = TourReportResultRequest(t);
  // A claim goes only with a game id; without one it is dropped and the plain result is sent.
  if (gameId.empty()) return r;
  r.fields.emplace_back("game", gameId);
  r.fields.emplace_back("claim", std::string(claim));
  return r;
}

ClubRequest TourReadTop10Request(int gid) {
  return Make(Service::Stats, BodyForm::List, {{"sid", I(gid)}}, kShortTimeoutMs);
}

ClubRequest TourReadPlaceRequest(int gid, const std::string& nick, const std::string& key) {
  return Make(Service::Stats, BodyForm::Form, {{"tid", I(gid)}, {"nick", nick}, {"keyx", key}}, kShortTimeoutMs);
}

ClubRequest TourCountPlayersRequest(int gid) { return Make(Service::Stats, BodyForm::List, {{"uid", I(gid)}}); }

ClubRequest TourCreateTableRequest(const TNuvTable& t) {
  return Make(Service::Stats, BodyForm::Form,
              {{"vid", I(t.GID)},
               {"nick", t.Nick},
               {"rating", RealToWire(t.Rating)},
               {"ip", t.Ip},
               {"port", I(t.Port)},
               {"keyx", t.Key},
               {"R1", I(t.R1)},
               {"R2", I(t.R2)},
               {"R3", t.R3}},
              kLongTimeoutMs, "*");
}

// Uses the same vid as TourCreateTableRequest, but alone and in List form.
ClubRequest TourReadTablesRequest(int gid) {
  return Make(Service::Stats, BodyForm::List, {{"vid", I(gid)}}, kShortTimeoutMs);
}

ClubRequest TourRemoveTableRequest(int gid, const std::string& nick, const std::string& key) {
  return Make(Service::Stats, BodyForm::Form, {{"wid", I(gid)}, {"nick", nick}, {"keyx", key}});
}

// ---- Addresses ---------------------------------------------------------------------

std::optional<std::string> ProtectedAddress::Plain() const {
  const auto plain = files::TextCipher(key).DecodeText(text);
  if (!plain) return std::nullopt;
  if (plain->rfind("http://", 0) != 0 && plain->rfind("https://", 0) != 0) return std::nullopt;
  // Keeps visible ASCII only, so a blank, a line break or a raw non-ASCII byte makes the whole
  // address unusable.
  for (unsigned char c : *plain) {
    if (c <= 0x20 || c >= 0x7F) return std::nullopt;
  }
  return plain;
}

Endpoints BuiltInEndpoints(const std::string& storedRecords, const std::string& storedStats) {
  using files::CipherKey;
  using files::TextCipher;
  namespace d = files::deployment;
  const TextCipher account(CipherKey::Account), addresses(CipherKey::Addresses);
  Endpoints e;
  e.account = {account.EncodeText(d::kAccountServiceAddress), CipherKey::Account};
  // The two stored texts are taken as already enciphered with the Addresses key and are not tested
  // here; Plain() finds out later whether they can be used.
  e.records = {storedRecords, CipherKey::Addresses};
  e.stats = {storedStats, CipherKey::Addresses};
  e.photoDownload = {account.EncodeText(d::kPhotoDownloadAddress), CipherKey::Account};
  e.photoUpload = {account.EncodeText(d::kPhotoUploadAddress), CipherKey::Account};
  e.directory = {addresses.EncodeText(d::kDirectoryAddress), CipherKey::Addresses};
  return e;
}

DirectoryOutcome ApplyDirectory(Endpoints& e, const std::optional<std::string>& text,
                                const ProtectedAddress* clubAccount) {
  DirectoryOutcome out;
  // No directory text leaves every endpoint as it was, the account included.
  if (!text) return out;
  const DirectoryText d = ReadDirectory(*text);
  // A directory's paths arrive enciphered, and all three are tried with the Addresses key. The
  // account is no exception: e.account then carries that key instead of Account, so the key has to
  // travel with the text.
  const auto usable = [](const std::optional<std::string>& path) -> std::optional<ProtectedAddress> {
    if (!path) return std::nullopt;
    ProtectedAddress a{*path, files::CipherKey::Addresses};
    if (!a.Plain()) return std::nullopt;
    return a;
  };
  out.chatOn = d.chatOn;
  out.worldTopTenOn = d.worldTopTenOn;
  out.clubName = d.clubName;
  out.clubDescription = d.clubDescription;
  out.members = d.members;
  // An unusable path keeps the present address and leaves storedRecords untouched; a usable one is
  // handed back still enciphered, the form BuiltInEndpoints takes.
  if (const auto records = usable(d.recordsPath)) {
    e.records = *records;
    out.storedRecords = records->text;
  }
  if (const auto stats = usable(d.statsPath)) {
    e.stats = *stats;
    out.storedStats = stats->text;
  }
  // The account falls back first and may then be replaced, so a directory without a usable account
  // path undoes one set by an earlier directory. Records and statistics have no such fallback and
  // keep their last address.
  e.account = clubAccount ? *clubAccount : BuiltInEndpoints({}, {}).account;
  if (const auto account = usable(d.accountPath)) e.account = *account;
  return out;
}

}  // namespace quarnel::club
