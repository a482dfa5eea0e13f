// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/info_pages.h"

#include "files/text.h"
#include "words/entries.h"
#include "words/words.h"

namespace quarnel::dialogs {

namespace {

// Turns the club and network records into one page of positioned texts and fixed control places,
// without touching any window. BuildInfoPage starts from a default layout and hands it to one
// builder, which sets the page's own measures and then adds the texts line by line, labels from
// the left and values ending at kInfoRightEdge. The records are only read, through pointers that
// may be null, and nothing is kept between calls.
constexpr int kLineHeight = 25;

// Blanks removed on both sides: values are drawn right-aligned, so the
// padding of their stored texts would only shift nothing.
std::string Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return files::TrimRight(text);
}

void ChampionsPage(InfoPageLayout& p, const InfoSources& sources) {
  p.caption = words::WordText(words::Entry::MenuChampions);
  p.title1 = words::WordText(words::Entry::MenuChampions);
  p.titleSize = 30;
  p.title1Top = 40;
  p.titleWidth = 320;
  p.animation = "GSafeMBg";
  p.animationLeft = 330;
  p.animationMode = InfoAnimation::RunAndStop;
  p.animationFrame = 10;
  p.tableTop = 140;
  p.buttonTop = 405;
  p.clientHeight = 450;
  p.separators = {360};
  // The place number is added before the source and the entry are tested, so a short or absent
  // list still shows 1. to 10. down the left side.
  for (int j = 1; j <= kInfoLines; ++j) {
    const int y = kLineHeight * j - 23;
    p.texts.push_back({j, 5, y, std::to_string(j) + ".", false});
    if (!sources.club) continue;
    const files::ChampionEntry& entry = sources.club->champions[j];
    // A free place holds the file's "#" filler, which is not a champion.
    if (entry.IsFree()) continue;
    p.texts.push_back({j, 35, y, entry.name, false});
    p.texts.push_back({j, kInfoRightEdge, y, Trimmed(entry.scoreText), true});
  }
}

void NetworkGamesPage(InfoPageLayout& p, const InfoSources& sources) {
  p.caption = words::WordText(words::Entry::MenuNetworkHistory);
  p.title1 = words::WordText(words::Entry::MenuHistory);
  p.title2 = words::WordText(words::Entry::MenuOfNetworkGames);
  p.titleSize = 28;
  p.title1Top = 20;
  p.title2Top = 90;
  p.titleWidth = 350;
  p.animation = "GRose";
  p.animationLeft = 360;
  p.animationMode = InfoAnimation::Still;
  p.animationFrame = 10;
  p.tableTop = 170;
  p.buttonTop = 435;
  p.clientHeight = 480;
  p.textSize = 10;
  p.separators = {90, 360};
  // Leaves before the loop because this page has no fixed labels: without a history the table has
  // no texts, while the titles and places set above stay.
  if (!sources.net) return;
  for (int j = 1; j <= kInfoLines; ++j) {
    const files::NetEntry& entry = sources.net->entries[static_cast<std::size_t>(j - 1)];
    // Games not played yet leave their line of the grid empty.
    if (entry.IsFree() || entry.date.starts_with('#')) continue;
    const int y = kLineHeight * j - 21;
    p.texts.push_back({j, 5, y, entry.date, false});
    // The first name loses its trailing blanks so that the slash follows it directly: blanks after
    // the second name would not show.
    p.texts.push_back({j, 95, y, files::TrimRight(entry.firstName) + " / " + entry.secondName, false});
    p.texts.push_back(
        {j, kInfoRightEdge, y, std::to_string(entry.firstWins) + ":" + std::to_string(entry.secondWins), true});
  }
}

void ScoreSheetPage(InfoPageLayout& p, int scorePlayer, const InfoSources& sources) {
  const bool clubAccount = scorePlayer == kClubAccountPlayer;
  // Guards the index into the table. The club account's number is kClubGameSlot itself, so it
  // passes too and its values come from that slot.
  const bool validSlot = scorePlayer >= 1 && scorePlayer <= files::ClubTable::kClubGameSlot;
  const files::PlayerRecord* record = sources.club && validSlot ? &sources.club->table[scorePlayer] : nullptr;
  if (record && record->IsEmpty()) record = nullptr;

  std::string name;
  if (clubAccount) {
    name = sources.clubNick;
  } else if (record) {
    name = files::TrimRight(record->name);
  }
  p.caption = words::WordText(words::Entry::PlayerInformation) + name;
  p.title1 = name;
  // A club nick keeps the default 24 at 16 whatever its length; only a player's name shrinks as it
  // grows.
  const NameFont font = clubAccount ? NameFont{} : PlayerNameFont(name);
  p.titleSize = font.size;
  p.title1Top = font.top;
  p.titleWidth = 335;
  p.animation = "GInfo";
  p.animationLeft = 345;
  p.animationMode = InfoAnimation::Running;
  p.tableTop = 80;
  p.buttonTop = 350;
  p.clientHeight = 390;
  p.separators = {360};

  std::vector<int> values;
  if (record) {
    values = {record->totalRounds,  record->prizes,      record->penalties,   record->draws,
              record->generalScore, record->cycleRounds, record->cyclePrizes, record->cyclePenalties,
              record->cycleDraws,   record->cycleScore};
  }
  for (int j = 1; j <= kInfoLines; ++j) {
    const int y = kLineHeight * j - 23;
    p.texts.push_back({j, 5, y, words::WordText(words::Entry::PlayerInformation + j), false});
    if (!values.empty()) {
      p.texts.push_back({j, kInfoRightEdge, y, std::to_string(values[static_cast<std::size_t>(j - 1)]), true});
    }
  }
}

}  // namespace

InfoPageLayout BuildInfoPage(InfoPage page, int scorePlayer, const InfoSources& sources) {
  InfoPageLayout p;
  p.page = page;
  switch (page) {
    case InfoPage::Champions:
      ChampionsPage(p, sources);
      break;
    case InfoPage::NetworkGames:
      NetworkGamesPage(p, sources);
      break;
    case InfoPage::ScoreSheet:
      ScoreSheetPage(p, scorePlayer, sources);
      break;
  }
  return p;
}

// The limits are tested from the longest down and the first that fits wins: 14 characters fail the
// test for 16, pass the one for 13 and give 14 at 27.
NameFont PlayerNameFont(std::string_view name) {
  const std::size_t length = files::CharCount(files::TrimRight(name));
  if (length > 16) return {12, 28};
  if (length > 13) return {14, 27};
  if (length > 10) return {16, 25};
  if (length > 7) return {20, 21};
  return {24, 16};
}

board_view::Rgb InfoShadowColor(int scheme) {
  return scheme == 1 ? board_view::Rgb{250, 0, 0} : board_view::Rgb{0, 0, 250};
}

board_view::Rgb InfoLineColor(int scheme, int line) {
  const auto fade = [line](int start) { return static_cast<std::uint8_t>(start - 5 * line); };
  if (scheme == 1) return {fade(255), fade(100), fade(100)};
  return {fade(100), fade(100), fade(255)};
}

}  // namespace quarnel::dialogs
