// SPDX-License-Identifier: GPL-3.0-or-later
#include "words/words.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "words/entries.h"
#include "words/words_data.h"

namespace {

using quarnel::words::Entry;
using quarnel::words::EntryCount;
using quarnel::words::HasEntry;
using quarnel::words::LanguageCount;
using quarnel::words::ParseWordsData;
using quarnel::words::ProgramWords;
using quarnel::words::WordIn;
using quarnel::words::Words;
using quarnel::words::WordsTable;
using quarnel::words::WordsTableSize;

// Characters (code points) of a UTF-8 text.
std::size_t Chars(std::string_view text) {
  std::size_t n = 0;
  // UTF-8 continuation bytes have the bit form 10xxxxxx, so the mask leaves 0x80 for them and the
  // comparison adds 0; each other byte starts a character and adds 1. "б" is the bytes D0 B1: D0
  // masks to C0 and is counted, B1 masks to 80 and is not, giving 1.
  for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// Entry numbers the program names somewhere; each must exist in all four
// languages. The numbers in between are unused.
std::vector<int> ListedEntries() {
  std::vector<int> entries;
  // Both ends of a range belong to it, so 0 to 38 gives 39 numbers and the four ranges give 312.
  // Only the first pair needs its type written out: the list's element type is deduced from it and
  // the others convert to it.
  for (const auto& [first, last] : {std::pair{0, 38}, {40, 83}, {104, 306}, {330, 355}}) {
    for (int n = first; n <= last; ++n) entries.push_back(n);
  }
  return entries;
}

// Asks both HasEntry and WordIn, so the two must agree on what is present. The checks are EXPECTs,
// so one run reports all the gaps.
TEST(WordsTable, EveryListedEntryHasAllFourLanguages) {
  for (const int entry : ListedEntries()) {
    EXPECT_TRUE(HasEntry(entry)) << "entry " << entry;
    for (int language = 0; language < LanguageCount; ++language) {
      EXPECT_FALSE(WordIn(entry, language).empty()) << "entry " << entry << " lacks language " << language;
    }
  }
}

// An entry is either absent in every language or present in every language,
// anywhere in the table, not only at the listed numbers.
TEST(WordsTable, NoEntryIsHalfTranslated) {
  // The loop below finds a text by row and column, which holds only if the table is made of whole
  // rows. A remainder would mean a row cut short, so the test stops here instead of reading on.
  ASSERT_EQ(WordsTableSize % LanguageCount, 0u);
  for (int entry = 0; entry < EntryCount(); ++entry) {
    int present = 0;
    for (int language = 0; language < LanguageCount; ++language) {
      // Reads the table itself, not WordIn, so the result does not depend on the lookup functions.
      // Each non-empty text adds 1; a sum of 1 to 3 is a half-translated entry.
      present += !WordsTable[entry * LanguageCount + language].empty();
    }
    EXPECT_TRUE(present == 0 || present == LanguageCount) << "entry " << entry << " has " << present << " languages";
  }
}

// The factor 4 is written out on purpose of the check: it pins the layout by number, independently
// of LanguageCount. Entry 104 starts at element 416, so its Russian text is element 417, and the
// French text of entry 119 is element 479.
TEST(WordsTable, ElementIsEntryTimesFourPlusLanguage) {
  EXPECT_EQ(WordsTable[104 * 4 + 0], "Can`t find ");
  EXPECT_EQ(WordsTable[104 * 4 + 1], "Не могу найти ");
  EXPECT_EQ(WordsTable[119 * 4 + 3], "Non");
  // The table ends with its last entry: every entry up to it has its four places.
  EXPECT_GT(EntryCount(), 355);
  // The highest entry must have texts, so the table may not end in empty rows that would only
  // raise the count.
  EXPECT_TRUE(HasEntry(EntryCount() - 1));
  EXPECT_EQ(WordsTableSize, static_cast<std::size_t>(EntryCount()) * 4);
}

// 39, 84, 103, 307 and 329 lie at the edges of the gaps between the listed ranges, where a shifted
// row would show first. The others lie outside the table: below it, just past its last entry, and
// far beyond. A lookup must answer all of them with empty text.
TEST(WordsTable, MissingEntriesGiveEmptyText) {
  const Words english;
  for (const int entry : {39, 84, 103, 307, 329, -1, EntryCount(), 100000}) {
    EXPECT_FALSE(HasEntry(entry)) << entry;
    EXPECT_EQ(english.WordText(entry), "") << entry;
    EXPECT_EQ(WordIn(entry, 2), "") << entry;
  }
}

// The entries given in every language, exactly as they must read.
struct Telling {
  int entry;
  // In the order of the language numbers: 0 English, 1 Russian, 2 German, 3 French. The test uses
  // the language number as the index here.
  std::array<const char*, 4> texts;
};

class TellingEntries : public ::testing::TestWithParam<Telling> {};

// Goes through a Words object set to each language in turn, so it covers the stored setting as
// well as the table. A row is one test with four comparisons, and a failure names the language.
TEST_P(TellingEntries, ReadExactlyInEveryLanguage) {
  const Telling& row = GetParam();
  for (int language = 0; language < LanguageCount; ++language) {
    EXPECT_EQ(Words(language).WordText(row.entry), row.texts[language]) << "language " << language;
  }
}

// Blanks at either end are part of the expected text, as in " on " or "Depth: ", because such
// texts are joined to others. Trimming or tidying a text in the data file fails its row here.
INSTANTIATE_TEST_SUITE_P(
    Table, TellingEntries,
    ::testing::Values(Telling{0, {"October 21, 2023", "21 Октября, 2023", "21. Oktober 2023", "21 octobre 2023"}},
                      Telling{1, {"Quarnel", "Quarnel", "Quarnel", "Quarnel"}},
                      Telling{6, {"QUARNEL", "QUARNEL", "QUARNEL", "QUARNEL"}},
                      Telling{10, {"   ENGLISH   ", " АНГЛИЙСКИЕ  ", "  ENGLISCH   ", "  ANGLAISES  "}},
                      Telling{14, {"Game", "Игра", "Spiel", "Jeu"}}, Telling{45, {" on ", " на ", " auf ", " sur "}},
                      Telling{104, {"Can`t find ", "Не могу найти ", "Kann nicht finden ", "Ne peux pas trouver "}},
                      Telling{105,
                              {"The file is incorrect or is absent: ", "Неверен или отсутствует файл ",
                               "Ist falsch oder es fehlt die Datei ", "Est incorrecte ou manque le fichier "}},
                      Telling{118, {"Yes", "Да", "Ja", "Oui"}}, Telling{119, {"No", "Нет", "Nein", "Non"}},
                      Telling{157, {"White and red", "Белые и красные", "Weiß und rot", "Blanc et rouge"}},
                      Telling{158, {"Dark blue and red", "Синие и красные", "Blau und rot", "Bleu et rouge"}},
                      Telling{159, {"Yellow and violet", "Жёлтые и фиолетовые", "Gelb und violett", "Jaune et violet"}},
                      Telling{160, {"The first course:", "Первый ход:", "Der erster Gang:", "La première marche:"}},
                      Telling{161, {"You", "Вы", "Sie", "Vous"}},
                      Telling{162, {"The contender", "Соперник", "Der Gegner", "L`adversaire"}},
                      Telling{165, {"Loh", "Лох", "Loh", "Loh"}},
                      Telling{166, {"The beginner", "Новичок", "Der Neuling", "Le débutant"}},
                      Telling{167, {"The fan", "Любитель", "Amateur", "L`amateur"}},
                      Telling{168, {"The pro", "Профи", "Der Profi", "Le Profi"}},
                      Telling{169, {"Depth: ", "Глубина: ", "Die Tiefe: ", "La profondeur: "}},
                      Telling{173, {"Dark blue - green", "Сине-зелёная", "Blau-grün", "Glauque"}},
                      Telling{174, {"Red-yellow", "Красно-жёлтая", "Rot-gelb", "Rouge-jaune"}},
                      Telling{179, {"To enabled", "Включить", "Ein", "Insérer"}},
                      Telling{181, {"English", "Английский", "Englische", "Anglais"}},
                      Telling{182, {"Russian", "Русский", "Russisch", "Russe"}},
                      Telling{183, {"German", "Немецкий", "Deutsch", "Allemand"}},
                      Telling{184, {"French", "Французский", "Französisch", "Français"}},
                      Telling{354, {"Dedication", "Посвящение", "Einsatz", "Dévouement"}}));

// English texts that other parts of the program join, compare or quote, with
// their odd spellings kept.
class EnglishEntries : public ::testing::TestWithParam<std::pair<int, const char*>> {};

TEST_P(EnglishEntries, ReadExactly) { EXPECT_EQ(Words(0).WordText(GetParam().first), GetParam().second); }

// Each pair deduces to the suite's parameter type, since a string literal passed by value becomes
// a const char*. Correcting a spelling in the data file alone makes its row fail; the table and
// this list have to change together.
INSTANTIATE_TEST_SUITE_P(
    Table, EnglishEntries,
    ::testing::Values(std::pair{37, "Score"}, std::pair{42, "Freey"}, std::pair{51, "Information about the player "},
                      std::pair{61, "Score in a cycle:"}, std::pair{106, "The message"},
                      std::pair{107, "You have won!"}, std::pair{108, "You have lost!"}, std::pair{109, "Drawn game!"},
                      std::pair{110, "You have got in Top10!"}, std::pair{112, "Place"}, std::pair{137, "2D Sansshit"},
                      std::pair{191, "Anna`s stone"}, std::pair{249, "Your opponentёs time has expired!"},
                      std::pair{277, "CLUB \"Vantor\""}, std::pair{291, "Club members: "},
                      std::pair{334, "Chairman of the club \"Vantor\" on the game"},
                      std::pair{347, "Your Instagramm"}));

// The texts of entry 10 are padded with blanks to one width: "   ENGLISH   " is 3 + 7 + 3 and "
// АНГЛИЙСКИЕ  " is 1 + 10 + 2. Counting characters matters, as the Russian text takes 23 bytes.
TEST(WordsTable, SubtitleIsThirteenCharactersInEveryLanguage) {
  for (int language = 0; language < LanguageCount; ++language) {
    EXPECT_EQ(Chars(WordIn(10, language)), 13u) << "language " << language;
  }
}

TEST(WordsTable, DedicationHasLineBreaksInEveryLanguage) {
  for (int language = 0; language < LanguageCount; ++language) {
    const std::string_view text = WordIn(355, language);
    EXPECT_NE(text.find('\n'), std::string_view::npos) << "language " << language;
    // Breaks may stand only inside the text, not at its ends. front() and back() need a non-empty
    // view, so these two checks rely on entry 355 having a text in each language.
    EXPECT_NE(text.front(), '\n');
    EXPECT_NE(text.back(), '\n');
  }
}

// The fragments carry their own blanks and the joining code adds none. Entry 104 ends with one,
// and entry 45 has one on both sides, so losing any of them would run two words together.
TEST(WordsTable, JoinedTextsKeepTheirBlanks) {
  const Words german(2);
  EXPECT_EQ(german.WordText(104) + "Quarnel.clb", "Kann nicht finden Quarnel.clb");
  EXPECT_EQ(german.WordText(169) + "4.5", "Die Tiefe: 4.5");
  EXPECT_EQ("\"Quarnel\"" + german.WordText(45) + "Google Play", "\"Quarnel\" auf Google Play");
}

// A language setting outside 0..3 reads as English.
class LanguageFallback : public ::testing::TestWithParam<int> {};

// The fallback is needed on two paths: Words keeps a setting and must report 0 for a bad one,
// while WordIn gets the raw number with each call.
TEST_P(LanguageFallback, UsesEnglish) {
  const Words words(GetParam());
  EXPECT_EQ(words.Language(), 0);
  EXPECT_EQ(words.WordText(104), "Can`t find ");
  EXPECT_EQ(WordIn(118, GetParam()), "Yes");
}

// 4 is the first number past the last language; 255, 256 and -1 try the limits of a byte and the
// negative side.
INSTANTIATE_TEST_SUITE_P(Settings, LanguageFallback, ::testing::Values(4, 5, 127, 255, 256, -1));

// The free function WordText reads the object that ProgramWords returns by reference, so a change
// made through the reference shows in later calls. That object outlives this test, so the old
// language is saved first and put back last. The checks are EXPECTs, which let a failing run still
// reach that last line.
TEST(ProgramWords, FollowsTheLanguageSetting) {
  Words& program = ProgramWords();
  const std::uint8_t saved = program.Language();
  program.SetLanguage(1);
  EXPECT_EQ(quarnel::words::WordText(118), "Да");
  program.SetLanguage(3);
  EXPECT_EQ(quarnel::words::WordText(118), "Oui");
  // A bad number selects English; it does not leave the French set just before in force.
  program.SetLanguage(9);
  EXPECT_EQ(program.Language(), 0);
  EXPECT_EQ(quarnel::words::WordText(118), "Yes");
  program.SetLanguage(saved);
}

// ---- The data file reader used by the build -------------------------------

TEST(WordsData, ReadsBlocksWithBlanksEscapesAndComments) {
  // The sample mixes CRLF and LF line ends, has a blank line and a comment inside a block, and
  // ends without a line break. None of these may end up in a text or break a block.
  const auto parsed = ParseWordsData(
      "# a comment\r\n"
      "\r\n"
      "@3\r\n"
      "en | a |\r\n"
      "ru |б|\r\n"
      "# between the languages\n"
      "de |one\\ntwo|\n"
      "fr |a \\\\ b | c|\n"
      "@7\n"
      "en |x|\nru |y|\nde |z|\nfr |w|");
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  ASSERT_EQ(parsed.entries.size(), 2u);
  EXPECT_EQ(parsed.entries[0].number, 3);
  // Blanks inside the bars belong to the text; the one between the language code and the first bar
  // does not.
  EXPECT_EQ(parsed.entries[0].texts[0], " a ");
  EXPECT_EQ(parsed.entries[0].texts[1], "б");
  // The data holds a backslash and the letter n, since the C++ literal doubles the backslash; the
  // reader turns the two into one line break.
  EXPECT_EQ(parsed.entries[0].texts[2], "one\ntwo");
  // The text runs from the first bar to the last one on the line, so a bar in the middle is kept
  // without an escape. The doubled backslash in the data becomes a single one.
  EXPECT_EQ(parsed.entries[0].texts[3], "a \\ b | c");
  EXPECT_EQ(parsed.entries[1].number, 7);
  EXPECT_EQ(parsed.entries[1].texts[3], "w");
}

struct Malformed {
  // Becomes the last part of the test's name, so it must be unique in the list and made of
  // letters, digits and underscores only.
  const char* name;
  const char* data;
  int line;            // where the fault is reported
  const char* reason;  // part of the message
};

class MalformedWordsData : public ::testing::TestWithParam<Malformed> {};

TEST_P(MalformedWordsData, IsRejectedWithLineAndReason) {
  const auto parsed = ParseWordsData(GetParam().data);
  ASSERT_FALSE(parsed.ok());
  EXPECT_TRUE(parsed.entries.empty());
  EXPECT_EQ(parsed.errorLine, GetParam().line) << parsed.error;
  EXPECT_NE(parsed.error.find(GetParam().reason), std::string::npos) << parsed.error;
}

constexpr const char* kGood = "@1\nen |a|\nru |b|\nde |c|\nfr |d|\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedWordsData,
    ::testing::Values(
        Malformed{"LanguageMissingAtEnd", "@1\nen |a|\nru |b|\nde |c|\n", 1, "lacks its fr text"},
        Malformed{"LanguageMissingBeforeNext", "@1\nen |a|\nru |b|\nde |c|\n@2\nen |a|\nru |b|\nde |c|\nfr |d|\n", 1,
                  "lacks its fr text"},
        Malformed{"LanguagesOutOfOrder", "@1\nen |a|\nde |c|\nru |b|\nfr |d|\n", 3, "\"ru |...|\""},
        Malformed{"EmptyText", "@1\nen |a|\nru ||\nde |c|\nfr |d|\n", 3, "ru text is empty"},
        Malformed{"NoClosingBar", "@1\nen |a\nru |b|\nde |c|\nfr |d|\n", 2, "end with a bar"},
        Malformed{"OnlyOneBar", "@1\nen |\nru |b|\nde |c|\nfr |d|\n", 2, "end with a bar"},
        Malformed{"UnknownEscape", "@1\nen |a\\tb|\nru |b|\nde |c|\nfr |d|\n", 2, "unknown escape"},
        Malformed{"TabInText", "@1\nen |a\tb|\nru |b|\nde |c|\nfr |d|\n", 2, "control character"},
        Malformed{"BrokenUtf8", "@1\nen |a|\nru |\xD0|\nde |c|\nfr |d|\n", 3, "UTF-8"},
        Malformed{"DuplicateEntry", "@1\nen |a|\nru |b|\nde |c|\nfr |d|\n@1\n", 6, "unique and ascending"},
        Malformed{"DescendingEntry", "@5\nen |a|\nru |b|\nde |c|\nfr |d|\n@4\n", 6, "unique and ascending"},
        Malformed{"NotANumber", "@1x\nen |a|\n", 1, "not an entry number"},
        Malformed{"NegativeNumber", "@-1\nen |a|\n", 1, "not an entry number"},
        Malformed{"HugeNumber", "@3550\nen |a|\nru |b|\nde |c|\nfr |d|\n", 1, "above the highest"},
        Malformed{"TextOutsideBlock", "en |a|\n", 1, "outside an entry"},
        Malformed{"NameInLowerCase", "@1 close\nen |a|\nru |b|\nde |c|\nfr |d|\n", 1, "not an entry name"},
        Malformed{"NameWithPunctuation", "@1 Close_Button\nen |a|\nru |b|\nde |c|\nfr |d|\n", 1, "not an entry name"},
        Malformed{"NameAfterTwoBlanks", "@1  Close\nen |a|\nru |b|\nde |c|\nfr |d|\n", 1, "not an entry name"},
        Malformed{"BlankWithoutName", "@1 \nen |a|\nru |b|\nde |c|\nfr |d|\n", 1, "not an entry name"},
        Malformed{"NameGivenTwice", "@1 Close\nen |a|\nru |b|\nde |c|\nfr |d|\n@2 Close\n", 6, "given to two entries"},
        Malformed{"Empty", "# nothing but a comment\n", 2, "no entries"}),
    [](const ::testing::TestParamInfo<Malformed>& paramInfo) { return std::string(paramInfo.param.name); });

// A name is optional and follows the number after a single blank. An entry without one is accepted
// with an empty name. The third header ends in CRLF, so the carriage return must not become part
// of its name; it also shows that digits are allowed.
TEST(WordsData, ReadsEntryNamesWhereGiven) {
  const auto parsed = ParseWordsData(
      "@1 Close\nen |a|\nru |b|\nde |c|\nfr |d|\n"
      "@2\nen |a|\nru |b|\nde |c|\nfr |d|\n"
      "@3 Top10Title\r\nen |a|\nru |b|\nde |c|\nfr |d|\n");
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  ASSERT_EQ(parsed.entries.size(), 3u);
  EXPECT_EQ(parsed.entries[0].name, "Close");
  EXPECT_EQ(parsed.entries[1].name, "");
  EXPECT_EQ(parsed.entries[2].name, "Top10Title");
}

TEST(WordsTable, TheNamedEntriesAreTheTextsTheyName) {
  // The generated names follow the numbers of the data file.
  EXPECT_EQ(Words(0).WordText(Entry::GameTitle), "Quarnel");
  EXPECT_EQ(Words(0).WordText(Entry::Close), "Close");
  EXPECT_EQ(Words(0).WordText(Entry::PasswordsDoNotCoincide), "Passwords do not coincide!");
  // rfind with position 0 tries a match only at the start, so the result 0 means that the text
  // begins with these words. The rest of it is left open.
  EXPECT_EQ(Words(0).WordText(Entry::ResultsWaitingDamaged).rfind("Some results waiting", 0), 0u);
}

TEST(WordsTable, EveryEntryOfTheProgramHasAName) {
  // The code names every text it shows; an entry without a name could only be
  // reached by its bare number.
  std::ifstream in(QUARNEL_WORDS_FILE, std::ios::binary);
  // Stops with the path in the message if the file cannot be opened, since nothing could be parsed
  // from it.
  ASSERT_TRUE(in) << QUARNEL_WORDS_FILE;
  std::stringstream text;
  text << in.rdbuf();
  const auto parsed = ParseWordsData(text.str());
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  // Stricter than the reader, which accepts an entry without a name; a new block in the data file
  // therefore needs one to pass here.
  for (const auto& entry : parsed.entries) EXPECT_FALSE(entry.name.empty()) << "entry " << entry.number;
}

TEST(WordsData, TheGoodSampleIsAccepted) {
  // Guards the malformed cases above: each differs from this sample by its fault.
  EXPECT_TRUE(ParseWordsData(kGood).ok());
}

}  // namespace
