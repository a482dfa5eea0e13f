// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers for tests that drive modal windows: pressing buttons as a player
// does, and acting on a window once it has come up.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QDeadlineTimer>
#include <QDialog>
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

// Closes a modal window as the player's Escape would, so that the call
// that opened it returns.
inline void CloseModal(QWidget* modal) {
  if (auto* dialog = qobject_cast<QDialog*>(modal))
    dialog->reject();
  else
    modal->close();
}

// After a helper gave up, the test has failed: every modal window that is
// up or comes up during the rest of that test is closed, so the test ends
// at once instead of waiting on a window nobody answers until the run's
// time limit. The watch ends with the test.
inline void CloseModalsForTheRestOfTheTest() {
  const ::testing::TestInfo* failed = ::testing::UnitTest::GetInstance()->current_test_info();
  auto* watch = new QTimer(QCoreApplication::instance());
  QObject::connect(watch, &QTimer::timeout, watch, [watch, failed] {
    if (::testing::UnitTest::GetInstance()->current_test_info() != failed) {
      watch->stop();
      watch->deleteLater();
      return;
    }
    if (QWidget* modal = QApplication::activeModalWidget()) CloseModal(modal);
  });
  watch->start(10);
  if (QWidget* modal = QApplication::activeModalWidget()) CloseModal(modal);
}

// How long a helper waits for a window before it gives up: generous, so a
// busy machine never makes a passing test fail.
inline constexpr int kWindowWaitMs = 20000;

// Runs `action` on the modal window of type T once it is up. Pointer moves
// and clicks let the event loop run, so the window asked for may come up a
// little after the call that opens it. A window that never comes up fails
// the test, naming what is up instead, and whatever is left open is closed.
// A test that ends first takes the wait with it: nothing is done to the
// windows of the next.
template <typename T>
void WhenShownBefore(std::function<void(T*)> action, QDeadlineTimer deadline, int delayMs,
                     const ::testing::TestInfo* test) {
  QTimer::singleShot(delayMs, [action, deadline, test] {
    if (::testing::UnitTest::GetInstance()->current_test_info() != test) return;
    QWidget* up = QApplication::activeModalWidget();
    auto* modal = qobject_cast<T*>(up);
    if (!modal) {
      if (!deadline.hasExpired()) {
        WhenShownBefore<T>(action, deadline, 10, test);
        return;
      }
      ADD_FAILURE() << "the expected " << T::staticMetaObject.className() << " never came up in time; up instead: "
                    << (up ? up->metaObject()->className() : "no modal window");
      CloseModalsForTheRestOfTheTest();
      return;
    }
    if (!QTest::qWaitForWindowExposed(modal)) {
      ADD_FAILURE() << "the " << T::staticMetaObject.className() << " came up but was never shown on the screen";
      CloseModalsForTheRestOfTheTest();
      return;
    }
    action(modal);
  });
}

template <typename T>
void WhenShown(std::function<void(T*)> action, int waitMs = kWindowWaitMs) {
  WhenShownBefore<T>(std::move(action), QDeadlineTimer(waitMs), 0,
                     ::testing::UnitTest::GetInstance()->current_test_info());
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
