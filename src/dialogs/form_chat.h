// SPDX-License-Identifier: GPL-3.0-or-later
// The chat window: the ten newest messages of the board all the maker's
// games share, and a line to post one under the player's passport. The board
// is read when the window opens and after each message sent; it is never
// polled. After a message the input stays off until the next tick of the
// 15-second timer, so a player posts at most one message in 15 seconds.
// Every request answers later; the window never waits on the network.
#pragma once

#include <QImage>
#include <QPointer>
#include <QStringList>
#include <functional>

#include "club_wire/wire.h"
#include "dialogs/program_dialog.h"
#include "files/settings.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace quarnel::board_view {
class PictureBox;
}

namespace quarnel::club {
class ClubClient;
}

namespace quarnel::dialogs {

using board_view::PictureBox;

class TFormChat : public ProgramDialog {
  Q_OBJECT
 public:
  static constexpr int kBoardWidth = 700;
  static constexpr int kBoardHeight = 500;
  static constexpr int kRowHeight = 50;
  static constexpr int kGuardMs = 15000;

  // `passport` is the settings the passport lives in; both must outlive the
  // window. The board is read at once.
  TFormChat(club::ClubClient& club, const files::Settings& passport, QWidget* parent = nullptr);

  // Opens the passport window; without one the "Passport" button is off.
  void SetPassportOpener(std::function<void()> open);
  // How the window's messages reach the player; the message window by
  // default.
  using MessageFn = std::function<void(const QString&)>;
  void SetMessageWindow(MessageFn show) { m_showMessage = std::move(show); }
  // Whether the passport allows posting.
  bool InputAllowed() const;
  // The board as last drawn, row by row from the top (empty rows empty):
  // the header band's text and the message band's text.
  const QStringList& Headers() const { return m_headers; }
  const QStringList& Messages() const { return m_messages; }
  // The board could not be read.
  bool NoConnect() const { return m_noConnect; }
  // A request of the window is under way.
  bool Busy() const { return m_reading || m_sending; }
  // The picture of the board (as Image2 shows it).
  const QImage& Board() const { return m_board; }

  QLabel* Label1 = nullptr;      // heading
  QLabel* Image2 = nullptr;      // the board
  PictureBox* Image3 = nullptr;  // the indicator: posting is possible again
  QLineEdit* Edit1 = nullptr;
  QPushButton* Button1 = nullptr;  // "Close"
  QPushButton* Button2 = nullptr;  // "Passport"
  QPushButton* Button3 = nullptr;  // send
  QTimer* Timer1 = nullptr;

 public slots:
  void Send();
  void Timer1Timer();
  void Button2Click();

 private:
  void ReadBoard();
  void DrawBoard(const std::optional<club::List10<club::TNuvRecord>>& list);
  void SendFailed();

  club::ClubClient& m_club;
  const files::Settings& m_passport;
  std::function<void()> m_openPassport;
  MessageFn m_showMessage;
  QImage m_board;
  QStringList m_headers, m_messages;
  bool m_noConnect = false;
  bool m_reading = false;
  bool m_sending = false;
  // Set after a message went out; cleared by the timer.
  bool m_guarded = false;
};

}  // namespace quarnel::dialogs
