// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/club_members_view.h"

#include "files/text.h"
#include "words/words.h"

namespace quarnel::dialogs {

std::array<MemberButtonView, files::ClubTable::kMembers> ClubMembersView(const files::ClubTable& table) {
  std::array<MemberButtonView, files::ClubTable::kMembers> view;
  // The table counts its slots from 1 and the view from 0, so slot 5 fills view[4].
  for (int slot = 1; slot <= files::ClubTable::kMembers; ++slot) {
    const files::PlayerRecord& record = table[slot];
    MemberButtonView& button = view[static_cast<std::size_t>(slot - 1)];
    if (record.IsEmpty()) {
      // The braces fill caption and enabled in the order the struct declares them; a new field
      // between the two would break both branches.
      button = {words::WordText(kFreeSlotEntry), false};
    } else {
      button = {files::TrimRight(record.name), true};
    }
  }
  return view;
}

}  // namespace quarnel::dialogs
