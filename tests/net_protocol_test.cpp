// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "net/peer_protocol.h"

namespace quarnel::net {
// Readable failure output for events.
void PrintTo(const PeerEvent& e, std::ostream* os) { *os << Describe(e); }
}  // namespace quarnel::net

namespace {

using namespace quarnel::net;
using quarnel::rules::Move;
using Events = std::vector<PeerEvent>;

// Fills in the kind and the text and leaves the other fields of PeerEvent at their defaults, so an
// expected event built here also says that nothing else was set.
PeerEvent Ev(PeerEventKind kind, std::string text = {}) {
  PeerEvent e;
  e.kind = kind;
  e.text = std::move(text);
  return e;
}
// The text given here is the one shown to the player: without the leading "s" of the wire and
// already turned from the wire's single bytes into UTF-8.
PeerEvent Chat(std::string text) { return Ev(PeerEventKind::Chat, std::move(text)); }
// Coordinates run from 3 to 10 and come in the order from row, from column, to row, to column, as
// in Move. They are the receiver's view, that is after the half turn.
PeerEvent Leg(int r1, int c1, int r2, int c2) {
  PeerEvent e = Ev(PeerEventKind::Leg);
  e.leg = {r1, c1, r2, c2};
  return e;
}
// Counts hundredths of a second: "ht00013099" is 0 h 1 min 30.99 s, so it is written Time(9099).
PeerEvent Time(int hundredths) {
  PeerEvent e = Ev(PeerEventKind::Time);
  e.hundredths = hundredths;
  return e;
}

// A reader of the given role whose handshake is done.
PeerReader InGame(NetRole role) {
  // A server reads the request and a client reads the answer, so the role picks which greeting is
  // fed. The checks are EXPECT and not ASSERT because an ASSERT returns without a value and cannot
  // stand in a function that returns the reader.
  PeerReader reader(role);
  const Events e = reader.Feed(role == NetRole::Server ? ConnectionRequest("Bob") : ConnectionAnswer("Ann"));
  EXPECT_EQ(e.size(), 1u);
  EXPECT_TRUE(reader.HandshakeDone());
  return reader;
}

// Hands over each string as one read of its own, since the borders between reads matter to the
// reader, and joins the events in order. After each read it also checks that what is held back is
// shorter than one frame, so a caller gets that rule tested for free. Empty reads are allowed.
Events FeedReads(PeerReader& reader, const std::vector<std::string>& reads) {
  Events all;
  for (const auto& r : reads) {
    const Events e = reader.Feed(r);
    all.insert(all.end(), e.begin(), e.end());
    EXPECT_LT(reader.Pending(), kFrameLength) << "holding more than an unfinished frame";
  }
  return all;
}

// Each digit is a board coordinate less 2: 10,3,9,4 becomes 8,1,7,2. The "#" groups fill the frame
// up to its 20 characters.
const std::string kServerLeg = "hh8172#### #### ####";  // (10,3)->(9,4) on the server's board
// Exactly the longest chat text that is sent; one character more is cut. Changing its length
// breaks the tests that count to 21.
const std::string kTwenty = "abcdefghijklmnopqrst";

// ---- Formatting ----

TEST(PeerFormat, EveryMessageHasItsText) {
  // Names are cut to ten characters, so "Alexander the Great" keeps its tenth, a space. A "$" in a
  // name becomes "?" when a rating follows, because "$" parts the two. Text goes out as
  // Windows-1251, one byte a character, and control characters or letters outside that set become
  // "?". Times are given as a fraction of a day: 59.999 s rounds up and carries into 00:01:00.00,
  // 200 hours are held at 99:59:59.99 and a negative time at zero.
  const struct {
    std::string got, want;
  } cases[] = {
      {ConnectionRequest("Bob"), "nuv2315connect1Bob"},
      {ConnectionRequest("Alexander the Great"), "nuv2315connect1Alexander "},
      {ConnectionRequest("Bob", 1234.5), "nuv2315connect1Bob$1234.5"},
      {ConnectionRequest("Bob", 1200), "nuv2315connect1Bob$1200"},
      {ConnectionRequest("A$b", 1500.25), "nuv2315connect1A?b$1500.25"},
      {ConnectionAnswer("Иван"), "connect2\xC8\xE2\xE0\xED"},
      {LegMessage(Move{10, 3, 9, 4}), kServerLeg},
      {LegMessage(Move{3, 4, 5, 6}), "hh1234#### #### ####"},
      {TimeMessage((3600 + 2 * 60 + 3.45) / 86400.0), "ht01020345 #### ####"},
      {TimeMessage(0), "ht00000000 #### ####"},
      {TimeMessage(59.999 / 86400.0), "ht00010000 #### ####"},
      {TimeMessage(200.0 / 24), "ht99595999 #### ####"},
      {TimeMessage(-0.5), "ht00000000 #### ####"},
      {ChatMessage("hello"), "shello"},
      {ChatMessage(kTwenty), "s" + kTwenty},
      {ChatMessage(kTwenty + "uvwxy"), "s" + kTwenty},
      {ChatMessage("a\tb\x01\x7F"), "sa?b??"},
      {ChatMessage("日本 Ёж"), "s?? \xA8\xE6"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
  // The reader cuts the stream by frame length, so each fixed command must fill a frame exactly.
  for (auto m : {kSurrenderMessage, kTimeOutMessage, kDrawOfferMessage, kDrawAcceptedMessage, kDrawRefusedMessage})
    EXPECT_EQ(m.size(), kFrameLength);
  // 123 days is far above what two hour digits can hold; the clamp keeps the frame from growing.
  EXPECT_EQ(TimeMessage(123.456).size(), kFrameLength);
}

// With its leading "s" the longest chat line is 21 bytes, one more than a frame. A reader that
// took 20 bytes at a time would lose the last letter.
TEST(PeerFormat, AChatLineOfTwentyCharactersIsSentAsTwentyOneAndReadBackWhole) {
  const std::string wire = ChatMessage(kTwenty);
  ASSERT_EQ(wire.size(), 21u);
  PeerReader reader = InGame(NetRole::Server);
  EXPECT_EQ(reader.Feed(wire), Events{Chat(kTwenty)});
}

// Cutting counts characters and not UTF-8 bytes: the chat line keeps 20 and the name ten. Spaces
// left at the end of a name by the cut are dropped, which turns "Alexander " into "Alexander".
TEST(PeerFormat, ShownTextsAreCutAndCleaned) {
  EXPECT_EQ(ShownName("Bob   "), "Bob");
  EXPECT_EQ(ShownName("Alexander the Great"), "Alexander");
  EXPECT_EQ(ShownName("Пётр\x07"), "Пётр?");
  EXPECT_EQ(ShownChatLine("日本 text\n and more and more"), "?? text? and more an");
}

// ---- Legs and times ----

TEST(PeerRead, TheServersLegIsAppliedByTheClientTurnedByHalfATurn) {
  // Each coordinate x becomes 13 - x: (10,3)->(9,4) is read as (3,10)->(4,9). Other tests here
  // expect the same turn from a reader in the server role.
  PeerReader client = InGame(NetRole::Client);
  EXPECT_EQ(client.Feed(kServerLeg), Events{Leg(3, 10, 4, 9)});
}

// Sends each diagonal move of one or two cells between dark cells through LegMessage and Feed, and
// expects 13 minus each coordinate. Together the two calls must undo the shift by 2 and add the
// turn, whatever the direction.
TEST(PeerRead, EveryStepAndJumpComesBackTurned) {
  int count = 0;
  for (int r = 3; r <= 10; ++r)
    for (int c = 3; c <= 10; ++c) {
      // An even sum of row and column is a light cell, on which no leg may stand; the reader
      // refuses it.
      if ((r + c) % 2 == 0) continue;
      for (int d : {1, 2})
        for (int dr : {-d, d})
          for (int dc : {-d, d}) {
            const Move m{r, c, r + dr, c + dc};
            // Near the edge a step or jump can end outside 3 to 10, and the reader would rightly
            // call that invalid.
            if (m.toRow < 3 || m.toRow > 10 || m.toCol < 3 || m.toCol > 10) continue;
            // A new reader for each move keeps one failure from spilling into the next.
            PeerReader reader = InGame(NetRole::Client);
            ASSERT_EQ(reader.Feed(LegMessage(m)), Events{Leg(13 - r, 13 - c, 13 - m.toRow, 13 - m.toCol)})
                << LegMessage(m);
            ++count;
          }
    }
  // Guards the loops themselves: if a filter above dropped too much, the comparisons would pass
  // without having tested anything.
  EXPECT_EQ(count, 170);  // 98 steps and 72 jumps on the 32 dark cells
}

// A day has 8640000 hundredths, so h / 8640000.0 is the fraction TimeMessage expects. The fraction
// is seldom exact in binary, and the formatter's rounding has to bring back the same whole number.
// The last value, 35999999, is 99:59:59.99, the largest time a frame can carry.
TEST(PeerRead, TimeComesBackInHundredths) {
  for (int h : {0, 1, 99, 6000, 12345678, 35999999}) {
    PeerReader reader = InGame(NetRole::Server);
    const Events e = reader.Feed(TimeMessage(h / 8640000.0));
    ASSERT_EQ(e, Events{Time(h)});
    EXPECT_DOUBLE_EQ(e[0].TimeSeconds(), h / 100.0);
    EXPECT_NEAR(e[0].TimeDayFraction(), h / 8640000.0, 1e-15);
  }
}

TEST(PeerRead, ALegGluedToATimeMessageGivesBoth) {
  PeerReader client = InGame(NetRole::Client);
  // The extra parentheses are needed: a macro splits its arguments at commas that stand only
  // inside braces.
  EXPECT_EQ(client.Feed(kServerLeg + "ht00013099 #### ####"), (Events{Leg(3, 10, 4, 9), Time(9099)}));
}

TEST(PeerRead, EveryCommandFrame) {
  const struct {
    std::string_view wire;
    PeerEventKind kind;
  } cases[] = {{kSurrenderMessage, PeerEventKind::Surrender},
               {kTimeOutMessage, PeerEventKind::TimeOut},
               {kDrawOfferMessage, PeerEventKind::DrawOffer},
               {kDrawAcceptedMessage, PeerEventKind::DrawAccepted},
               {kDrawRefusedMessage, PeerEventKind::DrawRefused}};
  // Neither role has commands of its own: both ends must read all of these, and the events carry
  // no text.
  for (const auto& c : cases)
    for (NetRole role : {NetRole::Server, NetRole::Client}) {
      PeerReader reader = InGame(role);
      EXPECT_EQ(reader.Feed(c.wire), Events{Ev(c.kind)}) << c.wire;
    }
}

// ---- Abort ----

TEST(PeerRead, AbortDropsAClientAndIsIgnoredByAServer) {
  PeerReader server = InGame(NetRole::Server);
  // The server swallows the word whole. If any of it stayed behind, the leg fed next would no
  // longer start at a frame border and would not be read.
  EXPECT_EQ(server.Feed("abort"), Events{});
  EXPECT_FALSE(server.Stopped());
  EXPECT_EQ(server.Feed(kServerLeg), Events{Leg(3, 10, 4, 9)});

  // The same holds before the handshake: the word is dropped and the request after it is still
  // accepted.
  PeerReader waitingServer(NetRole::Server);
  EXPECT_EQ(waitingServer.Feed("abort"), Events{});
  EXPECT_EQ(waitingServer.Feed(ConnectionRequest("Bob")), Events{Ev(PeerEventKind::HandshakeRequest, "Bob")});

  PeerReader client = InGame(NetRole::Client);
  // The first three letters could still become "abort", so they are held without an event. The
  // next read completes the word, and the leg glued behind it is thrown away because the reader
  // has stopped.
  EXPECT_EQ(client.Feed("abo"), Events{});
  EXPECT_EQ(client.Feed("rt" + kServerLeg), Events{Ev(PeerEventKind::Abort)});
  EXPECT_TRUE(client.Stopped());
  EXPECT_EQ(client.Feed(kServerLeg), Events{});

  // A client obeys the word even while it waits for the answer, and the handshake stays undone.
  PeerReader waitingClient(NetRole::Client);
  EXPECT_EQ(waitingClient.Feed("abort"), Events{Ev(PeerEventKind::Abort)});
  EXPECT_FALSE(waitingClient.HandshakeDone());
}

// ---- Handshake ----

TEST(PeerHandshake, Cases) {
  // Tells two outcomes apart that both have the kind Invalid: with this text the read must be
  // dropped silently, without a text the reader must report Invalid and stop. The comparison of
  // events therefore has to look at the text.
  const PeerEvent ignored = Ev(PeerEventKind::Invalid, "ignored");  // marker: no event, still waiting
  auto request = [](std::string name, std::optional<double> rating = {}) {
    PeerEvent e = Ev(PeerEventKind::HandshakeRequest, std::move(name));
    e.rating = rating;
    return e;
  };
  // An ordinary server takes version 2315 alone and leaves a "$" in the name. With world set, 2314
  // passes too, and a plain decimal rating must follow the "$", with a point or a comma; a missing
  // or malformed one is Invalid. Ratings are held between 0 and 10000, so 10000.5 gives 10000.
  // Only spaces are trimmed from a name's end: a tab stays and shows as "?". One literal is
  // written in two parts because "\x01b" would be read as a single escape.
  const struct {
    NetRole role;
    bool world;
    std::string wire;
    PeerEvent want;
  } cases[] = {
      {NetRole::Server, false, "nuv2315connect1Bob", request("Bob")},
      {NetRole::Server, false, "nuv2315connect1Bob   ", request("Bob")},
      {NetRole::Server, false,
       "nuv2315connect1Bo\x01"
       "b",
       request("Bo?b")},
      {NetRole::Server, false, "nuv2315connect1\xCF\xB8\xF2\xF0", request("Пётр")},
      {NetRole::Server, false, "nuv2315connect1Bob$1200", request("Bob$1200")},
      {NetRole::Server, false, "nuv2314connect1Bob", ignored},
      {NetRole::Server, false, "nuv2215connect1Bob", ignored},
      {NetRole::Server, false, "connect2Bob", ignored},
      {NetRole::Server, false, "hello", ignored},
      // Longer names (tournament nicks have up to 12 characters) are cut.
      {NetRole::Server, false, "nuv2315connect1ABCDEFGHIJK", request("ABCDEFGHIJ")},
      {NetRole::Server, false, "nuv2315connect1ABCDEFGHIJKL", request("ABCDEFGHIJ")},
      {NetRole::Server, false, "nuv2315connect1ABCDEFGHI JK", request("ABCDEFGHI")},
      {NetRole::Server, true, "nuv2315connect1Bob$1234.5", request("Bob", 1234.5)},
      {NetRole::Server, true, "nuv2314connect1Bob$1234,5", request("Bob", 1234.5)},
      {NetRole::Server, true, "nuv2315connect1Bob  $1200", request("Bob", 1200)},
      {NetRole::Server, true, "nuv2215connect1Bob$1200", ignored},
      {NetRole::Server, true, "nuv2315connect1Bob", Ev(PeerEventKind::Invalid)},
      {NetRole::Server, true, "nuv2315connect1Bob$", Ev(PeerEventKind::Invalid)},
      {NetRole::Server, true, "nuv2315connect1Bob$12a", Ev(PeerEventKind::Invalid)},
      {NetRole::Server, true, "nuv2315connect1Bob$1e5", Ev(PeerEventKind::Invalid)},
      {NetRole::Server, true, "nuv2315connect1Bob$nan", Ev(PeerEventKind::Invalid)},
      {NetRole::Server, true, "nuv2315connect1Bob$12.", Ev(PeerEventKind::Invalid)},
      {NetRole::Server, true, "nuv2315connect1ABCDEFGHIJKL$1200", request("ABCDEFGHIJ", 1200)},
      // Ratings are held to what the club keeps before any arithmetic.
      {NetRole::Server, true, "nuv2315connect1Bob$-2147483000", request("Bob", 0)},
      {NetRole::Server, true, "nuv2315connect1Bob$99999999999999999999", request("Bob", 10000)},
      {NetRole::Server, true, "nuv2315connect1Bob$10000.5", request("Bob", 10000)},
      {NetRole::Client, false, "connect2Ann", Ev(PeerEventKind::HandshakeAnswer, "Ann")},
      {NetRole::Client, false, "connect2Ann \t ", Ev(PeerEventKind::HandshakeAnswer, "Ann ?")},
      {NetRole::Client, false, "connect2ABCDEFGHIJK", Ev(PeerEventKind::HandshakeAnswer, "ABCDEFGHIJ")},
      {NetRole::Client, false, "connect2ABCDEFGHIJKL", Ev(PeerEventKind::HandshakeAnswer, "ABCDEFGHIJ")},
      {NetRole::Client, false, "nuv2315connect1Bob", ignored},
      {NetRole::Client, false, kServerLeg, ignored},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wire);
    PeerReader reader(c.role, c.world);
    const Events got = reader.Feed(c.wire);
    if (c.want == ignored) {
      EXPECT_EQ(got, Events{});
      EXPECT_FALSE(reader.HandshakeDone());
      EXPECT_FALSE(reader.Stopped());
      // A dropped read must leave nothing behind, or its bytes would stand in front of the next
      // greeting.
      EXPECT_EQ(reader.Pending(), 0u);
    } else if (c.want.kind == PeerEventKind::Invalid) {
      // Just the kind is compared, since the event also carries a reason in words that the table
      // does not fix.
      ASSERT_EQ(got.size(), 1u);
      EXPECT_EQ(got[0].kind, PeerEventKind::Invalid);
      EXPECT_TRUE(reader.Stopped());
    } else {
      EXPECT_EQ(got, Events{c.want});
      EXPECT_TRUE(reader.HandshakeDone());
    }
  }
}

TEST(PeerHandshake, AnIgnoredRequestLeavesTheServerWaitingForAGoodOne) {
  PeerReader server(NetRole::Server);
  EXPECT_EQ(server.Feed("nuv2314connect1Bob"), Events{});
  // Works because the refused greeting was dropped whole; the new one starts on an empty buffer.
  EXPECT_EQ(server.Feed("nuv2315connect1Bob"), Events{Ev(PeerEventKind::HandshakeRequest, "Bob")});
}

TEST(PeerHandshake, TheFixedPartAndTheNamesFirstCharacterAreWaitedFor) {
  const std::string request = ConnectionRequest("Bob");
  // "nuv2315connect1" has 15 characters. At k = 15 all of it has come but no letter of the name,
  // and the reader must still wait instead of reporting an empty name.
  for (std::size_t k = 1; k <= 15; ++k) {
    PeerReader server(NetRole::Server);
    EXPECT_EQ(FeedReads(server, {request.substr(0, k), request.substr(k)}),
              Events{Ev(PeerEventKind::HandshakeRequest, "Bob")})
        << k;
  }
  const std::string answer = ConnectionAnswer("Ann");
  // The same for the answer, whose fixed part "connect2" has 8 characters.
  for (std::size_t k = 1; k <= 8; ++k) {
    PeerReader client(NetRole::Client);
    EXPECT_EQ(FeedReads(client, {answer.substr(0, k), answer.substr(k)}),
              Events{Ev(PeerEventKind::HandshakeAnswer, "Ann")})
        << k;
  }
}

// Once the handshake is done a greeting is no longer a known message, so the peer's name cannot
// change in the middle of a game.
TEST(PeerHandshake, ASecondHandshakeDuringTheGameIsInvalid) {
  PeerReader server = InGame(NetRole::Server);
  const Events e = server.Feed(ConnectionRequest("Eve"));
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].kind, PeerEventKind::Invalid);
  PeerReader client = InGame(NetRole::Client);
  // Using at(0) makes an empty result throw and fail the test instead of reading past the end.
  EXPECT_EQ(client.Feed(ConnectionAnswer("Eve")).at(0).kind, PeerEventKind::Invalid);
}

