// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary lines to the reader of the club relay's control lines and
// checks what it promises: a code is sixteen digits, an address elsewhere is a
// ws or wss address of printable characters without query or fragment, and
// an overlong line is never anything but invalid.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "net/relay_control.h"

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using quarnel::net::RelayControl;
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const RelayControl control = quarnel::net::ReadRelayControl(line);
  if (size > quarnel::net::kMaxRelayControlLine) Check(control.kind == RelayControl::Kind::Invalid);
  if (control.kind == RelayControl::Kind::Code) {
    Check(control.code.size() == quarnel::net::kRelayCodeLength);
    for (char c : control.code) Check(c >= '0' && c <= '9');
  }
  if (control.kind == RelayControl::Kind::Elsewhere) {
    Check(control.url.rfind("ws://", 0) == 0 || control.url.rfind("wss://", 0) == 0);
    for (char c : control.url) Check(c > ' ' && c < 127 && c != '?' && c != '#');
  } else {
    Check(control.url.empty());
  }
  return 0;
}
