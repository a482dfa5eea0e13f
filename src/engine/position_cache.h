// SPDX-License-Identifier: GPL-3.0-or-later
// A cache of search results by position, answering exactly as a list of
// (position, depth index, value) entries scanned in the order they were
// stored would: the first entry for the position whose depth index is at
// most the asking node's index gives the answer.
//
// Instead of scanning, entries live in a hash table keyed by the position.
// Of the entries stored for one position only those whose depth index is
// lower than every earlier one's can ever be the first match, so only those
// are kept, in storage order (usually one). Every store still counts against
// its bucket's limit, the bucket being the number of pieces on the board.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/bitboard.h"

namespace quarnel::engine {

class PositionCache {
 public:
  static constexpr std::uint32_t kBucketLimit = 1'000'000;

  PositionCache();

  // Forgets every entry; the memory stays for the next search.
  void Clear();

  // The value of the first stored entry for `p` with depth index <= a.
  bool Lookup(const BitPosition& p, int a, double& value) const;

  // Records an entry, unless the position's bucket already holds more than
  // the limit.
  void Store(const BitPosition& p, int a, double value);

  // Entries stored since the last Clear, all buckets together.
  std::uint64_t StoredCount() const;
  // Bytes held by the table and its overflow records.
  std::size_t MemoryBytes() const;

 private:
  struct Key {
    Bits side1 = 0, side2 = 0, kings = 0;
    friend bool operator==(const Key&, const Key&) = default;
  };
  // One position: its first record inline, later ones in m_overflow.
  struct Slot {
    Key key;
    double value = 0;
    std::int32_t next = -1;  // index into m_overflow, -1 for none
    std::uint8_t depth = 0;  // 0 marks an unused slot (stored depths are >= 3)
  };
  struct Record {
    double value;
    std::int32_t next;
    std::uint8_t depth;
  };

  static Key KeyOf(const BitPosition& p);
  static std::size_t Hash(const Key& k);
  std::size_t Find(const Key& k) const;  // slot of k, or the empty slot where it belongs
  void Grow();

  std::vector<Slot> m_slots;
  std::size_t m_used = 0;
  std::vector<Record> m_overflow;
  std::array<std::uint32_t, 25> m_counts{};
};

}  // namespace quarnel::engine
