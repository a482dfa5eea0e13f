// SPDX-License-Identifier: GPL-3.0-or-later
// The engine work from a console: the timed search on any position for
// either side, matches between levels or settings from a list of openings,
// and the list of three-move openings itself. Positions are read and moves
// written in PDN: Black (who moves first) is side 1, squares 1..12 at the
// start.
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include "cli.h"
#include "engine/egdb.h"
#include "engine/search.h"
#include "engine/strong_search.h"
#include "files/pdn.h"
#include "files/saved_game.h"
#include "game/side_search.h"
#include "rules/play.h"

namespace quarnel::cli {

namespace {

constexpr int kBlack = rules::kSide1;

std::string SquaresText(const std::vector<rules::Move>& legs) {
  if (legs.empty()) return "";
  std::string out = std::to_string(files::PdnSquare(legs[0].fromRow, legs[0].fromCol, kBlack));
  for (const auto& leg : legs) {
    out += leg.IsJump() ? 'x' : '-';
    out += std::to_string(files::PdnSquare(leg.toRow, leg.toCol, kBlack));
  }
  return out;
}

// A FEN, a saved game (side 2 to move, as the program goes on after loading
// it), or nothing for the start with Black to move.
std::optional<rules::Position> PositionFromArg(const std::optional<std::string>& arg) {
  if (!arg) return rules::Position::Start(kBlack);
  if (arg->find(':') != std::string::npos) {
    auto pos = files::ParsePdnFen(*arg, kBlack);
    if (!pos) std::fprintf(stderr, "quarnel-cli: '%s' is not a position of this game\n", arg->c_str());
    return pos;
  }
  auto game = files::LoadGame(*arg);
  if (!game) {
    std::fprintf(stderr, "quarnel-cli: %s\n", game.error().Message().c_str());
    return std::nullopt;
  }
  return rules::Position::At(game->board, rules::kSide2);
}

// The timed search for the side to move in `pos`, on its own terms (the
// side-1 search on the turned board for side 2).
// `earlier`: the real boards with the same side to move since the last man
// moved or piece was taken.
engine::SearchResult TimedSearch(engine::Searcher& searcher, const rules::Position& pos, std::int64_t ms, int depth,
                                 const engine::strong::EvalWeights& weights, const std::atomic<bool>* stop = nullptr,
                                 const std::vector<rules::Board>& earlier = {}) {
  engine::SearchRequest r = game::SearchFor(pos, 7);
  for (const auto& board : earlier)
    r.earlier.push_back(pos.sideToMove == rules::kSide2 ? game::SwappedSides(board) : board);
  r.timed = true;
  r.timeMs = ms;
  r.maxDepth = depth;
  r.weights = weights;
  return searcher.Run(r, {}, stop);
}

std::vector<std::vector<rules::Move>> RealLine(const rules::Position& pos, const engine::SearchResult& result) {
  auto line = result.line;
  if (pos.sideToMove == rules::kSide2)
    for (auto& turn : line)
      for (auto& leg : turn) leg = game::SwappedLeg(leg);
  return line;
}

std::string ValueText(const engine::SearchResult& r) {
  char text[64];
  if (r.winPlies > 0)
    std::snprintf(text, sizeof text, "%s in %d", r.value > 0 ? "win" : "loss", (r.winPlies + 1) / 2);
  else if (r.value >= engine::kKnownWinValue || r.value <= -engine::kKnownWinValue)
    std::snprintf(text, sizeof text, "%s (endgame database)", r.value > 0 ? "win" : "loss");
  else
    std::snprintf(text, sizeof text, "%+.2f", r.value);
  return text;
}

// --egdb FILE: the endgame database the timed search consults.
bool UseEndgames(const std::string& path, std::string& error) {
  std::string why;
  auto db = engine::egdb::Database::Load(path, why);
  if (!db) return error = path + ": " + why, false;
  engine::egdb::SetShared(std::move(db));
  return true;
}

struct Options {
  std::optional<std::string> position;
  bool cpuClock = false;  // the budget in the thread's processor time
  std::int64_t ms = 1000;
  int depth = 0;
  engine::strong::EvalWeights weights;
};

// Reads --ms, --depth and --weights, and one position; false on anything else.
bool ReadOptions(const Args& args, Options& o, std::string& error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const auto& a = args[i];
    if ((a == "--ms" || a == "--depth" || a == "--weights" || a == "--egdb") && i + 1 < args.size()) {
      const auto& v = args[++i];
      if (a == "--egdb") {
        if (!UseEndgames(v, error)) return false;
        continue;
      }
      if (a == "--weights") {
        const auto w = engine::strong::EvalWeights::Parse(v);
        if (!w) return error = "--weights takes name=value pairs of known weights, not '" + v + "'", false;
        o.weights = *w;
        continue;
      }
      const auto n = ParseNumber(v, 0, a == "--ms" ? 3'600'000 : 100);
      if (!n) return error = a + " takes a whole number, not '" + v + "'", false;
      if (a == "--ms")
        o.ms = *n;
      else
        o.depth = static_cast<int>(*n);
    } else if (a == "--cpu") {
      o.cpuClock = true;
    } else if (!o.position && a.rfind("--", 0) != 0) {
      o.position = a;
    } else {
      return error = "unexpected '" + a + "'", false;
    }
  }
  return true;
}

}  // namespace

