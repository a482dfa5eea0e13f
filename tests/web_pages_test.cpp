// SPDX-License-Identifier: GPL-3.0-or-later
// The club's web pages: the reading of a request and the escaping on their
// own, then the pages served by a real service on a port of its own, over
// a socket, with hostile members seeded in its database.
#include <gtest/gtest.h>
#include <zlib.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QImage>
#include <QRegularExpression>
#include <QTcpSocket>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "server/database.h"
#include "server/handlers.h"
#include "server/http_server.h"
#include "server/request.h"
#include "server/web_request.h"
#include "server/web_server.h"
#include "server/web_words.h"
#include "temp_dir.h"

namespace quarnel {
namespace {

// Checks the club's web pages in two layers. The first tests call the functions of server::web
// directly with tables of inputs. The later ones use a fixture that builds database, handlers,
// program port and web port in one process and asks for pages over a local socket. They change the
// club through Form, Sql or the fake clock m_now, then compare what Get brings back. The sockets
// need Qt's event loop, so the application object made here has to exist before the first test
// runs.
class CoreEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // QCoreApplication takes argc by reference and keeps argv, and both must stay valid as long as
    // it lives. Statics outlast this call; plain locals would not.
    static int argc = 1;
    static char name[] = "web_pages_tests";
    static char* argv[] = {name, nullptr};
    m_app = std::make_unique<QCoreApplication>(argc, argv);
  }
  void TearDown() override { m_app.reset(); }

 private:
  std::unique_ptr<QCoreApplication> m_app;
};
// Initialised before main, so the environment is registered by the time the tests run. googletest
// takes ownership of the object, so nothing here deletes it.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new CoreEnvironment);

using server::web::WebAsk;

// ---- Reading a request --------------------------------------------------------

TEST(WebRequest, TargetsNameTheirPages) {
  struct Case {
    const char* target;
    WebAsk::Page page;
    const char* nick;
  };
  // A refused target must leave the nick empty as well as name NotFound. A plus sign stays a plus,
  // unlike in a form body. %C3%28 fails because C3 needs a continuation byte after it, and
  // %ED%A0%80 because it encodes a surrogate, which UTF-8 does not allow.
  const Case cases[] = {
      {"/", WebAsk::Page::Home, ""},
      {"/?lang=de", WebAsk::Page::Home, ""},
      {"/top", WebAsk::Page::Top, ""},
      {"/world?x=1&lang=fr", WebAsk::Page::World, ""},
      {"/tournament", WebAsk::Page::Tournament, ""},
      {"/player/Ann", WebAsk::Page::Player, "Ann"},
      {"/player/%3Cscript%3E", WebAsk::Page::Player, "<script>"},
      {"/player/A+B", WebAsk::Page::Player, "A+B"},
      {"/player/%D0%98%D0%B2%D0%B0%D0%BD", WebAsk::Page::Player, "Иван"},
      {"/photo/Ann.jpg", WebAsk::Page::Photo, "Ann"},
      {"/flag/1-016.png", WebAsk::Page::Flag, ""},
      {"/style.css", WebAsk::Page::Style, ""},
      {"/robots.txt", WebAsk::Page::Robots, ""},
      {"/silhouette.png", WebAsk::Page::Silhouette, ""},
      {"/silhouette-woman.png", WebAsk::Page::SilhouetteWoman, ""},
      // An escaped slash belongs to the nick; what a page must not take: a
      // control character, broken UTF-8, broken escapes, a nick too long,
      // codes that name no country, paths below pages and anything not ours.
      {"/player/a%2Fb", WebAsk::Page::Player, "a/b"},
      {"/player/a%0Ab", WebAsk::Page::NotFound, ""},
      {"/player/%C3%28", WebAsk::Page::NotFound, ""},
      {"/player/%ED%A0%80", WebAsk::Page::NotFound, ""},
      {"/player/%4", WebAsk::Page::NotFound, ""},
      {"/player/%zz", WebAsk::Page::NotFound, ""},
      {"/player/", WebAsk::Page::NotFound, ""},
      {"/player/a/b", WebAsk::Page::NotFound, ""},
      {"/flag/7-001.png", WebAsk::Page::NotFound, ""},
      {"/flag/1-999.png", WebAsk::Page::NotFound, ""},
      {"/flag/../../etc/passwd", WebAsk::Page::NotFound, ""},
      {"/photo/.jpg", WebAsk::Page::NotFound, ""},
      {"/top/", WebAsk::Page::NotFound, ""},
      {"/account", WebAsk::Page::NotFound, ""},
      {"top", WebAsk::Page::NotFound, ""},
      {"", WebAsk::Page::NotFound, ""},
  };
  for (const Case& c : cases) {
    const WebAsk ask = server::web::ParseWebTarget(c.target);
    EXPECT_EQ(ask.page, c.page) << c.target;
    EXPECT_EQ(ask.nick, c.nick) << c.target;
  }
  // The limit lies between these two: 64 letters are still a player, 65 are not found.
  EXPECT_EQ(server::web::ParseWebTarget("/player/" + std::string(65, 'a')).page, WebAsk::Page::NotFound);
  EXPECT_EQ(server::web::ParseWebTarget("/player/" + std::string(64, 'a')).page, WebAsk::Page::Player);
  // The path alone would be the home page, but the target is 5007 characters long with its query,
  // and that is enough to refuse it.
  EXPECT_EQ(server::web::ParseWebTarget("/?lang=" + std::string(5000, 'a')).page, WebAsk::Page::NotFound);
  EXPECT_EQ(server::web::ParseWebTarget("/flag/1-016.png").country, "1-016");
}

