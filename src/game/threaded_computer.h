// SPDX-License-Identifier: GPL-3.0-or-later
// The computer searching on a worker thread. Its answers are handed back to
// the controller's thread through `post`, which the program supplies (a
// queued call into the window's event loop); an answer that arrives after
// Cancel, or after the object is gone, is dropped.
#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "engine/engine.h"
#include "game/computer_player.h"

namespace quarnel::game {

class ThreadedComputer : public ComputerPlayer {
 public:
  using Post = std::function<void(std::function<void()>)>;

  explicit ThreadedComputer(Post post);
  ~ThreadedComputer() override;  // stops a running search promptly

  void Think(const engine::SearchRequest& request, ProgressFn progress, DoneFn done) override;
  void Cancel() override;

 private:
  Post m_post;
  // Shared with the callbacks: which request is current, and whether this
  // object still exists when a posted answer runs.
  std::shared_ptr<std::atomic<std::uint64_t>> m_current;
  std::uint64_t m_next = 0;
  engine::Engine m_engine;
};

}  // namespace quarnel::game
