// The program's command line: --help, --version and --data DIR. Parsed
// before the window exists, so that --help and --version answer without a
// desktop.
#pragma once

#include <QString>
#include <QStringList>

namespace quarnel::app {

struct CommandLine {
  enum class Action { Run, Help, Version, Error };
  Action action = Action::Run;
  QString dataFolder;  // --data, empty for the default
  QString text;        // the help text, the version line or the error message
  QStringList unknownOptions;
};

// Exit code of a command line the program does not understand.
inline constexpr int kExitUsage = 2;

// `arguments` as QCoreApplication::arguments() gives them, the program's
// name first.
CommandLine ParseCommandLine(const QStringList& arguments);

// True when every unknown option of `line` is one the window toolkit takes
// for itself (-platform, -style, ...), so that only the toolkit can tell
// whether the command line is right.
bool OnlyToolkitOptions(const CommandLine& line);

}  // namespace quarnel::app
