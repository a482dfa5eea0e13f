// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/settings.h"

#include <array>
#include <cstdio>

#include "countries/countries.h"

namespace quarnel::files {

namespace {

// The two switch letters, Cyrillic "и" (on) and "л" (off).
constexpr const char* kOn = "\u0438";
constexpr const char* kOff = "\u043B";

// The first characters of one line, by position from 1; a position past the
// end of the line reads as nothing. No coded line is longer than seven.
class LineChars {
 public:
  explicit LineChars(std::string_view utf8) {
    while (!utf8.empty() && m_chars.size() < 8) {
      m_chars.push_back(FirstChars(utf8, 1));
      utf8.remove_prefix(m_chars.back().size());
    }
  }
  std::optional<std::string> at(std::size_t position) const {
    if (position < 1 || position > m_chars.size()) return std::nullopt;
    return m_chars[position - 1];
  }

 private:
  std::vector<std::string> m_chars;
};

std::optional<int> Digit(const std::optional<std::string>& ch) {
  if (!ch || ch->size() != 1 || (*ch)[0] < '0' || (*ch)[0] > '9') return std::nullopt;
  return (*ch)[0] - '0';
}

// An http or https address of a host (and port) alone, in printable ASCII:
// what the club choice keeps. The full reading of what a player types is
// the club client's; this only keeps anything else out of the file.
bool IsClubBase(std::string_view base) {
  std::string_view rest = base;
  if (rest.rfind("https://", 0) == 0)
    rest.remove_prefix(8);
  else if (rest.rfind("http://", 0) == 0)
    rest.remove_prefix(7);
  else
    return false;
  if (rest.empty() || rest.size() > 280) return false;
  for (unsigned char c : rest)
    if (c <= 0x20 || c >= 0x7F || c == '/' || c == '?' || c == '#' || c == '@' || c == '\\') return false;
  return true;
}

// Reads the value that a line holds at one place, or keeps the default and
// notes why.
class LineReader {
 public:
  LineReader(const std::vector<std::string>& lines, std::vector<std::string>& unreadable)
      : m_lines(lines), m_unreadable(unreadable) {}

  bool has(std::size_t line) const { return line <= m_lines.size(); }
  const std::string& text(std::size_t line) const { return m_lines[line - 1]; }
  std::optional<std::string> charAt(std::size_t line, std::size_t position) const {
    return has(line) ? LineChars(text(line)).at(position) : std::nullopt;
  }

  // A number of one or two digits within [lo, hi].
  void number(std::size_t line, std::size_t from, std::size_t width, int lo, int hi, int& value, const char* what) {
    std::optional<int> read = 0;
    for (std::size_t k = 0; k < width && read; ++k) {
      const auto d = Digit(charAt(line, from + k));
      read = d ? std::optional<int>(*read * 10 + *d) : std::nullopt;
    }
    if (read && *read >= lo && *read <= hi)
      value = *read;
    else
      note(line, what);
  }

  // A character that sets the value when it is `set` ("и" for a switch) and
  // clears it when it is anything else; no character at all keeps the default.
  void flag(std::size_t line, std::size_t position, const char* set, bool& value, const char* what) {
    if (const auto ch = charAt(line, position))
      value = *ch == set;
    else
      note(line, what);
  }

  void note(std::size_t line, const char* what) {
    m_unreadable.push_back("line " + std::to_string(line) + ": " + what);
  }

 private:
  const std::vector<std::string>& m_lines;
  std::vector<std::string>& m_unreadable;
};

std::string TwoDigits(int value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", value);
  return buf;
}

std::string OneDigit(int value, int lo, int hi, int fallback) {
  return std::to_string(value >= lo && value <= hi ? value : fallback);
}

// A free text as one line: a line break inside it would shift every line
// after it.
std::string OneLine(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c == '\r' || c == '\n') c = ' ';
  return out;
}

}  // namespace

bool IsMoveSecondsChoice(int seconds) {
  for (int choice : kMoveSecondsChoices)
    if (choice == seconds) return true;
  return false;
}

