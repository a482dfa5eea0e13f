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
#include "words/words.h"

namespace quarnel::dialogs::tour {

inline QString Word(int entry) { return QString::fromStdString(words::WordText(entry)); }

// Words of the tournament windows.
constexpr int kTitle = 440, kTop10Title = 441, kNoConnect = 442;
constexpr int kSitAt = 255, kTimeFor = 269, kMinutes = 270, kYou = 161, kPort = 69, kMyIps = 68;
constexpr int kCreateTable = 260, kRefresh = 271, kClose = 211, kTop10 = 360, kMyAccount = 256, kCreateAccount = 257;
constexpr int kNick = 219, kRating = 250, kPlace = 112, kGames = 217, kRegistration = 251, kLastGame = 252;
constexpr int kServerSilent = 258, kTableGone = 253, kLostServer = 254, kExpecting = 78, kNoGames = 79,
              kTableNotCreated = 259, kCancel = 44;
constexpr int kCountry = 220, kCity = 221, kSex = 222, kKey = 261, kMale = 229, kFemale = 230, kCreate = 262;
constexpr int kFile = 263, kExists = 264, kFailedServer = 265, kFailedDisk = 266, kCreated = 267, kTotal = 268;
constexpr int kIncorrectPort = 74, kHelp = 38;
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
