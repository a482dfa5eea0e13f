// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the seed corpus of every fuzz target: valid files made by the
// program's own writers, so the fuzzers start from inputs that reach deep
// into each reader. Usage: quarnel_fuzz_seeds OUTPUT_FOLDER
// Each target's seeds go to OUTPUT_FOLDER/<target name>/.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "club/outbox.h"
#include "club_wire/operations.h"
#include "club_wire/wire.h"
#include "engine/egdb.h"
#include "files/cipher.h"
#include "files/club.h"
#include "files/history_logs.h"
#include "files/pdn.h"
#include "files/saved_game.h"
#include "files/settings.h"
#include "net/peer_protocol.h"
#include "rules/movegen.h"
#include "rules/picture.h"
#include "rules/play.h"

namespace club = quarnel::club;
namespace files = quarnel::files;
namespace net = quarnel::net;
namespace rules = quarnel::rules;
namespace fs = std::filesystem;

namespace {

// Stops the build when a writer fails: the corpus would be incomplete.
void Must(const std::optional<files::FileError>& error) {
  if (!error) return;
  std::fprintf(stderr, "quarnel_fuzz_seeds: %s\n", error->Message().c_str());
  std::exit(1);
}

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The first `lines` lines of a written file: what an older or cut-off copy
// holds.
void Truncate(const fs::path& from, const fs::path& to, int lines) {
  const std::string bytes = Bytes(from);
  std::size_t end = 0;
  for (int i = 0; i < lines && end != std::string::npos; ++i) end = bytes.find('\n', end == 0 ? 0 : end + 1);
  std::ofstream(to, std::ios::binary) << bytes.substr(0, end == std::string::npos ? bytes.size() : end + 1);
}

void Write(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  if (!out.flush()) {
    std::fprintf(stderr, "quarnel_fuzz_seeds: cannot write %s\n", path.string().c_str());
    std::exit(1);
  }
}

// Plays up to `count` legs from `pos`, always the first leg the side to move
// may play, and returns them in order; `pos` ends after the last one.
std::vector<rules::Move> FirstLegs(rules::Position& pos, int count) {
  std::vector<rules::Move> legs;
  for (int leg = 0; leg < count; ++leg) {
    rules::Move first;
    bool found = false;
    rules::ForEachLeg(pos.board, pos.movable, pos.sideToMove, [&](int, const rules::Move& m) {
      first = m;
      found = true;
      return false;
    });
    if (!found) break;
    rules::PlayLeg(pos, first);
    legs.push_back(first);
  }
  return legs;
}

// Kings of both sides and a capture due.
rules::Board EndgameBoard() {
  const auto endgame = rules::BoardFromPicture({
      ".X.o....",
      "........",
      ".x...O..",
      "..o.....",
      "........",
      "......x.",
      ".....O..",
      "..o.....",
  });
  if (!endgame) {
    std::fprintf(stderr, "quarnel_fuzz_seeds: the endgame picture is not a board\n");
    std::exit(1);
  }
  return *endgame;
}

void SettingsSeeds(const fs::path& dir) {
  Must(files::WriteSettings(dir / "defaults.cfg", files::Settings{}));
  files::Settings s;
  s.firstCourse = 1;
  s.level = 11;
  s.diagonal = false;
  s.colourTheme = 1;
  s.startReported = false;
  s.sound = false;
  s.rain = true;
  s.boardTheme = 24;
  s.pieceSet = 3;
  s.language = 1;
  s.peerAddress = "192.168.0.7";
  s.peerPort = "2121";
  s.LastPlayerName = "\u0411\u043E\u0440\u0438\u0441";  // "Борис"
  s.nickname = "Grandmaster";
  s.countryCode = "6-054";
  s.city = "\u041C\u043E\u0441\u043A\u0432\u0430";  // "Москва"
  s.sex = "W";
  Must(files::WriteSettings(dir / "custom.cfg", s));
  Truncate(dir / "custom.cfg", dir / "no_identity.cfg", 12);
}

void SavedGameSeeds(const fs::path& dir) {
  Must(files::SaveGame(dir / "start.orn", files::SavedGame{rules::Board::Start(), 2}));
  Must(files::SaveGame(dir / "start_computer_first.orn", files::SavedGame{rules::Board::Start(), 1}));

  // Some legs into a game, always the first leg each side may play.
  rules::Position pos = rules::Position::Start(2);
  FirstLegs(pos, 14);
  Must(files::SaveGame(dir / "middle_game.orn", files::SavedGame{pos.board, 2}));
  Must(files::SaveGame(dir / "kings.orn", files::SavedGame{EndgameBoard(), 1}));
}

std::string PdnText(const files::PdnGame& game) {
  std::string text;
  for (const auto& line : files::PdnLines(game)) text += line + "\r\n";
  return text;
}

void PdnSeeds(const fs::path& dir) {
  // A game played from the start, always the first whole turn each side has.
  files::PdnGame played;
  played.tags = {{"Event", "Seed"}, {"Black", "Anna"}, {"White", "Computer"}};
  rules::Position pos = played.record.StartPosition();
  for (int n = 0; n < 60; ++n) {
    const auto turns = rules::AllTurns(pos);
    if (turns.empty()) break;
    rules::PlayTurn(pos, turns[n % turns.size()]);
    played.record.turns.push_back(turns[n % turns.size()]);
  }
  played.outcome = files::PdnOutcome::Draw;
  Write(dir / "played.pdn", PdnText(played));
  // A position with kings, White to move.
  files::PdnGame setUp;
  setUp.record.start = EndgameBoard();
  setUp.record.startSide = rules::kSide1;
  setUp.outcome = files::PdnOutcome::WhiteWins;
  Write(dir / "set_up.pdn", PdnText(setUp));
  // What other programs write: comments, variations, marks, shortened captures.
  Write(dir / "annotated.pdn",
        "[Event \"A\"]\n[Result \"*\"]\n{start} 1. 11-15 (1. 9-13 {v}) 23-19! 2. 8-11 $2 22-17 ; c\n"
        "3. 4-8 17-13 4. 15-18 24-20 *\n\n[Event \"B\"]\n[SetUp \"1\"]\n[FEN \"B:W6,7,14,15:B2\"]\n"
        "1. 2x9x18 0-1\n[FEN \"W:W21-24,K30:B9,K10.\"]\n1... 24-20 2. 10-15 22-18 3. 15x22 1-1\n");
}

void ClubSeeds(const fs::path& dir) {
  Must(files::WriteClubLog(files::ClubLog{}, (dir / "empty.clb").string()));

  files::ClubLog club;
  const char* names[] = {"Anna", "\u0411\u043E\u0440\u0438\u0441", "Claude", "Dieter-Max", "Eve"};
  for (int slot = 1; slot <= files::ClubTable::kMembers; ++slot) {
    files::PlayerRecord r =
        files::NewPlayerRecord(names[slot - 1], slot % 2 ? "pw" : "\u043F\u0430\u0440\u043E\u043B\u044C");
    r.totalRounds = 130 - slot * 20;
    r.prizes = 60 - slot * 7;
    r.penalties = 20 + slot;
    r.draws = r.totalRounds - r.prizes - r.penalties;
    r.generalScore = r.prizes - r.penalties;
    r.cycleRounds = r.totalRounds % 10;
    r.cyclePrizes = r.cycleRounds / 2;
    r.cyclePenalties = r.cycleRounds - r.cyclePrizes;
    r.cycleScore = r.cyclePrizes - r.cyclePenalties;
    r.rating = 1100 + slot * 150;
    r.computerRating = 1300 - slot * 30;
    club.table[slot] = r;
  }
  for (int place = 1; place <= 6; ++place) {
    club.champions[place].name = names[(place - 1) % 5];
    club.champions[place].scoreText = files::PadLeft(std::to_string(10 - 3 * place), 7);
  }
  Must(files::WriteClubLog(club, (dir / "members.clb").string()));

  club.table[4] = files::PlayerRecord{};
  club.table[5] = files::PlayerRecord{};
  club.sealLine = "Quarnelzur";
  Must(files::WriteClubLog(club, (dir / "three_members.clb").string()));
}

void NetSeeds(const fs::path& dir) {
  files::NetLog log;
  Must(files::SaveNetLog(log, (dir / "empty.net").string()));
  const char* rivals[] = {"Rival", "\u0418\u0432\u0430\u043D", "Zoe", "Rival"};
  for (int k = 0; k < 4; ++k)
    files::RecordNetGame(log, files::NetGame{"0" + std::to_string(k + 1) + ".03.2024", "Me", rivals[k], k % 3});
  Must(files::SaveNetLog(log, (dir / "four_games.net").string()));
  for (int k = 0; k < 12; ++k)
    files::RecordNetGame(log, files::NetGame{"15.04.2024", "Player" + std::to_string(k), "Me", k % 3});
  Must(files::SaveNetLog(log, (dir / "full.net").string()));
}

// net_chunk_fuzz reads its first byte as the seed of the read sizes and the
// rest as what the peer sent: a handshake, then game messages.
void PeerSeeds(const fs::path& dir) {
  rules::Position pos = rules::Position::Start(2);
  std::string game;
  int k = 0;
  for (const auto& leg : FirstLegs(pos, 10)) {
    game += net::LegMessage(leg);
    game += net::TimeMessage((++k * 61 + 0.37) / 86400.0);
  }
  // Captures and a king's leg.
  rules::Position ending = rules::Position::At(EndgameBoard(), 1);
  std::string captures;
  for (const auto& leg : FirstLegs(ending, 4)) captures += net::LegMessage(leg);

  const std::string ivan = "\u0418\u0432\u0430\u043D";                                          // "Иван"
  const std::string chat = "\u041D\u0443 \u0447\u0442\u043E, \u043D\u0438\u0447\u044C\u044F?";  // "Ну что, ничья?"
  const struct {
    const char* name;
    std::string handshake, game;
  } seeds[] = {
      {"server_game", net::ConnectionRequest("Anna"),
       game + std::string(net::kDrawOfferMessage) + std::string(net::kSurrenderMessage) + net::ChatMessage(chat)},
      {"client_game", net::ConnectionAnswer(ivan),
       game + captures + std::string(net::kDrawAcceptedMessage) + std::string(net::kAbortMessage)},
      {"world_request", net::ConnectionRequest("Zoe", 1234.5),
       captures + std::string(net::kDrawRefusedMessage) + std::string(net::kTimeOutMessage)},
      // A chat line glued to the frames before and after it, and one of
      // twenty characters.
      {"glued_chat", net::ConnectionRequest("Dieter-Max", 980),
       net::LegMessage(rules::Move{3, 4, 4, 5}) + net::ChatMessage("hi") + net::TimeMessage(0.001) +
           net::ChatMessage("abcdefghijklmnopqrstuvwxyz") + net::ChatMessage("s") + captures},
      {"answer_only", net::ConnectionAnswer("Grandmaster"), net::ChatMessage(ivan)},
      // Copies that announce the additions: signs of life and the end
      // without a result among the game's messages.
      {"announced_request", net::AnnouncingRequest("Anna", std::nullopt),
       game + std::string(net::kAliveMessage) + net::ChatMessage("hi") + std::string(net::kCutMessage)},
      {"announced_answer", net::AnnouncingAnswer(ivan),
       std::string(net::kAliveMessage) + captures + std::string(net::kAliveMessage) + std::string(net::kCutMessage)},
  };
  for (const auto& seed : seeds) {
    // The handshake runs to the end of the read it arrives in, as the peers
    // send nothing else before it is answered: the seed byte makes the first
    // read end right after it (read sizes start at (7 + seed) % 31 + 1).
    const std::size_t handshake = seed.handshake.size();
    const char cutSeed = static_cast<char>((handshake + 23) % 31);
    Write(dir / seed.name, std::string(1, cutSeed) + seed.handshake + seed.game);
  }
}

// Replies of the club service in the shapes it sends them, UTF-8 as the
// client hands them to the readers.
void ClubReplySeeds(const fs::path& dir) {
  std::string records, top10, tours, tables;
  const char* nicks[] = {"Ann", "\u0411\u043E\u0440\u0438\u0441", "Claude", "Dieter", "Eve"};
  for (int k = 1; k <= club::kListSize; ++k) {
    const std::string nick = nicks[(k - 1) % 5];
    const std::string rating = club::RealToWire(1500.5 - k * 37.25);
    records += "$" + std::to_string(k) + " 23 " + std::to_string(100 - k) + " " + nick + " 1-00" +
               std::to_string(k % 10) + " Omsk M 4.0 s m*";
    top10 += "$" + std::to_string(k) + " " + nick + " Omsk Russia 1-001 " + (k % 2 ? "W " : "M ") + rating + "*";
    tours += "$" + std::to_string(k) + " " + nick + " 6-054 Reno M a@b.c key 01.02.2024 " + rating + " " +
             std::to_string(k) + " 02.02.2024 0 0 #*";
    if (k <= 4)
      tables += "$" + std::to_string(k) + " " + nick + " " + rating + " 10.0.0." + std::to_string(k) + " 5000*";
  }
  const std::string directory = "CTGamesPause WTGamesPatt=" + files::StoredAddress("http://club.example/records") +
                                "# StatPath=" + files::StoredAddress("http://club.example/stats") +
                                "# AccPath=" + files::StoredAddress("https://club.example/account") + "#";
  const struct {
    const char* name;
    std::string reply;
  } seeds[] = {
      {"register_ok", "ok"},
      {"register_taken", "Nick is taken"},
      {"login", "$Reno USA 3-034 W a@b.c 01.02.2024 xxx xxx xxx 1 2 3$"},
      {"login_refused", "no$Reno$"},
      {"top10", top10},
      {"info", "$Ann~Lee~I play from Reno~123~a@b.c~site~skype~ok~vk~tg~fb~tw~in~yt$"},
      {"game_record", "$0.41 4 10 6 2 2 4 3 2 1 0 1 7 x$"},
      {"game_record_created", "$0 0 0 0 0 0 0 #$"},
      {"records", records},
      {"stats", "$5 2 1 Ann 1 2 3 4 5 6 7 8 9 10 11 12 13 z*"},
      {"tour_login", "$01.02.2024 985 1 02.02.2024 0 0 #*"},
      {"tour_top10", tours},
      {"tables", tables},
      {"number", "$1$345 "},
      {"ack", "$ ok#"},
      {"real", "-1,250"},
      {"directory", directory},
  };
  for (const auto& seed : seeds) Write(dir / seed.name, seed.reply);
}

// Requests as the club client sends them: bare bodies, whole HTTP requests,
// and a Content-Type line followed by a multipart body.
void ClubRequestSeeds(const fs::path& dir) {
  club::TNuvUser user;
  user.Nick = "Ann";
  user.Pw = "secret12";
  user.City = "\u041E\u043C\u0441\u043A";  // "Омск"
  user.Country1 = "Russia";
  user.Country2 = "1-001";
  user.EMail = "a@b.c";
  club::TNuvGame game;
  game.Rating = 1234.5;
  game.Kon = 12;
  club::TNuvRecord record = club::PresetRecord(23);
  record.Nick = "Ann";
  record.City = "Reno & Co=1";
  record.Score = 77;
  club::TNuvTour tour = club::PresetTour(23);
  tour.Nick = "Zoe";
  tour.Key = "k3y";
  tour.Rating = 985;
  club::TNuvTable table = club::PresetTable(23);
  table.Nick = "Zoe";
  table.Ip = "10.0.0.1";
  table.Port = 5000;
  club::TInfo14 info;
  info.Name1 = "Ann";
  info.About = "I play from Reno";
  const struct {
    const char* name;
    club::ClubRequest request;
  } requests[] = {
      {"register", club::RegisterAccountRequest(user)},
      {"login", club::LoginRequest("Ann", "secret12")},
      {"top10", club::ReadTop10Request()},
      {"rating_place", club::ReadRatingPlaceRequest(1234.5)},
      {"save_info", club::SaveInfoRequest("Ann", "secret12", info)},
      {"write_game_record", club::WriteGameRecordRequest("Ann", "secret12", game)},
      {"read_records_of_player", club::ReadRecordsOfPlayerRequest(23, "Ann", "Reno")},
      {"write_record", club::WriteRecordRequest(23, record)},
      {"game_stats", club::ReportGameStatsRequest(23, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})},
      {"tour_register", club::TourRegisterRequest(tour)},
      {"tour_login", club::TourLoginRequest(tour)},
      {"tour_create_table", club::TourCreateTableRequest(table)},
      {"tour_read_tables", club::TourReadTablesRequest(23)},
  };
  const char* paths[] = {"/account", "/records", "/stats"};
  std::string keptAlive;
  for (const auto& r : requests) {
    const std::string body = r.request.Body();
    Write(dir / (std::string(r.name) + ".form"), body);
    const std::string http = std::string("POST ") + paths[static_cast<int>(r.request.service)] +
                             " HTTP/1.1\r\nHost: club.example\r\n"
                             "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                             std::to_string(body.size()) + "\r\n\r\n" + body;
    Write(dir / (std::string(r.name) + ".http"), http);
    keptAlive += http;
  }
  Write(dir / "kept_alive.http", keptAlive);
  Write(dir / "photo.multipart",
        "multipart/form-data; boundary=\"XyZ\"\n"
        "--XyZ\r\nContent-Disposition: form-data; name=\"nick\"\r\n\r\nAnn\r\n"
        "--XyZ\r\nContent-Disposition: form-data; name=\"file\"; filename=\"Ann.jpg\"\r\n"
        "Content-Type: image/jpeg\r\n\r\n\xFF\xD8\r\n--\xFF\xD9\r\n--XyZ--\r\n");
}

