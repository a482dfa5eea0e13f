// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/tour_file.h"

#include <charconv>

#include "files/cipher.h"
#include "files/constants.h"

namespace quarnel::files {

namespace {
// Turns a tournament account into its ten stored lines and back. Writing enciphers seven fields,
// adds two fillers and ends with a check number; reading verifies that number before it deciphers
// anything, then compares the game code. Both directions compute the number over the Windows-1251
// bytes of the enciphered lines, joined without line breaks, so they must change together.
constexpr int kLines = 10;
constexpr int kCheckedLines = 9;
constexpr const char* kFiller = "###";
}  // namespace

std::int32_t TourCheckNumber(std::string_view bytes) {
  std::uint32_t check = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const std::uint32_t code = static_cast<unsigned char>(bytes[i]);
    const unsigned shift = static_cast<unsigned>(i % 32);
    // Shift 0 is handled apart because shifting a 32-bit value right by 32 is undefined. For "AB",
    // 0x41 is combined with 0x42 rotated by one, 0x84, giving 0xC5.
    check ^= shift == 0 ? code : (code << shift) | (code >> (32 - shift));
  }
  // The top bit may be set, so the number can be stored with a minus sign, which from_chars reads
  // back.
  return static_cast<std::int32_t>(check);
}

std::vector<std::string> TourFileLines(const TourFile& a) {
  const TextCipher cipher(CipherKey::Tournament);
  std::vector<std::string> lines = {cipher.EncodeText(std::to_string(a.gameCode)),
                                    cipher.EncodeText(a.nick),
                                    cipher.EncodeText(a.country),
                                    cipher.EncodeText(a.city),
                                    cipher.EncodeText(a.email),
                                    cipher.EncodeText(a.sex),
                                    cipher.EncodeText(a.key),
                                    kFiller,
                                    kFiller};
  std::string joined;
  for (const auto& line : lines) joined += Utf8ToCp1251(line);
  lines.push_back(std::to_string(TourCheckNumber(joined)));
  return lines;
}

std::optional<TourFile> ReadTourFile(const std::string& path) {
  const auto read = ReadTextLines(path);
  // Lines after the tenth are ignored.
  if (!read || read->size() < kLines) return std::nullopt;
  const std::vector<std::string>& lines = *read;
  std::string joined;
  for (int i = 0; i < kCheckedLines; ++i) joined += Utf8ToCp1251(lines[static_cast<std::size_t>(i)]);
  const std::string& checkLine = lines[kCheckedLines];
  std::int32_t check = 0;
  const auto [end, ec] = std::from_chars(checkLine.data(), checkLine.data() + checkLine.size(), check);
  // The number must fill the whole line: an empty line, a trailing space or a value beyond 32 bits
  // is refused.
  if (ec != std::errc{} || end != checkLine.data() + checkLine.size() || check != TourCheckNumber(joined))
    return std::nullopt;
  const TextCipher cipher(CipherKey::Tournament);
  std::vector<std::string> plain;
  for (int i = 0; i < 7; ++i) {
    auto text = cipher.DecodeText(lines[static_cast<std::size_t>(i)]);
    if (!text) return std::nullopt;
    plain.push_back(std::move(*text));
  }
  if (plain[0] != std::to_string(GameCode)) return std::nullopt;
  return TourFile{GameCode, plain[1], plain[2], plain[3], plain[4], plain[5], plain[6]};
}

std::optional<FileError> WriteTourFile(const std::string& path, const TourFile& account) {
  return WriteTextLines(path, TourFileLines(account), true);
}

}  // namespace quarnel::files
