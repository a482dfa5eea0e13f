// SPDX-License-Identifier: GPL-3.0-or-later
// Endgame databases: won, lost or drawn for the side to move in every
// position with up to a few pieces, computed here by retrograde analysis and
// kept compressed in one file. Positions are stored with side 1 to move; a
// position with side 2 to move is looked up turned by half a turn with the
// colours swapped, which is the same position from the other chair.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/bitboard.h"

namespace quarnel::engine::egdb {

enum class Wdl : std::uint8_t { Draw = 0, Win = 1, Loss = 2 };

// How many men and kings each side has; side 1 is the side to move.
struct Material {
  int men1 = 0, kings1 = 0, men2 = 0, kings2 = 0;
  int Pieces() const { return men1 + kings1 + men2 + kings2; }
  friend bool operator==(const Material&, const Material&) = default;
};

// The same position turned by half a turn with the colours swapped.
BitPosition Flipped(const BitPosition& p);

class Database {
 public:
  // Every position of up to `maxPieces` pieces (both sides with at least
  // one), solved. `progress` hears the share done, 0..100.
  static std::unique_ptr<Database> Build(int maxPieces, const std::function<void(int)>& progress = {});

  // Reads a file `Save` wrote; nullopt with `error` set when it is not one
  // (any damage is found: sizes, checksum, values out of range).
  static std::unique_ptr<Database> Load(const std::string& path, std::string& error);
  static std::unique_ptr<Database> FromBytes(const std::string& bytes, std::string& error);
  // Written to a temporary file and renamed into place.
  bool Save(const std::string& path, std::string& error) const;
  std::string Bytes() const;

  int MaxPieces() const { return m_maxPieces; }
  // The value for `side` to move, when the position is in the database.
  std::optional<Wdl> Probe(const BitPosition& p, int side) const;
  // Positions stored (valid or not) and bytes in memory.
  std::uint64_t Entries() const;

 private:
  struct Table {
    Material material;
    std::vector<std::uint8_t> values;  // two bits a position
  };
  const Table* Find(const Material& m) const;

  int m_maxPieces = 0;
  std::vector<Table> m_tables;
};

// The name of the database file for `maxPieces`.
std::string FileName(int maxPieces);

// The database the program's searches use, once one is loaded or built;
// set from any thread, read by every search.
void SetShared(std::shared_ptr<const Database> db);
std::shared_ptr<const Database> Shared();

}  // namespace quarnel::engine::egdb