// analyze [FEN|FILE.orn] [--ms N] [--cpu] [--depth N] [--weights W]: the
// timed search's value, depth, speed, best turn and line.
int RunAnalyze(const Args& args) {
  Options o;
  std::string error;
  if (!ReadOptions(args, o, error)) return Fail("analyze: " + error);
  const auto pos = PositionFromArg(o.position);
  if (!pos) return kExitBadInput;
  engine::Searcher searcher;
  if (o.cpuClock) searcher.SetTimedClock(engine::strong::ThreadCpuMilliseconds);
  const auto start = std::chrono::steady_clock::now();
  const auto cpuStart = engine::strong::ThreadCpuMilliseconds();
  const auto r = TimedSearch(searcher, *pos, o.ms, o.depth, o.weights);
  const double wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  const double cpuMs = static_cast<double>(engine::strong::ThreadCpuMilliseconds() - cpuStart);
  // Speed by the clock the budget was measured on.
  const double ms = o.cpuClock ? cpuMs : wallMs;
  std::printf("fen %s\n", files::PdnFen(pos->board, pos->sideToMove, kBlack).c_str());
  if (!r.hasMove) {
    std::printf("value no move: the side to move has lost\n");
    return kExitOk;
  }
  const auto line = RealLine(*pos, r);
  std::printf("value %s (for %s)\n", ValueText(r).c_str(), pos->sideToMove == kBlack ? "Black" : "White");
  std::printf("best %s\n", SquaresText(line.front()).c_str());
  std::printf("line");
  for (const auto& turn : line) std::printf(" %s", SquaresText(turn).c_str());
  std::printf("\ndepth %d\nturns %d\nnodes %" PRIu64 "\nms %.0f\ncpu ms %.0f\nknodes/s %.0f\n", r.depth, r.legalTurns,
              r.nodes, wallMs, cpuMs, r.nodes / std::max(ms, 1.0));
  return kExitOk;
}

