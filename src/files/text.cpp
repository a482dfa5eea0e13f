// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace quarnel::files {

namespace {

// Unicode code points of the bytes 0x80..0xFF of Windows-1251. Byte 0x98 is
// unassigned in the code page; it maps to the C1 control U+0098 so that every
// byte survives a round trip.
constexpr std::array<char32_t, 128> kHighHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, 0x0410,
    0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D,
    0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A,
    0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444,
    0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// Encodes in one to three bytes, which covers every entry of kHighHalf; cp must stay below
// 0x10000. For example U+0438 takes the middle branch: 0xC0 | 0x10 gives D0 and 0x80 | 0x38 gives
// B8.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Decodes one code point at `i`, advancing it. Malformed input yields U+FFFD
// and consumes one byte.
char32_t NextCodePoint(std::string_view s, std::size_t& i) {
  // The caller must pass i < s.size(), since the first byte is read unchecked.
  const auto b0 = static_cast<unsigned char>(s[i]);
  // Gives the six payload bits of the byte k places on, or -1 when the text ends first or the byte
  // is not a continuation byte.
  auto cont = [&](std::size_t k) -> int {
    if (i + k >= s.size()) return -1;
    const auto b = static_cast<unsigned char>(s[i + k]);
    return (b & 0xC0) == 0x80 ? (b & 0x3F) : -1;
  };
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  // len stays 0 for a stray continuation byte or a lead byte of 0xF8 and above, which ends in the
  // malformed case below.
  int len = 0;
  char32_t cp = 0;
  if ((b0 & 0xE0) == 0xC0)
    len = 2, cp = b0 & 0x1F;
  else if ((b0 & 0xF0) == 0xE0)
    len = 3, cp = b0 & 0x0F;
  else if ((b0 & 0xF8) == 0xF0)
    len = 4, cp = b0 & 0x07;
  for (int k = 1; k < len; ++k) {
    const int c = cont(k);
    if (c < 0) {
      len = 0;
      break;
    }
    cp = (cp << 6) | static_cast<char32_t>(c);
  }
  if (len == 0) {
    // Stepping a single byte lets decoding resume at the next one and keeps every caller's loop
    // moving. A sequence E2 82 cut off there gives two U+FFFD, and so counts as two characters.
    ++i;
    return 0xFFFD;
  }
  i += static_cast<std::size_t>(len);
  return cp;
}

}  // namespace

// Every byte has a mapping, so this cannot fail. The reserved size is only a lower bound, as bytes
// from 0x80 up grow to two or three.
std::string Cp1251ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    AppendUtf8(out, b < 0x80 ? char32_t{b} : kHighHalf[b - 0x80]);
  }
  return out;
}

// Each decoded character gives exactly one byte, which keeps fixed-width columns aligned on disk
// and makes the input size enough to reserve.
std::string Utf8ToCp1251(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const char32_t cp = NextCodePoint(utf8, i);
    if (cp < 0x80) {
      out += static_cast<char>(cp);
      continue;
    }
    // The '?' stays when the table has no match, which includes the U+FFFD of malformed input. A
    // match at index k is byte 0x80 + k: U+20AC sits at index 8 and becomes 0x88.
    char mapped = '?';
    for (std::size_t k = 0; k < kHighHalf.size(); ++k)
      if (kHighHalf[k] == cp) {
        mapped = static_cast<char>(0x80 + k);
        break;
      }
    out += mapped;
  }
  return out;
}

std::size_t CharCount(std::string_view utf8) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    NextCodePoint(utf8, i);
    ++n;
  }
  return n;
}

// Decoding moves i over whole characters, so the cut never splits one; a text with fewer than n
// characters comes back whole.
std::string FirstChars(std::string_view utf8, std::size_t n) {
  std::size_t i = 0;
  for (std::size_t k = 0; k < n && i < utf8.size(); ++k) NextCodePoint(utf8, i);
  return std::string(utf8.substr(0, i));
}

std::string CharsFrom(std::string_view utf8, std::size_t from) {
  // The prefix is never longer than the text, so substr gets a valid position even when from lies
  // past the end.
  const std::size_t skip = FirstChars(utf8, from).size();
  return std::string(utf8.substr(skip));
}

