// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/web_pages.h"

#include <QSqlQuery>
#include <QVariant>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

#include "countries/countries.h"
#include "server/database.h"
#include "server/rating_tally.h"
#include "server/web_words.h"

namespace quarnel::server::web {

namespace {

// Open tables are counted up to this many; a busier room says "N+".
constexpr int kMostTablesCounted = 1000;
// Tables count as open while their refreshed time is no older than this, 600000 ms.
// server/tournament.cpp holds its own copy of the number, so change both together or the pages and
// the program will list different tables.
constexpr std::int64_t kTableLifetimeMs = 10 * 60 * 1000;

// A NULL column comes out as an empty string, so the code below tests for empty text and not for
// null.
std::string S(const QVariant& v) { return v.toString().toStdString(); }
QString Q(const std::string& s) { return QString::fromStdString(s); }

std::string Number(long long n) {
  // Thin spaces would differ by language; digits alone read in all four.
  return std::to_string(n);
}

// Rounds before printing because %.0f alone would take a half to the even neighbour: 1000.5 is
// shown as 1001, not 1000.
std::string RatingText(double rating) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f", std::round(rating));
  return text;
}

// Everything a page shares: its language, whether the address chose it, and
// the page's own address for the language switch.
class Writer {
 public:
  Writer(Language language, bool chosen, const Site& site) : m_language(language), m_chosen(chosen), m_site(site) {}

  // W gives the bare words, for a title that Start escapes itself; E gives them escaped, for
  // putting straight into markup. Handing E's text to Start would escape it twice.
  std::string_view W(Word word) const { return Text(word, m_language); }
  std::string E(Word word) const { return Escape(W(word)); }

  // An internal link keeps the language the address chose.
  std::string Href(std::string_view path) const {
    // The path must come without a query, since the language is added with a question mark. The
    // result is already escaped for an attribute, so callers insert it as it is.
    std::string href(path);
    if (m_chosen) href += "?lang=" + std::string(LanguageCode(m_language));
    return Escape(href);
  }
  // The nick is encoded for the address but the path is not yet escaped for HTML; Href and Start
  // do that, so pass it through one of them.
  static std::string PlayerPath(std::string_view nick) { return "/player/" + EncodeUrlPart(nick); }

  // An empty name in the site settings gives way to the default words in the page's language. This
  // text and Description's are unescaped, and whoever writes them out must escape them.
  std::string ClubName() const { return m_site.name.empty() ? std::string(W(Word::DefaultClubName)) : m_site.name; }
  std::string Description() const {
    return m_site.description.empty() ? std::string(W(Word::DefaultDescription)) : m_site.description;
  }

  // A country's flag and name from its code, or the text as it was stored.
  std::string Country(std::string_view stored) const {
    // The text is tested as a code before the lookup. Text that is no code, or a code without a
    // country, leaves the pointer null and goes on to the search by compact name.
    const countries::Country* country = countries::IsCountryCode(stored) ? countries::CountryOfCode(stored) : nullptr;
    if (!country) {
      // Some lists keep the country's compact name instead of its code.
      for (int digit = 1; digit <= countries::kContinents && !stored.empty(); ++digit) {
        // Entry 0 of each list is passed over, and k goes unchanged into the code as the country's
        // number within its continent. Keep the index and the numbering in step. The method then
        // calls itself with that code, so that the flag's address is built from the code and not
        // from the compact name.
        const auto list = countries::Continent(digit);
        for (std::size_t k = 1; k < list.size(); ++k) {
          if (stored == list[k].compact) return Country(countries::CountryCode(digit, static_cast<int>(k)));
        }
      }
      // A lone # is the mark for a field left blank and reads as unknown, like empty text.
      // Anything else is shown as stored, and is escaped because it may be free text.
      if (stored.empty() || stored == "#") return E(Word::Unknown);
      return Escape(stored);
    }
    // Only the Russian pages use the Russian name; every other language gets the English one. From
    // here on the stored text is known to be a country code, so it can name the flag picture.
    const std::string name = std::string(m_language == Language::Russian ? country->russian : country->english);
    return "<img class=\"flag\" src=\"/flag/" + Escape(stored) + ".png\" width=\"14\" height=\"12\" alt=\"" +
           E(Word::FlagOf) + " " + Escape(name) + "\"> <span class=\"country\">" + Escape(name) + "</span>";
  }