// The queries a relay socket asks with, one of each shape.
void RelayQuerySeeds(const fs::path& dir) {
  const std::string key(30, 'K');
  Write(dir / "host_code", "host=code");
  Write(dir / "host_table", "host=table&gid=23&nick=Ann&key=" + key);
  Write(dir / "guest_code", "code=0429170000000001");
  Write(dir / "guest_table", "gid=23&table=Ann&nick=Bob%20B&key=" + key);
}

// A web page's request: target, Accept-Language, Accept-Encoding,
// If-None-Match and If-Modified-Since, one a line.
void WebRequestSeeds(const fs::path& dir) {
  Write(dir / "home", "/\nde-DE,de;q=0.9,en;q=0.5\ngzip, deflate, br\n\n");
  Write(dir / "player", "/player/Ann%20B?lang=ru\nfr\ngzip\n\"0123456789abcdef-gz\"\nSun, 06 Nov 1994 08:49:37 GMT");
  Write(dir / "flag", "/flag/1-016.png\n*\nidentity\n*\n");
  Write(dir / "photo", "/photo/%3Cscript%3E.jpg?lang=xx&lang=en\n\n\nW/\"x\", \"y\"\n");
}

}  // namespace

// The endgame database of two pieces, and the same cut short.
void EndgameSeeds(const fs::path& dir) {
  const std::string bytes = quarnel::engine::egdb::Database::Build(2)->Bytes();
  Write(dir / "two_pieces.qdb", bytes);
  Write(dir / "cut.qdb", bytes.substr(0, bytes.size() / 2));
}

