// Helpers for tests that drive modal windows: pressing buttons as a player
// does, and acting on a window once it has come up.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QTest>
#include <QTimer>
#include <functional>

namespace quarnel::testing {

// Moves the pointer into a button (which arms it) and clicks it. The pointer
// moves twice: a move to where it already is reports nothing.
inline void PointAndClick(QWidget* button) {
  QTest::mouseMove(button, QPoint(3, 3));
  QTest::mouseMove(button, QPoint(6, 6));
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, 6));
}

// Presses Enter on a button, which arms it and clicks it. Buttons that open
// another modal window are pressed this way: a simulated mouse click would
// still be in progress while the second window runs.
inline void PressKeyOn(QWidget* button) { QTest::keyClick(button, Qt::Key_Return); }

// Runs `action` on the modal window of type T once it is up. Pointer moves
// and clicks let the event loop run, so the window asked for may come up a
// little after the call that opens it.
template <typename T>
void WhenShown(std::function<void(T*)> action, int tries = 300) {
  QTimer::singleShot(tries == 300 ? 0 : 10, [action, tries] {
    auto* modal = qobject_cast<T*>(QApplication::activeModalWidget());
    if (!modal) {
      if (tries > 0) {
        WhenShown<T>(action, tries - 1);
      } else {
        ADD_FAILURE() << "the expected window never came up";
      }
      return;
    }
    ASSERT_TRUE(QTest::qWaitForWindowExposed(modal));
    action(modal);
  });
}

// A 16-frame strip of 30 x 30 in the program's animation format, so that
// animations can be watched without the program's assets.
inline QByteArray SixteenFrames() {
  QImage strip(30, 30 * 16, QImage::Format_ARGB32);
  strip.fill(Qt::darkGreen);
  strip.setText("Frames", "16");
  strip.setText("Delays", "5");
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter(&buffer, "png").write(strip);
  return bytes;
}

}  // namespace quarnel::testing