// ---- Chat and framing ----

TEST(PeerRead, AChatChunkOfAtMost21CharactersIsShownWhole) {
  // A read that begins with "s" and has at most 21 characters is one chat line, whatever it
  // contains. The second case is "s" and a whole surrender frame, 21 characters, and must be shown
  // as text; likewise "abort" at the end of a line does not stop the client.
  const struct {
    std::string wire, shown;
  } cases[] = {
      {"shi hxwon", "hi hxwon"},
      {"s" + std::string(kSurrenderMessage), std::string(kSurrenderMessage)},
      {"sbyeabort", "byeabort"},
      {"sa\x01"
       "b\x7F",
       "a?b?"},
      {"s\xCF\xF0\xE8\xE2\xE5\xF2", "Привет"},
  };
  for (const auto& c : cases) {
    PeerReader reader = InGame(NetRole::Client);
    EXPECT_EQ(reader.Feed(c.wire), Events{Chat(c.shown)}) << c.wire;
    EXPECT_FALSE(reader.Stopped());
  }
}

// These reads are longer than 21 characters, so they cannot be a single chat line and the reader
// has to find where the text ends. The hard cases have text that looks like the start of a frame:
// in "sgo hh81" with a leg behind it, the first "hh81" is still chat because no whole frame starts
// there. The role is client because a server ignores "abort".
TEST(PeerRead, MessagesGluedAfterAChatLineAreCutOffIt) {
  const std::string time = "ht00000150 #### ####";
  const struct {
    std::string wire;
    Events want;
  } cases[] = {
      {"shi" + kServerLeg + time, {Chat("hi"), Leg(3, 10, 4, 9), Time(150)}},
      {"s" + kTwenty + kServerLeg, {Chat(kTwenty), Leg(3, 10, 4, 9)}},
      {"soh" + kServerLeg, {Chat("oh"), Leg(3, 10, 4, 9)}},
      {"sgo hh81" + kServerLeg, {Chat("go hh81"), Leg(3, 10, 4, 9)}},
      {"shh" + std::string(kDrawOfferMessage), {Chat("hh"), Ev(PeerEventKind::DrawOffer)}},
      {"shello" + ChatMessage("world, how are you"), {Chat("hello"), Chat("world, how are you")}},
      {"s" + kTwenty.substr(0, 18) + "abort", {Chat(kTwenty.substr(0, 18)), Ev(PeerEventKind::Abort)}},
  };
  for (const auto& c : cases) {
    PeerReader reader = InGame(NetRole::Client);
    EXPECT_EQ(reader.Feed(c.wire), c.want) << c.wire;
  }
}