  // Writes everything from the doctype to the opened main element, which End closes, so each page
  // needs both calls around its body. The title and selfPath come in unescaped, and selfPath
  // without a query, since the language links add their own.
  std::string Start(std::string_view title, std::string_view selfPath) const {
    std::string out =
        "<!DOCTYPE html>\n<html lang=\"" + std::string(LanguageCode(m_language)) +
        "\">\n<head>\n<meta charset=\"utf-8\">\n<meta name=\"viewport\" content=\"width=device-width, "
        "initial-scale=1\">\n<title>" +
        Escape(title) + " · " + Escape(ClubName()) +
        "</title>\n<link rel=\"stylesheet\" href=\"/style.css\">\n</head>\n<body>\n<header>\n<a class=\"brand\" "
        "href=\"" +
        Href("/") + "\">" + Escape(ClubName()) + "</a>\n<nav aria-label=\"" + E(Word::NavHome) + "\">";
    const std::pair<const char*, Word> links[] = {
        {"/", Word::NavHome}, {"/top", Word::NavTop}, {"/world", Word::NavWorld}, {"/tournament", Word::NavTournament}};
    for (const auto& [path, word] : links) {
      out += "<a href=\"" + Href(path) + "\"";
      // Compares the text, not the pointers, because selfPath is a string_view. A path outside the
      // four links, such as a player's, marks none of them as current.
      if (selfPath == path) out += " aria-current=\"page\"";
      out += ">" + E(word) + "</a>";
    }
    out += "</nav>\n<nav class=\"languages\" aria-label=\"" + E(Word::LanguageSwitch) + "\">";
    // The cast relies on the Language values running from 0 to kLanguages - 1 without gaps.
    for (int k = 0; k < kLanguages; ++k) {
      const auto language = static_cast<Language>(k);
      const std::string code(LanguageCode(language));
      // Unlike Href, these links name the language every time, because following one is how a
      // reader chooses it; from then on Href carries the choice along.
      out += "<a href=\"" + Escape(std::string(selfPath) + "?lang=" + code) + "\" hreflang=\"" + code + "\" lang=\"" +
             code + "\"";
      if (language == m_language) out += " aria-current=\"true\"";
      out += ">" + Escape(LanguageName(language)) + "</a>";
    }
    out += "</nav>\n</header>\n<main>\n";
    return out;
  }

  // Closes the main element that Start opened and adds the footer with the club's address.
  std::string End() const {
    return "</main>\n<footer><p>" + Escape(ClubName()) + " · <code>" + Escape(m_site.clubAddress) +
           "</code></p></footer>\n</body>\n</html>\n";
  }

  Language language() const { return m_language; }
  const Site& site() const { return m_site; }

