// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/relay_control.h"

#include <algorithm>

namespace quarnel::net {

namespace {
// True for empty text as well; the caller fixes the length before asking.
bool Digits(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}
// Printable ASCII without blanks, and nothing that would add a query or a
// fragment to the address.
bool PlainAddressText(std::string_view s) {
  // The two bounds also refuse bytes above 127, whether char is signed or not.
  return std::all_of(s.begin(), s.end(), [](char c) { return c > ' ' && c < 127 && c != '?' && c != '#'; });
}
}  // namespace

// A line that fits no form exactly, e.g. one with a trailing blank after "PAIRED", returns the
// control as it was default-constructed.
RelayControl ReadRelayControl(std::string_view line) {
  RelayControl control;
  if (line.size() > kMaxRelayControlLine) return control;
  if (line == "WAITING") {
    control.kind = RelayControl::Kind::Waiting;
  } else if (line == "PAIRED") {
    control.kind = RelayControl::Kind::Paired;
  } else if (line.size() == 5 + kRelayCodeLength && line.substr(0, 5) == "CODE " && Digits(line.substr(5))) {
    control.kind = RelayControl::Kind::Code;
    control.code = std::string(line.substr(5));
  } else if (line.substr(0, 10) == "ELSEWHERE ") {
    const std::string_view url = line.substr(10);
    const bool ws = url.substr(0, 5) == "ws://" && url.size() > 5;
    const bool wss = url.substr(0, 6) == "wss://" && url.size() > 6;
    // `kind` and `url` are set together only once the address passes, so a refused one leaves no
    // trace in the result.
    if ((ws || wss) && PlainAddressText(url)) {
      control.kind = RelayControl::Kind::Elsewhere;
      control.url = std::string(url);
    }
  }
  return control;
}

}  // namespace quarnel::net
