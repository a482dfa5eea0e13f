// SPDX-License-Identifier: GPL-3.0-or-later
// What a relay socket asks for, read from the query of its upgrade request
// before anything else happens: a host that wants a game code, a host of a
// world tournament table, a guest with a code, or a guest at a table. Plain
// C++, so it is tested and fuzzed without a socket.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace quarnel::server {

// Longest query read at all; anything longer is malformed.
inline constexpr std::size_t kMaxRelayQuery = 512;

// A game code: this many decimal digits, drawn at random. Sixteen digits
// leave a guesser nothing: read aloud and typed as four groups of four.
inline constexpr std::size_t kRelayCodeDigits = 16;

struct RelayAsk {
  enum class Kind { Malformed, HostCode, HostTable, GuestCode, GuestTable } kind = Kind::Malformed;
  std::string code;   // GuestCode: kRelayCodeDigits digits
  int gid = 0;        // the tournament's game code (tables)
  std::string nick;   // own tournament nick (tables)
  std::string key;    // own tournament key (tables): 30 letters and digits
  std::string table;  // GuestTable: the host's nick

  bool Host() const { return kind == Kind::HostCode || kind == Kind::HostTable; }
};

// The query as it stands in the URL (percent-escaped, without "?"). Exactly
// one of the four shapes, each name once, or Malformed:
//   host=code
//   host=table&gid=N&nick=NICK&key=KEY
//   code=DDDDDDDDDDDDDDDD (kRelayCodeDigits digits)
//   gid=N&table=NICK&nick=NICK&key=KEY
// Nicks are checked here only for their shape (1 to 64 bytes, no control
// characters); the tournament's own nick rule is applied with the key.
RelayAsk ParseRelayQuery(std::string_view query);

// kRelayCodeDigits decimal digits.
bool IsRelayCode(std::string_view text);

// The world tournament game's id a table's host names in its answer to the
// guest's connection request (the first bytes it sends once paired): the
// answer's header, then the padded name and its additions, then ':' and
// sixteen lowercase hex digits at the very end. Empty when the message is
// not such an answer (an older copy names no game).
std::string HostAnswerGameId(std::string_view message);
inline constexpr std::size_t kRelayGameIdLength = 16;

// What a lookup of a code or a table may cost: every lookup takes one token
// from its address group's bucket and one from the whole service's, and one
// that finds its host gives both back. So a guesser pays for each wrong guess,
// and the many addresses of one network (an IPv6 /64 is one group) pay
// together. When either bucket is empty the lookup is refused before it runs.
class LookupBudget {
 public:
  struct Rates {
    double perGroupPerSecond = 0.2;  // one failed lookup in 5 s, after a burst
    double perGroupBurst = 5;        // a player who mistypes a code a few times
    double totalPerSecond = 100;     // the whole service
    double totalBurst = 1000;
  };
  explicit LookupBudget(Rates rates) : m_rates(rates), m_total{rates.totalBurst, 0} {}
  // One lookup starts: false when the group or the service has none left.
  bool Take(const std::string& group, std::int64_t nowMs);
  // The lookup found its host: what it took is given back.
  void GiveBack(const std::string& group, std::int64_t nowMs);
  std::size_t Tracked() const { return m_groups.size(); }

 private:
  struct Bucket {
    double tokens;
    std::int64_t lastMs;
  };
  static void Refill(Bucket& b, double rate, double burst, std::int64_t nowMs);
  Rates m_rates;
  Bucket m_total;
  std::unordered_map<std::string, Bucket> m_groups;
};
}  // namespace quarnel::server
