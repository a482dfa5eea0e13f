// SPDX-License-Identifier: GPL-3.0-or-later
// Invite links: what is read, what is refused and why, and that a written
// link reads back as the same link.
#include "club_wire/invite_link.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using quarnel::club::InviteFault;
using quarnel::club::InviteKind;
using quarnel::club::InviteLink;
using quarnel::club::ReadInviteLink;

// One row of the table: a link and the fields it must be read into. Code and nick exclude each
// other: a Play row leaves nick empty, a Table row leaves code empty. Rows fill the members by
// position, so their order here has to match the table.
struct GoodCase {
  std::string text;
  bool secure;
  // Expected in lower case and, for an IPv6 address, without its brackets: "[::1]:9000" gives
  // "::1" and port 9000.
  std::string host;
  // Empty when the link names no port: no default is filled in.
  std::optional<int> port;
  InviteKind kind;
  // The sixteen digits with their grouping removed, so 4821-0937-5561-2208 gives 4821093755612208.
  std::string code;
  // Percent-decoded UTF-8 with its case kept: %D0%90%D0%BD%D1%8F becomes six bytes, three Cyrillic
  // letters.
  std::string nick;
};

TEST(InviteLinkTest, ReadsTheLinksItShouldJoin) {
  const std::vector<GoodCase> cases = {
      {"quarnel://club.example.org/play/4821093755612208",
       true,
       "club.example.org",
       {},
       InviteKind::Play,
       "4821093755612208",
       ""},
      {"quarnel+http://10.0.0.5:8080/play/4821093755612208", false, "10.0.0.5", 8080, InviteKind::Play,
       "4821093755612208", ""},
      // Grouped as the welcome dialog shows it, blanks percent-encoded or not.
      {"quarnel://club.example.org/play/4821%200937%205561%202208",
       true,
       "club.example.org",
       {},
       InviteKind::Play,
       "4821093755612208",
       ""},
      {"quarnel://club.example.org/play/4821-0937-5561-2208/",
       true,
       "club.example.org",
       {},
       InviteKind::Play,
       "4821093755612208",
       ""},
      // Scheme and host without regard to case; blanks around a pasted link.
      {"  QUARNEL://Club.Example.ORG:8443/table/Ann \r\n", true, "club.example.org", 8443, InviteKind::Table, "",
       "Ann"},
      {"quarnel://[::1]:9000/table/Bob_2", true, "::1", 9000, InviteKind::Table, "", "Bob_2"},
      {"quarnel+http://localhost/table/%D0%90%D0%BD%D1%8F",
       false,
       "localhost",
       {},
       InviteKind::Table,
       "",
       "\xD0\x90\xD0\xBD\xD1\x8F"},
      {"quarnel://a-b.c/TABLE/x.y", true, "a-b.c", {}, InviteKind::Table, "", "x.y"},
  };
  for (const GoodCase& c : cases) {
    SCOPED_TRACE(c.text);
    const auto read = ReadInviteLink(c.text);
    // Stops here on a refused link, because the lines below dereference the optional; the rows
    // after it are then not tried.
    ASSERT_TRUE(read.link.has_value()) << static_cast<int>(read.fault);
    EXPECT_EQ(read.fault, InviteFault::None);
    EXPECT_EQ(read.link->secure, c.secure);
    EXPECT_EQ(read.link->host, c.host);
    EXPECT_EQ(read.link->port, c.port);
    EXPECT_EQ(read.link->kind, c.kind);
    EXPECT_EQ(read.link->code, c.code);
    EXPECT_EQ(read.link->nick, c.nick);
  }
}

