// SPDX-License-Identifier: GPL-3.0-or-later
// Text helpers for the program's files: every file on disk is Windows-1251
// with CR LF line ends, while the program keeps text as UTF-8. Each character
// of the code page is one byte on disk, so fixed-width layouts count
// characters (code points) in memory, never UTF-8 bytes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace quarnel::files {

// What went wrong with a file, for the caller to show in the program's words.
struct FileError {
  std::string path;
  std::string what;  // short English description of the fault
  std::string Message() const { return path + ": " + what; }
};

// A value or the reason there is none.
template <typename T>
class Expected {
 public:
  Expected(T value) : m_state(std::move(value)) {}          // NOLINT: implicit by design
  Expected(FileError error) : m_state(std::move(error)) {}  // NOLINT
  bool ok() const { return m_state.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() { return std::get<0>(m_state); }
  const T& value() const { return std::get<0>(m_state); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  const FileError& error() const { return std::get<1>(m_state); }

 private:
  std::variant<T, FileError> m_state;
};

// Code page conversion. Characters outside Windows-1251 become '?', and so
// do bytes that are not valid UTF-8.
std::string Cp1251ToUtf8(std::string_view bytes);
std::string Utf8ToCp1251(std::string_view utf8);

// Number of characters (code points) in a UTF-8 text.
std::size_t CharCount(std::string_view utf8);
// The first `n` characters of a UTF-8 text.
std::string FirstChars(std::string_view utf8, std::size_t n);
// Characters from position `from` on (empty when the text is shorter).
std::string CharsFrom(std::string_view utf8, std::size_t from);
// Blanks added on the left or right up to `width` characters; a longer text
// is returned unchanged.
std::string PadLeft(std::string_view utf8, std::size_t width);
std::string PadRight(std::string_view utf8, std::size_t width);
// Trailing blanks removed.
std::string TrimRight(std::string_view text);

// Reads a whole text file as lines (CR LF or LF ends, the last line may lack
// one), converted to UTF-8.
Expected<std::vector<std::string>> ReadTextLines(const std::string& path);

// Writes the lines, each followed by CR LF, in Windows-1251. The text goes to
// a temporary file beside the target which is then renamed over it, so the
// old file survives a failed or interrupted write untouched.
// `ownerOnly` makes the file readable and writable by its owner alone (for
// files that hold a secret).
std::optional<FileError> WriteTextLines(const std::string& path, const std::vector<std::string>& lines,
                                        bool ownerOnly = false);

// Writes raw bytes with the same temporary-file-and-rename guarantee.
std::optional<FileError> WriteFileAtomically(const std::string& path, std::string_view bytes, bool ownerOnly = false);

}  // namespace quarnel::files
