// The club members window: the player picks who plays the next tournament
// game against the computer - one of the five members, each behind a
// password, or a new player - or looks at a member's score sheet. The
// window closes once the welcome dialog confirms a start, or on Cancel.
#pragma once

#include <array>
#include <optional>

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

  // Shows the window modally. The game mode of a confirmed start (1-5 a
  // member, 6 a new player), or nothing when no game starts.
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
  void refresh();
  void startWith(int gameMode);
  void showScore(int slot);

  game::ClubTournament& m_club;
  TFormPw& m_welcome;
  TFormInfo& m_info;
  int m_gameMode = 0;
  std::optional<int> m_chosen;
};

}  // namespace quarnel::dialogs
