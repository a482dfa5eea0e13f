// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/egdb.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/strong_moves.h"

namespace quarnel::engine::egdb {

namespace {

// Solves small draughts endgames backwards from decided positions and keeps a two-bit value per
// position, in memory and in a compressed file. Materials fixes the order of work. For each
// material and its mirror, Build runs a PairSolver, which numbers positions through IndexOf and
// PositionOf, asks Probe about turns that leave the pair, and spreads results back over quiet
// turns. Probe later reads the tables by the same numbering, so numbering, table order and file
// layout must change together. Builder loads or solves a database on a worker thread and publishes
// it through the atomic slot behind Shared.
constexpr char kMagic[8] = {'Q', 'E', 'G', 'D', 'B', '1', '\r', '\n'};
constexpr int kMaxSupported = 6;
// Uses the one two-bit code that Wdl leaves free, so a table cell needs no separate validity flag.
constexpr std::uint8_t kInvalid = 3;

// The 32 dark cells in ascending bit order, and back.
struct DarkCells {
  std::array<int, 32> bit{};
  std::array<int, 64> index{};
};
constexpr DarkCells kDark = [] {
  DarkCells d{};
  int n = 0;
  for (int sq = 0; sq < 64; ++sq) {
    // Light cells get -1, which Rank would use as an array index, so sets passed to it must hold
    // dark cells only.
    d.index[sq] = -1;
    if (kDarkCells & Bit(sq)) {
      d.bit[n] = sq;
      d.index[sq] = n++;
    }
  }
  return d;
}();

// Pascal's triangle: kChoose[n][k] counts the ways to pick k of n cells and is 0 when k exceeds n.
// Unrank relies on those zeros to end its search.
constexpr std::array<std::array<std::uint64_t, 8>, 33> kChoose = [] {
  std::array<std::array<std::uint64_t, 8>, 33> c{};
  for (int n = 0; n <= 32; ++n) {
    c[n][0] = 1;
    for (int k = 1; k < 8; ++k) c[n][k] = n == 0 ? 0 : c[n - 1][k - 1] + c[n - 1][k];
  }
  return c;
}();

// Numbers the sets of equal size from 0 without gaps: the i-th lowest cell, at dark index a, adds
// kChoose[a][i]. Dark cells 0 and 2 give 0 + 1 = 1; cells 1 and 2 give 1 + 1 = 2. The empty set
// ranks 0.
std::uint64_t Rank(Bits set) {
  std::uint64_t r = 0;
  int i = 1;
  for (Bits b = set; b; b &= b - 1) r += kChoose[kDark.index[std::countr_zero(b)]][i++];
  return r;
}

// Inverse of Rank, taking the highest cell first. For r = 1 and k = 2 it stops at a = 2, since
// choosing 2 of 3 gives 3 but 2 of 2 gives 1; r drops to 0 and the last cell is 0.
Bits Unrank(std::uint64_t r, int k) {
  Bits set = 0;
  int a = 31;
  for (int i = k; i >= 1; --i) {
    while (kChoose[a][i] > r) --a;
    r -= kChoose[a][i];
    set |= Bit(kDark.bit[a]);
    --a;
  }
  return set;
}

std::uint64_t GroupSize(int k) { return kChoose[32][k]; }

// The count includes overlapping and otherwise impossible placements, which keeps the index plain
// arithmetic. One king each gives 32 * 32 = 1024; two kings against one give 496 * 32 = 15872. An
// empty group counts as 1.
std::uint64_t TableSize(const Material& m) {
  return GroupSize(m.men1) * GroupSize(m.kings1) * GroupSize(m.men2) * GroupSize(m.kings2);
}

Material MaterialOf(const BitPosition& p) {
  return {std::popcount(p.men[1]), std::popcount(p.kings[1]), std::popcount(p.men[2]), std::popcount(p.kings[2])};
}

Material Swapped(const Material& m) { return {m.men2, m.kings2, m.men1, m.kings1}; }

// Treats the four ranks as digits of a mixed-radix number, with side 2's kings changing fastest.
// With one king each, on dark cells 5 and 7, the index is 5 * 32 + 7 = 167. The material must be
// that of the position.
std::uint64_t IndexOf(const BitPosition& p, const Material& m) {
  return ((Rank(p.men[1]) * GroupSize(m.kings1) + Rank(p.kings[1])) * GroupSize(m.men2) + Rank(p.men[2])) *
             GroupSize(m.kings2) +
         Rank(p.kings[2]);
}

// The position of `index`; false when its pieces overlap or a man stands on
// its crowning row.
bool PositionOf(std::uint64_t index, const Material& m, BitPosition& p) {
  // Digits come off in the reverse of the order IndexOf put them on, fastest first.
  const std::uint64_t r4 = index % GroupSize(m.kings2);
  index /= GroupSize(m.kings2);
  const std::uint64_t r3 = index % GroupSize(m.men2);
  index /= GroupSize(m.men2);
  const std::uint64_t r2 = index % GroupSize(m.kings1);
  const std::uint64_t r1 = index / GroupSize(m.kings1);
  p = {};
  p.men[1] = Unrank(r1, m.men1);
  p.kings[1] = Unrank(r2, m.kings1);
  p.men[2] = Unrank(r3, m.men2);
  p.kings[2] = Unrank(r4, m.kings2);
  // Groups that share a cell make the union smaller than the piece count, which is how overlap
  // shows.
  const int total = std::popcount(p.men[1] | p.kings[1] | p.men[2] | p.kings[2]);
  return total == m.Pieces() && !(p.men[1] & kRowLast) && !(p.men[2] & kRowFirst);
}

// Every material with 2..maxPieces pieces, each side at least one, in the
// order the analysis needs: fewer pieces first, then fewer men (a man that
// crowns leads to a material with one man fewer).
std::vector<Material> Materials(int maxPieces) {
  // The file stores no materials, only values in this order, so changing the loops also changes
  // the file format. For two pieces the list is king against king, king against man, man against
  // king, man against man.
  std::vector<Material> out;
  for (int total = 2; total <= maxPieces; ++total)
    for (int men = 0; men <= total; ++men)
      for (int side1 = 1; side1 < total; ++side1)
        for (int m1 = 0; m1 <= side1; ++m1) {
          const int m2 = men - m1;
          const int side2 = total - side1;
          if (m2 < 0 || m2 > side2) continue;
          out.push_back({m1, side1 - m1, m2, side2 - m2});
        }
  return out;
}

// Four values share a byte, lowest bits first: entry 5 sits in byte 1, shifted by 2.
std::uint8_t Get(const std::vector<std::uint8_t>& packed, std::uint64_t i) {
  return static_cast<std::uint8_t>((packed[i >> 2] >> ((i & 3) * 2)) & 3);
}

// Clears the old two bits before writing; a value above 3 would spill into the neighbouring entry.
void Set(std::vector<std::uint8_t>& packed, std::uint64_t i, std::uint8_t v) {
  std::uint8_t& byte = packed[i >> 2];
  byte = static_cast<std::uint8_t>((byte & ~(3u << ((i & 3) * 2))) | (v << ((i & 3) * 2)));
}

std::uint64_t Checksum(const std::string& bytes) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  // Reading through unsigned char keeps the result the same whether plain char is signed or not.
  for (unsigned char c : bytes) h = (h ^ c) * 0x100000001b3ull;
  return h;
}

// Low byte first whatever the machine's byte order, so files can move between platforms.
void PutU64(std::string& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}

// On a short input both the read position and the value stay untouched.
bool GetU64(const std::string& in, std::size_t& at, std::uint64_t& v) {
  if (in.size() < at + 8) return false;
  v = 0;
  for (int i = 0; i < 8; ++i) v |= std::uint64_t{static_cast<unsigned char>(in[at + i])} << (8 * i);
  at += 8;
  return true;
}

}  // namespace

