// SPDX-License-Identifier: GPL-3.0-or-later
// The program's side of the online club for the whole run: the one client
// of the club service every club window sends through, the player's club
// account, what the service directory switched at start-up, the results
// waiting for the club, the start report and the automatic login with the
// stored login. Windows show it and ask it; they keep none of it.
#pragma once

#include <QObject>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "club_wire/club_address.h"
#include "club_wire/operations.h"
#include "dialogs/world_top_ten.h"

namespace quarnel::club {
class Account;
class ClubClient;
class Outbox;
}  // namespace quarnel::club

namespace quarnel::app {

class ProgramState;

class ClubSession : public QObject {
  Q_OBJECT

 public:
  explicit ClubSession(ProgramState& state, QObject* parent = nullptr);
  ~ClubSession() override;

  club::ClubClient& Client() { return *m_client; }
  // The player's club account: its state, the logged-in member, the game
  // record. The club members window and the rated game read and change it.
  club::Account& Account() { return *m_account; }
  const club::Account& Account() const { return *m_account; }
  // What the club's service directory switched at start-up: the chat and
  // the World Top Ten stay on until it says otherwise.
  const club::DirectoryOutcome& Directory() const { return m_directory; }
  // The results waiting for the club (made by Start; null before).
  club::Outbox* Outbox() { return m_outbox.get(); }

  // The club this run uses instead of the built-in one (`quarnel --club`):
  // every service address comes from its base, the directory's answer is
  // not written to the settings, and the stored login and the waiting
  // results are the ones kept for that club. Called before SettingsRead.
  void UseClubForRun(const club::ClubAddress& address);
  // The club in use when it is not the built-in one on this computer.
  const std::optional<club::ClubAddress>& ChosenClub() const { return m_chosen; }
  // The player chose a club in the options (nothing: the club on this
  // computer). It takes effect at once for every club window, the
  // statistics, the echo and the relay, and is kept in the settings: the
  // account logs out of the old club and logs in with the login kept for
  // the new one. False, with nothing changed, while a rated game is under
  // way or the account is waiting for an answer.
  bool ChooseClub(const std::optional<club::ClubAddress>& address);
  // How the program names the club in use: the name its directory gives,
  // else its address as typed; empty for the club on this computer until
  // its directory names it.
  QString ClubName() const;
  // The folder of what is kept per club (the stored login, the photos, the
  // waiting results): the data folder for the built-in club, a folder of
  // its own under "Clubs" for any other.
  QString ClubFolder() const;

  // The settings have just been read: the World Top Ten goes to the
  // address they keep, and the directory is asked when it is due.
  void SettingsRead(bool directoryDue);
  // The history logs are read: the outbox opens, the start report goes
  // once, and the stored login is tried in the background.
  void Start();
  // The program closes: answers that arrive afterwards change nothing.
  void Close() { m_closing = true; }

  // The club statistics of a finished game (twelve counters); sent once,
  // its answer not awaited.
  void ReportGameStatistics(const std::array<int, 12>& counters);

  // Where the logged-in identity comes from for the windows that ask for a
  // nick, city, country and sex (tests set their own; by default the
  // account's).
  void SetClubAccountSource(dialogs::ClubAccountSource source) { m_accountSource = std::move(source); }
  // The logged-in club account's identity; nothing while logged out.
  std::optional<dialogs::ClubAccountView> ClubIdentity() const;

 signals:
  // The account changed on its own (the automatic login answered).
  void AccountChanged();
  // The number of results waiting for the club changed (or the outbox opened).
  void OutboxChanged();
  // Another club is in use, or the club in use named itself.
  void ClubChanged();

 private:
  void FetchDirectory();
  // Every address, the stored login and the outbox go to `address`'s club.
  void SwitchTo(const std::optional<club::ClubAddress>& address);
  void ReportStartUp();
  void SendStartReport();
  void OpenOutbox();
  void AutoLogin();

  ProgramState& m_state;
  std::unique_ptr<club::ClubClient> m_client;
  std::unique_ptr<club::Account> m_account;
  std::unique_ptr<club::Outbox> m_outbox;
  club::DirectoryOutcome m_directory;
  std::optional<club::ClubAddress> m_chosen;
  bool m_runClub = false;    // the club came from the command line
  int m_clubGeneration = 0;  // counts the switches between clubs
  dialogs::ClubAccountSource m_accountSource;
  bool m_directoryPending = false;
  bool m_startReportDue = false;
  bool m_autoLoginDue = false;
  bool m_closing = false;
};

}  // namespace quarnel::app