TEST(PeerRead, AChatLineWithAnUnfinishedFrameGluedWaitsForTheFrame) {
  PeerReader reader = InGame(NetRole::Client);
  // "shi" and 19 characters of the leg make 22, one too many for a chat line, so the text is given
  // at once and the 19 are kept until the last one comes.
  EXPECT_EQ(reader.Feed("shi" + kServerLeg.substr(0, 19)), Events{Chat("hi")});
  EXPECT_EQ(reader.Feed(kServerLeg.substr(19)), Events{Leg(3, 10, 4, 9)});
}

// "lo" alone begins no known message and would otherwise be invalid. Because the read before it
// ended inside a chat line, it is taken as more of that text and comes as a second Chat event.
TEST(PeerRead, TheRestOfAChatLineCutByTheNetworkIsShownToo) {
  PeerReader reader = InGame(NetRole::Server);
  EXPECT_EQ(FeedReads(reader, {"shel", "lo", kServerLeg}), (Events{Chat("hel"), Chat("lo"), Leg(3, 10, 4, 9)}));
  EXPECT_FALSE(reader.Stopped());
}

// The same events whatever the reads: every split into two and into three
// reads, and one byte at a time.
TEST(PeerRead, SplitReadsGiveTheSameEvents) {
  // Eight frames of 20 bytes, 160 in all, without chat, since the result for chat does depend on
  // the reads. The second leg, 6354, is (8,5)->(7,6) and arrives turned as (5,8)->(6,7).
  const std::string stream = kServerLeg + "hh6354#### #### ####" + "ht00013099 #### ####" +
                             std::string(kDrawOfferMessage) + std::string(kDrawRefusedMessage) +
                             std::string(kDrawAcceptedMessage) + std::string(kTimeOutMessage) +
                             std::string(kSurrenderMessage);
  const Events want = {Leg(3, 10, 4, 9),
                       Leg(5, 8, 6, 7),
                       Time(9099),
                       Ev(PeerEventKind::DrawOffer),
                       Ev(PeerEventKind::DrawRefused),
                       Ev(PeerEventKind::DrawAccepted),
                       Ev(PeerEventKind::TimeOut),
                       Ev(PeerEventKind::Surrender)};
  const std::size_t n = stream.size();
  for (std::size_t i = 0; i <= n; ++i)
    for (std::size_t j = i; j <= n; ++j) {
      PeerReader reader = InGame(NetRole::Client);
      ASSERT_EQ(FeedReads(reader, {stream.substr(0, i), stream.substr(i, j - i), stream.substr(j)}), want)
          << i << " " << j;
    }
  PeerReader reader = InGame(NetRole::Client);
  std::vector<std::string> bytes;
  for (char c : stream) bytes.push_back(std::string(1, c));
  EXPECT_EQ(FeedReads(reader, bytes), want);
}

