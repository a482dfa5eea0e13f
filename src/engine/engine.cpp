// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/engine.h"

namespace quarnel::engine {

// Keeps at most one worker thread around a single Searcher; the mutex makes starting, stopping and
// direct searches take turns, and m_stop is lowered before each run.
Engine::Engine() : m_searcher(std::make_unique<Searcher>()) {}

Engine::~Engine() { Stop(); }

bool Engine::Start(const SearchRequest& request, ProgressFn progress, DoneFn done) {
  std::lock_guard lock(m_mutex);
  if (m_busy.load()) return false;
  // The previous worker may have finished but still be joinable, and assigning over a joinable
  // thread would terminate the program.
  Join();
  m_stop = false;
  m_busy = true;
  m_worker = std::thread([this, request, progress = std::move(progress), done = std::move(done)] {
    SearchResult result = m_searcher->Run(request, progress, &m_stop);
    m_busy = false;
    if (done) done(result);
  });
  return true;
}

void Engine::Stop() {
  std::lock_guard lock(m_mutex);
  m_stop = true;
  Join();
}

void Engine::Join() {
  if (m_worker.joinable()) m_worker.join();
}

SearchResult Engine::SearchNow(const SearchRequest& request, const ProgressFn& progress) {
  std::lock_guard lock(m_mutex);
  Join();
  m_stop = false;
  return m_searcher->Run(request, progress, &m_stop);
}

}  // namespace quarnel::engine
