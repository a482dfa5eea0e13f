#include "app/command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace quarnel::app {

CommandLine ParseCommandLine(const QStringList& arguments) {
  QCommandLineParser parser;
  // -platform, -style and the like are one word each, as the toolkit reads them.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  parser.setApplicationDescription(QStringLiteral("Quarnel, English draughts for the Linux desktop."));
  const QCommandLineOption help = parser.addHelpOption();
  const QCommandLineOption version = parser.addVersionOption();
  const QCommandLineOption data(QStringLiteral("data"),
                                QStringLiteral("Keep the settings, the club and the game histories in DIR "
                                               "instead of the player's data folder."),
                                QStringLiteral("DIR"));
  parser.addOption(data);

  CommandLine result;
  const QString program = arguments.isEmpty() ? QStringLiteral("quarnel") : arguments.first().section('/', -1);
  if (!parser.parse(arguments)) {
    result.action = CommandLine::Action::Error;
    result.unknownOptions = parser.unknownOptionNames();
    result.text =
        parser.errorText() + QStringLiteral("\nTry '") + program + QStringLiteral(" --help' for the options.");
    return result;
  }
  if (!parser.positionalArguments().isEmpty()) {
    result.action = CommandLine::Action::Error;
    result.text = QStringLiteral("Unexpected argument: ") + parser.positionalArguments().first();
    return result;
  }
  if (parser.isSet(help)) {
    result.action = CommandLine::Action::Help;
    result.text = parser.helpText();
    // Before the application exists the parser does not know the name.
    result.text.replace(QStringLiteral("<executable_name>"), program);
  } else if (parser.isSet(version)) {
    result.action = CommandLine::Action::Version;
    result.text = QCoreApplication::applicationName() + ' ' + QCoreApplication::applicationVersion() + '\n';
  } else if (parser.isSet(data)) {
    result.dataFolder = parser.value(data);
    if (result.dataFolder.isEmpty()) {
      result.action = CommandLine::Action::Error;
      result.text = QStringLiteral("--data needs a folder.");
    }
  }
  return result;
}

bool OnlyToolkitOptions(const CommandLine& line) {
  static const QStringList kToolkitOptions = {"platform",      "platformpluginpath",
                                              "platformtheme", "plugin",
                                              "qmljsdebugger", "qwindowgeometry",
                                              "geometry",      "qwindowicon",
                                              "qwindowtitle",  "title",
                                              "reverse",       "session",
                                              "display",       "name",
                                              "style",         "stylesheet",
                                              "widgetcount",   "nograb",
                                              "dograb",        "sync",
                                              "visual",        "ncols",
                                              "cmap"};
  for (const QString& option : line.unknownOptions)
    if (!kToolkitOptions.contains(option)) return false;
  return true;
}

}  // namespace quarnel::app
