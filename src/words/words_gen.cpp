// Build-time generator of the words table: reads the readable data file and
// writes a C++ source holding the constant table, entry n in language l at
// element n * 4 + l. A malformed data file stops the build with the file name,
// the line and the reason.
//
// Usage: quarnel_words_gen <words.txt> <output.cpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <system_error>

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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: quarnel_words_gen <words.txt> <output.cpp>\n";
    return 2;
  }
  const std::filesystem::path input = argv[1];
  const std::filesystem::path output = argv[2];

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

  // Written beside the target and renamed, so an interrupted run never leaves
  // a half-written table that the next build would take as up to date.
  const std::filesystem::path temporary = output.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << code.str();
    if (!out.flush()) {
      std::cerr << temporary.string() << ": cannot write the generated table\n";
      return 1;
    }
  }
  std::error_code error;
  std::filesystem::rename(temporary, output, error);
  if (error) {
    std::cerr << output.string() << ": cannot write the generated table: " << error.message() << "\n";
    return 1;
  }
  return 0;
}
