// SPDX-License-Identifier: GPL-3.0-or-later
// The personal information window: the member's fourteen fields of
// personal information and the photo. "Update info" sends the fields,
// "Refresh photo" sends the photo chosen by a click on the picture. Made
// anew for every opening from the account window; everything it sends and
// keeps belongs to the program's one club::Account.
#pragma once

#include <QString>
#include <array>
#include <functional>

#include "club/account.h"
#include "dialogs/program_dialog.h"

class QLabel;
class QLineEdit;

namespace quarnel::board_view {
class StyledButton;
}

namespace quarnel::dialogs {

class TFAcc2 : public ProgramDialog {
  Q_OBJECT
 public:
  // Asks the player for a picture file; an empty text when none was chosen.
  using PhotoChooser = std::function<QString(QWidget* parent)>;
  // Replaces the picture file dialog (tests); an empty chooser restores it.
  static void SetPhotoChooser(PhotoChooser chooser);

  explicit TFAcc2(club::Account& account, QWidget* parent = nullptr);

  // Fills the boxes from the member's information and shows the window modally.
  void Open();
  // The boxes as they stand, in the field order.
  club::TInfo14 Typed() const;

  // One box per field in the field order, named after its field ("Name1" ...).
  std::array<QLineEdit*, club::kInfoFields> Edits{};
  std::array<QLabel*, club::kInfoFields> Pictures{};
  QLabel* LabelNote = nullptr;                       // "This information may be visible to other club members."
  QLabel* Image1 = nullptr;                          // the photo; a click chooses another
  board_view::StyledButton* ButtonOkI = nullptr;     // "Update info"
  board_view::StyledButton* ButtonOKF = nullptr;     // "Refresh photo"
  board_view::StyledButton* ButtonCancel = nullptr;  // "Close"

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Fill();
  void UpdateInfo();
  void ChoosePhoto();
  void RefreshPhoto();
  void ShowWaiting();

  club::Account& m_account;
  QString m_chosen;  // the picture file chosen and found good
  bool m_filling = false;
  bool m_infoChanged = false;  // a box was changed since the last fill or save
};

}  // namespace quarnel::dialogs
