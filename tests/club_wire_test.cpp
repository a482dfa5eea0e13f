// SPDX-License-Identifier: GPL-3.0-or-later
// The club's wire rules without a network: reply readers, presets, number
// conversion, request bodies, field checks, the directory, and the service's
// own request reading (framing guard, forms, multipart, rate limit).
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "club/account.h"
#include "club_wire/club_address.h"
#include "club_wire/operations.h"
#include "club_wire/wire.h"
#include "files/cipher.h"
#include "net/peer_protocol.h"
#include "server/handlers.h"
#include "server/relay_query.h"
#include "server/request.h"

namespace quarnel::club {
namespace {

// Feeds hand-written replies, addresses, byte streams and clock times to the club's wire code and
// compares the results with tables of expected values. The tests in quarnel::club take the
// client's side: reading replies, writing numbers and request bodies, checking fields, and reading
// directories and club addresses. Those in quarnel::server take the service's side: framing, relay
// queries, forms, multipart bodies and limits. The two sides meet in the test of the operation
// table, where client bodies go through the service's parser and the service's failure replies go
// back through the client's readers. The tests share no state and can run in any order.
TEST(ClubReplyRules, RegisterFlagsWithIsWinningOverOk) {
  // "ok is" carries both flags and must read as taken, so "is" has to be looked at before "ok". A
  // reply with neither flag, the empty one included, is a failure and not a success by default.
  struct Case {
    const char* reply;
    RegisterResult expected;
  } cases[] = {
      {"ok", RegisterResult::Created},
      {"Nick is taken", RegisterResult::NickTaken},
      {"ok is", RegisterResult::NickTaken},
      {"", RegisterResult::Failure},
      {"refused", RegisterResult::Failure},
      // A flag written inside a field block is a field's text, not a flag.
      {"ok$Paris$", RegisterResult::Created},
      {"$is$", RegisterResult::Failure},
  };
  // A failed check prints the reply, which tells the rows apart.
  for (const auto& c : cases) EXPECT_EQ(ReadRegisterReply(c.reply), c.expected) << c.reply;
}

// The block's fields have no names, only places: the first is the city and the last three of the
// twelve are numbers, so the tenth is R04 and the twelfth R06. A field added or dropped in the
// middle would move all that follow it.
TEST(ClubReplyRules, LoginRefusedOnlyByNoOutsideTheBlock) {
  // A member from Reno logs in: "no" inside the block is the city's.
  const auto reno = ReadLoginReply("$Reno USA 3-034 W a@b.c 01.02.2024 xxx xxx xxx 1 2 3$", "Ann", "pass1");
  ASSERT_TRUE(reno);
  EXPECT_EQ(reno->City, "Reno");
  EXPECT_EQ(reno->Country1, "USA");
  EXPECT_EQ(reno->Country2, "3-034");
  EXPECT_EQ(reno->Sex, "W");
  EXPECT_EQ(reno->EMail, "a@b.c");
  EXPECT_EQ(reno->DateR, "01.02.2024");
  EXPECT_EQ(reno->R03, "xxx");
  EXPECT_EQ(reno->R04, 1);
  EXPECT_EQ(reno->R06, 3);
  // The reply carries neither nick nor password; both come from the arguments of the call.
  EXPECT_EQ(reno->Nick, "Ann");
  EXPECT_EQ(reno->Pw, "pass1");
  EXPECT_FALSE(ReadLoginReply("no", "Ann", "pass1"));
  // The block here is closed and readable, yet the "no" in front of it still refuses the login.
  EXPECT_FALSE(ReadLoginReply("no$Reno$", "Ann", "pass1"));
  // No block at all is a broken reply.
  EXPECT_FALSE(ReadLoginReply("hello", "Ann", "pass1"));
  // Fields the reply does not carry keep the login presets.
  const auto shortReply = ReadLoginReply("$Paris$", "Ann", "pass1");
  // The checks below dereference the result, so the test has to stop here if there is none.
  ASSERT_TRUE(shortReply);
  EXPECT_EQ(shortReply->Country1, "#");
  EXPECT_EQ(shortReply->DateR, "00.00.0000");
  EXPECT_EQ(shortReply->R05, 0);
  // An unreadable number fails the operation.
  EXPECT_FALSE(ReadLoginReply("$a b c d e f g h i x 2 3$", "Ann", "pass1"));
}

// Dollars pair up from the left, and the text between a pair is hidden from the search for flags.
// An odd "$" at the end hides nothing: in "$Reno$Paris$" the first two enclose "Reno" and the
// third stays open, so the "is" of "Paris" counts.
TEST(ClubReplyRules, OnlyClosedBlocksHideFlags) {
  struct Case {
    const char* reply;
    bool no, ok, is;
  } cases[] = {
      {"$ no#", true, false, false},         // a refusal after an unclosed "$"
      {"$no#", true, false, false},          //
      {"$ ok#", false, true, false},         //
      {"$Reno$", false, false, false},       // a city inside a closed block
      {"$Reno$ no#", true, false, false},    // the flag after the block counts
      {"$Reno$$ no#", true, false, false},   // a closed block, then an unclosed one
      {"$Reno$Paris$", false, false, true},  // "Par-is" sits after the closed block
      {"n$Reno$o", false, false, false},     // a block between two letters joins nothing
      {"$a$b$c$", false, false, false},      // two closed blocks
      {"$a$b$c$ no", true, false, false},    // the fifth "$" opens a block that never closes
      {"", false, false, false},             //
      {"$", false, false, false},            //
      {"$$ok", false, true, false},          // an empty closed block
  };
  // Each reply is asked for all three flags, so a row also fails when a flag is found that should
  // not be there.
  for (const auto& c : cases) {
    EXPECT_EQ(HasFlagPair(c.reply, "no"), c.no) << c.reply;
    EXPECT_EQ(HasFlagPair(c.reply, "ok"), c.ok) << c.reply;
    EXPECT_EQ(HasFlagPair(c.reply, "is"), c.is) << c.reply;
  }
  // What the login makes of it: a refusal behind an unclosed block refuses,
  // a member from Reno in a closed block logs in.
  EXPECT_FALSE(ReadLoginReply("$ no#", "Ann", "pass1"));
  // With no closing "$" nothing is hidden, so both the "no" inside "Reno" and the one at the end
  // are visible.
  EXPECT_FALSE(ReadLoginReply("$Reno USA 3-034 W no", "Ann", "pass1"));
  // Closing the block is enough for the login to pass, even though it ends after the fifth field;
  // the others keep their presets.
  EXPECT_TRUE(ReadLoginReply("$Reno USA 3-034 W a@b.c$", "Ann", "pass1"));
  EXPECT_FALSE(ReadInfoReply("$ no#"));
  // The taken flag follows the same rule: the "$" is never closed, so the "is" behind it is seen.
  EXPECT_EQ(ReadRegisterReply("$ is#"), RegisterResult::NickTaken);
}

// The expected values fit sco / kon + kon / 1000. For 16 and 1 that is 0.0625 + 0.016 = 0.0785, or
// 78.5 thousandths, and the half goes to the even 78; for 16 and 3 it is 203.5, which goes up to
// 204. Rounding halves upwards would break the first row.
TEST(ClubRating, ThreeDecimalsRoundHalvesToEven) {
  struct Case {
    int kon, sco;
    const char* text;
  } cases[] = {
      {16, 1, "0,078"},    // 78.5
      {16, 3, "0,204"},    // 203.5
      {16, 5, "0,328"},    // 328.5
      {16, -1, "-0,046"},  // -46.5
      {80, 1, "0,092"},    // 92.5
      {3, 1, "0,336"},     // 336.33
      {10, 4, "0,410"},    //
      {0, 0, "0,000"},     //
  };
  // The row with kon 0 expects a plain zero, so the division by kon must not be reached there. The
  // text has a decimal comma and always three decimals in these rows.
  for (const auto& c : cases) EXPECT_EQ(RatingText(RatingOf(c.kon, c.sco)), c.text) << c.kon << " " << c.sco;
  // A rating read from the service as text rounds the same way.
  EXPECT_EQ(RatingText(WireToReal("0.0785")), "0,078");
  // 79.5 thousandths goes up to the even 80, where 78.5 above went down to 78. Neither decimal is
  // exact in binary, so the rounding must still see a half in a value that is slightly off.
  EXPECT_EQ(RatingText(WireToReal("0,0795")), "0,080");
}

TEST(ClubReplyRules, FieldBlockSplitsAtSingleBlanksAndDoubleBlanksShift) {
  // Text before the first "$" and after the closing one does not belong to the fields.
  EXPECT_EQ(*FieldBlock("x$a b c$y"), (std::vector<std::string>{"a", "b", "c"}));
  // Two blanks enclose an empty field. It is kept, so "b" becomes the third field and not the
  // second; merging blanks would put values in the wrong members.
  EXPECT_EQ(*FieldBlock("$a  b$"), (std::vector<std::string>{"a", "", "b"}));
  // With "~" as the separator a blank is ordinary text, which is why "b c" stays in one piece.
  EXPECT_EQ(*FieldBlock("$a~b c~~d$", '~'), (std::vector<std::string>{"a", "b c", "", "d"}));
  EXPECT_EQ(*FieldBlock("$a b"), (std::vector<std::string>{"a", "b"}));  // an unclosed block runs to the end
  EXPECT_FALSE(FieldBlock("no dollar"));
  // A "$" with nothing behind it opens no block, so the result is none and not an empty list.
  EXPECT_FALSE(FieldBlock("ends with $"));
}

TEST(ClubReplyRules, RecordListsReadAtMostTenAndKeepPresets) {
  // Twelve records against ten places: record k has place k, score 100 - k and nick "N" plus k.
  // The tenth is the last one kept, and the two after it must be dropped without writing past the
  // list.
  std::string twelve;
  for (int k = 1; k <= 12; ++k)
    twelve +=
        "$" + std::to_string(k) + " 0 " + std::to_string(100 - k) + " N" + std::to_string(k) + " 1-001 City M 4.0 # #*";
  const auto ten = ReadRecordsReply(twelve, 23);
  EXPECT_EQ(ten[0].Place, 1);
  EXPECT_EQ(ten[0].Score, 99);
  EXPECT_EQ(ten[9].Nick, "N10");
  // The "*" ends the record and is cut from its last field, so "#*" on the wire is read as "#".
  EXPECT_EQ(ten[9].R10, "#");

  const auto three =
      ReadRecordsReply("$1 7 5 Ann 1-001 Omsk W 4.0 s m*$2 8 4 Bob 1-002 Kiev M 4.0 s m*$3 9 1 Cy x y M 4.0 s m*", 123);
  EXPECT_EQ(three[2].Nick, "Cy");
  // Three records fill the indexes 0 to 2; the other seven must equal the preset for the same game
  // id, not an empty record.
  for (int k = 3; k < 10; ++k) EXPECT_EQ(three[k], PresetRecord(123)) << k;
  // The preset's R10 keeps the star, so an unfilled place differs from a record that was read with
  // "#" in that field.
  EXPECT_EQ(PresetRecord(123).R10, "#*");
  EXPECT_EQ(PresetRecord(123).GID, 123);
  EXPECT_EQ(PresetRecord(123).City, "#");
}

// A record here has seven fields, with the rating last, and both "1,250" and "-0.5" are accepted
// as numbers. The country appears twice, as a name and as a code, while the result has one member
// for it.
TEST(ClubReplyRules, TopTenPresetsAndFields) {
  const auto top = ReadTop10Reply("$1 Ann Omsk Russia 1-001 W 1,250*$2 Bob Kiev Ukraine 1-046 M -0.5*");
  EXPECT_EQ(top[0].Nick, "Ann");
  EXPECT_EQ(top[0].City, "Omsk");
  EXPECT_EQ(top[0].Country, "1-001");  // the fifth field, the country code, stays
  EXPECT_EQ(top[0].Sex, "W");
  EXPECT_DOUBLE_EQ(top[0].Rating, 1.25);
  EXPECT_DOUBLE_EQ(top[1].Rating, -0.5);
  // Places without a record equal a default TNuvTop10, whose sex is "M" and whose rating is 0.
  EXPECT_EQ(top[2], TNuvTop10{});
  EXPECT_EQ(top[9].Sex, "M");
  EXPECT_EQ(top[9].Rating, 0);
}

TEST(ClubReplyRules, ReplyNumberAndAck) {
  EXPECT_EQ(ReplyNumber("$12#"), 12);
  // ReplyNumber starts behind the last "$" and stops at the blank, so the 1 is passed over.
  EXPECT_EQ(ReplyNumber("$1$345 "), 345);  // after the last "$"
  EXPECT_FALSE(ReplyNumber("$#"));
  EXPECT_FALSE(ReplyNumber("12"));
  // 99999999999 is above 2147483647, the largest 32-bit int. The reader gives nothing rather than
  // a wrapped number.
  EXPECT_FALSE(ReplyNumber("$99999999999#"));
  // This reader starts at the first "$" and stops at the first character that is no digit, so it
  // gives 7 where the last "$" would lead to 8.
  EXPECT_EQ(ReplyNumberFromFirst("$7n$8#"), 7);
  EXPECT_FALSE(ReplyNumberFromFirst("$no#"));

  EXPECT_TRUE(ReplyAck("$ ok#"));
  EXPECT_TRUE(ReplyAck("junk$ ok#"));
  EXPECT_FALSE(ReplyAck("$ok#"));  // "ok" straight after the "$" is not positive
  EXPECT_FALSE(ReplyAck("$ no#"));
  // A refusal behind an earlier "ok" turns the answer negative, so finding "$ ok" somewhere in the
  // reply is not enough.
  EXPECT_FALSE(ReplyAck("$ ok#$ no#"));
  EXPECT_FALSE(ReplyAck(" ok#"));
}

TEST(ClubReplyRules, InfoGameRecordStatsAndTournament) {
  // This block is split at "~", which lets the About text hold blanks. The "no" in "Reno" is
  // inside the closed block and must not count as a refusal.
  const auto info = ReadInfoReply("$Ann~Lee~I play from Reno~123~a@b.c~site~skype~ok~vk~tg~fb~tw~in~yt$");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->About, "I play from Reno");
  EXPECT_EQ(info->WebSite, "site");
  EXPECT_EQ(info->Skype, "skype");
  EXPECT_EQ(info->YouTube, "yt");
  EXPECT_FALSE(ReadInfoReply("no"));