// Around chat lines: a chat line cut by the network comes as pieces of the
// same text (here; a piece that begins like a message is read as one), and
// the game messages after it stay whole at every split point
// except inside a leg that shares a read of at most 21 characters with the
// chat line before it (that read is one chat line; see the header).
TEST(PeerRead, SplitReadsAroundChatLinesKeepEveryGameMessage) {
  // The borders lie at 10, 30 and 50 of 60 characters: chat, leg, time, chat. The numbers in the
  // loop below depend on them.
  const std::string stream = "sgood luck" + kServerLeg + "ht00013099 #### ####" + ChatMessage("thank you");
  for (std::size_t k = 0; k <= stream.size(); ++k) {
    // With k from 11 to 21 the first read holds the chat line and part of the leg in at most 21
    // characters and passes as one chat line. From 22 on it is too long for that.
    if (k > 10 && k < 22) continue;
    SCOPED_TRACE(k);
    PeerReader reader = InGame(NetRole::Server);
    const Events got = FeedReads(reader, {stream.substr(0, k), stream.substr(k)});
    Events games;
    std::string before, after;
    for (const auto& e : got) {
      if (e.kind != PeerEventKind::Chat)
        games.push_back(e);
      else
        (games.empty() ? before : after) += e.text;
    }
    EXPECT_EQ(games, (Events{Leg(3, 10, 4, 9), Time(9099)}));
    EXPECT_EQ(before, "good luck");
    EXPECT_EQ(after, "thank you");
    // At these splits both lines come in one piece. At 51 the second read starts right after the
    // "s" of "sthank you"; the lone "s" is held, so the line still comes whole.
    if (k == 0 || k == 10 || (k >= 22 && k <= 51) || k == stream.size()) {
      EXPECT_EQ(got.size(), 4u);  // no line was cut
    }
  }
}

