// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file: any bytes must read without harm, every value in its
// range, and what was read must survive the program's own write. Written and
// read back it gives no unreadable value, and a second write and read
// changes nothing more.
#include <cstddef>
#include <cstdint>

#include "countries/countries.h"
#include "files/settings.h"
#include "fuzz_input.h"

using quarnel::files::ReadSettings;
using quarnel::files::Settings;
using quarnel::files::WriteSettings;
using quarnel::fuzz::Check;
using quarnel::fuzz::ScratchFile;

namespace {

void CheckRanges(const Settings& s) {
  Check(s.firstCourse == 1 || s.firstCourse == 2, "first course out of range");
  Check(s.level >= 1 && s.level <= 99, "level out of range");
  Check(s.colourTheme >= 0 && s.colourTheme <= 1, "colour theme out of range");
  Check(s.boardTheme >= 0 && s.boardTheme <= 24, "board theme out of range");
  Check(s.pieceSet >= 0 && s.pieceSet <= 3, "piece set out of range");
  Check(s.language >= 0 && s.language <= 3, "language out of range");
  Check(quarnel::countries::IsCountryCode(s.countryCode), "country code not valid");
  Check(s.sex == "M" || s.sex == "W", "sex not M or W");
  Check(quarnel::files::PlainAddress(s.RecordsService).has_value(), "records service address not deciphered");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const ScratchFile input("input.cfg");
  static const ScratchFile output("output.cfg");

  const auto first = ReadSettings(input.Write(data, size));
  Check(first.fileFound, "an existing settings file was not found");
  CheckRanges(first.settings);

  Check(!WriteSettings(output.path(), first.settings), "settings cannot be written");
  const auto second = ReadSettings(output.path());
  Check(second.unreadable.empty(), "settings written by the program read back with unreadable values");
  Check(second.directoryDue, "settings written by the program read back without a country code");
  CheckRanges(second.settings);

  Check(!WriteSettings(output.path(), second.settings), "settings cannot be written");
  Check(ReadSettings(output.path()).settings == second.settings, "settings change on a second write and read");
  return 0;
}
