// The world online tournament: the tournament window TFTour (open a table
// or sit at one, then the network game starts), the tournament account
// window TFAcCreate, and the tournament Top Ten TFormTourTop10. All of them
// talk to the club service through the main window's one client and wait
// for answers with AwaitClub, so the window keeps painting meanwhile.
#pragma once

#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "club/club_client.h"
#include "dialogs/program_dialog.h"
#include "files/settings.h"
#include "game/game_types.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;
class QTimer;

namespace quarnel::board_view {
class StyledButton;
}

namespace quarnel::net {
class PeerConnection;
}

namespace quarnel::app {

// How the tournament windows tell the player something; the message window
// by default.
using TourMessageFn = std::function<void(const QString& line1, const QString& line2)>;

// A new tournament account: nick, city and e-mail empty, country "1-001",
// sex "M", no dates, rating 1000.
club::TNuvTour PresetTourAccount();
// A fresh account key: 30 characters of the 62 letters and digits, drawn
// from the system's secure generator.
std::string NewTourKey();
// Today in the system's short date form (dd.MM.yyyy).
std::string TodayText();
// A table's address as the service hands it on: four decimal groups of at
// most three digits, each 0-255; nothing else is connected to.
bool IsTableAddress(const std::string& ip);

// A world tournament game about to start or being played: the account,
// the rating before the game and the opponent's rating.
struct WorldGame {
  club::TNuvTour account;
  int ratingBefore = 1000;
  int opponentRating = 1000;
  bool server = false;
};

// The account's rating after the game's result (from the rating before it)
// with the game's date; what goes to the service.
club::TNuvTour RatedAccount(const WorldGame& game, game::Result result);

class TFAcCreate : public dialogs::ProgramDialog {
  Q_OBJECT
 public:
  // `account` and `registered` are the tournament window's; they change
  // when the service accepts the new account.
  TFAcCreate(club::ClubClient& client, club::TNuvTour& account, bool& registered, QString filePath,
             TourMessageFn message, QWidget* parent = nullptr);

  QLineEdit* EditNick = nullptr;
  QLineEdit* EditCity = nullptr;
  QLineEdit* EditEmail = nullptr;
  QLineEdit* EditKey = nullptr;
  QComboBox* ComboContinent = nullptr;
  QComboBox* ComboCountry = nullptr;
  QComboBox* ComboSex = nullptr;
  std::array<QLabel*, 3> Lamps{};  // nick, city, e-mail
  board_view::StyledButton* ButtonCreate = nullptr;
  board_view::StyledButton* ButtonOk = nullptr;

 private:
  void FillCountries();
  void Check();
  void Create();
  void EnableAll(bool on);

  club::ClubClient& m_client;
  club::TNuvTour& m_account;
  bool& m_registered;
  QString m_filePath;
  TourMessageFn m_message;
};

class TFormTourTop10 : public dialogs::ProgramDialog {
  Q_OBJECT
 public:
  TFormTourTop10(club::ClubClient& client, QWidget* parent = nullptr);
  // Asks the service again (the timer does it every 10 seconds).
  void Refresh();
  // How many times the list has been asked for and the answer shown.
  int Refreshes() const { return m_refreshes; }

  QTableWidget* Grid = nullptr;  // place, country, sex, nick, city, rating
  QLabel* LabelTotal = nullptr;
  QLabel* LabelNoConnect = nullptr;  // shown while the service does not answer
  QTimer* Timer1 = nullptr;
  board_view::StyledButton* ButtonOk = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  club::ClubClient& m_client;
  bool m_busy = false;
  int m_refreshes = 0;
};

class TFTour : public dialogs::ProgramDialog {
  Q_OBJECT
 public:
  TFTour(club::ClubClient& client, net::PeerConnection& connection, files::Settings& settings, QString filePath,
         TourMessageFn message, QWidget* parent = nullptr);
  ~TFTour() override;

  // The opening steps: the tournament file, the login, the grid, the
  // tables, the addresses. False when the service does not answer (the
  // player has been told; the window does not open).
  bool Prepare();
  // Prepare and show modally; true when a connection was made and the
  // world tournament game is to start (the connection is then up).
  bool Run();
  bool StartConfirmed() const { return m_startConfirmed; }
  const WorldGame& Game() const { return m_game; }
  const club::TNuvTour& Account() const { return m_game.account; }
  bool Registered() const { return m_registered; }
  bool Waiting() const { return m_waiting; }
  // Shows a table list as the service gave it (nothing: no reply).
  void ShowTables(const std::optional<club::List10<club::TNuvTable>>& tables);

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

  void done(int result) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void RefreshGrid();
  void RefreshTables();
  void FillAddresses();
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
  files::Settings& m_settings;
  QString m_filePath;
  TourMessageFn m_message;
  WorldGame m_game;
  bool m_registered = false;
  bool m_waiting = false;
  bool m_startConfirmed = false;
  bool m_connectFailed = false;
  enum class Role { None, Server, Client } m_role = Role::None;
  int m_selectedIp = -1;
  QString m_lastPort;
  std::optional<club::List10<club::TNuvTable>> m_tables;
};

}  // namespace quarnel::app