TEST(WebRequest, LanguageComesFromTheAddressThenTheBrowser) {
  using server::web::Language;
  struct Case {
    const char* target;
    const char* acceptLanguage;
    Language expected;
  };
  // The highest weight wins, not the first place: de at 0.7 beats fr-CA at 0.2, which is named
  // before it. A language the pages lack (ja) is passed over, q=0 rules a language out, and a
  // weight above 1 makes its entry count for nothing. An unknown lang in the address falls back to
  // the header, and English is what remains when nothing fits.
  const Case cases[] = {
      {"/", "", Language::English},
      {"/", "de-DE,de;q=0.9,en;q=0.8", Language::German},
      {"/", "ja, ru;q=0.5, fr;q=0.4", Language::Russian},
      {"/", "fr-CA;q=0.2, de;q=0.7", Language::German},
      {"/", "ru;q=0, fr;q=0.1", Language::French},
      {"/", "ru;q=2", Language::English},
      {"/", "RU", Language::Russian},
      {"/", "*", Language::English},
      {"/?lang=fr", "de", Language::French},
      {"/?lang=RU", "", Language::Russian},
      {"/?lang=xx", "de", Language::German},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(server::web::ChooseLanguage(server::web::ParseWebTarget(c.target), c.acceptLanguage), c.expected)
        << c.target << " / " << c.acceptLanguage;
  }
}

TEST(WebRequest, EncodingsTagsAndDates) {
  EXPECT_TRUE(server::web::AcceptsGzip("gzip, deflate, br"));
  EXPECT_TRUE(server::web::AcceptsGzip("br;q=1.0, GZIP;q=0.5"));
  // A weight of zero is a refusal, so finding the word gzip in the header is not enough.
  EXPECT_FALSE(server::web::AcceptsGzip("gzip;q=0"));
  EXPECT_FALSE(server::web::AcceptsGzip("identity"));
  EXPECT_FALSE(server::web::AcceptsGzip(""));

  // The tag depends on the content and on the encoding, so the plain and the compressed form of
  // one page do not pass for each other.
  const std::string tag = server::web::EntityTag("page", "gz");
  EXPECT_NE(tag, server::web::EntityTag("page", ""));
  EXPECT_NE(tag, server::web::EntityTag("page!", "gz"));
  EXPECT_TRUE(server::web::MatchesEntityTag(tag, tag));
  // If-None-Match may list several tags and mark them weak with W/. The comparison looks past that
  // mark.
  EXPECT_TRUE(server::web::MatchesEntityTag("\"other\", W/" + tag, tag));
  EXPECT_TRUE(server::web::MatchesEntityTag("*", tag));
  EXPECT_FALSE(server::web::MatchesEntityTag("\"other\"", tag));
  EXPECT_FALSE(server::web::MatchesEntityTag("", tag));

  EXPECT_EQ(server::web::HttpDate(784111777), "Sun, 06 Nov 1994 08:49:37 GMT");
  // A leap day in a century year: 2000 divides by 400, so 29 February exists. 11016 days of 86400
  // seconds make 951782400.
  EXPECT_EQ(server::web::HttpDate(951782400), "Tue, 29 Feb 2000 00:00:00 GMT");
  EXPECT_EQ(server::web::ParseHttpDate("Sun, 06 Nov 1994 08:49:37 GMT"), 784111777);
  // Just the fixed-length form is read. The older form with the full weekday name, or a misspelt
  // month, gives no date at all instead of a guess.
  EXPECT_EQ(server::web::ParseHttpDate("Sunday, 06-Nov-94 08:49:37 GMT"), std::nullopt);
  EXPECT_EQ(server::web::ParseHttpDate("Sun, 06 Now 1994 08:49:37 GMT"), std::nullopt);
  // Round trips from the first second of 1970 to the last second of 2099.
  for (std::int64_t t : {0LL, 1LL, 1700000000LL, 4102444799LL}) {
    EXPECT_EQ(server::web::ParseHttpDate(server::web::HttpDate(t)), t);
  }
}

