// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/program_state.h"

#include <QDir>

#include "words/qt_words.h"

namespace quarnel::app {

namespace {

// Holds the settings and both history logs in memory and moves them to and from the data folder.
// Settings must be read before a write has any effect. A failed settings write or log read is told
// through the message callback, whereas a failed game record is only returned to the caller.
constexpr int kCantFindEntry = words::Entry::CantFind, kBadFileEntry = words::Entry::FileIncorrectOrAbsent;

}  // namespace

// m_dataFolder is declared first and so is initialised first; the fallback list relies on that,
// because the parameter has already been moved from.
ProgramState::ProgramState(QString dataFolder, QStringList packFolders)
    : m_dataFolder(std::move(dataFolder)),
      m_packFolders(packFolders.isEmpty() ? QStringList{m_dataFolder} : std::move(packFolders)) {}

QString ProgramState::DataFile(const char* name) const { return QDir(m_dataFolder).filePath(name); }

void ProgramState::ShowMessage(const QString& line1, const QString& line2) const {
  if (m_showMessage) m_showMessage(line1, line2);
}

bool ProgramState::ReadSettingsFile() {
  const files::SettingsReadResult read = files::ReadSettings(DataFile(kSettingsFile).toStdString());
  m_settings = read.settings;
  m_settingsRead = true;
  return read.directoryDue;
}

bool ProgramState::WriteSettingsFile() {
  // Skipping the write counts as success, so callers see false only when a write was tried and
  // failed.
  if (!m_settingsRead) return true;
  if (files::WriteSettings(DataFile(kSettingsFile).toStdString(), m_settings)) {
    ShowMessage(Word(kCantFindEntry) + kSettingsFile);
    return false;
  }
  return true;
}

bool ProgramState::ReadHistoryLogs() {
  const auto refuse = [this](const char* file) {
    ShowMessage(Word(kBadFileEntry) + QDir::toNativeSeparators(DataFile(file)));
    return false;
  };
  const std::string clubPath = DataFile(kClubFile).toStdString();
  const std::string netPath = DataFile(kNetFile).toStdString();
  if (files::CheckLog(clubPath, files::LogKind::Club) != files::LogCheck::Valid) return refuse(kClubFile);
  if (files::CheckLog(netPath, files::LogKind::Net) != files::LogCheck::Valid) return refuse(kNetFile);
  auto club = files::ReadClubLog(clubPath);
  if (!club) return refuse(kClubFile);
  auto net = files::ReadNetLog(netPath);
  if (!net) return refuse(kNetFile);
  // The members change only after both logs were checked and read, so a refusal at any earlier
  // step leaves both as they were.
  m_club = std::move(*club);
  m_netLog = std::move(*net);
  return true;
}

std::optional<std::string> ProgramState::RecordNetworkGame(const files::NetGame& game) {
  if (auto error = files::WriteNetLog(m_netLog, DataFile(kNetFile).toStdString(), game)) return error->path;
  return std::nullopt;
}

}  // namespace quarnel::app
