// SPDX-License-Identifier: GPL-3.0-or-later
// What the world tournament's windows share: the declarations their three
// headers all use (the dialog they are, the club's client and lists, a
// label and a button), the words-table entries they show, the lengths the
// service keeps and the small makers of their controls.
#pragma once

#include <QString>
#include <string>

#include "club_wire/wire.h"
#include "dialogs/program_dialog.h"
#include "words/entries.h"

class QLabel;
class QRect;
class QWidget;

namespace quarnel::board_view {
class StyledButton;
}  // namespace quarnel::board_view

namespace quarnel::club {
class ClubClient;
}  // namespace quarnel::club

namespace quarnel::dialogs::tour {

// Words of the tournament windows.
constexpr int kTitle = words::Entry::TourTitle, kTop10Title = words::Entry::TourTopTenTitle,
              kNoConnect = words::Entry::TourNoConnect;
constexpr int kSitAt = words::Entry::SitAtTable, kTimeFor = words::Entry::TimeForReflection,
              kMinutes = words::Entry::Minutes, kYou = words::Entry::You, kPort = words::Entry::Port,
              kMyIps = words::Entry::MyIpAddresses;
constexpr int kCreateTable = words::Entry::CreateTable, kRefresh = words::Entry::Refresh, kClose = words::Entry::Close,
              kTop10 = words::Entry::TopTenTab, kMyAccount = words::Entry::MyAccount,
              kCreateAccount = words::Entry::CreateAnAccount;
constexpr int kNick = words::Entry::Nick, kRating = words::Entry::Rating, kPlace = words::Entry::Place,
              kGames = words::Entry::NumberOfGames, kRegistration = words::Entry::Registration,
              kLastGame = words::Entry::LastGame;
constexpr int kServerSilent = words::Entry::ServerSilent, kTableGone = words::Entry::TableGone,
              kLostServer = words::Entry::LostServer, kExpecting = words::Entry::WaitingForOpponent,
              kNoGames = words::Entry::NoGamesOpen, kTableNotCreated = words::Entry::TableNotCreated,
              kCancel = words::Entry::Cancel;
constexpr int kCountry = words::Entry::Country, kCity = words::Entry::City, kSex = words::Entry::Sex,
              kKey = words::Entry::Key, kMale = words::Entry::Male, kFemale = words::Entry::Female,
              kCreate = words::Entry::Create;
constexpr int kFile = words::Entry::FileLabel, kExists = words::Entry::AlreadyExists,
              kFailedServer = words::Entry::AccountNotCreatedOnServer,
              kFailedDisk = words::Entry::AccountNotCreatedOnDisk, kCreated = words::Entry::TourAccountCreated,
              kTotal = words::Entry::TotalPlayers;
constexpr int kIncorrectPort = words::Entry::IncorrectPort, kHelp = words::Entry::MenuHelp;
constexpr const char* kUnknownOpponent = "Unknown";
constexpr int kNameLength = 10;
constexpr int kKeyLength = 30;
constexpr int kTop10RefreshMs = 10000;

inline QString Q(const std::string& s) { return QString::fromStdString(s); }

// A button or a label of `parent` at `at`.
board_view::StyledButton* MakeButton(QWidget* parent, const QRect& at);
QLabel* MakeLabel(QWidget* parent, const QRect& at);

// A rating as the service keeps it: a whole number, halves to even.
int RoundRating(double r);

}  // namespace quarnel::dialogs::tour