// Half a turn maps cell sq to 63 - sq, so each side's rows run the other way and side 2's men move
// like side 1's. Flipping twice gives the original position.
BitPosition Flipped(const BitPosition& p) {
  const auto turn = [](Bits b) {
    Bits out = 0;
    for (; b; b &= b - 1) out |= Bit(63 - std::countr_zero(b));
    return out;
  };
  BitPosition f;
  f.men[1] = turn(p.men[2]);
  f.kings[1] = turn(p.kings[2]);
  f.men[2] = turn(p.men[1]);
  f.kings[2] = turn(p.kings[1]);
  return f;
}

namespace {
// Readers get their own shared_ptr, so a replaced database lives until the last search holding it
// lets go. The function-local static is ready at its first use, even during static initialisation.
std::atomic<std::shared_ptr<const Database>>& SharedSlot() {
  static std::atomic<std::shared_ptr<const Database>> slot;
  return slot;
}
}  // namespace

void SetShared(std::shared_ptr<const Database> db) { SharedSlot().store(std::move(db)); }
std::shared_ptr<const Database> Shared() { return SharedSlot().load(); }

std::string FileName(int maxPieces) { return "quarnel-endgames-" + std::to_string(maxPieces) + ".qdb"; }

const Database::Table* Database::Find(const Material& m) const {
  for (const auto& t : m_tables)
    if (t.material == m) return &t;
  return nullptr;
}

