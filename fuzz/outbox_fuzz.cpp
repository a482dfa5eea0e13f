// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes the reader of the outbox of results: whatever the file holds, the
// reader keeps within its bounds, and every entry it accepts makes a request
// of its kind, writes back to a text that reads as the same entries, and has
// an id the service takes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "club/outbox.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quarnel::club;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const OutboxRead read = ReadOutboxText(text);
  if (read.entries.size() > kOutboxMaxEntries) std::abort();
  for (const OutboxEntry& e : read.entries) {
    if (!IsOutboxId(e.id)) std::abort();
    const ClubRequest request = OutboxRequest(e);
    if (request.fields.size() != e.fields.size() + 1 || request.fields.front().second != e.id) std::abort();
    (void)request.Body();
  }
  const OutboxRead again = ReadOutboxText(WriteOutboxText(read.entries));
  if (!again.headerOk || again.damagedLines != 0 || again.entries != read.entries) std::abort();
  return 0;
}
