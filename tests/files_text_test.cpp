// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "files/text.h"
#include "temp_dir.h"

namespace {

using namespace quarnel::files;

// Checks the text layer under the files: conversion between UTF-8 and Windows-1251, padding and
// cutting by characters, and reading and writing whole files of lines. In memory the text is UTF-8
// and on disk it is one byte per character with CR LF, so the tests compare raw bytes on one side
// and strings on the other. Writing returns an error or nothing, while reading returns the lines
// or an error.
TEST(CodePage, EveryByteSurvivesARoundTripThroughUtf8) {
  std::string all;
  // The range includes 0x98, which Windows-1251 leaves unassigned; it too must come back
  // unchanged.
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(Utf8ToCp1251(Cp1251ToUtf8(all)), all);
}

TEST(CodePage, CyrillicIsOneByteAndForeignLettersBecomeQuestionMarks) {
  EXPECT_EQ(Utf8ToCp1251("Привет"), "\xCF\xF0\xE8\xE2\xE5\xF2");
  EXPECT_EQ(Utf8ToCp1251("Ёж №1"),
            "\xA8\xE6 \xB9"
            "1");
  // One question mark per character, not per byte: the last letter takes three bytes in UTF-8.
  EXPECT_EQ(Utf8ToCp1251("Ça 日"), "?a ?");
  EXPECT_EQ(Utf8ToCp1251("a\xFF"
                         "b"),
            "a?b");  // not UTF-8 at all
}

TEST(FixedWidth, CountsCharactersNotBytes) {
  EXPECT_EQ(CharCount("Иван"), 4u);
  EXPECT_EQ(PadRight("Иван", 6), "Иван  ");
  EXPECT_EQ(PadLeft("42", 5), "   42");
  // Padding does not cut: text longer than the width is returned whole.
  EXPECT_EQ(PadLeft("123456", 3), "123456");
  EXPECT_EQ(FirstChars("Пётр Ivanov", 4), "Пётр");
  // Positions count from 0, so the space is character 4 and "I" is 5.
  EXPECT_EQ(CharsFrom("Пётр Ivanov", 5), "Ivanov");
  EXPECT_EQ(TrimRight("name   "), "name");
  EXPECT_EQ(TrimRight("   "), "");
}

TEST(TextFiles, WritesCp1251WithCrLfAndReadsItBack) {
  quarnel::testing::TempDir dir;
  const std::string path = dir.File("a.txt");
  ASSERT_FALSE(WriteTextLines(path, {"Жук", "", "end"}));
  EXPECT_EQ(dir.Read("a.txt"), "\xC6\xF3\xEA\r\n\r\nend\r\n");
  auto lines = ReadTextLines(path);
  ASSERT_TRUE(lines);
  EXPECT_EQ(*lines, (std::vector<std::string>{"Жук", "", "end"}));
}

TEST(TextFiles, ReadsBareLineFeedsAndALastLineWithoutAnEnd) {
  quarnel::testing::TempDir dir;
  // Both kinds of line end may be mixed in one file, and "three" counts as a line without one.
  dir.Write("b.txt", "one\ntwo\r\nthree");
  auto lines = ReadTextLines(dir.File("b.txt"));
  ASSERT_TRUE(lines);
  EXPECT_EQ(*lines, (std::vector<std::string>{"one", "two", "three"}));
}

TEST(TextFiles, AFailedWriteNamesTheFileAndLeavesNoTrace) {
  quarnel::testing::TempDir dir;
  const std::string path = dir.File("missing-folder/x.txt");
  const auto error = WriteTextLines(path, {"x"});
  ASSERT_TRUE(error);
  EXPECT_EQ(error->path, path);
  EXPECT_FALSE(std::filesystem::exists(dir.File("missing-folder")));
  const auto missing = ReadTextLines(dir.File("nothing.txt"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().path, dir.File("nothing.txt"));
}

TEST(TextFiles, ReplacingAFileLeavesNoTemporaryBehind) {
  quarnel::testing::TempDir dir;
  const std::string path = dir.File("c.txt");
  ASSERT_FALSE(WriteTextLines(path, {"old"}));
  ASSERT_FALSE(WriteTextLines(path, {"new"}));
  EXPECT_EQ(dir.Read("c.txt"), "new\r\n");
  int files = 0;
  // Counts what is in the folder, so a leftover temporary file would show up under any name.
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
  EXPECT_EQ(files, 1);
}

}  // namespace
