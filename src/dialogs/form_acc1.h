// SPDX-License-Identifier: GPL-3.0-or-later
// The account window of the club: create an account, log in and out, keep
// the login for the next start ("My account"), the member's game record
// ("My results"), the club's best rated players ("Top 10"), the member's
// personal information and photo ("About me") and the chairman's page.
// Everything it shows and changes belongs to the program's one
// club::Account; the window is made anew for each opening.
#pragma once

#include <QByteArray>
#include <QPixmap>
#include <QString>
#include <array>
#include <functional>
#include <string>

#include "club/account.h"
#include "dialogs/program_dialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMouseEvent;
class QTabWidget;
class QTableWidget;

namespace quarnel::board_view {
class AnimatedPicture;
class StyledButton;
}  // namespace quarnel::board_view

namespace quarnel::dialogs {

// The colour of a field's lamp for its check: 1 red, 2 yellow, 3 green.
enum class Lamp { Red = 1, Yellow = 2, Green = 3 };

// A member's photo, or the silhouette of the member's sex ("W" a woman)
// when there is none.
QPixmap PhotoOrSilhouette(const QByteArray& jpeg, const std::string& sex);

// A page of personal information: the photo in its frame and the fourteen
// fields, each a row with its picture, 31 pixels high from 40 pixels down.
// A press on a row's reacting part (260 to 700 pixels from the left) is
// reported with the row's index in the field order.
class InfoSheet : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kRowTop = 40;
  static constexpr int kRowHeight = 31;
  static constexpr int kRowLeft = 260;
  static constexpr int kRowRight = 700;

  explicit InfoSheet(QWidget* parent = nullptr);
  void Show(const club::TInfo14& info, const QByteArray& photo, const std::string& sex);
  // The row under `point`, or -1.
  static int RowAt(QPoint point);

  QLabel* Photo = nullptr;
  std::array<QLabel*, club::kInfoFields> Pictures{};
  std::array<QLabel*, club::kInfoFields> Texts{};

 signals:
  void RowPressed(int row);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
};

class TFAcc1 : public ProgramDialog {
  Q_OBJECT
 public:
  // `fromMembers`: opened from the club members window, where the player may
  // switch on "Play global rating".
  TFAcc1(club::Account& account, bool fromMembers, QWidget* parent = nullptr);

  // Names the club in the caption when its directory gave it a name (the
  // heading keeps the club's own words); empty leaves the caption as it is.
  void SetClubName(const QString& name);
  // Reads what the window shows from the service, then shows it modally.
  void Open();
  // Fills the controls from the account (after every operation).
  void Redraw();

  // The field lamps as shown (tests).
  Lamp NickLamp() const { return m_lamps[0]; }
  Lamp PasswordLamp() const { return m_lamps[1]; }
  Lamp CityLamp() const { return m_lamps[2]; }
  Lamp EMailLamp() const { return m_lamps[3]; }

  // A request of the account is under way: the window waits for it.
  bool Waiting() const { return m_account.Busy(); }

  QLabel* LabelHeading = nullptr;  // the club's name
  QTabWidget* PageControl1 = nullptr;
  QWidget* TabSheet1 = nullptr;
  QWidget* TabSheet2 = nullptr;
  QWidget* TabSheet3 = nullptr;
  InfoSheet* TabSheet5 = nullptr;
  InfoSheet* TabSheet6 = nullptr;
  // "My account".
  QLabel* Label1 = nullptr;  // "Your account information"
  QLabel* LabelMembers = nullptr;
  QLineEdit* Edit1 = nullptr;                        // nick
  QLineEdit* Edit2 = nullptr;                        // password
  QLineEdit* Edit3 = nullptr;                        // the country's compact form, read-only
  QLineEdit* Edit4 = nullptr;                        // city
  QLineEdit* Edit5 = nullptr;                        // e-mail
  QLineEdit* Edit6 = nullptr;                        // registration date, read-only
  std::array<QLabel*, 4> Lamps{};                    // nick, password, city, e-mail
  QComboBox* ComboBox1 = nullptr;                    // continent
  QComboBox* ComboBox2 = nullptr;                    // country
  QComboBox* ComboBox3 = nullptr;                    // sex
  QCheckBox* CheckBox1 = nullptr;                    // "Hide password"
  QCheckBox* CheckBox2 = nullptr;                    // "Play global rating"
  board_view::AnimatedPicture* ImageStar = nullptr;  // the state's star
  board_view::StyledButton* Button1 = nullptr;       // "Create an account"
  board_view::StyledButton* Button2 = nullptr;       // "Login to account" / "Sign out"
  board_view::StyledButton* Button3 = nullptr;       // "Save"
  board_view::StyledButton* Button4 = nullptr;       // "Delete"
  // "My results".
  QTableWidget* StringGrid1 = nullptr;
  QLabel* LabelTotals = nullptr;
  board_view::StyledButton* ButtonRef2 = nullptr;
  // "Top 10".
  QTableWidget* StringGrid2 = nullptr;
  board_view::StyledButton* ButtonRef3 = nullptr;
  // "About me".
  board_view::StyledButton* ButtonAva1 = nullptr;  // "Refresh": the personal information window
  // "The chairman".
  QLabel* LabelChairman = nullptr;    // "The chairman"
  QLabel* LabelChairmanOf = nullptr;  // the club and the game he chairs
  board_view::StyledButton* ButtonOk = nullptr;

 private:
  void BuildAccountTab();
  void BuildResultsTab();
  void BuildTop10Tab();
  void BuildInfoTabs();
  void EnableControls();
  void FieldsChanged();
  void ContinentChosen(int index);
  void CountryChosen(int index);
  void CreateAccount();
  void LoginOrOut();
  void SaveLogin();
  void DeleteLogin();
  void DrawResults();
  void DrawTop10();
  void DrawInfo();
  void ChairmanRowPressed(int row);
  void OpenPersonalInformation();

  club::Account& m_account;
  bool m_fromMembers;
  bool m_filling = false;
  std::array<Lamp, 4> m_lamps{Lamp::Red, Lamp::Red, Lamp::Red, Lamp::Red};
};

// The short date of today as the system's locale writes it, limited to the
// characters a registration date may hold.
QString TodayShortDate();

}  // namespace quarnel::dialogs
