// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/program_dialog.h"

#include <QCloseEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>

#include "board_view/color_scheme.h"
#include "board_view/geometry.h"

namespace quarnel::dialogs {

// Gives the program's modal windows their common frame, placing, background and closing rule. Esc
// goes straight to reject() while the title bar's button arrives as a close event, so both test
// the same refusal flag. Centring uses the outer frame sizes, so it should follow SetClientSize.
ProgramDialog::ProgramDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
  setModal(true);
  setSizeGripEnabled(false);
}

void ProgramDialog::SetClientSize(int w, int h) { setFixedSize(w, h); }

void ProgramDialog::CentreOn(QWidget* main) {
  if (!main) main = parentWidget();
  if (!main) return;
  // Outer sizes, title bars included, once the windows have them.
  const QRect m = main->window()->frameGeometry();
  const QSize own = frameGeometry().size();
  // With a main window 1000 wide at left 100 and an own width of 460, the left edge is 270 + 100 =
  // 370.
  move(board_view::Rnd((m.width() - own.width()) / 2.0) + m.left(),
       board_view::Rnd((m.height() - own.height()) / 2.0) + m.top());
}

void ProgramDialog::KeepOnScreen() {
  const QScreen* where = screen();
  if (!where) return;
  const QRect free = where->availableGeometry();
  const QRect frame = frameGeometry();
  // Only the left and top edges are corrected, so a window larger than the free area runs over at
  // the right or bottom.
  move(std::max(frame.left(), free.left()), std::max(frame.top(), free.top()));
}

void ProgramDialog::reject() {
  if (m_closeRefused) return;
  QDialog::reject();
}

void ProgramDialog::closeEvent(QCloseEvent* event) {
  if (m_closeRefused) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void ProgramDialog::paintEvent(QPaintEvent* event) {
  if (!m_gradient) {
    QDialog::paintEvent(event);
    return;
  }
  QPainter painter(this);
  const auto& scheme = board_view::ActiveColorScheme();
  board_view::GradientFill(painter, scheme.dialogTop, scheme.dialogBottom, 0, height(), width());
}

}  // namespace quarnel::dialogs
