// SPDX-License-Identifier: GPL-3.0-or-later
// Invite links: a game by code or a world tournament table, shared as one
// line a player can paste into a chat or click in a browser.
//
//   quarnel://HOST[:PORT]/play/CODE        a club reached over HTTPS
//   quarnel://HOST[:PORT]/table/NICK
//   quarnel+http://HOST[:PORT]/...         a club reached over plain HTTP
//
// A link only ever asks to join: it names a club, and a game code or the
// nick at a table there. Everything else is refused with the reason: other
// schemes, a user or password before the host, a query or an anchor, other
// paths, a bad percent sequence, a nick outside the club's rules, a code
// that is not sixteen digits, and anything longer than kMaxInviteLinkLength.
// Plain C++, so that the reader can be fuzzed without Qt.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quarnel::club {

// The longest link read; a pasted link with its blanks around it counts whole.
inline constexpr std::size_t kMaxInviteLinkLength = 300;

enum class InviteKind { Play, Table };

struct InviteLink {
  bool secure = true;       // quarnel:// (HTTPS) or quarnel+http:// (plain HTTP)
  std::string host;         // lower case; an IPv6 literal without its brackets
  std::optional<int> port;  // as written, nothing for the scheme's own port
  InviteKind kind = InviteKind::Play;
  std::string code;  // Play: sixteen digits, no blanks
  std::string nick;  // Table: UTF-8, within the club's nick rules
  friend bool operator==(const InviteLink&, const InviteLink&) = default;
};

// Why a text is not an invite link.
enum class InviteFault { None, Empty, TooLong, Scheme, Host, Port, Path, Extra, Encoding, Code, Nick };

struct InviteRead {
  std::optional<InviteLink> link;
  InviteFault fault = InviteFault::None;
};

// Reads a link; blanks around it are dropped, the scheme and the host are
// read without regard to case.
InviteRead ReadInviteLink(std::string_view text);

// The link's text, as ReadInviteLink reads it back: the code without
// blanks, the nick percent-encoded where it is not a plain letter or digit.
std::string InviteLinkText(const InviteLink& link);

// The club the link names, as the club's address: "https://host[:port]" or
// "http://host[:port]" (an IPv6 literal in brackets).
std::string InviteClubAddress(const InviteLink& link);

// The host with its port as a person would write it ("club.example.org",
// "club.example.org:8443", "[::1]:8080").
std::string InviteHostText(const InviteLink& link);

// Whether `text` looks like a link at all (begins with one of the two
// schemes), so a command line word can be told from a stray argument.
bool LooksLikeInviteLink(std::string_view text);

}  // namespace quarnel::club
