// SPDX-License-Identifier: GPL-3.0-or-later
#include "words/words.h"

namespace quarnel::words {

// Looks texts up in a flat table that stores LanguageCount texts per entry, so entry 5 in language
// 2 is element 22.
int EntryCount() { return static_cast<int>(WordsTableSize / LanguageCount); }

bool HasEntry(int entry) { return entry >= 0 && entry < EntryCount() && !WordsTable[entry * LanguageCount].empty(); }

std::uint8_t EffectiveLanguage(int setting) {
  return setting >= 0 && setting < LanguageCount ? static_cast<std::uint8_t>(setting) : LanguageEnglish;
}

std::string_view WordIn(int entry, int language) {
  if (entry < 0 || entry >= EntryCount()) return {};
  return WordsTable[static_cast<std::size_t>(entry) * LanguageCount + EffectiveLanguage(language)];
}

// The local static is built on the first call, in English, and callers share that one object by
// reference.
Words& ProgramWords() {
  static Words words;
  return words;
}

std::string WordText(int entry) { return ProgramWords().WordText(entry); }

}  // namespace quarnel::words
