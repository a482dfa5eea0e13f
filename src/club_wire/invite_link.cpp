// SPDX-License-Identifier: GPL-3.0-or-later
#include "club_wire/invite_link.h"

#include <algorithm>
#include <cctype>

#include "club_wire/wire.h"

namespace quarnel::club {

namespace {

// Reads invite links into their parts and writes such parts back as links or club addresses.
// ReadInviteLink works from left to right, scheme, forbidden characters, host and port, then what
// to join, and returns at the first fault with no link. The scheme constants serve the reader, the
// writer and LooksLikeInviteLink, so the three agree on how a link starts. InviteHostText is the
// shared core of InviteClubAddress and InviteLinkText. These writers check nothing, so they expect
// a link whose fields the reader would accept.
constexpr std::string_view kSecureScheme = "quarnel://";
constexpr std::string_view kPlainScheme = "quarnel+http://";
constexpr std::size_t kCodeDigits = 16;
constexpr std::size_t kMaxHostLength = 253;
constexpr std::size_t kMaxLabelLength = 63;
// "ffff:ffff:ffff:ffff:ffff:ffff:255.255.255.255"
constexpr std::size_t kMaxIpv6Length = 45;

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAlnum(char c) { return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// Expects a character IsHexDigit accepts. Setting bit 0x20 folds upper case to lower: 'F' (0x46)
// becomes 'f' (0x66), and 'f' - 'a' + 10 is 15.
int HexValue(char c) { return IsDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10; }

// A host name of letters, digits and inner hyphens in dot-separated labels,
// or a dotted IPv4 address (which is such a name as well).
bool IsHostName(std::string_view host) {
  if (host.empty() || host.size() > kMaxHostLength) return false;
  std::size_t start = 0;
  while (start <= host.size()) {
    // find gives npos, the largest size_t, when no dot is left; the smaller of the two is then the
    // end of the host.
    const std::size_t dot = std::min(host.find('.', start), host.size());
    const std::string_view label = host.substr(start, dot - start);
    // A closing dot leaves an empty label and is refused here, while ReadClubAddress drops it
    // first.
    if (label.empty() || label.size() > kMaxLabelLength || label.front() == '-' || label.back() == '-') return false;
    for (char c : label)
      if (!IsAlnum(c) && c != '-') return false;
    start = dot + 1;
  }
  return true;
}

// The characters of an IPv6 literal, with at least two colons; the club
// client's own address check decides the rest.
bool IsIpv6Literal(std::string_view host) {
  if (host.size() < 2 || host.size() > kMaxIpv6Length) return false;
  if (std::count(host.begin(), host.end(), ':') < 2) return false;
  return std::all_of(host.begin(), host.end(), [](char c) { return IsHexDigit(c) || c == ':' || c == '.'; });
}

// Percent-decodes one path segment; nothing when a sequence is broken or
// decodes to a control character.
std::optional<std::string> Decoded(std::string_view segment) {
  std::string out;
  for (std::size_t i = 0; i < segment.size(); ++i) {
    char c = segment[i];
    if (c == '%') {
      // Both hex digits must lie inside the segment: "%4" has i + 2 equal to its size and is
      // refused, while "%41" gives 4 * 16 + 1 = 65, the letter A.
      if (i + 2 >= segment.size() || !IsHexDigit(segment[i + 1]) || !IsHexDigit(segment[i + 2])) return std::nullopt;
      c = static_cast<char>(HexValue(segment[i + 1]) * 16 + HexValue(segment[i + 2]));
      i += 2;
    }
    // Tested after decoding, so "%0A" is refused as well as a raw control. A decoded "/" passes,
    // since the path was split before.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return std::nullopt;
    out += c;
  }
  return out;
}

// Whether every byte of `text` forms well-made UTF-8 (no overlong forms, no
// surrogates, nothing past U+10FFFF).
bool IsUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    std::size_t n = 0;
    char32_t cp = 0;
    if (b < 0x80) {
      ++i;
      continue;
    }
    // 0xc0 and 0xc1 could only lead overlong forms, so starting at 0xc2 makes a shortest-form
    // check for two-byte sequences needless further down.
    if (b >= 0xc2 && b <= 0xdf) {
      n = 1;
      cp = b & 0x1f;
    } else if (b >= 0xe0 && b <= 0xef) {
      n = 2;
      cp = b & 0x0f;
    } else if (b >= 0xf0 && b <= 0xf4) {
      n = 3;
      cp = b & 0x07;
    } else {
      return false;
    }
    // i + n is the index of the last byte of the sequence, so one cut short by the end is refused
    // before it is read.
    if (i + n >= text.size()) return false;
    for (std::size_t k = 1; k <= n; ++k) {
      const auto t = static_cast<unsigned char>(text[i + k]);
      if ((t & 0xc0) != 0x80) return false;
      // Each following byte adds six bits: C3 A9 gives 0x03, then 0x03 * 64 + 0x29 = 0xE9.
      cp = (cp << 6) | (t & 0x3f);
    }
    // Longer sequences are judged by their value: E0 80 80 yields 0, below 0x800, and ED A0 80
    // yields the surrogate 0xD800; both are refused.
    if ((n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10ffff)) || (cp >= 0xd800 && cp <= 0xdfff))
      return false;
    i += n + 1;
  }
  return true;
}

InviteRead Fault(InviteFault fault) { return InviteRead{std::nullopt, fault}; }

}  // namespace

// Looks at the scheme only; a text that passes here may still be refused by ReadInviteLink.
bool LooksLikeInviteLink(std::string_view text) {
  text = Trimmed(text);
  return StartsWithNoCase(text, kSecureScheme) || StartsWithNoCase(text, kPlainScheme);
}

