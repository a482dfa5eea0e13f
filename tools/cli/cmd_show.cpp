// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>

#include "cli.h"
#include "files/saved_game.h"
#include "rules/notation.h"

namespace quarnel::cli {

// Prints the board with side 1 at the top, as the board picture shows it,
// labelled with the square names of the file's first mover.
int RunShow(const Args& args) {
  if (args.size() != 1) return Fail("usage: quarnel-cli show FILE.orn");
  auto game = files::LoadGame(args[0]);
  if (!game) return Fail(game.error().Message());
  static constexpr char kGlyph[] = {'.', 'x', 'o', 'X', 'O'};
  for (int r = rules::kFirstRow; r <= rules::kLastRow; ++r) {
    std::printf("%s ", rules::SquareName(r, 3, game->playerColour).digit.c_str());
    for (int c = rules::kFirstRow; c <= rules::kLastRow; ++c) {
      const int code = game->board.at(r, c);
      std::printf(" %c", rules::IsDarkCell(r, c) ? kGlyph[code] : ' ');
    }
    std::printf("\n");
  }
  std::printf("  ");
  for (int c = rules::kFirstRow; c <= rules::kLastRow; ++c)
    std::printf(" %s", rules::SquareName(3, c, game->playerColour).letter.c_str());
  std::printf("\n\nx = man of side 1, X = its king; o = man of side 2, O = its king. First mover: side %d\n",
              game->playerColour);
  return kExitOk;
}

}  // namespace quarnel::cli