std::uint64_t Database::Entries() const {
  std::uint64_t n = 0;
  for (const auto& t : m_tables) n += TableSize(t.material);
  return n;
}

std::optional<Wdl> Database::Probe(const BitPosition& position, int side) const {
  const BitPosition p = side == 1 ? position : Flipped(position);
  const Material m = MaterialOf(p);
  // A side without pieces has no table; PairSolver decides that case itself before asking.
  if (m.Pieces() > m_maxPieces || m.men1 + m.kings1 == 0 || m.men2 + m.kings2 == 0) return std::nullopt;
  const Table* t = Find(m);
  // During Build this is the usual answer for a material whose turn has not come yet.
  if (!t) return std::nullopt;
  const std::uint8_t v = Get(t->values, IndexOf(p, m));
  if (v == kInvalid) return std::nullopt;
  // Works because the stored codes 0, 1 and 2 equal the Wdl enumerators; Final must keep to them.
  return static_cast<Wdl>(v);
}

namespace {

// The analysis of one material and its mirror (the other side to move).
class PairSolver {
 public:
  // Keeps a reference to the callback, not a copy, so the caller's function object must outlive
  // the solver.
  PairSolver(const std::vector<Material>& pair, const std::function<std::optional<Wdl>(const BitPosition&)>& solved,
             const std::atomic<bool>* stop)
      : m_pair(pair), m_solved(solved), m_stop(stop) {
    for (const auto& m : pair) {
      m_state.emplace_back(TableSize(m), 0);
      m_remaining.emplace_back(TableSize(m), 0);
    }
  }

  // False when stopped.
  bool Run() {
    // Both tables need their counters filled before any result spreads, because Propagate in one
    // table lowers the counters of the other.
    for (std::size_t t = 0; t < m_pair.size(); ++t)
      if (!FirstPass(t)) return false;
    // Each settled position is taken once and may settle its predecessors. When the queue runs
    // dry, whatever is still open cannot be forced either way and counts as drawn.
    for (std::uint64_t n = 0; !m_queue.empty(); ++n) {
      if ((n & 0xFFFF) == 0 && Stopped()) return false;
      const auto [t, index] = m_queue.front();
      m_queue.pop_front();
      Propagate(t, index);
    }
    return true;
  }

  // 0 draw, 1 win, 2 loss, 3 invalid.
  std::uint8_t Final(std::size_t t, std::uint64_t index) const {
    const std::uint8_t s = m_state[t][index];
    if (s == kWin) return 1;
    if (s == kLoss) return 2;
    if (s == kBad) return kInvalid;
    // Covers both kUnknown and kDrawChild.
    return 0;
  }

 private:
  // kDrawChild marks a position that has a drawing turn: it can still become a win but no longer a
  // loss.
  static constexpr std::uint8_t kUnknown = 0, kWin = 1, kLoss = 2, kBad = 3, kDrawChild = 4;

  std::size_t TableOf(const Material& m) const {
    for (std::size_t t = 0; t < m_pair.size(); ++t)
      if (m_pair[t] == m) return t;
    return m_pair.size();
  }

  // The state is written before queueing, and Propagate skips settled states, so no position
  // enters the queue twice.
  void Resolve(std::size_t t, std::uint64_t index, std::uint8_t value) {
    m_state[t][index] = value;
    m_queue.emplace_back(t, index);
  }

  bool Stopped() const { return m_stop && m_stop->load(std::memory_order_relaxed); }

