// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/web_request.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "countries/countries.h"

namespace quarnel::server::web {

namespace {

// The position of each code must equal the numeric value of its Language, because LanguageCode
// indexes this array with the enum and LanguageOfCode casts the index back.
constexpr std::array<std::string_view, kLanguages> kCodes = {"en", "ru", "de", "fr"};

// Takes digits of either case and gives -1 for anything else, so a caller has to test the sign
// before using the value.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Percent-decoding of one path segment or query value; nothing when an
// escape is broken. A "+" stays a "+" in a path.
std::optional<std::string> Decode(std::string_view text, bool plusIsBlank) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t k = 0; k < text.size(); ++k) {
    const char c = text[k];
    if (c == '%') {
      // Both digits must lie inside the text: "%41" passes with k = 0, while "%4" at the end
      // counts as broken and is never read past.
      if (k + 2 >= text.size()) return std::nullopt;
      const int hi = HexValue(text[k + 1]), lo = HexValue(text[k + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      // The result can be any byte, a NUL or half of a UTF-8 sequence included, so the decoded
      // text still needs a check such as LookableNick. For "%2F" it is 2 * 16 + 15 = 47, a slash.
      out += static_cast<char>(hi * 16 + lo);
      // Skips the two digits just used, so a decoded "%" never starts a second escape: "%2541"
      // gives "%41".
      k += 2;
    } else if (c == '+' && plusIsBlank) {
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

// The length of the UTF-8 sequence starting at `k`, or 0 when it is broken
// (overlong forms, surrogates and code points past U+10FFFF included).
std::size_t Utf8Length(std::string_view s, std::size_t k) {
  // Bytes are read as unsigned, since a plain char may be negative from 0x80 up and would fail the
  // range tests below. The caller must pass a `k` inside the text.
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char c = b(k);
  if (c < 0x80) return 1;
  std::size_t n = 0;
  std::uint32_t cp = 0;
  // C0 and C1 are left out because they could only start overlong forms of ASCII. The lead byte
  // gives the length and the top bits of the code point.
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    cp = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    cp = c & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is refused before its missing bytes are read.
  if (k + n > s.size()) return 0;
  for (std::size_t i = 1; i < n; ++i) {
    if ((b(k + i) & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC, the euro
    // sign.
    cp = (cp << 6) | (b(k + i) & 0x3F);
  }
  // The lead byte alone does not rule out every bad form: E0 80 80 gets this far with code point 0
  // and is refused as below 0x800.
  if ((n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000) || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

// A nick a page may look for: valid UTF-8 without control characters, 1 to
// kMaxNickBytes bytes. (It is only ever a value bound to a statement; an
// escaped slash is part of it.)
bool LookableNick(std::string_view nick) {
  // The limit counts bytes, not characters, so a Cyrillic letter uses up two of them.
  if (nick.empty() || nick.size() > kMaxNickBytes) return false;
  for (std::size_t k = 0; k < nick.size();) {
    const std::size_t n = Utf8Length(nick, k);
    if (n == 0) return false;
    const auto c = static_cast<unsigned char>(nick[k]);
    // Only a one-byte sequence can be an ASCII control character. This turns away what "%00" or
    // "%0A" decode to.
    if (n == 1 && (c < 0x20 || c == 0x7F)) return false;
    k += n;
  }
  return true;
}

// Strips blanks and tabs only. The result is a view into the caller's text, and is empty when
// there was nothing else in it.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Changes ASCII letters only, whatever the locale, which is enough for header tokens and language
// codes.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (Lower(a[k]) != Lower(b[k])) return false;
  }
  return true;
}

// The weight of a list entry's parameters ("q=0.5"): 1 without one, nothing
// when it is not a weight.
std::optional<int> Weight(std::string_view params) {
  // Weights are kept as whole thousandths, so they compare exactly without floating point: 1000
  // stands for 1.
  int weight = 1000;
  while (!params.empty()) {
    const std::size_t semi = params.find(';');
    std::string_view param = Trim(params.substr(0, semi));
    params = semi == std::string_view::npos ? std::string_view() : params.substr(semi + 1);
    // Parameters other than "q" are passed over and do not spoil the entry.
    if (param.size() < 2 || Lower(param[0]) != 'q' || param[1] != '=') continue;
    param.remove_prefix(2);
    // 0, 0.x, 0.xx, 0.xxx, 1, 1.0, 1.00, 1.000
    if (param.empty() || (param[0] != '0' && param[0] != '1') || param.size() > 5) return std::nullopt;
    int thousandths = (param[0] - '0') * 1000;
    if (param.size() > 1) {
      if (param[1] != '.') return std::nullopt;
      // The length limit above leaves at most three decimals, so the scale runs 100, 10, 1. "0.5"
      // gives 0 + 5 * 100 = 500 and "0.25" gives 200 + 50 = 250.
      int scale = 100;
      for (std::size_t k = 2; k < param.size(); ++k, scale /= 10) {
        if (param[k] < '0' || param[k] > '9') return std::nullopt;
        thousandths += (param[k] - '0') * scale;
      }
    }
    // Refuses forms such as "1.5", which pass the digit tests but come to 1500.
    if (thousandths > 1000) return std::nullopt;
    weight = thousandths;
  }
  return weight;
}

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // The year is counted from March, so January and February belong to the year before and a leap
  // day falls at the very end.
  y -= m <= 2;
  // An era is 400 years, or 146097 days, after which the calendar repeats. Taking off 399 first
  // makes the division round down for negative years.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  // March becomes month 0 and February month 11; for m > 2 the sum wraps around in unsigned
  // arithmetic and still comes out right. 1 January gives (153 * 10 + 2) / 5 = 306.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 719468 is the day number of 1970-01-01 counted from 0000-03-01. For that date the era is 4 and
  // doe is 135080, so 584388 + 135080 - 719468 = 0.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Undoes DaysFromCivil step by step, with results handed back through the references.
void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days before dividing, so that the last day of a leap year does not spill
  // into the next one. Day 0 has doe 135080, which gives 134991 / 365 = 369.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  // Turns the March-based month back: 0 to 9 become March to December, 10 and 11 become January
  // and February, whose year the next line moves on by one.
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

// Starts with Thursday because 1970-01-01 was one, so days since then modulo 7 index it directly.
// HttpDate prints these names with %s, which relies on their being whole, NUL-terminated literals.
constexpr std::array<std::string_view, 7> kDays = {"Thu", "Fri", "Sat", "Sun", "Mon", "Tue", "Wed"};
constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Signs and blanks are refused. There is no overflow check, so it suits only short fields such as
// the two to four digits ParseHttpDate passes.
std::optional<int> Digits(std::string_view s) {
  if (s.empty()) return std::nullopt;
  int n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

std::string_view LanguageCode(Language language) { return kCodes[static_cast<std::size_t>(language)]; }

// Compares without regard to case, so "DE" is found too; an unknown code gives nothing.
std::optional<Language> LanguageOfCode(std::string_view code) {
  for (std::size_t k = 0; k < kCodes.size(); ++k) {
    if (EqualNoCase(code, kCodes[k])) return static_cast<Language>(k);
  }
  return std::nullopt;
}

// The query is read first, for the language, then the path picks the page. An address that matches
// no branch keeps the page WebAsk starts with, though its language is still set.
WebAsk ParseWebTarget(std::string_view target) {
  WebAsk ask;
  if (target.empty() || target.size() > kMaxTargetBytes || target.front() != '/') return ask;
  const std::size_t mark = target.find('?');
  const std::string_view rawPath = target.substr(0, mark);
  std::string_view query = mark == std::string_view::npos ? std::string_view() : target.substr(mark + 1);
  if (const std::size_t hash = query.find('#'); hash != std::string_view::npos) query = query.substr(0, hash);

  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    // The first known code wins. An unknown or badly escaped one leaves the language unset, so
    // "lang=xx&lang=de" gives German.
    if (pair.size() > 5 && pair.substr(0, 5) == "lang=" && !ask.language) {
      if (const auto value = Decode(pair.substr(5), true)) ask.language = LanguageOfCode(*value);
    }
  }

  // Each segment decoded on its own, so an escaped "/" stays inside a nick.
  const auto segment = [](std::string_view prefix, std::string_view path,
                          std::string_view suffix) -> std::optional<std::string> {
    // Asking for more than prefix plus suffix rules out an empty middle and keeps the two from
    // overlapping.
    if (path.size() <= prefix.size() + suffix.size() || path.substr(0, prefix.size()) != prefix ||
        path.substr(path.size() - suffix.size()) != suffix)
      return std::nullopt;
    const std::string_view raw = path.substr(prefix.size(), path.size() - prefix.size() - suffix.size());
    // Tested before decoding: "/player/a/b" is no nick, while "/player/a%2Fb" gives "a/b".
    if (raw.find('/') != std::string_view::npos) return std::nullopt;
    return Decode(raw, false);
  };

  const std::optional<Language> language = ask.language;
  if (rawPath == "/") {
    ask.page = WebAsk::Page::Home;
  } else if (rawPath == "/top") {
    ask.page = WebAsk::Page::Top;
  } else if (rawPath == "/world") {
    ask.page = WebAsk::Page::World;
  } else if (rawPath == "/tournament") {
    ask.page = WebAsk::Page::Tournament;
  } else if (rawPath == "/style.css") {
    ask.page = WebAsk::Page::Style;
  } else if (rawPath == "/robots.txt") {
    ask.page = WebAsk::Page::Robots;
  } else if (rawPath == "/silhouette.png") {
    ask.page = WebAsk::Page::Silhouette;
  } else if (rawPath == "/silhouette-woman.png") {
    ask.page = WebAsk::Page::SilhouetteWoman;
  } else if (auto nick = segment("/player/", rawPath, ""); nick && LookableNick(*nick)) {
    ask.page = WebAsk::Page::Player;
    ask.nick = std::move(*nick);
  } else if (auto photo = segment("/photo/", rawPath, ".jpg"); photo && LookableNick(*photo)) {
    ask.page = WebAsk::Page::Photo;
    ask.nick = std::move(*photo);
  } else if (auto code = segment("/flag/", rawPath, ".png"); code && countries::IsCountryCode(*code)) {
    ask.page = WebAsk::Page::Flag;
    ask.country = std::move(*code);
  }
  ask.language = language;
  return ask;
}

// A language named in the address beats the header. Otherwise the highest weight wins, with
// English when nothing fits.
Language ChooseLanguage(const WebAsk& ask, std::string_view acceptLanguage) {
  if (ask.language) return *ask.language;
  std::optional<Language> best;
  int bestWeight = 0;
  // A header of any length is read only so far: its first entries decide.
  acceptLanguage = acceptLanguage.substr(0, 1024);
  while (!acceptLanguage.empty()) {
    const std::size_t comma = acceptLanguage.find(',');
    const std::string_view entry = acceptLanguage.substr(0, comma);
    acceptLanguage = comma == std::string_view::npos ? std::string_view() : acceptLanguage.substr(comma + 1);
    const std::size_t semi = entry.find(';');
    const std::string_view tag = Trim(entry.substr(0, semi));
    const auto weight = Weight(semi == std::string_view::npos ? std::string_view() : entry.substr(semi + 1));
    // Being strictly greater keeps the earlier of two equal entries, and starting from 0 means
    // that "q=0" is never chosen.
    if (!weight || *weight <= bestWeight) continue;
    // Only the part before the hyphen counts: in "fr-CH, de;q=0.9" the first entry is read as "fr"
    // with 1000, and German with 900 cannot replace it.
    const auto language = LanguageOfCode(tag.substr(0, tag.find('-')));
    if (!language) continue;
    best = language;
    bestWeight = *weight;
  }
  return best.value_or(Language::English);
}

bool AcceptsGzip(std::string_view acceptEncoding) {
  acceptEncoding = acceptEncoding.substr(0, 1024);
  while (!acceptEncoding.empty()) {
    const std::size_t comma = acceptEncoding.find(',');
    const std::string_view entry = acceptEncoding.substr(0, comma);
    acceptEncoding = comma == std::string_view::npos ? std::string_view() : acceptEncoding.substr(comma + 1);
    const std::size_t semi = entry.find(';');
    const std::string_view coding = Trim(entry.substr(0, semi));
    if (!EqualNoCase(coding, "gzip") && coding != "*") continue;
    const auto weight = Weight(semi == std::string_view::npos ? std::string_view() : entry.substr(semi + 1));
    // An explicit "gzip;q=0" is a refusal, and a malformed weight is treated the same way.
    return weight && *weight > 0;
  }
  return false;
}

bool MatchesEntityTag(std::string_view ifNoneMatch, std::string_view entityTag) {
  ifNoneMatch = ifNoneMatch.substr(0, 4096);
  while (!ifNoneMatch.empty()) {
    const std::size_t comma = ifNoneMatch.find(',');
    std::string_view tag = Trim(ifNoneMatch.substr(0, comma));
    ifNoneMatch = comma == std::string_view::npos ? std::string_view() : ifNoneMatch.substr(comma + 1);
    if (tag == "*") return true;
    // Drops the weak mark, so that W/"x" matches "x". The tag passed in must carry its quotes, as
    // EntityTag returns it.
    if (tag.size() > 2 && tag.substr(0, 2) == "W/") tag.remove_prefix(2);
    if (!entityTag.empty() && tag == entityTag) return true;
  }
  return false;
}

// The tag depends on nothing but the body and the variant, so equal content gets the same tag
// after a restart. Unsigned multiplication wraps around by definition.
std::string EntityTag(std::string_view body, std::string_view variant) {
  std::uint64_t hash = 1469598103934665603ULL;
  for (unsigned char c : body) {
    hash ^= c;
    hash *= 1099511628211ULL;
  }
  char text[24];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  std::string tag = "\"";
  tag += text;
  // The variant goes inside the quotes, which gives two forms of one body different tags.
  if (!variant.empty()) tag += "-" + std::string(variant);
  return tag + "\"";
}

std::string HttpDate(std::int64_t seconds) {
  std::int64_t days = seconds / 86400, rest = seconds % 86400;
  // Division rounds toward zero, so a time before 1970 is moved to the day before: -1 becomes day
  // -1 with 86399 seconds left, or 23:59:59.
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  std::int64_t y = 0;
  unsigned m = 0, d = 0;
  CivilFromDays(days, y, m, d);
  // The extra 7 keeps the index from going negative: day -1 gives 6, a Wednesday.
  const auto weekday = static_cast<std::size_t>(((days % 7) + 7) % 7);
  char text[64];
  std::snprintf(text, sizeof text, "%s, %02u %s %04lld %02lld:%02lld:%02lld GMT", kDays[weekday].data(), d,
                kMonths[m - 1].data(), static_cast<long long>(y), static_cast<long long>(rest / 3600),
                static_cast<long long>(rest / 60 % 60), static_cast<long long>(rest % 60));
  return text;
}

std::optional<std::int64_t> ParseHttpDate(std::string_view text) {
  // "Sun, 06 Nov 1994 08:49:37 GMT": the one form browsers send.
  if (text.size() != 29 || text[3] != ',' || text[4] != ' ' || text[7] != ' ' || text[11] != ' ' || text[16] != ' ' ||
      text[19] != ':' || text[22] != ':' || text.substr(25) != " GMT")
    return std::nullopt;
  // The fixed positions are sound only because the length and separators were checked above. The
  // weekday's letters are not looked at.
  const auto day = Digits(text.substr(5, 2)), year = Digits(text.substr(12, 4));
  const auto hour = Digits(text.substr(17, 2)), minute = Digits(text.substr(20, 2)),
             second = Digits(text.substr(23, 2));
  const auto month = std::find(kMonths.begin(), kMonths.end(), text.substr(8, 3));
  if (!day || !year || !hour || !minute || !second || month == kMonths.end()) return std::nullopt;
  // Second 60 is let through for a leap second and counts as the first second of the next minute.
  if (*day < 1 || *day > 31 || *hour > 23 || *minute > 59 || *second > 60) return std::nullopt;
  const auto m = static_cast<unsigned>(month - kMonths.begin() + 1);
  // The example date above is day 9075 with 31777 seconds, so the result is 784111777.
  return DaysFromCivil(*year, m, static_cast<unsigned>(*day)) * 86400 + *hour * 3600 + *minute * 60 + *second;
}

// Output is always valid UTF-8 and fits both element text and quoted attribute values, since both
// kinds of quote are replaced.
std::string Escape(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 16);
  for (std::size_t k = 0; k < text.size();) {
    const std::size_t n = Utf8Length(text, k);
    if (n == 0) {
      // These bytes are U+FFFD, the replacement character. Only one byte is skipped, so reading
      // picks up again at the next one and good text after a broken byte survives.
      out += "\xEF\xBF\xBD";
      ++k;
      continue;
    }
    if (n > 1) {
      out.append(text.substr(k, n));
      k += n;
      continue;
    }
    const char c = text[k++];
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      case '\t':
      case '\n':
      case '\r':
        out += c;
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
          out += "\xEF\xBF\xBD";
        } else {
          out += c;
        }
    }
  }
  return out;
}

// Leaves only the unreserved characters of RFC 3986 as they are. A blank becomes "%20" and not
// "+", because ParseWebTarget keeps a "+" in a path as it is; a slash becomes "%2F" and so stays
// within its segment.
std::string EncodeUrlPart(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  // The bytes must be unsigned here, or the shift below could give a negative index into kHex.
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace quarnel::server::web
