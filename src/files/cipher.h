// SPDX-License-Identifier: GPL-3.0-or-later
// The reversible text cipher that keeps service addresses and passwords out
// of plain sight in the program's files. It is a disguise, not protection:
// anyone with the program can undo it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quarnel::files {

// The four uses of the cipher, each with its own starting key.
enum class CipherKey {
  Addresses,      // the service directory, the paths it names, the settings file
  Account,        // account and photo store addresses, the local user file
  Tournament,     // the world tournament file
  ClubPasswords,  // member passwords in the club file
};

// Every byte is combined with the high byte of a 16-bit running key, and the
// key is then advanced from the byte just produced by a multiply-and-add step,
// so equal plain bytes rarely give equal cipher bytes. The produced bytes are
// packed six bits at a time, least significant first, into characters of a
// 64-character printable alphabet: three bytes give four characters, a last
// group of one or two bytes gives two or three. The alphabet holds letters,
// digits, "-" and "_" only, so a cipher text never contains a blank or any of
// the separators ("#", "$", "*", "&", "=", "~") used around it.
class TextCipher {
 public:
  explicit TextCipher(CipherKey key);

  // Any bytes, including zero bytes, to cipher text.
  std::string Encode(std::string_view bytes) const;
  // The bytes back, or nothing when the text is not a cipher text: a
  // character outside the alphabet, a length that leaves one lone character
  // in the last group, or set bits beyond the last byte.
  std::optional<std::string> Decode(std::string_view text) const;

  // The same for text kept as UTF-8 in memory: it is enciphered in its
  // Windows-1251 form, so a five-character password always gives seven
  // characters.
  std::string EncodeText(std::string_view utf8) const;
  std::optional<std::string> DecodeText(std::string_view text) const;

 private:
  std::uint16_t m_startKey;
};

// A service address in the form the program keeps it, and back.
std::string StoredAddress(std::string_view plainAddress);
std::optional<std::string> PlainAddress(std::string_view storedAddress);

}  // namespace quarnel::files
