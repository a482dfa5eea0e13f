// The welcome dialog for a tournament against the computer: a member of the
// club gives their password, a new player gives a name and the password
// twice. On Ok the input is checked; a refusal is shown in the status line
// and the dialog stays open with the faulty field focused. A confirmed start
// leaves the names for the game here and, for a new player, the new record
// in the club's working slot.
#pragma once

#include <QString>
#include <string>

#include "dialogs/program_dialog.h"
#include "dialogs/welcome_checks.h"

class QLabel;
class QLineEdit;

namespace quarnel::board_view {
class AnimatedPicture;
class StyledButton;
}  // namespace quarnel::board_view

namespace quarnel::game {
class ClubTournament;
}

namespace quarnel::dialogs {

class TFormPw : public ProgramDialog {
  Q_OBJECT
 public:
  // The club must outlive the dialog.
  explicit TFormPw(game::ClubTournament& club, QWidget* parent = nullptr);

  // Shows the dialog modally for tournament mode `gameMode` (1-5 a member,
  // 6 a new player) and tells whether the game may start.
  bool AskTournament(int gameMode);

  void SetGameMode(int gameMode) { m_gameMode = gameMode; }
  int GameMode() const { return m_gameMode; }
  bool StartConfirmed() const { return m_startConfirmed; }
  // The sides' names of the confirmed game.
  const std::string& OwnName() const { return m_ownName; }
  const std::string& OpponentName() const { return m_opponentName; }
  // The name last typed here, kept in the settings between runs.
  void SetLastPlayerName(const std::string& name) { m_lastPlayerName = name; }
  const std::string& LastPlayerName() const { return m_lastPlayerName; }

  QLabel* Label1 = nullptr;                      // "Enter your name:"
  QLabel* Label2 = nullptr;                      // "Enter your password:"
  QLabel* Label3 = nullptr;                      // "And still time for check..."
  QLabel* Label4 = nullptr;                      // status line
  QLineEdit* Edit1 = nullptr;                    // name
  QLineEdit* Edit2 = nullptr;                    // password
  QLineEdit* Edit3 = nullptr;                    // password again
  board_view::StyledButton* CButton1 = nullptr;  // "Ok"
  board_view::StyledButton* CButton2 = nullptr;  // "Cancel"
  board_view::AnimatedPicture* RxGIFAn1 = nullptr;

 public slots:
  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void prepareTournament();
  void ok();
  void refuse(const WelcomeVerdict& verdict);

  game::ClubTournament& m_club;
  int m_gameMode = 6;
  bool m_startConfirmed = false;
  std::string m_ownName;
  std::string m_opponentName;
  std::string m_lastPlayerName;
};

}  // namespace quarnel::dialogs
