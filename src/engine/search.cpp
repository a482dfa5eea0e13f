// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/search.h"

#include <cmath>
#include <random>

#include "engine/evaluate.h"

namespace quarnel::engine {

namespace {

// Calls fn(from, to, isJump) for every leg of `side` from the pieces in
// `movable`, in board order and, per piece, in the fixed kind order: a
// man's two forward directions, a king's forward pair then backward pair;
// steps only when no capture is due, jumps only when one is. fn returns
// false to stop.
template <typename Fn>
inline void ForEachBitLeg(const BitPosition& p, int side, Bits movable, bool captureDue, Fn&& fn) {
  const Bits empty = p.Empty();
  const Bits opp = p.Pieces(3 - side);
  for (Bits rest = movable; rest; rest &= rest - 1) {
    const int from = std::countr_zero(rest);
    const Bits f = Bit(from);
    const bool king = (p.kings[side] & f) != 0;
    if (!king && !(p.men[side] & f)) continue;
    const int dirCount = king ? 4 : 2;
    for (int i = 0; i < dirCount; ++i) {
      const int d = kDirs[side].king[i];
      const Bits next = Shift(f, d);
      if (!captureDue) {
        if (next & empty)
          if (!fn(from, std::countr_zero(next), false)) return;
      } else if (next & opp) {
        const Bits land = Shift(next, d) & empty;
        if (land)
          if (!fn(from, std::countr_zero(land), true)) return;
      }
    }
  }
}

rules::Move MoveOf(int from, int to) { return {RowOf(from), ColOf(from), RowOf(to), ColOf(to)}; }

}  // namespace

SearchResult Searcher::Run(const SearchRequest& request, const ProgressFn& progress, const std::atomic<bool>* stop) {
  if (request.timed) return RunTimed(request, progress, stop);
  m_itMax = request.itMax;
  m_caches = request.cachesOn;
  m_endgameMode = request.endgameMode;
  m_nodes = 0;
  m_stop = stop;
  m_progress = &progress;
  m_rootLegs.clear();

  SearchResult result;
  const BitPosition root = FromBoard(request.board);
  result.value = SearchMax(root, FromMap(request.movable.map), request.movable.captureDue, 1, true, kWindow);
  result.nodes = m_nodes;
  result.stopped = Stopping();
  m_progress = nullptr;
  if (result.stopped || m_rootLegs.empty()) return result;

  for (const auto& leg : m_rootLegs)
    if (leg.value == result.value) result.bestLegs.push_back(leg.move);
  std::mt19937_64 rng(request.seed);
  std::uniform_int_distribution<std::size_t> pick(0, result.bestLegs.size() - 1);
  result.move = result.bestLegs[pick(rng)];
  result.hasMove = true;
  return result;
}

double Searcher::SearchMax(const BitPosition& p, Bits movable, bool captureDue, int a, bool isRoot, double bound) {
  ++m_nodes;
  // 1. A leaf is evaluated whether or not side 1 could move.
  if (m_itMax <= a) return Evaluate(p, m_endgameMode);
  if (Stopping()) return 0.0;

  // 2. The root's own bookkeeping: progress and fresh caches.
  int movableCount = 0, done = 0;
  if (isRoot) {
    movableCount = std::popcount(movable);
    m_maxCache.Clear();
    m_minCache.Clear();
    if (*m_progress) (*m_progress)(0);
  }

  // 3. A cached answer ends the node.
  const bool cacheable = m_caches && a >= 3 && a <= m_itMax - 3;
  double cached;
  if (cacheable && m_maxCache.Lookup(p, a, cached)) return cached;

  // 4. A won king ending (never at the root, which must choose a leg).
  if (!isRoot && m_endgameMode && InEndgameTable(p)) return kEndgameTableValue;

  // 5-6. Try every leg in order; cut when a value beats the parent's bound.
  double alpha = -kWindow;
  double best = 0;
  bool any = false, cut = false;
  int lastFrom = -1;
  auto pieceDone = [&](int from) {
    // Progress moves after each movable piece has been searched.
    for (; lastFrom < from; ++lastFrom) {
      if (lastFrom >= 0 && (movable & Bit(lastFrom))) {
        ++done;
        if (*m_progress) (*m_progress)(static_cast<int>(std::nearbyint(done * 100.0 / movableCount)));
      }
    }
  };
  ForEachBitLeg(p, 1, movable, captureDue, [&](int from, int to, bool jump) {
    if (isRoot) pieceDone(from);
    BitPosition child = p;
    ApplyBitLeg(child, 1, from, to);
    double v;
    if (jump && CanJumpFrom(child, 1, to)) {
      v = SearchMax(child, Bit(to), true, a, false, -alpha);
    } else {
      const BitMovable m = Movable(child, 2);
      v = SearchMin(child, m.pieces, m.captureDue, a + 1, alpha);
    }
    if (isRoot) m_rootLegs.push_back({MoveOf(from, to), v});
    if (!any || v > best) best = v;
    any = true;
    if (v > bound) {
      cut = true;
      return false;
    }
    if (v > alpha) alpha = v;
    return !Stopping();
  });
  if (isRoot) pieceDone(64);
  if (Stopping()) return 0.0;

  // 7-8. The first largest value; no leg at all scores as lost.
  const double result = any ? best : -kNoLegValue;

  // 9. Only complete nodes are remembered.
  if (cacheable && !cut) m_maxCache.Store(p, a, result);
  return result;
}

double Searcher::SearchMin(const BitPosition& p, Bits movable, bool captureDue, int a, double bound) {
  ++m_nodes;
  if (m_itMax <= a) return Evaluate(p, m_endgameMode);

  const bool cacheable = m_caches && a >= 3 && a <= m_itMax - 2;
  double cached;
  if (cacheable && m_minCache.Lookup(p, a, cached)) return cached;

  double beta = kWindow;
  double best = 0;
  bool any = false, cut = false;
  ForEachBitLeg(p, 2, movable, captureDue, [&](int from, int to, bool jump) {
    BitPosition child = p;
    ApplyBitLeg(child, 2, from, to);
    double v;
    if (jump && CanJumpFrom(child, 2, to)) {
      v = SearchMin(child, Bit(to), true, a, -beta);
    } else {
      const BitMovable m = Movable(child, 1);
      v = SearchMax(child, m.pieces, m.captureDue, a + 1, false, beta);
    }
    if (!any || v < best) best = v;
    any = true;
    if (v < bound) {
      cut = true;
      return false;
    }
    if (v < beta) beta = v;
    return true;
  });
  if (Stopping()) return 0.0;

  const double result = any ? best : kNoLegValue;
  if (cacheable && !cut) m_minCache.Store(p, a, result);
  return result;
}

}  // namespace quarnel::engine
