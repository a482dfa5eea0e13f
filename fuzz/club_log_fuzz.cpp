// SPDX-License-Identifier: GPL-3.0-or-later
// The club file Quarnel.clb: checked and read the way the program does at
// start-up, from any bytes. A file that checks valid and reads must stay
// valid when the program writes it back, and once written, a second write
// and read changes nothing. A club that reads also takes a game result
// through the table operations.
#include <cstddef>
#include <cstdint>

#include "files/club.h"
#include "files/history_logs.h"
#include "fuzz_input.h"

namespace files = quarnel::files;
using files::ClubLog;
using files::LogCheck;
using files::LogKind;
using quarnel::fuzz::Check;
using quarnel::fuzz::ScratchFile;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const ScratchFile input("input.clb");
  static const ScratchFile output("output.clb");

  const LogCheck check = files::CheckLog(input.Write(data, size), LogKind::Club);
  files::Describe(check);
  auto first = files::ReadClubLog(input.path());
  if (!first) {
    Check(check != LogCheck::Valid || !first.error().what.empty(), "a refused club file has no reason");
    return 0;
  }
  files::StatisticsMarker(*first);

  Check(!files::WriteClubLog(*first, output.path()), "the club file cannot be written");
  if (check == LogCheck::Valid)
    Check(files::CheckLog(output.path(), LogKind::Club) == LogCheck::Valid, "a valid club file turns invalid");
  auto second = files::ReadClubLog(output.path());
  Check(second.ok(), "a club file written by the program is refused");
  Check(!files::WriteClubLog(*second, output.path()), "the club file cannot be written");
  auto third = files::ReadClubLog(output.path());
  Check(third.ok() && *third == *second, "the club changes on a second write and read");

  // A member plays a tournament game and is put back by score.
  ClubLog club = std::move(*second);
  const int slot = 1 + static_cast<int>(size % files::ClubTable::kMembers);
  if (!club.table[slot].IsEmpty()) {
    Check(!files::TakeOutRecord(club, slot, output.path()), "a member cannot be taken out");
    files::PlayerRecord& r = club.table[files::ClubTable::kWorkingSlot];
    r.rating = files::EloUpdate(r.rating, r.computerRating, 1.0);
    files::InsertChampion(club, r.name, r.cycleScore, output.path());
    Check(!files::InsertRecordByScore(club, output.path()).writeError, "a member cannot be put back");
    Check(files::ReadClubLog(output.path()).ok(), "the club file after a game is refused");
  }
  return 0;
}
