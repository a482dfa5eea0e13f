// SPDX-License-Identifier: GPL-3.0-or-later
// What the program keeps for the whole run, whichever window shows it: the
// data folder and the folders of the packs, the settings, the two history
// logs read at start-up, and how a short message reaches the player. The
// main window and the sessions all receive the one object; none of them
// owns these data.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>

#include "files/history_logs.h"
#include "files/settings.h"

namespace quarnel::app {

class ProgramState {
 public:
  static constexpr const char* kSettingsFile = "Quarnel.cfg";
  static constexpr const char* kClubFile = "Quarnel.clb";
  static constexpr const char* kNetFile = "Quarnel.net";
  static constexpr const char* kWorldTournamentFile = "Quarnel.wot";

  // `dataFolder` holds the player's files (settings, history logs, saved
  // games by default): the player's data folder in the program, a temporary
  // folder in tests. The packs and the help pages are looked up in
  // `packFolders` in order; with none given, in the data folder.
  explicit ProgramState(QString dataFolder, QStringList packFolders = {});

  // The data folder (the game's dialogs start there).
  const QString& DataFolder() const { return m_dataFolder; }
  const QStringList& PackFolders() const { return m_packFolders; }
  QString DataFile(const char* name) const;

  // --- short messages ---------------------------------------------------------

  // How short messages reach the player; the main window sets its message
  // window, tests collect them.
  using MessageFn = std::function<void(const QString& line1, const QString& line2)>;
  void SetMessageWindow(MessageFn show) { m_showMessage = std::move(show); }
  void ShowMessage(const QString& line1, const QString& line2 = QString()) const;

  // --- the settings -----------------------------------------------------------

  files::Settings& Settings() { return m_settings; }
  const files::Settings& Settings() const { return m_settings; }
  // Reads the settings file (its defaults where it is missing or damaged);
  // true when the club's service directory is due to be asked.
  bool ReadSettingsFile();
  // Writes the settings as they stand; false (and the player told) when the
  // file could not be written. Before the file was read nothing is written,
  // so that a file never read is never replaced.
  bool WriteSettingsFile();

  // --- the history logs -------------------------------------------------------

  // Reads both logs; they must be present and intact: the program refuses
  // to run on a club file changed by hand rather than lose or corrupt it.
  // False (and the player told) when one is missing or damaged.
  bool ReadHistoryLogs();
  const files::ClubLog& ClubLog() const { return m_club; }
  // The club as the tournament changes it (read at start-up).
  files::ClubLog& ClubLogForUpdate() { return m_club; }
  const files::NetLog& NetLog() const { return m_netLog; }
  // A finished network tournament game goes into the network history and
  // its file; the path that could not be written, if any.
  std::optional<std::string> RecordNetworkGame(const files::NetGame& game);

 private:
  QString m_dataFolder;
  QStringList m_packFolders;
  MessageFn m_showMessage;
  files::Settings m_settings;
  bool m_settingsRead = false;
  files::ClubLog m_club;
  files::NetLog m_netLog;
};

}  // namespace quarnel::app
