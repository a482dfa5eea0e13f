// SPDX-License-Identifier: GPL-3.0-or-later
// quarnel-cli: the rules, files and engine from a console.
#include <cstdio>
#include <cstring>
#include <string>

#include "cli.h"

namespace {

// One row ties a command's name to its help text and its handler. Every handler takes the
// arguments after the command name and returns the exit code of the process, so main can call any
// of them in the same way.
struct Command {
  const char* name;
  const char* usage;
  int (*run)(const quarnel::cli::Args&);
};

// Adding a row is enough to make a command both callable and listed in the help, in the order of
// the table. PrintHelp indents only the first line of a usage text, so further lines must carry
// their own leading spaces.
constexpr Command kCommands[] = {
    {"perft", "perft DEPTH [FILE.orn]   count turn sequences from the start or a saved game", quarnel::cli::RunPerft},
    {"show", "show FILE.orn            print a saved game as a board with square names", quarnel::cli::RunShow},
    {"search",
     "search ITMAX [FILE.orn] [--seed N] [--endgame] [--nocache]\n"
     "                           the computer's choice for side 1 to move",
     quarnel::cli::RunSearch},
    {"analyze",
     "analyze [FEN|FILE.orn] [--ms N] [--cpu] [--depth N] [--weights W] [--egdb FILE]\n"
     "                           the timed search for the side to move: value, best turn and line in PDN squares",
     quarnel::cli::RunAnalyze},
    {"match",
     "match A B [--openings FILE] [--games N] [--cpu] [--jobs N] [--verbose] [--egdb FILE]\n"
     "                           A against B from each opening with both colours (pro, level:N, timed:MS[:WEIGHTS])",
     quarnel::cli::RunMatch},
    {"ballots", "ballots [--ms N]         list the three-move openings with their values (the playable ones unmarked)",
     quarnel::cli::RunBallots},
    {"egdb",
     "egdb build DIR [PIECES]  solve every position of up to PIECES pieces (default 5) into DIR\n"
     "  egdb check FILE          read an endgame database and say what it holds",
     quarnel::cli::RunEgdb},
    {"bench", "bench [ITMAX...]         search the benchmark suite (default depths 7 9 10 11) and count perft",
     quarnel::cli::RunBench},
    {"init-data", "init-data DIR            write empty sealed Quarnel.clb and Quarnel.net into DIR; never overwrites",
     quarnel::cli::RunInitData},
    {"check-log",
     "check-log FILE           check a .clb or .net log: exit 0 sound, 1 damaged, 2 missing or bad argument",
     quarnel::cli::RunCheckLog},
    {"pdn", "pdn FILE.orn             print a saved game as a PDN game starting from its position",
     quarnel::cli::RunPdn},
    {"import",
     "import FILE.pdn          check every game of a PDN file: number, moves and final position (FEN) per game;\n"
     "                           exit 1 with the message of the first bad game",
     quarnel::cli::RunImport},
};

// The caller picks the stream: stdout when help was asked for, stderr when the command was
// missing. "help" has no row in the table, so its line is printed separately.
void PrintHelp(std::FILE* to) {
  std::fprintf(to, "Quarnel, English draughts - command-line tool\n\nusage: quarnel-cli COMMAND [ARGS]\n\n");
  for (const auto& c : kCommands) std::fprintf(to, "  %s\n", c.usage);
  std::fprintf(to, "  help                     this text\n");
}

}  // namespace

int main(int argc, char** argv) {
  // Without a command there is no argv[1] to read, so this check has to come first.
  if (argc < 2) {
    PrintHelp(stderr);
    return quarnel::cli::kExitUsage;
  }
  const std::string name = argv[1];
  // These names are tested before the table, so a row called "help" would never be reached.
  if (name == "help" || name == "--help" || name == "-h") {
    PrintHelp(stdout);
    return quarnel::cli::kExitOk;
  }
  // Arguments start at argv + 2, past the program and command names. For "quarnel-cli bench 7 9"
  // argc is 4 and the handler gets {"7", "9"}; for "quarnel-cli bench" both pointers are equal and
  // it gets an empty list.
  for (const auto& c : kCommands)
    if (name == c.name) return c.run(quarnel::cli::Args(argv + 2, argv + argc));
  return quarnel::cli::Fail("unknown command '" + name + "' (try 'quarnel-cli help')");
}
