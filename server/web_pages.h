// SPDX-License-Identifier: GPL-3.0-or-later
// The club's web pages, written as HTML on a reading worker from the same
// data the program's requests read: the home, the club Top 10, the World
// Top Ten, the tournament with its open tables and a member's page. Every
// text a member wrote goes through web::Escape; a member's e-mail, address,
// keys and password never leave the database here.
#pragma once

#include <cstdint>
#include <string>

#include "server/resources.h"
#include "server/web_request.h"

namespace quarnel::server::web {

// What the pages say of the club itself.
struct Site {
  std::string name;         // --club-name; empty: the words' default
  std::string description;  // --club-description; empty: the words' default
  // The address a player types in the program's options, such as
  // http://127.0.0.1:8080, and the start of its invite links, such as
  // quarnel+http://127.0.0.1:8080 (quarnel:// for a club on HTTPS).
  std::string clubAddress;
  std::string inviteBase;
};

struct Page {
  int status = 200;
  std::string type;  // Content-Type
  std::string body;
};

// The world tournament's list and the World Top Ten lists the pages show.
inline constexpr int kTournamentList = 23;
inline constexpr int kWorldLists[3] = {23, 123, 323};
inline constexpr int kClubMembersList = 323;

// A page that needs the database (home, lists, a member, a photo). `nowMs`
// is the clock of table expiry. A status of 500 when the database failed.
Page RenderPage(Resources& r, const WebAsk& ask, Language language, const Site& site, std::int64_t nowMs);

// The page for an address the club does not have (404).
Page NotFoundPage(const WebAsk& ask, Language language, const Site& site, std::string_view path);

// The stylesheet and robots.txt: the same for everyone.
std::string StyleSheet();
std::string RobotsText();

}  // namespace quarnel::server::web
