// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/history_logs.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "files/cipher.h"

namespace quarnel::files {

namespace {

constexpr std::size_t kClubLines = 17;
constexpr std::size_t kNetLines = 12;
constexpr std::size_t kMemberWidth = 70;
constexpr std::size_t kChampionWidth = 17;
constexpr std::size_t kNetEntryWidth = 51;
constexpr int kNetCountMax = 9999999;  // the largest number of a 7-character count
constexpr std::size_t kMinTagWidth = 17;
constexpr std::size_t kSealWidth = 28;
constexpr std::size_t kSealKept = 10;
constexpr std::uint32_t kSumModulus = 1000000;

std::size_t LineCount(LogKind kind) { return kind == LogKind::Club ? kClubLines : kNetLines; }
const char* Tag(LogKind kind) { return kind == LogKind::Club ? "clb" : "net"; }

// The file's lines as the Windows-1251 bytes on disk: one byte per character,
// so positions and check sums are plain byte offsets and byte values.
Expected<std::vector<std::string>> ReadRawLines(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return FileError{path, "is a folder"};
  auto lines = ReadTextLines(path);
  if (!lines) return lines.error();
  for (auto& line : *lines) line = Utf8ToCp1251(line);
  return lines;
}

// The three check sums over the lines above the seal. Positions count from 1
// in lines and columns; p = line + column. The second sum takes the
// characters where p is odd and the third those where p mod 4 is 2 or 3, so
// exchanging two different characters whose distance in p is not a multiple
// of four - neighbours in a line, characters two or three apart, the same
// column of neighbouring lines - changes at least one of them.
std::array<std::uint32_t, 3> SealSums(const std::vector<std::string>& rawLines, std::size_t count) {
  std::array<std::uint64_t, 3> sums{};
  for (std::size_t i = 0; i < count && i < rawLines.size(); ++i) {
    const std::string& line = rawLines[i];
    for (std::size_t j = 0; j < line.size(); ++j) {
      const std::uint64_t code = static_cast<unsigned char>(line[j]);
      const std::size_t p = (i + 1) + (j + 1);
      sums[0] += code;
      if (p % 2 == 1) sums[1] += code;
      if (p % 4 >= 2) sums[2] += code;
    }
  }
  return {static_cast<std::uint32_t>(sums[0] % kSumModulus), static_cast<std::uint32_t>(sums[1] % kSumModulus),
          static_cast<std::uint32_t>(sums[2] % kSumModulus)};
}

std::string SumsText(const std::array<std::uint32_t, 3>& sums) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%06u%06u%06u", static_cast<unsigned>(sums[0]), static_cast<unsigned>(sums[1]),
                static_cast<unsigned>(sums[2]));
  return buf;
}

// The raw seal line for the raw lines above it, keeping the first ten
// characters of the old seal.
std::string RawSealLine(const std::string& oldRawSeal, const std::vector<std::string>& rawLines) {
  std::string kept = oldRawSeal.substr(0, std::min(oldRawSeal.size(), kSealKept));
  kept.resize(kSealKept, ' ');
  return kept + SumsText(SealSums(rawLines, rawLines.size()));
}

// Writes UTF-8 lines followed by a fresh seal computed over exactly the bytes
// that go to disk.
std::optional<FileError> WriteSealed(const std::string& path, const std::vector<std::string>& lines,
                                     const std::string& oldSeal) {
  std::vector<std::string> raw;
  raw.reserve(lines.size() + 1);
  for (const auto& line : lines) raw.push_back(Utf8ToCp1251(line));
  raw.push_back(RawSealLine(Utf8ToCp1251(oldSeal), raw));
  std::string bytes;
  for (const auto& line : raw) bytes += line + "\r\n";
  return WriteFileAtomically(path, bytes);
}

// A text field of the given width: cut, padded on the right, and with control
// characters replaced, since names may come from a remote player and a line
// break would split the record.
std::string CleanCut(const std::string& text, std::size_t width) {
  std::string cut = FirstChars(text, width);
  for (char& c : cut)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return cut;
}
std::string TextField(const std::string& text, std::size_t width) { return PadRight(CleanCut(text, width), width); }