  bool FirstPass(std::size_t t) {
    const Material& m = m_pair[t];
    strong::TurnList turns;
    for (std::uint64_t index = 0; index < TableSize(m); ++index) {
      if ((index & 0xFFFF) == 0 && Stopped()) return false;
      BitPosition p;
      if (!PositionOf(index, m, p)) {
        m_state[t][index] = kBad;
        continue;
      }
      strong::GenerateTurns(p, 1, turns);
      // A side that cannot move has lost; these positions are among the seeds of the whole
      // analysis.
      if (turns.count == 0) {
        Resolve(t, index, kLoss);
        continue;
      }
      const int kings = std::popcount(p.kings[1]);
      int remaining = 0;
      bool drawChild = false, won = false;
      for (int i = 0; i < turns.count && !won; ++i) {
        const strong::Turn& turn = turns.turns[i];
        // A quiet turn without crowning keeps the material, so its result lies in this pair and is
        // not known yet. It is only counted here; Propagate takes the count down later. Captures
        // and crownings lead to materials solved earlier and are looked up at once.
        if (!turn.capture && std::popcount(turn.after.kings[1]) == kings) {
          ++remaining;
          continue;
        }
        // After the turn the opponent moves, so the position is flipped to make the opponent side
        // 1. Its loss is a win here.
        const BitPosition child = Flipped(turn.after);
        std::optional<Wdl> v;
        if (!(child.men[1] | child.kings[1]))
          v = Wdl::Loss;  // the side to move there has nothing left
        else
          v = m_solved(child);
        if (v == Wdl::Loss) won = true;
        if (v == Wdl::Draw) drawChild = true;
      }
      if (won) {
        // The loop may have stopped early, leaving the count short; that does no harm, as a won
        // position is never counted down.
        Resolve(t, index, kWin);
      } else if (remaining == 0) {
        if (drawChild)
          m_state[t][index] = kDrawChild;
        else
          Resolve(t, index, kLoss);
      } else {
        // A side has at most five pieces with four single steps each, so the count stays within 20
        // and fits a byte.
        m_remaining[t][index] = static_cast<std::uint8_t>(remaining);
        if (drawChild) m_state[t][index] = kDrawChild;
      }
    }
    return true;
  }

  // The positions one quiet turn before `index`, each told what it leads to.
  void Propagate(std::size_t t, std::uint64_t index) {
    const Material& m = m_pair[t];
    BitPosition p;
    PositionOf(index, m, p);
    const bool lost = m_state[t][index] == kLoss;
    // The side to move alternates, so predecessors lie in the mirror table; for a material equal
    // to its own mirror that is the same table.
    const std::size_t before = TableOf(Swapped(m));
    const Bits empty = p.Empty();
    // Side 2 of `p` made the last turn: a king from any neighbour, a man
    // from behind it (side 2's men move towards lower rows).
    for (int kind = 0; kind < 2; ++kind) {
      const Bits pieces = kind == 0 ? p.men[2] : p.kings[2];
      for (Bits rest = pieces; rest; rest &= rest - 1) {
        const int to = std::countr_zero(rest);
        for (int d = 0; d < 4; ++d) {
          if (kind == 0 && d >= 2) break;  // directions 0 and 1 raise the row
          // Steps backwards: the piece now on `to` must have come from a cell that is empty in
          // this position.
          const Bits from = Shift(Bit(to), d) & empty;
          if (!from) continue;
          BitPosition r = p;
          Bits& group = kind == 0 ? r.men[2] : r.kings[2];
          group ^= Bit(to) | from;
          // FirstPass counted only turns the generator allows, so the same turns must be undone
          // here, or the counters would reach zero too early.
          if (Jumpers(r, 2)) continue;  // a capture was due: no quiet turn
          const BitPosition q = Flipped(r);
          const std::uint64_t qi = IndexOf(q, m_pair[before]);
          std::uint8_t& s = m_state[before][qi];
          if (s == kWin || s == kLoss || s == kBad) continue;
          // One turn into a lost position is enough to win. Otherwise this position is won for the
          // opponent, so the predecessor loses one hope, and it is lost when none remain and no
          // turn draws.
          if (lost) {
            Resolve(before, qi, kWin);
          } else if (--m_remaining[before][qi] == 0 && s != kDrawChild) {
            Resolve(before, qi, kLoss);
          }
        }
      }
    }
  }

  std::vector<Material> m_pair;
  const std::function<std::optional<Wdl>(const BitPosition&)>& m_solved;
  const std::atomic<bool>* m_stop;
  std::vector<std::vector<std::uint8_t>> m_state;
  std::vector<std::vector<std::uint8_t>> m_remaining;
  std::deque<std::pair<std::size_t, std::uint64_t>> m_queue;
};

}  // namespace

