// SPDX-License-Identifier: GPL-3.0-or-later
// The club members window: the player picks who plays the next tournament
// game against the computer - one of the five members, each behind a
// password, or a new player - or looks at a member's score sheet. The
// window closes once the welcome dialog confirms a start, or on Cancel.
// While the player is logged in to the club, slot 5 is the account's: it
// starts a game for the global rating, and its "?" shows the account's
// club record.
#pragma once

#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "dialogs/program_dialog.h"

namespace quarnel::board_view {
class StyledButton;
}

namespace quarnel::game {
class ClubTournament;
}

namespace quarnel::dialogs {

class TFormInfo;
class TFormPw;

class TFormTable : public ProgramDialog {
  Q_OBJECT
 public:
  // The club, the welcome dialog and the information window belong to the
  // main window and outlive this one.
  TFormTable(game::ClubTournament& club, TFormPw& welcome, TFormInfo& info, QWidget* parent = nullptr);

  // The club game's mode, returned by Choose when slot 5 of a logged-in
  // player starts a game for the global rating.
  static constexpr int kClubRatedMode = 10;

  // The logged-in account's nick, or nothing while logged out.
  using AccountSource = std::function<std::optional<std::string>()>;
  void SetAccountSource(AccountSource source) { m_account = std::move(source); }
  // Slot 5 while logged in: opens the account window in its club members
  // form and tells whether the rated game is to start.
  void SetClubGameStarter(std::function<bool()> start) { m_startClubGame = std::move(start); }
  // "?" of slot 5 while logged in: reads the account's game record into the
  // club's slot 10 and tells `done` whether it was read. The window waits
  // for the answer with its buttons disabled.
  using RecordReader = std::function<void(std::function<void(bool read)> done)>;
  void SetClubRecordReader(RecordReader read) { m_readClubRecord = std::move(read); }
  // The "?" of slot 5 waits for the club's answer.
  bool Waiting() const { return m_waiting; }
  // How a failure is told; the message window by default.
  void SetMessageWindow(std::function<void(const QString&)> show) { m_showMessage = std::move(show); }
  // The nick slot 5 shows, or nothing when it is the local fifth member's.
  std::optional<std::string> AccountNick() const;

  // Shows the window modally. The game mode of a confirmed start (1-5 a
  // member, 6 a new player, 10 the club-rated game), or nothing when no game
  // starts.
  std::optional<int> Choose();
  // The mode of the last slot or "New player" pressed, confirmed or not.
  int GameMode() const { return m_gameMode; }

  // Slot buttons of slots 1-5, their "?" buttons, "New player", "Cancel".
  board_view::StyledButton* CButton1 = nullptr;
  board_view::StyledButton* CButton2 = nullptr;
  board_view::StyledButton* CButton3 = nullptr;
  board_view::StyledButton* CButton4 = nullptr;
  board_view::StyledButton* CButton5 = nullptr;
  board_view::StyledButton* CButtonA = nullptr;
  board_view::StyledButton* CButtonB = nullptr;
  board_view::StyledButton* CButtonC = nullptr;
  board_view::StyledButton* CButtonD = nullptr;
  board_view::StyledButton* CButtonE = nullptr;
  board_view::StyledButton* CButtonX = nullptr;
  board_view::StyledButton* CButtonY = nullptr;

  // The same buttons by slot (index 0 for slot 1).
  std::array<board_view::StyledButton*, 5> SlotButtons() const {
    return {CButton1, CButton2, CButton3, CButton4, CButton5};
  }
  std::array<board_view::StyledButton*, 5> InfoButtons() const {
    return {CButtonA, CButtonB, CButtonC, CButtonD, CButtonE};
  }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Refresh();
  void StartWith(int gameMode);
  void ShowScore(int slot);
  void SlotPressed(int slot);
  void InfoPressed(int slot);

  game::ClubTournament& m_club;
  TFormPw& m_welcome;
  TFormInfo& m_info;
  int m_gameMode = 0;
  std::optional<int> m_chosen;
  AccountSource m_account;
  std::function<bool()> m_startClubGame;
  RecordReader m_readClubRecord;
  bool m_waiting = false;
  std::function<void(const QString&)> m_showMessage;
};

}  // namespace quarnel::dialogs
