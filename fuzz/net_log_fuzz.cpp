// SPDX-License-Identifier: GPL-3.0-or-later
// The network games history Quarnel.net: checked and read from any bytes.
// A history that checks valid and reads stays valid when written back; once
// written, a second write and read changes nothing; and a game counted into
// it writes a history that reads again.
#include <cstddef>
#include <cstdint>

#include "files/history_logs.h"
#include "fuzz_input.h"

namespace files = quarnel::files;
using files::LogCheck;
using files::LogKind;
using files::NetLog;
using quarnel::fuzz::Check;
using quarnel::fuzz::ScratchFile;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const ScratchFile input("input.net");
  static const ScratchFile output("output.net");

  const LogCheck check = files::CheckLog(input.Write(data, size), LogKind::Net);
  auto first = files::ReadNetLog(input.path());
  if (!first) {
    Check(!first.error().what.empty(), "a refused history has no reason");
    return 0;
  }

  Check(!files::SaveNetLog(*first, output.path()), "the history cannot be written");
  if (check == LogCheck::Valid)
    Check(files::CheckLog(output.path(), LogKind::Net) == LogCheck::Valid, "a valid history turns invalid");
  auto second = files::ReadNetLog(output.path());
  Check(second.ok(), "a history written by the program is refused");
  Check(!files::SaveNetLog(*second, output.path()), "the history cannot be written");
  auto third = files::ReadNetLog(output.path());
  Check(third.ok() && *third == *second, "the history changes on a second write and read");

  // The stored pair of the first entry plays again, and so does a new pair.
  NetLog log = std::move(*second);
  const files::NetEntry top = log.entries[0];
  const files::NetGame games[] = {
      {"01.02.2024", top.secondName, top.firstName, static_cast<int>(size % 3)},
      {"02.02.2024", "Newcomer", top.firstName, 2},
  };
  for (const auto& game : games) {
    Check(!files::WriteNetLog(log, output.path(), game), "a counted game cannot be written");
    auto counted = files::ReadNetLog(output.path());
    // The seal in memory is the one read; the file holds the fresh one.
    Check(counted.ok() && counted->entries == log.entries && counted->tagLine == log.tagLine,
          "a counted game reads back changed");
  }
  return 0;
}