 private:
  Language m_language;
  bool m_chosen;
  // Held by reference, so the Site given to the constructor must outlive the Writer.
  const Site& m_site;
};

Page Html(int status, std::string body) { return Page{status, "text/html; charset=utf-8", std::move(body)}; }
// Plain text that needs neither the database nor the word tables. Pages are built whole in a
// string before they are returned, so a query that fails halfway gives this answer alone and never
// half a page.
Page Failed() { return Page{500, "text/plain; charset=utf-8", "The club's database did not answer.\n"}; }

// A table's header row, each column a header for screen readers.
std::string Head(const Writer& w, std::initializer_list<Word> columns) {
  std::string out = "<thead><tr>";
  for (Word c : columns) out += "<th scope=\"col\">" + w.E(c) + "</th>";
  // The table body is left open: the caller appends its rows and then closes tbody and table
  // itself.
  return out + "</tr></thead>\n<tbody>\n";
}

// The inner LIMIT must stay one above kMostTablesCounted: counting stops at 1001 rows, and that
// one extra row is what tells Home there are more than 1000. The test on refreshed is needed as
// well, since expired rows stay stored until TourCreateTable next clears them out. Returns nullopt
// when the query fails.
std::optional<long long> OpenTables(Resources& r, std::int64_t nowMs) {
  QSqlQuery* q = r.db.Run(
      "SELECT COUNT(*) FROM (SELECT 1 FROM tour_tables WHERE gid = ? AND refreshed >= ? LIMIT 1001) AS open_tables",
      {kTournamentList, QVariant::fromValue(nowMs - kTableLifetimeMs)});
  if (!q || !q->next()) return std::nullopt;
  return q->value(0).toLongLong();
}

// Adds up the counts kept per group instead of counting the records. SUM over no rows is NULL,
// which COALESCE turns into 0, so an empty list is not mistaken for a failure.
std::optional<long long> ListCount(Resources& r, int gid) {
  QSqlQuery* q = r.db.Run("SELECT COALESCE(SUM(records), 0) FROM record_groups WHERE gid = ?", {gid});
  if (!q || !q->next()) return std::nullopt;
  return q->value(0).toLongLong();
}

Page Home(Resources& r, const Writer& w, std::int64_t nowMs) {
  const auto members = r.ratings.Count(kMembersBoard);
  QSqlQuery* q = r.db.Run("SELECT games_with_computer + network_games FROM stats WHERE gid = ?", {kTournamentList});
  if (!members || !q) return Failed();
  // No row yet means no games yet and counts as 0; only a query that could not run makes the page
  // fail. The count for today below works the same way.
  const long long games = q->next() ? q->value(0).toLongLong() : 0;
  q->finish();
  q = r.db.Run("SELECT games FROM games_by_day WHERE day = ? AND gid = ?",
               {QVariant::fromValue(DayOf(nowMs)), kTournamentList});
  if (!q) return Failed();
  const long long gamesToday = q->next() ? q->value(0).toLongLong() : 0;
  q->finish();
  const auto tables = OpenTables(r, nowMs);
  if (!tables) return Failed();
  std::string out = w.Start(w.W(Word::NavHome), "/");
  out += "<h1>" + Escape(w.ClubName()) + "</h1>\n<p class=\"lead\">" + Escape(w.Description()) + "</p>\n";
  out += "<ul class=\"figures\">\n";
  out += "<li><span class=\"figure\">" + Number(*members) + "</span> " + w.E(Word::Members) + "</li>\n";
  out += "<li><span class=\"figure\">" + Number(gamesToday) + "</span> " + w.E(Word::GamesToday) + "</li>\n";
  out += "<li><span class=\"figure\">" + Number(games) + "</span> " + w.E(Word::GamesPlayed) + "</li>\n";
  // OpenTables returns at most 1001: a result of 1000 is shown as 1000, and 1001 as 1000+.
  out += "<li><a href=\"" + w.Href("/tournament") + "\"><span class=\"figure\">" +
         (*tables > kMostTablesCounted ? Number(kMostTablesCounted) + "+" : Number(*tables)) + "</span> " +
         w.E(Word::TablesOpen) + "</a></li>\n</ul>\n";
  // CODE and NICK stand in the markup as literal placeholders for the reader to replace, so they
  // are the same in every language.
  out += "<section>\n<h2>" + w.E(Word::HowToJoin) + "</h2>\n<p>" + w.E(Word::JoinAddress) + "</p>\n<p><code>" +
         Escape(w.site().clubAddress) + "</code></p>\n<p>" + w.E(Word::JoinInvite) + "</p>\n<ul>\n<li>" +
         w.E(Word::InviteGame) + ": <code>" + Escape(w.site().inviteBase) + "/play/<var>CODE</var></code></li>\n<li>" +
         w.E(Word::InviteTable) + ": <code>" + Escape(w.site().inviteBase) +
         "/table/<var>NICK</var></code></li>\n</ul>\n</section>\n";
  out += "<section>\n<ul class=\"more\">\n<li><a href=\"" + w.Href("/top") + "\">" + w.E(Word::ClubTop) +
         "</a></li>\n<li><a href=\"" + w.Href("/world") + "\">" + w.E(Word::WorldTitle) + "</a></li>\n<li><a href=\"" +
         w.Href("/tournament") + "\">" + w.E(Word::TournamentTitle) + "</a></li>\n</ul>\n</section>\n";
  return Html(200, out + w.End());
}

Page Top(Resources& r, const Writer& w) {
  const auto members = r.ratings.Count(kMembersBoard);
  // The id breaks ties, so members with equal ratings keep the same order from one request to the
  // next.
  QSqlQuery* q =
      r.db.Run("SELECT nick, city, country_code, sex, rating FROM members ORDER BY rating DESC, id LIMIT 10", {});
  if (!members || !q) return Failed();
  std::string out = w.Start(w.W(Word::ClubTop), "/top");
  out += "<h1>" + w.E(Word::ClubTop) + "</h1>\n<p>" + w.E(Word::ClubTopNote) + " " + w.E(Word::Members) + ": " +
         Number(*members) + "</p>\n<div class=\"scroll\"><table>\n<caption>" + w.E(Word::ClubTop) + "</caption>\n" +
         Head(w, {Word::Place, Word::Nick, Word::Country, Word::City, Word::Rating});
  int place = 0;
  while (q->next()) {
    // The place here is the row's number, so two members with equal ratings get different places.
    // Player works its place out from the rating alone and gives both the same one.
    ++place;
    const std::string nick = S(q->value(0));
    out += "<tr><td>" + Number(place) + "</td><td><a href=\"" + w.Href(Writer::PlayerPath(nick)) + "\">" +
           Escape(nick) + "</a></td><td>" + w.Country(S(q->value(2))) + "</td><td>" + Escape(S(q->value(1))) +
           "</td><td class=\"number\">" + RatingText(q->value(4).toDouble()) + "</td></tr>\n";
  }
  // The colspan has to equal the number of columns passed to Head, five here and in World, six in
  // Tournament.
  if (place == 0) out += "<tr><td colspan=\"5\">" + w.E(Word::NobodyYet) + "</td></tr>\n";
  out += "</tbody>\n</table></div>\n";
  return Html(200, out + w.End());
}

Page World(Resources& r, const Writer& w) {
  std::string out = w.Start(w.W(Word::WorldTitle), "/world");
  out += "<h1>" + w.E(Word::WorldTitle) + "</h1>\n";
  // Matched to kWorldLists by position: a change in the order of either must be made in the other,
  // or the lists appear under the wrong headings.
  const Word names[3] = {Word::WorldWindows, Word::WorldAndroid, Word::WorldClub};
  for (int k = 0; k < 3; ++k) {
    const int gid = kWorldLists[k];
    const auto count = ListCount(r, gid);
    QSqlQuery* q = r.db.Run(
        "SELECT nick, country, city, score FROM records WHERE gid = ? ORDER BY score_group DESC, order_in_group"
        " LIMIT 10",
        {gid});
    // One list that cannot be read fails the whole page, so a reader never takes a missing list
    // for an empty one.
    if (!count || !q) return Failed();
    out += "<section>\n<h2 id=\"list" + std::to_string(gid) + "\">" + w.E(names[k]) + "</h2>\n<p>" +
           w.E(Word::NumberOfGames) + ": " + Number(*count) + "</p>\n<div class=\"scroll\"><table>\n<caption>" +
           w.E(names[k]) + "</caption>\n" + Head(w, {Word::Place, Word::Nick, Word::Country, Word::City, Word::Score});
    int place = 0;
    while (q->next()) {
      ++place;
      const std::string nick = S(q->value(0));
      // Only the club members' list names members; the others are passports.
      const std::string shown = gid == kClubMembersList
                                    ? "<a href=\"" + w.Href(Writer::PlayerPath(nick)) + "\">" + Escape(nick) + "</a>"
                                    : Escape(nick);
      out += "<tr><td>" + Number(place) + "</td><td>" + shown + "</td><td>" + w.Country(S(q->value(1))) + "</td><td>" +
             Escape(S(q->value(2))) + "</td><td class=\"number\">" + S(q->value(3)) + "</td></tr>\n";
    }
    // The same pointer variable takes the next list's query on the next turn, so this result is
    // released first.
    q->finish();
    if (place == 0) out += "<tr><td colspan=\"5\">" + w.E(Word::NobodyYet) + "</td></tr>\n";
    out += "</tbody>\n</table></div>\n</section>\n";
  }
  return Html(200, out + w.End());
}

Page Tournament(Resources& r, const Writer& w, std::int64_t nowMs) {
  // The query uses the order of TourReadTop10, rating and then id, so for the same list the page
  // and the program name the same ten players in the same places.
  const auto players = r.ratings.Count(kTournamentList);
  QSqlQuery* q = r.db.Run(
      "SELECT nick, country, city, rating, sessions FROM tour_players WHERE gid = ? ORDER BY rating DESC, id LIMIT 10",
      {kTournamentList});
  if (!players || !q) return Failed();
  std::string out = w.Start(w.W(Word::TournamentTitle), "/tournament");
  out += "<h1>" + w.E(Word::TournamentTitle) + "</h1>\n<section>\n<h2>" + w.E(Word::NavTop) + "</h2>\n<p>" +
         w.E(Word::TotalPlayers) + ": " + Number(*players) + "</p>\n<div class=\"scroll\"><table>\n<caption>" +
         w.E(Word::TournamentTitle) + ": " + w.E(Word::NavTop) + "</caption>\n" +
         Head(w, {Word::Place, Word::Nick, Word::Country, Word::City, Word::Rating, Word::Games});
  int place = 0;
  while (q->next()) {
    ++place;
    // The nick is not a link: TourRegister takes players without looking in the members table, so
    // a player page for this nick might only answer 404.
    out += "<tr><td>" + Number(place) + "</td><td>" + Escape(S(q->value(0))) + "</td><td>" + w.Country(S(q->value(1))) +
           "</td><td>" + Escape(S(q->value(2))) + "</td><td class=\"number\">" + RatingText(q->value(3).toDouble()) +
           "</td><td class=\"number\">" + S(q->value(4)) + "</td></tr>\n";
  }
  q->finish();
  if (place == 0) out += "<tr><td colspan=\"6\">" + w.E(Word::NobodyYet) + "</td></tr>\n";
  out += "</tbody>\n</table></div>\n</section>\n";

  // The tables as the program lists them: the oldest first, ten at most.
  q = r.db.Run(
      "SELECT nick, rating FROM tour_tables WHERE gid = ? AND refreshed >= ? ORDER BY opened, nick_key LIMIT 10",
      {kTournamentList, QVariant::fromValue(nowMs - kTableLifetimeMs)});
  if (!q) return Failed();
  out += "<section>\n<h2 id=\"tables\">" + w.E(Word::OpenTables) + "</h2>\n";
  // The rows are gathered first, so that with no open table the page shows a sentence instead of a
  // table with headings only.
  std::string rows;
  while (q->next()) {
    const std::string nick = S(q->value(0));
    // The site's invite base must not end with a slash, as one is added here. The nick is encoded
    // for the address, and the finished link is then escaped for HTML.
    const std::string link = w.site().inviteBase + "/table/" + EncodeUrlPart(nick);
    rows += "<tr><td>" + Escape(nick) + "</td><td class=\"number\">" + RatingText(q->value(1).toDouble()) +
            "</td><td><code>" + Escape(link) + "</code></td></tr>\n";
  }
  if (rows.empty()) {
    out += "<p>" + w.E(Word::NoTables) + "</p>\n";
  } else {
    out += "<div class=\"scroll\"><table>\n<caption>" + w.E(Word::OpenTables) + "</caption>\n" +
           Head(w, {Word::Nick, Word::Rating, Word::InviteLink}) + rows + "</tbody>\n</table></div>\n";
  }
  out += "</section>\n";
  return Html(200, out + w.End());
}

// The parts of a member's personal information a page shows: the name and
// the few words about them (never the telephone, e-mail or other contacts).
struct Personal {
  // Both are unescaped and may be empty; Player then leaves out the matching paragraph.
  std::string name, about;
};
// Splits the stored text at each ~ and uses the first three fields. For example, A~B~Hello gives
// the name "A B" and the words "Hello", while #~B gives just "B", because # marks a blank field.
Personal ReadPersonal(const std::string& info) {
  // Starts with one empty field so that back() is valid from the first character on.
  std::vector<std::string> fields(1);
  for (char c : info) {
    if (c == '~') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  // Fills short or empty text up with empty fields, which makes the fixed indexes below valid
  // whatever was stored; fields beyond the fourteenth are dropped.
  fields.resize(14);
  const auto shown = [](const std::string& s) { return s == "#" ? std::string() : s; };
  Personal p;
  p.name = shown(fields[0]);
  // The space goes in only when both parts are present, so a single part has none before or after
  // it.
  if (!shown(fields[1]).empty()) p.name += (p.name.empty() ? "" : " ") + shown(fields[1]);
  p.about = shown(fields[2]);
  return p;
}

// The value must already be HTML, since Country returns markup that escaping here would spoil.
// Callers escape plain text themselves.
std::string Row(const Writer& w, Word label, const std::string& value) {
  return "<tr><th scope=\"row\">" + w.E(label) + "</th><td>" + value + "</td></tr>\n";
}

Page Player(Resources& r, const Writer& w, const WebAsk& ask) {
  // Lower case, so that an address finds the member however its letters are cased. The same key
  // serves the photos and the tournament players below, and it has to match the nick_key stored in
  // those tables.
  const QString key = Q(ask.nick).toLower();
  QSqlQuery* q = r.db.Run(
      "SELECT nick, city, country_code, sex, registered_on, rating, best_cycle_score, rounds, wins, losses, draws, "
      "cycle_rounds, cycle_wins, cycle_losses, cycle_draws, cycle_score, info FROM members WHERE nick_key = ?",
      {key});
  if (!q) return Failed();
  if (!q->next()) {
    // With no member row there is only the nick that was asked for, so the language links lead
    // back to that same missing player.
    std::string out = w.Start(w.W(Word::NotFoundTitle), Writer::PlayerPath(ask.nick));
    out += "<h1>" + w.E(Word::NotFoundTitle) + "</h1>\n<p>" + w.E(Word::NoMember) + "</p>\n<p><a href=\"" +
           w.Href("/top") + "\">" + w.E(Word::ClubTop) + "</a></p>\n";
    return Html(404, out + w.End());
  }
  const std::string nick = S(q->value(0)), city = S(q->value(1)), country = S(q->value(2)), sex = S(q->value(3));
  const std::string since = S(q->value(4));
  const double rating = q->value(5).toDouble();
  const long long best = q->value(6).toLongLong();
  long long totals[4], cycle[5];
  // The column numbers follow the SELECT above: 7 to 10 are rounds, wins, losses and draws, 11 to
  // 14 the same for the cycle, 15 the cycle's score and 16 the personal information. A column
  // added in the middle shifts them all.
  for (int k = 0; k < 4; ++k) totals[k] = q->value(7 + k).toLongLong();
  for (int k = 0; k < 5; ++k) cycle[k] = q->value(11 + k).toLongLong();
  const Personal personal = ReadPersonal(S(q->value(16)));
  q->finish();

  // The place is the number of members rated above this one plus one, so it is 1 when nobody is
  // above.
  const auto above = r.ratings.CountAbove(kMembersBoard, rating);
  // Asks only whether a row exists; the picture itself is not loaded here but fetched by the
  // browser through the photo address.
  QSqlQuery* photo = r.db.Run("SELECT 1 FROM photos WHERE nick_key = ?", {key});
  if (!above || !photo) return Failed();
  const bool hasPhoto = photo->next();
  photo->finish();

  // From here on the page uses the nick as stored, not as typed in the address, so the heading and
  // the language links show the member's own spelling.
  std::string out = w.Start(nick, Writer::PlayerPath(nick));
  out += "<article class=\"member\">\n<div class=\"portrait\">";
  if (hasPhoto) {
    out += "<img src=\"/photo/" + Escape(EncodeUrlPart(nick)) + ".jpg\" width=\"200\" height=\"250\" alt=\"" +
           w.E(Word::PhotoOf) + " " + Escape(nick) + "\">";
  } else {
    // Only the value W picks the woman's silhouette; any other value, an empty one included, gets
    // the general one.
    out += std::string("<img src=\"") + (sex == "W" ? "/silhouette-woman.png" : "/silhouette.png") +
           "\" width=\"200\" height=\"250\" alt=\"" + w.E(Word::NoPhoto) + "\">";
  }
  out += "</div>\n<div class=\"facts\">\n<h1>" + Escape(nick) + "</h1>\n";
  if (!personal.name.empty()) out += "<p class=\"lead\">" + Escape(personal.name) + "</p>\n";
  out += "<table class=\"card\">\n<tbody>\n";
  out += Row(w, Word::Country, w.Country(country));
  out += Row(w, Word::City, Escape(city));
  // A date of all zeros stands for no date, and the row is then left out, as with the last game
  // further down.
  if (!since.empty() && since != "00.00.0000") out += Row(w, Word::MemberSince, Escape(since));
  out += Row(w, Word::Rating, RatingText(rating));
  out += Row(w, Word::ClubPlace, Number(*above + 1));
  out += Row(w, Word::Games, Number(totals[0]));
  out += Row(w, Word::Wins, Number(totals[1]));
  out += Row(w, Word::Losses, Number(totals[2]));
  out += Row(w, Word::Draws, Number(totals[3]));
  out += Row(w, Word::BestCycle, Number(best));
  out += "</tbody>\n</table>\n";
  if (!personal.about.empty()) {
    out += "<h2>" + w.E(Word::AboutMember) + "</h2>\n<p class=\"about\">" + Escape(personal.about) + "</p>\n";
  }
  out += "</div>\n</article>\n";

  // The last results: the cycle under way, the last tournament game and the
  // member's best entries in the club members' World Top Ten.
  out += "<section>\n<h2>" + w.E(Word::LastResults) + "</h2>\n<table class=\"card\">\n<tbody>\n";
  out += Row(w, Word::LastCycle,
             Number(cycle[0]) + " " + w.E(Word::Games) + " · " + Number(cycle[1]) + " " + w.E(Word::Wins) + " · " +
                 Number(cycle[2]) + " " + w.E(Word::Losses) + " · " + Number(cycle[3]) + " " + w.E(Word::Draws) +
                 " · " + w.E(Word::Score) + " " + Number(cycle[4]));
  QSqlQuery* tour = r.db.Run("SELECT rating, sessions, last_game_on FROM tour_players WHERE gid = ? AND nick_key = ?",
                             {kTournamentList, key});
  if (!tour) return Failed();
  // A member need not play in the tournament: without a row these lines are simply missing, and
  // only a failed query fails the page.
  if (tour->next()) {
    const double tourRating = tour->value(0).toDouble();
    const long long sessions = tour->value(1).toLongLong();
    const std::string last = S(tour->value(2));
    tour->finish();
    // Worked out as TourReadPlace does it, from the same rating counts, so the page and the
    // program give a player the same place.
    const auto tourAbove = r.ratings.CountAbove(kTournamentList, tourRating);
    if (!tourAbove) return Failed();
    out += Row(w, Word::TournamentRating, RatingText(tourRating));
    out += Row(w, Word::TournamentPlace, Number(*tourAbove + 1));
    out += Row(w, Word::Sessions, Number(sessions));
    if (!last.empty() && last != "00.00.0000") out += Row(w, Word::LastGame, Escape(last));
  }
  out += "</tbody>\n</table>\n";
  // Records are found by nick and city, not by a member's id, so entries stored with a city other
  // than the member's present one do not appear.
  QSqlQuery* entries = r.db.Run(
      "SELECT score FROM records WHERE gid = ? AND nick = ? AND city = ? ORDER BY score_group DESC, order_in_group"
      " LIMIT 5",
      {kClubMembersList, Q(nick), Q(city)});
  if (!entries) return Failed();
  std::string scores;
  while (entries->next()) scores += "<li>" + w.E(Word::Score) + " " + S(entries->value(0)) + "</li>";
  // The heading is written only when there are scores, so a member without entries gets no empty
  // list.
  if (!scores.empty()) {
    out += "<h3>" + w.E(Word::WorldEntries) + "</h3>\n<ul class=\"scores\">" + scores + "</ul>\n";
  }
  out += "</section>\n";
  return Html(200, out + w.End());
}

Page Photo(Resources& r, const WebAsk& ask) {
  QSqlQuery* q = r.db.Run("SELECT data FROM photos WHERE nick_key = ?", {Q(ask.nick).toLower()});
  if (!q) return Failed();
  if (!q->next()) return Page{404, "text/plain; charset=utf-8", "No photo.\n"};
  const QByteArray data = q->value(0).toByteArray();
  // The length is passed explicitly because a JPEG contains zero bytes; building the string from
  // the pointer alone would cut the picture at the first one.
  return Page{200, "image/jpeg", std::string(data.constData(), static_cast<std::size_t>(data.size()))};
}

}  // namespace

// Chooses the page by the kind of address that was asked for. The language is passed in already
// decided, while ask.language only tells whether the address named one, which is what makes the
// Writer's links keep it.
Page RenderPage(Resources& r, const WebAsk& ask, Language language, const Site& site, std::int64_t nowMs) {
  const Writer w(language, ask.language.has_value(), site);
  switch (ask.page) {
    case WebAsk::Page::Home:
      return Home(r, w, nowMs);
    case WebAsk::Page::Top:
      return Top(r, w);
    case WebAsk::Page::World:
      return World(r, w);
    case WebAsk::Page::Tournament:
      return Tournament(r, w, nowMs);
    case WebAsk::Page::Player:
      return Player(r, w, ask);
    case WebAsk::Page::Photo:
      return Photo(r, ask);
    default:
      break;
  }
  // Reached for any kind of page without a case above. No path is known here, so the language
  // links lead to the home page address.
  return NotFoundPage(ask, language, site, "/");
}

// Needs no Resources, so this page can be answered even when the database cannot.
Page NotFoundPage(const WebAsk& ask, Language language, const Site& site, std::string_view path) {
  const Writer w(language, ask.language.has_value(), site);
  // The switch leads back to the same missing address, so it stays bounded
  // and escaped like any text from outside.
  std::string out = w.Start(w.W(Word::NotFoundTitle), path.substr(0, 200));
  out += "<h1>" + w.E(Word::NotFoundTitle) + "</h1>\n<p>" + w.E(Word::NotFoundText) + "</p>\n<p><a href=\"" +
         w.Href("/") + "\">" + w.E(Word::BackHome) + "</a></p>\n";
  return Html(404, out + w.End());
}

// The class names must match those written by the Writer and the page functions: number, scroll,
// country and card, for example, are used in their markup. The text ends at the first closing
// bracket followed by css and a quote, so that sequence must not occur in the rules. Captions are
// clipped to one pixel and not removed, which keeps them available to screen readers.
std::string StyleSheet() {
  // The program's own colours: the green gradient of its screens, navy text
  // and its blue buttons; one column on a phone.
  return R"css(:root { --green: #008000; --leaf: #00c800; --navy: #000080; --blue: #0080ff; --pale: #e1ffe1; }
* { box-sizing: border-box; }
html { background: linear-gradient(#008000, #ffffff 420px) no-repeat, #ffffff; }
body { margin: 0 auto; max-width: 980px; padding: 0 16px 24px; color: var(--navy);
  font: 16px/1.45 "DejaVu Sans", "Noto Sans", Arial, sans-serif; }
header { display: flex; flex-wrap: wrap; align-items: center; gap: 8px 20px; padding: 14px 0; }
.brand { color: #ffffff; font-weight: bold; font-size: 1.3em; text-decoration: none; margin-right: auto; }
nav a { color: #ffffff; text-decoration: none; padding: 4px 10px; border-radius: 14px; white-space: nowrap;
  display: inline-block; }
nav a:hover, nav a:focus { background: var(--blue); }
nav a[aria-current] { background: var(--navy); }
.languages a { font-size: 0.9em; }
main { background: #ffffff; border-radius: 10px; padding: 18px 22px; box-shadow: 0 2px 10px rgba(0, 0, 64, 0.25); }
h1 { margin-top: 0; color: var(--green); }
h2 { color: var(--navy); border-bottom: 2px solid var(--leaf); padding-bottom: 2px; }
a { color: var(--blue); }
code { background: var(--pale); padding: 1px 5px; border-radius: 4px; overflow-wrap: anywhere; }
.lead { font-size: 1.1em; }
.figures { display: flex; gap: 14px; padding: 0; list-style: none; flex-wrap: wrap; }
.figures li { flex: 1 1 160px; background: var(--pale); border-radius: 8px; padding: 10px 14px; }
.figure { display: block; font-size: 1.8em; font-weight: bold; color: var(--green); }
.scroll { overflow-x: auto; }
table { border-collapse: collapse; width: 100%; margin: 8px 0 16px; }
caption { position: absolute; width: 1px; height: 1px; overflow: hidden; clip-path: inset(50%); white-space: nowrap; }
th, td { text-align: left; padding: 6px 10px; border-bottom: 1px solid #c8d8c8; }
thead th { background: var(--green); color: #ffffff; }
tbody tr:nth-child(even) { background: #f2fbf2; }
td.number { text-align: right; font-variant-numeric: tabular-nums; }
.flag { vertical-align: middle; }
.member { display: flex; gap: 24px; align-items: flex-start; }
.portrait img { border-radius: 8px; border: 3px solid var(--leaf); max-width: 100%; height: auto; }
.facts { flex: 1; }
.card th { width: 45%; }
.about { white-space: pre-wrap; overflow-wrap: anywhere; }
footer { color: #406040; font-size: 0.9em; padding-top: 12px; }
@media (max-width: 600px) {
  body { padding: 0 8px 16px; }
  header { flex-direction: column; align-items: flex-start; }
  main { padding: 12px; }
  .member { flex-direction: column; }
  th, td { padding: 5px 5px; }
  table { font-size: 0.92em; }
  /* On a phone a flag names the country (its alt text for screen readers). */
  td .country { display: none; }
  .card td .country { display: inline; }
}
)css";
}

// The photos stay closed to crawlers although Allow covers the whole site: the longer matching
// path wins, and for a crawler that takes the first match the Disallow line comes first.
std::string RobotsText() { return "User-agent: *\nDisallow: /photo/\nAllow: /\n"; }

}  // namespace quarnel::server::web
