// SPDX-License-Identifier: GPL-3.0-or-later
// What travels between the program and the club service: the records the
// replies fill, the request bodies, the reply rules and the conversion of
// numbers. Everything here is a pure function of its input, so the rules are
// tested (and fuzzed) without a network. Texts are kept as UTF-8 in memory;
// on the wire they are Windows-1251.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quarnel::club {

// ---- Wire records -----------------------------------------------------------

// Personal information of a member, fourteen texts.
struct TInfo14 {
  std::string Name1, Name2, About, Telephone, EMailO, Skype, WebSite, OK, VK, Telegram, FaceBook, Twitter, Instagramm,
      YouTube;
  bool operator==(const TInfo14&) const = default;
};

// A club account.
struct TNuvUser {
  std::string Nick, Pw, City, Country1, Country2;
  std::string Sex = "M";
  std::string EMail;
  std::string DateR = "00.00.0000";
  std::string R01, R02, R03;
  int R04 = 0, R05 = 0, R06 = 0;
  std::string PwC;  // the password protected by the cipher of the accounts
  TInfo14 Info;
  bool operator==(const TNuvUser&) const = default;
};

// A member's game totals. Preset: numbers 0, PlayNow "N", R2 "#".
struct TNuvGame {
  int Kon = 0, Score = 0, Sessions = 0;
  double Rating = 0;
  char PlayNow = 'N';
  int R1 = 0;
  std::string R2 = "#";
  int Place = 0, Best = 0, Best5 = 0, Best6 = 0, Best7 = 0, Best8 = 0, KonL = 0;
  char WindA = 0, WindB = 0;
  unsigned char WhoL = 0, SkL = 0;
  int Bank = 0;
  unsigned char DoBank = 0;
  int Win = 0, WinL = 0, Won = 0, WonL = 0, Nih = 0, NihL = 0, Sco = 0, ScoL = 0;
  bool operator==(const TNuvGame&) const = default;
};

// One place of the club Top 10. Preset: empty texts, "M", 0.
struct TNuvTop10 {
  std::string Nick, City, Country;
  std::string Sex = "M";
  double Rating = 0;
  bool operator==(const TNuvTop10&) const = default;
};

// An entry of a records list. Preset: texts "#" (R10 "#*"), numbers 0, GID
// the list asked for.
struct TNuvRecord {
  int RID = 0, GID = 0, Score = 0;
  std::string Nick = "#", Country = "#", City = "#", R07 = "#", R08 = "#", R09 = "#", R10 = "#*";
  int Place = 0;
  bool operator==(const TNuvRecord&) const = default;
};

// The game's statistics. Preset: everything 0 or empty.
struct TNuvStat {
  int GID = 0, Stat1 = 0, Stat2 = 0, Stat3 = 0;
  std::string Stat4;
  std::array<int, 12> StatX{};
  int StatY = 0;
  std::string StatZ;
  bool operator==(const TNuvStat&) const = default;
};

// A world tournament player. Preset: texts "#", numbers 0, GID asked for.
struct TNuvTour {
  int GID = 0;
  std::string Nick = "#", Country = "#", City = "#", Sex = "#", Email = "#", Key = "#", Date1 = "#";
  double Rating = 0;
  int Sessions = 0;
  std::string Date2 = "#";
  int R13 = 0, R14 = 0;
  std::string R15 = "#";
  int Place = 0;
  bool operator==(const TNuvTour&) const = default;
};

// An open tournament table. Preset as TNuvTour.
struct TNuvTable {
  int GID = 0;
  std::string Nick = "#";
  double Rating = 0;
  std::string Ip = "#";
  int Port = 0;
  std::string Key = "#";
  int R1 = 0, R2 = 0;
  std::string R3 = "#";
  bool operator==(const TNuvTable&) const = default;
};

inline constexpr int kListSize = 10;
template <typename T>
using List10 = std::array<T, kListSize>;

// The presets a reply starts from.
TNuvRecord PresetRecord(int gid);
TNuvTour PresetTour(int gid);
TNuvTable PresetTable(int gid);
List10<TNuvRecord> PresetRecords(int gid);
List10<TNuvTour> PresetTours(int gid);
List10<TNuvTable> PresetTables(int gid);
// Login's account: texts "#", DateR "00.00.0000", numbers 0, Nick and Pw from
// the request.
TNuvUser PresetLoginUser(std::string_view nick, std::string_view pw);

// The text in front of the names of the game-record fields.
inline constexpr std::string_view kGameRecordPrefix = "kelmo";

// ---- Numbers ----------------------------------------------------------------

// The shortest text that reads back as the same real, with "." as the
// separator. In game records a magnitude below 0.00001 is written "0".
std::string RealToWire(double value, bool gameRecord = false);
// The first character that is not a digit, blank or "-" is the decimal
// separator; an empty or unreadable text gives 0.
double WireToReal(std::string_view text);
// A decimal integer; nothing when the text is not one or does not fit.
std::optional<int> WireToInt(std::string_view text);

// ---- Code page --------------------------------------------------------------

// UTF-8 to Windows-1251, or nothing when a character has no place in it (or
// the text is not valid UTF-8).
std::optional<std::string> ToCp1251Exact(std::string_view utf8);

// ---- Request bodies ---------------------------------------------------------

using Field = std::pair<std::string, std::string>;  // name without "=", value as UTF-8
using Fields = std::vector<Field>;

