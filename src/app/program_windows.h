// SPDX-License-Identifier: GPL-3.0-or-later
// The program's windows beyond the game screen, and its sounds, as the game
// session uses them: the account window and its lamp, the World Top Ten's
// sending window, the score and information window, the help page. The
// main window offers them; the session needs nothing else of it.
#pragma once

namespace quarnel::board_view {
class SoundBoard;
}

namespace quarnel::dialogs {
class TFormInfo;
}

namespace quarnel::app {

class ProgramWindows {
 public:
  virtual ~ProgramWindows() = default;

  virtual board_view::SoundBoard& Sounds() = 0;
  // Voice cannot be switched on for the rest of the run (no speech pack).
  virtual bool VoiceLocked() const = 0;
  // Opens the account window; `fromMembers` when the club members window
  // opens it (the only place "Play global rating" can be switched on).
  virtual void OpenAccountWindow(bool fromMembers) = 0;
  // The account icon's lamp and hint follow the account's state.
  virtual void ShowAccountIcon() = 0;
  // The sending window of the World Top Ten for a completed tournament
  // cycle's score (nothing while the World Top Ten is switched off).
  virtual void OpenWorldTopTenSending(int cycleScore) = 0;
  // The score and information window (made on first use).
  virtual dialogs::TFormInfo& InfoWindow() = 0;
  // The help page in the current language.
  virtual void OpenHelp() = 0;
  // The program's window is on the screen.
  virtual bool WindowShown() const = 0;
};

}  // namespace quarnel::app
