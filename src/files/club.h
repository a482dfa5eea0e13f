// SPDX-License-Identifier: GPL-3.0-or-later
// The local club: up to five members who play tournaments against the
// computer, with their totals, the counters of the current ten-game cycle and
// two ratings, and the Champions Top 10 of cycle scores. The table operations
// keep the members ordered by general score and end with the club file
// written (sealed) to the path they are given.
#pragma once

#include <array>
#include <cassert>
#include <optional>
#include <string>

#include "files/constants.h"
#include "files/text.h"

namespace quarnel::files {

// One player's entry. A default-constructed record is an empty slot (total
// rounds -1). The texts that the score window shows are the numbers padded on
// the left to their field widths.
struct PlayerRecord {
  int totalRounds = -1;  // games finished; -1 marks an empty slot
  int prizes = 0;        // games won
  int penalties = 0;     // games lost
  int draws = 0;
  int generalScore = 0;  // wins minus losses over all games
  int cycleRounds = 0;   // games in the current cycle of ten
  int cyclePrizes = 0;
  int cyclePenalties = 0;
  int cycleDraws = 0;
  int cycleScore = 0;    // wins minus losses in the cycle
  std::string name;      // at most 10 characters
  std::string password;  // padded with blanks to 5 characters
  int rating = 1200;
  int computerRating = 1200;  // the computer's rating as this player's opponent

  bool IsEmpty() const { return totalRounds < 0; }

  std::string TotalRoundsText() const { return PadLeft(std::to_string(totalRounds), 6); }
  std::string PrizesText() const { return PadLeft(std::to_string(prizes), 6); }
  std::string PenaltiesText() const { return PadLeft(std::to_string(penalties), 6); }
  std::string DrawsText() const { return PadLeft(std::to_string(draws), 6); }
  std::string GeneralScoreText() const { return PadLeft(std::to_string(generalScore), 7); }
  std::string CycleRoundsText() const { return PadLeft(std::to_string(cycleRounds), 2); }
  std::string CyclePrizesText() const { return PadLeft(std::to_string(cyclePrizes), 2); }
  std::string CyclePenaltiesText() const { return PadLeft(std::to_string(cyclePenalties), 2); }
  std::string CycleDrawsText() const { return PadLeft(std::to_string(cycleDraws), 2); }
  std::string CycleScoreText() const { return PadLeft(std::to_string(cycleScore), 4); }
  std::string RatingText() const { return PadLeft(std::to_string(rating), 4); }
  std::string ComputerRatingText() const { return PadLeft(std::to_string(computerRating), 4); }

  bool operator==(const PlayerRecord&) const = default;
};

// The record of a player who has not finished a game yet: all counts 0, both
// ratings 1200, the password cut or padded to five characters.
PlayerRecord NewPlayerRecord(const std::string& name, const std::string& password);

// Player records by game mode: slots 1-5 are the tournament members, best
// general score first; slot 6 holds a new player or a record being re-sorted;
// slot 10 the club-rated game against the computer. Slots 7-9 are unused.
class ClubTable {
 public:
  static constexpr int kMembers = 5;
  static constexpr int kWorkingSlot = 6;
  static constexpr int kClubGameSlot = 10;

  PlayerRecord& operator[](int slot) {
    assert(slot >= 1 && slot <= kClubGameSlot);
    return m_slots[static_cast<std::size_t>(slot)];
  }
  const PlayerRecord& operator[](int slot) const {
    assert(slot >= 1 && slot <= kClubGameSlot);
    return m_slots[static_cast<std::size_t>(slot)];
  }
  bool operator==(const ClubTable&) const = default;

 private:
  std::array<PlayerRecord, kClubGameSlot + 1> m_slots{};
};

// One place of the Top 10: a name and the cycle score that earned it, kept as
// the 7-character text of the file. A free place holds "#" characters and
// has no score, so every cycle score qualifies for it.
struct ChampionEntry {
  std::string name = "##########";
  std::string scoreText = "#######";

  std::optional<int> Score() const;
  bool IsFree() const { return !Score(); }
  bool operator==(const ChampionEntry&) const = default;
};

// The Champions Top 10, places 1 to 10.
class ChampionsTable {
 public:
  static constexpr int kPlaces = 10;

  ChampionEntry& operator[](int place) {
    assert(place >= 1 && place <= kPlaces);
    return m_places[static_cast<std::size_t>(place - 1)];
  }
  const ChampionEntry& operator[](int place) const {
    assert(place >= 1 && place <= kPlaces);
    return m_places[static_cast<std::size_t>(place - 1)];
  }
  bool operator==(const ChampionsTable&) const = default;

 private:
  std::array<ChampionEntry, kPlaces> m_places{};
};

// Everything the club file Quarnel.clb holds. The tag line and the first ten
// characters of the seal line are carried over unchanged by every write; a
// default-constructed ClubLog is an empty club.
struct ClubLog {
  ClubTable table;
  ChampionsTable champions;
  std::string tagLine = FreshClubTagLine();
  std::string sealLine = std::string(kFreshSealStart);

  bool operator==(const ClubLog&) const = default;
};

// The nearest integer with halves to the even neighbour (2.5 gives 2, 3.5
// gives 4), whatever the floating-point rounding mode of the moment. A value
// off a half only by the error of decimal arithmetic counts as the half.
long long RoundHalfEven(double v);
// A rating to three decimals: the value times 1000 rounded as above, divided
// by 1000 (0.0785 gives 0.078).
double RoundThousandths(double v);

// The new rating after a game: own + K x (score - expected), where expected
// is 1 / (1 + 10^((other - own) / 400)) and K is 30 below 1500, 15 from 1500
// to 2399 and 10 from 2400 on, rounded to the nearest integer with halves to
// the even neighbour. Score is 1 for a win, 0.5 for a draw, 0 for a loss.
int EloUpdate(int own, int other, double score);

// Takes member `slot` (1-5) out of the table into the working slot 6: the
// members below move up one place and slot 5 becomes empty; the club file is
// written. The caller's game mode becomes 6. Any other slot - a new player
// already in slot 6 - changes nothing and writes nothing.
std::optional<FileError> TakeOutRecord(ClubLog& club, int slot, const std::string& clubPath);
// The same in memory only; false when nothing changed.
bool TakeOutRecord(ClubLog& club, int slot);

// Puts the working slot 6 back into the table by general score: at the first
// slot from 1 to 5 that is empty or whose score is less than or equal to it,
// so the record goes above every record with an equal score; the search ends
// at slot 5, which is then overwritten. The records below move down one place
// and the fifth leaves the table. The club file is written.
struct InsertResult {
  int place = 0;
  std::optional<FileError> writeError;
};
InsertResult InsertRecordByScore(ClubLog& club, const std::string& clubPath);
// The same in memory only; returns the place.
int InsertRecordByScore(ClubLog& club);

// Offers a cycle score to the Champions Top 10: it takes the first place whose
// score is less than or equal to it (or that is free); the places below move
// down one and place 10 drops out. A score that qualifies nowhere changes
// nothing. When the table changed, the club file is written.
struct TopTenResult {
  bool in = false;
  int place = 0;  // 1..10 when in
  int score = 0;
  std::optional<FileError> writeError;
};
TopTenResult InsertChampion(ClubLog& club, const std::string& name, int score, const std::string& clubPath);
// The same in memory only (no write error).
TopTenResult InsertChampion(ClubLog& club, const std::string& name, int score);

}  // namespace quarnel::files
