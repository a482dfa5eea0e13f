// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/clocks.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace quarnel::game {

double SystemTime::Now() const {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  return ((tm.tm_hour * 60 + tm.tm_min) * 60 + tm.tm_sec + ms / 1000.0) / 86400.0;
}

std::string TimeText(double dayFraction) {
  long seconds = std::lround(std::max(0.0, dayFraction) * 86400.0);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return buf;
}

void PlayerClock::Update(double now) {
  const double elapsed = now - tick;
  // An interval that comes out negative (midnight passed, or the system
  // clock was set back) is not counted, nor one of 23 hours or more.
  const double hours = std::floor(elapsed * 24.0);
  if (elapsed >= 0 && hours < 23) total += elapsed;
  tick = now;
}

}  // namespace quarnel::game
