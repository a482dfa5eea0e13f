// SPDX-License-Identifier: GPL-3.0-or-later
// What the options dialog asks of the rest of the program. Every option
// takes effect the moment the player changes it, so the dialog tells the
// window that owns the game, the pictures and the sounds right away; it
// knows that window only through this interface. The settings themselves
// have already been changed when a call arrives.
#pragma once

namespace quarnel::dialogs {

class OptionsTarget {
 public:
  virtual ~OptionsTarget() = default;

  // Who moves first in the next single game: 2 the player, 1 the computer.
  virtual void FirstCourseChanged(int firstCourse) = 0;
  // The search depth limit (7, 9, 10 or 11); a single game against the
  // computer uses it from its next search on.
  virtual void LevelChanged(int level) = 0;
  // The colour scheme (0 or 1): the window recolours its buttons, hint and
  // labels, reloads its background and title picture and repaints.
  virtual void ColourSchemeChanged(int scheme) = 0;
  virtual void SoundChanged(bool on) = 0;
  virtual void VoiceChanged(bool on) = 0;
  // Whether the rain is to be heard now: on only while the menu scene is up
  // and the rain is switched on.
  virtual void RainChanged(bool playing) = 0;
  // The computer's thinking time and the search progress bar.
  virtual void ShowTimeChanged(bool on) = 0;
  // The board theme (0..24): the board pictures are reloaded at once; the
  // game screen is laid out again when the dialog closes.
  virtual void BoardThemeChanged(int theme) = 0;
  // The piece set (0..3): the piece pictures are reloaded at once.
  virtual void PieceSetChanged(int set) = 0;
  // The language (0..3), already in force for the words table: the window
  // re-labels its menus, buttons and hints.
  virtual void LanguageChanged(int language) = 0;
};

}  // namespace quarnel::dialogs
