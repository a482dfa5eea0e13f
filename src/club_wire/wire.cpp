// SPDX-License-Identifier: GPL-3.0-or-later
#include "club_wire/wire.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "countries/countries.h"
#include "files/settings.h"
#include "files/text.h"

namespace quarnel::club {

namespace {

// Decodes UTF-8 into code points; nothing when the text is not valid UTF-8.
std::optional<std::u32string> CodePoints(std::string_view utf8) {
  std::u32string out;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    int extra = 0;
    char32_t cp = 0;
    // The lead byte gives the number of continuation bytes and the top bits of the code point. A
    // stray continuation byte, or one from 0xF8 up, matches no case and makes the whole text
    // invalid.
    if (b < 0x80) {
      cp = b;
    } else if ((b & 0xE0) == 0xC0) {
      cp = b & 0x1F;
      extra = 1;
    } else if ((b & 0xF0) == 0xE0) {
      cp = b & 0x0F;
      extra = 2;
    } else if ((b & 0xF8) == 0xF0) {
      cp = b & 0x07;
      extra = 3;
    } else {
      return std::nullopt;
    }
    for (int k = 1; k <= extra; ++k) {
      // A sequence cut off by the end of the text is refused before its missing byte is read.
      if (i + k >= utf8.size()) return std::nullopt;
      const auto c = static_cast<unsigned char>(utf8[i + k]);
      if ((c & 0xC0) != 0x80) return std::nullopt;
      // Each continuation byte adds six bits: D0 96 starts with 0x10, and (0x10 << 6) | 0x16 gives
      // U+0416.
      cp = (cp << 6) | (c & 0x3F);
    }
    out += cp;
    i += extra + 1;
  }
  return out;
}

bool IsLatinLetter(char32_t c) { return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z'); }
// The two letters with a diaeresis, U+0401 and U+0451, lie outside the continuous range and need
// their own tests.
bool IsCyrillicLetter(char32_t c) { return (c >= 0x0410 && c <= 0x044F) || c == 0x0401 || c == 0x0451; }

// A number field of a reply into `target`: an empty field leaves the preset,
// an unreadable one is reported.
bool ReadInt(const std::vector<std::string>& fields, std::size_t number, int& target) {
  // Field numbers count from 1. A missing or empty field counts as success, so callers fail only
  // on text that is present and is not an int.
  if (number == 0 || number > fields.size() || fields[number - 1].empty()) return true;
  const auto value = WireToInt(fields[number - 1]);
  if (!value) return false;
  target = *value;
  return true;
}

// The same, where an unreadable number simply keeps the preset.
void ReadIntLenient(const std::vector<std::string>& fields, std::size_t number, int& target) {
  int value = target;
  if (ReadInt(fields, number, value)) target = value;
}

// Unlike ReadInt, a field that is present but empty replaces the preset with an empty string; only
// a missing field keeps it.
void ReadText(const std::vector<std::string>& fields, std::size_t number, std::string& target) {
  if (number >= 1 && number <= fields.size()) target = fields[number - 1];
}

// A field that is present always replaces the preset, and an empty or unreadable one makes it 0,
// since WireToReal has no failure result.
void ReadReal(const std::vector<std::string>& fields, std::size_t number, double& target) {
  if (number >= 1 && number <= fields.size()) target = WireToReal(fields[number - 1]);
}

FieldCheck CheckField(FieldKind kind, std::string_view utf8, bool cyrillicNick) {
  const auto cps = CodePoints(utf8);
  if (!cps) return FieldCheck::Invalid;
  // Limits count characters, not bytes, so a Cyrillic city may have 15 letters in 30 bytes of
  // UTF-8. These starting values serve the nick as they stand; the other kinds change what
  // differs.
  std::size_t shortest = 2, longest = 12;
  bool cyrillicAllowed = false;
  switch (kind) {
    case FieldKind::Nick:
      cyrillicAllowed = cyrillicNick;
      break;
    case FieldKind::City:
      longest = 15;
      cyrillicAllowed = true;
      break;
    case FieldKind::Password:
      shortest = 4;
      break;
    case FieldKind::EMail:
      longest = 30;
      break;
  }
  if (cps->size() < shortest || cps->size() > longest) return FieldCheck::Invalid;
  bool cyrillic = false;
  for (char32_t c : *cps) {
    if (!IsAllowedChar(c)) return FieldCheck::Invalid;
    if (IsCyrillicLetter(c)) cyrillic = true;
  }
  // The letters are allowed one by one above, since the character set is shared; whether this kind
  // of field may hold Cyrillic at all is decided here.
  if (cyrillic && !cyrillicAllowed) return FieldCheck::Invalid;
  if (kind == FieldKind::EMail) {
    // Something must stand on both sides of the sign: "a@b" passes, "@b" and "a@" do not.
    const auto at = cps->find(U'@');
    if (at == std::u32string::npos || at == 0 || at == cps->size() - 1) return FieldCheck::Invalid;
  }
  return cyrillic ? FieldCheck::ValidCyrillic : FieldCheck::Valid;
}

}  // namespace

// ---- Presets ------------------------------------------------------------------

TNuvRecord PresetRecord(int gid) {
  TNuvRecord r;
  r.GID = gid;
  return r;
}
TNuvTour PresetTour(int gid) {
  TNuvTour t;
  t.GID = gid;
  return t;
}
TNuvTable PresetTable(int gid) {
  TNuvTable t;
  t.GID = gid;
  return t;
}
List10<TNuvRecord> PresetRecords(int gid) {
  List10<TNuvRecord> list;
  // The reply readers overwrite only the entries they receive, so the rest keep the presets and
  // still carry the game's id.
  list.fill(PresetRecord(gid));
  return list;
}
List10<TNuvTour> PresetTours(int gid) {
  List10<TNuvTour> list;
  list.fill(PresetTour(gid));
  return list;
}
List10<TNuvTable> PresetTables(int gid) {
  List10<TNuvTable> list;
  list.fill(PresetTable(gid));
  return list;
}

TNuvUser PresetLoginUser(std::string_view nick, std::string_view pw) {
  TNuvUser u;
  u.Nick = nick;
  u.Pw = pw;
  // ReadLoginReply starts from this user and fills it by field position, so "#" remains where the
  // reply is too short to reach a field.
  u.City = u.Country1 = u.Country2 = u.Sex = u.EMail = "#";
  u.R01 = u.R02 = u.R03 = "#";
  u.DateR = "00.00.0000";
  return u;
}

// ---- Numbers ------------------------------------------------------------------

std::string RealToWire(double value, bool gameRecord) {
  if (!std::isfinite(value)) return "0";
  // In a game record a tiny value of either sign goes out as plain zero: 0.000004 becomes "0"
  // instead of "0.000004".
  if (gameRecord && std::fabs(value) < 0.00001) return "0";
  // Fixed notation: an exponent would read back as a decimal separator.
  char buffer[400];
  // Without a precision, to_chars writes the shortest digits that read back as the same double.
  // Fixed notation can pass 300 characters (the largest double has 309 digits), hence the large
  // buffer.
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (ec != std::errc()) return "0";
  std::string text(buffer, end);
  if (text == "-0") text = "0";
  return text;
}

// Accepts whatever character the sender uses as decimal separator: the first one that is not a
// digit, minus or space becomes a point, and a second one ends the number. "1 234,5" reads as
// 1234.5 and "1.234,5" as 1.234. An exponent is not understood: "1E5" reads as 1.5.
double WireToReal(std::string_view text) {
  std::string clean;
  bool separatorSeen = false;
  for (char c : text) {
    if (c == ' ') continue;
    if ((c >= '0' && c <= '9') || c == '-') {
      clean += c;
    } else if (!separatorSeen) {
      clean += '.';
      separatorSeen = true;
    } else {
      break;
    }
  }
  if (clean.empty()) return 0;
  double value = 0;
  const char* first = clean.data();
  // Only the leading part has to be a number, as the end pointer is not compared: "5-3" gives 5.
  // Text such as "abc" is reduced to a lone point and gives 0.
  const auto [ptr, ec] = std::from_chars(first, first + clean.size(), value);
  if (ec != std::errc() || !std::isfinite(value)) return 0;
  return value;
}

std::optional<int> WireToInt(std::string_view text) {
  if (text.empty()) return std::nullopt;
  if (text.front() == '+') return std::nullopt;
  int value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be the number, so "12a", " 12" and values beyond int give nothing, while
  // "-5" is accepted.
  if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

// ---- Code page ------------------------------------------------------------------

std::optional<std::string> ToCp1251Exact(std::string_view utf8) {
  if (!CodePoints(utf8)) return std::nullopt;
  std::string bytes = files::Utf8ToCp1251(utf8);
  // The round trip finds characters the code page cannot hold: if the conversion replaced or
  // dropped one, the text comes back different and is refused.
  if (files::Cp1251ToUtf8(bytes) != utf8) return std::nullopt;
  return bytes;
}

// ---- Request bodies --------------------------------------------------------------

std::string EscapeFormValue(std::string_view utf8) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  // Escaping works on code page bytes, not on UTF-8, so one Cyrillic letter becomes one escape:
  // U+0416 is byte C6 and is sent as "%C6".
  const std::string bytes = files::Utf8ToCp1251(utf8);
  std::string out;
  out.reserve(bytes.size() * 3);
  for (char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    // A space is not in the plain set and is sent as "%20", never as "+".
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == '_' || c == '*';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// Only values are escaped; names go out as given and the tail follows the last value directly. The
// fields a=1 and b="x y" with the tail "*" give "a=1&b=x%20y*".
std::string FormBody(const Fields& fields, std::string_view tail) {
  std::string body;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) body += '&';
    body += fields[i].first;
    body += '=';
    body += EscapeFormValue(fields[i].second);
  }
  body += tail;
  return body;
}

std::string FieldList(const Fields& fields) {
  std::string body;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) body += '&';
    // Here the names are escaped as well, which FormBody does not do, so a name may hold '&' or
    // '=' without breaking the list.
    body += EscapeFormValue(fields[i].first);
    body += '=';
    body += EscapeFormValue(fields[i].second);
  }
  return body;
}

