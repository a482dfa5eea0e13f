// SPDX-License-Identifier: GPL-3.0-or-later
// Quarnel, English draughts: the desktop program.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>
#include <QTextStream>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/club_session.h"
#include "app/command_line.h"
#include "app/endgames_status.h"
#include "app/game_session.h"
#include "app/invite_links.h"
#include "app/link_handoff.h"
#include "app/main_window.h"
#include "app/program_paths.h"
#include "app/program_state.h"
#include "board_view/asset_store.h"
#include "club/club_client.h"
#include "club/local_service.h"
#include "engine/egdb.h"
#include "words/entries.h"
#include "words/qt_words.h"

namespace {

using quarnel::app::CommandLine;

// How long a new start waits for the running copy to take its link.
constexpr int kHandOverMs = 3000;

QStringList RawArguments(int argc, char* argv[]) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  return arguments;
}

// Prints the answer to --help or --version, or the complaint about a bad
// command line; true when the program should stop here.
bool Answered(const CommandLine& line, int& exitCode) {
  switch (line.action) {
    case CommandLine::Action::Run:
      return false;
    case CommandLine::Action::Help:
    case CommandLine::Action::Version:
      QTextStream(stdout) << line.text;
      exitCode = 0;
      return true;
    case CommandLine::Action::Error:
      QTextStream(stderr) << "quarnel: " << line.text << '\n';
      exitCode = quarnel::app::kExitUsage;
      return true;
  }
  return false;
}

// The largest endgame database found beside the program or in its installed
// data, read on a thread of its own; the searches use it from the moment it
// is there, and play without it until then (or when there is none).
void LoadEndgames(const QStringList& folders) {
  std::vector<std::string> candidates;
  for (int pieces = 6; pieces >= 2; --pieces)
    for (const QString& folder : folders)
      candidates.push_back(
          QDir(folder).filePath(QString::fromStdString(quarnel::engine::egdb::FileName(pieces))).toStdString());
  std::thread([candidates] {
    for (const auto& path : candidates) {
      if (!QFileInfo::exists(QString::fromStdString(path))) continue;
      std::string error;
      if (auto db = quarnel::engine::egdb::Database::Load(path, error)) {
        // The endgames made at first use may already know more.
        const auto current = quarnel::engine::egdb::Shared();
        if (!current || current->MaxPieces() < db->MaxPieces()) quarnel::engine::egdb::SetShared(std::move(db));
        return;
      }
      std::fprintf(stderr, "quarnel: %s: %s\n", path.c_str(), error.c_str());
    }
  }).detach();
}

