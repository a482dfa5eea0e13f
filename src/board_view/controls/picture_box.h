// SPDX-License-Identifier: GPL-3.0-or-later
// A windowless picture control for the program's pictures (board,
// strip, title, icons): it paints one picture at its top-left corner with the
// picture's own transparency over whatever lies under it, and reports the
// mouse (the board image needs press, move and release; icons need clicks).
#pragma once

#include <QImage>
#include <QWidget>

namespace quarnel::board_view {

class PictureBox : public QWidget {
  Q_OBJECT
 public:
  explicit PictureBox(QWidget* parent = nullptr);

  // Shows `picture`; the control keeps its own size.
  void SetPicture(const QImage& picture);
  const QImage& Picture() const { return m_picture; }
  // Shows `picture` and takes its size.
  void SetPictureAndSize(const QImage& picture);
  void Clear();

 signals:
  void Clicked();
  void MousePressed(QPoint at, Qt::MouseButton button);
  void MouseMoved(QPoint at);
  void MouseReleased(QPoint at, Qt::MouseButton button);
  void PointerEntered();
  void PointerLeft();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QImage m_picture;
  bool m_pressed = false;
};

}  // namespace quarnel::board_view