TEST(WebRequest, EscapingLeavesNothingThatCanOpenATag) {
  // std::string rather than const char*, so that a row can hold a zero byte. The row with a\0b
  // gives its length of 3 for the same reason.
  struct Case {
    std::string in, out;
  };
  // The ampersand is escaped too, so text that already reads &lt; is shown as typed. Control
  // characters and broken bytes become U+FFFD, the bytes EF BF BD. C0 BC is an overlong spelling
  // of the < sign: it must not decode to one, and each of its two bytes is replaced. The expected
  // text for a\0b is split in two literals because the hex escape would otherwise swallow the
  // letter b.
  const Case cases[] = {
      {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"\"><img src=x onerror=alert(2)>", "&quot;&gt;&lt;img src=x onerror=alert(2)&gt;"},
      {"a' onmouseover='b", "a&#39; onmouseover=&#39;b"},
      {"Tom & Jerry", "Tom &amp; Jerry"},
      {"&lt;", "&amp;lt;"},
      {"Иван", "Иван"},
      {std::string("a\0b", 3),
       "a\xEF\xBF\xBD"
       "b"},
      {"bell\x07", "bell\xEF\xBF\xBD"},
      {"broken \xC3", "broken \xEF\xBF\xBD"},
      {"overlong \xC0\xBC", "overlong \xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) EXPECT_EQ(server::web::Escape(c.in), c.out) << c.in;
  // A space becomes %20 and not a plus, which ParseWebTarget would leave as a plus. The slash is
  // escaped so that the text stays one path segment.
  EXPECT_EQ(server::web::EncodeUrlPart("a b/<c>?"), "a%20b%2F%3Cc%3E%3F");
}

TEST(WebWords, EveryLanguageHasItsOwnWords) {
  using server::web::Language;
  using server::web::Word;
  // A set drops duplicates, so a title left in another language would make it smaller than the
  // number of languages.
  std::set<std::string> names;
  for (int k = 0; k < server::web::kLanguages; ++k) {
    names.insert(std::string(server::web::Text(Word::NotFoundTitle, static_cast<Language>(k))));
  }
  EXPECT_EQ(names.size(), 4u);
  EXPECT_EQ(server::web::Text(Word::Members, Language::German), "Mitglieder");
}

// ---- The pages over a socket --------------------------------------------------

struct Answer {
  // Stays 0 when no answer came, so a comparison with a real status fails.
  int status = 0;
  std::map<std::string, std::string> headers;  // lower-case names
  std::string body;
  // Set once the headers and the announced body have arrived. It stays false after a failed
  // connection or a timeout, so tests check it before they trust the body.
  bool complete = false;
  // A missing header and an empty one look the same to the caller. Names must be asked for in
  // lower case.
  std::string Header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
  }
};

// Returns an empty string for anything but a whole gzip stream, so a truncated body cannot pass as
// a shorter page.
std::string Gunzip(const std::string& data) {
  z_stream z{};
  // 15 is the largest window, and adding 16 tells zlib to expect a gzip header and trailer instead
  // of its own format.
  if (inflateInit2(&z, 15 + 16) != Z_OK) return {};
  std::string out;
  char buffer[16384];
  // next_in may be declared without const, depending on how zlib is configured. inflate does not
  // write to its input, so the cast is harmless.
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  int result = Z_OK;
  // Runs until the stream ends or fails. Input that stops too early ends the loop as well, since
  // inflate reports an error once it can make no progress.
  while (result == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    result = inflate(&z, Z_NO_FLUSH);
    // avail_out counts the room left over: with 16000 of the 16384 bytes free, 384 were written.
    out.append(buffer, sizeof buffer - z.avail_out);
  }
  inflateEnd(&z);
  return result == Z_STREAM_END ? out : std::string();
}

class WebPagesTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(0); }

  // Can be called again within a test to change the rate limit. The old objects go in the reverse
  // of the order they are built in, because each later one was given references or parts of an
  // earlier one. The new database opens the same file.
  void Start(int rateLimit) {
    m_web.reset();
    m_server.reset();
    m_handlers.reset();
    m_db.reset();
    server::DatabaseTarget target;
    target.file = QString::fromStdString(m_dir.File("club.db"));
    m_db = std::make_unique<server::Database>(target, QStringLiteral("web-pages-test"));
    ASSERT_TRUE(m_db->ok()) << m_db->error().toStdString();
    m_handlers = std::make_unique<server::ClubHandlers>(*m_db);
    // Handlers and web server read the same m_now, in milliseconds, so moving that one field moves
    // time for both.
    m_handlers->clock = [this] { return m_now; };
    m_server = std::make_unique<server::ClubHttpServer>(*m_handlers, rateLimit, false, QString());
    QString error;
    // Port 0 lets the system pick a free one. Port() tells which, and the web server below needs
    // that number, so this server has to listen first.
    ASSERT_TRUE(m_server->Listen(QHostAddress::LocalHost, 0, std::nullopt, &error)) << error.toStdString();
    // Built on the first server's backing and limiter, so both ports share the database and the
    // rate limit. The first server must outlive it.
    m_web = std::make_unique<server::ClubWebServer>(m_server->Backing(), m_server->Limiter(), false,
                                                    server::web::Site{}, m_server->Port(), false);
    m_web->clock = [this] { return m_now; };
    // Each request reads the database, so a change shows at once (the
    // pages' memory of a second has a test of its own).
    m_web->SetFreshness(0);
    ASSERT_TRUE(m_web->Listen(QHostAddress::LocalHost, 0, std::nullopt, server::ConnectionLimits{}, &error))
        << error.toStdString();
  }

  void TearDown() override {
    m_web.reset();
    m_server.reset();
    m_handlers.reset();
    m_db.reset();
  }

  // Calls the handlers directly, without a socket, so seeding the club sends nothing through the
  // HTTP servers.
  std::string Form(server::Endpoint endpoint, const std::string& body) { return m_handlers->Form(endpoint, body).body; }

  // Returns void because ASSERT needs it. A failure leaves this function but not the test that
  // called it.
  void Sql(const char* sql, std::initializer_list<QVariant> values) {
    ASSERT_NE(m_db->Run(sql, values), nullptr) << sql;
    m_db->FinishAll();
  }

  // Members registered through the club's own form, then given the nicks,
  // cities and words an older service or a careless import might hold.
  void SeedHostileClub() {
    // Both of Eve's reports carry this key. The privacy check searches for ten K in a row, so a
    // shortened key on a page would be found too.
    const std::string kKey(30, 'K');
    for (const char* nick : {"Ann", "Boris", "Chloe"}) {
      ASSERT_EQ(Form(server::Endpoint::Account,
                     std::string("nick=") + nick +
                         "&pw=secret12&city=Omsk&country1=Russia&country2=1-001&sex=W&email=" + nick +
                         "@private.example&dater=01.02.2024&R01=x&R02=x&R03=x&R04=0&R05=0&R06=0"),
                "ok");
    }
    // Written past the form, straight into the table. The new nick is all lower case, so its key
    // can be the same text; compare the key chloe in the photo row below.
    Sql("UPDATE members SET nick = ?, nick_key = ?, city = ? WHERE nick = 'Boris'",
        {QStringLiteral("<script>alert(1)</script>"), QStringLiteral("<script>alert(1)</script>"),
         QStringLiteral("\"><img src=x onerror=alert(2)>")});
    // The fields are parted by ~. The first two are shown joined by a space, as Ann<b> Lee, while
    // the telephone and the e-mail further on must not appear.
    Sql("UPDATE members SET info = ?, rating = 1234 WHERE nick = 'Ann'",
        {QStringLiteral(
            "Ann<b>~Lee~<iframe src=//evil.example>~+7 999 555 0101~ann.hidden@mail.example~#~#~#~#~#~#~#~#~#")});
    ASSERT_EQ(Form(server::Endpoint::Records,
                   "gid=323&nick=Ann&city=Omsk&country=Russia&score=7&R7=W&R8=4.0&R9=%23&R10=%23*"),
              "$1#");
    ASSERT_EQ(
        Form(server::Endpoint::Records, "gid=23&nick=Dave&city=Omsk&country=1-016&score=5&R7=M&R8=4.0&R9=%23&R10=%23*"),
        "$1#");
    // Dave exists in the records alone, so this puts markup into a row that belongs to no
    // registered member.
    Sql("UPDATE records SET nick = ? WHERE nick = 'Dave'", {QStringLiteral("<svg onload=alert(4)>")});
    // The e-mail here and the address and key in the next report are values the privacy check
    // looks for on the pages.
    ASSERT_EQ(Form(server::Endpoint::Stats,
                   "pid=23&nick=Eve&country=1-016&city=Berlin&sex=W&email=eve@hidden.example&"
                   "keyx=" +
                       kKey +
                       "&date1=01.02.2024&rating=1000&sessions=0&date2=00.00.0000&"
                       "R13=0&R14=0&R15=%23*"),
              "$ ok#");
    ASSERT_EQ(Form(server::Endpoint::Stats,
                   "vid=23&nick=Eve&rating=1000&ip=203.0.113.77&port=5000&keyx=" + kKey + "&R1=0&R2=0&R3=%23*"),
              "$ ok#");
    // Chloe has a photo of her own; the others have the silhouette.
    QImage photo(200, 250, QImage::Format_RGB32);
    photo.fill(Qt::darkGreen);
    // The buffer writes into this array, so it must outlive the buffer. There is no file name to
    // tell the format, hence the explicit JPEG.
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(photo.save(&buffer, "JPEG"));
    Sql("INSERT INTO photos (nick_key, data) VALUES ('chloe', ?)", {jpeg});
    // Done last, because the two reports above had to use the plain nick Eve for both tables.
    Sql("UPDATE tour_players SET nick = ? WHERE nick = 'Eve'", {QStringLiteral("Eve<u>")});
    Sql("UPDATE tour_tables SET nick = ? WHERE nick = 'Eve'", {QStringLiteral("Eve<u>")});
  }

  // One request on a connection of its own, its answer read whole.
  Answer Ask(const std::string& method, const std::string& target, const std::string& headers = "") {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_web->Port());
    Answer answer;
    if (!socket.waitForConnected(3000)) return answer;
    // The host name is not the one connected to, so a test can see that the invite link takes its
    // host from this header. Each extra header must bring its own line end; the last one here
    // closes the header block.
    socket.write(QByteArray::fromStdString(method + " " + target + " HTTP/1.1\r\nHost: club.test:" +
                                           std::to_string(m_web->Port()) + "\r\n" + headers + "\r\n"));
    QByteArray bytes;
    QElapsedTimer timer;
    timer.start();
    // Ten seconds at most. After that the answer goes back with complete still false.
    while (timer.elapsed() < 10000) {
      // Lets Qt deliver the socket's data. Without it readAll would find nothing and the loop
      // would run to its limit.
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      bytes += socket.readAll();
      const qsizetype end = bytes.indexOf("\r\n\r\n");
      if (end < 0) continue;
      const QList<QByteArray> lines = bytes.left(end).split('\n');
      // value() gives an empty entry when a part is missing, so a malformed status line yields 0
      // instead of reading out of range.
      answer.status = lines.value(0).split(' ').value(1).toInt();
      // The headers are parsed anew on each pass while the body is still coming in.
      answer.headers.clear();
      for (qsizetype k = 1; k < lines.size(); ++k) {
        // The first colon parts name and value, so a date such as 08:49:37 keeps its own colons.
        // trimmed() removes the carriage return that splitting at the line feed leaves behind.
        const qsizetype colon = lines[k].indexOf(':');
        if (colon > 0) {
          answer.headers[lines[k].left(colon).trimmed().toLower().toStdString()] =
              lines[k].mid(colon + 1).trimmed().toStdString();
        }
      }
      const qsizetype length = QByteArray::fromStdString(answer.Header("content-length")).toLongLong();
      // These answers may name a length but carry no body. Waiting for one would use up the whole
      // time limit.
      const bool bodyless = method == "HEAD" || answer.status == 304;
      // The 4 is the blank line that ends the headers. With end at 200 and a length of 50, the
      // answer is whole at 254 bytes. A missing length counts as 0.
      if (bodyless || bytes.size() - end - 4 >= length) {
        answer.body = bytes.mid(end + 4).toStdString();
        answer.complete = true;
        break;
      }
    }
    return answer;
  }

  Answer Get(const std::string& target, const std::string& headers = "") { return Ask("GET", target, headers); }

  // Declared first and so destroyed last, after the objects that use the database file in it.
  testing::TempDir m_dir;
  // Milliseconds since 1970, here 14 November 2023, 22:13:20 UTC. A fixed start keeps pages and
  // dates the same on each run.
  std::int64_t m_now = 1'700'000'000'000;
  std::unique_ptr<server::Database> m_db;
  std::unique_ptr<server::ClubHandlers> m_handlers;
  std::unique_ptr<server::ClubHttpServer> m_server;
  std::unique_ptr<server::ClubWebServer> m_web;
};

