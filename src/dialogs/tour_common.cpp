// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/tour_common.h"

#include <QLabel>
#include <QRect>

#include "board_view/controls/styled_button.h"
#include "files/club.h"

namespace quarnel::dialogs::tour {

// Makes the tournament windows' controls, placed in the parent's coordinates and deleted with it,
// and rounds ratings.
board_view::StyledButton* MakeButton(QWidget* parent, const QRect& at) {
  auto* b = new board_view::StyledButton(parent);
  b->setGeometry(at);
  return b;
}

QLabel* MakeLabel(QWidget* parent, const QRect& at) {
  auto* l = new QLabel(parent);
  l->setGeometry(at);
  return l;
}

// Halves go to the even neighbour: 1500.5 becomes 1500, 1501.5 becomes 1502.
int RoundRating(double r) { return static_cast<int>(files::RoundHalfEven(r)); }

}  // namespace quarnel::dialogs::tour
