// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's client area: it paints the scene's background picture
// (the splash, the room of the menu scene or the game screen's gradient)
// under the scene's controls, and tells the window about its first paint
// and about clicks on the background itself.
#pragma once

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <functional>
#include <utility>

namespace quarnel::app {

class ClientArea : public QWidget {
 public:
  explicit ClientArea(QWidget* parent = nullptr) : QWidget(parent) {
    setObjectName("ClientArea");
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

  void SetPicture(const QImage& picture) {
    m_picture = picture;
    update();
  }
  const QImage& Picture() const { return m_picture; }
  void SetPainted(std::function<void()> painted) { m_painted = std::move(painted); }
  void SetPressed(std::function<void()> pressed) { m_pressed = std::move(pressed); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    if (m_picture.isNull())
      p.fillRect(rect(), Qt::black);
    else
      p.drawImage(0, 0, m_picture);
    if (m_painted) m_painted();
  }
  void mousePressEvent(QMouseEvent*) override {
    if (m_pressed) m_pressed();
  }

 private:
  QImage m_picture;
  std::function<void()> m_painted;
  std::function<void()> m_pressed;
};

}  // namespace quarnel::app
