// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/strong_search.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>

namespace quarnel::engine::strong {

namespace {

constexpr int kInfinity = kWin + 1;
constexpr int kUpper = 1, kLower = 2, kExact = 3;
constexpr int kAspiration = 40;  // hundredths of a man either side

// Fixed keys, so that a table survives from one search to the next and
// results are reproducible: a splitmix64 sequence from a constant seed.
struct Keys {
  std::uint64_t piece[4][64];
  std::uint64_t side2;
};

constexpr Keys kKeys = [] {
  Keys k{};
  std::uint64_t state = 0x51A7C0DE2024ull;
  auto next = [&state] {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  };
  for (auto& kind : k.piece)
    for (auto& key : kind) key = next();
  k.side2 = next();
  return k;
}();

bool SameMaterial(const BitPosition& a, const BitPosition& b) {
  for (int side = 1; side <= 2; ++side)
    if (std::popcount(a.men[side]) != std::popcount(b.men[side]) ||
        std::popcount(a.kings[side]) != std::popcount(b.kings[side]))
      return false;
  return true;
}

std::uint16_t Packed(int from, int to) { return static_cast<std::uint16_t>(from << 8 | to); }

// Win scores are stored relative to the node, not the root.
int ToTable(int score, int ply) { return score >= kWinBound ? score + ply : score <= -kWinBound ? score - ply : score; }
int FromTable(int score, int ply) {
  return score >= kWinBound ? score - ply : score <= -kWinBound ? score + ply : score;
}

}  // namespace

std::int64_t SteadyMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::int64_t ThreadCpuMilliseconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000;
}

Searcher::Searcher(int tableBits)
    : m_clock(SteadyMilliseconds),
      m_table(std::size_t{1} << tableBits),
      m_mask((std::uint64_t{1} << tableBits) - 1),
      m_lists(kMaxPly + 2) {}

void Searcher::Clear() {
  std::fill(m_table.begin(), m_table.end(), Entry{});
  for (auto& k : m_killers) k[0] = k[1] = 0;
  for (auto& s : m_history)
    for (auto& f : s) std::fill(std::begin(f), std::end(f), 0);
}

std::uint64_t Searcher::Key(const BitPosition& p, int side) {
  std::uint64_t key = side == 2 ? kKeys.side2 : 0;
  const Bits kinds[4] = {p.men[1], p.men[2], p.kings[1], p.kings[2]};
  for (int k = 0; k < 4; ++k)
    for (Bits b = kinds[k]; b; b &= b - 1) key ^= kKeys.piece[k][std::countr_zero(b)];
  return key;
}

Searcher::Probe Searcher::Lookup(const BitPosition& p, int side) const {
  const std::uint64_t key = Key(p, side);
  const Entry& e = m_table[key & m_mask];
  if (e.key != key || e.depth < 0) return {};
  return {true, e.depth, FromTable(e.score, 0), e.bound};
}

void Searcher::Store(std::uint64_t key, int depth, int score, int bound, int ply, const Turn* best) {
  Entry& e = m_table[key & m_mask];
  // Keep a deeper entry of this search for another position; replace
  // anything from an earlier search.
  if (e.key != key && e.age == m_age && e.depth > depth) return;
  const bool keepMove = e.key == key && !best;
  e.key = key;
  e.score = static_cast<std::int16_t>(ToTable(score, ply));
  e.depth = static_cast<std::int8_t>(std::clamp(depth, 0, 127));
  e.bound = static_cast<std::uint8_t>(bound);
  e.age = m_age;
  if (best) {
    e.from = static_cast<std::uint8_t>(best->From());
    e.to = static_cast<std::uint8_t>(best->To());
  } else if (!keepMove) {
    e.from = e.to = 0;
  }
}