std::unique_ptr<Database> Database::Build(int maxPieces, const std::function<void(int)>& progress,
                                          const std::atomic<bool>* stop) {
  auto db = std::make_unique<Database>();
  // Out-of-range requests are pulled in: 1 becomes 2 and 9 becomes 6.
  db->m_maxPieces = std::clamp(maxPieces, 2, kMaxSupported);
  const auto materials = Materials(db->m_maxPieces);
  std::uint64_t total = 0, done = 0;
  for (const auto& m : materials) total += TableSize(m);
  // Looks into the database under construction, with side 1 to move because FirstPass has already
  // flipped the child.
  const std::function<std::optional<Wdl>(const BitPosition&)> solved = [&db](const BitPosition& p) {
    return db->Probe(p, 1);
  };
  for (const auto& m : materials) {
    // The mirror of an earlier material was solved together with it.
    if (db->Find(m)) continue;
    std::vector<Material> pair{m};
    // Quiet turns lead back and forth between a material and its mirror, so neither can be solved
    // alone. Two kings against one pairs with one against two; king against king stands by itself.
    if (!(Swapped(m) == m)) pair.push_back(Swapped(m));
    PairSolver solver(pair, solved, stop);
    // A stopped run drops the tables finished so far with the database.
    if (!solver.Run()) return nullptr;
    for (std::size_t t = 0; t < pair.size(); ++t) {
      Table table;
      table.material = pair[t];
      const std::uint64_t n = TableSize(pair[t]);
      // Rounds up to whole bytes: 1024 entries take 256. FromBytes must use the same rounding.
      table.values.assign((n + 3) / 4, 0);
      for (std::uint64_t i = 0; i < n; ++i) Set(table.values, i, solver.Final(t, i));
      db->m_tables.push_back(std::move(table));
      done += n;
    }
    if (progress) progress(static_cast<int>(done * 100 / total));
  }
  // Stored in the canonical order, whatever order the pairs were solved in.
  std::vector<Table> ordered;
  for (const auto& m : materials)
    for (auto& t : db->m_tables)
      if (t.material == m) ordered.push_back(std::move(t));
  db->m_tables = std::move(ordered);
  return db;
}

// The layout is the 8 magic bytes, four 8-byte numbers and then the zlib stream, 40 bytes before
// the packed data. Size and checksum describe the unpacked values.
std::string Database::Bytes() const {
  std::string raw;
  for (const auto& t : m_tables) raw.append(reinterpret_cast<const char*>(t.values.data()), t.values.size());
  uLongf packedSize = compressBound(raw.size());
  std::string packed(packedSize, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
            raw.size(), 9);
  // compressBound gave only an upper limit; compress2 has put the real length into packedSize.
  packed.resize(packedSize);
  std::string out(kMagic, sizeof kMagic);
  PutU64(out, static_cast<std::uint64_t>(m_maxPieces));
  PutU64(out, raw.size());
  PutU64(out, Checksum(raw));
  PutU64(out, packed.size());
  out += packed;
  return out;
}

std::unique_ptr<Database> Database::FromBytes(const std::string& bytes, std::string& error) {
  error.clear();
  if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
    error = "not an endgame database";
    return nullptr;
  }
  std::size_t at = sizeof kMagic;
  std::uint64_t maxPieces = 0, rawSize = 0, checksum = 0, packedSize = 0;
  if (!GetU64(bytes, at, maxPieces) || !GetU64(bytes, at, rawSize) || !GetU64(bytes, at, checksum) ||
      !GetU64(bytes, at, packedSize)) {
    error = "the file ends inside its header";
    return nullptr;
  }
  if (maxPieces < 2 || maxPieces > kMaxSupported) {
    error = "an unknown number of pieces";
    return nullptr;
  }
  const auto materials = Materials(static_cast<int>(maxPieces));
  std::uint64_t expected = 0;
  for (const auto& m : materials) expected += (TableSize(m) + 3) / 4;
  // Compared before the buffer is allocated, so a damaged header cannot ask for an arbitrary size.
  // For two pieces the four tables must add up to 1024 bytes. Extra bytes after the packed data
  // are refused too.
  if (rawSize != expected || packedSize != bytes.size() - at) {
    error = "the file's sizes do not fit its number of pieces";
    return nullptr;
  }
  std::string raw(rawSize, '\0');
  uLongf rawLength = rawSize;
  if (uncompress(reinterpret_cast<Bytef*>(raw.data()), &rawLength, reinterpret_cast<const Bytef*>(bytes.data() + at),
                 packedSize) != Z_OK ||
      rawLength != rawSize || Checksum(raw) != checksum) {
    error = "the file is damaged";
    return nullptr;
  }
  auto db = std::make_unique<Database>();
  db->m_maxPieces = static_cast<int>(maxPieces);
  std::size_t offset = 0;
  // Cuts the values apart in the order Bytes joined them; only that order tells which table is
  // which.
  for (const auto& m : materials) {
    Table t;
    t.material = m;
    const std::size_t size = (TableSize(m) + 3) / 4;
    t.values.assign(raw.begin() + static_cast<std::ptrdiff_t>(offset),
                    raw.begin() + static_cast<std::ptrdiff_t>(offset + size));
    offset += size;
    db->m_tables.push_back(std::move(t));
  }
  return db;
}

