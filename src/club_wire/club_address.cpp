// SPDX-License-Identifier: GPL-3.0-or-later
#include "club_wire/club_address.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>

#include "files/cipher.h"

namespace quarnel::club {

namespace {

// Turns a club address typed by a person into a scheme, host and port, and writes those back as
// text. ReadClubAddress peels the text from the left, scheme first, then host and port, and hands
// back either an address or the first fault it meets. ClubEndpoints hangs the service paths on
// Base() and enciphers them; ClubOf goes the other way, deciphering one address and passing its
// front part through the same reader, so both routes obey the same host and port rules. Nothing is
// looked up on the network.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  // Only the text is lowered, so the letters of a prefix must be passed in lower case to match.
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

bool IsIpv4(const std::string& host) {
  in_addr a{};
  return inet_pton(AF_INET, host.c_str(), &a) == 1;
}

bool IsIpv6(const std::string& host) {
  in6_addr a{};
  return inet_pton(AF_INET6, host.c_str(), &a) == 1;
}

// A DNS name of ASCII labels (letters, digits, inner hyphens), or a dotted
// IPv4 address. A name of digits and dots only must be an IPv4 address, so
// "999.1.1.1" is refused rather than looked up.
bool IsHostName(const std::string& host) {
  if (host.empty() || host.size() > 253) return false;
  if (host.find_first_not_of("0123456789.") == std::string::npos) return IsIpv4(host);
  std::size_t start = 0;
  // The bound includes host.size() so that a closing dot is seen as an empty label: for "a." the
  // second round starts at 2, the size, and refuses. Without a closing dot start ends at size + 1
  // and the loop stops.
  while (start <= host.size()) {
    std::size_t end = host.find('.', start);
    if (end == std::string::npos) end = host.size();
    const std::string_view label(host.data() + start, end - start);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
    for (unsigned char c : label)
      if (!std::isalnum(c) && c != '-') return false;
    start = end + 1;
  }
  return true;
}

// Writes port only on success, so the caller's default survives a refusal. Five digits at most
// keep value below 100000, well within an int; leading zeros count as digits, so "00080" reads as
// 80 and "000080" is refused.
bool ReadPort(std::string_view digits, int& port) {
  if (digits.empty() || digits.size() > 5) return false;
  int value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > 65535) return false;
  port = value;
  return true;
}

ClubAddressReading Fault(ClubAddressFault fault) { return {std::nullopt, fault}; }

}  // namespace

std::string ClubAddress::Shown() const {
  // Among the hosts the reader accepts only IPv6 holds a colon, and the brackets keep it apart
  // from the port. Host "::1" with port 8080 gives "[::1]:8080"; plain HTTP on 443 still shows
  // ":443", since its own port is 80.
  std::string out = host.find(':') != std::string::npos ? "[" + host + "]" : host;
  if (port != (secure ? 443 : 80)) out += ":" + std::to_string(port);
  return out;
}

std::string ClubAddress::Base() const { return (secure ? "https://" : "http://") + Shown(); }

