// SPDX-License-Identifier: GPL-3.0-or-later
#include "words/words_data.h"

#include <charconv>
#include <cstddef>
#include <set>
#include <string>
#include <system_error>
#include <utility>

namespace quarnel::words {

namespace {

// Parses the words data line by line into numbered entries and stops at the first fault.
// ParseWordsData works as a small state machine: a line starting with '@' opens a block, and the
// block closes by itself once a text has been read for each tag below, in this order. Texts pass
// through Unescape, which also checks their UTF-8. Faults are returned through Fail, which builds
// a fresh result, so entries read before the fault are dropped.
constexpr std::array<std::string_view, 4> kLanguageTags = {"en", "ru", "de", "fr"};

// True when `text` is well-formed UTF-8 (no overlong forms, no surrogates).
bool IsValidUtf8(std::string_view text) {
  // The lead byte gives the number of continuation bytes and the top bits of the code point; each
  // continuation byte adds six more. For C3 A9, 0x03 shifted left by six, joined with 0x29, gives
  // 0xE9.
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t extra = 0;
    char32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    // The last byte of the sequence sits at i + extra, so this test keeps the loop below inside
    // the view. With 3 bytes and a two-byte lead at index 2, 2 + 1 >= 3 refuses the text.
    if (i + extra >= text.size()) return false;  // sequence cut short
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto t = static_cast<unsigned char>(text[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (t & 0x3F);
    }
    // Smallest code point that needs each sequence length, indexed by `extra`. C0 80 decodes to 0,
    // below 0x80, and is refused as overlong.
    static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMinimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

// Turns the raw text between the bars into the entry's text, or explains why
// it cannot.
bool Unescape(std::string_view raw, std::string& out, std::string& why) {
  out.clear();
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    // The cast matters where char is signed: bytes from 0x80 up would be negative there, and
    // non-ASCII letters would be refused as control characters.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      why = "a control character in the text (write a line break as \\n)";
      return false;
    }
    if (c != '\\') {
      out += c;
      continue;
    }
    if (i + 1 == raw.size()) {
      why = "a lone backslash at the end of the text";
      return false;
    }
    const char next = raw[++i];
    if (next == 'n') {
      out += '\n';
    } else if (next == '\\') {
      out += '\\';
    } else {
      why = std::string("unknown escape \\") + next + " (only \\n and \\\\ are allowed)";
      return false;
    }
  }
  if (!IsValidUtf8(out)) {
    why = "the text is not valid UTF-8";
    return false;
  }
  return true;
}

// An entry name becomes a C++ identifier: a capital letter, then ASCII
// letters and digits, short enough to read.
bool IsEntryName(std::string_view name) {
  constexpr std::size_t kLongestName = 40;
  if (name.empty() || name.size() > kLongestName || name.front() < 'A' || name.front() > 'Z') return false;
  for (const char c : name) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

WordsParseResult Fail(int line, std::string what) {
  WordsParseResult result;
  result.errorLine = line;
  result.error = std::move(what);
  return result;
}

}  // namespace

WordsParseResult ParseWordsData(std::string_view data) {
  WordsParseResult result;
  WordsEntry current;
  bool inBlock = false;
  std::size_t nextLanguage = 0;  // index of the language line expected next
  int blockLine = 0;             // line of the current block's "@N"
  int lineNumber = 0;
  std::set<std::string> names;  // entry names met so far, each allowed once

  std::size_t pos = 0;
  while (pos <= data.size()) {
    const std::size_t end = data.find('\n', pos);
    std::string_view line = data.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    pos = end == std::string_view::npos ? data.size() + 1 : end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;

    if (line.front() == '@') {
      // An open block here means a language line is missing; the fault is reported at the line
      // that opened that block, not at this one.
      if (inBlock) {
        return Fail(blockLine, "entry " + std::to_string(current.number) + " lacks its " +
                                   std::string(kLanguageTags[nextLanguage]) + " text");
      }
      // "@N" or "@N Name": the number, then optionally the name the code
      // knows the entry by.
      const std::string_view head = line.substr(1);
      const std::size_t space = head.find(' ');
      const std::string_view digits = head.substr(0, space);
      const std::string_view name = space == std::string_view::npos ? std::string_view() : head.substr(space + 1);
      int number = -1;
      const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
      // from_chars stops at the first character that is not a digit, so the pointer test refuses
      // "12x". It also accepts a minus sign, hence the test for negative numbers, and reports
      // overflow through `ec`.
      if (digits.empty() || ec != std::errc() || ptr != digits.data() + digits.size() || number < 0) {
        return Fail(lineNumber, "\"" + std::string(line) + "\" is not an entry number");
      }
      if (number > kMaxEntryNumber) {
        return Fail(lineNumber, "entry " + std::to_string(number) + " is above the highest allowed number " +
                                    std::to_string(kMaxEntryNumber));
      }
      // Stored numbers only ascend, so comparing with the last one is enough to find duplicates
      // too: after 7, both 7 and 5 are refused.
      if (!result.entries.empty() && number <= result.entries.back().number) {
        return Fail(lineNumber, "entry " + std::to_string(number) + " does not follow entry " +
                                    std::to_string(result.entries.back().number) +
                                    " (entries must be unique and ascending)");
      }
      if (space != std::string_view::npos) {
        if (!IsEntryName(name)) {
          return Fail(lineNumber,
                      "\"" + std::string(name) + "\" is not an entry name (a capital letter, then letters and digits)");
        }
        if (!names.insert(std::string(name)).second) {
          return Fail(lineNumber, "the name " + std::string(name) + " is given to two entries");
        }
      }
      current = WordsEntry{};
      current.number = number;
      current.name = std::string(name);
      inBlock = true;
      nextLanguage = 0;
      blockLine = lineNumber;
      continue;
    }

    if (!inBlock) {
      return Fail(lineNumber, "text outside an entry (a block starts with a line \"@N\")");
    }
    const std::string_view tag = kLanguageTags[nextLanguage];
    const std::string prefix = std::string(tag) + " |";
    if (line.substr(0, prefix.size()) != prefix) {
      return Fail(lineNumber,
                  "entry " + std::to_string(current.number) + ": expected the line \"" + prefix + "...|\" next");
    }
    // The size test demands a closing bar besides the one in the prefix: "en |" ends in a bar but
    // has 4 characters where at least 5 are needed.
    if (line.size() < prefix.size() + 1 || line.back() != '|') {
      return Fail(lineNumber, "entry " + std::to_string(current.number) + ": the " + std::string(tag) +
                                  " text must end with a bar");
    }
    // Only the prefix and the last character are cut off, so bars inside the text survive: "en
    // |a|b|" gives "a|b".
    const std::string_view raw = line.substr(prefix.size(), line.size() - prefix.size() - 1);
    std::string why;
    if (!Unescape(raw, current.texts[nextLanguage], why)) {
      return Fail(lineNumber, "entry " + std::to_string(current.number) + ", " + std::string(tag) + ": " + why);
    }
    if (current.texts[nextLanguage].empty()) {
      return Fail(lineNumber,
                  "entry " + std::to_string(current.number) + ": the " + std::string(tag) + " text is empty");
    }
    // After the last text `nextLanguage` is 4, one past the tags. Clearing `inBlock` keeps it from
    // being used as an index until the next '@' line resets it to 0.
    if (++nextLanguage == kLanguageTags.size()) {
      result.entries.push_back(std::move(current));
      current = WordsEntry{};
      inBlock = false;
    }
  }

  if (inBlock) {
    return Fail(blockLine, "entry " + std::to_string(current.number) + " lacks its " +
                               std::string(kLanguageTags[nextLanguage]) + " text");
  }
  if (result.entries.empty()) return Fail(lineNumber, "the file holds no entries");
  return result;
}

}  // namespace quarnel::words
