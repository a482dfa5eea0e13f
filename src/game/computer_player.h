// SPDX-License-Identifier: GPL-3.0-or-later
// The computer as an opponent the controller can ask for a leg. The answer
// may come later (a search on a worker thread) but always on the thread the
// controller lives on; `Cancel` forgets a pending answer.
#pragma once

#include <functional>
#include <memory>

#include "engine/engine.h"

namespace quarnel::game {

class ComputerPlayer {
 public:
  using DoneFn = std::function<void(const engine::SearchResult&)>;
  using ProgressFn = std::function<void(int)>;

  virtual ~ComputerPlayer() = default;
  virtual void Think(const engine::SearchRequest& request, ProgressFn progress, DoneFn done) = 0;
  virtual void Cancel() = 0;
};

// Searches at once on the calling thread: for tests and tools.
class ImmediateComputer : public ComputerPlayer {
 public:
  void Think(const engine::SearchRequest& request, ProgressFn progress, DoneFn done) override {
    done(m_searcher.Run(request, progress));
  }
  void Cancel() override {}

 private:
  engine::Searcher m_searcher;
};

}  // namespace quarnel::game
