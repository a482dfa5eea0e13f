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

#include "files/club.h"
#include "files/history_logs.h"
#include "files/saved_game.h"
#include "files/settings.h"
#include "rules/movegen.h"
#include "rules/picture.h"
#include "rules/play.h"

namespace files = quarnel::files;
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
  for (int leg = 0; leg < 14; ++leg) {
    rules::Move first;
    bool found = false;
    rules::ForEachLeg(pos.board, pos.movable, pos.sideToMove, [&](int, const rules::Move& m) {
      first = m;
      found = true;
      return false;
    });
    if (!found) break;
    rules::PlayLeg(pos, first);
  }
  Must(files::SaveGame(dir / "middle_game.orn", files::SavedGame{pos.board, 2}));

  // Kings of both sides and a capture due.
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
  Must(files::SaveGame(dir / "kings.orn", files::SavedGame{*endgame, 1}));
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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: quarnel_fuzz_seeds OUTPUT_FOLDER\n");
    return 2;
  }
  const std::map<std::string, std::function<void(const fs::path&)>> seeds = {
      {"settings_fuzz", SettingsSeeds},
      {"saved_game_fuzz", SavedGameSeeds},
      {"club_log_fuzz", ClubSeeds},
      {"net_log_fuzz", NetSeeds},
  };
  for (const auto& [target, write] : seeds) {
    const fs::path dir = fs::path(argv[1]) / target;
    fs::create_directories(dir);
    write(dir);
  }
  return 0;
}