// ---- Reply rules ------------------------------------------------------------------

std::string OutsideFieldBlocks(std::string_view reply) {
  std::string out;
  std::size_t i = 0;
  while (i < reply.size()) {
    if (reply[i] != '$') {
      out += reply[i++];
      continue;
    }
    out += '$';  // keeps the text on either side from joining into a pair
    const auto close = reply.find('$', i + 1);
    // An unclosed block is no field block: its text stays visible, so a
    // refusal written as "$ no#" is still read as a refusal.
    i = close == std::string_view::npos ? i + 1 : close + 1;
  }
  return out;
}

bool HasFlagPair(std::string_view reply, std::string_view pair) {
  // Looking only outside the blocks keeps player data from passing for an answer: "ok$Grodno$" is
  // reduced to "ok$", so the "no" in the city is not seen.
  return OutsideFieldBlocks(reply).find(pair) != std::string::npos;
}

std::vector<std::string> SplitFields(std::string_view text, char separator) {
  std::vector<std::string> fields;
  std::string current;
  bool first = true;
  // The first call only clears the flag; each later one stores a field. N separators therefore
  // give N + 1 fields, and empty ones are kept so that later fields hold their numbers: "a  b"
  // split at spaces gives "a", "" and "b". An empty text gives one empty field.
  auto hand = [&] {
    if (!first) fields.push_back(current);
    first = false;
    current.clear();
  };
  hand();  // the separator put before the text
  for (char c : text) {
    if (c == separator) {
      hand();
    } else {
      current += c;
    }
  }
  hand();  // the separator put after it
  return fields;
}