namespace {

// One side of a match: the classic fixed-depth search at a depth, or the
// timed search with a budget and weights.
struct PlayerSetting {
  std::string name;
  bool timed = false;
  int itMax = 11;
  std::int64_t ms = 1000;
  engine::strong::EvalWeights weights;
};

std::optional<PlayerSetting> ParsePlayer(const std::string& text) {
  PlayerSetting p;
  p.name = text;
  if (text == "pro") return p;
  if (text.rfind("level:", 0) == 0) {
    const auto n = ParseNumber(text.substr(6), 1, 15);
    if (!n) return std::nullopt;
    p.itMax = static_cast<int>(*n);
    return p;
  }
  if (text.rfind("timed:", 0) == 0) {
    p.timed = true;
    const std::string rest = text.substr(6);
    const auto colon = rest.find(':');
    const auto n = ParseNumber(rest.substr(0, colon), 1, 600'000);
    if (!n) return std::nullopt;
    p.ms = *n;
    if (colon != std::string::npos) {
      const auto w = engine::strong::EvalWeights::Parse(rest.substr(colon + 1));
      if (!w) return std::nullopt;
      p.weights = *w;
    }
    return p;
  }
  return std::nullopt;
}

class MatchPlayer {
 public:
  // `cpuClock`: the timed search's budget is the thread's processor time,
  // not the wall clock, so that a busy machine does not starve it.
  MatchPlayer(const PlayerSetting& setting, std::uint64_t seed, bool cpuClock) : m_setting(setting), m_seed(seed) {
    if (cpuClock) m_searcher.SetTimedClock(engine::strong::ThreadCpuMilliseconds);
  }

  // The whole turn this player makes in `pos`, with the processor time it
  // took counted; empty when it has none.
  std::vector<rules::Move> Turn(const rules::Position& start, const std::vector<rules::Board>& earlier) {
    const auto before = CpuMicroseconds();
    auto legs = Choose(start, earlier);
    cpuMicroseconds += CpuMicroseconds() - before;
    ++turns;
    return legs;
  }

  std::int64_t cpuMicroseconds = 0;
  int turns = 0;

 private:
  static std::int64_t CpuMicroseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000 + t.tv_nsec / 1000;
  }

  std::vector<rules::Move> Choose(const rules::Position& start, const std::vector<rules::Board>& earlier) {
    if (m_setting.timed) {
      const auto r = TimedSearch(m_searcher, start, m_setting.ms, 0, m_setting.weights, nullptr, earlier);
      if (!r.hasMove) return {};
      return RealLine(start, r).front();
    }
    // The classic levels choose one leg at a time, as in the game.
    if (rules::CountPieces(start.board) <= 5) m_endgame = true;
    std::vector<rules::Move> legs;
    rules::Position pos = start;
    while (true) {
      auto request = game::SearchFor(pos, m_setting.itMax, m_seed += 0x9E3779B97F4A7C15ull);
      request.endgameMode = m_endgame;
      const auto r = m_searcher.Run(request);
      if (!r.hasMove) return legs;
      const auto leg = game::ChosenLeg(pos, r);
      legs.push_back(leg);
      if (rules::PlayLeg(pos, leg)) return legs;
    }
  }

  PlayerSetting m_setting;
  std::uint64_t m_seed;
  bool m_endgame = false;
  engine::Searcher m_searcher;
};

// 1 Black wins, -1 White wins, 0 drawn.
int PlayGame(const rules::Position& opening, MatchPlayer& black, MatchPlayer& white, int& plies, std::string& moves) {
  rules::Position pos = opening;
  std::map<std::pair<decltype(pos.board.cells), int>, int> seen;
  int quiet = 0;
  std::vector<rules::Board> reversible[3];  // each side's boards since the last man move or capture
  for (plies = 0; plies < 400; ++plies) {
    if (!rules::FindMovable(pos.sideToMove, pos.board).map.Count()) return pos.sideToMove == kBlack ? -1 : 1;
    if (++seen[{pos.board.cells, pos.sideToMove}] >= 3) return 0;  // the same position a third time
    if (quiet >= 100) return 0;                                    // fifty moves a side of kings only
    MatchPlayer& mover = pos.sideToMove == kBlack ? black : white;
    const int side = pos.sideToMove;
    const auto legs = mover.Turn(pos, reversible[side]);
    reversible[side].push_back(pos.board);
    if (legs.empty()) return side == kBlack ? -1 : 1;
    const auto before = pos.board;
    for (const auto& leg : legs) {
      if (pos.sideToMove != side || !rules::LegalKindOf(pos.board, pos.movable, side, leg)) {
        std::fprintf(stderr, "quarnel-cli: an illegal leg from %s's player\n", side == kBlack ? "Black" : "White");
        return side == kBlack ? -1 : 1;
      }
      rules::PlayLeg(pos, leg);
    }
    moves += SquaresText(legs) + " ";
    const bool manMoved = before.at(legs[0].fromRow, legs[0].fromCol) <= rules::Man2;
    quiet = legs[0].IsJump() || manMoved ? 0 : quiet + 1;
    if (quiet == 0) reversible[1].clear(), reversible[2].clear();
  }
  return 0;
}

// Every whole turn of the side to move, legs each, in the rules' order.
std::vector<std::vector<rules::Move>> TurnsOf(const rules::Position& pos) {
  std::vector<std::vector<rules::Move>> out;
  std::vector<rules::Move> legs;
  auto walk = [&](auto& self, const rules::Position& p) -> void {
    rules::ForEachLeg(p.board, p.movable, p.sideToMove, [&](int, const rules::Move& m) {
      rules::Position next = p;
      legs.push_back(m);
      if (rules::PlayLeg(next, m))
        out.push_back(legs);
      else
        self(self, next);
      legs.pop_back();
      return true;
    });
  };
  walk(walk, pos);
  return out;
}

// The turn a PDN move names in `pos`: every square written ("9x18x27") or
// only the first and last when one turn fits.
std::optional<std::vector<rules::Move>> TurnNamed(const std::string& word, const rules::Position& pos) {
  std::optional<std::vector<rules::Move>> found;
  int ends = 0;
  for (const auto& turn : TurnsOf(pos)) {
    const std::string full = SquaresText(turn);
    if (full == word) return turn;
    const auto sep = full.find_last_of("-x");
    const std::string shortened = full.substr(0, full.find_first_of("-x") + 1) + full.substr(sep + 1);
    if (shortened == word) {
      ++ends;
      found = turn;
    }
  }
  if (ends == 1) return found;
  return std::nullopt;
}

// The opening lines of a ballots file: PDN turns separated by blanks, '#'
// starts a comment.
std::optional<std::vector<rules::Position>> ReadOpenings(const std::string& path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  std::vector<rules::Position> out;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string word;
    rules::Position pos = rules::Position::Start(kBlack);
    bool any = false;
    while (words >> word) {
      any = true;
      const auto turn = TurnNamed(word, pos);
      if (!turn) {
        std::fprintf(stderr, "quarnel-cli: %s:%d: '%s' is not a move here\n", path.c_str(), number, word.c_str());
        return std::nullopt;
      }
      for (const auto& leg : *turn) rules::PlayLeg(pos, leg);
    }
    if (any) out.push_back(pos);
  }
  return out;
}

}  // namespace

