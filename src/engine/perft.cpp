#include "engine/perft.h"

namespace quarnel::engine {

namespace {

std::uint64_t Turns(const BitPosition& p, int side, int turns);

// Completions of a capture by the piece now on `sq`, which has just jumped.
// `turns` includes the current one.
std::uint64_t Continue(const BitPosition& p, int side, int sq, int turns) {
  if (!CanJumpFrom(p, side, sq)) return Turns(p, 3 - side, turns - 1);
  const Bits f = Bit(sq);
  const bool king = (p.kings[side] & f) != 0;
  const Bits empty = p.Empty(), opp = p.Pieces(3 - side);
  std::uint64_t n = 0;
  for (int i = 0; i < (king ? 4 : 2); ++i) {
    const int d = kDirs[side].king[i];
    const Bits land = Shift(Shift(f, d) & opp, d) & empty;
    if (!land) continue;
    BitPosition child = p;
    const int to = std::countr_zero(land);
    ApplyBitLeg(child, side, sq, to);
    n += Continue(child, side, to, turns);
  }
  return n;
}

// Step targets of `side` in direction d from `movers`.
Bits StepTargets(Bits movers, int d, Bits empty) { return Shift(movers, d) & empty; }

std::uint64_t Turns(const BitPosition& p, int side, int turns) {
  if (turns == 0) return 1;
  const Bits jumpers = Jumpers(p, side);
  std::uint64_t n = 0;
  if (jumpers) {
    const Bits empty = p.Empty(), opp = p.Pieces(3 - side);
    for (Bits rest = jumpers; rest; rest &= rest - 1) {
      const int from = std::countr_zero(rest);
      const Bits f = Bit(from);
      const bool king = (p.kings[side] & f) != 0;
      for (int i = 0; i < (king ? 4 : 2); ++i) {
        const int d = kDirs[side].king[i];
        const Bits land = Shift(Shift(f, d) & opp, d) & empty;
        if (!land) continue;
        BitPosition child = p;
        const int to = std::countr_zero(land);
        ApplyBitLeg(child, side, from, to);
        n += Continue(child, side, to, turns);
      }
    }
    return n;
  }
  const Bits empty = p.Empty();
  if (turns == 1) {
    // Only the count of steps matters on the last turn.
    for (int i = 0; i < 4; ++i) {
      const int d = kDirs[side].king[i];
      n += static_cast<std::uint64_t>(std::popcount(StepTargets(i < 2 ? p.Pieces(side) : p.kings[side], d, empty)));
    }
    return n;
  }
  for (int i = 0; i < 4; ++i) {
    const int d = kDirs[side].king[i];
    for (Bits targets = StepTargets(i < 2 ? p.Pieces(side) : p.kings[side], d, empty); targets;
         targets &= targets - 1) {
      const int to = std::countr_zero(targets);
      const int from = std::countr_zero(Shift(Bit(to), Opposite(d)));
      BitPosition child = p;
      ApplyBitLeg(child, side, from, to);
      n += Turns(child, 3 - side, turns - 1);
    }
  }
  return n;
}

}  // namespace

std::uint64_t Perft(const BitPosition& p, int side, int turns) { return Turns(p, side, turns); }

}  // namespace quarnel::engine