// The last two need SeedHostileClub first, as they are pages of members it creates. The last one
// is the renamed Boris.
const char* const kPages[] = {"/",           "/top",        "/world",
                              "/tournament", "/player/Ann", "/player/%3Cscript%3Ealert(1)%3C%2Fscript%3E"};

TEST_F(WebPagesTest, WhatMembersWroteIsShownAsTextOnEveryPage) {
  SeedHostileClub();
  std::string all;
  for (const char* page : kPages) {
    const Answer a = Get(page);
    ASSERT_TRUE(a.complete) << page;
    EXPECT_EQ(a.status, 200) << page;
    // Gathered because a given text need not be on every page. The checks below ask whether it
    // appears somewhere, or nowhere.
    all += a.body;
    // Nothing a member wrote opens a tag: the only tags are our own.
    for (const char* raw : {"<script", "<img src=x", "<svg", "<iframe", "<b>", "<u>", "onerror=alert(2)>"}) {
      EXPECT_EQ(a.body.find(raw), std::string::npos) << page << " holds " << raw;
    }
  }
  for (const char* shown :
       {"&lt;script&gt;alert(1)&lt;/script&gt;", "&quot;&gt;&lt;img src=x onerror=alert(2)&gt;",
        "&lt;svg onload=alert(4)&gt;", "Eve&lt;u&gt;", "Ann&lt;b&gt; Lee", "&lt;iframe src=//evil.example&gt;"}) {
    EXPECT_NE(all.find(shown), std::string::npos) << "missing " << shown;
  }
  // What stays private: e-mails, the table's address, the telephone, keys
  // and password hashes.
  for (const char* secret :
       {"private.example", "hidden.example", "ann.hidden", "203.0.113.77", "555 0101", "KKKKKKKKKK", "$argon2"}) {
    EXPECT_EQ(all.find(secret), std::string::npos) << "shows " << secret;
  }
  // The hostile member's page is found by its escaped link.
  EXPECT_NE(Get("/top").body.find("/player/%3Cscript%3Ealert%281%29%3C%2Fscript%3E"), std::string::npos);
  // The open table with its invite link, on the program's port.
  EXPECT_NE(all.find("quarnel+http://club.test:" + std::to_string(m_server->Port()) + "/table/Eve%3Cu%3E"),
            std::string::npos);
}