// ---- Hostile input ----

TEST(PeerHostile, BadMessagesAreInvalidAndStopTheReader) {
  // Digits from 1 to 8 are on the board, so 9 and 0 are off it. 1111 is (3,3), a light cell; 1214
  // stays in its row, 1263 goes five rows but one column, and 2121 does not move. Minutes and
  // seconds end at 59. Short entries such as "hha1" or "hz" show that a message is refused as soon
  // as it cannot become good, without waiting for 20 characters. One entry has a good leg but
  // wrong filling, and that is refused too.
  const struct {
    std::string wire;
    std::string reason;
  } cases[] = {
      {"hh9172#### #### ####", "off the board"},
      {"hh0172#### #### ####", "off the board"},
      {"hha1", "off the board"},
      {"hh1111#### #### ####", "light cell"},
      {"hh1214#### #### ####", "diagonal"},
      {"hh1263#### #### ####", "diagonal"},
      {"hh2121#### #### ####", "diagonal"},
      {"ht00610000 #### ####", "time"},
      {"ht00006000 #### ####", "time"},
      {"hxwin #### #### ####", "unknown"},
      {"hh8172#########-####", "unknown"},
      {"hz", "unknown"},
      {"xyz", "unknown"},
      {"abx", "unknown"},
      {"connect2Bob", "unknown"},
      {"s" + std::string(30, 'x'), "chat line"},
      {std::string(65537, '#'), "unknown"},
      {"s" + std::string(65536, 'x'), "chat line"},
      {"shello" + std::string(30, 'x') + kServerLeg, "chat line"},
  };
  for (NetRole role : {NetRole::Server, NetRole::Client})
    for (const auto& c : cases) {
      // Some wires are over 65000 characters long, so the trace shows just their beginning.
      SCOPED_TRACE(c.wire.substr(0, 40));
      PeerReader reader = InGame(role);
      const Events e = reader.Feed(c.wire);
      ASSERT_EQ(e.size(), 1u) << Describe(e[0]);
      EXPECT_EQ(e[0].kind, PeerEventKind::Invalid);
      EXPECT_NE(e[0].text.find(c.reason), std::string::npos) << e[0].text;
      EXPECT_TRUE(reader.Stopped());
      // A stopped reader frees what it held and gives no more events, even for a good leg.
      EXPECT_EQ(reader.Pending(), 0u);
      EXPECT_EQ(reader.Feed(kServerLeg), Events{});
    }
}

