// SPDX-License-Identifier: GPL-3.0-or-later
// Build-time generator of the words table: reads the readable data file and
// writes a C++ source holding the constant table, entry n in language l at
// element n * 4 + l, and a header naming the entries (words::Entry), so the
// code says which text it shows instead of writing its number. A malformed
// data file stops the build with the file name, the line and the reason.
//
// Usage: quarnel_words_gen <words.txt> <output.cpp> <entries.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "words/words_data.h"

namespace {

// The text as a C++ string literal. Printable ASCII stays readable; every
// other byte becomes a three-digit octal escape, which cannot swallow the
// characters after it the way a hex escape can.
std::string Literal(const std::string& text) {
  std::string out = "\"";
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c >= 0x20 && c < 0x7F) {
      out += ch;
    } else {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\%03o", c);
      out += buffer;
    }
  }
  out += '"';
  return out;
}

// The English text as a one-line comment: shortened, with anything that
// could end or bend the comment replaced.
std::string CommentText(const std::string& text) {
  constexpr std::size_t kShown = 60;
  std::string out;
  for (const char ch : text) out += ch == '\n' ? ' ' : ch;
  if (out.size() > kShown) {
    out.resize(kShown);
    // Never cut a UTF-8 sequence in two.
    while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xC0) == 0x80) out.pop_back();
    if (!out.empty() && (static_cast<unsigned char>(out.back()) & 0x80) != 0) out.pop_back();
    out += "...";
  }
  while (!out.empty() && out.back() == '\\') out.pop_back();  // a trailing backslash would continue the comment
  return out;
}

// Writes `text` beside `path` and renames it into place, so an interrupted
// run never leaves a half-written file that the next build would take as up
// to date.
bool WriteFile(const std::filesystem::path& path, const std::string& text) {
  const std::filesystem::path temporary = path.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) {
      std::cerr << temporary.string() << ": cannot write the generated file\n";
      return false;
    }
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  if (error) {
    std::cerr << path.string() << ": cannot write the generated file: " << error.message() << "\n";
    return false;
  }
  return true;
}

// The header naming the entries. The names live in an enumeration of their
// own namespace, so they never mix with the rest of words:: and are written
// words::Entry::Name; an Entry converts to the entry number wherever one is
// taken.
std::string EntriesHeader(const std::string& source, const std::vector<quarnel::words::WordsEntry>& entries) {
  std::ostringstream code;
  code << "// Generated from " << source << " by quarnel_words_gen. Do not edit.\n"
       << "// The names of the words table's entries; the number beside each is its\n"
       << "// place in the table and in " << source << ".\n"
       << "#pragma once\n\n"
       << "namespace quarnel::words {\n\n"
       << "namespace entry_names {\n\n"
       << "enum Entry : int {\n";
  for (const auto& entry : entries) {
    if (entry.name.empty()) continue;
    code << "  " << entry.name << " = " << entry.number << ",  // " << CommentText(entry.texts[0]) << "\n";
  }
  code << "};\n\n"
       << "}  // namespace entry_names\n\n"
       << "using entry_names::Entry;\n\n"
       << "}  // namespace quarnel::words\n";
  return code.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: quarnel_words_gen <words.txt> <output.cpp> <entries.h>\n";
    return 2;
  }
  const std::filesystem::path input = argv[1];
  const std::filesystem::path output = argv[2];
  const std::filesystem::path header = argv[3];

  std::ifstream in(input, std::ios::binary);
  if (!in) {
    std::cerr << input.string() << ": cannot open the words file\n";
    return 1;
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  const auto parsed = quarnel::words::ParseWordsData(buffer.str());
  if (!parsed.ok()) {
    std::cerr << input.string() << ":" << parsed.errorLine << ": error: " << parsed.error << "\n";
    return 1;
  }

  const int entryCount = parsed.entries.back().number + 1;
  std::ostringstream code;
  code << "// Generated from " << input.filename().string() << " by quarnel_words_gen. Do not edit.\n"
       << "#include \"words/words.h\"\n\n"
       << "namespace quarnel::words {\n\n"
       << "const std::string_view WordsTable[] = {\n";
  std::size_t next = 0;
  for (int n = 0; n < entryCount; ++n) {
    const bool present = next < parsed.entries.size() && parsed.entries[next].number == n;
    code << "    // " << n << (present ? "" : " (none)") << "\n";
    for (int l = 0; l < 4; ++l) {
      code << "    " << (present ? Literal(parsed.entries[next].texts[l]) : std::string("\"\"")) << ",\n";
    }
    if (present) ++next;
  }
  code << "};\n\n"
       << "const std::size_t WordsTableSize = " << entryCount * 4 << ";\n\n"
       << "}  // namespace quarnel::words\n";

  const bool written =
      WriteFile(output, code.str()) && WriteFile(header, EntriesHeader(input.filename().string(), parsed.entries));
  return written ? 0 : 1;
}