std::unique_ptr<Database> Database::Load(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot be opened";
    return nullptr;
  }
  // The largest database this program makes is far below this.
  constexpr std::streamoff kLimit = std::streamoff{1} << 31;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0 || size > kLimit) {
    error = "too large for an endgame database";
    return nullptr;
  }
  in.seekg(0);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  in.read(bytes.data(), size);
  if (!in) {
    error = "cannot be read";
    return nullptr;
  }
  return FromBytes(bytes, error);
}

bool Database::Save(const std::string& path, std::string& error) const {
  const std::string temp = path + ".part";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    const std::string bytes = Bytes();
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing brings out write errors while the temporary file can still be dropped, and the
    // stream closes at the end of the block, before the rename.
    out.flush();
    if (!out) {
      error = "cannot write " + temp;
      std::remove(temp.c_str());
      return false;
    }
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    error = "cannot rename " + temp + " to " + path;
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

// Clamped the same way as in Build, so the file name and the loaded piece count can be compared
// with m_pieces.
Builder::Builder(std::string folder, int pieces)
    : m_folder(std::move(folder)), m_pieces(std::clamp(pieces, 2, kMaxSupported)) {}

Builder::~Builder() { Stop(); }

std::string Builder::Path() const { return (std::filesystem::path(m_folder) / FileName(m_pieces)).string(); }

std::string Builder::Error() const {
  const std::lock_guard lock(m_mutex);
  return m_error;
}

void Builder::Start() {
  const std::lock_guard lock(m_mutex);
  // A finished worker stays joinable until Stop, so a second call starts nothing.
  if (m_worker.joinable() || m_state.load() != State::Idle) return;
  // Set before the thread exists, so a WaitUntilDone right after Start does not mistake Idle for
  // finished.
  m_state = State::Working;
  m_worker = std::thread([this] { Work(); });
}

// Takes no lock: the worker needs m_mutex in order to finish, and joining while holding it would
// deadlock.
void Builder::Stop() {
  m_stop = true;
  if (m_worker.joinable()) m_worker.join();
}

bool Builder::WaitUntilDone(std::chrono::milliseconds timeout) {
  std::unique_lock lock(m_mutex);
  return m_done.wait_for(lock, timeout, [this] { return m_state.load() != State::Working; });
}

void Builder::Work() {
  const auto finish = [this](State state, std::string error) {
    // Changing the state under the lock keeps a waiter from missing the notice between its check
    // and its sleep.
    const std::lock_guard lock(m_mutex);
    m_error = std::move(error);
    m_state = state;
    m_done.notify_all();
  };
  const auto publish = [this](std::unique_ptr<Database> db) {
    const auto current = Shared();
    if (!current || current->MaxPieces() < db->MaxPieces()) SetShared(std::move(db));
  };
  // A database found with the program may know as much already.
  if (const auto current = Shared(); current && current->MaxPieces() >= m_pieces) {
    m_progress = 100;
    finish(State::Ready, {});
    return;
  }
  const std::string path = Path();
  std::string why;
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) {
    // The piece count must match exactly, even if the file itself reads well.
    if (auto db = Database::Load(path, why); db && db->MaxPieces() == m_pieces) {
      publish(std::move(db));
      m_progress = 100;
      finish(State::Ready, {});
      return;
    }
    // A damaged or foreign file is solved again and replaced below.
  }
  auto db = Database::Build(
      m_pieces, [this](int percent) { m_progress = percent; }, &m_stop);
  if (!db) {
    finish(State::Idle, {});  // stopped: nothing written
    return;
  }
  m_built = true;
  std::string error;
  std::filesystem::create_directories(m_folder, ec);
  if (ec)
    error = "cannot make the folder " + m_folder + ": " + ec.message();
  else
    db->Save(path, error);
  // Even a database that could not be kept plays this session.
  publish(std::move(db));
  m_progress = 100;
  finish(error.empty() ? State::Ready : State::Failed, error);
}

}  // namespace quarnel::engine::egdb
