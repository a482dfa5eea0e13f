// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include "club_wire/invite_link.h"

namespace quarnel::app {

namespace {

// The options the window toolkit takes out of the command line for itself.
const QStringList kToolkitOptions = {"platform",      "platformpluginpath",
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

// The options of `options` that neither this program nor the toolkit knows.
QStringList ForeignOptions(const QStringList& options) {
  // Keeps the order and any repeats of the input. Names are compared without their dashes, as the
  // parser hands them over, so {"style", "foo"} gives {"foo"}.
  QStringList foreign;
  for (const QString& option : options)
    if (!kToolkitOptions.contains(option)) foreign << option;
  return foreign;
}

}  // namespace

// Checks run in a fixed order and the first that settles the outcome returns: parse errors, loose
// words, help, version, then the values of --data and --club. Nothing is printed here and the
// process is not ended; the caller acts on the action and text. A plain run reaches the end
// without assigning an action, so it keeps the default one.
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
  const QCommandLineOption clubOption(QStringLiteral("club"),
                                      QStringLiteral("Use the club at ADDRESS for this run (club.example.org, "
                                                     "club.example.org:8443, http://10.0.0.5:8080); a club "
                                                     "named without http:// is reached over HTTPS."),
                                      QStringLiteral("ADDRESS"));
  parser.addOption(clubOption);
  parser.addPositionalArgument(QStringLiteral("LINK"),
                               QStringLiteral("An invite link to join (quarnel://HOST/play/CODE, "
                                              "quarnel://HOST/table/NICK, quarnel+http://...); a copy "
                                              "already running takes it."),
                               QStringLiteral("[LINK]"));

  CommandLine result;
  // Only the last part of the path is shown to the user: "/usr/bin/quarnel" becomes "quarnel".
  const QString program = arguments.isEmpty() ? QStringLiteral("quarnel") : arguments.first().section('/', -1);
  // parse() only reports failure, whereas process() would print the message and exit by itself,
  // leaving the caller no chance to let the toolkit's options through.
  if (!parser.parse(arguments)) {
    result.action = CommandLine::Action::Error;
    result.unknownOptions = parser.unknownOptionNames();
    // The toolkit's own options are not named among the wrong ones.
    const QStringList foreign = ForeignOptions(result.unknownOptions);
    QString error = parser.errorText();
    // The parser's message is replaced only for a mixture: with "style" and "foo" unknown, 1 < 2,
    // so the text names "foo" alone. If all are foreign its own text already fits, and if none
    // are, as when a value is missing, it is kept too.
    if (!foreign.isEmpty() && foreign.size() < result.unknownOptions.size())
      error = foreign.size() == 1 ? QStringLiteral("Unknown option '%1'.").arg(foreign.first())
                                  : QStringLiteral("Unknown options: %1.").arg(foreign.join(QStringLiteral(", ")));
    result.text = error + QStringLiteral("\nTry '") + program + QStringLiteral(" --help' for the options.");
    return result;
  }
  // One word that begins like an invite link is the game to join; whether
  // it is a good link is for the program to say in the player's words.
  const QStringList words = parser.positionalArguments();
  // Exactly one word can be a link; two words are refused even if both are links.
  if (words.size() == 1 && club::LooksLikeInviteLink(words.first().toStdString())) {
    result.inviteLink = words.first().trimmed();
  } else if (!words.isEmpty()) {
    result.action = CommandLine::Action::Error;
    // Marks this error apart from others that have no unknown options, such as an empty --data;
    // ToolkitMayAccept relies on the difference.
    result.strayArgument = true;
    result.text = QStringLiteral("Unexpected argument: ") + parser.positionalArguments().first();
    return result;
  }
  // Help wins over version when both are given, and a bad --data or --club value beside either
  // goes unreported. A stray word has already ended in an error by now.
  if (parser.isSet(help)) {
    result.action = CommandLine::Action::Help;
    result.text = parser.helpText();
    // Before the application exists the parser does not know the name.
    result.text.replace(QStringLiteral("<executable_name>"), program);
    return result;
  }
  if (parser.isSet(version)) {
    result.action = CommandLine::Action::Version;
    result.text = QCoreApplication::applicationName() + ' ' + QCoreApplication::applicationVersion() + '\n';
    return result;
  }
  if (parser.isSet(data)) {
    result.dataFolder = parser.value(data);
    // A missing value fails in the parser, but "--data=" parses well and arrives here as an empty
    // string.
    if (result.dataFolder.isEmpty()) {
      result.action = CommandLine::Action::Error;
      result.text = QStringLiteral("--data needs a folder.");
      return result;
    }
  }
  if (parser.isSet(clubOption)) {
    const club::ClubAddressReading reading = club::ReadClubAddress(parser.value(clubOption).toStdString());
    if (!reading.address) {
      result.action = CommandLine::Action::Error;
      const std::string_view why = club::ClubAddressFaultText(reading.fault);
      // A string_view need not end in a null character, so its length is passed along.
      result.text = QStringLiteral("--club: ") + QString::fromUtf8(why.data(), static_cast<qsizetype>(why.size()));
      return result;
    }
    result.club = reading.address;
  }
  return result;
}

// True for a normal run, for a stray word, and for errors whose unknown options all belong to the
// toolkit: {"style"} passes, {"style", "foo"} does not. Help, version and bad values give false.
bool ToolkitMayAccept(const CommandLine& line) {
  if (line.action == CommandLine::Action::Run) return true;
  if (line.action != CommandLine::Action::Error) return false;
  if (line.unknownOptions.isEmpty()) return line.strayArgument;
  return ForeignOptions(line.unknownOptions).isEmpty();
}

}  // namespace quarnel::app
