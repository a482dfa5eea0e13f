// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>

#include "files/cipher.h"

namespace {

using namespace quarnel::files;

constexpr CipherKey kAllKeys[] = {CipherKey::Addresses, CipherKey::Account, CipherKey::Tournament,
                                  CipherKey::ClubPasswords};

std::string EveryByte() {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  return bytes;
}

class CipherKeys : public ::testing::TestWithParam<CipherKey> {};

TEST_P(CipherKeys, EveryByteValueRoundTrips) {
  const TextCipher cipher(GetParam());
  const std::string all = EveryByte();
  auto back = cipher.Decode(cipher.Encode(all));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, all);
  for (int b = 0; b < 256; ++b) {
    const std::string one(1, static_cast<char>(b));
    const std::string text = cipher.Encode(one);
    auto decoded = cipher.Decode(text);
    ASSERT_TRUE(decoded) << "byte " << b;
    EXPECT_EQ(*decoded, one) << "byte " << b;
    // The same byte after other bytes meets another running key.
    const std::string later = std::string("\x00\xFF", 2) + one;
    decoded = cipher.Decode(cipher.Encode(later));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, later) << "byte " << b;
  }
}

TEST_P(CipherKeys, ThreeBytesGiveFourCharactersAndShortGroupsTwoOrThree) {
  const TextCipher cipher(GetParam());
  const std::size_t expected[] = {0, 2, 3, 4, 6, 7, 8, 10};
  for (std::size_t n = 0; n < std::size(expected); ++n) {
    const std::string plain(n, 'a');
    const std::string text = cipher.Encode(plain);
    EXPECT_EQ(text.size(), expected[n]) << n << " bytes";
    auto back = cipher.Decode(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, plain);
  }
}

TEST_P(CipherKeys, CipherTextUsesSixtyFourSafePrintableCharacters) {
  const TextCipher cipher(GetParam());
  std::string plain;
  for (int k = 0; k < 40; ++k) plain += EveryByte();
  std::set<char> used;
  for (char c : cipher.Encode(plain)) used.insert(c);
  EXPECT_EQ(used.size(), 64u);
  for (char c : used) {
    EXPECT_TRUE(c > ' ' && c < 0x7F) << int(c);
    EXPECT_EQ(std::string("#$*&=~ ").find(c), std::string::npos) << c;
  }
}

INSTANTIATE_TEST_SUITE_P(Files, CipherKeys, ::testing::ValuesIn(kAllKeys));

TEST(TextCipher, TheFourKeysGiveFourDifferentTexts) {
  std::set<std::string> texts;
  for (CipherKey key : kAllKeys) texts.insert(TextCipher(key).Encode("http://127.0.0.1/"));
  EXPECT_EQ(texts.size(), 4u);
}

TEST(TextCipher, TheKeyRunsSoRepeatedBytesDoNotRepeat) {
  const std::string text = TextCipher(CipherKey::Addresses).Encode(std::string(12, 'x'));
  ASSERT_EQ(text.size(), 16u);
  EXPECT_NE(text.substr(0, 4), text.substr(4, 4));
  EXPECT_NE(text.substr(4, 4), text.substr(8, 4));
  EXPECT_EQ(std::string(text).find("xxx"), std::string::npos);
}

// Texts already stored must stay readable, so the key steps are pinned: each
// key's run passes keys whose product with the multiplier overflows an int,
// which once made the step undefined (caught by the fuzz build's sanitizer).
TEST(TextCipher, StoredTextsOfEveryKeyStayTheSame) {
  const std::string plain("Quarnel \xFF\x00\x98!", 12);
  const struct {
    CipherKey key;
    const char* text;
  } kStored[] = {
      {CipherKey::Addresses, "OEhbnJ43JzqkfdeL"},
      {CipherKey::Account, "gqGbpMchu71Q6u2_"},
      {CipherKey::Tournament, "w9Fv_FW66wb8BJIt"},
      {CipherKey::ClubPasswords, "j4e5saIA-G2Lgckh"},
  };
  for (const auto& stored : kStored) {
    const TextCipher cipher(stored.key);
    EXPECT_EQ(cipher.Encode(plain), stored.text);
    const auto back = cipher.Decode(stored.text);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, plain);
  }
}

TEST(TextCipher, CyrillicPasswordOfFiveCharactersGivesSeven) {
  const TextCipher cipher(CipherKey::ClubPasswords);
  const std::string password = "\u043F\u0430\u0440\u043E\u043B";  // "парол"
  const std::string text = cipher.EncodeText(password);
  EXPECT_EQ(text.size(), 7u);
  auto back = cipher.DecodeText(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, password);
}

TEST(TextCipher, StoredAddressRoundTrips) {
  const std::string plain = "http://127.0.0.1:8080/records";
  const std::string stored = StoredAddress(plain);
  EXPECT_EQ(stored.find("127"), std::string::npos);
  auto back = PlainAddress(stored);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, plain);
}

struct Malformed {
  const char* name;
  std::string text;
};

void PrintTo(const Malformed& m, std::ostream* os) { *os << m.name; }

class MalformedCipherText : public ::testing::TestWithParam<Malformed> {};

TEST_P(MalformedCipherText, DecodesToNothing) {
  for (CipherKey key : kAllKeys) EXPECT_FALSE(TextCipher(key).Decode(GetParam().text)) << GetParam().text;
}

// A valid text of two characters is one byte; its second character carries
// the byte's top two bits in its low bits, so any character of the alphabet
// that is not valid there is found by trying them.
std::string TwoCharactersWithHighBitsSet() {
  const TextCipher cipher(CipherKey::Addresses);
  const std::string valid = cipher.Encode("A");
  std::set<char> alphabet;
  for (char c : cipher.Encode(std::string(300, '\x5A'))) alphabet.insert(c);
  for (char c : alphabet) {
    const std::string text = std::string(1, valid[0]) + c;
    if (!cipher.Decode(text)) return text;
  }
  return "";
}

INSTANTIATE_TEST_SUITE_P(Files, MalformedCipherText,
                         ::testing::Values(Malformed{"OneCharacter", "S"}, Malformed{"FiveCharacters", "SCNYH"},
                                           Malformed{"Blank", "SC Y"}, Malformed{"Hash", "SC#Y"},
                                           Malformed{"HighByte", "S\xC3\xA9Y"},
                                           Malformed{"ZeroByte", std::string("SC\0Y", 4)},
                                           Malformed{"BitsBeyondTheLastByte", TwoCharactersWithHighBitsSet()}),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST(TextCipher, MostTwoCharacterTextsWithStrayBitsAreRefused) {
  // Two characters carry 12 bits and one byte uses 8, so after a given first
  // character only the four second characters whose top four bits are clear
  // are valid.
  const TextCipher cipher(CipherKey::Tournament);
  std::set<char> alphabet;
  for (char c : cipher.Encode(std::string(300, '\x11'))) alphabet.insert(c);
  ASSERT_EQ(alphabet.size(), 64u);
  int valid = 0;
  for (char c : alphabet)
    if (cipher.Decode(std::string(1, *alphabet.begin()) + c)) ++valid;
  EXPECT_EQ(valid, 4);
}

}  // namespace