// match A B [--openings FILE] [--games N] [--cpu] [--jobs N] [--verbose]:
// A and B play each opening with both colours; prints the score of A with
// its 95 % error bar and the processor time each side used a turn.
int RunMatch(const Args& args) {
  const char* usage =
      "usage: quarnel-cli match A B [--openings FILE] [--games N] [--cpu] [--jobs N] [--verbose] [--egdb FILE]\n"
      "  players: pro (the strongest classic level), level:N (the classic search to depth N),\n"
      "           timed:MS[:WEIGHTS] (the timed search with MS milliseconds a turn)\n"
      "  --cpu: the timed players' milliseconds are their thread's processor time, not the wall clock\n"
      "  --jobs N: N games at once, one thread each";
  if (args.size() < 2) return Fail(usage);
  const auto a = ParsePlayer(args[0]), b = ParsePlayer(args[1]);
  if (!a || !b) return Fail(usage);
  std::string openingsPath = QUARNEL_BALLOTS_FILE;
  long games = 0;
  long jobs = 1;
  bool verbose = false, cpuClock = false;
  for (std::size_t i = 2; i < args.size(); ++i) {
    if (args[i] == "--openings" && i + 1 < args.size()) {
      openingsPath = args[++i];
    } else if (args[i] == "--games" && i + 1 < args.size()) {
      const auto n = ParseNumber(args[++i], 1, 100000);
      if (!n) return Fail("match: --games takes a whole number");
      games = *n;
    } else if (args[i] == "--jobs" && i + 1 < args.size()) {
      const auto n = ParseNumber(args[++i], 1, 64);
      if (!n) return Fail("match: --jobs takes a whole number from 1 to 64");
      jobs = *n;
    } else if (args[i] == "--cpu") {
      cpuClock = true;
    } else if (args[i] == "--verbose") {
      verbose = true;
    } else if (args[i] == "--egdb" && i + 1 < args.size()) {
      std::string error;
      if (!UseEndgames(args[++i], error)) return Fail("match: " + error);
    } else {
      return Fail(usage);
    }
  }
  const auto openings = ReadOpenings(openingsPath);
  if (!openings || openings->empty()) return Fail("match: no openings in '" + openingsPath + "'");
  if (games == 0) games = static_cast<long>(openings->size()) * 2;

  std::mutex mutex;  // guards everything below and stdout
  int wins = 0, draws = 0, losses = 0;
  std::int64_t cpuA = 0, cpuB = 0;
  long turnsA = 0, turnsB = 0;
  std::atomic<long> next{0};
  const auto work = [&] {
    for (long g = next++; g < games; g = next++) {
      const std::size_t openingIndex = static_cast<std::size_t>(g / 2) % openings->size();
      const auto& opening = (*openings)[openingIndex];
      MatchPlayer pa(*a, 1000 + static_cast<std::uint64_t>(g), cpuClock),
          pb(*b, 5000 + static_cast<std::uint64_t>(g), cpuClock);
      const bool aBlack = g % 2 == 0;
      int plies = 0;
      std::string moves;
      const int r = aBlack ? PlayGame(opening, pa, pb, plies, moves) : PlayGame(opening, pb, pa, plies, moves);
      const int forA = aBlack ? r : -r;
      const std::lock_guard lock(mutex);
      (forA > 0 ? wins : forA < 0 ? losses : draws)++;
      cpuA += pa.cpuMicroseconds;
      cpuB += pb.cpuMicroseconds;
      turnsA += pa.turns;
      turnsB += pb.turns;
      std::printf("game %ld opening %zu %s as %s: %s in %d plies\n", g + 1, openingIndex + 1, a->name.c_str(),
                  aBlack ? "Black" : "White",
                  forA > 0   ? "win"
                  : forA < 0 ? "loss"
                             : "draw",
                  plies);
      if (verbose) std::printf("  %s\n", moves.c_str());
      std::fflush(stdout);
    }
  };
  std::vector<std::thread> threads;
  for (long j = 1; j < std::min(jobs, games); ++j) threads.emplace_back(work);
  work();
  for (auto& t : threads) t.join();

  const double n = wins + draws + losses;
  const double score = (wins + 0.5 * draws) / n;
  const double variance =
      (wins * std::pow(1 - score, 2) + draws * std::pow(0.5 - score, 2) + losses * score * score) / n;
  const double margin = 1.96 * std::sqrt(variance / n);
  const auto elo = [](double s) {
    s = std::clamp(s, 0.001, 0.999);
    return -400.0 * std::log10(1.0 / s - 1.0);
  };
  std::printf("processor time a turn: %s %.1f ms over %ld turns, %s %.1f ms over %ld turns\n", a->name.c_str(),
              turnsA ? cpuA / 1000.0 / turnsA : 0.0, turnsA, b->name.c_str(), turnsB ? cpuB / 1000.0 / turnsB : 0.0,
              turnsB);
  std::printf("%s vs %s: +%d =%d -%d of %.0f, score %.1f %% +- %.1f %% (95 %%), Elo %+.0f [%+.0f, %+.0f]\n",
              a->name.c_str(), b->name.c_str(), wins, draws, losses, n, 100 * score, 100 * margin, elo(score),
              elo(score - margin), elo(score + margin));
  return kExitOk;
}

