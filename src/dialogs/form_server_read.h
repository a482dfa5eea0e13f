// SPDX-License-Identifier: GPL-3.0-or-later
// The list window of the World Top Ten: three icons choose the desktop
// players', the Android players' or the club members' list; the window
// draws the chosen list's ten best entries, the number of games sent to it
// and the player's own entries below, and draws them again every ten
// seconds while it is open. Every request answers later; the window never
// waits on the network. What the service sends is shown as RowOf makes it.
#pragma once

#include <QImage>
#include <QString>
#include <array>
#include <optional>
#include <vector>

#include "dialogs/program_dialog.h"
#include "dialogs/world_top_ten.h"
#include "files/settings.h"

class QLabel;
class QTimer;

namespace quarnel::club {
class ClubClient;
}

namespace quarnel::board_view {
class StyledButton;
}

namespace quarnel::dialogs {

class TFormServerRead : public ProgramDialog {
  Q_OBJECT
 public:
  static constexpr int kRefreshMs = 10000;
  static constexpr int kRowHeight = 22;
  static constexpr int kAreaWidth = 500;
  static constexpr int kAreaHeight = kRowHeight * club::kListSize;

  // The client and the settings must outlive the window; `list` is the
  // list chosen when it opens.
  TFormServerRead(club::ClubClient& client, files::Settings& settings, TopTenList list = TopTenList::Windows,
                  QWidget* parent = nullptr);

  // The logged-in account, whose entries the club members list shows below.
  void SetAccountSource(ClubAccountSource source) { m_account = std::move(source); }
  // Called after the passport window has closed (the settings changed).
  void SetPassportChanged(std::function<void()> changed) { m_passportChanged = std::move(changed); }

  TopTenList List() const { return m_list; }
  // Chooses a list and draws it (what a click on its icon does).
  void SelectList(TopTenList list);
  // Asks the service for the chosen list, its count and the player's
  // entries, and draws them when the answers are in (Redraws counts up).
  // A refresh due while one is under way runs once that one has ended.
  void Redraw();
  void OpenPassport();

  // What was drawn last: the rows of the list and of the player, whether
  // each area says "No Connect", and the count line.
  const std::vector<TopTenRow>& Rows() const { return m_rows; }
  const std::vector<TopTenRow>& PlayerRows() const { return m_playerRows; }
  bool ListUnreachable() const { return m_listFailed; }
  bool PlayerUnreachable() const { return m_playerFailed; }
  const QImage& ListPicture() const { return m_listPicture; }
  const QImage& PlayerPicture() const { return m_playerPicture; }
  // Drawings finished since the window was made.
  int Redraws() const { return m_redraws; }
  // A drawing is under way (its answers have not all come).
  bool Busy() const { return m_busy; }

  std::array<QLabel*, 3> Icons{};  // Windows, Android, club members
  QLabel* ImageList = nullptr;
  QLabel* LabelCount = nullptr;
  QLabel* ImagePlayer = nullptr;
  QTimer* Timer1 = nullptr;
  board_view::StyledButton* Button1 = nullptr;  // Ok
  board_view::StyledButton* Button2 = nullptr;  // Passport

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The answers of one drawing, gathered until the last one is in.
  struct Drawing {
    std::optional<std::vector<TopTenRow>> rows, playerRows;
    std::optional<int> count;
    bool listFailed = false, playerFailed = false;
  };
  void DrawIcons();
  void Drawn(const Drawing& drawing);
  QImage DrawRows(const std::vector<TopTenRow>& rows, bool failed) const;

  club::ClubClient& m_client;
  files::Settings& m_settings;
  TopTenList m_list;
  ClubAccountSource m_account;
  std::function<void()> m_passportChanged;
  std::vector<TopTenRow> m_rows, m_playerRows;
  bool m_listFailed = false, m_playerFailed = false;
  bool m_busy = false;
  bool m_again = false;
  int m_redraws = 0;
  QImage m_listPicture, m_playerPicture;
};

}  // namespace quarnel::dialogs
