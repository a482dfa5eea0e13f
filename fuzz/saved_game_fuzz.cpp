// SPDX-License-Identifier: GPL-3.0-or-later
// Saved games: any bytes must load without harm or be refused, and a game
// that loads is played on from, so the position also goes through the move
// rules for both sides and a shallow search of the computer, whose leg must
// be one the rules allow. A loaded game saved again loads back the same.
#include <cstddef>
#include <cstdint>

#include "engine/search.h"
#include "files/saved_game.h"
#include "fuzz_input.h"
#include "rules/movegen.h"
#include "rules/play.h"

namespace files = quarnel::files;
namespace rules = quarnel::rules;
using quarnel::fuzz::Check;
using quarnel::fuzz::ScratchFile;

namespace {

// Every leg `side` may play now, each played out on a copy as the game does.
void PlayEveryLeg(const rules::Board& board, int side) {
  const rules::Position pos = rules::Position::At(board, side);
  rules::CheckGameEnd(pos.board, pos.movable.map, side);
  rules::ForEachLeg(pos.board, pos.movable, side, [&](int kind, const rules::Move& move) {
    Check(rules::LegalKindOf(pos.board, pos.movable, side, move) == kind, "a generated leg is not legal");
    rules::Position after = pos;
    rules::PlayLeg(after, move);
    Check(rules::CountPieces(after.board) <= rules::CountPieces(pos.board), "a leg added a piece");
    return true;
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const ScratchFile input("input.orn");
  static const ScratchFile output("output.orn");
  static quarnel::engine::Searcher searcher;

  const auto game = files::LoadGame(input.Write(data, size));
  if (!game) {
    Check(!game.error().what.empty(), "a refused game has no reason");
    return 0;
  }
  Check(game->playerColour == 1 || game->playerColour == 2, "first mover out of range");

  PlayEveryLeg(game->board, rules::kSide1);
  PlayEveryLeg(game->board, rules::kSide2);

  quarnel::engine::SearchRequest request;
  request.board = game->board;
  request.movable = rules::FindMovable(rules::kSide1, game->board);
  request.itMax = 3;
  request.endgameMode = rules::CountPieces(game->board) <= 8;
  const auto result = searcher.Run(request);
  if (result.hasMove)
    Check(rules::LegalKindOf(request.board, request.movable, rules::kSide1, result.move) != 0,
          "the search chose a leg the rules do not allow");

  Check(!files::SaveGame(output.path(), *game), "a loaded game cannot be saved");
  const auto again = files::LoadGame(output.path());
  Check(again.ok(), "a saved game is refused");
  Check(again->board == game->board && again->playerColour == game->playerColour, "a saved game loads back changed");
  return 0;
}
