// SPDX-License-Identifier: GPL-3.0-or-later
// The messages two copies of Quarnel exchange over one TCP connection, as
// pure functions: formatting every message, and a reader that cuts the bytes
// received into events. There are no sockets here: the connection feeds the
// reader with whatever each read delivers and writes what the formatters
// return, each message in one write.
//
// On the wire every text is Windows-1251, one byte per character; everything
// handed in or out of this module is UTF-8.
//
// Messages (the texts are fixed by the peers that speak them):
//   request   "nuv" GG VV "connect1" name      client -> server, GG = GameCode,
//             [+ "$" rating]                   VV = DataVersion, two digits
//   answer    "connect2" name                  server -> client
//   leg       "hh" R1 C1 R2 C2 "#### #### ####"  the sender's rows and columns
//                                              minus 2, one digit 1..8 each
//   time      "ht" HH MM SS FF " #### ####"    the sender's thinking time,
//                                              FF in hundredths of a second
//   "hxwon #### #### ####" surrender, "hxtim ..." time-out, "hxni1 ..." draw
//   offer, "hxni2 ..." draw accepted, "hxni3 ..." draw refused
//   chat      "s" text                         text at most 20 characters
//   abort     "abort"                          understood by a client only
//
// Additions both copies must announce. A copy that speaks them pads its name
// to 10 characters with blanks and puts "~QN1" after it, in the request (before
// "$" rating) and in the answer; older copies read a name as its first 10
// characters, trailing blanks dropped, so they see the same name and nothing
// else. The server's answer to an announcing world tournament client also
// carries the game's id (":" and 16 hexadecimal digits after the mark), which
// both copies report with the game's result. Once both have announced:
//   "hxliv #### #### ####"  a sign of life, sent when nothing else went out
//                           for a while, so that a player thinking is not
//                           taken for a copy gone silent
//   "hxcut #### #### ####"  the sender ends the game without a result: its
//                           player left while this copy was not answering
// A copy that did not announce them is never sent them, and reading one
// from such a peer is an unknown message, as before.
//
// Framing. TCP delivers bytes, not messages, and the messages carry no end
// mark, so the reader keeps what it has not used yet and decides like this:
//  - Game messages are fixed 20-character frames starting with "h". A frame
//    is taken once its 20 characters are there; a shorter tail waits for the
//    next read. The tail is checked as it grows: a tail that can no longer
//    become a valid frame is invalid at once, so the reader never holds more
//    than 19 bytes of an unfinished message and anything that cannot become
//    a message within 21 bytes is invalid long before 64 KiB pile up.
//  - A chat line is "s" plus at most 20 characters. When at most 21
//    characters have arrived from its "s" on, the line runs to the end of
//    what has arrived and is shown whole, whatever it holds, e.g. "shi hxwon"
//    shows "hi hxwon". When more have arrived, the line must end within its
//    first 21 characters, so whatever follows starts inside them. The reader
//    cuts the line before the last place there where a valid game frame
//    starts (complete with valid contents, or a valid beginning running to
//    the end of the data) or "abort" does; failing that, before the last "s"
//    there; failing that, the line is too long and invalid. A complete
//    frame never fits inside a 20-character chat text after its first
//    character, and a false frame start would have to match the frame's
//    digits and filler as well, so a leg or time message glued after a chat
//    line is neither lost nor misframed. Two chat lines glued together may be
//    cut at another "s" than the sender's; that changes only the text shown.
//  - A chat line that ran to the end of a read with room left may have been
//    cut by the network. When the bytes that come next cannot begin any
//    message, they are the rest of that line, delivered as one more chat
//    event, within the 20 characters the line has in all; a piece that
//    begins like a message is read as one. An empty chat line gives no
//    event.
//  - A handshake text has no fixed length either. It is the first thing each
//    side sends, and the other side sends nothing before it is answered, so
//    once its fixed part and the first character of the name have arrived
//    the handshake runs to the end of what has arrived. Until the handshake a server understands only the request
//    and a client only the answer and "abort": anything else, a request with
//    another GameCode, or another DataVersion outside the world tournament,
//    is ignored and the reader keeps waiting. After it, a handshake text is
//    an unknown message.
//
// Hostile input. The remote copy is not trusted. A leg with a character that
// is not a digit 1..8, a leg whose cells are not dark cells one diagonal step
// or jump apart, a time with minutes or seconds over 59, a frame whose filler
// differs, an unknown message, a chat line over 20 characters, a rating that is not a plain
// decimal number, or a world tournament request without one: each gives one
// `Invalid` event with the reason, and the reader stops (later bytes are
// dropped; the caller ends the game and closes the connection). Names are
// cut to 10 characters (trailing blanks aside); a rating is held within
// 0..10000, what the club accepts. Names and chat lines in events have
// control characters replaced by "?". Events come
// in the order of their messages; those before an `Invalid` were valid.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/board.h"