// The home page counts the games the program's copies reported today: a
// game against the computer and a network game each count, a report of
// neither does not, and the count starts again the next day (UTC).
TEST_F(WebPagesTest, TheHomePageCountsTodaysGames) {
  const auto report = [this](int computer, int network) {
    std::string form = "gid=23";
    for (int k = 1; k <= 12; ++k) {
      // Of the twelve counters just R1, a game against the computer, and R7, a network game, can
      // be other than zero.
      const int value = k == 1 ? computer : k == 7 ? network : 0;
      form += "&R" + std::to_string(k) + "=" + std::to_string(value);
    }
    ASSERT_EQ(Form(server::Endpoint::Stats, form), "$ ok#");
  };
  const auto today = [this] {
    const Answer home = Get("/");
    EXPECT_EQ(home.status, 200);
    static const QRegularExpression figure(QStringLiteral("<span class=\"figure\">([0-9,]+)</span> Games today"));
    const auto match = figure.match(QString::fromStdString(home.body));
    // The word none tells a page without the figure from a page that counts 0.
    return match.hasMatch() ? match.captured(1).toStdString() : std::string("none");
  };
  EXPECT_EQ(today(), "0");
  // Just before midnight UTC: yesterday's games are not today's.
  m_now = (m_now / 86'400'000 + 1) * 86'400'000 - 1;
  report(1, 0);
  // One millisecond on is a new day. Of the three reports that follow, the first two count and the
  // one with only zeros does not.
  m_now += 1;
  report(1, 0);
  report(0, 1);
  report(0, 0);
  EXPECT_EQ(today(), "2");
  m_now += 86'400'000;
  EXPECT_EQ(today(), "0");
  report(1, 0);
  EXPECT_EQ(today(), "1");
}

