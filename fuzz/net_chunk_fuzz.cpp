// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the peer reader in every role, cut into reads at
// places chosen by the input, and checks what the reader promises: it never
// holds an unfinished frame's worth of bytes, every leg names two dark cells
// a diagonal step or jump apart, names and chat lines fit their limits and
// carry no control characters, a rating lies within what the club keeps, a
// game id is sixteen hexadecimal digits, the additions' messages come only
// from a peer that announced them, and nothing comes after an Invalid event or a
// client's abort.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "files/text.h"
#include "net/peer_protocol.h"

namespace {

using quarnel::net::PeerEvent;
using quarnel::net::PeerEventKind;

void Check(bool ok) {
  if (!ok) std::abort();
}

bool Clean(const std::string& utf8, std::size_t maxChars) {
  const std::string bytes = quarnel::files::Utf8ToCp1251(utf8);
  if (bytes.size() > maxChars) return false;
  for (unsigned char b : bytes)
    if (b < 0x20 || b == 0x7F || b == 0x98) return false;
  return true;
}

void CheckEvent(const PeerEvent& e) {
  switch (e.kind) {
    case PeerEventKind::Leg: {
      const auto& m = e.leg;
      Check(quarnel::rules::IsPlayable(m.fromRow, m.fromCol) && quarnel::rules::IsPlayable(m.toRow, m.toCol));
      Check(quarnel::rules::IsDarkCell(m.fromRow, m.fromCol) && quarnel::rules::IsDarkCell(m.toRow, m.toCol));
      const int dr = std::abs(m.toRow - m.fromRow), dc = std::abs(m.toCol - m.fromCol);
      Check(dr == dc && (dr == 1 || dr == 2));
      break;
    }
    case PeerEventKind::Time:
      Check(e.hundredths >= 0 && e.hundredths < 100 * 3600 * 100);
      break;
    case PeerEventKind::Chat:
      Check(!e.text.empty() && Clean(e.text, quarnel::net::kMaxChatLength));
      break;
    case PeerEventKind::HandshakeRequest:
      Check(!e.rating || (*e.rating >= quarnel::net::kMinRating && *e.rating <= quarnel::net::kMaxRating));
      Check(Clean(e.text, quarnel::net::kMaxNameLength));
      break;
    case PeerEventKind::HandshakeAnswer:
      Check(Clean(e.text, quarnel::net::kMaxNameLength));
      Check(e.gameId.empty() || (e.announced && quarnel::net::IsGameId(e.gameId)));
      break;
    default:
      break;
  }
}

void Run(quarnel::net::NetRole role, bool world, std::string_view data, std::uint8_t cutSeed) {
  quarnel::net::PeerReader reader(role, world);
  bool ended = false;
  std::size_t pos = 0;
  std::size_t step = 1;
  while (pos < data.size()) {
    step = (step * 7 + cutSeed) % 31 + 1;  // read sizes 1..31, varied by the seed
    const auto events = reader.Feed(data.substr(pos, step));
    pos += step;
    for (const auto& e : events) {
      Check(!ended);
      CheckEvent(e);
      if (e.kind == PeerEventKind::Alive || e.kind == PeerEventKind::Cut) Check(reader.PeerAnnounced());
      if (e.kind == PeerEventKind::Invalid || (e.kind == PeerEventKind::Abort && role == quarnel::net::NetRole::Client))
        ended = true;
    }
    Check(reader.Pending() < quarnel::net::kFrameLength + 1 || !reader.HandshakeDone());
    Check(reader.Pending() <= data.size());
  }
  Check(ended == reader.Stopped());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t seed = bytes[0];
  const std::string_view data(reinterpret_cast<const char*>(bytes + 1), size - 1);
  for (auto role : {quarnel::net::NetRole::Server, quarnel::net::NetRole::Client})
    for (bool world : {false, true}) {
      Run(role, world, data, seed);
      // Whole, as one read, too.
      quarnel::net::PeerReader reader(role, world);
      for (const auto& e : reader.Feed(data)) CheckEvent(e);
    }
  return 0;
}
