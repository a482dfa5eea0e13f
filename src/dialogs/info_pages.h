// SPDX-License-Identifier: GPL-3.0-or-later
// The three pages of the score and information window without the window:
// the champions, the history of network games and a player's score sheet.
// For each page this gives the captions, the place of every control and
// every text of the table with its position, so the window only measures,
// paints and places. Positions are those of the shadow pass; the main pass
// draws everything one pixel further right and down.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "board_view/color_scheme.h"
#include "files/club.h"
#include "files/history_logs.h"

namespace quarnel::dialogs {

enum class InfoPage { Champions = 1, NetworkGames = 2, ScoreSheet = 3 };

// The table picture and the column where right-aligned values end.
inline constexpr int kInfoTableWidth = 450;
inline constexpr int kInfoTableHeight = 250;
inline constexpr int kInfoRightEdge = 445;
inline constexpr int kInfoLines = 10;
inline constexpr int kInfoClientWidth = 460;

// One text of the table: drawn from x rightwards, or, when right-aligned,
// ending at x. y is the top of the text.
struct InfoText {
  int line = 1;  // 1 to 10, which sets the colour of the main pass
  int x = 0;
  int y = 0;
  std::string text;
  bool alignRight = false;
  friend bool operator==(const InfoText&, const InfoText&) = default;
};

// How the page's animation moves.
enum class InfoAnimation { RunAndStop, Still, Running };

struct InfoPageLayout {
  InfoPage page = InfoPage::Champions;
  std::string caption;  // the window's caption
  std::string title1;   // NuvLabel1
  std::string title2;   // NuvLabel2; empty: not shown
  int titleSize = 30;   // font size in points
  int title1Top = 40;
  int title2Top = 0;
  int titleWidth = 320;
  std::string animation;
  int animationLeft = 0;
  int animationTop = 5;
  InfoAnimation animationMode = InfoAnimation::Running;
  int animationFrame = 0;  // stop frame (RunAndStop) or the frame shown (Still)
  int tableTop = 0;
  int buttonTop = 0;
  int clientHeight = 0;
  int textSize = 12;            // font size in points of the table, bold
  std::vector<int> separators;  // x of the vertical separator lines
  std::vector<InfoText> texts;  // every text of the table, line by line
};

// What the pages show: the club (Top 10 and player records), the network
// history and, for the club account, its nick.
struct InfoSources {
  const files::ClubLog* club = nullptr;
  const files::NetLog* net = nullptr;
  std::string clubNick;
};

// The player shown on page 3 for the club account.
inline constexpr int kClubAccountPlayer = files::ClubTable::kClubGameSlot;

// The page as it is shown; `scorePlayer` is the game mode whose record page 3
// shows (10 the club account). A missing source, or a slot that holds no
// player, leaves the values out and keeps the labels.
InfoPageLayout BuildInfoPage(InfoPage page, int scorePlayer, const InfoSources& sources);

// The player's name font on page 3 by the name's length (trailing blanks
// removed): size 24 at top 16, more than 7 characters 20 at 21, more than 10
// 16 at 25, more than 13 14 at 27, more than 16 12 at 28.
struct NameFont {
  int size = 24;
  int top = 16;
  friend bool operator==(const NameFont&, const NameFont&) = default;
};
NameFont PlayerNameFont(std::string_view name);

// Colours of the two passes of the table text: the shadow, and line j (1 to
// 10) of the main pass, which fades down the table. Scheme 1 swaps the blue
// and red.
board_view::Rgb InfoShadowColor(int scheme);
board_view::Rgb InfoLineColor(int scheme, int line);

}  // namespace quarnel::dialogs