  const auto game = ReadGameRecordReply("$0.41 4 10 6 2 2 4 3 2 1 0 1 7 x$");
  ASSERT_TRUE(game);
  // 0.41 agrees with the rating test above, where kon 10 and sco 4 give 0.4 + 0.010.
  EXPECT_DOUBLE_EQ(game->Rating, 0.41);
  EXPECT_EQ(game->Best, 4);
  EXPECT_EQ(game->Kon, 10);
  EXPECT_EQ(game->ScoL, 1);
  EXPECT_EQ(game->R1, 7);
  EXPECT_EQ(game->R2, "x");
  // The fourteen fields end with R2, so PlayNow is not in the reply and keeps its preset.
  EXPECT_EQ(game->PlayNow, 'N');
  EXPECT_FALSE(ReadGameRecordReply("no"));
  // The reply at creation is shorter, seven zeros and a "#", and has its own reader. A new record
  // must come out equal to a default TNuvGame.
  const auto created = ReadGameRecordAtCreationReply("$0 0 0 0 0 0 0 #$");
  ASSERT_TRUE(created);
  EXPECT_EQ(*created, TNuvGame{});

  const auto stats = ReadStatsReply("$5 2 1 Ann 1 2 3 4 5 6 7 8 9 10 11 12 13 z*", 23);
  EXPECT_EQ(stats.Stat1, 5);
  EXPECT_EQ(stats.Stat4, "Ann");
  // After the four leading fields come twelve numbers for StatX, so index 11 holds 12. The 13 goes
  // to StatY, and "z" to StatZ without its star.
  EXPECT_EQ(stats.StatX[11], 12);
  EXPECT_EQ(stats.StatY, 13);
  EXPECT_EQ(stats.StatZ, "z");