SettingsReadResult ReadSettings(const std::string& path) {
  SettingsReadResult result;
  Settings& s = result.settings;
  auto file = ReadTextLines(path);
  if (!file) return result;
  result.fileFound = true;
  const std::vector<std::string>& lines = *file;
  LineReader in(lines, result.unreadable);

  // Line 2: "1" makes the computer move first, anything else the player; a
  // level of "00" means the default level.
  if (const auto first = in.charAt(2, 1)) s.firstCourse = *first == "1" ? 1 : 2;
  in.number(2, 2, 2, 0, 99, s.level, "level");
  if (s.level == 0) s.level = 7;
  in.flag(2, 4, kOn, s.diagonal, "diagonal");
  in.number(2, 5, 1, 0, 1, s.colourTheme, "colour theme");
  in.flag(2, 6, "R", s.startReported, "start reported");
  in.flag(2, 7, "L", s.likeReported, "like reported");

  // Line 4: five switches.
  in.flag(4, 1, kOn, s.sound, "sound");
  in.flag(4, 2, kOn, s.voice, "voice");
  in.flag(4, 3, kOn, s.showTime, "time");
  in.flag(4, 4, kOn, s.reservedSwitch, "reserved switch");
  in.flag(4, 5, kOn, s.rain, "rain");

  // Line 6: a value outside its table would index past it, so it counts as
  // unreadable.
  in.number(6, 1, 2, 0, 24, s.boardTheme, "board theme");
  in.number(6, 3, 1, 0, 3, s.pieceSet, "piece set");
  in.number(6, 4, 1, 0, 3, s.language, "language");

  if (in.has(8)) s.peerAddress = in.text(8);
  if (in.has(10)) s.peerPort = in.text(10);
  if (in.has(12)) s.LastPlayerName = FirstChars(in.text(12), 10);

  // Lines 20 and 21 exist only in files this version wrote.
  if (in.has(21)) {
    in.flag(21, 1, kOn, s.masterLevel, "master level");
    int seconds = s.moveSeconds;
    in.number(21, 2, 2, 1, 99, seconds, "time per move");
    if (IsMoveSecondsChoice(seconds))
      s.moveSeconds = seconds;
    else
      in.note(21, "time per move");
  }

  // Lines 22 and 23 likewise.
  if (in.has(23) && !in.text(23).empty()) {
    const auto base = PlainAddress(in.text(23));
    if (base && IsClubBase(*base))
      s.clubBase = *base;
    else
      in.note(23, "club address");
  }

  if (in.has(14)) {
    if (PlainAddress(in.text(14)) && !in.text(14).empty())
      s.RecordsService = in.text(14);
    else
      in.note(14, "records service address");
  }
  if (in.has(15)) s.nickname = FirstChars(in.text(15), 12);

  // An incomplete country line ends the reading: city and sex keep their
  // defaults and no service directory is fetched.
  if (!in.has(16) || CharCount(in.text(16)) != 5) {
    if (in.has(16)) in.note(16, "country code");
    return result;
  }
  if (countries::IsCountryCode(in.text(16)))
    s.countryCode = in.text(16);
  else
    in.note(16, "country code");
  if (in.has(17)) s.city = FirstChars(in.text(17), 10);
  if (in.has(18)) s.sex = FirstChars(in.text(18), 1) == "W" ? "W" : "M";
  result.directoryDue = true;
  return result;
}

std::optional<FileError> WriteSettings(const std::string& path, const Settings& s) {
  // A value out of its range would change the width of its line, so the
  // default is written in its place.
  const std::string line2 = std::string(s.firstCourse == 1 ? "1" : "2") +
                            TwoDigits(s.level >= 1 && s.level <= 99 ? s.level : 7) + (s.diagonal ? kOn : kOff) +
                            OneDigit(s.colourTheme, 0, 1, 0) + (s.startReported ? "R" : "#") +
                            (s.likeReported ? "L" : "#");
  std::string line4;
  for (bool on : {s.sound, s.voice, s.showTime, s.reservedSwitch, s.rain}) line4 += on ? kOn : kOff;
  const std::string line6 = TwoDigits(s.boardTheme >= 0 && s.boardTheme <= 24 ? s.boardTheme : 0) +
                            OneDigit(s.pieceSet, 0, 3, 1) + OneDigit(s.language, 0, 3, 0);

  const std::vector<std::string> lines = {
      "<First Course, Level of complexity, Diagonal, Theme, X1, X2>",
      line2,
      "<Sound, Voice, Time, Rain>",
      line4,
      "<Board, Checkers, Language>",
      line6,
      "<IP-address>",
      OneLine(s.peerAddress),
      "<Port>",
      OneLine(s.peerPort),
      "<Player>",
      OneLine(s.LastPlayerName),
      "<World Top Ten>",
      OneLine(s.RecordsService),
      OneLine(s.nickname),
      OneLine(s.countryCode),
      OneLine(s.city),
      OneLine(s.sex),
      OneLine(s.StatsService),
      "<Master level, Time per move>",
      std::string(s.masterLevel ? kOn : kOff) + TwoDigits(IsMoveSecondsChoice(s.moveSeconds) ? s.moveSeconds : 2),
      "<Club>",
      IsClubBase(s.clubBase) ? StoredAddress(s.clubBase) : std::string(),
  };
  return WriteTextLines(path, lines);
}

}  // namespace quarnel::files
