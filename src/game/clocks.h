// SPDX-License-Identifier: GPL-3.0-or-later
// The two thinking-time totals of a game. Times are fractions of a day, as
// the time of day gives them, so that a total reads like a time of day.
#pragma once

#include <string>

namespace quarnel::game {

constexpr double kSecond = 1.0 / 86400.0;

// The time of day as a fraction of a day; tests supply their own.
class TimeSource {
 public:
  virtual ~TimeSource() = default;
  virtual double Now() const = 0;
};

// The system's local time of day.
class SystemTime : public TimeSource {
 public:
  double Now() const override;
};

// "h:mm:ss" of a day fraction (negative values read as zero).
std::string TimeText(double dayFraction);

// One player's total and the moment it was last brought up to date.
struct PlayerClock {
  double total = 0;
  double tick = 0;
  bool running = false;

  // Adds the time since the last update. An interval that comes out
  // negative (it spans midnight, or the clock was set back) is dropped, as
  // is any of 23 hours or more.
  void Update(double now);
  void Start(double now) {
    tick = now;
    running = true;
  }
  // Stops the clock, counting the time since the last update.
  void Stop(double now) {
    if (running) Update(now);
    running = false;
  }
};

}  // namespace quarnel::game
