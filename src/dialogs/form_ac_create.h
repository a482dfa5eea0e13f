// SPDX-License-Identifier: GPL-3.0-or-later
// The tournament account window TFAcCreate: a new world tournament
// account is registered with the club service and kept in the tournament
// file. It talks to the service through the program's one club client; the
// answer comes back as an event, and a window closed meanwhile ignores it.
#pragma once

#include <QString>
#include <array>
#include <functional>

#include "dialogs/tour_common.h"
#include "dialogs/world_tournament.h"

class QComboBox;
class QLineEdit;

namespace quarnel::dialogs {

class TFAcCreate : public ProgramDialog {
  Q_OBJECT
 public:
  // `account` and `registered` are the tournament window's; they change
  // when the service accepts the new account.
  TFAcCreate(club::ClubClient& client, club::TNuvTour& account, bool& registered, QString filePath,
             TourMessageFn message, QWidget* parent = nullptr);

  // Called with the account when the service accepts it, even when this
  // window has been closed while the request was under way.
  void SetRegisteredHook(std::function<void(const club::TNuvTour&)> hook) { m_onRegistered = std::move(hook); }
  // The registration is under way.
  bool Registering() const { return m_registering; }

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
  std::function<void(const club::TNuvTour&)> m_onRegistered;
  bool m_registering = false;
};

}  // namespace quarnel::dialogs
