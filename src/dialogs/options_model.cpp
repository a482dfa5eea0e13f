// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/options_model.h"

#include <cstdlib>
#include <iterator>

#include "board_view/geometry.h"
#include "words/entries.h"
#include "words/words.h"

namespace quarnel::dialogs {

namespace {

// Translates between list positions and stored settings, and carries out the player's changes. A
// setter that can refuse tests the value, and where needed the state from Enabled(), before it
// writes; then it stores the value in the caller's settings and last calls the target, which can
// thus read the new state. The settings and the target are held by pointer and must outlive the
// model.
constexpr int kLevelHintEntry = words::Entry::DepthLabel;
constexpr int kColourSchemes = 2;
constexpr int kPieceSets = 4;
constexpr int kFallbackPieceSet = 1;

}  // namespace

// Any value but 1 shows as item 0, so an odd value in the settings still selects a valid item.
int FirstMoveItemOf(int firstCourse) { return firstCourse == 1 ? 1 : 0; }

int FirstCourseOfItem(int item) { return item == 1 ? 1 : 2; }

int LevelItemOf(int level) {
  for (std::size_t i = 0; i < kOfferedLevels.size(); ++i) {
    if (kOfferedLevels[i] == level) return static_cast<int>(i);
  }
  return -1;
}

// The flag has to be asked first: the master level also stores level 11, which by itself would be
// found as item 3.
int LevelItemOf(const files::Settings& settings) {
  return settings.masterLevel ? kMasterLevelItem : LevelItemOf(settings.level);
}

int MoveTimeItemOf(int seconds) {
  int item = 0;
  for (int choice : files::kMoveSecondsChoices) {
    if (choice == seconds) return item;
    ++item;
  }
  return -1;
}

std::string MoveTimeHint(int seconds) {
  return words::WordText(words::Entry::MoveTimeLabel) + " " + std::to_string(seconds) +
         words::WordText(words::Entry::SecondsShort);
}

// 0 can mean "no such item" because no offered level is 0. The master item, 4, lies just past the
// array and gives 0 too, so ChooseLevelItem handles it before calling here.
int LevelOfItem(int item) {
  if (item < 0 || item >= static_cast<int>(kOfferedLevels.size())) return 0;
  return kOfferedLevels[static_cast<std::size_t>(item)];
}

// Counts in halves to stay with whole numbers: level 10 gives 9 halves, so 4 and a remainder,
// "4.5". The sign is written separately because -1 / 2 is 0 and would lose it: level 0 gives
// "-0.5".
std::string DepthText(int level, std::string_view decimalSeparator) {
  const int twice = level - 1;
  std::string text = twice < 0 ? "-" : "";
  text += std::to_string(std::abs(twice) / 2);
  if (std::abs(twice) % 2 != 0) {
    text += decimalSeparator;
    text += '5';
  }
  return text;
}

std::string LevelHint(int level, std::string_view decimalSeparator) {
  return words::WordText(kLevelHintEntry) + DepthText(level, decimalSeparator);
}

bool Is3DTheme(int theme) { return theme >= board_view::kFirst3DTheme && theme < board_view::kThemeCount; }

bool PieceSetOffered(int set, int theme) {
  if (set < 0 || set >= kPieceSets) return false;
  return !Is3DTheme(theme) || (set != 0 && set != 3);
}

int FontCharset(int language) {
  return words::EffectiveLanguage(language) == words::LanguageRussian ? kCyrillicCharset : kEastEuropeCharset;
}

// Worked out afresh on each call from the context and the settings, so the move time opens as soon
// as the master level is chosen and the piece sets follow the board theme.
OptionsEnabled OptionsModel::Enabled() const {
  OptionsEnabled enabled;
  enabled.firstMove = !m_context.gameShown;
  enabled.colourScheme = !m_context.gameShown;
  enabled.diagonal = !m_context.gameShown;
  enabled.voice = m_context.voiceAvailable;
  enabled.moveTime = m_settings->masterLevel;
  for (int set = 0; set < kPieceSets; ++set) {
    enabled.pieceSets[static_cast<std::size_t>(set)] = PieceSetOffered(set, m_settings->boardTheme);
  }
  return enabled;
}

bool OptionsModel::ChooseFirstMoveItem(int item) {
  if (!Enabled().firstMove || (item != 0 && item != 1)) return false;
  m_settings->firstCourse = FirstCourseOfItem(item);
  m_target->FirstCourseChanged(m_settings->firstCourse);
  return true;
}

bool OptionsModel::ChooseLevelItem(int item) {
  const bool master = item == kMasterLevelItem;
  // Item 3 and the master item both store level 11; only masterLevel tells them apart, so it is
  // written on every choice and cleared by a classic level.
  const int level = master ? kOfferedLevels.back() : LevelOfItem(item);
  if (level == 0) return false;
  m_settings->level = level;
  m_settings->masterLevel = master;
  m_target->LevelChanged(level);
  return true;
}

bool OptionsModel::ChooseMoveTimeItem(int item) {
  constexpr int kChoices = static_cast<int>(std::size(files::kMoveSecondsChoices));
  if (!Enabled().moveTime || item < 0 || item >= kChoices) return false;
  m_settings->moveSeconds = files::kMoveSecondsChoices[item];
  // The target has no call of its own for the move time, so the change is announced as a level
  // change with the level as it was.
  m_target->LevelChanged(m_settings->level);
  return true;
}

// Only stores the setting; the target is not told.
bool OptionsModel::SetDiagonal(bool on) {
  if (!Enabled().diagonal) return false;
  m_settings->diagonal = on;
  return true;
}

bool OptionsModel::ChooseColourScheme(int scheme) {
  if (!Enabled().colourScheme || scheme < 0 || scheme >= kColourSchemes) return false;
  m_settings->colourTheme = scheme;
  m_target->ColourSchemeChanged(scheme);
  return true;
}

bool OptionsModel::SetSound(bool on) {
  m_settings->sound = on;
  m_target->SoundChanged(on);
  return true;
}

bool OptionsModel::SetVoice(bool on) {
  if (!Enabled().voice) return false;
  m_settings->voice = on;
  m_target->VoiceChanged(on);
  return true;
}

bool OptionsModel::SetRain(bool on) {
  m_settings->rain = on;
  // The player's wish is stored as given, but the target hears whether rain plays now: switched on
  // outside the menu scene, the setting becomes true and the call carries false.
  m_target->RainChanged(on && m_context.menuSceneUp);
  return true;
}

bool OptionsModel::SetShowTime(bool on) {
  m_settings->showTime = on;
  m_target->ShowTimeChanged(on);
  return true;
}

// The theme must be stored before the piece set is looked at, because ChoosePieceSet tests against
// the stored theme. Going to a 3D theme with set 3 gives the target BoardThemeChanged and then
// PieceSetChanged(1); with set 2 only the first call is made.
bool OptionsModel::ChooseBoardTheme(int theme) {
  if (theme < 0 || theme >= board_view::kThemeCount) return false;
  m_settings->boardTheme = theme;
  m_target->BoardThemeChanged(theme);
  // The board is loaded first, then the pieces that fit it.
  if (!PieceSetOffered(m_settings->pieceSet, theme)) ChoosePieceSet(kFallbackPieceSet);
  return true;
}

bool OptionsModel::ChoosePieceSet(int set) {
  if (!PieceSetOffered(set, m_settings->boardTheme)) return false;
  m_settings->pieceSet = set;
  m_target->PieceSetChanged(set);
  return true;
}

bool OptionsModel::ChooseLanguage(int language) {
  if (language < 0 || language >= words::LanguageCount) return false;
  m_settings->language = language;
  words::ProgramWords().SetLanguage(language);
  m_target->LanguageChanged(language);
  return true;
}

}  // namespace quarnel::dialogs
