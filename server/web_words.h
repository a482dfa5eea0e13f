// SPDX-License-Identifier: GPL-3.0-or-later
// The words of the club's web pages in the four languages of the program,
// UTF-8, one row per text. The pages name a text by its entry; nothing a
// page shows in words comes from anywhere else.
#pragma once

#include <string_view>

#include "server/web_request.h"

namespace quarnel::server::web {

enum class Word {
  DefaultClubName,
  DefaultDescription,
  NavHome,
  NavTop,
  NavWorld,
  NavTournament,
  LanguageSwitch,
  HowToJoin,
  JoinAddress,
  JoinInvite,
  InviteGame,
  InviteTable,
  Members,
  GamesPlayed,
  GamesToday,
  TablesOpen,
  ClubTop,
  ClubTopNote,
  Place,
  Nick,
  Country,
  City,
  Rating,
  Score,
  Games,
  Sessions,
  WorldTitle,
  WorldWindows,
  WorldAndroid,
  WorldClub,
  NumberOfGames,
  TournamentTitle,
  TotalPlayers,
  OpenTables,
  InviteLink,
  NoTables,
  NobodyYet,
  PlayerTitle,
  PhotoOf,
  NoPhoto,
  MemberSince,
  ClubPlace,
  Wins,
  Losses,
  Draws,
  BestCycle,
  LastResults,
  LastCycle,
  TournamentRating,
  TournamentPlace,
  LastGame,
  WorldEntries,
  AboutMember,
  NoMember,
  NotFoundTitle,
  NotFoundText,
  BackHome,
  Unknown,
  Man,
  Woman,
  FlagOf,
  Count
};

// The text of an entry in a language (never empty).
std::string_view Text(Word word, Language language);

// The language's own name, for the switch.
std::string_view LanguageName(Language language);

}  // namespace quarnel::server::web