// ballots [--ms N]: every three-turn opening from the start, with the timed
// search's value of the position it leaves (for Black, who moved first);
// the playable ones, within half a man of level, make the list of openings.
int RunBallots(const Args& args) {
  Options o;
  o.ms = 300;
  std::string error;
  if (!ReadOptions(args, o, error) || o.position) return Fail("usage: quarnel-cli ballots [--ms N]");
  engine::Searcher searcher;
  const auto start = rules::Position::Start(kBlack);
  int kept = 0, all = 0;
  for (const auto& t1 : TurnsOf(start)) {
    rules::Position p1 = start;
    for (const auto& l : t1) rules::PlayLeg(p1, l);
    for (const auto& t2 : TurnsOf(p1)) {
      rules::Position p2 = p1;
      for (const auto& l : t2) rules::PlayLeg(p2, l);
      for (const auto& t3 : TurnsOf(p2)) {
        rules::Position p3 = p2;
        for (const auto& l : t3) rules::PlayLeg(p3, l);
        const auto r = TimedSearch(searcher, p3, o.ms, o.depth, o.weights);
        // The value is White's (to move); Black's is its negation.
        const double forBlack = r.winPlies ? (r.value > 0 ? -100 : 100) : -r.value;
        ++all;
        const bool playable = std::fabs(forBlack) <= 0.5;
        kept += playable;
        std::printf("%s%s %s %s  # %+.2f\n", playable ? "" : "# ", SquaresText(t1).c_str(), SquaresText(t2).c_str(),
                    SquaresText(t3).c_str(), forBlack);
        std::fflush(stdout);
      }
    }
  }
  std::printf("# %d of %d three-move openings kept\n", kept, all);
  return kExitOk;
}

}  // namespace quarnel::cli