std::optional<std::vector<std::string>> FieldBlock(std::string_view reply, char separator) {
  const auto open = reply.find('$');
  // A '$' as the last character opens nothing, so there is no block. A closed but empty block,
  // "$$", is one and holds a single empty field.
  if (open == std::string_view::npos || open + 1 >= reply.size()) return std::nullopt;
  auto close = reply.find('$', open + 1);
  // A block without a closing '$' runs to the end of the reply, so its fields can still be read.
  if (close == std::string_view::npos) close = reply.size();
  return SplitFields(reply.substr(open + 1, close - open - 1), separator);
}

std::vector<std::vector<std::string>> RecordList(std::string_view reply) {
  std::vector<std::vector<std::string>> records;
  std::size_t i = 0;
  // The limit also protects the list readers, which use the record number as an index into their
  // List10 without a check of their own.
  while (i < reply.size() && records.size() < static_cast<std::size_t>(kListSize)) {
    if (reply[i] == '$' && i + 1 < reply.size()) {
      auto end = reply.find('*', i + 1);
      if (end == std::string_view::npos) end = reply.size();
      records.push_back(SplitFields(reply.substr(i + 1, end - i - 1), ' '));
      // The scan goes on after the '*', so a '$' inside a record belongs to that record and starts
      // no new one. "$1 a*$2 b*" gives two records of two fields each.
      i = end;
    }
    ++i;
  }
  return records;
}