bool Searcher::TimeUp() {
  if (m_abort) return true;
  if ((m_nodes & 1023) != 0) return false;
  if ((m_stop && m_stop->load(std::memory_order_relaxed)) || (m_nodeLimit && m_nodes >= m_nodeLimit) ||
      (m_deadline && m_clock() >= m_deadline))
    m_abort = true;
  return m_abort;
}

void Searcher::Order(TurnList& list, int side, int ply, int hashFrom, int hashTo, int* scores) const {
  for (int i = 0; i < list.count; ++i) {
    const Turn& t = list.turns[i];
    int s;
    if (t.From() == hashFrom && t.To() == hashTo && hashFrom != hashTo) {
      s = 1 << 30;
    } else if (t.capture) {
      s = (1 << 28) + t.length * 64;
    } else if (Packed(t.From(), t.To()) == m_killers[ply][0]) {
      s = (1 << 27) + 1;
    } else if (Packed(t.From(), t.To()) == m_killers[ply][1]) {
      s = 1 << 27;
    } else {
      s = std::min(m_history[side][t.From()][t.To()], (1 << 26));
    }
    scores[i] = s;
  }
}

int Searcher::Search(const BitPosition& p, int side, int depth, int alpha, int beta, int ply, bool reversible) {
  ++m_nodes;
  if (TimeUp()) return 0;

  const std::uint64_t key = Key(p, side);
  m_pathKeys[ply] = key;
  m_pathReversible[ply] = reversible;
  // A king shuffle back to a position already on this line is a draw.
  for (int back = ply - 2; back >= 0 && m_pathReversible[back + 1] && m_pathReversible[back + 2]; back -= 2)
    if (m_pathKeys[back] == key) return 0;
  // So is one back to a position the game has already seen.
  m_pathQuiet[ply] = reversible && m_pathQuiet[ply - 1];
  if (m_pathQuiet[ply] && std::find(m_earlier.begin(), m_earlier.end(), key) != m_earlier.end()) return 0;

  // Within the database: from a root it knows, only a change of material
  // (a capture, a crowning) is looked up, so that the search still sees the
  // way to that change rather than a flat "won" everywhere.
  if (m_db && ply > 0 && p.Count() <= m_db->MaxPieces() && !(m_rootKnown && SameMaterial(p, m_root))) {
    if (const auto known = m_db->Probe(p, side)) {
      if (*known == egdb::Wdl::Draw) return 0;
      const int progress = std::clamp(Evaluate(p, side, m_weights), -3000, 3000);
      return (*known == egdb::Wdl::Win ? kKnownWin : -kKnownWin) + progress;
    }
  }

  TurnList& list = m_lists[ply];
  const BitMovable movable = Movable(p, side);
  if (!movable.pieces) return -kWin + ply;  // no piece that can move: lost
  if (ply >= kMaxPly) return Evaluate(p, side, m_weights);
  if (depth <= 0 && !movable.captureDue) return Evaluate(p, side, m_weights);

  const Entry& e = m_table[key & m_mask];
  int hashFrom = 0, hashTo = 0;
  if (e.key == key && e.depth >= 0) {
    hashFrom = e.from;
    hashTo = e.to;
    if (e.depth >= depth && beta - alpha == 1) {
      const int s = FromTable(e.score, ply);
      if (e.bound == kExact || (e.bound == kLower && s >= beta) || (e.bound == kUpper && s <= alpha)) return s;
    }
  }

  GenerateTurns(p, side, movable.pieces, movable.captureDue, list);
  if (list.count == 0) return -kWin + ply;
  int scores[kMaxTurns];
  Order(list, side, ply, hashFrom, hashTo, scores);

  // A single possible turn costs no depth: forced lines are followed out.
  const int childDepth = list.count == 1 ? depth : depth - 1;
  const int alphaIn = alpha;
  const auto crowning = [&](const Turn& t) {
    return std::popcount(t.after.kings[side]) > std::popcount(p.kings[side]);
  };
  int bestScore = -kInfinity;
  int bestIndex = -1;
  for (int n = 0; n < list.count; ++n) {
    int pick = n;
    for (int j = n + 1; j < list.count; ++j)
      if (scores[j] > scores[pick]) pick = j;
    if (pick != n) {
      std::swap(list.turns[n], list.turns[pick]);
      std::swap(scores[n], scores[pick]);
    }
    const Turn& t = list.turns[n];
    const bool kingShuffle = !t.capture && (p.kings[side] & Bit(t.From()));
    int score;
    if (n == 0) {
      score = -Search(t.after, 3 - side, childDepth, -beta, -alpha, ply + 1, kingShuffle);
    } else {
      // A late quiet turn that neither the table, a killer nor the history
      // recommends is first searched a ply shallower; only if it then looks
      // better than the best so far is it searched in full.
      const bool late = n >= 3 && depth >= 3 && !movable.captureDue && scores[n] < (1 << 27) && !crowning(t);
      score = late ? -Search(t.after, 3 - side, childDepth - 1, -alpha - 1, -alpha, ply + 1, kingShuffle) : alpha + 1;
      if (score > alpha && !m_abort)
        score = -Search(t.after, 3 - side, childDepth, -alpha - 1, -alpha, ply + 1, kingShuffle);
      if (score > alpha && score < beta && !m_abort)
        score = -Search(t.after, 3 - side, childDepth, -beta, -alpha, ply + 1, kingShuffle);
    }
    if (m_abort) return 0;
    if (score > bestScore) {
      bestScore = score;
      bestIndex = n;
    }
    if (score > alpha) {
      alpha = score;
      if (alpha >= beta) {
        if (!t.capture) {
          const std::uint16_t packed = Packed(t.From(), t.To());
          if (m_killers[ply][0] != packed) {
            m_killers[ply][1] = m_killers[ply][0];
            m_killers[ply][0] = packed;
          }
          m_history[side][t.From()][t.To()] += depth * depth + 1;
        }
        break;
      }
    }
  }
  const int bound = bestScore >= beta ? kLower : bestScore > alphaIn ? kExact : kUpper;
  Store(key, std::max(depth, 0), bestScore, bound, ply, bound == kUpper ? nullptr : &list.turns[bestIndex]);
  return bestScore;
}

