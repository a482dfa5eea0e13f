// SPDX-License-Identifier: GPL-3.0-or-later
// What the club members window shows for the five local slots, without the
// window: a member's name on an enabled button, or "Freey" on a disabled one.
// The slot's "?" button follows its slot button.
#pragma once

#include <array>
#include <string>

#include "files/club.h"
#include "words/entries.h"

namespace quarnel::dialogs {

inline constexpr int kFreeSlotEntry = words::Entry::FreeSlot;  // "Freey"

struct MemberButtonView {
  std::string caption;
  bool enabled = false;
  friend bool operator==(const MemberButtonView&, const MemberButtonView&) = default;
};

// Slots 1 to 5 of the table, index 0 for slot 1. Names are shown without
// their trailing blanks; free slots in the current language.
std::array<MemberButtonView, files::ClubTable::kMembers> ClubMembersView(const files::ClubTable& table);

}  // namespace quarnel::dialogs
