// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/position_cache.h"

#include <algorithm>

namespace quarnel::engine {

namespace {
// Must be a power of two: Find wraps with a bit mask, and Grow's doubling keeps it so.
constexpr std::size_t kInitialSlots = 1 << 12;
}

PositionCache::PositionCache() : m_slots(kInitialSlots) {}

void PositionCache::Clear() {
  if (m_used != 0) std::fill(m_slots.begin(), m_slots.end(), Slot{});
  m_used = 0;
  m_overflow.clear();
  m_counts.fill(0);
}

PositionCache::Key PositionCache::KeyOf(const BitPosition& p) {
  // The side to move is not in the key, so each side needs its own cache, as Searcher has.
  return {p.Pieces(1), p.Pieces(2), p.kings[1] | p.kings[2]};
}

std::size_t PositionCache::Hash(const Key& k) {
  std::uint64_t h = k.side1 * 0x9E3779B97F4A7C15ULL;
  h ^= (k.side2 + 0x632BE59BD9B4E019ULL) * 0xC2B2AE3D27D4EB4FULL;
  h ^= (k.kings + 0x85EBCA77C2B2AE63ULL) * 0x165667B19E3779F9ULL;
  return static_cast<std::size_t>(h ^ (h >> 29));
}

// Linear probing ends because Store keeps some slots empty; slots are never freed singly, so no
// probe run breaks.
std::size_t PositionCache::Find(const Key& k) const {
  const std::size_t mask = m_slots.size() - 1;
  std::size_t i = Hash(k) & mask;
  while (m_slots[i].depth != 0 && !(m_slots[i].key == k)) i = (i + 1) & mask;
  return i;
}

bool PositionCache::Lookup(const BitPosition& p, int a, double& value) const {
  const Slot& s = m_slots[Find(KeyOf(p))];
  if (s.depth == 0) return false;
  if (s.depth <= a) {
    value = s.value;
    return true;
  }
  // With depths 7 then 5 stored, asking at 6 passes over 7 and answers from 5.
  for (std::int32_t r = s.next; r >= 0; r = m_overflow[static_cast<std::size_t>(r)].next) {
    const Record& rec = m_overflow[static_cast<std::size_t>(r)];
    if (rec.depth <= a) {
      value = rec.value;
      return true;
    }
  }
  return false;
}

void PositionCache::Store(const BitPosition& p, int a, double value) {
  std::uint32_t& count = m_counts[static_cast<std::size_t>(p.Count())];
  // Tested before counting, so a bucket accepts 1,000,001 stores.
  if (count > kBucketLimit) return;
  ++count;
  const Key k = KeyOf(p);
  std::size_t i = Find(k);
  Slot* s = &m_slots[i];
  if (s->depth == 0) {
    // Grows beyond 70% full: with 4096 slots, the 2868th position triggers it. The slot found
    // earlier is then stale, hence the second Find.
    if ((m_used + 1) * 10 > m_slots.size() * 7) {
      Grow();
      s = &m_slots[Find(k)];
    }
    *s = Slot{k, value, -1, static_cast<std::uint8_t>(a)};
    ++m_used;
    return;
  }
  // Records are kept in falling depth order; a new one matters only when it
  // is lower than all of them.
  std::uint8_t lowest = s->depth;
  std::int32_t* link = &s->next;
  while (*link >= 0) {
    Record& rec = m_overflow[static_cast<std::size_t>(*link)];
    lowest = rec.depth;
    link = &rec.next;
  }
  // After 7 and 5, a 6 is dropped: any node that could use it already matches the 5.
  if (a >= lowest) return;
  const auto index = static_cast<std::int32_t>(m_overflow.size());
  *link = index;  // taken before push_back: the vector may move
  m_overflow.push_back({value, -1, static_cast<std::uint8_t>(a)});
}

void PositionCache::Grow() {
  std::vector<Slot> old(m_slots.size() * 2);
  // Swapped first so that Find probes the new, larger table. Overflow indices stay valid because
  // m_overflow is untouched.
  old.swap(m_slots);
  for (const Slot& s : old)
    if (s.depth != 0) m_slots[Find(s.key)] = s;
}

// Includes entries Store counted but then dropped, so it can exceed the records held.
std::uint64_t PositionCache::StoredCount() const {
  std::uint64_t n = 0;
  for (auto c : m_counts) n += c;
  return n;
}

std::size_t PositionCache::MemoryBytes() const {
  return m_slots.capacity() * sizeof(Slot) + m_overflow.capacity() * sizeof(Record);
}

}  // namespace quarnel::engine