namespace quarnel::net {

enum class NetRole { Server = 1, Client = 2 };

inline constexpr std::size_t kFrameLength = 20;
inline constexpr std::size_t kMaxNameLength = 10;
inline constexpr std::size_t kMaxChatLength = 20;
// The ratings a peer may report, as the club keeps them.
inline constexpr double kMinRating = 0;
inline constexpr double kMaxRating = 10000;

inline constexpr std::string_view kSurrenderMessage = "hxwon #### #### ####";
inline constexpr std::string_view kTimeOutMessage = "hxtim #### #### ####";
inline constexpr std::string_view kDrawOfferMessage = "hxni1 #### #### ####";
inline constexpr std::string_view kDrawAcceptedMessage = "hxni2 #### #### ####";
inline constexpr std::string_view kDrawRefusedMessage = "hxni3 #### #### ####";
inline constexpr std::string_view kAbortMessage = "abort";
inline constexpr std::string_view kAliveMessage = "hxliv #### #### ####";
inline constexpr std::string_view kCutMessage = "hxcut #### #### ####";
// What follows a padded name when its copy speaks the additions.
inline constexpr std::string_view kAdditionsMark = "~QN1";
// A world tournament game's id: 16 hexadecimal digits.
inline constexpr std::size_t kGameIdLength = 16;
bool IsGameId(std::string_view id);

// ---- Formatting. Each result is the exact bytes of one message. ----

// The client's request with its own name (cut to 10 characters). In the
// world tournament the rating follows after "$", written with "." as the
// decimal separator whatever the machine's locale; a "$" inside the name is
// sent as "?" there so that the rating cannot be misread.
std::string ConnectionRequest(std::string_view name);
std::string ConnectionRequest(std::string_view name, double rating);
// The server's answer with its own name (cut to 10 characters).
std::string ConnectionAnswer(std::string_view name);
// The same, announcing the additions (and, for a world tournament game, its
// id); only for copies that announced them too, in the answer's case.
std::string AnnouncingRequest(std::string_view name, std::optional<double> worldRating);
std::string AnnouncingAnswer(std::string_view name, std::string_view gameId = {});
// One leg in the sender's coordinates, both cells on the playable area 3..10.
std::string LegMessage(const rules::Move& leg);
// The sender's thinking time, given as a fraction of a day like the clocks
// keep it; rounded to hundredths and held within 0 .. 99:59:59.99.
std::string TimeMessage(double dayFraction);
// "s" + the text cut to 20 characters, control characters sent as "?".
std::string ChatMessage(std::string_view text);

// A name or chat line as it may be shown or stored: what the wire can carry
// (characters outside Windows-1251 become "?"), cut to 10 or 20 characters,
// control characters replaced by "?"; names lose trailing blanks.
std::string ShownName(std::string_view utf8);
std::string ShownChatLine(std::string_view utf8);

// ---- Reading ----

enum class PeerEventKind {
  Chat,              // text
  HandshakeRequest,  // text = the client's name, rating in the world tournament
  HandshakeAnswer,   // text = the server's name
  Leg,               // leg, already turned into the receiver's coordinates
  Time,              // hundredths = the sender's thinking time
  Surrender,
  TimeOut,
  DrawOffer,
  DrawAccepted,
  DrawRefused,
  Abort,    // the client drops the connection
  Invalid,  // text = why, in English for logs; the caller ends the game
  Alive,    // a sign of life (only after both announced the additions)
  Cut,      // the peer ended the game without a result (likewise)
};

struct PeerEvent {
  PeerEventKind kind = PeerEventKind::Invalid;
  std::string text;
  std::optional<double> rating;
  rules::Move leg;
  int hundredths = 0;
  // A handshake whose sender announced the additions, and the game id an
  // answer carried.
  bool announced = false;
  std::string gameId;

  double TimeSeconds() const { return hundredths / 100.0; }
  double TimeDayFraction() const { return hundredths / 8640000.0; }
  friend bool operator==(const PeerEvent&, const PeerEvent&) = default;
};

// One line describing an event, for logs and test output.
std::string Describe(const PeerEvent& event);

// The reading side of one connection. It knows its role, whether the
// handshake is done and whether the world tournament rules apply (the
// request then carries a rating and its DataVersion is not compared).
class PeerReader {
 public:
  explicit PeerReader(NetRole role, bool worldTournament = false);

  // Takes the bytes of one read and returns the events of every message
  // they complete, in order.
  std::vector<PeerEvent> Feed(std::string_view bytes);

  bool HandshakeDone() const { return m_handshakeDone; }
  // The peer's handshake announced the additions: their messages are read.
  bool PeerAnnounced() const { return m_peerAnnounced; }
  // Whether this copy speaks the additions itself (it does unless it plays
  // an older copy); without them a peer's announcement is not taken up.
  void SpeakAdditions(bool speak) { m_speaksAdditions = speak; }
  // True after an Invalid event, or after "abort" on a client: the reader
  // ignores everything from then on.
  bool Stopped() const { return m_stopped; }
  // Bytes held for a message that has not arrived whole.
  std::size_t Pending() const { return m_buffer.size(); }

 private:
  enum class Step { Consumed, Wait };
  Step ReadHandshake(std::vector<PeerEvent>& events);
  Step ReadGameMessage(std::size_t& pos, std::vector<PeerEvent>& events);
  void ReadChat(std::size_t& pos, std::size_t start, std::size_t room, std::vector<PeerEvent>& events);
  void Fail(std::vector<PeerEvent>& events, std::string reason);

  NetRole m_role;
  bool m_worldTournament;
  bool m_handshakeDone = false;
  bool m_peerAnnounced = false;
  bool m_speaksAdditions = true;
  bool m_stopped = false;
  std::string m_buffer;
  // Characters still free in a chat line that ran to the end of a read.
  std::size_t m_chatRoom = 0;
};

}  // namespace quarnel::net
