// SPDX-License-Identifier: GPL-3.0-or-later
// Where the program keeps the player's files and where it finds what it was
// installed with. The player's files (settings, history logs, saved games
// by default) live in one data folder per player, the desktop's application
// data location unless the command line names another; the packs and the
// help pages are read beside the executable first (a build folder, a
// portable copy), then in the installed data folder <prefix>/share/quarnel.
#pragma once

#include <QString>
#include <QStringList>

namespace quarnel::app {

// The player's data folder when the command line names none.
QString DefaultDataFolder();

// Where the master's endgame databases are solved and kept: one folder for
// every copy the player runs, whatever data folder it uses
// (QUARNEL_ENDGAMES_FOLDER names another).
QString EndgamesFolder();

// The folders searched for the packs and the help pages, in order: the
// executable's folder, then the installed data folder beside it.
QStringList InstalledFolders(const QString& executableFolder);

// Readies a data folder for a start: creates it when absent and, when it
// holds neither history log (a first start), writes both sealed and empty,
// as `quarnel-cli init-data` does. A folder holding one log is left as it is,
// so that a lost or damaged log is reported rather than replaced. Returns
// what went wrong, empty when nothing did.
QString PrepareDataFolder(const QString& folder);

// The data folder held for one run of the program: two copies writing one
// folder's files from memory would each undo the other's changes (a result
// waiting for the club among them). The hold is the operating system's lock
// on the folder itself, so it goes with the process however that ends, and
// no file is left behind.
class DataFolderLock {
 public:
  explicit DataFolderLock(const QString& folder);
  ~DataFolderLock();
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;
  // False when another copy holds the folder (or it cannot be opened).
  bool Held() const { return m_fd >= 0; }

 private:
  int m_fd = -1;
};

// The help page in `language` (0 English, 1 Russian, 2 German, 3 French)
// from the first of `folders` that holds it; empty when none does.
QString FindHelpPage(const QStringList& folders, int language);

// The help page's file name for a language, below the "help" folder.
QString HelpPageName(int language);

}  // namespace quarnel::app
