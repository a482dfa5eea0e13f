// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/club_tournament.h"

#include "files/history_logs.h"

namespace quarnel::game {

namespace {
constexpr int kCycleLength = 10;
}

int ClubTournament::FirstMover(int gameMode) const {
  if (gameMode == files::ClubTable::kWorkingSlot) return 1;
  return m_log.table[gameMode].totalRounds % 2 == 0 ? 1 : 2;
}

void ClubTournament::EnterNewPlayer(const std::string& name, const std::string& password) {
  m_log.table[files::ClubTable::kWorkingSlot] = files::NewPlayerRecord(name, password);
}

void ClubTournament::PrepareGame(int gameMode) {
  if (gameMode != files::ClubTable::kWorkingSlot) return;
  auto& r = m_log.table[gameMode];
  r.rating = r.computerRating = 1200;
}

ClubTournament::Outcome ClubTournament::RecordResult(int gameMode, int resultValue) {
  Outcome out;
  out.newGameMode = gameMode;
  files::PlayerRecord& r = m_log.table[gameMode];
  const bool won = resultValue > 0, lost = resultValue < 0;
  // Totals and the cycle's counters.
  if (r.totalRounds < 0) r.totalRounds = 0;
  ++r.totalRounds;
  r.prizes += won;
  r.penalties += lost;
  r.draws += !won && !lost;
  r.generalScore += resultValue;
  ++r.cycleRounds;
  r.cyclePrizes += won;
  r.cyclePenalties += lost;
  r.cycleDraws += !won && !lost;
  r.cycleScore += resultValue;
  // Both ratings from the values before the game.
  const double s = won ? 1.0 : lost ? 0.0 : 0.5;
  const int rating = r.rating, computer = r.computerRating;
  r.rating = files::EloUpdate(rating, computer, s);
  r.computerRating = files::EloUpdate(computer, rating, 1.0 - s);
  out.cycleComplete = r.cycleRounds >= kCycleLength;
  out.cycleScore = r.cycleScore;
  if (gameMode > files::ClubTable::kWorkingSlot) return out;  // the club-rated record lives elsewhere

  // The record leaves its place, may enter the Top 10, starts a new cycle
  // and goes back by its general score; the club file is written once with
  // the whole change, so a failed write never leaves the member out of it.
  files::TakeOutRecord(m_log, gameMode);
  out.newGameMode = files::ClubTable::kWorkingSlot;
  files::PlayerRecord& w = m_log.table[files::ClubTable::kWorkingSlot];
  if (out.cycleComplete) {
    out.top = files::InsertChampion(m_log, w.name, w.cycleScore);
    w.cycleRounds = w.cyclePrizes = w.cyclePenalties = w.cycleDraws = 0;
    w.cycleScore = 0;
  }
  files::InsertRecordByScore(m_log);
  out.writeError = files::WriteClubLog(m_log, m_path);
  return out;
}

std::optional<files::FileError> ClubTournament::Abandon(int gameMode) {
  if (gameMode < 1 || gameMode > files::ClubTable::kMembers) return std::nullopt;
  return files::TakeOutRecord(m_log, gameMode, m_path);
}

}  // namespace quarnel::game
