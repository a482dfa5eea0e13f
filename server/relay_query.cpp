// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/relay_query.h"

#include <algorithm>
#include <map>

#include "server/request.h"

namespace quarnel::server {

namespace {

bool Digits(std::string_view text, std::size_t least, std::size_t most) {
  return text.size() >= least && text.size() <= most &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool NickShape(std::string_view text) {
  return !text.empty() && text.size() <= 64 && std::none_of(text.begin(), text.end(), [](char c) {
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

bool IsRelayCode(std::string_view text) { return Digits(text, 6, 6); }

RelayAsk ParseRelayQuery(std::string_view query) {
  RelayAsk ask;
  if (query.empty() || query.size() > kMaxRelayQuery) return ask;
  std::map<std::string, std::string, std::less<>> fields;
  while (!query.empty()) {
    const auto amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    const auto eq = pair.find('=');
    if (eq == std::string_view::npos) return ask;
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
    out.gid = std::stoi(*gid);
    out.nick = *nick;
    out.key = *key;
    return true;
  };
  RelayAsk read;
  if (const std::string* host = value("host")) {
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
