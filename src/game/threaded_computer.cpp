// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/threaded_computer.h"

namespace quarnel::game {

// Runs one search at a time on the engine and hands progress and result on through m_post. Think
// stores a fresh id in m_current, and a posted call goes through only while its id is still there,
// so Cancel or a newer Think silences older calls.
ThreadedComputer::ThreadedComputer(Post post)
    : m_post(std::move(post)), m_current(std::make_shared<std::atomic<std::uint64_t>>(0)) {}

ThreadedComputer::~ThreadedComputer() {
  m_current->store(0);
  m_engine.Stop();
}

void ThreadedComputer::Think(const engine::SearchRequest& request, ProgressFn progress, DoneFn done) {
  m_engine.Stop();  // a search still running belongs to an answer nobody waits for
  const std::uint64_t id = ++m_next;
  m_current->store(id);
  // Held weakly, so a call still queued when the object is gone finds nothing to lock.
  std::weak_ptr<std::atomic<std::uint64_t>> current = m_current;
  Post post = m_post;
  auto isCurrent = [current, id] {
    auto c = current.lock();
    return c && c->load() == id;
  };
  m_engine.Start(
      request,
      [post, isCurrent, progress](int percent) {
        if (progress)
          post([isCurrent, progress, percent] {
            if (isCurrent()) progress(percent);
          });
      },
      [post, isCurrent, done](const engine::SearchResult& result) {
        post([isCurrent, done, result] {
          if (isCurrent() && done) done(result);
        });
      });
}

void ThreadedComputer::Cancel() {
  // Ids start at 1, so 0 matches no request.
  m_current->store(0);
  m_engine.Stop();
}

}  // namespace quarnel::game
