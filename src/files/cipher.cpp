// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/cipher.h"

#include <algorithm>
#include <array>

#include "files/text.h"

namespace quarnel::files {

namespace {

// Everything that makes this cipher ours, in one place. Changing any of it
// makes every stored address and password unreadable.
constexpr std::uint16_t kMultiplier = 0x9E37;
constexpr std::uint16_t kAddend = 0x7F4A;
// The high bytes of the four starting keys differ, so the same text already differs in its first
// produced byte from one use to another.
constexpr std::uint16_t kAddressesKey = 0x5A17;
constexpr std::uint16_t kAccountKey = 0xC3E1;
constexpr std::uint16_t kTournamentKey = 0x2B94;
constexpr std::uint16_t kClubPasswordsKey = 0x8D06;
// Order matters as much as content: a character's position is the six-bit value it stands for.
constexpr std::string_view kAlphabet = "SCNYH6W_vTZOkGI40ugc5Pi8XDM3jndfayqQ2z7LbRhxoKVpeAUrE-BlJmwt19Fs";

constexpr bool AlphabetIsSound() {
  if (kAlphabet.size() != 64) return false;
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
    const char c = kAlphabet[i];
    const bool allowed =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    // `find` returns the first occurrence, so a repeated character fails at its second position.
    if (!allowed || kAlphabet.find(c) != i) return false;
  }
  return true;
}
static_assert(AlphabetIsSound(), "the cipher alphabet must be 64 distinct letters, digits, '-' or '_'");

// Position of each character in the alphabet, -1 for characters outside it.
constexpr std::array<int, 256> MakeIndex() {
  std::array<int, 256> index{};
  // Zero is a valid position, so the zero-filled array has to be overwritten with -1 before the
  // real positions go in.
  for (auto& v : index) v = -1;
  for (std::size_t i = 0; i < kAlphabet.size(); ++i)
    index[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int>(i);
  return index;
}
constexpr std::array<int, 256> kIndex = MakeIndex();

std::uint16_t StartKey(CipherKey key) {
  switch (key) {
    case CipherKey::Addresses:
      return kAddressesKey;
    case CipherKey::Account:
      return kAccountKey;
    case CipherKey::Tournament:
      return kTournamentKey;
    case CipherKey::ClubPasswords:
      return kClubPasswordsKey;
  }
  // Reached only for a value outside the enumeration.
  return kAddressesKey;
}

// The step is taken modulo 2^16. The sum and product are formed unsigned:
// promoted to int, the product overflows for keys from about 0x8000 up.
std::uint16_t NextKey(std::uint16_t key, unsigned char produced) {
  // Example from key 0x5A17: the byte 0x41 produces 0x1B, the sum is 0x5A32 and the next key
  // 0xBC08. A second 0x41 then produces 0xFD.
  const std::uint32_t sum = std::uint32_t{produced} + key;
  return static_cast<std::uint16_t>(sum * kMultiplier + kAddend);
}

}  // namespace

TextCipher::TextCipher(CipherKey key) : m_startKey(StartKey(key)) {}

// Works in two passes: mix the bytes with the running key, then pack them into characters. The key
// is a local copy, so each call starts afresh and equal input gives equal text.
std::string TextCipher::Encode(std::string_view bytes) const {
  std::string mixed;
  mixed.reserve(bytes.size());
  std::uint16_t key = m_startKey;
  for (char ch : bytes) {
    const auto produced = static_cast<unsigned char>(static_cast<unsigned char>(ch) ^ (key >> 8));
    mixed += static_cast<char>(produced);
    key = NextKey(key, produced);
  }

  std::string text;
  // Rounds up to the exact length: 4 bytes give 6 characters, 5 give 7.
  text.reserve((mixed.size() * 4 + 2) / 3);
  for (std::size_t i = 0; i < mixed.size(); i += 3) {
    const std::size_t count = std::min<std::size_t>(3, mixed.size() - i);
    std::uint32_t group = 0;
    for (std::size_t k = 0; k < count; ++k) group |= std::uint32_t{static_cast<unsigned char>(mixed[i + k])} << (8 * k);
    // A group of `count` bytes needs one character more than it has bytes. The bytes 0x1B, 0xFD
    // form 0xFD1B, written as the values 27, 52 and 15.
    for (std::size_t k = 0; k < count + 1; ++k) text += kAlphabet[(group >> (6 * k)) & 63];
  }
  return text;
}

std::optional<std::string> TextCipher::Decode(std::string_view text) const {
  // One leftover character carries six bits, too few for a byte, and Encode leaves no such
  // remainder.
  if (text.size() % 4 == 1) return std::nullopt;
  std::string mixed;
  mixed.reserve(text.size() * 3 / 4);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const std::size_t chars = std::min<std::size_t>(4, text.size() - i);
    std::uint32_t group = 0;
    for (std::size_t k = 0; k < chars; ++k) {
      const int value = kIndex[static_cast<unsigned char>(text[i + k])];
      if (value < 0) return std::nullopt;
      group |= static_cast<std::uint32_t>(value) << (6 * k);
    }
    // The reverse of Encode's count + 1: 4, 3 or 2 characters hold 3, 2 or 1 bytes.
    const std::size_t count = chars - 1;
    // The bits above the last byte of a short group are never set by Encode.
    if ((group >> (8 * count)) != 0) return std::nullopt;
    for (std::size_t k = 0; k < count; ++k) mixed += static_cast<char>((group >> (8 * k)) & 0xFF);
  }

  std::string bytes;
  bytes.reserve(mixed.size());
  std::uint16_t key = m_startKey;
  for (char ch : mixed) {
    const auto produced = static_cast<unsigned char>(ch);
    bytes += static_cast<char>(produced ^ (key >> 8));
    // The key advances from the enciphered byte, not the plain one, just as in Encode. Otherwise
    // the two key sequences would part after the first byte.
    key = NextKey(key, produced);
  }
  return bytes;
}

std::string TextCipher::EncodeText(std::string_view utf8) const { return Encode(Utf8ToCp1251(utf8)); }

// Empty text decodes to an empty string, which is a result; only malformed text gives nothing.
// Callers must test the optional, not the length.
std::optional<std::string> TextCipher::DecodeText(std::string_view text) const {
  auto bytes = Decode(text);
  if (!bytes) return std::nullopt;
  return Cp1251ToUtf8(*bytes);
}

std::string StoredAddress(std::string_view plainAddress) {
  return TextCipher(CipherKey::Addresses).EncodeText(plainAddress);
}

std::optional<std::string> PlainAddress(std::string_view storedAddress) {
  return TextCipher(CipherKey::Addresses).DecodeText(storedAddress);
}

}  // namespace quarnel::files
