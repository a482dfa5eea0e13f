// SPDX-License-Identifier: GPL-3.0-or-later
// The tournament Top Ten TFormTourTop10: the world tournament's best ten
// and the number of its players, asked again every ten seconds while the
// window is open. Answers come back as events; the window never waits.
#pragma once

#include <optional>

#include "dialogs/tour_common.h"

class QTableWidget;
class QTimer;

namespace quarnel::dialogs {

class TFormTourTop10 : public ProgramDialog {
  Q_OBJECT
 public:
  TFormTourTop10(club::ClubClient& client, QWidget* parent = nullptr);
  // Asks the service again (the timer does it every 10 seconds); the
  // answers are shown when they come.
  void Refresh();
  // How many times the list has been asked for and the answer shown.
  int Refreshes() const { return m_refreshes; }

  QTableWidget* Grid = nullptr;  // place, country, sex, nick, city, rating
  QLabel* LabelTotal = nullptr;
  QLabel* LabelNoConnect = nullptr;  // shown while the service does not answer
  QTimer* Timer1 = nullptr;
  board_view::StyledButton* ButtonOk = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void ShowTop(const std::optional<club::List10<club::TNuvTour>>& top);
  void ShowCount(const std::optional<int>& count, bool listed);

  club::ClubClient& m_client;
  bool m_busy = false;
  int m_refreshes = 0;
};

}  // namespace quarnel::dialogs
