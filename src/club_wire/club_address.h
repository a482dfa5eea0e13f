// SPDX-License-Identifier: GPL-3.0-or-later
// The club a player names, as a person types it: "club.example.org",
// "https://club.example.org", "club.example.org:8443",
// "http://10.0.0.5:8080", "[::1]:8443". A name without a scheme is reached
// over HTTPS; plain HTTP only when "http://" was typed. Every address the
// program uses for the club (account, records, statistics, photos, the
// directory, and the echo and relay that follow the statistics address)
// comes from this one base.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "club_wire/operations.h"

namespace quarnel::club {

enum class ClubAddressFault {
  None,
  Empty,     // nothing typed
  TooLong,   // longer than any host name and port can be
  Scheme,    // a scheme other than http:// or https://
  UserInfo,  // "name@host": the program never sends a login in an address
  Host,      // not a host name, an IPv4 address or a bracketed IPv6 address
  Port,      // not a number from 1 to 65535
  Path,      // anything after the host and port but a single "/"
};

struct ClubAddress {
  bool secure = true;  // https (and wss for the relay)
  std::string host;    // lower case; an IPv6 address without its brackets
  int port = 443;

  // "https://club.example.org", "http://[::1]:8080": the scheme, the host
  // and the port unless it is the scheme's own.
  std::string Base() const;
  // The host and the port unless it is the scheme's own, as shown to the
  // player ("club.example.org", "10.0.0.5:8080").
  std::string Shown() const;
  bool operator==(const ClubAddress&) const = default;
};

struct ClubAddressReading {
  std::optional<ClubAddress> address;
  ClubAddressFault fault = ClubAddressFault::None;
};

// At most this many bytes are read from what was typed.
inline constexpr std::size_t kMaxClubAddressBytes = 300;

ClubAddressReading ReadClubAddress(std::string_view typed);

// Why an address was refused, in English (the command line's words).
std::string_view ClubAddressFaultText(ClubAddressFault fault);

// Every service address of the club at `address`, enciphered as the
// program keeps them.
Endpoints ClubEndpoints(const ClubAddress& address);

// The club an enciphered service address belongs to (its scheme, host and
// port), or nothing when it is not a usable address.
std::optional<ClubAddress> ClubOf(const ProtectedAddress& address);

}  // namespace quarnel::club