TEST(PeerHostile, MessagesBeforeTheBadOneStillCome) {
  PeerReader reader = InGame(NetRole::Client);
  // The leg in front is still delivered, while the one behind the bad text is lost because the
  // reader has stopped by then.
  const Events e = reader.Feed(kServerLeg + "garbage" + kServerLeg);
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0], Leg(3, 10, 4, 9));
  EXPECT_EQ(e[1].kind, PeerEventKind::Invalid);
}

TEST(PeerHostile, AFloodOfGoodMessagesInOneReadIsReadWhole) {
  std::string flood;
  // 4000 legs of 20 bytes are 80000 bytes in one read, more than the long garbage that is refused
  // above: the size of a read alone is no reason to refuse it.
  for (int i = 0; i < 4000; ++i) flood += kServerLeg;
  PeerReader reader = InGame(NetRole::Client);
  const Events e = reader.Feed(flood);
  EXPECT_EQ(e.size(), 4000u);
  EXPECT_EQ(e.back(), Leg(3, 10, 4, 9));
  EXPECT_EQ(reader.Pending(), 0u);
}

}  // namespace

namespace {

// The additions' announcement rides behind the padded name: a reader that
// does not speak them (an older copy) reads the same name and rating and
// nothing else, a reader that does learns that the peer speaks them and,
// from an answer, the game's id.
TEST(PeerAdditions, TheAnnouncementIsInvisibleToOlderReadersAndReadByNewOnes) {
  const std::string id = "0123456789abcdef";
  const struct {
    const char* name;
    NetRole role;
    bool world;
    std::string wire;
    std::string wantName;
    std::optional<double> rating;
    std::string gameId;
  } cases[] = {
      {"request", NetRole::Server, false, AnnouncingRequest("Bob", std::nullopt), "Bob", std::nullopt, ""},
      {"tournament request", NetRole::Server, true, AnnouncingRequest("Bo$b", 1234.5), "Bo?b", 1234.5, ""},
      {"long name", NetRole::Server, false, AnnouncingRequest("ABCDEFGHIJKL", std::nullopt), "ABCDEFGHIJ", std::nullopt,
       ""},
      {"answer", NetRole::Client, false, AnnouncingAnswer("Ann"), "Ann", std::nullopt, ""},
      {"answer with an id", NetRole::Client, false, AnnouncingAnswer("Ann", id), "Ann", std::nullopt, id},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The same wire goes to both kinds of reader. Name and rating must agree, and only the
    // announcement and the game's id may differ.
    for (const bool speaks : {false, true}) {
      PeerReader reader(c.role, c.world);
      // Must come before Feed, because the announcement is read together with the greeting.
      reader.SpeakAdditions(speaks);
      const Events got = reader.Feed(c.wire);
      ASSERT_EQ(got.size(), 1u);
      EXPECT_EQ(got[0].text, c.wantName);
      EXPECT_EQ(got[0].rating, c.rating);
      EXPECT_EQ(got[0].announced, speaks);
      EXPECT_EQ(reader.PeerAnnounced(), speaks);
      EXPECT_EQ(got[0].gameId, speaks ? c.gameId : "");
    }
  }
  // A mark with anything else behind it is no announcement; the name is
  // read as an older copy's would be.
  PeerReader reader(NetRole::Client);
  // "Ann" and seven spaces fill the ten places of a name, so the mark starts at the eleventh,
  // where the cut to ten removes it, and the trimming then drops the spaces.
  const Events got = reader.Feed("connect2Ann       ~QN1:xyz");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].text, "Ann");
  EXPECT_FALSE(got[0].announced);
}

