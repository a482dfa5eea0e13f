// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/perft.h"

namespace quarnel::engine {

namespace {

// Directions as compile-time constants per side, so every shift below is a
// fixed instruction: forward pair first, then the kings' backward pair.
template <int Side>
struct Dirs {
  static constexpr int f0 = Side == 1 ? 0 : 2, f1 = Side == 1 ? 1 : 3;
  static constexpr int b0 = Side == 1 ? 2 : 0, b1 = Side == 1 ? 3 : 1;
};

template <int Side>
std::uint64_t Turns(const BitPosition& p, int turns);

// Landing cells of jumps in direction D by `movers`.
template <int D>
constexpr Bits JumpLandings(Bits movers, Bits opp, Bits empty) {
  return Shift(Shift(movers, D) & opp, D) & empty;
}

template <int Side, int D>
std::uint64_t JumpsFrom(const BitPosition& p, int from, int turns);

// Completions of a capture by the piece now on `sq`, which has just jumped.
template <int Side>
std::uint64_t Continue(const BitPosition& p, int sq, int turns) {
  using Dir = Dirs<Side>;
  const Bits f = Bit(sq), empty = p.Empty(), opp = p.Pieces(3 - Side);
  const bool king = (p.kings[Side] & f) != 0;
  std::uint64_t n = 0;
  bool any = false;
  if (JumpLandings<Dir::f0>(f, opp, empty)) n += JumpsFrom<Side, Dir::f0>(p, sq, turns), any = true;
  if (JumpLandings<Dir::f1>(f, opp, empty)) n += JumpsFrom<Side, Dir::f1>(p, sq, turns), any = true;
  if (king) {
    if (JumpLandings<Dir::b0>(f, opp, empty)) n += JumpsFrom<Side, Dir::b0>(p, sq, turns), any = true;
    if (JumpLandings<Dir::b1>(f, opp, empty)) n += JumpsFrom<Side, Dir::b1>(p, sq, turns), any = true;
  }
  return any ? n : Turns<3 - Side>(p, turns - 1);
}

// The jump from `from` in direction D (known to be legal) and all its continuations.
template <int Side, int D>
std::uint64_t JumpsFrom(const BitPosition& p, int from, int turns) {
  const int to = std::countr_zero(Shift(Shift(Bit(from), D), D));
  BitPosition child = p;
  ApplyBitLeg(child, Side, from, to);
  return Continue<Side>(child, to, turns);
}

template <int Side>
std::uint64_t Turns(const BitPosition& p, int turns) {
  if (turns == 0) return 1;
  using Dir = Dirs<Side>;
  const Bits empty = p.Empty(), opp = p.Pieces(3 - Side);
  const Bits all = p.Pieces(Side), kings = p.kings[Side];

  // Captures: each jumper in board order, its directions in kind order.
  const Bits back0 = Shift(Shift(empty, Opposite(Dir::b0)) & opp, Opposite(Dir::b0));
  const Bits back1 = Shift(Shift(empty, Opposite(Dir::b1)) & opp, Opposite(Dir::b1));
  const Bits fwd0 = Shift(Shift(empty, Opposite(Dir::f0)) & opp, Opposite(Dir::f0));
  const Bits fwd1 = Shift(Shift(empty, Opposite(Dir::f1)) & opp, Opposite(Dir::f1));
  const Bits jumpers = (all & (fwd0 | fwd1)) | (kings & (back0 | back1));
  if (jumpers) {
    std::uint64_t n = 0;
    for (Bits rest = jumpers; rest; rest &= rest - 1) {
      const int from = std::countr_zero(rest);
      const Bits f = Bit(from);
      if (f & fwd0) n += JumpsFrom<Side, Dir::f0>(p, from, turns);
      if (f & fwd1) n += JumpsFrom<Side, Dir::f1>(p, from, turns);
      if (f & kings & back0) n += JumpsFrom<Side, Dir::b0>(p, from, turns);
      if (f & kings & back1) n += JumpsFrom<Side, Dir::b1>(p, from, turns);
    }
    return n;
  }

  const Bits t0 = Shift(all, Dir::f0) & empty, t1 = Shift(all, Dir::f1) & empty;
  const Bits t2 = Shift(kings, Dir::b0) & empty, t3 = Shift(kings, Dir::b1) & empty;
  if (turns == 1)
    return static_cast<std::uint64_t>(std::popcount(t0) + std::popcount(t1) + std::popcount(t2) + std::popcount(t3));
  std::uint64_t n = 0;
  auto steps = [&](Bits targets, int back) {
    for (; targets; targets &= targets - 1) {
      const int to = std::countr_zero(targets);
      BitPosition child = p;
      ApplyBitLeg(child, Side, std::countr_zero(Shift(Bit(to), back)), to);
      n += Turns<3 - Side>(child, turns - 1);
    }
  };
  steps(t0, Opposite(Dir::f0));
  steps(t1, Opposite(Dir::f1));
  steps(t2, Opposite(Dir::b0));
  steps(t3, Opposite(Dir::b1));
  return n;
}

}  // namespace

std::uint64_t Perft(const BitPosition& p, int side, int turns) {
  return side == 1 ? Turns<1>(p, turns) : Turns<2>(p, turns);
}

}  // namespace quarnel::engine
