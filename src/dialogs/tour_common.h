// SPDX-License-Identifier: GPL-3.0-or-later
// What the world tournament's windows share: the words-table entries they
// show, the lengths the service keeps and the small makers of their
// controls. Only the tournament windows' sources include it.
#pragma once

#include <QLabel>
#include <QRect>
#include <QString>
#include <string>

#include "board_view/controls/styled_button.h"
#include "files/club.h"
#include "words/qt_words.h"
#include "words/words.h"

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

inline board_view::StyledButton* MakeButton(QWidget* parent, const QRect& at) {
  auto* b = new board_view::StyledButton(parent);
  b->setGeometry(at);
  return b;
}

inline QLabel* MakeLabel(QWidget* parent, const QRect& at) {
  auto* l = new QLabel(parent);
  l->setGeometry(at);
  return l;
}

inline int RoundRating(double r) { return static_cast<int>(files::RoundHalfEven(r)); }

}  // namespace quarnel::dialogs::tour