InviteRead ReadInviteLink(std::string_view text) {
  if (text.size() > kMaxInviteLinkLength) return Fault(InviteFault::TooLong);
  text = Trimmed(text);
  if (text.empty()) return Fault(InviteFault::Empty);
  InviteLink link;
  // 1. The scheme says how the club is reached.
  if (StartsWithNoCase(text, kSecureScheme)) {
    text.remove_prefix(kSecureScheme.size());
  } else if (StartsWithNoCase(text, kPlainScheme)) {
    link.secure = false;
    text.remove_prefix(kPlainScheme.size());
  } else {
    return Fault(InviteFault::Scheme);
  }
  // 2. Nothing rides along: no query, no anchor, no blanks or controls inside.
  for (char c : text)
    if (c == '?' || c == '#' || static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7f)
      return Fault(InviteFault::Extra);
  // 3. The club: a host and perhaps a port, never a user or a password.
  const std::size_t slash = text.find('/');
  std::string_view authority = text.substr(0, slash);
  std::string_view path = slash == std::string_view::npos ? std::string_view() : text.substr(slash);
  if (authority.find('@') != std::string_view::npos) return Fault(InviteFault::Host);
  std::string_view portText;
  bool hasPort = false;
  if (!authority.empty() && authority.front() == '[') {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return Fault(InviteFault::Host);
    const std::string_view literal = authority.substr(1, close - 1);
    if (!IsIpv6Literal(literal)) return Fault(InviteFault::Host);
    link.host = Lower(literal);
    const std::string_view rest = authority.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return Fault(InviteFault::Host);
      portText = rest.substr(1);
      hasPort = true;
    }
  } else {
    const std::size_t colon = authority.find(':');
    // The first colon ends the host, so an IPv6 address without brackets fails: "::1" has an empty
    // host, and "fe80::1" leaves ":1" as a port that is not all digits.
    const std::string_view host = authority.substr(0, colon);
    if (!IsHostName(host)) return Fault(InviteFault::Host);
    link.host = Lower(host);
    if (colon != std::string_view::npos) {
      portText = authority.substr(colon + 1);
      hasPort = true;
    }
  }
  if (hasPort) {
    if (portText.empty() || portText.size() > 5 || !std::all_of(portText.begin(), portText.end(), IsDigit))
      return Fault(InviteFault::Port);
    int port = 0;
    for (char c : portText) port = port * 10 + (c - '0');
    if (port < 1 || port > 65535) return Fault(InviteFault::Port);
    // Kept even when it is the scheme's own, so a link with ":443" and one without compare
    // unequal.
    link.port = port;
  }
  // 4. What to join: "/play/CODE" or "/table/NICK", perhaps with a closing slash.
  if (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  // path starts with its own slash, so the search begins at 1. In "/play/CODE" second is 5, what
  // is "play" and argument is "CODE".
  const std::size_t second = path.find('/', 1);
  if (path.empty() || second == std::string_view::npos) return Fault(InviteFault::Path);
  const std::string_view what = path.substr(1, second - 1);
  const std::string_view argument = path.substr(second + 1);
  if (argument.empty() || argument.find('/') != std::string_view::npos) return Fault(InviteFault::Path);
  const std::string kind = Lower(what);
  if (kind != "play" && kind != "table") return Fault(InviteFault::Path);
  const std::optional<std::string> decoded = Decoded(argument);
  if (!decoded) return Fault(InviteFault::Encoding);
  if (kind == "play") {
    // The code as it is shown, in groups, is read as well.
    link.kind = InviteKind::Play;
    // Groups may be parted by hyphens or by "%20"; a raw blank was already refused in step 2.
    for (char c : *decoded) {
      if (IsDigit(c)) {
        link.code += c;
      } else if (c != ' ' && c != '-') {
        return Fault(InviteFault::Code);
      }
    }
    if (link.code.size() != kCodeDigits) return Fault(InviteFault::Code);
  } else {
    link.kind = InviteKind::Table;
    // The bytes are proved to be UTF-8 before the nick rules see them; among the field check's
    // results only Invalid refuses.
    if (!IsUtf8(*decoded) || CheckPassportField(FieldKind::Nick, *decoded) == FieldCheck::Invalid)
      return Fault(InviteFault::Nick);
    link.nick = *decoded;
  }
  return InviteRead{std::move(link), InviteFault::None};
}

std::string InviteHostText(const InviteLink& link) {
  std::string text = link.host.find(':') != std::string::npos ? "[" + link.host + "]" : link.host;
  // A stored port is written even when it is 443 or 80, unlike in ClubAddress::Shown().
  if (link.port) text += ":" + std::to_string(*link.port);
  return text;
}

std::string InviteClubAddress(const InviteLink& link) {
  return (link.secure ? "https://" : "http://") + InviteHostText(link);
}

std::string InviteLinkText(const InviteLink& link) {
  std::string text{link.secure ? kSecureScheme : kPlainScheme};
  text += InviteHostText(link);
  if (link.kind == InviteKind::Play) return text + "/play/" + link.code;
  text += "/table/";
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char c : link.nick) {
    // Taken as unsigned so that a byte above 0x7f cannot turn into a negative index into kHex.
    // Each byte is encoded alone: C3 A9 becomes "%C3%A9".
    const auto b = static_cast<unsigned char>(c);
    if (IsAlnum(c) || c == '-' || c == '.' || c == '_') {
      text += c;
    } else {
      text += '%';
      text += kHex[b >> 4];
      text += kHex[b & 0x0f];
    }
  }
  return text;
}

}  // namespace quarnel::club
