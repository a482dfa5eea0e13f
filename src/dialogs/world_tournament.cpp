// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/world_tournament.h"

#include <QDate>
#include <QHostAddress>
#include <QRandomGenerator>

#include "dialogs/tour_common.h"
#include "files/club.h"
#include "files/constants.h"

namespace quarnel::dialogs {

using namespace tour;

// --- account, key, dates, addresses ---------------------------------------------------

club::TNuvTour PresetTourAccount() {
  club::TNuvTour a;
  a.GID = files::GameCode;
  a.Nick = a.City = a.Email = a.Key = "";
  a.Country = "1-001";
  a.Sex = "M";
  a.Date1 = a.Date2 = "00.00.0000";
  a.Rating = 1000;
  a.Sessions = 0;
  a.R13 = a.R14 = 0;
  a.R15 = "#";
  return a;
}

std::string NewTourKey() {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string key;
  QRandomGenerator* random = QRandomGenerator::system();
  // 62 is the alphabet without its closing null character. The bound itself is never drawn, so the
  // index runs from 0 to 61.
  for (int i = 0; i < kKeyLength; ++i) key += kAlphabet[random->bounded(62)];
  return key;
}

std::string TodayText() { return QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")).toStdString(); }

bool IsTableAddress(const std::string& ip) {
  int groups = 0, digits = 0, value = 0;
  // Runs one step past the last character so that the final group is closed by the same branch as
  // those ending in a dot.
  for (std::size_t i = 0; i <= ip.size(); ++i) {
    if (i == ip.size() || ip[i] == '.') {
      // No digits means an empty group, as in "1..2.3" or after a trailing dot.
      if (digits == 0 || value > 255) return false;
      ++groups;
      digits = value = 0;
      continue;
    }
    // The digit count is tested before the value grows, so a group never exceeds 999. Leading
    // zeros are accepted: "001" counts as 1.
    if (ip[i] < '0' || ip[i] > '9' || ++digits > 3) return false;
    value = value * 10 + (ip[i] - '0');
  }
  return groups == 4;
}

bool IsPublicAddress(const QString& ip) {
  QHostAddress address;
  // Text that does not parse and IPv6 addresses both count as not public.
  if (!address.setAddress(ip) || address.protocol() != QAbstractSocket::IPv4Protocol) return false;
  static const char* const kPrivate[] = {"10.0.0.0/8",    "172.16.0.0/12", "192.168.0.0/16",
                                         "100.64.0.0/10", "127.0.0.0/8",   "169.254.0.0/16"};
  for (const char* range : kPrivate)
    if (address.isInSubnet(QHostAddress::parseSubnet(QString::fromLatin1(range)))) return false;
  return true;
}

QStringList TourAddresses(const QStringList& local, const QString& outside) {
  QStringList addresses = local.mid(0, 4);
  // A club on this machine sees the loopback, which is shown anyway.
  if (!outside.isEmpty() && !addresses.contains(outside) && !QHostAddress(outside).isLoopback()) addresses << outside;
  addresses << QStringLiteral("127.0.0.1");
  return addresses;
}

int PreferredTourAddress(const QStringList& addresses, const QString& outside) {
  for (int i = 0; i < addresses.size(); ++i)
    if (IsPublicAddress(addresses[i])) return i;
  if (!outside.isEmpty() && !QHostAddress(outside).isLoopback() && addresses.contains(outside))
    return static_cast<int>(addresses.indexOf(outside));
  // -1 tells the caller that there is no address to choose.
  return addresses.isEmpty() ? -1 : 0;
}

std::string_view TourClaim(game::Result result) {
  switch (result) {
    case game::Result::Won:
      return "won";
    case game::Result::Lost:
      return "lost";
    case game::Result::Interrupted:
      return "none";
    // Each remaining result counts as a draw, in step with the 0.5 that RatedAccount gives it.
    default:
      return "drawn";
  }
}

club::TNuvTour RatedAccount(const WorldGame& game, game::Result result) {
  // Works on a copy; the game's own account stays as it was.
  club::TNuvTour a = game.account;
  // A game cut off without a winner takes back the provisional loss: the
  // rating is the one before the game.
  if (result == game::Result::Interrupted) {
    a.Rating = game.ratingBefore;
    a.Date2 = TodayText();
    return a;
  }
  const double score = result == game::Result::Won ? 1.0 : result == game::Result::Lost ? 0.0 : 0.5;
  // Starts from ratingBefore rather than a.Rating, so a provisional loss already entered in the
  // account is not counted a second time.
  a.Rating = files::EloUpdate(game.ratingBefore, game.opponentRating, score);
  a.Date2 = TodayText();
  return a;
}

}  // namespace quarnel::dialogs
