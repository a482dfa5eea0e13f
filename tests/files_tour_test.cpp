// SPDX-License-Identifier: GPL-3.0-or-later
// The world tournament file: written atomically for its owner only, read
// back whole, and refused as a whole when any character of it was changed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "files/constants.h"
#include "files/tour_file.h"
#include "temp_dir.h"

namespace {

using namespace quarnel::files;

TourFile Ann() { return {GameCode, "Ann", "3-034", "Тула", "ann@mail.ru", "W", "abcDEF0123456789abcDEF012345xy"}; }

TEST(TourFile, CheckNumberRotatesEachByteByItsPosition) {
  EXPECT_EQ(TourCheckNumber(""), 0);
  EXPECT_EQ(TourCheckNumber("A"), 0x41);
  EXPECT_EQ(TourCheckNumber("AB"), 0x41 ^ (0x42 << 1));
  // Position 31 turns the byte right by one: bit 0 goes to the top; position
  // 32 starts over.
  std::string text(33, '\0');
  text[31] = '\x81';
  text[32] = '\x03';
  EXPECT_EQ(static_cast<std::uint32_t>(TourCheckNumber(text)), 0x80000040u ^ 0x03u);
  // Cyrillic letters count with their 8-bit codes, not as negative chars.
  EXPECT_EQ(TourCheckNumber("\xFF"), 0xFF);
}

TEST(TourFile, WrittenForItsOwnerOnlyAndReadBack) {
  quarnel::testing::TempDir dir;
  const std::string path = dir.File(kTourFileName);
  ASSERT_FALSE(WriteTourFile(path, Ann()));
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const auto back = ReadTourFile(path);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, Ann());
  // Ten lines: seven enciphered (no plain nick or key in the file), two
  // fillers, the check number.
  const std::string bytes = dir.Read(kTourFileName);
  EXPECT_EQ(bytes.find("Ann"), std::string::npos);
  EXPECT_EQ(bytes.find(Ann().key), std::string::npos);
  const auto lines = TourFileLines(Ann());
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[7], "###");
  EXPECT_EQ(lines[8], "###");
  std::string stored;
  for (const auto& l : lines) stored += l + "\r\n";
  EXPECT_EQ(bytes, stored);
}

TEST(TourFile, OneChangedCharacterOrAnotherGameIsRefused) {
  quarnel::testing::TempDir dir;
  const std::string path = dir.File(kTourFileName);
  const auto lines = TourFileLines(Ann());
  auto write = [&](std::vector<std::string> ls) {
    std::string bytes;
    for (const auto& l : ls) bytes += l + "\r\n";
    dir.Write(kTourFileName, bytes);
  };
  // Every character of line 2 (the nick), changed one at a time.
  for (std::size_t at = 0; at < lines[1].size(); ++at) {
    auto changed = lines;
    changed[1][at] = changed[1][at] == 'A' ? 'B' : 'A';
    write(changed);
    EXPECT_FALSE(ReadTourFile(path)) << "character " << at;
  }
  auto badCheck = lines;
  badCheck[9] += "1";
  write(badCheck);
  EXPECT_FALSE(ReadTourFile(path));
  auto shortFile = lines;
  shortFile.pop_back();
  write(shortFile);
  EXPECT_FALSE(ReadTourFile(path));
  // A file of another game with a matching check number.
  TourFile other = Ann();
  other.gameCode = GameCode + 1;
  write(TourFileLines(other));
  EXPECT_FALSE(ReadTourFile(path));
  EXPECT_FALSE(ReadTourFile(dir.File("missing.wot")));
  write(lines);
  EXPECT_TRUE(ReadTourFile(path));
}

}  // namespace
