// SPDX-License-Identifier: GPL-3.0-or-later
// Endgame database files: any bytes are read without harm or refused with a
// reason; a database that is read answers probes within its pieces, and
// written and read again it is the same (a second write changes nothing).
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/egdb.h"
#include "fuzz_input.h"
#include "rules/board.h"

namespace egdb = quarnel::engine::egdb;
using quarnel::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto db = egdb::Database::FromBytes(bytes, error);
  if (!db) {
    Check(!error.empty(), "a refused database without a reason");
    return 0;
  }
  const std::string written = db->Bytes();
  const auto again = egdb::Database::FromBytes(written, error);
  Check(again && again->Bytes() == written, "a database read and written again changed");
  // Two kings, one each side, anywhere: always within the database.
  quarnel::engine::BitPosition p;
  p.kings[1] = quarnel::engine::Bit(quarnel::engine::SquareOf(3, 4));
  p.kings[2] = quarnel::engine::Bit(quarnel::engine::SquareOf(10, 9));
  Check(db->Probe(p, 1).has_value() && db->Probe(p, 2).has_value(), "two kings missing from a database");
  return 0;
}
