// SPDX-License-Identifier: GPL-3.0-or-later
// What a relay socket asks for, read from the query of its upgrade request
// before anything else happens: a host that wants a game code, a host of a
// world tournament table, a guest with a code, or a guest at a table. Plain
// C++, so it is tested and fuzzed without a socket.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quarnel::server {

// Longest query read at all; anything longer is malformed.
inline constexpr std::size_t kMaxRelayQuery = 512;

struct RelayAsk {
  enum class Kind { Malformed, HostCode, HostTable, GuestCode, GuestTable } kind = Kind::Malformed;
  std::string code;   // GuestCode: six digits
  int gid = 0;        // the tournament's game code (tables)
  std::string nick;   // own tournament nick (tables)
  std::string key;    // own tournament key (tables): 30 letters and digits
  std::string table;  // GuestTable: the host's nick

  bool Host() const { return kind == Kind::HostCode || kind == Kind::HostTable; }
};

// The query as it stands in the URL (percent-escaped, without "?"). Exactly
// one of the four shapes, each name once, or Malformed:
//   host=code
//   host=table&gid=N&nick=NICK&key=KEY
//   code=DDDDDD
//   gid=N&table=NICK&nick=NICK&key=KEY
// Nicks are checked here only for their shape (1 to 64 bytes, no control
// characters); the tournament's own nick rule is applied with the key.
RelayAsk ParseRelayQuery(std::string_view query);

// Six decimal digits.
bool IsRelayCode(std::string_view text);

}  // namespace quarnel::server
