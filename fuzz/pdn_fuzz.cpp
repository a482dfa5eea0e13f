// SPDX-License-Identifier: GPL-3.0-or-later
// PDN texts: any bytes must be read without harm or refused with a reason.
// Every game that is read must replay through the rules to its end, and
// written out again it must read back the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "files/pdn.h"
#include "fuzz_input.h"

namespace files = quarnel::files;
namespace rules = quarnel::rules;
using quarnel::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (int black : {rules::kSide1, rules::kSide2}) {
    const auto read = files::ReadPdn(text, black);
    if (read.error) {
      Check(read.error->fault != files::PdnFault::None, "a refusal without a fault");
      Check(!read.error->Message().empty(), "a refusal without a message");
      Check(read.error->game >= 0 && static_cast<std::size_t>(read.error->game) <= read.games.size() + 1,
            "a refusal names a game that was never begun");
      Check(read.error->move.size() <= files::kPdnMaxMoveText, "a refusal quotes an unbounded move");
    }
    Check(read.games.size() <= files::kPdnMaxGames, "more games than the reader takes");
    for (const auto& game : read.games) {
      const auto& rec = game.record;
      Check(rec.turns.size() <= files::kPdnMaxTurns, "more turns than the reader takes");
      std::size_t played = 0;
      rules::PositionAfter(rec, rec.turns.size(), &played);
      Check(played == rec.turns.size(), "a game read does not replay through the rules");
      std::string again;
      for (const auto& line : files::PdnLines(game)) again += line + "\n";
      const auto back = files::ReadPdn(again, black);
      Check(!back.error && back.games.size() == 1, "a game written again is refused");
      Check(back.games[0].record == rec && back.games[0].outcome == game.outcome,
            "a game written again reads back changed");
    }
  }
  return 0;
}
