// SPDX-License-Identifier: GPL-3.0-or-later
#include "club_wire/owner_secret.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quarnel::club {

std::string HexOf(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  // Reading each byte as unsigned keeps c >> 4 between 0 and 15, so bytes from 0x80 up index the
  // digits correctly: 0xAF gives "af".
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

std::optional<std::string> ReadOwnerSecret(const std::string& path, std::string& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    error = path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  struct stat st {};
  // Room for 64 digits and a two-byte line ending. A longer run of digits leaves more than 64
  // characters here and fails the length check below.
  char text[2 * kOwnerSecretBytes + 2] = {};
  ssize_t got = -1;
  // The checks go through the open descriptor, so they concern the very file that is read. Modes
  // 0600 and 0400 pass; a single group or other bit refuses the file and leaves got at -1.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0)
    got = ::read(fd, text, sizeof text);
  else
    error = path + ": not a file of this user alone (mode 0600)";
  ::close(fd);
  if (got < 0) {
    if (error.empty()) error = path + ": cannot be read";
    return std::nullopt;
  }
  std::string hex(text, static_cast<std::size_t>(got));
  while (!hex.empty() && (hex.back() == '\n' || hex.back() == '\r')) hex.pop_back();
  if (hex.size() != 2 * kOwnerSecretBytes || hex.find_first_not_of("0123456789abcdef") != std::string::npos) {
    error = path + ": does not hold 64 hexadecimal digits";
    return std::nullopt;
  }
  std::string bytes;
  // The length and digit checks above mean that stoi always gets two valid digits and cannot
  // throw.
  for (std::size_t i = 0; i < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

std::optional<std::string> MakeOwnerSecret(const std::string& path, std::string& error) {
  // O_EXCL makes creation fail with EEXIST when the path exists, so a secret already there is
  // never overwritten but goes through the checks of ReadOwnerSecret.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd >= 0) {
    std::string bytes(kOwnerSecretBytes, '\0');
    const bool random = ::getrandom(bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size());
    const std::string text = HexOf(bytes) + "\n";
    const bool written = random && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    // A partly written file must go, or the next call would find it existing and fail to read a
    // secret from it.
    if (!written) {
      ::unlink(path.c_str());
      error = path + ": the secret could not be written";
      return std::nullopt;
    }
    return bytes;
  }
  if (errno != EEXIST) {
    error = path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  return ReadOwnerSecret(path, error);
}

}  // namespace quarnel::club
