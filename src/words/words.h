// SPDX-License-Identifier: GPL-3.0-or-later
// The words table: every text the program shows, by entry number, in four
// languages (0 English, 1 Russian, 2 German, 3 French). The table is compiled
// into the program from words.txt; nothing loads or changes it at run time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quarnel::words {

inline constexpr std::uint8_t LanguageEnglish = 0;
inline constexpr std::uint8_t LanguageRussian = 1;
inline constexpr std::uint8_t LanguageGerman = 2;
inline constexpr std::uint8_t LanguageFrench = 3;
inline constexpr int LanguageCount = 4;

// The constant table: the text of entry n in language l is element
// n * LanguageCount + l. Numbers without an entry hold empty texts; an entry
// that exists has a non-empty text in every language (the build checks it).
extern const std::string_view WordsTable[];
// Number of elements of WordsTable, a multiple of LanguageCount.
extern const std::size_t WordsTableSize;

// One past the highest entry number.
int EntryCount();
// Whether the table holds entry `entry`.
bool HasEntry(int entry);
// The language actually used for a language setting: the setting itself when
// it is 0..3, English for anything else.
std::uint8_t EffectiveLanguage(int setting);
// The text of `entry` in `language` (outside 0..3: English); empty when the
// table has no such entry.
std::string_view WordIn(int entry, int language);

// The language in which texts are looked up. The program keeps one of these
// (ProgramWords); the options dialog changes its language and the windows read
// their texts through it.
class Words {
 public:
  Words() = default;
  explicit Words(int language) { SetLanguage(language); }

  // Takes the language setting; a value outside 0..3 means English.
  void SetLanguage(int language) { m_language = EffectiveLanguage(language); }
  // The language in use, always 0..3.
  std::uint8_t Language() const { return m_language; }
  // The text of `entry` in the language in use; empty for a missing entry.
  std::string WordText(int entry) const { return std::string(WordIn(entry, m_language)); }

 private:
  std::uint8_t m_language = LanguageEnglish;
};

// The program's current language, shared by all windows. It follows the
// language setting and changes only where that setting does: when the main
// window reads the settings at start-up, and when the player picks a
// language in the options (OptionsModel::ChooseLanguage). Everything else
// only reads it; the game controller gets its words through its view.
Words& ProgramWords();

// The text of `entry` in the program's current language.
std::string WordText(int entry);

}  // namespace quarnel::words