TEST_F(WebPagesTest, EveryAnswerForbidsOutsideContentAndSetsNoCookie) {
  SeedHostileClub();
  std::vector<std::string> targets(std::begin(kPages), std::end(kPages));
  // Adds answers that are not member pages, among them two not-found ones, since an error page
  // must carry the same headers.
  targets.insert(targets.end(), {"/style.css", "/robots.txt", "/nowhere/%3Cscript%3E", "/player/Nobody"});
  for (const std::string& target : targets) {
    const Answer a = Get(target);
    ASSERT_TRUE(a.complete) << target;
    EXPECT_NE(a.Header("content-security-policy").find("default-src 'none'"), std::string::npos) << target;
    EXPECT_EQ(a.Header("x-content-type-options"), "nosniff") << target;
    EXPECT_TRUE(a.Header("set-cookie").empty()) << target;
    EXPECT_EQ(a.body.find("<form"), std::string::npos) << target;
    EXPECT_EQ(a.body.find("<script"), std::string::npos) << target;
  }
  const Answer missing = Get("/nowhere/%3Cscript%3E");
  EXPECT_EQ(missing.status, 404);
  EXPECT_NE(missing.body.find("Page not found"), std::string::npos);
  EXPECT_EQ(Get("/player/Nobody").status, 404);
}

TEST_F(WebPagesTest, OnlyGetAndHeadAreAnswered) {
  for (const char* method : {"POST", "PUT", "DELETE", "OPTIONS", "PATCH"}) {
    // The zero length tells the server that no body follows, so it has nothing to wait for.
    const Answer a = Ask(method, "/top", "Content-Length: 0\r\n");
    ASSERT_TRUE(a.complete) << method;
    EXPECT_EQ(a.status, 405) << method;
    EXPECT_EQ(a.Header("allow"), "GET, HEAD") << method;
  }
  const Answer get = Get("/top");
  const Answer head = Ask("HEAD", "/top");
  ASSERT_TRUE(head.complete);
  EXPECT_EQ(head.status, 200);
  EXPECT_TRUE(head.body.empty());
  // HEAD must announce the size GET would send, although its own body is empty. Nothing changes
  // between the two requests, so they describe the same page.
  EXPECT_EQ(head.Header("content-length"), std::to_string(get.body.size()));
  EXPECT_EQ(head.Header("etag"), get.Header("etag"));
}