void OutboxSeeds(const fs::path& dir) {
  club::TNuvGame game;
  game.Kon = 16;
  game.Win = 8;
  game.Won = 7;
  game.Nih = 1;
  game.Sco = 1;
  game.Rating = 0.078;
  club::TNuvRecord entry = club::PresetRecord(323);
  entry.Nick = "Ann";
  entry.City = "\u041E\u043C\u0441\u043A";
  entry.Score = 7;
  club::TNuvTour tour = club::PresetTour(23);
  tour.Nick = "Eve";
  tour.Key = "k3y";
  tour.Rating = 1015;
  std::vector<club::OutboxEntry> entries;
  const std::string ids[] = {std::string(32, 'a'), std::string(32, '1'), std::string(32, 'f'), std::string(32, '0'),
                             std::string(32, '7')};
  entries.push_back(
      *club::MakeOutboxEntry(ids[0], club::OutboxKind::GameRecord, club::WriteGameRecordRequest("Ann", "pass1", game)));
  entries.push_back(
      *club::MakeOutboxEntry(ids[1], club::OutboxKind::TopTenEntry, club::WriteRecordRequest(323, entry)));
  entries.push_back(*club::MakeOutboxEntry(ids[2], club::OutboxKind::TourResult, club::TourReportResultRequest(tour)));
  entries.push_back(*club::MakeOutboxEntry(ids[3], club::OutboxKind::StartReport, club::ReportStartRequest(23, 1, 1)));
  entries.push_back(*club::MakeOutboxEntry(ids[4], club::OutboxKind::GameStats,
                                           club::ReportGameStatsRequest(23, {1, 1, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0})));
  Write(dir / "all_kinds", club::WriteOutboxText(entries));
  Write(dir / "empty", club::WriteOutboxText({}));
  // A rated game's record with its game id, and entries that say when they
  // were kept.
  auto marked = *club::MakeOutboxEntry(
      std::string(32, 'b'), club::OutboxKind::GameRecord,
      club::WriteGameRecordRequest("Ann", "pass1", game, club::RatedGameMark{std::string(32, 'c'), false}));
  marked.keptAt = 1700000000;
  entries[3].keptAt = 1;
  entries.push_back(marked);
  Write(dir / "marked_and_dated", club::WriteOutboxText(entries));
}

