// SPDX-License-Identifier: GPL-3.0-or-later
// A clock whose time moves only when the test says: alarms ring, in the
// order of their times, as Advance passes them.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "net/alarm_clock.h"

namespace quarnel::testing {

class FakeAlarmClock : public net::AlarmClock {
 public:
  std::unique_ptr<net::Alarm> NewAlarm() override { return std::make_unique<FakeAlarm>(*this); }

  long long Now() const { return m_now; }
  // Moves the time on by `ms`, ringing every alarm due on the way.
  void Advance(long long ms) {
    const long long end = m_now + ms;
    for (;;) {
      FakeAlarm* next = nullptr;
      for (FakeAlarm* a : m_alarms)
        if (a->armed && a->due <= end && (!next || a->due < next->due)) next = a;
      if (!next) break;
      m_now = next->due;
      next->armed = false;
      auto ring = std::move(next->ring);
      if (ring) ring();
    }
    m_now = end;
  }
  // Alarms set and not yet rung or stopped.
  int Armed() const {
    return static_cast<int>(std::count_if(m_alarms.begin(), m_alarms.end(), [](FakeAlarm* a) { return a->armed; }));
  }

 private:
  struct FakeAlarm : net::Alarm {
    explicit FakeAlarm(FakeAlarmClock& owner) : clock(owner) { owner.m_alarms.push_back(this); }
    ~FakeAlarm() override { std::erase(clock.m_alarms, this); }
    void Start(int ms, std::function<void()> r) override {
      due = clock.m_now + ms;
      ring = std::move(r);
      armed = true;
    }
    void Stop() override {
      armed = false;
      ring = nullptr;
    }
    FakeAlarmClock& clock;
    long long due = 0;
    bool armed = false;
    std::function<void()> ring;
  };

  long long m_now = 0;
  std::vector<FakeAlarm*> m_alarms;
};

}  // namespace quarnel::testing