namespace {
std::optional<int> DigitsAt(std::string_view reply, std::size_t dollar) {
  std::size_t i = dollar + 1;
  long long value = 0;
  std::size_t digits = 0;
  while (i < reply.size() && reply[i] >= '0' && reply[i] <= '9') {
    value = value * 10 + (reply[i] - '0');
    // Testing after every digit stops long before the wider type could overflow: 2147483647 is
    // accepted and 2147483648 gives nothing.
    if (value > std::numeric_limits<int>::max()) return std::nullopt;
    ++i;
    ++digits;
  }
  // The digits must follow the '$' directly: "$42#" gives 42, while "$ 42" and "$-1" give nothing.
  if (digits == 0) return std::nullopt;
  return static_cast<int>(value);
}
}  // namespace

std::optional<int> ReplyNumber(std::string_view reply) {
  // Counts from the last '$', so a closed "$7$" gives nothing here, as no digit follows the second
  // sign. ReplyNumberFromFirst reads 7 from the same reply.
  const auto dollar = reply.rfind('$');
  if (dollar == std::string_view::npos) return std::nullopt;
  return DigitsAt(reply, dollar);
}

std::optional<int> ReplyNumberFromFirst(std::string_view reply) {
  const auto dollar = reply.find('$');
  if (dollar == std::string_view::npos) return std::nullopt;
  return DigitsAt(reply, dollar);
}

bool ReplyAck(std::string_view reply) {
  const auto dollar = reply.rfind('$');
  if (dollar == std::string_view::npos) return false;
  auto end = reply.find('#', dollar + 1);
  if (end == std::string_view::npos) end = reply.size();
  const std::string_view ack = reply.substr(dollar + 1, end - dollar - 1);
  // One character of any kind stands before the word: "$ ok#" is an acknowledgement, "$ok#" is too
  // short to be one.
  return ack.size() >= 3 && ack[1] == 'o' && ack[2] == 'k';
}

// ---- Replies of the operations ----------------------------------------------------

RegisterResult ReadRegisterReply(std::string_view reply) {
  // A taken nick is tested first and wins if both pairs occur; a reply with neither, including an
  // empty one, is a failure.
  if (HasFlagPair(reply, "is")) return RegisterResult::NickTaken;
  if (HasFlagPair(reply, "ok")) return RegisterResult::Created;
  return RegisterResult::Failure;
}

std::optional<TNuvUser> ReadLoginReply(std::string_view reply, std::string_view nick, std::string_view pw) {
  if (HasFlagPair(reply, "no")) return std::nullopt;
  const auto f = FieldBlock(reply);
  if (!f) return std::nullopt;
  TNuvUser u = PresetLoginUser(nick, pw);
  ReadText(*f, 1, u.City);
  ReadText(*f, 2, u.Country1);
  ReadText(*f, 3, u.Country2);
  // Only the first byte is kept, and an empty field leaves the preset "#", unlike the text fields
  // around it.
  if (f->size() >= 4 && !(*f)[3].empty()) u.Sex = (*f)[3].substr(0, 1);
  ReadText(*f, 5, u.EMail);
  ReadText(*f, 6, u.DateR);
  ReadText(*f, 7, u.R01);
  ReadText(*f, 8, u.R02);
  ReadText(*f, 9, u.R03);
  // A number that is present but unreadable rejects the whole login; a shorter reply without these
  // fields is accepted with the presets.
  if (!ReadInt(*f, 10, u.R04) || !ReadInt(*f, 11, u.R05) || !ReadInt(*f, 12, u.R06)) return std::nullopt;
  return u;
}