// The relay's control lines as the service sends them.
void RelayControlSeeds(const fs::path& dir) {
  Write(dir / "code", "CODE 4821093755612208");
  Write(dir / "waiting", "WAITING");
  Write(dir / "paired", "PAIRED");
  Write(dir / "elsewhere", "ELSEWHERE wss://club2.example.org:8443/relay");
}

// Invite links of both kinds and both schemes, as the program writes them.
void InviteLinkSeeds(const fs::path& dir) {
  Write(dir / "play", "quarnel://club.example.org/play/4821093755612208");
  Write(dir / "play_http", "quarnel+http://10.0.0.5:8080/play/4821%200937%205561%202208");
  Write(dir / "table", "quarnel://[::1]:8443/table/Ann");
  Write(dir / "table_cyrillic", "quarnel+http://localhost/table/%D0%90%D0%BD%D1%8F");
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: quarnel_fuzz_seeds OUTPUT_FOLDER\n");
    return 2;
  }
  const std::map<std::string, std::function<void(const fs::path&)>> seeds = {
      {"settings_fuzz", SettingsSeeds},
      {"saved_game_fuzz", SavedGameSeeds},
      {"pdn_fuzz", PdnSeeds},
      {"club_log_fuzz", ClubSeeds},
      {"net_log_fuzz", NetSeeds},
      {"net_chunk_fuzz", PeerSeeds},
      {"club_reply_fuzz", ClubReplySeeds},
      {"club_request_fuzz", ClubRequestSeeds},
      {"relay_query_fuzz", RelayQuerySeeds},
      {"web_request_fuzz", WebRequestSeeds},
      {"outbox_fuzz", OutboxSeeds},
      {"egdb_fuzz", EndgameSeeds},
      {"relay_control_fuzz", RelayControlSeeds},
      {"invite_link_fuzz", InviteLinkSeeds},
  };
  for (const auto& [target, write] : seeds) {
    const fs::path dir = fs::path(argv[1]) / target;
    fs::create_directories(dir);
    write(dir);
  }
  return 0;
}