// The reason matters as much as the refusal. Several rows break more than one rule and so fix
// which check wins: 400 digits are TooLong rather than a bad Code, and a raw blank in a nick is
// Extra rather than Nick.
TEST(InviteLinkTest, RefusesWhatIsNoJoinWithTheReason) {
  // Limits are tried from just outside: ports 0 and 65536, codes of 15 and 17 digits, nicks of 1
  // and 13 characters. An encoded slash does not split the path: "4821/0937" is a Path fault,
  // while "Ann%2Fx" reaches the nick check and fails there.
  const std::vector<std::pair<std::string, InviteFault>> cases = {
      {"", InviteFault::Empty},
      {"   ", InviteFault::Empty},
      {"quarnel://h/play/" + std::string(400, '1'), InviteFault::TooLong},
      {"https://club.example.org/play/4821093755612208", InviteFault::Scheme},
      {"quarnel:club.example.org/play/4821093755612208", InviteFault::Scheme},
      {"file:///etc/passwd", InviteFault::Scheme},
      {"quarnel+https://h/play/4821093755612208", InviteFault::Scheme},
      // Nothing rides along with the join.
      {"quarnel://h/play/4821093755612208?data=/tmp", InviteFault::Extra},
      {"quarnel://h/play/4821093755612208#x", InviteFault::Extra},
      {"quarnel://h/table/A nn", InviteFault::Extra},
      {"quarnel://h/table/Ann\x01", InviteFault::Extra},
      {"quarnel://user:pw@h/play/4821093755612208", InviteFault::Host},
      {"quarnel:///play/4821093755612208", InviteFault::Host},
      {"quarnel://-h.org/play/4821093755612208", InviteFault::Host},
      {"quarnel://h..org/play/4821093755612208", InviteFault::Host},
      {"quarnel://h_x.org/play/4821093755612208", InviteFault::Host},
      {"quarnel://[::1/play/4821093755612208", InviteFault::Host},
      {"quarnel://[zz::1]/play/4821093755612208", InviteFault::Host},
      {"quarnel://[::1]x/play/4821093755612208", InviteFault::Host},
      {"quarnel://h:0/play/4821093755612208", InviteFault::Port},
      {"quarnel://h:65536/play/4821093755612208", InviteFault::Port},
      {"quarnel://h:/play/4821093755612208", InviteFault::Port},
      {"quarnel://h:80a/play/4821093755612208", InviteFault::Port},
      {"quarnel://h", InviteFault::Path},
      {"quarnel://h/", InviteFault::Path},
      {"quarnel://h/play", InviteFault::Path},
      {"quarnel://h/play/", InviteFault::Path},
      {"quarnel://h/load/game.orn", InviteFault::Path},
      {"quarnel://h/play/4821/0937", InviteFault::Path},
      {"quarnel://h/play/..%2F..%2Fetc", InviteFault::Code},
      {"quarnel://h/play/482109375561220", InviteFault::Code},
      {"quarnel://h/play/48210937556122081", InviteFault::Code},
      {"quarnel://h/play/482109375561220x", InviteFault::Code},
      {"quarnel://h/play/%", InviteFault::Encoding},
      {"quarnel://h/table/Ann%2", InviteFault::Encoding},
      {"quarnel://h/table/Ann%zz", InviteFault::Encoding},
      {"quarnel://h/table/Ann%00", InviteFault::Encoding},
      {"quarnel://h/table/Ann%0A", InviteFault::Encoding},
      {"quarnel://h/table/A", InviteFault::Nick},
      {"quarnel://h/table/ThirteenChars", InviteFault::Nick},
      {"quarnel://h/table/..%2Fx", InviteFault::Nick},
      {"quarnel://h/table/Ann%2Fx", InviteFault::Nick},
      {"quarnel://h/table/%C0%AFab", InviteFault::Nick},  // an overlong UTF-8 form
      {"quarnel://h/table/%FF%FEab", InviteFault::Nick},
  };
  for (const auto& [text, fault] : cases) {
    SCOPED_TRACE(text);
    const auto read = ReadInviteLink(text);
    // A refusal must not hand back a partly read link, or a caller could join with it.
    EXPECT_FALSE(read.link.has_value());
    EXPECT_EQ(read.fault, fault);
  }
}

TEST(InviteLinkTest, AWrittenLinkReadsBackAsItself) {
  std::vector<InviteLink> links;
  // The code has to stay text: as a number this one would lose its fifteen leading zeros.
  links.push_back({true, "club.example.org", std::nullopt, InviteKind::Play, "0000000000000001", ""});
  links.push_back({false, "10.0.0.5", 8080, InviteKind::Play, "4821093755612208", ""});
  links.push_back({true, "::1", 443, InviteKind::Table, "", "Ann"});
  // Twelve characters, one below the refused thirteen. The "?" must be written so that the reader
  // does not take it for the start of a query, which it refuses as Extra.
  links.push_back({true, "h.org", std::nullopt, InviteKind::Table, "", "(Ann)!?@,-._"});
  links.push_back({false, "h.org", 1, InviteKind::Table, "", "\xD0\x90\xD0\xBD\xD1\x8F"});
  for (const InviteLink& link : links) {
    const std::string text = quarnel::club::InviteLinkText(link);
    SCOPED_TRACE(text);
    const auto read = ReadInviteLink(text);
    ASSERT_TRUE(read.link.has_value()) << static_cast<int>(read.fault);
    // Compares whole links, so an absent port must come back absent.
    EXPECT_EQ(*read.link, link);
  }
  // The loop would also pass if writer and reader shared a mistake; these fixed texts pin the
  // written form itself.
  EXPECT_EQ(quarnel::club::InviteLinkText(links[1]), "quarnel+http://10.0.0.5:8080/play/4821093755612208");
  EXPECT_EQ(quarnel::club::InviteClubAddress(links[1]), "http://10.0.0.5:8080");
  // The brackets dropped on reading are put back, and a port given explicitly stays even though
  // 443 is the https default.
  EXPECT_EQ(quarnel::club::InviteClubAddress(links[2]), "https://[::1]:443");
  EXPECT_EQ(quarnel::club::InviteHostText(links[0]), "club.example.org");
}

}  // namespace