List10<TNuvTop10> ReadTop10Reply(std::string_view reply) {
  List10<TNuvTop10> top{};
  const auto records = RecordList(reply);
  for (std::size_t k = 0; k < records.size(); ++k) {
    const auto& f = records[k];
    // Field 1 of a record is not used: the order in the reply decides the place in the list.
    ReadText(f, 2, top[k].Nick);
    ReadText(f, 3, top[k].City);
    ReadText(f, 4, top[k].Country);
    ReadText(f, 5, top[k].Country);
    ReadText(f, 6, top[k].Sex);
    ReadReal(f, 7, top[k].Rating);
  }
  return top;
}

std::optional<TInfo14> ReadInfoReply(std::string_view reply) {
  if (HasFlagPair(reply, "no")) return std::nullopt;
  // Fields are divided by '~' here, so names and descriptions may contain spaces.
  const auto f = FieldBlock(reply, '~');
  if (!f) return std::nullopt;
  TInfo14 info;
  // The order is that of the fields in the reply, the first target taking field 1; moving an entry
  // would put texts under the wrong heading.
  std::string* targets[] = {&info.Name1,    &info.Name2,   &info.About,      &info.Telephone, &info.EMailO,
                            &info.WebSite,  &info.Skype,   &info.OK,         &info.VK,        &info.Telegram,
                            &info.FaceBook, &info.Twitter, &info.Instagramm, &info.YouTube};
  for (std::size_t k = 0; k < std::size(targets); ++k) ReadText(*f, k + 1, *targets[k]);
  return info;
}

std::optional<TNuvGame> ReadGameRecordReply(std::string_view reply) {
  const auto f = FieldBlock(reply);
  if (!f) return std::nullopt;
  TNuvGame g;
  ReadReal(*f, 1, g.Rating);
  // Twelve targets take fields 2 to 13 in this order, between the rating in field 1 and the text
  // in field 14.
  int* ints[] = {&g.Best, &g.Kon, &g.Win, &g.Won, &g.Nih, &g.Sco, &g.KonL, &g.WinL, &g.WonL, &g.NihL, &g.ScoL, &g.R1};
  for (std::size_t k = 0; k < std::size(ints); ++k) {
    if (!ReadInt(*f, k + 2, *ints[k])) return std::nullopt;
  }
  ReadText(*f, 14, g.R2);
  return g;
}

std::optional<TNuvGame> ReadGameRecordAtCreationReply(std::string_view reply) {
  const auto f = FieldBlock(reply);
  if (!f) return std::nullopt;
  TNuvGame g;
  // This reply has its own layout, with Kon before Best and the rating third, so it cannot be read
  // by ReadGameRecordReply.
  if (!ReadInt(*f, 1, g.Kon) || !ReadInt(*f, 2, g.Best)) return std::nullopt;
  ReadReal(*f, 3, g.Rating);
  if (!ReadInt(*f, 4, g.Sessions) || !ReadInt(*f, 5, g.KonL) || !ReadInt(*f, 6, g.Score) || !ReadInt(*f, 7, g.R1)) {
    return std::nullopt;
  }
  ReadText(*f, 8, g.R2);
  return g;
}

List10<TNuvRecord> ReadRecordsReply(std::string_view reply, int gid) {
  auto list = PresetRecords(gid);
  const auto records = RecordList(reply);
  for (std::size_t k = 0; k < records.size(); ++k) {
    const auto& f = records[k];
    TNuvRecord& r = list[k];
    // Numbers are read leniently in the lists, so one bad field costs only its own value and not
    // the other records. Field 2 is not used.
    ReadIntLenient(f, 1, r.Place);
    ReadIntLenient(f, 3, r.Score);
    ReadText(f, 4, r.Nick);
    ReadText(f, 5, r.Country);
    ReadText(f, 6, r.City);
    ReadText(f, 7, r.R07);
    ReadText(f, 8, r.R08);
    ReadText(f, 9, r.R09);
    ReadText(f, 10, r.R10);
  }
  return list;
}

