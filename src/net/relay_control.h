// SPDX-License-Identifier: GPL-3.0-or-later
// The club relay's control lines, as a relay link reads them before the
// relay pairs it: plain C++, so that the reader can be fuzzed without Qt.
#pragma once

#include <string>
#include <string_view>

namespace quarnel::net {

struct RelayControl {
  enum class Kind { Code, Waiting, Paired, Elsewhere, Invalid };
  Kind kind = Kind::Invalid;
  std::string code;  // Code: kRelayCodeLength digits
  std::string url;   // Elsewhere: a ws:// or wss:// address without query
};

// The digits of a game code.
inline constexpr std::size_t kRelayCodeLength = 16;

// The longest control line the relay sends.
inline constexpr std::size_t kMaxRelayControlLine = 512;

// Reads one line: "CODE " and sixteen digits, "WAITING", "PAIRED" or "ELSEWHERE <url>";
// anything else (other words, other digits, an address of another kind,
// control characters, blanks, an overlong line) is Invalid.
RelayControl ReadRelayControl(std::string_view line);

}  // namespace quarnel::net
