// SPDX-License-Identifier: GPL-3.0-or-later
// The world online tournament's window TFTour: open a table or sit at one,
// then the network game starts (the account window TFAcCreate and the Top
// Ten TFormTourTop10 open from it). It talks to the club service through
// the program's one client: a request
// goes out, the window's controls rest while it runs, and the answer comes
// back as an event. A window closed meanwhile simply ignores its answers
// (a table the service opened for a window that is gone is removed again).
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <array>
#include <functional>
#include <optional>

#include "dialogs/tour_common.h"
#include "dialogs/world_top_ten.h"
#include "dialogs/world_tournament.h"
#include "net/rendezvous.h"

class QLineEdit;
class QTableWidget;
class QTimer;

namespace quarnel::board_view {
class PictureBox;
}  // namespace quarnel::board_view

namespace quarnel::club {
class Outbox;
}  // namespace quarnel::club

namespace quarnel::files {
struct Settings;
}  // namespace quarnel::files

namespace quarnel::net {
class PeerConnection;
}  // namespace quarnel::net

namespace quarnel::dialogs {

using board_view::PictureBox;

class TFTour : public ProgramDialog {
  Q_OBJECT
 public:
  TFTour(club::ClubClient& client, net::PeerConnection& connection, files::Settings& settings, QString filePath,
         TourMessageFn message, QWidget* parent = nullptr);
  ~TFTour() override;

  // The opening steps: the tournament file, the login, the grid, the
  // tables, the addresses. The login and the reads answer later; until
  // then the controls rest. When the service does not answer the login,
  // the player is told and the window closes (OpeningFailed).
  void Prepare();
  // Prepare and show modally; true when a connection was made and the
  // world tournament game is to start (the connection is then up).
  bool Run();
  // The opening's answers have all come and no request is under way.
  bool Ready() const { return m_opening == Opening::Done && m_requests == 0; }
  bool OpeningFailed() const { return m_opening == Opening::Failed; }
  // Requests of the window under way.
  int Requests() const { return m_requests; }
  // The logged-in club account, whose identity a new tournament account
  // starts from.
  void SetClubIdentity(ClubAccountSource source) { m_identity = std::move(source); }
  // Opens the help (the help picture's click); without one the picture
  // does nothing.
  void SetHelpOpener(std::function<void()> open) { m_openHelp = std::move(open); }
  // The outbox the provisional loss goes through, so that it reaches the
  // service before the game's real result, which follows it there.
  void SetOutbox(club::Outbox* outbox) { m_outbox = outbox; }
  // How the service took the provisional loss sent when the game started:
  // nothing until it answers.
  std::optional<bool> LossReported() const { return m_lossReported; }
  bool StartConfirmed() const { return m_startConfirmed; }
  const WorldGame& Game() const { return m_game; }
  const club::TNuvTour& Account() const { return m_game.account; }
  bool Registered() const { return m_registered; }
  bool Waiting() const { return m_waiting; }
  // Where the interface addresses come from (tests give their own).
  void SetAddressSource(std::function<QStringList()> source) { m_addressSource = std::move(source); }
  // Shows a table list as the service gave it (nothing: no reply).
  void ShowTables(const std::optional<club::List10<club::TNuvTable>>& tables);

  QLabel* LabelTitle = nullptr;  // the heading
  PictureBox* ImageHelp = nullptr;
  QLabel* LabelSit = nullptr;
  QLabel* LabelTime = nullptr;
  QLabel* LabelYou = nullptr;
  QLabel* LabelPort = nullptr;
  QLabel* LabelIp = nullptr;
  QLabel* LabelInfo = nullptr;
  QTableWidget* SG = nullptr;
  std::array<board_view::StyledButton*, 10> ButtonT{};
  board_view::StyledButton* ButtonCreate = nullptr;
  board_view::StyledButton* ButtonUp = nullptr;
  board_view::StyledButton* ButtonClose = nullptr;
  board_view::StyledButton* ButtonAc = nullptr;
  board_view::StyledButton* ButtonTop = nullptr;
  QLineEdit* EditPort = nullptr;
  std::array<QLineEdit*, 6> EditIP{};
  QTimer* Timer1 = nullptr;
  // While the player's table waits, it is opened again on the service every
  // few minutes: the service lets a table no one has renewed for ten
  // minutes go.
  QTimer* TimerTable = nullptr;
  static constexpr int kTableRenewMs = 4 * 60 * 1000;
  // How long the relay may fail to hold a relayed table before the table is
  // withdrawn (a whole renewal; tests shorten it).
  void SetRelayGraceMs(int ms) { m_relayGraceMs = ms; }

  void done(int result) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Opened();
  void RefreshGrid();
  void RefreshTables();
  // A request of the window starts or ends: the controls rest while any runs.
  void BeginRequest();
  void EndRequest();
  void TableCreated(bool created, quint16 port);
  void RenewTable();
  void FillAddresses();
  void ShowAddresses(const QStringList& local, const QString& outside);
  void SelectAddress(int index);
  void SitAt(int place);
  void CreateOrCancel();
  void CancelTable();
  void OpenAccount();
  void OpenTop10();
  void SetIdleControls(bool enabled);
  void LeaveSeat();
  void ConnectionFailedTick();
  void Connected();
  void ReportProvisionalLoss();

  club::ClubClient& m_client;
  net::PeerConnection& m_connection;
  // How the window meets its opponent over the connection: it only shows the state.
  net::Rendezvous m_rendezvous{m_connection};
  files::Settings& m_settings;
  QString m_filePath;
  TourMessageFn m_message;
  WorldGame m_game;
  bool m_registered = false;
  bool m_waiting = false;
  bool m_startConfirmed = false;
  bool m_connectFailed = false;
  enum class Opening { Pending, Done, Failed } m_opening = Opening::Pending;
  // Answers of an earlier opening, or of a window closed since, are dropped.
  int m_generation = 0;
  int m_requests = 0;
  bool m_inAccountWindow = false;
  std::optional<bool> m_lossReported;
  ClubAccountSource m_identity;
  std::function<void()> m_openHelp;
  club::Outbox* m_outbox = nullptr;
  enum class Role { None, Server, Client } m_role = Role::None;
  int m_selectedIp = -1;
  bool m_ipChosen = false;  // the player picked an address: the outside one no longer moves it
  std::function<QStringList()> m_addressSource;
  QString m_lastPort;
  std::optional<club::List10<club::TNuvTable>> m_tables;
  // The table as it was opened on the service, sent again to renew it.
  club::TNuvTable m_table;
  // Whether the table waits at the club's relay too, and since when the
  // relay has not held it (invalid while it does): a table the relay cannot
  // hold for a whole renewal is withdrawn, never listed but unreachable.
  bool m_relayed = false;
  QElapsedTimer m_relayDown;
  int m_relayGraceMs = kTableRenewMs;
};

}  // namespace quarnel::dialogs
