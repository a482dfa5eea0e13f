// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/club.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "files/history_logs.h"

namespace quarnel::files {

long long RoundHalfEven(double v) {
  if (!std::isfinite(v)) return 0;
  v = std::clamp(v, -9.0e15, 9.0e15);
  const double lower = std::floor(v);
  const double fraction = v - lower;
  // Decimal sums seldom land on a half exactly in binary (0.0625 + 0.016
  // times 1000 is 78.49999...): a hair from the half counts as the half.
  // The hair is relative, but never so wide that a whole number far from
  // zero would read as a half.
  const double hair = std::min(1e-9 * std::max(1.0, std::fabs(v)), 1e-6);
  double result = lower;
  if (std::fabs(fraction - 0.5) <= hair)
    result = std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
  else if (fraction > 0.5)
    result = lower + 1;
  return static_cast<long long>(result);
}

double RoundThousandths(double v) { return static_cast<double>(RoundHalfEven(v * 1000.0)) / 1000.0; }

PlayerRecord NewPlayerRecord(const std::string& name, const std::string& password) {
  PlayerRecord r;
  r.totalRounds = 0;
  r.name = FirstChars(name, 10);
  r.password = PadRight(FirstChars(password, 5), 5);
  return r;
}

std::optional<int> ChampionEntry::Score() const {
  std::string_view text = scoreText;
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  int value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

int EloUpdate(int own, int other, double score) {
  // In doubles: ratings from outside may be anything an int holds.
  const double difference = static_cast<double>(other) - static_cast<double>(own);
  const double expected = 1.0 / (1.0 + std::pow(10.0, difference / 400.0));
  const int k = own < 1500 ? 30 : own < 2400 ? 15 : 10;
  const double result = static_cast<double>(own) + k * (std::clamp(score, 0.0, 1.0) - expected);
  return static_cast<int>(RoundHalfEven(std::clamp(result, static_cast<double>(std::numeric_limits<int>::min()),
                                                   static_cast<double>(std::numeric_limits<int>::max()))));
}

bool TakeOutRecord(ClubLog& club, int slot) {
  if (slot < 1 || slot > ClubTable::kMembers) return false;
  ClubTable& t = club.table;
  t[ClubTable::kWorkingSlot] = t[slot];
  for (int k = slot; k < ClubTable::kMembers; ++k) t[k] = t[k + 1];
  t[ClubTable::kMembers] = PlayerRecord{};
  return true;
}

std::optional<FileError> TakeOutRecord(ClubLog& club, int slot, const std::string& clubPath) {
  if (!TakeOutRecord(club, slot)) return std::nullopt;
  return WriteClubLog(club, clubPath);
}

int InsertRecordByScore(ClubLog& club) {
  ClubTable& t = club.table;
  const PlayerRecord& record = t[ClubTable::kWorkingSlot];
  int place = 1;
  while (place < ClubTable::kMembers && !t[place].IsEmpty() && t[place].generalScore > record.generalScore) ++place;
  for (int k = ClubTable::kMembers; k > place; --k) t[k] = t[k - 1];
  t[place] = record;
  return place;
}

InsertResult InsertRecordByScore(ClubLog& club, const std::string& clubPath) {
  const int place = InsertRecordByScore(club);
  return {place, WriteClubLog(club, clubPath)};
}

TopTenResult InsertChampion(ClubLog& club, const std::string& name, int score) {
  TopTenResult result;
  result.score = score;
  ChampionsTable& top = club.champions;
  for (int place = 1; place <= ChampionsTable::kPlaces; ++place) {
    const auto held = top[place].Score();
    if (held && *held > score) continue;
    for (int k = ChampionsTable::kPlaces; k > place; --k) top[k] = top[k - 1];
    top[place] = ChampionEntry{FirstChars(name, 10), PadLeft(std::to_string(score), 7)};
    result.in = true;
    result.place = place;
    return result;
  }
  return result;
}

TopTenResult InsertChampion(ClubLog& club, const std::string& name, int score, const std::string& clubPath) {
  TopTenResult result = InsertChampion(club, name, score);
  if (result.in) result.writeError = WriteClubLog(club, clubPath);
  return result;
}

}  // namespace quarnel::files