// The two body forms. Both escape every value (a value holding "&" or "="
// cannot reach the service as another field); the names are plain ASCII.
// FormBody keeps the pairs' order and appends `tail` unescaped after the last
// value (the "*" or "&" some operations end with); FieldList is the HTML form
// encoding of the pairs. Values travel as Windows-1251 bytes, percent-escaped.
std::string FormBody(const Fields& fields, std::string_view tail = {});
std::string FieldList(const Fields& fields);
// Percent-escapes the Windows-1251 form of a UTF-8 text (characters outside
// the code page become "?"). Letters, digits and "-._*" stay as they are.
std::string EscapeFormValue(std::string_view utf8);

// ---- Reply rules ------------------------------------------------------------

// The reply text with every closed "$" field block (from a "$" to the next
// "$") left out: flags are read only outside them, so a field's contents
// ("Reno", "Paris") cannot raise a flag. A "$" without a partner closes
// nothing and hides nothing ("$ no#" still refuses).
std::string OutsideFieldBlocks(std::string_view reply);
// Two consecutive characters equal to `pair` outside the field blocks.
bool HasFlagPair(std::string_view reply, std::string_view pair);
// Splits a text the way the blocks are split: one separator before and after,
// empty text before the first separator dropped; field k is element k - 1.
std::vector<std::string> SplitFields(std::string_view text, char separator);
// The fields of the first "$" block; nothing when there is no block.
std::optional<std::vector<std::string>> FieldBlock(std::string_view reply, char separator = ' ');
// Up to ten records, each from a "$" to the next "*" (or the end).
std::vector<std::vector<std::string>> RecordList(std::string_view reply);
// The digits after the last "$" (or the first, for the one operation that
// reads it so), up to the first non-digit; nothing without digits or "$".
std::optional<int> ReplyNumber(std::string_view reply);
std::optional<int> ReplyNumberFromFirst(std::string_view reply);
// The acknowledgement after the last "$": its second and third characters
// are "ok".
bool ReplyAck(std::string_view reply);

// ---- Replies of the operations (reply text already in UTF-8) ------------------

enum class RegisterResult { Created = 0, NickTaken = 1, Failure = 2 };
RegisterResult ReadRegisterReply(std::string_view reply);

// Nothing when the login is refused or the reply holds no field block.
std::optional<TNuvUser> ReadLoginReply(std::string_view reply, std::string_view nick, std::string_view pw);
List10<TNuvTop10> ReadTop10Reply(std::string_view reply);
// Nothing when the service says "no" or sent no block.
std::optional<TInfo14> ReadInfoReply(std::string_view reply);
// Nothing when the reply holds no field block (a refused password, a broken
// reply).
std::optional<TNuvGame> ReadGameRecordReply(std::string_view reply);
std::optional<TNuvGame> ReadGameRecordAtCreationReply(std::string_view reply);
List10<TNuvRecord> ReadRecordsReply(std::string_view reply, int gid);
TNuvStat ReadStatsReply(std::string_view reply, int gid);
// Nothing when not found (no "$" or no "*"); the account's other fields are
// kept from `account`.
std::optional<TNuvTour> ReadTourLoginReply(std::string_view reply, const TNuvTour& account);
List10<TNuvTour> ReadTourTop10Reply(std::string_view reply, int gid);
List10<TNuvTable> ReadTablesReply(std::string_view reply, int gid);

// ---- The service directory ----------------------------------------------------

struct DirectoryText {
  bool chatOn = true;
  bool worldTopTenOn = true;
  // The protected addresses the directory names, as they stand in it.
  std::optional<std::string> recordsPath, statsPath, accountPath;
  // What a club of ours adds on lines of their own after those keys, which
  // older readers do not look for: its name and one line about it (UTF-8,
  // empty when not named or unreadable) and its number of members.
  std::string clubName, clubDescription;
  std::optional<int> members;
};
// The longest name and description a directory may give, in characters.
inline constexpr std::size_t kMaxClubNameChars = 80;
inline constexpr std::size_t kMaxClubDescriptionChars = 300;
// The lines a club service adds to its directory for its name, its
// description and its number of members. The texts go in hexadecimal, so
// nothing a club is called can look like a key to an older reader.
std::string DirectoryIdentityLines(std::string_view name, std::string_view description);
std::string DirectoryMembersLine(long long members);
// The value of a path key: after the key and one separator character, up to
// the next "#"; nothing when the key is absent or its value is unterminated.
std::optional<std::string> DirectoryValue(std::string_view text, std::string_view key);
DirectoryText ReadDirectory(std::string_view text);

// ---- Field checks -------------------------------------------------------------

enum class FieldKind { Nick = 1, City = 2, Password = 3, EMail = 4 };
enum class FieldCheck { Invalid = 1, ValidCyrillic = 2, Valid = 3 };
// The account rules: nick 2-12 without Cyrillic, city 2-15, password 4-12
// without Cyrillic, e-mail 2-30 without Cyrillic holding "@" neither first
// nor last. Allowed characters: Latin and Cyrillic letters, digits and
// "!(),-.?@_".
FieldCheck CheckAccountField(FieldKind kind, std::string_view utf8);
// The passport rules of the World Top Ten: nick 2-12 and city 2-15 with
// Cyrillic letters allowed; e-mail as above.
FieldCheck CheckPassportField(FieldKind kind, std::string_view utf8);
// A character of the allowed set (a code point).
bool IsAllowedChar(char32_t c);
// The country-code rule of the country lists, as the wire rules name it.
bool IsCountryCode(std::string_view code);

}  // namespace quarnel::club