TNuvStat ReadStatsReply(std::string_view reply, int gid) {
  TNuvStat s;
  s.GID = gid;
  const auto records = RecordList(reply);
  if (records.empty()) return s;
  const auto& f = records.front();
  ReadIntLenient(f, 1, s.Stat1);
  ReadIntLenient(f, 2, s.Stat2);
  ReadIntLenient(f, 3, s.Stat3);
  ReadText(f, 4, s.Stat4);
  // StatX starts at field 5 and StatY is read from field 17, which leaves room for twelve entries
  // before the two would overlap.
  for (std::size_t k = 0; k < s.StatX.size(); ++k) ReadIntLenient(f, 5 + k, s.StatX[k]);
  ReadIntLenient(f, 17, s.StatY);
  ReadText(f, 18, s.StatZ);
  return s;
}

std::optional<TNuvTour> ReadTourLoginReply(std::string_view reply, const TNuvTour& account) {
  // RecordList also accepts a record that runs to the end of the text, so a reply cut off before
  // any '*' has to be turned down here.
  if (reply.find('$') == std::string_view::npos || reply.find('*') == std::string_view::npos) return std::nullopt;
  const auto records = RecordList(reply);
  if (records.empty()) return std::nullopt;
  const auto& f = records.front();
  // Starting from the caller's account keeps what the reply does not carry, such as the nick and
  // the game's id.
  TNuvTour t = account;
  ReadText(f, 1, t.Date1);
  ReadReal(f, 2, t.Rating);
  if (!ReadInt(f, 3, t.Sessions)) return std::nullopt;
  ReadText(f, 4, t.Date2);
  if (!ReadInt(f, 5, t.R13) || !ReadInt(f, 6, t.R14)) return std::nullopt;
  ReadText(f, 7, t.R15);
  return t;
}

List10<TNuvTour> ReadTourTop10Reply(std::string_view reply, int gid) {
  auto list = PresetTours(gid);
  const auto records = RecordList(reply);
  for (std::size_t k = 0; k < records.size(); ++k) {
    const auto& f = records[k];
    TNuvTour& t = list[k];
    ReadIntLenient(f, 1, t.Place);
    ReadText(f, 2, t.Nick);
    ReadText(f, 3, t.Country);
    ReadText(f, 4, t.City);
    ReadText(f, 5, t.Sex);
    ReadReal(f, 6, t.Rating);
    ReadIntLenient(f, 7, t.Sessions);
  }
  return list;
}

List10<TNuvTable> ReadTablesReply(std::string_view reply, int gid) {
  auto list = PresetTables(gid);
  const auto records = RecordList(reply);
  for (std::size_t k = 0; k < records.size(); ++k) {
    const auto& f = records[k];
    TNuvTable& t = list[k];
    // As in the top ten, field 1 is not used and the record's position decides its place. An
    // unreadable port keeps the preset, so the rest of the table's entry survives.
    ReadText(f, 2, t.Nick);
    ReadReal(f, 3, t.Rating);
    ReadText(f, 4, t.Ip);
    ReadIntLenient(f, 5, t.Port);
  }
  return list;
}

// ---- The service directory ------------------------------------------------------

std::optional<std::string> DirectoryValue(std::string_view text, std::string_view key) {
  const auto at = text.find(key);
  if (at == std::string_view::npos) return std::nullopt;
  // One character after the key is skipped, whatever it is: "StatPath=abc#" gives "abc" for the
  // key "StatPath".
  const std::size_t start = at + key.size() + 1;
  // When the key ends the text, start is one past the end, where substr would throw.
  if (start > text.size()) return std::nullopt;
  const auto end = text.find('#', start);
  if (end == std::string_view::npos) return std::nullopt;
  return std::string(text.substr(start, end - start));
}

