// SPDX-License-Identifier: GPL-3.0-or-later
// The base of the program's modal windows: a fixed client size, a
// background painted with the dialog gradient of the active colour scheme,
// centring on the main window, and an optional refusal to close except
// through the window's own buttons.
#pragma once

#include <QDialog>

namespace quarnel::dialogs {

class ProgramDialog : public QDialog {
  Q_OBJECT
 public:
  explicit ProgramDialog(QWidget* parent = nullptr);

  // Fixes the client area at w x h.
  void SetClientSize(int w, int h);
  // Places the window in the middle of `main` (its parent when null):
  // left = rnd((main width - own width) / 2) + main left, top likewise.
  void CentreOn(QWidget* main = nullptr);
  // Moves the window down or right as far as needed to bring its top-left
  // corner (the title bar) onto the screen's free area.
  void KeepOnScreen();

  // While closing is refused, the title bar's close button, Alt+F4 and Esc
  // leave the window open; only done()/accept() from the window's own code
  // closes it.
  void SetCloseRefused(bool refused) { m_closeRefused = refused; }
  bool IsCloseRefused() const { return m_closeRefused; }

  // Whether the background is the dialog gradient (default) or left alone.
  void SetGradientBackground(bool on) { m_gradient = on; }

  void reject() override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  bool m_closeRefused = false;
  bool m_gradient = true;
};

}  // namespace quarnel::dialogs
