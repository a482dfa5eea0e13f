// SPDX-License-Identifier: GPL-3.0-or-later
// The decisions of the options dialog without the window: how each setting
// maps to a list position and back, which controls the player may use now,
// and what each change does to the settings and to the rest of the program.
// Plain C++, so every rule is tested without widgets.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "dialogs/options_target.h"
#include "files/settings.h"

namespace quarnel::dialogs {

// Font character sets of the two script families the program writes in.
inline constexpr int kCyrillicCharset = 204;
inline constexpr int kEastEuropeCharset = 238;

// The classic levels the dialog offers, in list order; the master level,
// the timed search, follows them as item kMasterLevelItem.
inline constexpr std::array<int, 4> kOfferedLevels = {7, 9, 10, 11};
inline constexpr int kMasterLevelItem = 4;

// What the caller knows when it opens the dialog.
struct OptionsContext {
  // A game is shown: the first move, the colour scheme and the diagonal
  // switch cannot be changed now.
  bool gameShown = false;
  // The menu scene is up: only then does the rain play.
  bool menuSceneUp = false;
  // The speech pack was found at start-up; without it the voice stays off.
  bool voiceAvailable = true;
};

// Which controls accept changes now.
struct OptionsEnabled {
  bool firstMove = true;
  bool colourScheme = true;
  bool diagonal = true;
  bool voice = true;
  std::array<bool, 4> pieceSets{true, true, true, true};
  bool moveTime = false;  // only the master level thinks by the clock
};

// First-move list: item 0 "You" is the setting 2, item 1 "The contender"
// the setting 1.
int FirstMoveItemOf(int firstCourse);
int FirstCourseOfItem(int item);
// Level list: 7, 9, 10, 11 are items 0..3; a level the list does not offer
// (a hand-written settings file) has no item, -1.
int LevelItemOf(int level);
// The item of the settings' level: the master level's while it is chosen.
int LevelItemOf(const files::Settings& settings);
// Time-per-move list: the seconds of files::kMoveSecondsChoices in order.
int MoveTimeItemOf(int seconds);
// The time per move's hint: its label and the seconds, in the current language.
std::string MoveTimeHint(int seconds);
// The level of item 0..3; 0 for any other item.
int LevelOfItem(int item);
// (level - 1) / 2 as the level hint writes it: a whole number without
// fraction, a half with `decimalSeparator` ("4.5" or "4,5").
std::string DepthText(int level, std::string_view decimalSeparator);
// The level list's hint: "Depth: " and the depth, in the current language.
std::string LevelHint(int level, std::string_view decimalSeparator);
// Whether board theme `theme` is drawn in perspective.
bool Is3DTheme(int theme);
// Whether piece set `set` may be chosen with board theme `theme`: the flat
// "White and red" set and the second dark blue set are for flat boards only.
bool PieceSetOffered(int set, int theme);
// The font character set for a language: Cyrillic for Russian, East
// European for the three others.
int FontCharset(int language);

// The dialog's state between the controls and the program. It changes the
// settings it is given (owned by the main window) and tells the target at
// once. A change the player could not make with the controls as enabled
// (a disabled list, a piece set not offered on a 3D board, a value outside
// a list) is refused: nothing changes and the call returns false.
class OptionsModel {
 public:
  OptionsModel(files::Settings& settings, OptionsTarget& target) : m_settings(&settings), m_target(&target) {}

  void SetContext(const OptionsContext& context) { m_context = context; }
  const OptionsContext& Context() const { return m_context; }
  const files::Settings& Values() const { return *m_settings; }
  OptionsEnabled Enabled() const;

  bool ChooseFirstMoveItem(int item);
  // Items 0..3 the classic levels, kMasterLevelItem the master level (which
  // leaves the strongest classic level in the settings for older copies).
  bool ChooseLevelItem(int item);
  bool ChooseMoveTimeItem(int item);
  bool SetDiagonal(bool on);
  bool ChooseColourScheme(int scheme);
  bool SetSound(bool on);
  bool SetVoice(bool on);
  bool SetRain(bool on);
  bool SetShowTime(bool on);
  // A 3D theme after a piece set that is not offered on it brings set 1,
  // loaded as if the player had chosen it.
  bool ChooseBoardTheme(int theme);
  bool ChoosePieceSet(int set);
  // Puts the program's words into the new language before the target hears
  // of it, so that everything re-labelled afterwards is in that language.
  bool ChooseLanguage(int language);

 private:
  files::Settings* m_settings;
  OptionsTarget* m_target;
  OptionsContext m_context;
};

}  // namespace quarnel::dialogs
