// SPDX-License-Identifier: GPL-3.0-or-later
// The sending window of the World Top Ten: after a completed cycle of the
// local tournament it shows the passport and the cycle's score, sends the
// score once on "Send" and shows the place the list gives it. Closing
// drops a score that was not sent.
#pragma once

#include <QString>
#include <functional>

#include "dialogs/program_dialog.h"
#include "dialogs/world_top_ten.h"
#include "files/settings.h"

class QLabel;

namespace quarnel::club {
class ClubClient;
}

namespace quarnel::board_view {
class StyledButton;
}

namespace quarnel::dialogs {

class TFormServerWrite : public ProgramDialog {
  Q_OBJECT
 public:
  // The client and the settings must outlive the window.
  TFormServerWrite(club::ClubClient& client, files::Settings& settings, int score, QWidget* parent = nullptr);

  // How a failure is told; the message window by default.
  void SetMessageWindow(std::function<void(const QString&)> show) { m_showMessage = std::move(show); }
  // Called after the passport window has closed (the settings changed).
  void SetPassportChanged(std::function<void()> changed) { m_passportChanged = std::move(changed); }

  int Score() const { return m_score; }
  // The place the list gave the score, -1 until it was sent.
  int Place() const { return m_place; }
  bool Sent() const { return m_sent; }

  // Sends the score (what "Send" does when it may); "Send" and "Passport"
  // rest until the service answers.
  void Send();
  bool Sending() const { return m_sending; }
  // Opens the passport window, then checks whether "Send" may work.
  void OpenPassport();

  QLabel* LabelNick = nullptr;
  QLabel* LabelCountry = nullptr;
  QLabel* LabelFlag = nullptr;
  QLabel* LabelCity = nullptr;
  QLabel* LabelScore = nullptr;
  QLabel* LabelPlace = nullptr;
  board_view::StyledButton* Button1 = nullptr;  // Send
  board_view::StyledButton* Button2 = nullptr;  // Passport
  board_view::StyledButton* Button3 = nullptr;  // Close

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Redraw();

  club::ClubClient& m_client;
  files::Settings& m_settings;
  int m_score = 0;
  int m_place = -1;
  bool m_sent = false;
  bool m_sending = false;
  std::function<void(const QString&)> m_showMessage;
  std::function<void()> m_passportChanged;
};

}  // namespace quarnel::dialogs
