// SPDX-License-Identifier: GPL-3.0-or-later
// The passport window "My Passport": the nick, city, country and sex under
// which the player's tournament cycle scores go to the World Top Ten. The
// values are taken into the settings as they are chosen (nick and city once
// both pass the check); the window does not close while either fails it.
#pragma once

#include "dialogs/program_dialog.h"
#include "dialogs/world_top_ten.h"
#include "files/settings.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace quarnel::board_view {
class StyledButton;
}

namespace quarnel::dialogs {

class TFormServerInfo : public ProgramDialog {
  Q_OBJECT
 public:
  // The settings must outlive the window.
  explicit TFormServerInfo(files::Settings& settings, QWidget* parent = nullptr);

  // The field checks of the two boxes as they stand.
  club::FieldCheck NickCheck() const;
  club::FieldCheck CityCheck() const;

  QLineEdit* Edit1 = nullptr;      // nick
  QLineEdit* Edit2 = nullptr;      // city
  QComboBox* ComboBox1 = nullptr;  // continent
  QComboBox* ComboBox2 = nullptr;  // country: flag and name
  QComboBox* ComboBox3 = nullptr;  // sex
  QLabel* Lamp1 = nullptr;
  QLabel* Lamp2 = nullptr;
  board_view::StyledButton* Button1 = nullptr;  // Ok

  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void FieldsChanged();
  // False, with the focus on the first box that fails, while one does.
  bool MayClose();

  files::Settings& m_settings;
  bool m_filling = false;
};

}  // namespace quarnel::dialogs
