// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "files/move_list.h"
#include "temp_dir.h"

namespace {

using namespace quarnel::files;

// Order is day, month, year, hour, minute; the one-digit values let the header test check zero
// padding.
const StartStamp kStamp{5, 3, 2026, 9, 7};

TEST(MoveList, HeaderLinesAndCounter) {
  const MoveList list = StartMoveList(kStamp, "Anna", "Computer", 2);
  // The header closes with a line holding one space, not an empty line, so move lines start at
  // index 4.
  EXPECT_EQ(list.lines, (std::vector<std::string>{"05.03.2026", "09:07", "Anna/Computer", " "}));
  EXPECT_EQ(list.moveNumber, 1);
}

TEST(MoveList, FirstLegsAreNamedFromTheFirstMoversSide) {
  MoveList two = StartMoveList(kStamp, "a", "b", 2);
  // With side 2 moving first, column 3 is A and row 8 is rank 3. With side 1 first the board is
  // turned round, so column 4 becomes G and row 5 becomes rank 3.
  RecordLeg(two, 2, 8, 3, 7, 4);
  EXPECT_EQ(two.lines.back(), "01. A3:B4");
  MoveList one = StartMoveList(kStamp, "a", "b", 1);
  RecordLeg(one, 1, 5, 4, 6, 5);
  EXPECT_EQ(one.lines.back(), "01. G3:F4");
  RecordLeg(one, 2, 8, 7, 6, 5);  // a jump is written start:end as well
  EXPECT_EQ(one.lines.back(), "01. G3:F4 D6:F4");
}

TEST(MoveList, SecondMoverCompletesTheLineAndAdvancesTheNumber) {
  MoveList list = StartMoveList(kStamp, "a", "b", 2);
  for (int move = 1; move <= 10; ++move) {
    RecordLeg(list, 2, 8, 3, 7, 4);
    if (move == 3) {
      EXPECT_EQ(list.lines.size(), 7u);
      EXPECT_EQ(list.moveNumber, 3);
    }
    RecordLeg(list, 1, 5, 4, 6, 5);
    if (move == 3) {
      EXPECT_EQ(list.lines[6], "03. A3:B4 B6:C5");
      EXPECT_EQ(list.moveNumber, 4);
    }
  }
  EXPECT_EQ(list.lines[12].substr(0, 4), "09. ");
  EXPECT_EQ(list.lines[13].substr(0, 4), "10. ");
}

TEST(MoveList, SecondMoverFirstAfterALoadOpensItsOwnLine) {
  MoveList list = StartMoveList(kStamp, "a", "b", 1);
  RecordLeg(list, 2, 8, 3, 7, 4);
  EXPECT_EQ(list.lines.back(), "01. H6:G5");
  EXPECT_EQ(list.moveNumber, 2);
}

// Builds a list whose six move lines carry the given texts after "NN.".
MoveList WithTexts(const std::vector<std::string>& texts) {
  MoveList list = StartMoveList(kStamp, "a", "b", 2);
  int n = 1;
  for (const auto& t : texts) {
    list.lines.push_back((n < 10 ? "0" : "") + std::to_string(n) + "." + t);
    ++n;
  }
  // The counter ends one past the last line, so six texts give 7, which is enough for
  // RepeatedCourses to answer true.
  list.moveNumber = n;
  return list;
}

TEST(RepeatedCourses, TwoCoursesThreeTimes) {
  const std::vector<std::string> base = {" A3:B4 F6:E5", " B4:A3 E5:F6", " A3:B4 F6:E5",
                                         " B4:A3 E5:F6", " A3:B4 F6:E5", " B4:A3 E5:F6"};
  EXPECT_TRUE(RepeatedCourses(WithTexts(base)));
  for (std::size_t k = 0; k < base.size(); ++k) {
    auto changed = base;
    changed[k] += "x";
    EXPECT_FALSE(RepeatedCourses(WithTexts(changed))) << "changed line " << k;
  }
  auto lower = base;
  lower[4] = " a3:B4 F6:E5";
  EXPECT_FALSE(RepeatedCourses(WithTexts(lower)));
}

TEST(RepeatedCourses, OnlyTheLastSixLinesCountAndNeverBeforeMoveSeven) {
  MoveList six = WithTexts({" a", " b", " a", " b", " a", " b"});
  six.moveNumber = 6;
  EXPECT_FALSE(RepeatedCourses(six));
  EXPECT_TRUE(RepeatedCourses(WithTexts({" q", " a", " b", " a", " b", " a", " b"})));
  // The last six lines are now b, a, b, a, b, q, so the alternation fails at the end.
  EXPECT_FALSE(RepeatedCourses(WithTexts({" a", " b", " a", " b", " a", " b", " q"})));
}

TEST(MoveList, SavedAsItStands) {
  quarnel::testing::TempDir dir;
  MoveList list = StartMoveList(kStamp, "Пётр", "Computer", 2);
  RecordLeg(list, 2, 8, 3, 7, 4);
  ASSERT_FALSE(SaveMoveList(dir.File("g.txt"), list));
  // The name is stored as one byte per letter in Windows-1251, and every line, the last included,
  // ends in CRLF.
  EXPECT_EQ(dir.Read("g.txt"), "05.03.2026\r\n09:07\r\n\xCF\xB8\xF2\xF0/Computer\r\n \r\n01. A3:B4\r\n");
}

}  // namespace
