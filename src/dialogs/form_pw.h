// SPDX-License-Identifier: GPL-3.0-or-later
// The welcome dialog, the entry window of a tournament against the computer
// and of a network game.
//
// Against the computer a member of the club gives their password, a new
// player gives a name and the password twice. For a network game the player
// gives a name, chooses to create the game (server) or to join it (client),
// gives the server's address and the port, and the dialog waits, with Ok
// disabled, until the other copy has answered the handshake; Cancel gives up
// waiting, a second Cancel closes. "My IP-addresses" shows this machine's
// addresses, so that the server's player can tell them to the other player,
// with the address the outside sees (asked of the club service). When the
// club's relay gives the waiting server a game code, the status line shows
// it; the client's player may type that code (sixteen digits, in groups or not) instead of an
// address, and the game goes through the club.
//
// On Ok the input is checked; a refusal is shown in the status line and the
// dialog stays open with the faulty field focused. A confirmed start leaves
// the names for the game here and, for a new player against the computer,
// the new record in the club's working slot.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "dialogs/program_dialog.h"
#include "dialogs/welcome_checks.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTimer;

namespace quarnel::board_view {
class AnimatedPicture;
class StyledButton;
}  // namespace quarnel::board_view

namespace quarnel::game {
class ClubTournament;
}

namespace quarnel::dialogs {

class NetworkSetup;

// The texts and hints of the six address fields after "My IP-addresses": the
// local addresses from the first field on, then the external address, then
// "127.0.0.1" with the hint "Loop". What does not fit any more goes into the
// last field, so the last one written is what it shows. Fields not written
// stay empty and hidden (`shown` false).
struct AddressField {
  QString text;
  QString hint;
  bool shown = false;
  friend bool operator==(const AddressField&, const AddressField&) = default;
};
std::array<AddressField, 6> AddressFields(const QStringList& local, const QString& external,
                                          const QString& externalHint);

// The IPv4 addresses of this machine's network interfaces that are up,
// loopback left out (it is shown on its own).
QStringList LocalIpv4Addresses();

class TFormPw : public ProgramDialog {
  Q_OBJECT
 public:
  // The club must outlive the dialog, which only reads it.
  explicit TFormPw(const game::ClubTournament& club, QWidget* parent = nullptr);

  // Shows the dialog modally for tournament mode `gameMode` (1-5 a member,
  // 6 a new player) and tells whether the game may start.
  bool AskTournament(int gameMode);
  // Shows the dialog modally for a network game, `gameMode` 7 a single game
  // or 6 a network tournament, and tells whether the game may start: the
  // handshake with the other copy is then done. The network must outlive the
  // dialog; the dialog sets its two callbacks each time it starts waiting
  // and ignores them while it is not waiting.
  bool AskNetwork(int gameMode, NetworkSetup& network);
  // Makes the next show a network game over `network`, or (null) a
  // tournament against the computer. AskNetwork and AskTournament set it.
  void SetNetwork(NetworkSetup* network) { m_network = network; }
  bool IsNetworkGame() const { return m_network != nullptr; }

  void SetGameMode(int gameMode) { m_gameMode = gameMode; }
  int GameMode() const { return m_gameMode; }
  bool StartConfirmed() const { return m_startConfirmed; }
  // The sides' names of the confirmed game.
  const std::string& OwnName() const { return m_ownName; }
  const std::string& OpponentName() const { return m_opponentName; }
  // The new player a confirmed "New player" start names, their name and
  // password cut to what the club keeps; nothing for a member, a network
  // game or an unconfirmed show. The dialog changes no club: the caller
  // enters the new player.
  struct NewPlayer {
    std::string name;
    std::string password;
    bool operator==(const NewPlayer&) const = default;
  };
  const std::optional<NewPlayer>& ConfirmedNewPlayer() const { return m_newPlayer; }
  // The name last typed here, kept in the settings between runs.
  void SetLastPlayerName(const std::string& name) { m_lastPlayerName = name; }
  const std::string& LastPlayerName() const { return m_lastPlayerName; }
  // The server address and the port text last typed, kept in the settings
  // between runs.
  void SetLastAddress(const std::string& address) { m_lastAddress = address; }
  const std::string& LastAddress() const { return m_lastAddress; }
  void SetLastPort(const std::string& port) { m_lastPort = port; }
  const std::string& LastPort() const { return m_lastPort; }
  // The network role: 1 this copy creates the game (server), 2 it joins
  // (client). Meaningful after a network game was confirmed.
  int NetRole() const { return m_netRole; }
  // The role the next network game starts with (the one chosen last).
  void SetLastRole(int role) { m_lastRole = role; }
  int LastRole() const { return m_lastRole; }
  bool IsServer() const { return m_netRole == 1; }
  // Between Ok and the handshake (or Cancel, or closing).
  bool IsConnecting() const { return m_connecting; }
  // The game code the relay gave the waiting server (empty: none).
  const QString& GameCode() const { return m_gameCode; }
  // The invite link "Copy invite link" puts in the clipboard (empty: none).
  const QString& InviteLink() const { return m_inviteLink; }
  // The next network show joins the game with `code` (an invite link
  // opened): the client's role, the code in the address field; the player
  // gives the name and confirms.
  void SetJoinCode(const QString& code) { m_joinCode = code; }
  // Where "My IP-addresses" takes the local addresses from (tests give
  // their own); LocalIpv4Addresses unless set.
  void SetAddressSource(std::function<QStringList()> source) { m_addressSource = std::move(source); }