  // The tour reader takes the caller's account and returns it with the reply's values filled in.
  // That is how Nick survives although the reply does not carry it.
  TNuvTour account = PresetTour(23);
  account.Nick = "Ann";
  EXPECT_FALSE(ReadTourLoginReply("no", account));
  // The missing "*" marks a reply that was cut short; it is refused as a whole, even though its
  // first fields could be read.
  EXPECT_FALSE(ReadTourLoginReply("$1.1.2024 1000 0", account));  // no "*"
  const auto tour = ReadTourLoginReply("$01.02.2024 985 1 02.02.2024 0 0 #*", account);
  ASSERT_TRUE(tour);
  EXPECT_EQ(tour->Nick, "Ann");
  EXPECT_DOUBLE_EQ(tour->Rating, 985);
  EXPECT_EQ(tour->Sessions, 1);

  const auto tables = ReadTablesReply("$1 Ann 985 10.0.0.1 5000*$2 Bob 1000 10.0.0.2 6000*", 23);
  EXPECT_EQ(tables[1].Ip, "10.0.0.2");
  EXPECT_EQ(tables[1].Port, 6000);
  // Two tables were sent, so the third place is a preset that still carries the game id asked for.
  EXPECT_EQ(tables[2].Nick, "#");
  EXPECT_EQ(tables[2].GID, 23);
}

// Reals and integers treat bad text differently: WireToReal gives 0 for "garbage" and for an empty
// text, while WireToInt gives nothing, so its callers can tell an error from a real zero.
TEST(ClubNumbers, WireToRealAndBack) {
  EXPECT_DOUBLE_EQ(WireToReal("1234.5"), 1234.5);
  EXPECT_DOUBLE_EQ(WireToReal("1234,5"), 1234.5);
  EXPECT_DOUBLE_EQ(WireToReal(""), 0);
  EXPECT_DOUBLE_EQ(WireToReal("-3.25"), -3.25);
  EXPECT_DOUBLE_EQ(WireToReal("garbage"), 0);
  // With the second argument true a millionth is written as "0"; without it the value is written
  // out as "0.000001", with no exponent.
  EXPECT_EQ(RealToWire(0.000001, true), "0");
  EXPECT_EQ(RealToWire(0.000001), "0.000001");
  EXPECT_EQ(RealToWire(0.41, true), "0.41");
  EXPECT_EQ(RealToWire(-3.25), "-3.25");
  EXPECT_EQ(RealToWire(1000), "1000");
  // Writing and reading back must give the same value to within the few last bits that
  // EXPECT_DOUBLE_EQ allows, so the writer may not cut 12345.678 short.
  for (double v : {0.0, 0.41, 1.25, 985.0, 12345.678, -0.001}) EXPECT_DOUBLE_EQ(WireToReal(RealToWire(v)), v) << v;
  EXPECT_EQ(WireToInt("42"), 42);
  EXPECT_FALSE(WireToInt("4x"));
  EXPECT_FALSE(WireToInt(""));
  EXPECT_FALSE(WireToInt("99999999999"));
}

// Left as it is, the value "a&pw=x" would end the about field and start a second one named pw.
// Escaped, "&" becomes %26 and "=" becomes %3D, and the service gets both back as text.
TEST(ClubBodies, FormValuesAreEscapedSoTheyCannotAddFields) {
  EXPECT_EQ(FormBody({{"nick", "Ann"}, {"about", "a&pw=x"}}), "nick=Ann&about=a%26pw%3Dx");
  // The star is added behind the body after escaping, so it stays a bare "*" while the "#" in the
  // value becomes %23.
  EXPECT_EQ(FormBody({{"gid", "23"}, {"R10", "#"}}, "*"), "gid=23&R10=%23*");
  EXPECT_EQ(FormBody({{"city", "Омск"}}), "city=%CE%EC%F1%EA");  // Windows-1251 bytes
  // Names are escaped as well as values, and a blank is written as %20, not as "+".
  EXPECT_EQ(FieldList({{"a b", "c d"}}), "a%20b=c%20d");
  const auto request = WriteRecordRequest(123, TNuvRecord{});
  // The check goes by index, so adding a field before R8 or moving one breaks it.
  EXPECT_EQ(request.fields[6], (Field{"R8", "4.0"}));
  EXPECT_EQ(request.tail, "*");
  EXPECT_EQ(request.Body().back(), '*');
  EXPECT_EQ(ReadRecordsRequest(23).timeoutMs, kShortTimeoutMs);
  // The service tells writing a game record from reading one by this field, as the test of
  // operations further down shows; under another name the write would not be recognised.
  EXPECT_EQ(WriteGameRecordRequest("a", "b", TNuvGame{}).fields[2].first, "kelmorating");
}

// One letter is too short for a nick and thirteen are too long. A password of 3 or of 13
// characters is refused, one of 8 passes. An address needs text on both sides of its "@". "New
// York" is refused as a city; in a login reply, which is split at blanks, it would fill two
// fields.
TEST(ClubFieldChecks, AccountAndPassportRules) {
  struct Case {
    FieldKind kind;
    const char* text;
    FieldCheck account;
  } cases[] = {
      {FieldKind::Nick, "A", FieldCheck::Invalid},
      {FieldKind::Nick, "Abcdefghijklm", FieldCheck::Invalid},
      {FieldKind::Nick, "Ab", FieldCheck::Valid},
      {FieldKind::Nick, "Андрей", FieldCheck::Invalid},
      {FieldKind::Nick, "a'b", FieldCheck::Invalid},
      {FieldKind::City, "Москва", FieldCheck::ValidCyrillic},
      {FieldKind::City, "Reno", FieldCheck::Valid},
      {FieldKind::City, "New York", FieldCheck::Invalid},
      {FieldKind::Password, "abc", FieldCheck::Invalid},
      {FieldKind::Password, "abcd1234", FieldCheck::Valid},
      {FieldKind::Password, "abcd12345678x", FieldCheck::Invalid},
      {FieldKind::EMail, "@ab", FieldCheck::Invalid},
      {FieldKind::EMail, "ab@", FieldCheck::Invalid},
      {FieldKind::EMail, "a@b", FieldCheck::Valid},
      {FieldKind::EMail, "ab", FieldCheck::Invalid},
  };
  for (const auto& c : cases) EXPECT_EQ(CheckAccountField(c.kind, c.text), c.account) << c.text;
  // The passport check accepts a Cyrillic nick that the account check refuses, so the two cannot
  // stand in for each other. The minimum length holds in both.
  EXPECT_EQ(CheckPassportField(FieldKind::Nick, "Андрей"), FieldCheck::ValidCyrillic);
  EXPECT_EQ(CheckPassportField(FieldKind::Nick, "A"), FieldCheck::Invalid);
  // The bytes FF and FE occur in no valid UTF-8 text, so the value is refused before its letters
  // matter.
  EXPECT_EQ(CheckAccountField(FieldKind::Nick, "\xff\xfe"), FieldCheck::Invalid);
}

// A value runs from behind its "=" to the next "#" and holds an address in stored, enciphered
// form. A word such as CTGamesPause has no value; its presence alone switches something off.
TEST(ClubDirectory, KeysAndTheirValues) {
  const std::string records = files::StoredAddress("http://club.example/records");
  const std::string stats = files::StoredAddress("http://club.example/stats");
  const std::string text = "CTGamesPause WTGamesPatt=" + records + "# StatPath=" + stats + "#";
  // The endpoints start with old addresses, so a new one seen later can only have come from the
  // directory.
  Endpoints e = BuiltInEndpoints(files::StoredAddress("http://old/records"), files::StoredAddress("http://old/stats"));
  const auto outcome = ApplyDirectory(e, text);
  EXPECT_FALSE(outcome.chatOn);
  EXPECT_TRUE(outcome.worldTopTenOn);
  EXPECT_EQ(*e.records.Plain(), "http://club.example/records");
  // The outcome hands back the stored form just as the directory gave it, while the endpoints give
  // the readable address through Plain().
  EXPECT_EQ(outcome.storedStats, stats);
  EXPECT_EQ(*e.account.Plain(), "http://127.0.0.1:8080/account");  // no AccPath: the built-in one

  // The pause wins over a path; a failed fetch leaves everything on.
  Endpoints e2 = BuiltInEndpoints(records, stats);
  const auto paused = ApplyDirectory(e2, "WTGamesPause WTGamesPatt=" + records + "#");
  EXPECT_FALSE(paused.worldTopTenOn);
  // With the top ten paused the path beside it is not reported either, so a caller has nothing new
  // to keep.
  EXPECT_FALSE(paused.storedRecords);
  const auto failed = ApplyDirectory(e2, std::nullopt);
  EXPECT_TRUE(failed.chatOn && failed.worldTopTenOn);
  // A value that does not decipher to a web address is ignored.
  const auto hostile = ApplyDirectory(e2, "AccPath=not-a-cipher-text!#");
  EXPECT_EQ(*e2.account.Plain(), "http://127.0.0.1:8080/account");
  EXPECT_FALSE(hostile.storedRecords);
  EXPECT_EQ(DirectoryValue("StatPath=abc", "StatPath"), std::nullopt);  // unterminated
}

// A club names itself on lines of their own; an older reader still finds
// its keys first, whatever the club is called, and bad values read as none.
TEST(ClubDirectory, TheClubsNameDescriptionAndMembers) {
  const std::string stats = files::StoredAddress("http://club.example/stats");
  // The name contains a switch word and a path key on purpose. DirectoryIdentityLines writes it as
  // hex digits, so a plain search for "StatPath=" cannot hit the name, and chat stays on.
  const std::string name = "CTGamesPause StatPath=evil# Клуб";
  const std::string text = "AccPath=x#\r\nStatPath=" + stats + "#\r\n" +
                           DirectoryIdentityLines(name, "Every evening.") + DirectoryMembersLine(1234);
  const DirectoryText d = ReadDirectory(text);
  EXPECT_TRUE(d.chatOn);
  EXPECT_EQ(d.statsPath, stats);
  EXPECT_EQ(d.clubName, name);
  EXPECT_EQ(d.clubDescription, "Every evening.");
  EXPECT_EQ(d.members, 1234);

  // Each row is added to a directory that is otherwise good. The name is hex, two digits for a
  // byte: 160 sixes are eighty times 66, the letter "f", and just fit, while 162 make 81
  // characters and are refused. A bad name or count gives an empty value and no error.
  const struct {
    std::string lines;
    std::string name;
    std::optional<int> members;
  } cases[] = {
      {"", "", std::nullopt},
      {"\r\nClubName=414#\r\nMembers=-3#", "", std::nullopt},                // odd digits, a sign
      {"\r\nClubName=4G#\r\nMembers=1234567890#", "", std::nullopt},         // not hex, too many digits
      {"\r\nClubName=41000a42#\r\nMembers=#", "", std::nullopt},             // control characters
      {"\r\nClubName=c3#\r\nMembers=7", "", std::nullopt},                   // broken UTF-8, unterminated
      {"\r\nClubName=" + std::string(81 * 2, '6') + "#", "", std::nullopt},  // 81 characters
      {"\r\nClubName=" + std::string(80 * 2, '6') + "#", std::string(80, 'f'), std::nullopt},
      {"ClubName=4142#Members=5#", "", std::nullopt},  // not on a line of its own
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    const DirectoryText r = ReadDirectory("StatPath=" + stats + "#" + c.lines);
    EXPECT_EQ(r.clubName, c.name);
    EXPECT_EQ(r.members, c.members);
  }
}

// What a player types for a club: the base it names, or why it is refused.
TEST(ClubAddressReading, WhatAPersonTypesNamesOneBaseOrIsRefusedWithItsReason) {
  // An empty base marks a row that must be refused, and only those rows give a fault; the others
  // keep the default None.
  struct Case {
    std::string typed;
    std::string base;  // empty: refused
    ClubAddressFault fault = ClubAddressFault::None;
  };
  // The accepted rows show the normal form: https when no scheme is typed, a host in lower case,
  // and no outer blanks, final dot, final slash or default port. 443 is dropped for https and 80
  // for http. An IPv6 address needs brackets, because in "2001:db8::7:8443" the last group could
  // be the port. Ports run from 1 to 65535, and "000443" is refused although its number would fit.
  const Case cases[] = {
      {"club.example.org", "https://club.example.org"},
      {"  Club.Example.ORG/ ", "https://club.example.org"},
      {"club.example.org.", "https://club.example.org"},
      {"https://club.example.org", "https://club.example.org"},
      {"HTTPS://club.example.org:443", "https://club.example.org"},
      {"club.example.org:8443", "https://club.example.org:8443"},
      {"http://10.0.0.5:8080", "http://10.0.0.5:8080"},
      {"http://club.example.org:80/", "http://club.example.org"},
      {"10.0.0.5", "https://10.0.0.5"},
      {"localhost:8080", "https://localhost:8080"},
      {"[::1]:8443", "https://[::1]:8443"},
      {"http://[2001:DB8::7]", "http://[2001:db8::7]"},
      {"", "", ClubAddressFault::Empty},
      {"   ", "", ClubAddressFault::Empty},
      {std::string(301, 'a'), "", ClubAddressFault::TooLong},
      {"ftp://club.example.org", "", ClubAddressFault::Scheme},
      {"quarnel://club.example.org/play/1234", "", ClubAddressFault::Scheme},
      {"ws://club.example.org", "", ClubAddressFault::Scheme},
      {"ann:secret@club.example.org", "", ClubAddressFault::UserInfo},
      {"https://", "", ClubAddressFault::Host},
      {"club..example.org", "", ClubAddressFault::Host},
      {"-club.example.org", "", ClubAddressFault::Host},
      {"club_example.org", "", ClubAddressFault::Host},
      {"клуб.рф", "", ClubAddressFault::Host},
      {"999.1.1.1", "", ClubAddressFault::Host},
      {"::1", "", ClubAddressFault::Host},
      {"2001:db8::7:8443", "", ClubAddressFault::Host},
      {"[::1", "", ClubAddressFault::Host},
      {"[not-v6]:80", "", ClubAddressFault::Host},
      {"[fe80::1%eth0]", "", ClubAddressFault::Host},
      {"[::1]x", "", ClubAddressFault::Host},
      {"club.example.org two", "", ClubAddressFault::Host},
      {"club.example.org:", "", ClubAddressFault::Port},
      {"club.example.org:0", "", ClubAddressFault::Port},
      {"club.example.org:65536", "", ClubAddressFault::Port},
      {"club.example.org:+80", "", ClubAddressFault::Port},
      {"club.example.org:000443", "", ClubAddressFault::Port},
      {"club.example.org/account", "", ClubAddressFault::Path},
      {"club.example.org?x=1", "", ClubAddressFault::Path},
      {"club.example.org//", "", ClubAddressFault::Path},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const ClubAddressReading reading = ReadClubAddress(c.typed);
    if (c.base.empty()) {
      EXPECT_FALSE(reading.address);
      EXPECT_EQ(reading.fault, c.fault);
      // A refusal must also have a text to show the person who typed the address.
      EXPECT_FALSE(ClubAddressFaultText(reading.fault).empty());
    } else {
      ASSERT_TRUE(reading.address);
      EXPECT_EQ(reading.fault, ClubAddressFault::None);
      EXPECT_EQ(reading.address->Base(), c.base);
      // The base reads back as the same club.
      EXPECT_EQ(ReadClubAddress(reading.address->Base()).address, reading.address);
    }
  }
}

// Every service address comes from the club's one base, and the address
// each one names leads back to that club.
TEST(ClubAddressReading, EveryServiceAddressComesFromTheClubsBase) {
  // No scheme is typed, so https is taken; the brackets have to survive into each address below.
  const ClubAddress club = *ReadClubAddress("[::1]:8443").address;
  const Endpoints e = ClubEndpoints(club);
  EXPECT_EQ(*e.account.Plain(), "https://[::1]:8443/account");
  EXPECT_EQ(*e.records.Plain(), "https://[::1]:8443/records");
  EXPECT_EQ(*e.stats.Plain(), "https://[::1]:8443/stats");
  EXPECT_EQ(*e.photoDownload.Plain(), "https://[::1]:8443/photos/");
  EXPECT_EQ(*e.photoUpload.Plain(), "https://[::1]:8443/photos/upload");
  EXPECT_EQ(*e.directory.Plain(), "https://[::1]:8443/directory");
  // ClubOf leaves out the path, so addresses as different as /photos/ and /records give one and
  // the same club.
  for (const ProtectedAddress* a : {&e.account, &e.records, &e.stats, &e.photoDownload, &e.directory})
    EXPECT_EQ(ClubOf(*a), club);
  EXPECT_EQ(ClubOf(BuiltInEndpoints({}, {}).account)->Base(), "http://127.0.0.1:8080");

  // A chosen club's directory without an account path keeps the club's own.
  Endpoints chosen = ClubEndpoints(club);
  // The third argument is the account address to keep when the directory has no AccPath. Without
  // the right one a player who chose this club could end up at the built-in 127.0.0.1.
  ApplyDirectory(chosen, "CTGamesPause", &e.account);
  EXPECT_EQ(*chosen.account.Plain(), "https://[::1]:8443/account");
}

}  // namespace
}  // namespace quarnel::club

