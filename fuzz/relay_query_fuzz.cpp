// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes the relay's reading of an upgrade request's query: whatever it
// reads is one of the four shapes with every field within its bounds. The
// same bytes, read as an address, must group within bounds too (the
// per-address limits key on the group), and read as a table host's first
// message it yields a game id only from its end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "server/relay_query.h"
#include "server/request.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quarnel::server;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const RelayAsk ask = ParseRelayQuery(input);
  const auto check = [](bool holds) {
    if (!holds) std::abort();
  };
  switch (ask.kind) {
    case RelayAsk::Kind::Malformed:
    case RelayAsk::Kind::HostCode:
      check(ask.code.empty() && ask.nick.empty() && ask.key.empty() && ask.table.empty());
      break;
    case RelayAsk::Kind::GuestCode:
      check(IsRelayCode(ask.code) && ask.nick.empty() && ask.key.empty());
      break;
    case RelayAsk::Kind::HostTable:
    case RelayAsk::Kind::GuestTable:
      check(ask.gid >= 0 && ask.gid <= 999999 && ask.key.size() == 30 && !ask.nick.empty() && ask.nick.size() <= 64);
      check((ask.kind == RelayAsk::Kind::GuestTable) == !ask.table.empty());
      break;
  }
  // The same bytes as a host's first message: a game id is all it yields.
  const std::string id = HostAnswerGameId(input);
  check(id.empty() || (id.size() == kRelayGameIdLength && input.ends_with(":" + id)));
  if (size <= 64) {
    const std::string group = AddressGroup(input);
    check(group.size() <= 64 + 3);
  }
  return 0;
}