  QLabel* Label1 = nullptr;                      // "Enter your name:"
  QLabel* Label2 = nullptr;                      // "Enter your password:"
  QLabel* Label3 = nullptr;                      // "And still time for check..."
  QLabel* Label4 = nullptr;                      // status line
  QLabel* Label5 = nullptr;                      // "Server / Client"
  QLineEdit* Edit1 = nullptr;                    // name
  QLineEdit* Edit2 = nullptr;                    // password, or the server's address
  QLineEdit* Edit3 = nullptr;                    // password again, or the port
  QGroupBox* RadioGroup1 = nullptr;              // server or client
  QRadioButton* RadioServer = nullptr;           // "The server creates game"
  QRadioButton* RadioClient = nullptr;           // "The client enters game"
  std::array<QLineEdit*, 6> EditIP{};            // EditIP1-EditIP6, read only
  board_view::StyledButton* CButton1 = nullptr;  // "Ok"
  board_view::StyledButton* CButton2 = nullptr;  // "Cancel"
  board_view::StyledButton* CButton3 = nullptr;  // "My IP-addresses"
  board_view::StyledButton* CButton4 = nullptr;  // "Copy invite link", beside the code line
  QTimer* Timer1 = nullptr;                      // watches a client's failed connection
  board_view::AnimatedPicture* RxGIFAn1 = nullptr;

 public slots:
  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void PrepareCommon();
  void PrepareTournament();
  void PrepareNetwork();
  void Ok();
  void OkTournament();
  void OkNetwork();
  void Refuse(const WelcomeVerdict& verdict);
  void RefuseNetwork(int messageEntry, QLineEdit* field);
  void Cancel();
  void StopWaiting();
  void RoleChosen(int role);
  void AddressEdited(const QString& text);
  void PortEdited(const QString& text);
  void Timer1Tick();
  void ShowAddresses();
  void OnHandshakeDone(const QString& opponentName);
  void OnConnectFailed();
  void OnCodeGiven(const QString& code);
  void ShowLinkRow(bool shown);
  void CopyInviteLink();
  void ShowWaiting();
  void FillAddressFields(const QStringList& local, const QString& external, const QString& hint);

  const game::ClubTournament& m_club;
  std::optional<NewPlayer> m_newPlayer;
  int m_gameMode = 6;
  bool m_startConfirmed = false;
  std::string m_ownName;
  std::string m_opponentName;
  std::string m_lastPlayerName;

  NetworkSetup* m_network = nullptr;
  std::string m_lastAddress;
  QString m_addressShown;  // the address field's last acceptable text
  std::string m_lastPort;
  int m_netRole = 0;
  int m_lastRole = 0;  // the role chosen last, shown again the next time
  bool m_connecting = false;
  bool m_clientError = false;
  bool m_joinedByCode = false;  // the wait under way joined by a game code
  std::function<QStringList()> m_addressSource;
  QString m_gameCode;
  QString m_inviteLink;
  QString m_joinCode;        // an invite link's code for the next show
  int m_addressRequest = 0;  // answers of an earlier "My IP-addresses" are dropped
};

}  // namespace quarnel::dialogs
