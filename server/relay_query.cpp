// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/relay_query.h"

#include <algorithm>
#include <map>

#include "server/request.h"

namespace quarnel::server {

namespace {

// Turns the raw query of a relay request into a checked ask, picks the game id out of a host's
// answer, and keeps the token buckets that charge for lookups. A lookup's cost is settled in two
// calls: Take before it runs, then GiveBack for the same group once it has found its host. Both
// bring the shared buckets up to the given time before they change them.
bool Digits(std::string_view text, std::size_t least, std::size_t most) {
  return text.size() >= least && text.size() <= most &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool NickShape(std::string_view text) {
  return !text.empty() && text.size() <= 64 && std::none_of(text.begin(), text.end(), [](char c) {
    // Without the cast a signed char would make bytes from 0x80 up negative, so below 0x20, and a
    // nick in UTF-8 would be refused.
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
  });
}

bool KeyShape(std::string_view text) {
  return text.size() == 30 && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
         });
}

}  // namespace

bool IsRelayCode(std::string_view text) { return Digits(text, kRelayCodeDigits, kRelayCodeDigits); }

std::string HostAnswerGameId(std::string_view message) {
  constexpr std::string_view kAnswer = "connect2";
  // An answer is a few dozen bytes; nothing longer is one.
  constexpr std::size_t kLongest = 128;
  // The least length is 8 + 1 + 16 = 25 bytes, which keeps the subtraction below from wrapping and
  // the ':' from overlapping the header.
  if (message.size() > kLongest || message.size() < kAnswer.size() + 1 + kRelayGameIdLength ||
      message.substr(0, kAnswer.size()) != kAnswer)
    return {};
  const std::string_view tail = message.substr(message.size() - kRelayGameIdLength - 1);
  if (tail[0] != ':') return {};
  const std::string_view id = tail.substr(1);
  const bool hex =
      std::all_of(id.begin(), id.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
  return hex ? std::string(id) : std::string();
}

void LookupBudget::Refill(Bucket& b, double rate, double burst, std::int64_t nowMs) {
  // A time not later than the last one changes nothing, so a step back takes no tokens away. At
  // 0.2 a second, 5000 ms add one token.
  if (nowMs > b.lastMs) {
    b.tokens = std::min(burst, b.tokens + static_cast<double>(nowMs - b.lastMs) * rate / 1000.0);
    b.lastMs = nowMs;
  }
}

bool LookupBudget::Take(const std::string& group, std::int64_t nowMs) {
  if (m_groups.size() > 100'000) {
    // Forget the groups whose buckets are full again: they lose nothing.
    for (auto it = m_groups.begin(); it != m_groups.end();) {
      Refill(it->second, m_rates.perGroupPerSecond, m_rates.perGroupBurst, nowMs);
      it = it->second.tokens >= m_rates.perGroupBurst ? m_groups.erase(it) : std::next(it);
    }
  }
  Refill(m_total, m_rates.totalPerSecond, m_rates.totalBurst, nowMs);
  // A group not seen before starts with a full bucket stamped now, so it needs no refill.
  auto [it, fresh] = m_groups.try_emplace(group, Bucket{m_rates.perGroupBurst, nowMs});
  Bucket& mine = it->second;
  if (!fresh) Refill(mine, m_rates.perGroupPerSecond, m_rates.perGroupBurst, nowMs);
  // Both buckets are checked before either is charged: a refused lookup costs neither the group
  // nor the service a token.
  if (mine.tokens < 1.0 || m_total.tokens < 1.0) return false;
  mine.tokens -= 1.0;
  m_total.tokens -= 1.0;
  return true;
}

void LookupBudget::GiveBack(const std::string& group, std::int64_t nowMs) {
  Refill(m_total, m_rates.totalPerSecond, m_rates.totalBurst, nowMs);
  m_total.tokens = std::min(m_rates.totalBurst, m_total.tokens + 1.0);
  const auto it = m_groups.find(group);
  // A missing group was swept by Take when its bucket was full, so it has nothing to get back.
  if (it == m_groups.end()) return;
  Refill(it->second, m_rates.perGroupPerSecond, m_rates.perGroupBurst, nowMs);
  it->second.tokens = std::min(m_rates.perGroupBurst, it->second.tokens + 1.0);
}

RelayAsk ParseRelayQuery(std::string_view query) {
  // Stays Malformed throughout: the refusals below return it, so a half-read query hands out none
  // of its fields.
  RelayAsk ask;
  if (query.empty() || query.size() > kMaxRelayQuery) return ask;
  std::map<std::string, std::string, std::less<>> fields;
  while (!query.empty()) {
    const auto amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    const auto eq = pair.find('=');
    if (eq == std::string_view::npos) return ask;
    // Names and values are decoded only after the split, so an escaped '&' or '=' stays part of a
    // nick.
    const std::string name = PercentDecode(pair.substr(0, eq));
    if (!fields.emplace(name, PercentDecode(pair.substr(eq + 1))).second) return ask;  // a name twice
  }
  const auto value = [&fields](std::string_view name) -> const std::string* {
    const auto it = fields.find(name);
    return it == fields.end() ? nullptr : &it->second;
  };
  const auto tableFields = [&](RelayAsk& out) {
    const std::string *gid = value("gid"), *nick = value("nick"), *key = value("key");
    if (!gid || !nick || !key || !Digits(*gid, 1, 6) || !NickShape(*nick) || !KeyShape(*key)) return false;
    // Six digits at most fit an int, so stoi cannot throw here.
    out.gid = std::stoi(*gid);
    out.nick = *nick;
    out.key = *key;
    return true;
  };
  RelayAsk read;
  if (const std::string* host = value("host")) {
    // The count of fields refuses stray names: host=code&gid=1 has two fields and stays Malformed.
    if (*host == "code" && fields.size() == 1) {
      read.kind = RelayAsk::Kind::HostCode;
    } else if (*host == "table" && fields.size() == 4 && tableFields(read)) {
      read.kind = RelayAsk::Kind::HostTable;
    }
  } else if (const std::string* code = value("code")) {
    if (fields.size() == 1 && IsRelayCode(*code)) {
      read.kind = RelayAsk::Kind::GuestCode;
      read.code = *code;
    }
  } else if (const std::string* table = value("table")) {
    if (fields.size() == 4 && NickShape(*table) && tableFields(read)) {
      read.kind = RelayAsk::Kind::GuestTable;
      read.table = *table;
    }
  }
  return read.kind == RelayAsk::Kind::Malformed ? ask : read;
}

}  // namespace quarnel::server