namespace quarnel::server {
namespace {

// 1048577 is one byte over 1 MiB and is refused from the head alone, with no body byte sent. A
// length too long for an integer counts as too large, not as unreadable. Two different lengths are
// a bad request, because they leave the end of the body unclear.
TEST(ServiceRequests, FramerCapsBodiesBeforeTheyArrive) {
  using V = RequestFramer::Verdict;
  struct Case {
    std::string stream;
    V verdict;
  } cases[] = {
      {"POST / HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello", V::Continue},
      {"POST / HTTP/1.1\r\nContent-Length: 1048577\r\n\r\n", V::BodyTooLarge},
      {"POST / HTTP/1.1\r\ncontent-length: 99999999999999999999999\r\n\r\n", V::BodyTooLarge},
      {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", V::LengthRequired},
      {"POST / HTTP/1.1\r\nContent-Length: 5x\r\n\r\n", V::BadRequest},
      {"POST / HTTP/1.1\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\n", V::BadRequest},
      {"GET / HTTP/1.1\r\nX: " + std::string(20000, 'a'), V::HeadTooLarge},
      // The second request of a kept-alive connection is judged on its own.
      {"POST / HTTP/1.1\r\nContent-Length: 3\r\n\r\nabcPOST / HTTP/1.1\r\nContent-Length: 2000000\r\n\r\n",
       V::BodyTooLarge},
      // After a request to switch protocols the bytes are WebSocket frames,
      // never read as requests.
      {"GET /relay HTTP/1.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n\r\n\x82\x15X\r\nContent-Length: "
       "5x\r\n\r\n",
       V::Continue},
  };
  for (const auto& c : cases) {
    // A framer remembers where it is in the stream, so each way of feeding needs a new one.
    RequestFramer whole;
    EXPECT_EQ(whole.Feed(c.stream), c.verdict) << c.stream.substr(0, 60);
    // Byte by byte gives the same verdict.
    RequestFramer pieces;
    V last = V::Continue;
    // Only the verdict after the final byte is compared, so one reached earlier must hold for the
    // bytes that follow. The view points at the loop's own variable; the framer has to copy what
    // it needs later.
    for (char ch : c.stream) last = pieces.Feed(std::string_view(&ch, 1));
    EXPECT_EQ(last, c.verdict) << c.stream.substr(0, 60);
  }
}

TEST(ServiceRequests, FramerStopsReadingAfterAnUpgrade) {
  RequestFramer framer;
  EXPECT_EQ(framer.Feed("GET /ip HTTP/1.1\r\n\r\n"), RequestFramer::Verdict::Continue);
  EXPECT_FALSE(framer.Upgraded());
  // The header name is in lower case and there is no Connection header, yet this counts as an
  // upgrade.
  EXPECT_EQ(framer.Feed("GET /relay HTTP/1.1\r\nupgrade: websocket\r\n\r\n"), RequestFramer::Verdict::Continue);
  EXPECT_TRUE(framer.Upgraded());
  // 100000 bytes without a line end would be too large for a head, as 20000 were above. They pass
  // because the framer no longer looks at them.
  EXPECT_EQ(framer.Feed(std::string(100000, 'x')), RequestFramer::Verdict::Continue);
}

// A query must have exactly the fields of one shape, in any order, each once, with values that
// fit. A code is exactly 16 digits, a game id has at most six, and the nick may hold a blank but
// no line break. Whatever else arrives is Malformed; there is no partial reading.
TEST(ServiceRequests, RelayQueriesAreOneOfFourShapes) {
  using K = RelayAsk::Kind;
  const std::string key(30, 'k');
  struct Case {
    std::string query;
    K kind;
  } cases[] = {
      {"host=code", K::HostCode},
      {"host=table&gid=23&nick=Ann&key=" + key, K::HostTable},
      {"key=" + key + "&nick=Ann%20B&gid=0&host=table", K::HostTable},
      {"code=0123456789012345", K::GuestCode},
      {"gid=999999&table=Ann&nick=Bob&key=" + key, K::GuestTable},
      {"", K::Malformed},
      {"host=code&host=code", K::Malformed},  // a name twice
      {"host=code&x=1", K::Malformed},        // a name too many
      {"host=relay", K::Malformed},
      {"code=012345", K::Malformed},  // the six-digit codes of old
      {"code=012345678901234", K::Malformed},
      {"code=01234567890123456", K::Malformed},
      {"code=012345678901234a", K::Malformed},
      {"code=0123%20456789012345", K::Malformed},
      {"host=table&gid=23&nick=Ann&key=short", K::Malformed},
      {"host=table&gid=1234567&nick=Ann&key=" + key, K::Malformed},  // not a game code
      {"host=table&gid=-1&nick=Ann&key=" + key, K::Malformed},
      {"host=table&gid=23&nick=&key=" + key, K::Malformed},
      {"host=table&gid=23&nick=A%0Ann&key=" + key, K::Malformed},  // a line break in a nick
      {"gid=23&table=Ann&nick=Bob", K::Malformed},
      {"host", K::Malformed},
      {"code=0123456789012345&" + std::string(600, 'a') + "=1", K::Malformed},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseRelayQuery(c.query).kind, c.kind) << c.query;
  // "%2B" stands for a plus sign in the nick. It must be decoded once only, since a second pass
  // could turn the "+" into a blank.
  const RelayAsk guest = ParseRelayQuery("gid=23&table=Ann&nick=Bob%2BB&key=" + key);
  EXPECT_EQ(guest.gid, 23);
  EXPECT_EQ(guest.table, "Ann");
  EXPECT_EQ(guest.nick, "Bob+B");
  EXPECT_EQ(guest.key, key);
  // The code stays text; as a number it would lose its leading zeros and no longer match.
  EXPECT_EQ(ParseRelayQuery("code=0000000000000042").code, "0000000000000042");
}

// The relay reads the game's id from a table host's answer exactly as the
// program writes it, and from nothing else.
TEST(RelayHostAnswer, TheGameIdIsReadFromTheProgramsAnswerOnly) {
  // An id is sixteen hex digits in lower case and must be the very end of the answer. The refused
  // rows break one rule or another: a character after the id, capital letters, another prefix, or
  // too long an answer.
  const std::string id = "0123456789abcdef";
  EXPECT_EQ(HostAnswerGameId(net::AnnouncingAnswer("Ann", id)), id);
  EXPECT_EQ(HostAnswerGameId(net::AnnouncingAnswer("Annabel Lee of the Sea", id)), id);
  const std::string refused[] = {
      net::AnnouncingAnswer("Ann", ""),  // a game without an id
      net::ConnectionAnswer("Ann"),      // an older copy
      net::AnnouncingAnswer("Ann", id) + "x",
      "connect2:" + std::string("0123456789ABCDEF"),
      "connect1Ann:" + id,
      "nuv2315connect1Bob:" + id,
      "connect2" + std::string(200, ' ') + ":" + id,  // no answer is that long
      ":" + id,
      "",
  };
  // A refusal is an empty string, so a caller has to test for that before using the id.
  for (const std::string& message : refused) EXPECT_EQ(HostAnswerGameId(message), "") << message;
}

// A guesser pays one token per lookup from its group and from the service;
// a lookup that finds its host gives both back. The clock is the caller's.
TEST(ServiceRequests, LookupBudgetChargesEachGroupAndTheWholeService) {
  // Times are in milliseconds. A group gets one token back in two seconds, the service one in a
  // second.
  LookupBudget budget({/*perGroupPerSecond=*/0.5, /*perGroupBurst=*/3, /*totalPerSecond=*/1, /*totalBurst=*/5});
  int allowed = 0;
  for (int k = 0; k < 10; ++k) allowed += budget.Take("10.0.0.1", 0);
  // The seven refused tries must not be charged to the service. It has 5 - 3 = 2 tokens left, just
  // enough for the next two groups.
  EXPECT_EQ(allowed, 3) << "one group: its burst";
  EXPECT_TRUE(budget.Take("10.0.0.2", 0));
  EXPECT_TRUE(budget.Take("10.0.0.3", 0));
  EXPECT_FALSE(budget.Take("10.0.0.4", 0)) << "the service's burst is spent, whoever asks";
  // The service's one new token is spent here, which leaves none for the first group on the next
  // line.
  EXPECT_TRUE(budget.Take("10.0.0.4", 1000)) << "a second gives the service one back";
  EXPECT_FALSE(budget.Take("10.0.0.1", 1000)) << "the first group has half a token";
  EXPECT_TRUE(budget.Take("10.0.0.1", 2000));
  // A lookup that found its host costs nothing.
  EXPECT_FALSE(budget.Take("10.0.0.5", 2000));
  budget.GiveBack("10.0.0.1", 2000);
  EXPECT_TRUE(budget.Take("10.0.0.5", 2000));
}

// One subscriber's IPv6 /64 is one address for every per-address limit.
TEST(ServiceRequests, AddressGroupsAreIpv4AddressesAndIpv6Networks) {
  // An IPv6 address keeps its first four groups, 64 bits, so hosts of one network share a limit
  // while 1:2 and 1:3 stay apart. An IPv4 address in IPv6 form must fall in the same group as its
  // plain form. Text that is no address is its own group.
  const std::pair<const char*, const char*> cases[] = {
      {"203.0.113.7", "203.0.113.7"},
      {"::ffff:203.0.113.7", "203.0.113.7"},
      {"2001:db8:1:2:aaaa:bbbb:cccc:dddd", "2001:db8:1:2::/64"},
      {"2001:db8:1:2::1", "2001:db8:1:2::/64"},
      {"2001:db8:1:3::1", "2001:db8:1:3::/64"},
      {"::1", "::/64"},
      {"not-an-address", "not-an-address"},
  };
  for (const auto& [address, group] : cases) EXPECT_EQ(AddressGroup(address), group) << address;
}

TEST(ServiceRequests, FormsDecodeBothBodyFormsFromCp1251) {
  // The body is split at "&" before its values are unescaped, so the %26 in about stays text. "+"
  // becomes a blank, a name without "=" still counts as present, and the empty part in "&&" does
  // no harm.
  const FormFields escaped = ParseForm("nick=Ann&city=%CE%EC%F1%EA&about=a%26b+c&flag&&R10=%23*");
  EXPECT_EQ(escaped.Value("city"), "Омск");
  EXPECT_EQ(escaped.Value("about"), "a&b c");
  EXPECT_TRUE(escaped.Has("flag"));
  FormFields starred = escaped;
  // The star behind the body ends up on the last value, where "%23*" reads as "#*", and has to be
  // taken off there.
  starred.StripTrailingStar();
  EXPECT_EQ(starred.Value("R10"), "#");
  // The unescaped form, as older clients send it, in raw Windows-1251.
  const FormFields raw = ParseForm("nick=Ann&city=\xCE\xEC\xF1\xEA");
  EXPECT_EQ(raw.Value("city"), "Омск");
  // When a name comes twice the first value wins, so a field added at the end cannot replace an
  // earlier one.
  EXPECT_EQ(ParseForm("a=1&a=2").Value("a"), "1");
}

// The body names no operation; it is told by which fields are there. Several rows contain another
// row's fields and more: "gid=23" alone reads the statistics, and with R1 it reports them. The
// larger sets must be tested first, or a write would be taken for a read.
TEST(ServiceRequests, OperationsAreKnownByTheirFields) {
  struct Case {
    Endpoint endpoint;
    const char* body;
    Operation op;
  } cases[] = {
      {Endpoint::Account, "nick=a&pw=b&label0=0", Operation::Login},
      {Endpoint::Account, "kelmokon=0", Operation::ReadTop10},
      {Endpoint::Account, "kelmorating=1.5", Operation::ReadRatingPlace},
      {Endpoint::Account, "nick=a&pw=b&kelmorating=1&kelmobest=0", Operation::WriteGameRecord},
      {Endpoint::Account, "nick=a&pw=b&kelmobest=0", Operation::ReadGameRecord},
      {Endpoint::Records, "gid=23&nick=a&city=b", Operation::ReadRecordsOfPlayer},
      {Endpoint::Records, "gid=23&nick=a&city=b&country=c&score=1", Operation::WriteRecord},
      {Endpoint::Stats, "pid=23&nick=a&keyx=b&", Operation::TourLogin},
      {Endpoint::Stats, "pid=23&nick=a&country=1-001", Operation::TourRegister},
      {Endpoint::Stats, "vid=23", Operation::TourReadTables},
      {Endpoint::Stats, "gid=23&R1=1", Operation::ReportGameStats},
      {Endpoint::Stats, "gid=23", Operation::ReadStats},
      {Endpoint::Stats, "nothing=1", Operation::Unknown},
  };
  for (const auto& c : cases) EXPECT_EQ(IdentifyOperation(c.endpoint, ParseForm(c.body)), c.op) << c.body;
}

// Every row of the service's table of operations against the club client:
// the body the client sends for it is recognised as that operation (and as
// a write where the row says so), and the row's failure reply is what the
// client's reader of that operation takes for a refusal.
TEST(ServiceRequests, EveryOperationOfTheTableIsRecognisedAndRefusesInItsClientsFailureShape) {
  using club::ReplyNumber;
  club::TNuvUser user;
  user.Nick = "Ann";
  user.Pw = "pass1";
  user.City = "Omsk";
  user.Country1 = "Russia";
  user.Country2 = "1-001";
  // One reader in the map below holds tour by reference, so tour has to live as long as the map.
  club::TNuvTour tour = club::PresetTour(23);
  tour.Nick = "Ann";
  tour.Key = std::string(30, 'k');
  club::TNuvTable table = club::PresetTable(23);
  table.Nick = "Ann";
  table.Key = tour.Key;
  club::TNuvRecord entry = club::PresetRecord(23);
  entry.Nick = "Ann";
  entry.Score = 3;
  // These three cover the replies that carry a number, an acknowledgement or a bare "ok" flag.
  // Each returns true when the client would see a failure.
  const auto noNumber = [](const std::string& r) { return !ReplyNumber(r); };
  const auto noAck = [](const std::string& r) { return !club::ReplyAck(r); };
  const auto noOk = [](const std::string& r) { return !club::HasFlagPair(r, "ok"); };
  struct ClientSide {
    std::optional<club::ClubRequest> request;  // nothing: not a form (photos, directory)
    std::function<bool(const std::string&)> readsAsFailure;
  };
  // For each operation, the request as the client builds it and a check that reads a reply with
  // the client's own reader. For lists, failure means that the reader returns nothing but presets.
  const std::map<Operation, ClientSide> client = {
      {Operation::RegisterAccount,
       {club::RegisterAccountRequest(user),
        [](const std::string& r) { return club::ReadRegisterReply(r) == club::RegisterResult::Failure; }}},
      {Operation::Login,
       {club::LoginRequest("Ann", "pass1"),
        [](const std::string& r) { return !club::ReadLoginReply(r, "Ann", "pass1"); }}},
      {Operation::ReadTop10,
       {club::ReadTop10Request(),
        [](const std::string& r) { return club::ReadTop10Reply(r) == club::List10<club::TNuvTop10>{}; }}},
      {Operation::ReadRatingPlace, {club::ReadRatingPlaceRequest(1.5), noNumber}},
      {Operation::CountMembers, {club::CountMembersRequest(), noNumber}},
      {Operation::ReadInfo,
       {club::ReadInfoRequest("Ann"), [](const std::string& r) { return !club::ReadInfoReply(r); }}},
      {Operation::SaveInfo, {club::SaveInfoRequest("Ann", "pass1", {}), noOk}},
      {Operation::ReadGameRecord,
       {club::ReadGameRecordRequest("Ann", "pass1"),
        [](const std::string& r) { return !club::ReadGameRecordReply(r); }}},
      {Operation::WriteGameRecord, {club::WriteGameRecordRequest("Ann", "pass1", {}), noOk}},
      {Operation::CountRecords, {club::CountRecordsRequest(23), noNumber}},
      {Operation::ReadRecords,
       {club::ReadRecordsRequest(23),
        [](const std::string& r) { return club::ReadRecordsReply(r, 23) == club::PresetRecords(23); }}},
      {Operation::ReadRecordsOfPlayer,
       {club::ReadRecordsOfPlayerRequest(23, "Ann", "Omsk"),
        [](const std::string& r) { return club::ReadRecordsReply(r, 23) == club::PresetRecords(23); }}},
      {Operation::WriteRecord, {club::WriteRecordRequest(23, entry), noNumber}},
      {Operation::ReadStats,
       {club::ReadStatsRequest(23),
        [](const std::string& r) {
          // A failed read of the statistics looks like an empty record that still has the game id,
          // so the id must be set before comparing.
          club::TNuvStat none;
          none.GID = 23;
          return club::ReadStatsReply(r, 23) == none;
        }}},
      {Operation::ReportStart, {club::ReportStartRequest(23, 1, 0), noAck}},
      {Operation::ReportLike, {club::ReportLikeRequest(23, 1, "Ann"), noAck}},
      {Operation::ReportGameStats, {club::ReportGameStatsRequest(23, {}), noAck}},
      {Operation::TourRegister, {club::TourRegisterRequest(tour), noAck}},
      {Operation::TourLogin,
       {club::TourLoginRequest(tour), [&tour](const std::string& r) { return !club::ReadTourLoginReply(r, tour); }}},
      {Operation::TourReportResult, {club::TourReportResultRequest(tour), noAck}},
      {Operation::TourReadTop10,
       {club::TourReadTop10Request(23),
        [](const std::string& r) { return club::ReadTourTop10Reply(r, 23) == club::PresetTours(23); }}},
      {Operation::TourReadPlace,
       {club::TourReadPlaceRequest(23, "Ann", tour.Key),
        [](const std::string& r) { return !club::ReplyNumberFromFirst(r); }}},
      {Operation::TourCountPlayers, {club::TourCountPlayersRequest(23), noNumber}},
      {Operation::TourCreateTable, {club::TourCreateTableRequest(table), noAck}},
      {Operation::TourReadTables,
       {club::TourReadTablesRequest(23),
        [](const std::string& r) { return club::ReadTablesReply(r, 23) == club::PresetTables(23); }}},
      {Operation::TourRemoveTable, {club::TourRemoveTableRequest(23, "Ann", tour.Key), noAck}},
      {Operation::UploadPhoto, {std::nullopt, [](const std::string& r) { return r.find("Ok") == std::string::npos; }}},
      {Operation::DownloadPhoto, {std::nullopt, [](const std::string& r) { return r.empty(); }}},
      {Operation::Directory,
       {std::nullopt, [](const std::string& r) { return !club::ReadDirectory(r).accountPath.has_value(); }}},
  };
  // The two sides have separate enums for the same three services; anything but Account and
  // Records maps to Stats here.
  const auto endpointOf = [](club::Service s) {
    return s == club::Service::Account   ? Endpoint::Account
           : s == club::Service::Records ? Endpoint::Records
                                         : Endpoint::Stats;
  };
  std::set<std::string> names;
  for (const OperationRow& row : OperationTable()) {
    SCOPED_TRACE(row.name);
    // insert reports false for a name already in the set, which is how a double name shows up.
    EXPECT_TRUE(names.insert(row.name).second) << "two rows of one name";
    // The pointers are compared, so the lookup must return this very row. A second row for the
    // same operation would fail here, because the lookup can return only one of them.
    EXPECT_EQ(FindOperation(row.operation), &row);
    EXPECT_STREQ(OperationName(row.operation), row.name);
    const auto side = client.find(row.operation);
    // A new row in the table needs an entry in the map above. The test stops here without one,
    // since the lines below use the entry.
    ASSERT_NE(side, client.end()) << "the client has no side of this operation";
    // The service's refusal goes through the client's reader; if it read as a success, a client
    // would miss the failure.
    EXPECT_TRUE(side->second.readsAsFailure(FailureReply(row.operation)))
        << "failure reply: " << FailureReply(row.operation);
    // This is the service's own ClubRequest, not the club::ClubRequest that the client sends.
    ClubRequest request;
    if (side->second.request) {
      const club::ClubRequest& sent = *side->second.request;
      EXPECT_EQ(endpointOf(sent.service), row.endpoint);
      // The body makes the full trip here: built and escaped by the client, then parsed and
      // recognised by the service.
      EXPECT_EQ(IdentifyOperation(row.endpoint, ParseForm(sent.Body())), row.operation) << sent.Body();
      request.kind = ClubRequest::Kind::Form;
      request.endpoint = row.endpoint;
      request.body = sent.Body();
    } else {
      // Photos and the directory are known by their endpoint alone, so an empty form is enough.
      EXPECT_EQ(IdentifyOperation(row.endpoint, FormFields()), row.operation);
      request.kind = row.endpoint == Endpoint::PhotoUpload     ? ClubRequest::Kind::UploadPhoto
                     : row.endpoint == Endpoint::PhotoDownload ? ClubRequest::Kind::DownloadPhoto
                                                               : ClubRequest::Kind::Directory;
    }
    EXPECT_EQ(request.Asks(), row.operation);
    // The request works out for itself whether it writes, and that must agree with the table's
    // column.
    EXPECT_EQ(request.Writes(), row.writes);
  }
  EXPECT_EQ(FindOperation(Operation::Unknown), nullptr);
  EXPECT_EQ(FailureReply(Operation::Unknown), "");
  // A request that nobody filled in must not count as a write.
  EXPECT_FALSE(ClubRequest().Writes());
}

TEST(ServiceRequests, MultipartParts) {
  // The picture's bytes contain a line break and two dashes, which is how a boundary line begins.
  // They are not followed by "XyZ", so they belong to the data.
  const std::string body =
      "--XyZ\r\nContent-Disposition: form-data; name=\"nick\"\r\n\r\nAnn\r\n"
      "--XyZ\r\nContent-Disposition: form-data; name=\"file\"; filename=\"Ann.jpg\"\r\nContent-Type: image/jpeg\r\n\r\n"
      "\xFF\xD8\r\n--\xFF\xD9\r\n--XyZ--\r\n";
  const auto boundary = MultipartBoundary("multipart/form-data; boundary=\"XyZ\"");
  // The quotes around the boundary are not part of it; with them no line of the body would match.
  ASSERT_EQ(boundary, "XyZ");
  const auto parts = ParseMultipart(body, *boundary);
  ASSERT_TRUE(parts);
  ASSERT_EQ(parts->size(), 2u);
  EXPECT_EQ((*parts)[0].name, "nick");
  EXPECT_EQ((*parts)[0].data, "Ann");
  EXPECT_EQ((*parts)[1].filename, "Ann.jpg");
  // The line break in front of the last boundary belongs to the boundary, so the data ends with
  // D9.
  EXPECT_EQ((*parts)[1].data, "\xFF\xD8\r\n--\xFF\xD9");
  // There is no blank line after the headers and no closing boundary. The result is none, not a
  // list of the parts read so far.
  EXPECT_FALSE(ParseMultipart("--XyZ\r\nbroken", "XyZ"));
  EXPECT_FALSE(MultipartBoundary("text/plain"));
}

TEST(ServiceRequests, RateLimitIsATokenBucketPerAddress) {
  RateLimiter limiter(2);  // 2 per second, bursts of 20
  int allowed = 0;
  for (int k = 0; k < 30; ++k) allowed += limiter.Allow("10.0.0.1", 1000);
  EXPECT_EQ(allowed, 20);
  EXPECT_TRUE(limiter.Allow("10.0.0.2", 1000));  // another address has its own bucket
  // 0.4 seconds at 2 per second give 0.8 of a token, which is not enough for a request.
  EXPECT_FALSE(limiter.Allow("10.0.0.1", 1400));
  // The refused try at 1400 must not cost the part already gained: 0.5 x 2 makes exactly one
  // token, counted from 1000.
  EXPECT_TRUE(limiter.Allow("10.0.0.1", 1500));  // half a second gives one request back
  // A rate of 0 switches the limit off; it does not mean that no request is allowed.
  RateLimiter off(0);
  for (int k = 0; k < 1000; ++k) ASSERT_TRUE(off.Allow("a", 0));

  // With the flag set, the last address in the forwarded list is the key and the earlier ones are
  // ignored. Without the flag, or when the list holds no address, the connection's own address is
  // used.
  EXPECT_EQ(ClientKey("127.0.0.1", "1.2.3.4, 5.6.7.8", true), "5.6.7.8");
  EXPECT_EQ(ClientKey("127.0.0.1", "1.2.3.4, 5.6.7.8", false), "127.0.0.1");
  EXPECT_EQ(ClientKey("127.0.0.1", "not-an-address", true), "127.0.0.1");
}

}  // namespace
}  // namespace quarnel::server
