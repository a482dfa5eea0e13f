// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>

#include "cli.h"
#include "files/pdn.h"
#include "files/saved_game.h"

namespace quarnel::cli {

// A saved game holds a position only: it becomes a game that starts there,
// with the player (side 2) to move, as the program goes on after loading it.
int RunPdn(const Args& args) {
  if (args.size() != 1) return Fail("usage: quarnel-cli pdn FILE.orn");
  auto game = files::LoadGame(args[0]);
  if (!game) return Fail(game.error().Message());
  files::PdnGame pdn;
  pdn.record.start = game->board;
  pdn.record.startSide = rules::kSide2;
  pdn.record.firstMover = game->playerColour;
  pdn.tags = {{"Event", "Quarnel saved game"}};
  for (const auto& line : files::PdnLines(pdn)) std::printf("%s\n", line.c_str());
  return kExitOk;
}

// Checks every game of a PDN file through the rules: one line per game with
// its number, its number of moves (turns of either side) and its final
// position; the first bad game stops the check with its message.
int RunImport(const Args& args) {
  if (args.size() != 1) return Fail("usage: quarnel-cli import FILE.pdn");
  const auto read = files::LoadPdn(args[0], rules::kSide2);
  int number = 0;
  for (const auto& game : read.games) {
    const auto& rec = game.record;
    const auto end = rules::PositionAfter(rec, rec.turns.size());
    std::printf("%d\t%zu\t%s\n", ++number, rec.turns.size(),
                files::PdnFen(end.board, end.sideToMove, rec.firstMover).c_str());
  }
  std::fflush(stdout);
  if (read.error) {
    std::fprintf(stderr, "quarnel-cli: %s: %s\n", args[0].c_str(), read.error->Message().c_str());
    return kExitBadInput;
  }
  return kExitOk;
}

}  // namespace quarnel::cli