TEST_F(WebPagesTest, ABrowserThatHoldsThePageGets304UntilItChanges) {
  SeedHostileClub();
  const Answer first = Get("/top");
  ASSERT_EQ(first.status, 200);
  const std::string tag = first.Header("etag"), modified = first.Header("last-modified");
  ASSERT_FALSE(tag.empty());
  ASSERT_FALSE(modified.empty());
  EXPECT_NE(first.Header("cache-control").find("max-age=5"), std::string::npos);

  const Answer again = Get("/top", "If-None-Match: " + tag + "\r\n");
  EXPECT_EQ(again.status, 304);
  EXPECT_TRUE(again.body.empty());
  EXPECT_EQ(again.Header("etag"), tag);
  // HTTP dates hold whole seconds. The step of a minute puts the new member below clearly after
  // the date the browser holds, so the last request can be told of the change.
  m_now += 60'000;
  const Answer byDate = Get("/top", "If-Modified-Since: " + modified + "\r\n");
  EXPECT_EQ(byDate.status, 304);
  EXPECT_EQ(Get("/top", "If-None-Match: \"stale\"\r\n").status, 200);

  // A new member changes the list: the old copy is no longer good.
  ASSERT_EQ(Form(server::Endpoint::Account,
                 "nick=Zed&pw=secret12&city=Omsk&country1=Russia&country2=1-001&sex=M&email=z@x.example&"
                 "dater=01.02.2024&R01=x&R02=x&R03=x&R04=0&R05=0&R06=0"),
            "ok");
  const Answer changed = Get("/top", "If-None-Match: " + tag + "\r\n");
  EXPECT_EQ(changed.status, 200);
  EXPECT_NE(changed.Header("etag"), tag);
  EXPECT_NE(changed.body.find("Zed"), std::string::npos);
  EXPECT_EQ(Get("/top", "If-Modified-Since: " + modified + "\r\n").status, 200);
}

TEST_F(WebPagesTest, APageWrittenAMomentAgoIsAnsweredFromMemory) {
  SeedHostileClub();
  // One hour, in milliseconds, in place of the 0 that Start sets.
  m_web->SetFreshness(3'600'000);
  const Answer first = Get("/top");
  // Asked for before the new member joins, so that both encodings are remembered in their old
  // state.
  const Answer zipped = Get("/top", "Accept-Encoding: gzip\r\n");
  ASSERT_EQ(first.status, 200);
  ASSERT_EQ(Form(server::Endpoint::Account,
                 "nick=Zed&pw=secret12&city=Omsk&country1=Russia&country2=1-001&sex=M&email=z@x.example&"
                 "dater=01.02.2024&R01=x&R02=x&R03=x&R04=0&R05=0&R06=0"),
            "ok");
  // Within its freshness the page is the one written before, in each
  // encoding, and a browser holding it still gets 304.
  const Answer again = Get("/top");
  EXPECT_EQ(again.body, first.body);
  EXPECT_EQ(again.Header("etag"), first.Header("etag"));
  EXPECT_EQ(Get("/top", "Accept-Encoding: gzip\r\n").body, zipped.body);
  EXPECT_EQ(Get("/top", "If-None-Match: " + first.Header("etag") + "\r\n").status, 304);
  // Another language is another page; without the memory the change shows.
  EXPECT_NE(Get("/top?lang=de").body.find("Zed"), std::string::npos);
  m_web->SetFreshness(0);
  EXPECT_NE(Get("/top").body.find("Zed"), std::string::npos);
}

TEST_F(WebPagesTest, PagesAreCompressedWhenTheBrowserAsks) {
  SeedHostileClub();
  for (const char* target : {"/", "/world", "/style.css"}) {
    const Answer plain = Get(target);
    const Answer zipped = Get(target, "Accept-Encoding: gzip, deflate, br\r\n");
    ASSERT_TRUE(zipped.complete) << target;
    EXPECT_TRUE(plain.Header("content-encoding").empty()) << target;
    EXPECT_EQ(zipped.Header("content-encoding"), "gzip") << target;
    EXPECT_LT(zipped.body.size(), plain.body.size()) << target;
    // Compression may change the bytes on the wire but not the page: unpacked, it must match the
    // plain answer exactly.
    EXPECT_EQ(Gunzip(zipped.body), plain.body) << target;
    EXPECT_NE(zipped.Header("etag"), plain.Header("etag")) << target;
    EXPECT_NE(zipped.Header("vary").find("Accept-Encoding"), std::string::npos) << target;
  }
}