std::string PadLeft(std::string_view utf8, std::size_t width) {
  const std::size_t n = CharCount(utf8);
  // The comparison comes first because width - n is unsigned and would wrap around for a longer
  // text.
  return n >= width ? std::string(utf8) : std::string(width - n, ' ') + std::string(utf8);
}

std::string PadRight(std::string_view utf8, std::size_t width) {
  const std::size_t n = CharCount(utf8);
  return n >= width ? std::string(utf8) : std::string(utf8) + std::string(width - n, ' ');
}

std::string TrimRight(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && text[end - 1] == ' ') --end;
  return std::string(text.substr(0, end));
}

Expected<std::vector<std::string>> ReadTextLines(const std::string& path) {
  // Binary mode leaves the line ends untouched for the loop below to handle.
  std::ifstream in(path, std::ios::binary);
  if (!in) return FileError{path, "cannot be opened"};
  std::ostringstream buf;
  buf << in.rdbuf();
  if (in.bad()) return FileError{path, "cannot be read"};
  const std::string bytes = buf.str();
  std::vector<std::string> lines;
  std::size_t start = 0;
  // A final line break adds no empty line, and an empty file gives no lines. "a\r\n\r\nb" gives
  // "a", "" and "b".
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    const bool last = end == std::string::npos;
    if (last) end = bytes.size();
    std::size_t stop = end;
    // Only one CR before the LF is dropped. The stop > start test keeps an empty line from looking
    // at a byte before its own start.
    if (stop > start && bytes[stop - 1] == '\r') --stop;
    lines.push_back(Cp1251ToUtf8(std::string_view(bytes).substr(start, stop - start)));
    start = last ? bytes.size() : end + 1;
  }
  return lines;
}

std::optional<FileError> WriteTextLines(const std::string& path, const std::vector<std::string>& lines,
                                        bool ownerOnly) {
  std::string bytes;
  for (const auto& line : lines) {
    // Line breaks inside a line pass through unchanged, so a caller must remove them if line
    // positions matter.
    bytes += Utf8ToCp1251(line);
    bytes += "\r\n";
  }
  return WriteFileAtomically(path, bytes, ownerOnly);
}

std::optional<FileError> WriteFileAtomically(const std::string& path, std::string_view bytes, bool ownerOnly) {
  // The temporary file shares the target's directory, so the rename stays within one file system;
  // the process id keeps two running copies from using the same name.
  const std::string temp = path + ".tmp" + std::to_string(::getpid());
  // A secret is never readable by others, not even for the moment between
  // creating the temporary file and renaming it.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, ownerOnly ? 0600 : 0666);
  if (fd < 0) return FileError{path, std::string("cannot be written: ") + std::strerror(errno)};
  // The mode given to open counts only when the file is created, so a leftover temporary file
  // would keep its old permissions without this call.
  if (ownerOnly && ::fchmod(fd, 0600) != 0) {
    // The reason is copied first because close and remove may change errno.
    const std::string reason = std::strerror(errno);
    ::close(fd);
    std::remove(temp.c_str());
    return FileError{path, "cannot be written: " + reason};
  }
  // Once fdopen succeeds the stream owns the descriptor, and fclose closes it; until then it must
  // be closed by hand.
  std::FILE* f = ::fdopen(fd, "wb");
  if (!f) {
    const std::string reason = std::strerror(errno);
    ::close(fd);
    std::remove(temp.c_str());
    return FileError{path, "cannot be written: " + reason};
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fflush hands the buffered bytes to the system and fsync pushes them to the disk, so the rename
  // never puts a file in place whose data was not yet stored.
  const bool flushed = std::fflush(f) == 0 && ::fsync(::fileno(f)) == 0;
  const bool closed = std::fclose(f) == 0;
  // The rename runs only if all three steps succeeded; otherwise the target is left as it was and
  // the temporary file is removed.
  if (!written || !flushed || !closed || std::rename(temp.c_str(), path.c_str()) != 0) {
    const std::string reason = std::strerror(errno);
    std::remove(temp.c_str());
    return FileError{path, "cannot be written: " + reason};
  }
  return std::nullopt;
}

}  // namespace quarnel::files
