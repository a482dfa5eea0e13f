// SPDX-License-Identifier: GPL-3.0-or-later
// Reading what a browser asks of the club's web pages, before anything
// touches the database: the page a path names (with a member's nick or a
// country code checked and bounded), the language from the query or from
// Accept-Language, whether the answer may be compressed and whether the
// browser already holds it. Plain C++ without Qt, so it is tested and fuzzed
// on its own; also the one escaping of every text a page shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quarnel::server::web {

enum class Language { English, Russian, German, French };
inline constexpr int kLanguages = 4;

// The code of a language in addresses and in the page's lang attribute.
std::string_view LanguageCode(Language language);
std::optional<Language> LanguageOfCode(std::string_view code);

// The longest request target read at all, and the longest nick a page looks
// for (in bytes of UTF-8; the club's nicks are far shorter).
inline constexpr std::size_t kMaxTargetBytes = 2048;
inline constexpr std::size_t kMaxNickBytes = 64;

struct WebAsk {
  enum class Page {
    NotFound,
    Home,
    Top,
    World,
    Tournament,
    Player,  // nick
    Photo,   // nick: the member's stored photo
    Silhouette,
    SilhouetteWoman,
    Flag,  // country: a country code "D-NNN"
    Style,
    Robots,
  } page = Page::NotFound;
  std::string nick;
  std::string country;
  // The language the address asks for (?lang=xx), when it names one we have.
  std::optional<Language> language;
};

// The page a request target (path and query, as on the request line) asks
// for. Anything it does not know, or that breaks its bounds, is NotFound.
WebAsk ParseWebTarget(std::string_view target);

// The language of a page: the address's choice, else the first of ours in
// the browser's Accept-Language by its weights, else English.
Language ChooseLanguage(const WebAsk& ask, std::string_view acceptLanguage);

// Whether Accept-Encoding allows gzip (not refused with q=0).
bool AcceptsGzip(std::string_view acceptEncoding);

// Whether an If-None-Match header names the entity tag (or is "*").
bool MatchesEntityTag(std::string_view ifNoneMatch, std::string_view entityTag);

// An entity tag for a body: a quoted hash of its bytes and its variant.
std::string EntityTag(std::string_view body, std::string_view variant);

// An HTTP date (RFC 9110) from seconds since 1970, and back; nothing when
// the text is not one.
std::string HttpDate(std::int64_t secondsSinceEpoch);
std::optional<std::int64_t> ParseHttpDate(std::string_view text);

// Text made safe for HTML, as element content and as a quoted attribute:
// & < > " ' become references, control characters (apart from tab and line
// ends) and broken UTF-8 become U+FFFD.
std::string Escape(std::string_view text);
// A path segment or query value for an address: everything but unreserved
// ASCII percent-encoded.
std::string EncodeUrlPart(std::string_view text);

}  // namespace quarnel::server::web