TEST_F(WebPagesTest, TheLanguageFollowsTheBrowserAndTheSwitchKeepsIt) {
  EXPECT_NE(Get("/", "Accept-Language: de-DE,de;q=0.9\r\n").body.find("Mitglieder"), std::string::npos);
  EXPECT_NE(Get("/", "Accept-Language: ru\r\n").body.find("Участники"), std::string::npos);
  // Address and header disagree on purpose; the address has to win.
  const Answer french = Get("/?lang=fr", "Accept-Language: de\r\n");
  EXPECT_NE(french.body.find("Membres"), std::string::npos);
  EXPECT_NE(french.body.find("<html lang=\"fr\">"), std::string::npos);
  EXPECT_EQ(french.Header("content-language"), "fr");
  // Every internal link of the chosen page keeps the choice.
  static const QRegularExpression link(QStringLiteral("href=\"(/[^\"]*)\""));
  int links = 0;
  for (auto it = link.globalMatch(QString::fromStdString(french.body)); it.hasNext();) {
    const QString href = it.next().captured(1);
    // The style sheet is the same in each language, so its link carries no choice.
    if (href == QLatin1String("/style.css")) continue;
    ++links;
    EXPECT_TRUE(href.contains(QLatin1String("lang="))) << href.toStdString();
  }
  // Without a minimum the loop above would also pass on a page where the pattern matched nothing.
  EXPECT_GE(links, 8);
}

TEST_F(WebPagesTest, EveryInternalLinkAnswers) {
  SeedHostileClub();
  static const QRegularExpression link(QStringLiteral("(?:href|src)=\"(/[^\"]*)\""));
  std::set<std::string> seen, pending(std::begin(kPages), std::end(kPages));
  // Walks the site from kPages, adding each link it has not seen. The cap of 200 ends the walk
  // even if pages kept producing new addresses.
  while (!pending.empty() && seen.size() < 200) {
    const std::string target = *pending.begin();
    pending.erase(pending.begin());
    if (!seen.insert(target).second) continue;
    const Answer a = Get(target);
    ASSERT_TRUE(a.complete) << target;
    EXPECT_EQ(a.status, 200) << target;
    // rfind from position 0 tests how the type begins, so a charset after text/html does no harm.
    // Images and the style sheet are fetched but not searched for links.
    if (a.Header("content-type").rfind("text/html", 0) != 0) continue;
    for (auto it = link.globalMatch(QString::fromStdString(a.body)); it.hasNext();) {
      // The page writes & as &amp; inside its attributes.
      const std::string href = it.next().captured(1).replace(QLatin1String("&amp;"), QLatin1String("&")).toStdString();
      if (!seen.count(href)) pending.insert(href);
    }
  }
  // The walk starts with six targets, so more than 20 shows that links were really followed.
  EXPECT_GT(seen.size(), 20u);
  // A member's own photo, or a silhouette for one without.
  EXPECT_TRUE(seen.count("/photo/Chloe.jpg"));
  EXPECT_TRUE(seen.count("/silhouette-woman.png"));
  EXPECT_EQ(Get("/photo/Chloe.jpg").Header("content-type"), "image/jpeg");
  // Since every link followed above had to answer 200, no page may point to this missing photo.
  EXPECT_EQ(Get("/photo/Ann.jpg").status, 404);
}

TEST_F(WebPagesTest, AnUpgradeIsNotTakenAndThePagesGoOn) {
  const Answer upgrade = Get("/",
                             "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"
                             "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n");
  // 101 would mean that the server switched to the WebSocket protocol.
  EXPECT_NE(upgrade.status, 101);
  EXPECT_EQ(Get("/top").status, 200);
}

TEST_F(WebPagesTest, PagesShareTheServicesRateLimit) {
  // Replaces the servers SetUp started, and with them the limiter, so the count begins with a full
  // bucket.
  Start(1);  // one a second, bursts of ten
  int refused = 0, answered = 0;
  for (int k = 0; k < 15; ++k) {
    const int status = Get("/robots.txt").status;
    if (status == 429) ++refused;
    if (status == 200) ++answered;
  }
  // Ten at once, and at most one more if a second passed meanwhile.
  EXPECT_GE(answered, 10);
  EXPECT_LE(answered, 11);
  // A request that got no answer, or another status, falls in neither count and is caught here.
  EXPECT_EQ(answered + refused, 15);
  ASSERT_EQ(Get("/robots.txt").status, 429);
  // The same address is now refused by the program's port too: one bucket.
  QTcpSocket socket;
  socket.connectToHost(QHostAddress::LocalHost, m_server->Port());
  ASSERT_TRUE(socket.waitForConnected(3000));
  // Written by hand because Ask connects to the web port. The length of 10 matches the body
  // kelmokon=0.
  socket.write("POST /account HTTP/1.1\r\nHost: x\r\nContent-Length: 10\r\n\r\nkelmokon=0");
  QByteArray bytes;
  QElapsedTimer timer;
  timer.start();
  // The status line is all this check needs, so it stops at the first line end or after five
  // seconds.
  while (!bytes.contains("\r\n") && timer.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    bytes += socket.readAll();
  }
  EXPECT_TRUE(bytes.startsWith("HTTP/1.1 429")) << bytes.toStdString();
}

}  // namespace
}  // namespace quarnel
