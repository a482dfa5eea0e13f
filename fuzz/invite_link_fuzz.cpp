// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary text to the invite link reader and checks what it
// promises: a link read is either a sixteen-digit code or a nick within the
// club's rules at a plain host, an overlong text is never a link, a fault
// comes without a link, and the link written back reads as the same link.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "club_wire/invite_link.h"
#include "club_wire/wire.h"

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quarnel::club;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const InviteRead read = ReadInviteLink(text);
  if (size > kMaxInviteLinkLength) Check(!read.link && read.fault == InviteFault::TooLong);
  Check(read.link.has_value() == (read.fault == InviteFault::None));
  if (!read.link) return 0;
  const InviteLink& link = *read.link;
  Check(!link.host.empty());
  for (char c : link.host) Check(c > ' ' && c < 127 && c != '/' && c != '@' && c != '?' && c != '#');
  if (link.port) Check(*link.port >= 1 && *link.port <= 65535);
  if (link.kind == InviteKind::Play) {
    Check(link.code.size() == 16 && link.nick.empty());
    for (char c : link.code) Check(c >= '0' && c <= '9');
  } else {
    Check(link.code.empty() && CheckPassportField(FieldKind::Nick, link.nick) != FieldCheck::Invalid);
  }
  const InviteRead again = ReadInviteLink(InviteLinkText(link));
  Check(again.link.has_value() && *again.link == link);
  return 0;
}