std::vector<Turn> Searcher::LineFrom(const BitPosition& start, int startSide, const Turn& first) {
  std::vector<Turn> line{first};
  std::vector<std::uint64_t> seen{Key(start, startSide)};
  BitPosition p = first.after;
  int side = 3 - startSide;
  TurnList list;
  while (line.size() < 40) {
    const std::uint64_t key = Key(p, side);
    if (std::find(seen.begin(), seen.end(), key) != seen.end()) break;
    seen.push_back(key);
    const Entry& e = m_table[key & m_mask];
    if (e.key != key || e.from == e.to) break;
    GenerateTurns(p, side, list);
    const Turn* next = nullptr;
    for (int i = 0; i < list.count; ++i)
      if (list.turns[i].From() == e.from && list.turns[i].To() == e.to) next = &list.turns[i];
    if (!next) break;
    line.push_back(*next);
    p = next->after;
    side = 3 - side;
  }
  return line;
}

Result Searcher::Run(const Request& request, const std::atomic<bool>* stop) {
  Result result;
  m_stop = stop;
  m_abort = false;
  m_nodes = 0;
  m_nodeLimit = request.nodeLimit;
  const std::int64_t start = m_clock();
  m_deadline = request.timeMs > 0 ? start + request.timeMs : 0;
  ++m_age;
  for (auto& k : m_killers) k[0] = k[1] = 0;
  for (auto& s : m_history)
    for (auto& f : s)
      for (int& h : f) h /= 8;

  const BitPosition& root = request.position;
  const int side = request.side;
  TurnList rootList;
  GenerateTurns(root, side, request.movable, request.captureDue, rootList);
  result.legalTurns = rootList.count;
  if (rootList.count == 0) {
    result.score = -kWin;
    return result;
  }
  result.hasMove = true;
  result.best = rootList.turns[0];
  const std::uint64_t rootKey = Key(root, side);
  m_pathKeys[0] = rootKey;
  m_pathReversible[0] = false;
  m_pathQuiet[0] = true;
  m_earlier = request.earlier;
  m_root = root;
  m_rootKnown = m_db && root.Count() <= m_db->MaxPieces();

  std::vector<int> order(rootList.count);
  for (int i = 0; i < rootList.count; ++i) order[i] = i;
  const int maxDepth = request.maxDepth > 0 ? std::min(request.maxDepth, kMaxPly - 2) : kMaxPly - 2;
  for (int depth = 1; depth <= maxDepth; ++depth) {
    // The best turn so far is searched first; the rest in the table's order.
    int alpha = -kInfinity;
    int bestIndex = -1;
    int bestScore = -kInfinity;
    const int childDepth = rootList.count == 1 ? depth : depth - 1;
    for (std::size_t n = 0; n < order.size(); ++n) {
      const Turn& t = rootList.turns[order[n]];
      const bool kingShuffle = !t.capture && (root.kings[side] & Bit(t.From()));
      int score;
      if (n == 0) {
        // The first turn in a window around the last iteration's value; only
        // a value outside it costs a second, full search.
        const bool narrow = depth >= 4 && !IsWinScore(result.score) && std::abs(result.score) < kKnownWin / 2;
        const int lo = narrow ? result.score - kAspiration : -kInfinity;
        const int hi = narrow ? result.score + kAspiration : kInfinity;
        score = -Search(t.after, 3 - side, childDepth, -hi, -lo, 1, kingShuffle);
        if ((score <= lo || score >= hi) && narrow && !m_abort)
          score = -Search(t.after, 3 - side, childDepth, -kInfinity, kInfinity, 1, kingShuffle);
      } else {
        score = -Search(t.after, 3 - side, childDepth, -alpha - 1, -alpha, 1, kingShuffle);
        if (score > alpha && !m_abort)
          score = -Search(t.after, 3 - side, childDepth, -kInfinity, -alpha, 1, kingShuffle);
      }
      if (m_abort) break;
      if (score > bestScore) {
        bestScore = score;
        bestIndex = static_cast<int>(n);
        alpha = score;
        // A turn fully searched and better than the rest stands even if the
        // iteration is cut short.
        if (depth > 1 || n == 0) {
          result.best = t;
          result.score = score;
        }
      }
    }
    if (m_abort) {
      if (result.depth == 0 && bestIndex >= 0) result.score = bestScore;
      break;
    }
    result.depth = depth;
    result.score = bestScore;
    result.best = rootList.turns[order[bestIndex]];
    std::rotate(order.begin(), order.begin() + bestIndex, order.begin() + bestIndex + 1);
    Store(rootKey, depth, bestScore, kExact, 0, &result.best);

    if (rootList.count == 1 && request.quickWhenForced) break;
    if (IsWinScore(bestScore) && PliesToEnd(bestScore) <= depth) break;
    // An iteration takes a few times longer than the one before: do not
    // start one that cannot end in time.
    if (m_deadline && m_clock() - start > request.timeMs * 2 / 5) break;
  }
  // The database's verdict on the root stands over the search's estimate;
  // the search only found the way.
  if (m_rootKnown && !IsWinScore(result.score)) {
    if (const auto known = m_db->Probe(root, side)) {
      if (*known == egdb::Wdl::Win) result.score = kKnownWin + std::clamp(result.score, 0, 3000);
      if (*known == egdb::Wdl::Loss) result.score = -kKnownWin + std::clamp(result.score, -3000, 0);
      if (*known == egdb::Wdl::Draw) result.score = 0;
    }
  }
  result.nodes = m_nodes;
  result.stopped = stop && stop->load();
  result.line = LineFrom(root, side, result.best);
  return result;
}

}  // namespace quarnel::engine::strong
