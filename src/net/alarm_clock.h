// SPDX-License-Identifier: GPL-3.0-or-later
// One-shot alarms for time limits that tests must be able to run without
// waiting: the program's clock rings on the event loop; a test's fake clock
// rings when the test moves its time on.
#pragma once

#include <functional>
#include <memory>

namespace quarnel::net {

class Alarm {
 public:
  virtual ~Alarm() = default;
  // Rings once, `ms` from now, on the thread that set it; setting it again
  // replaces the earlier time, and a stopped or destroyed alarm never rings.
  virtual void Start(int ms, std::function<void()> ring) = 0;
  virtual void Stop() = 0;
};

class AlarmClock {
 public:
  virtual ~AlarmClock() = default;
  virtual std::unique_ptr<Alarm> NewAlarm() = 0;
};

// The clock of the event loop (QTimer).
AlarmClock& EventLoopClock();

}  // namespace quarnel::net
