// SPDX-License-Identifier: GPL-3.0-or-later
// Invite links as the program uses them: the link to a game at the club in
// use, the club a link names, and why a link was refused in the player's
// words.
#pragma once

#include <QString>
#include <QUrl>
#include <optional>

#include "club_wire/club_address.h"
#include "club_wire/invite_link.h"

namespace quarnel::app {

class ClubSession;

// The link to the game with `code` (sixteen digits) at the club whose
// address is `club`: quarnel:// for a club reached over HTTPS,
// quarnel+http:// for plain HTTP; nothing for a club a link cannot name.
std::optional<club::InviteLink> InviteLinkAt(const QUrl& club, const QString& code);

// The club a link leads to.
club::ClubAddress LinkClub(const club::InviteLink& link);
// The club at a service address ("http://127.0.0.1:8080/"), as a link would name it.
std::optional<club::ClubAddress> ClubAt(const QUrl& service);

// Makes the club a link leads to the player's club, once the player agreed,
// as the options would: every club window, the statistics, the echo and the
// relay follow, and the account logs out of the old club. The one place
// where a link changes the club; false, with nothing changed, while the
// club cannot be changed (a game for the global rating under way).
bool UseClubOfLink(ClubSession& session, const club::ClubAddress& address);

// The words entry that says why a link was refused.
int InviteFaultEntry(club::InviteFault fault);

}  // namespace quarnel::app
