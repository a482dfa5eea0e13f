// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/alarm_clock.h"

#include <QTimer>

namespace quarnel::net {

namespace {

class TimerAlarm : public Alarm {
 public:
  TimerAlarm() {
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
      // The ring may set the alarm again or end its owner: it runs from a copy.
      auto ring = std::move(m_ring);
      m_ring = nullptr;
      if (ring) ring();
    });
  }
  void Start(int ms, std::function<void()> ring) override {
    m_ring = std::move(ring);
    m_timer.start(ms);
  }
  void Stop() override {
    m_timer.stop();
    m_ring = nullptr;
  }

 private:
  QTimer m_timer;
  std::function<void()> m_ring;
};

class TimerClock : public AlarmClock {
 public:
  std::unique_ptr<Alarm> NewAlarm() override { return std::make_unique<TimerAlarm>(); }
};

}  // namespace

AlarmClock& EventLoopClock() {
  static TimerClock clock;
  return clock;
}

}  // namespace quarnel::net