// A number right-aligned in its field. A value the field cannot hold is
// written as the nearest one it can: a longer number would push every field
// after it out of place and the record would read back as other numbers.
// Counts are never negative (the reader refuses a negative count); scores and
// ratings may be, using one place for the sign.
std::string NumberField(int value, std::size_t width, bool mayBeNegative) {
  long long largest = 1;
  for (std::size_t i = 0; i < width; ++i) largest *= 10;
  --largest;
  const long long smallest = mayBeNegative ? -(largest / 10) : 0;
  return PadLeft(std::to_string(std::clamp<long long>(value, smallest, largest)), width);
}
std::string CountField(int value, std::size_t width) { return NumberField(value, width, false); }
std::string SignedField(int value, std::size_t width) { return NumberField(value, width, true); }

// A number field of a raw line: blanks on the left, an optional minus sign
// and at least one digit, nothing else.
std::optional<int> ReadNumber(const std::string& raw, std::size_t from, std::size_t width) {
  std::string_view field = std::string_view(raw).substr(from, width);
  while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
  int value = 0;
  const char* end = field.data() + field.size();
  auto [ptr, ec] = std::from_chars(field.data(), end, value);
  if (field.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

// Builds the reason for refusing a damaged log.
FileError Damaged(const std::string& path, std::size_t line, const std::string& what) {
  return FileError{path, "line " + std::to_string(line) + " " + what};
}

std::string MemberLine(const PlayerRecord& r) {
  if (r.IsEmpty()) return std::string(kMemberWidth, '#');
  const std::string password = PadRight(FirstChars(r.password, 5), 5);
  return TextField(r.name, 10) + PadRight(TextCipher(CipherKey::ClubPasswords).EncodeText(password), 10) +
         CountField(r.totalRounds, 6) + CountField(r.prizes, 6) + CountField(r.penalties, 6) + CountField(r.draws, 6) +
         SignedField(r.generalScore, 7) + CountField(r.cyclePrizes, 2) + CountField(r.cyclePenalties, 2) +
         CountField(r.cycleDraws, 2) + SignedField(r.cycleScore, 4) + " " + SignedField(r.rating, 4) +
         SignedField(r.computerRating, 4);
}

// Reads one member line (raw bytes, at least 70 long) of line number `n`.
Expected<PlayerRecord> ReadMember(const std::string& path, std::size_t n, const std::string& raw) {
  PlayerRecord r;
  if (raw[25] == '#') return r;
  struct Field {
    int* value;
    std::size_t from, width;
    const char* name;
    bool mayBeNegative;
  };
  const Field fields[] = {
      {&r.totalRounds, 20, 6, "total rounds", false},
      {&r.prizes, 26, 6, "prizes", false},
      {&r.penalties, 32, 6, "penalties", false},
      {&r.draws, 38, 6, "draws", false},
      {&r.generalScore, 44, 7, "general score", true},
      {&r.cyclePrizes, 51, 2, "cycle prizes", false},
      {&r.cyclePenalties, 53, 2, "cycle penalties", false},
      {&r.cycleDraws, 55, 2, "cycle draws", false},
      {&r.cycleScore, 57, 4, "cycle score", true},
      {&r.rating, 62, 4, "rating", true},
      {&r.computerRating, 66, 4, "computer's rating", true},
  };
  for (const auto& f : fields) {
    const auto value = ReadNumber(raw, f.from, f.width);
    if (!value || (!f.mayBeNegative && *value < 0))
      return Damaged(path, n, std::string("holds no valid ") + f.name + " at position " + std::to_string(f.from + 1));
    *f.value = *value;
  }
  const auto password = TextCipher(CipherKey::ClubPasswords).Decode(raw.substr(10, 7));
  if (!password || password->size() != 5) return Damaged(path, n, "holds a password that cannot be deciphered");
  r.password = Cp1251ToUtf8(*password);
  r.name = TrimRight(Cp1251ToUtf8(raw.substr(0, 10)));
  r.cycleRounds = r.totalRounds % 10;
  return r;
}

std::string NetEntryLine(const NetEntry& e) {
  if (e.IsFree()) return std::string(kNetEntryWidth, '#');
  return TextField(e.date, 10) + TextField(e.firstName, 10) + TextField(e.secondName, 10) + CountField(e.firstWins, 7) +
         CountField(e.secondWins, 7) + CountField(e.gamesPlayed, 7);
}

Expected<NetEntry> ReadNetEntry(const std::string& path, std::size_t n, const std::string& raw) {
  NetEntry e;
  if (raw[44] == '#') return e;
  int* values[] = {&e.firstWins, &e.secondWins, &e.gamesPlayed};
  const char* names[] = {"first player's wins", "second player's wins", "games played"};
  for (std::size_t k = 0; k < 3; ++k) {
    const auto value = ReadNumber(raw, 30 + 7 * k, 7);
    if (!value || *value < 0)
      return Damaged(path, n, std::string("holds no valid ") + names[k] + " at position " + std::to_string(31 + 7 * k));
    *values[k] = *value;
  }
  e.date = TrimRight(Cp1251ToUtf8(raw.substr(0, 10)));
  e.firstName = TrimRight(Cp1251ToUtf8(raw.substr(10, 10)));
  e.secondName = TrimRight(Cp1251ToUtf8(raw.substr(20, 10)));
  return e;
}

// A name as its field holds it, for comparing names of remote players with
// the stored ones.
std::string PaddedName(const std::string& name) { return TextField(name, 10); }
// A name (or date) as it reads back from its 10-character field.
std::string StoredName(const std::string& name) { return TrimRight(CleanCut(name, 10)); }

}  // namespace

std::optional<LogKind> LogKindOf(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (ext == ".clb") return LogKind::Club;
  if (ext == ".net") return LogKind::Net;
  return std::nullopt;
}

const char* Describe(LogCheck check) {
  switch (check) {
    case LogCheck::Valid:
      return "the log is sound";
    case LogCheck::Missing:
      return "the file is missing or cannot be opened";
    case LogCheck::ShortLine:
      return "a line is missing or shorter than its layout";
    case LogCheck::SealMismatch:
      return "the check sums of the seal line do not match the contents";
    case LogCheck::WrongTag:
      return "the tag line does not belong to this game, data version and log";
  }
  return "unknown result";
}

LogCheck CheckLog(const std::string& path, LogKind kind) {
  auto file = ReadRawLines(path);
  if (!file) return LogCheck::Missing;
  std::vector<std::string> lines = std::move(*file);
  const std::size_t n = LineCount(kind);
  lines.resize(n);  // a missing line reads as empty, which is too short
  const std::string& tag = lines[n - 2];
  const std::string& seal = lines[n - 1];

  LogCheck result = LogCheck::Valid;
  bool shortLine = tag.size() < kMinTagWidth || seal.size() < kSealWidth;
  for (std::size_t i = 0; i + 2 < n; ++i) {
    const bool record = kind == LogKind::Net || i < static_cast<std::size_t>(ClubTable::kMembers);
    const std::size_t width = kind == LogKind::Net ? kNetEntryWidth : record ? kMemberWidth : kChampionWidth;
    if (lines[i].size() < width) shortLine = true;
  }
  if (shortLine) result = LogCheck::ShortLine;
  if (seal.size() < kSealWidth || seal.substr(kSealKept, kSealWidth - kSealKept) != SumsText(SealSums(lines, n - 1)))
    result = LogCheck::SealMismatch;
  if (tag.compare(0, 5, LogTagPrefix(Tag(kind))) != 0) result = LogCheck::WrongTag;
  return result;
}

std::optional<FileError> ResealLog(const std::string& path, LogKind kind) {
  auto file = ReadRawLines(path);
  if (!file) return file.error();
  std::vector<std::string> lines = std::move(*file);
  const std::size_t n = LineCount(kind);
  if (lines.size() < n)
    return FileError{path, "has " + std::to_string(lines.size()) + " lines, " + std::to_string(n) + " expected"};
  lines.resize(n);
  const std::string seal = lines.back();
  lines.pop_back();
  lines.push_back(RawSealLine(seal, lines));
  std::string bytes;
  for (const auto& line : lines) bytes += line + "\r\n";
  return WriteFileAtomically(path, bytes);
}

Expected<ClubLog> ReadClubLog(const std::string& path) {
  auto file = ReadRawLines(path);
  if (!file) return file.error();
  const std::vector<std::string>& lines = *file;
  if (lines.size() < kClubLines) return FileError{path, "has " + std::to_string(lines.size()) + " lines, 17 expected"};

  ClubLog club;
  for (int slot = 1; slot <= ClubTable::kMembers; ++slot) {
    const std::size_t n = static_cast<std::size_t>(slot);
    const std::string& raw = lines[n - 1];
    if (raw.size() < kMemberWidth) return Damaged(path, n, "is shorter than 70 characters");
    auto record = ReadMember(path, n, raw);
    if (!record) return record.error();
    club.table[slot] = std::move(*record);
  }
  for (int place = 1; place <= ChampionsTable::kPlaces; ++place) {
    const std::size_t n = static_cast<std::size_t>(ClubTable::kMembers + place);
    const std::string& raw = lines[n - 1];
    if (raw.size() < kChampionWidth) return Damaged(path, n, "is shorter than 17 characters");
    club.champions[place].name = TrimRight(Cp1251ToUtf8(raw.substr(0, 10)));
    club.champions[place].scoreText = Cp1251ToUtf8(raw.substr(10, 7));
  }
  club.tagLine = Cp1251ToUtf8(lines[15]);
  club.sealLine = Cp1251ToUtf8(lines[16]);
  return club;
}

std::optional<FileError> WriteClubLog(const ClubLog& club, const std::string& path) {
  std::vector<std::string> lines;
  for (int slot = 1; slot <= ClubTable::kMembers; ++slot) lines.push_back(MemberLine(club.table[slot]));
  for (int place = 1; place <= ChampionsTable::kPlaces; ++place) {
    const ChampionEntry& e = club.champions[place];
    lines.push_back(TextField(e.name, 10) + PadLeft(CleanCut(e.scoreText, 7), 7));
  }
  lines.push_back(club.tagLine);
  return WriteSealed(path, lines, club.sealLine);
}

std::string StatisticsMarker(const ClubLog& club) { return CharsFrom(FirstChars(club.sealLine, 10), 7); }

Expected<NetLog> ReadNetLog(const std::string& path) {
  auto file = ReadRawLines(path);
  if (!file) return file.error();
  const std::vector<std::string>& lines = *file;
  if (lines.size() < kNetLines) return FileError{path, "has " + std::to_string(lines.size()) + " lines, 12 expected"};

  NetLog log;
  for (std::size_t i = 0; i < log.entries.size(); ++i) {
    const std::string& raw = lines[i];
    if (raw.size() < kNetEntryWidth) return Damaged(path, i + 1, "is shorter than 51 characters");
    auto entry = ReadNetEntry(path, i + 1, raw);
    if (!entry) return entry.error();
    log.entries[i] = std::move(*entry);
  }
  log.tagLine = Cp1251ToUtf8(lines[10]);
  log.sealLine = Cp1251ToUtf8(lines[11]);
  return log;
}

void RecordNetGame(NetLog& log, const NetGame& game) {
  const std::string own = PaddedName(game.ownName);
  const std::string opponent = PaddedName(game.opponentName);
  auto& entries = log.entries;

  // 1. The pair's entry, in either order.
  std::size_t found = entries.size();
  bool ownFirst = true;
  for (std::size_t i = 0; i < entries.size() && found == entries.size(); ++i) {
    if (entries[i].IsFree()) continue;
    const std::string first = PaddedName(entries[i].firstName);
    const std::string second = PaddedName(entries[i].secondName);
    if (first == own && second == opponent) {
      found = i;
    } else if (first == opponent && second == own) {
      found = i;
      ownFirst = false;
    }
  }

  // 2. Move it, or a fresh entry, to the top; the entries above it (all of
  // them for a new pair, the tenth falling out) move down one place.
  NetEntry entry;
  if (found == entries.size()) {
    entry.gamesPlayed = 0;
    found = entries.size() - 1;
  } else {
    entry = entries[found];
    if (!ownFirst) std::swap(entry.firstWins, entry.secondWins);
  }
  std::move_backward(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(found),
                     entries.begin() + static_cast<std::ptrdiff_t>(found) + 1);

  // 3. Date and names, the local player first.
  entry.date = StoredName(game.date);
  entry.firstName = StoredName(game.ownName);
  entry.secondName = StoredName(game.opponentName);

  // 4. The result. A count that has reached the largest number its field
  // holds stays there, so the history in memory is the one on disk.
  const auto count = [](int& n) {
    if (n < kNetCountMax) ++n;
  };
  if (game.result == 2)
    count(entry.firstWins);
  else if (game.result == 1)
    count(entry.secondWins);
  count(entry.gamesPlayed);
  entries[0] = std::move(entry);
}

std::optional<FileError> WriteNetLog(NetLog& log, const std::string& path, const NetGame& game) {
  RecordNetGame(log, game);
  return SaveNetLog(log, path);
}

std::optional<FileError> SaveNetLog(const NetLog& log, const std::string& path) {
  std::vector<std::string> lines;
  for (const auto& entry : log.entries) lines.push_back(NetEntryLine(entry));
  lines.push_back(log.tagLine);
  return WriteSealed(path, lines, log.sealLine);
}

}  // namespace quarnel::files
