// SPDX-License-Identifier: GPL-3.0-or-later
// The score and information window: one of three ten-line tables drawn as
// text on a picture - the champions, the history of network games, or the
// score sheet of one player. The caller picks the page (and the player of
// the score sheet) and shows the window modally; every show rebuilds the
// page from the current data.
#pragma once

#include <QImage>
#include <QString>
#include <string>

#include "dialogs/info_pages.h"
#include "dialogs/program_dialog.h"
#include "files/club.h"
#include "files/history_logs.h"

class QLabel;

namespace quarnel::board_view {
class AnimatedPicture;
class StyledButton;
class TNuvLabel;
}  // namespace quarnel::board_view

namespace quarnel::dialogs {

// Paints a page's table as the window shows it: the dialog gradient where
// the picture sits in a window `clientHeight` high, the frame and grid, then
// the text in a shadow pass and a main pass one pixel off.
QImage RenderInfoTable(const InfoPageLayout& layout, int scheme);

class TFormInfo : public ProgramDialog {
  Q_OBJECT
 public:
  explicit TFormInfo(QWidget* parent = nullptr);

  // The club whose Top 10 and records pages 1 and 3 show; it must outlive
  // the window.
  void SetClub(const files::ClubLog* club) { m_club = club; }
  // The network history file page 2 reloads on every show, and the history
  // it shows when the file cannot be read.
  void SetNetLogPath(std::string path) { m_netLogPath = std::move(path); }
  void SetNetLog(const files::NetLog& log) { m_netLog = log; }
  const files::NetLog& NetLog() const { return m_netLog; }
  // The logged-in club member's nick, the name of score sheet 10.
  void SetClubNick(const std::string& nick) { m_clubNick = nick; }

  void SetInfoPage(InfoPage page) { m_page = page; }
  InfoPage Page() const { return m_page; }
  void SetScorePlayer(int gameMode) { m_scorePlayer = gameMode; }
  int ScorePlayer() const { return m_scorePlayer; }

  // Sets the page (and the player of page 3), reloads the network history
  // for page 2 and shows the window modally.
  void ShowPage(InfoPage page, int scorePlayer = 0);
  // Page 2's reload: the history file read again. A file that cannot be
  // read keeps the history held before and tells the player why.
  void ReloadNetLog();

  // The page as last laid out, and the table picture drawn for it.
  const InfoPageLayout& Layout() const { return m_layout; }
  const QImage& TablePicture() const { return m_picture; }

  board_view::TNuvLabel* NuvLabel1 = nullptr;
  board_view::TNuvLabel* NuvLabel2 = nullptr;
  board_view::AnimatedPicture* RxGIFAn1 = nullptr;
  QLabel* Image1 = nullptr;
  board_view::StyledButton* CButton1 = nullptr;

 public slots:
  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void LayoutPage();

  const files::ClubLog* m_club = nullptr;
  files::NetLog m_netLog;
  std::string m_netLogPath;
  std::string m_clubNick;
  InfoPage m_page = InfoPage::Champions;
  int m_scorePlayer = 0;
  InfoPageLayout m_layout;
  QImage m_picture;
};

}  // namespace quarnel::dialogs