constexpr int kEndgamePieces = 5;

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication::setApplicationName("Quarnel");
  QCoreApplication::setApplicationVersion(QUARNEL_VERSION);
  int exitCode = 0;
  // --help, --version and a wrong option are answered without a desktop;
  // the rest waits until the toolkit has taken its own options (-platform,
  // -style, ...) and their values.
  const CommandLine early = quarnel::app::ParseCommandLine(RawArguments(argc, argv));
  if (!quarnel::app::ToolkitMayAccept(early) && Answered(early, exitCode)) return exitCode;

  QApplication app(argc, argv);
  QGuiApplication::setDesktopFileName("org.quarnel.Quarnel");
  const CommandLine line = quarnel::app::ParseCommandLine(QCoreApplication::arguments());
  if (Answered(line, exitCode)) return exitCode;
  // An invite link: a malformed one is refused with its reason; a good one
  // goes to the copy of this player's that runs already, if there is one.
  std::optional<quarnel::club::InviteLink> inviteLink;
  if (!line.inviteLink.isEmpty()) {
    const quarnel::club::InviteRead read = quarnel::club::ReadInviteLink(line.inviteLink.toStdString());
    if (!read.link) {
      const QString text = quarnel::Word(quarnel::app::InviteFaultEntry(read.fault));
      QTextStream(stderr) << "quarnel: " << text << '\n';
      QMessageBox::warning(nullptr, QStringLiteral("Quarnel"), text);
      return quarnel::app::kExitUsage;
    }
    using quarnel::app::LinkHandoff;
    switch (LinkHandoff::HandOver(LinkHandoff::SocketPath(), line.inviteLink, kHandOverMs)) {
      case LinkHandoff::Handed::Taken:
        return 0;
      case LinkHandoff::Handed::Refused:
        QTextStream(stderr) << "quarnel: "
                            << quarnel::Word(quarnel::app::InviteFaultEntry(quarnel::club::InviteFault::None)) << '\n';
        return 1;
      case LinkHandoff::Handed::NobodyThere:
        inviteLink = read.link;
        break;
    }
  }
  const QString dataFolder =
      line.dataFolder.isEmpty() ? quarnel::app::DefaultDataFolder() : QDir(line.dataFolder).absolutePath();
  // One copy per data folder: a second one says so and stops before it
  // reads or writes anything there.
  const quarnel::app::DataFolderLock folderLock(dataFolder);
  if (!folderLock.Held()) {
    const QString text = quarnel::Word(quarnel::words::Entry::DataFolderInUse);
    const QString where = QDir::toNativeSeparators(dataFolder);
    QTextStream(stderr) << "quarnel: " << text << ' ' << where << '\n';
    QMessageBox::warning(nullptr, QStringLiteral("Quarnel"), text + QStringLiteral("\n") + where);
    return 1;
  }
  QApplication::setWindowIcon(QIcon::fromTheme(
      "quarnel", QIcon(QPixmap::fromImage(quarnel::board_view::BuiltinPicture(QStringLiteral("AppIcon"))))));

  // The club on this computer starts when the program first finds it away.
  // QUARNEL_LOCAL_CLUB_PORT moves the local club the program may start to
  // another port, or with 0 starts none (tests that run the program).
  int localPort = -1;
  if (qEnvironmentVariableIsSet("QUARNEL_LOCAL_CLUB_PORT")) {
    bool ok = false;
    localPort = qEnvironmentVariableIntValue("QUARNEL_LOCAL_CLUB_PORT", &ok);
    if (!ok || localPort < 0 || localPort > 65535) localPort = 0;
  }
  quarnel::club::LocalService localClub(
      quarnel::club::InstalledLocalService(QCoreApplication::applicationDirPath(), dataFolder, localPort));
  // The program's data and its club outlive the window that shows them.
  quarnel::app::ProgramState state(dataFolder, quarnel::app::InstalledFolders(QCoreApplication::applicationDirPath()));
  quarnel::app::ClubSession club(state);
  if (line.club) club.UseClubForRun(*line.club);
  LoadEndgames(state.PackFolders());
  // The five-piece endgames are solved once, on the first master game,
  // hint or review, and read from then on; the exit stops a build at once.
  quarnel::engine::egdb::Builder endgames(quarnel::app::EndgamesFolder().toStdString(), kEndgamePieces);
  if (localPort != 0) club.Client().SetLocalService(&localClub);
  quarnel::app::TForm1 form(state, club);
  // The game plays in the window for as long as the window lives.
  quarnel::app::GameSession session(form, form, state, club);
  form.SetGame(&session);
  session.SetEndgamesNeeded([&endgames] { endgames.Start(); });
  form.SetEndgamesSource([&endgames] { return quarnel::app::EndgamesStatus(endgames); });
  // A missing or damaged history log ends the program after the message.
  QObject::connect(
      &form, &quarnel::app::TForm1::startupFailed, &app, [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
  // Links opened later, by a browser or a chat program, come to this copy.
  quarnel::app::LinkHandoff links;
  if (!links.Listen()) QTextStream(stderr) << "quarnel: invite links cannot reach this copy\n";
  QObject::connect(&links, &quarnel::app::LinkHandoff::LinkArrived, &form, &quarnel::app::TForm1::OpenInviteLink);
  form.show();
  if (inviteLink) form.OpenInviteLink(*inviteLink);
  return QApplication::exec();
}