ClubAddressReading ReadClubAddress(std::string_view typed) {
  // Measured before trimming, so surrounding blanks count towards the limit.
  if (typed.size() > kMaxClubAddressBytes) return Fault(ClubAddressFault::TooLong);
  // Blanks around what was pasted do not count.
  while (!typed.empty() && std::isspace(static_cast<unsigned char>(typed.front()))) typed.remove_prefix(1);
  while (!typed.empty() && std::isspace(static_cast<unsigned char>(typed.back()))) typed.remove_suffix(1);
  if (typed.empty()) return Fault(ClubAddressFault::Empty);

  ClubAddress address;
  if (StartsWithNoCase(typed, "https://")) {
    typed.remove_prefix(8);
  } else if (StartsWithNoCase(typed, "http://")) {
    address.secure = false;
    // Set before the port is read, so that a typed port can still replace it.
    address.port = 80;
    typed.remove_prefix(7);
  } else if (typed.find("://") != std::string_view::npos) {
    return Fault(ClubAddressFault::Scheme);
  }

  // The authority ends at the first "/", "?" or "#".
  const std::size_t authorityEnd = typed.find_first_of("/?#");
  std::string_view authority = typed.substr(0, authorityEnd);
  const std::string_view rest =
      authorityEnd == std::string_view::npos ? std::string_view{} : typed.substr(authorityEnd);
  // Only the part before the path is searched; an "@" after a slash falls under the Path rule
  // instead.
  if (authority.find('@') != std::string_view::npos) return Fault(ClubAddressFault::UserInfo);

  std::string_view portText;
  bool hasPort = false;
  if (!authority.empty() && authority.front() == '[') {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return Fault(ClubAddressFault::Host);
    address.host = Lower(authority.substr(1, close - 1));
    // An address with a zone, such as "fe80::1%eth0", is refused.
    if (address.host.find('%') != std::string::npos || !IsIpv6(address.host)) return Fault(ClubAddressFault::Host);
    const std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return Fault(ClubAddressFault::Host);
      portText = after.substr(1);
      hasPort = true;
    }
  } else {
    const std::size_t colon = authority.find(':');
    if (colon != std::string_view::npos) {
      // An IPv6 address must come in brackets, or its last group would read
      // as a port.
      if (authority.find(':', colon + 1) != std::string_view::npos) return Fault(ClubAddressFault::Host);
      portText = authority.substr(colon + 1);
      // Remembered apart from the text, so "club.example.org:" with nothing after the colon is a
      // Port fault and not taken as the scheme's own port.
      hasPort = true;
      authority = authority.substr(0, colon);
    }
    address.host = Lower(authority);
    // "club.example.org." names the same club as without its last dot.
    if (address.host.size() > 1 && address.host.back() == '.') address.host.pop_back();
    if (!IsHostName(address.host)) return Fault(ClubAddressFault::Host);
  }
  if (hasPort && !ReadPort(portText, address.port)) return Fault(ClubAddressFault::Port);
  if (!rest.empty() && rest != "/") return Fault(ClubAddressFault::Path);
  return {address, ClubAddressFault::None};
}

std::string_view ClubAddressFaultText(ClubAddressFault fault) {
  switch (fault) {
    case ClubAddressFault::None:
      return "";
    case ClubAddressFault::Empty:
      return "no club address was given.";
    case ClubAddressFault::TooLong:
      return "the club address is too long.";
    case ClubAddressFault::Scheme:
      return "a club address starts with https://, http:// or the club's name.";
    case ClubAddressFault::UserInfo:
      return "a club address holds no name or password (no \"@\").";
    case ClubAddressFault::Host:
      return "the club's name is not a host name or an IP address (an IPv6 address goes in brackets).";
    case ClubAddressFault::Port:
      return "the port must be a number from 1 to 65535.";
    case ClubAddressFault::Path:
      return "a club address ends after its name and port.";
  }
  return "";
}

Endpoints ClubEndpoints(const ClubAddress& address) {
  using files::CipherKey;
  // Each text must be enciphered with the same key that is stored beside it, because
  // ProtectedAddress::Plain() deciphers with the stored one.
  const files::TextCipher account(CipherKey::Account), addresses(CipherKey::Addresses);
  const std::string base = address.Base();
  Endpoints e;
  e.account = {account.EncodeText(base + "/account"), CipherKey::Account};
  e.records = {addresses.EncodeText(base + "/records"), CipherKey::Addresses};
  e.stats = {addresses.EncodeText(base + "/stats"), CipherKey::Addresses};
  e.photoDownload = {account.EncodeText(base + "/photos/"), CipherKey::Account};
  e.photoUpload = {account.EncodeText(base + "/photos/upload"), CipherKey::Account};
  e.directory = {addresses.EncodeText(base + "/directory"), CipherKey::Addresses};
  return e;
}

std::optional<ClubAddress> ClubOf(const ProtectedAddress& protectedAddress) {
  const auto plain = protectedAddress.Plain();
  if (!plain) return std::nullopt;
  // The scheme, host and port of the address; its path is the service's.
  const std::size_t schemeEnd = plain->find("://");
  if (schemeEnd == std::string::npos) return std::nullopt;
  const std::size_t pathStart = plain->find('/', schemeEnd + 3);
  const auto reading = ReadClubAddress(std::string_view(*plain).substr(0, pathStart));
  return reading.address;
}

}  // namespace quarnel::club