namespace {

// The text of a directory line in hexadecimal: valid UTF-8 of at most
// `maxChars` characters without control characters, or empty.
std::string DirectoryText16(std::string_view text, std::string_view key, std::size_t maxChars) {
  // DirectoryValue skips one separator after the key; these keys end in "=".
  const auto value = DirectoryValue(text, key.substr(0, key.size() - 1));
  // A character takes at most four bytes of UTF-8 and each byte two digits, so ten characters
  // allow 80 digits. This bounds the work before decoding; the exact count of characters is
  // checked at the end.
  if (!value || value->size() % 2 != 0 || value->size() > maxChars * 4 * 2) return {};
  std::string bytes;
  for (std::size_t i = 0; i < value->size(); i += 2) {
    const auto digit = [](char c) {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      return -1;
    };
    const int hi = digit((*value)[i]), lo = digit((*value)[i + 1]);
    if (hi < 0 || lo < 0) return {};
    bytes += static_cast<char>(hi * 16 + lo);
  }
  // Line breaks, tabs and other control characters are refused after decoding, since in
  // hexadecimal they would pass unseen.
  for (unsigned char c : bytes)
    if (c < 0x20 || c == 0x7F) return {};
  // Overlong forms and surrogates are not checked here: the text is only
  // shown, and the window's toolkit replaces what it cannot show.
  const auto chars = CodePoints(bytes);
  if (!chars || chars->empty() || chars->size() > maxChars) return {};
  return bytes;
}

}  // namespace

DirectoryText ReadDirectory(std::string_view text) {
  DirectoryText d;
  d.chatOn = text.find("CTGamesPause") == std::string_view::npos;
  // A pause outweighs a path: recordsPath stays unset even when the text names one.
  if (text.find("WTGamesPause") != std::string_view::npos) {
    d.worldTopTenOn = false;
  } else {
    d.recordsPath = DirectoryValue(text, "WTGamesPatt");
  }
  d.statsPath = DirectoryValue(text, "StatPath");
  d.accountPath = DirectoryValue(text, "AccPath");
  // The leading line break ties the key to the start of a line, so the same word inside another
  // value is not taken for it. It also means that this line cannot be the first of the text.
  d.clubName = DirectoryText16(text, "\nClubName=", kMaxClubNameChars);
  d.clubDescription = DirectoryText16(text, "\nClubAbout=", kMaxClubDescriptionChars);
  if (const auto members = DirectoryValue(text, "\nMembers")) {
    // Nine digits reach at most 999999999, which fits an int, so stoi cannot throw. Signs, spaces
    // and an empty value leave the count unset.
    if (!members->empty() && members->size() <= 9 && members->find_first_not_of("0123456789") == std::string::npos)
      d.members = std::stoi(*members);
  }
  return d;
}

// The counterpart of DirectoryText16: hexadecimal keeps a '#' or line break in the name from
// ending the value early. "Club" becomes "ClubName=436c7562#". Lengths are not checked here, and a
// text over the reader's limit comes back empty.
std::string DirectoryIdentityLines(std::string_view name, std::string_view description) {
  static constexpr char kDigits[] = "0123456789abcdef";
  const auto hex = [](std::string_view text) {
    std::string out;
    for (unsigned char c : text) {
      out += kDigits[c >> 4];
      out += kDigits[c & 15];
    }
    return out;
  };
  std::string lines;
  if (!name.empty()) lines += "ClubName=" + hex(name) + "#\r\n";
  if (!description.empty()) lines += "ClubAbout=" + hex(description) + "#\r\n";
  return lines;
}

// ReadDirectory takes this line only after a line break and ignores a negative count or one of
// more than nine digits.
std::string DirectoryMembersLine(long long members) { return "Members=" + std::to_string(members) + "#\r\n"; }

// ---- Field checks ------------------------------------------------------------------

bool IsAllowedChar(char32_t c) {
  if (IsLatinLetter(c) || IsCyrillicLetter(c) || (c >= U'0' && c <= U'9')) return true;
  // The space, '$', '*', '#' and '~' are not in this set; the reply readers use them as
  // separators, so a field holding one would be split or cut short.
  return std::u32string_view(U"!(),-.?@_").find(c) != std::u32string_view::npos;
}

// The two checks differ only for the nick, which may hold Cyrillic letters in the passport but not
// in the account.
FieldCheck CheckAccountField(FieldKind kind, std::string_view utf8) { return CheckField(kind, utf8, false); }
FieldCheck CheckPassportField(FieldKind kind, std::string_view utf8) { return CheckField(kind, utf8, true); }

bool IsCountryCode(std::string_view code) { return countries::IsCountryCode(code); }

}  // namespace quarnel::club
