// SPDX-License-Identifier: GPL-3.0-or-later
// The computer opponent as the game sees it: start a search on a worker
// thread with a copy of the position, get progress and the chosen leg back
// through callbacks, stop it at any time. The game's own board is never
// touched; the leg is applied by the caller after the search has returned.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/search.h"

namespace quarnel::engine {

class Engine {
 public:
  using DoneFn = std::function<void(const SearchResult&)>;

  Engine();
  ~Engine();  // stops a running search and returns promptly
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Starts a search; false when one is already running. `progress` and
  // `done` are called on the worker thread; a stopped search calls `done`
  // with `stopped` set.
  bool Start(const SearchRequest& request, ProgressFn progress, DoneFn done);

  // Asks the running search to stop and waits for the worker to finish.
  void Stop();

  bool Busy() const { return m_busy.load(); }

  // Runs a search on the calling thread.
  SearchResult SearchNow(const SearchRequest& request, const ProgressFn& progress = {});

 private:
  void Join();

  std::unique_ptr<Searcher> m_searcher;
  std::thread m_worker;
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_busy{false};
  std::mutex m_mutex;
};

}  // namespace quarnel::engine
