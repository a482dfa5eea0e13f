// SPDX-License-Identifier: GPL-3.0-or-later
// The source form of the words table: the readable data file that the build
// turns into the constant table. Kept apart from the table itself so that the
// build's generator and the tests share one reader.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace quarnel::words {

// One entry of the data file: its number, the name the code uses for it
// (empty when the entry has none) and its text in each language, in the
// table's language order (English, Russian, German, French).
struct WordsEntry {
  int number = 0;
  std::string name;
  std::array<std::string, 4> texts;
};

// What ParseWordsData found: the entries in ascending order, or the first
// fault with the line it was found on (entries are then empty).
struct WordsParseResult {
  std::vector<WordsEntry> entries;
  int errorLine = 0;
  std::string error;
  bool ok() const { return error.empty(); }
};

// Highest entry number the data file may use; it keeps a typing slip such as
// "@3550" from growing the compiled table by thousands of empty slots.
inline constexpr int kMaxEntryNumber = 999;

// Reads the whole data file. A block is a line "@N" or "@N Name" followed by exactly four
// lines "en |text|", "ru |text|", "de |text|", "fr |text|" in that order; the
// text runs from the first to the last bar, "\n" in it is a line break and
// "\\" a backslash. Lines starting with '#' and empty lines are skipped. Any
// other shape, an empty or non-UTF-8 text, a control character, a missing
// language, numbers out of ascending order, a name that is not a capital
// letter followed by letters and digits, or a name given twice is a fault.
WordsParseResult ParseWordsData(std::string_view data);

}  // namespace quarnel::words
