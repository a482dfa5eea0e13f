// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes the web pages' reading of a request: the target (path and query)
// and the headers that choose the language, the encoding and the cached
// copy, one per line. Whatever names a member survives its own link written
// again, and no escaped text can open a tag or leave an attribute.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "server/web_request.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quarnel::server::web;
  const auto check = [](bool holds) {
    if (!holds) std::abort();
  };
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string_view lines[5];
  for (auto& line : lines) {
    const std::size_t end = input.find('\n');
    line = input.substr(0, end);
    input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
  }
  const WebAsk ask = ParseWebTarget(lines[0]);
  const Language language = ChooseLanguage(ask, lines[1]);
  check(static_cast<int>(language) >= 0 && static_cast<int>(language) < kLanguages);
  if (ask.language) check(language == *ask.language);
  (void)AcceptsGzip(lines[2]);
  (void)MatchesEntityTag(lines[3], EntityTag(lines[0], "gz"));
  if (const auto when = ParseHttpDate(lines[4])) check(ParseHttpDate(HttpDate(*when)) == *when);

  if (ask.page == WebAsk::Page::Player || ask.page == WebAsk::Page::Photo) {
    check(!ask.nick.empty() && ask.nick.size() <= kMaxNickBytes);
    const std::string again = ask.page == WebAsk::Page::Player ? "/player/" + EncodeUrlPart(ask.nick)
                                                               : "/photo/" + EncodeUrlPart(ask.nick) + ".jpg";
    const WebAsk read = ParseWebTarget(again);
    check(read.page == ask.page && read.nick == ask.nick);
  } else {
    check(ask.nick.empty());
  }
  if (ask.page == WebAsk::Page::Flag) check(ask.country.size() == 5);
  for (const std::string_view text : lines) {
    const std::string escaped = Escape(text);
    check(escaped.find_first_of("<>\"'") == std::string::npos);
    check(Escape(escaped).size() >= escaped.size());
  }
  return 0;
}
