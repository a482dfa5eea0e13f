// SPDX-License-Identifier: GPL-3.0-or-later
// Tests that only need an operation's outcome run the event loop until the
// club client answers. The program itself never does: its windows wait in a
// state of their own and go on in the callback.
#pragma once

#include <QEventLoop>
#include <QPointer>
#include <memory>
#include <optional>

#include "club/club_client.h"

namespace quarnel::club {

// Starts an operation and runs the event loop until it answers; `failure`
// when the client goes away meanwhile.
template <typename T, typename Start>
T AwaitClub(ClubClient& client, Start start, T failure) {
  QEventLoop loop;
  std::optional<T> result;
  bool finished = false;
  QPointer<ClubClient> guard(&client);
  auto alive = std::make_shared<bool>(true);
  start([&result, &finished, &loop, alive](T value) {
    if (!*alive) return;
    result = std::move(value);
    finished = true;
    loop.quit();
  });
  if (!finished) {
    QObject::connect(&client, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
  }
  *alive = false;
  return result ? std::move(*result) : failure;
}

}  // namespace quarnel::club