// The sign of life and the end without a result are read only from a peer
// that announced them; from any other they are unknown messages, as before.
TEST(PeerAdditions, TheNewMessagesAreReadOnlyAfterTheyWereAnnounced) {
  for (const NetRole role : {NetRole::Server, NetRole::Client}) {
    for (const bool announced : {false, true}) {
      SCOPED_TRACE(std::string(role == NetRole::Server ? "server" : "client") + (announced ? " announced" : ""));
      // SpeakAdditions is not called here, yet the announced case must work: a reader speaks the
      // additions unless told otherwise.
      PeerReader reader(role);
      const std::string hello = role == NetRole::Server
                                    ? (announced ? AnnouncingRequest("Bob", std::nullopt) : ConnectionRequest("Bob"))
                                    : (announced ? AnnouncingAnswer("Ann") : ConnectionAnswer("Ann"));
      ASSERT_EQ(reader.Feed(hello).size(), 1u);
      if (!announced) {
        // An unannounced sign of life ends the reading like any unknown message, so it may be sent
        // only to a peer that announced the additions.
        const Events got = reader.Feed(kAliveMessage);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].kind, PeerEventKind::Invalid);
        EXPECT_TRUE(reader.Stopped());
        continue;
      }
      // After a chat line that ran to the end of a read, and split anywhere,
      // they still read whole.
      const std::string alive(kAliveMessage);
      // The first read ends inside a chat line, so what follows could be taken for more of the
      // text. The first seven characters of the sign of life must be held instead, until the rest
      // makes it whole.
      const Events got = FeedReads(reader, {"shi", alive.substr(0, 7), alive.substr(7), std::string(kCutMessage)});
      EXPECT_EQ(got, (Events{Chat("hi"), Ev(PeerEventKind::Alive), Ev(PeerEventKind::Cut)}));
      EXPECT_FALSE(reader.Stopped());
    }
  }
}

}  // namespace
