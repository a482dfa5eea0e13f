// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes the program's readers of club service replies: every reply rule,
// every operation's reader, the number conversion and the directory.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "club_wire/operations.h"
#include "club_wire/wire.h"

// Passes the same bytes to each reader in turn and drops every result, refusals included, so an
// input fails only by a crash, an escaping exception or a sanitizer report.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quarnel::club;
  // Borrows the fuzzer's buffer without copying; no null byte ends it, so a reader must stop at
  // the view's size.
  const std::string_view reply(reinterpret_cast<const char*>(data), size);

  (void)ReadRegisterReply(reply);
  (void)ReadLoginReply(reply, "Ann", "secret12");
  (void)ReadTop10Reply(reply);
  (void)ReadInfoReply(reply);
  (void)ReadGameRecordReply(reply);
  (void)ReadGameRecordAtCreationReply(reply);
  (void)ReadRecordsReply(reply, 23);
  (void)ReadStatsReply(reply, 23);
  (void)ReadTourLoginReply(reply, PresetTour(23));
  (void)ReadTourTop10Reply(reply, 23);
  (void)ReadTablesReply(reply, 23);
  (void)ReplyNumber(reply);
  (void)ReplyNumberFromFirst(reply);
  (void)ReplyAck(reply);
  (void)WireToReal(reply);
  (void)WireToInt(reply);
  (void)CheckAccountField(FieldKind::EMail, reply);
  (void)CheckPassportField(FieldKind::City, reply);

  // Built anew for each input, so nothing an earlier directory set carries over and a failing
  // input reproduces alone.
  Endpoints endpoints = BuiltInEndpoints({}, {});
  (void)ApplyDirectory(endpoints, std::string(reply));
  return 0;
}