namespace quarnel::cli {

// egdb build DIR [PIECES]: solves every position of up to PIECES pieces
// (default 5) and writes the compressed database into DIR.
// egdb check FILE: reads a database and says what it holds.
int RunEgdb(const Args& args) {
  const char* usage = "usage: quarnel-cli egdb build DIR [PIECES] | egdb check FILE";
  if (args.size() >= 2 && args[0] == "check" && args.size() == 2) {
    std::string error;
    const auto db = engine::egdb::Database::Load(args[1], error);
    if (!db) {
      std::fprintf(stderr, "quarnel-cli: %s: %s\n", args[1].c_str(), error.c_str());
      return kExitBadInput;
    }
    std::printf("%s: up to %d pieces, %" PRIu64 " positions\n", args[1].c_str(), db->MaxPieces(), db->Entries());
    return kExitOk;
  }
  if (args.size() < 2 || args.size() > 3 || args[0] != "build") return Fail(usage);
  int pieces = 5;
  if (args.size() == 3) {
    const auto n = ParseNumber(args[2], 2, 6);
    if (!n) return Fail("egdb: PIECES is a whole number from 2 to 6, not '" + args[2] + "'");
    pieces = static_cast<int>(*n);
  }
  const auto start = std::chrono::steady_clock::now();
  int shown = -1;
  const auto db = engine::egdb::Database::Build(pieces, [&shown](int percent) {
    if (percent != shown) std::fprintf(stderr, "\r%3d %%", shown = percent);
  });
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const std::string path = args[1] + "/" + engine::egdb::FileName(pieces);
  std::string error;
  if (!db->Save(path, error)) {
    std::fprintf(stderr, "\nquarnel-cli: %s\n", error.c_str());
    return kExitBadInput;
  }
  std::ifstream written(path, std::ios::binary | std::ios::ate);
  std::fprintf(stderr, "\n");
  std::printf("%s: up to %d pieces, %" PRIu64 " positions, %.1f s, %lld bytes\n", path.c_str(), pieces, db->Entries(),
              seconds, static_cast<long long>(written.tellg()));
  return kExitOk;
}

}  // namespace quarnel::cli
