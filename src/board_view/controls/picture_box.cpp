// SPDX-License-Identifier: GPL-3.0-or-later
#include "board_view/controls/picture_box.h"

#include <QMouseEvent>
#include <QPainter>

namespace quarnel::board_view {

// Paints one picture unscaled and turns mouse and pointer events into signals. The setters replace
// the picture and request a repaint. A click is pieced together from two events: the press notes
// whether it was the left button, and the release inside the control reports the click after
// MouseReleased.
PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_NoSystemBackground);
  setMouseTracking(true);
}

void PictureBox::SetPicture(const QImage& picture) {
  m_picture = picture;
  update();
}

void PictureBox::SetPictureAndSize(const QImage& picture) {
  m_picture = picture;
  resize(picture.size());
  update();
}

void PictureBox::Clear() {
  m_picture = QImage();
  update();
}

void PictureBox::paintEvent(QPaintEvent*) {
  if (m_picture.isNull()) return;
  QPainter p(this);
  p.drawImage(0, 0, m_picture);
}

void PictureBox::mousePressEvent(QMouseEvent* event) {
  // Assigned on every press, so pressing another button while the left one is held cancels the
  // pending click.
  m_pressed = event->button() == Qt::LeftButton;
  emit MousePressed(event->position().toPoint(), event->button());
}

void PictureBox::mouseMoveEvent(QMouseEvent* event) { emit MouseMoved(event->position().toPoint()); }

void PictureBox::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  emit MouseReleased(at, event->button());
  if (m_pressed && event->button() == Qt::LeftButton && rect().contains(at)) emit Clicked();
  m_pressed = false;
}

void PictureBox::enterEvent(QEnterEvent*) { emit PointerEntered(); }

void PictureBox::leaveEvent(QEvent*) { emit PointerLeft(); }

}  // namespace quarnel::board_view
