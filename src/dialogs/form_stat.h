// SPDX-License-Identifier: GPL-3.0-or-later
// The club statistics window: the service's counters of this game across
// all its installations, and "I like this game!", which counts this
// installation's like once under the passport's nick. Every request answers
// later; the window never waits on the network.
#pragma once

#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

#include "club_wire/wire.h"
#include "dialogs/program_dialog.h"
#include "files/settings.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace quarnel::club {
class ClubClient;
}

namespace quarnel::dialogs {

class TFStat : public ProgramDialog {
  Q_OBJECT
 public:
  static constexpr int kRows = 11;

  // `settings` holds the like flag and the passport; `writeSettings` saves
  // them after a like. Both must outlive the window. The counters are read
  // at once.
  TFStat(club::ClubClient& club, files::Settings& settings, std::function<void()> writeSettings,
         QWidget* parent = nullptr);

  // Asks the player for a nick, offering `current`; nothing when the player
  // cancels. An input box captioned "Nick" by default.
  using NickQuestion = std::function<std::optional<QString>(QWidget* parent, const QString& current)>;
  void SetNickQuestion(NickQuestion ask) { m_askNick = std::move(ask); }

  // The value column of row `row` (0 .. 10).
  QString Value(int row) const;
  bool Busy() const { return m_reading || m_liking; }

  QLabel* Label1 = nullptr;  // "WORLD STATS"
  QLabel* Label2 = nullptr;  // the note under the grid
  QTableWidget* SG = nullptr;
  QPushButton* Button1 = nullptr;  // "Ok"
  QPushButton* Button2 = nullptr;  // "I like this game!"

 public slots:
  void Button2Click();

 private:
  void ReadStats();
  void Show(const std::optional<club::TNuvStat>& stats);
  void SetValue(int row, const QString& text);

  club::ClubClient& m_club;
  files::Settings& m_settings;
  std::function<void()> m_writeSettings;
  NickQuestion m_askNick;
  std::optional<club::TNuvStat> m_stats;
  bool m_reading = false;
  bool m_liking = false;
};

}  // namespace quarnel::dialogs
