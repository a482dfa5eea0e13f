// SPDX-License-Identifier: GPL-3.0-or-later
// The short message window: a warning picture and one or two lines, closed
// by its button or Esc. Every part of the program uses it to tell the player
// something short (a missing pack, a club error, "copied").
#pragma once

#include <QString>

#include "dialogs/program_dialog.h"

class QLabel;
class QPushButton;

namespace quarnel::dialogs {

// Client width for the longer line's width w in the window's font:
// m = w + 59; m + 50 when m >= 350, otherwise 400.
int MessageWindowWidth(int longestLineWidth);

class TFormLink : public ProgramDialog {
  Q_OBJECT
 public:
  TFormLink(const QString& line1, const QString& line2, QWidget* parent = nullptr);

  QLabel* Image1 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QPushButton* Button1 = nullptr;
};

// Shows the message window modally over `parent`; either line may be empty.
void ShowMessageWindow(QWidget* parent, const QString& line1, const QString& line2 = QString());

}  // namespace quarnel::dialogs
