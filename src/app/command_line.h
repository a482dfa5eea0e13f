// SPDX-License-Identifier: GPL-3.0-or-later
// The program's command line: --help, --version, --data DIR, --club
// ADDRESS and an invite link. Parsed
// before the window exists, so that --help and --version answer without a
// desktop.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "club_wire/club_address.h"

namespace quarnel::app {

struct CommandLine {
  enum class Action { Run, Help, Version, Error };
  Action action = Action::Run;
  QString dataFolder;  // --data, empty for the default
  // --club: the club this run uses instead of the one chosen in the options.
  std::optional<club::ClubAddress> club;
  // An invite link to join, as given (checked by the program, which says
  // what is wrong with it in the player's words).
  QString inviteLink;
  QString text;  // the help text, the version line or the error message
  QStringList unknownOptions;
  bool strayArgument = false;  // a word that is no option, perhaps a toolkit option's value
};

// Exit code of a command line the program does not understand.
inline constexpr int kExitUsage = 2;

// `arguments` as QCoreApplication::arguments() gives them, the program's
// name first.
CommandLine ParseCommandLine(const QStringList& arguments);

// Whether the command line may still be right once the window toolkit has
// taken its own options (-platform offscreen, -style fusion, ...) out of it:
// a line to run with, or one whose only faults are such options or a word
// that may be the value of one. Only the toolkit can tell those apart.
bool ToolkitMayAccept(const CommandLine& line);

}  // namespace quarnel::app
