// SPDX-License-Identifier: GPL-3.0-or-later
// The club account's operations answer later, through callbacks; the tests
// that only need their outcome wait for it here (and for every request the
// operation started to be answered), with a generous bound.
#pragma once

#include <gtest/gtest.h>

#include <QTest>
#include <memory>
#include <optional>
#include <string>

#include "club/account.h"
#include "files/club.h"

namespace quarnel::testing {

// A member's fields as the club takes them: the nick and password given, the
// rest a plain member of Tver.
inline void Fill(club::TNuvUser& u, const std::string& nick, const std::string& pw) {
  u.Nick = nick;
  u.Pw = pw;
  u.City = "Tver";
  u.Country2 = "1-001";
  u.Country1 = "Russia";
  u.Sex = "W";
  u.EMail = "a@b";
}

inline constexpr int kAccountAnswerMs = 20000;

// Waits until the account has no request under way.
inline void SettleAccount(const club::Account& account) {
  if (!QTest::qWaitFor([&] { return !account.Busy(); }, kAccountAnswerMs)) ADD_FAILURE() << "the account stays busy";
}

// Starts an operation with a `done` callback and waits for its outcome;
// `failure` when none came.
template <typename T, typename Start>
T AnswerOf(const club::Account& account, Start start, T failure) {
  auto result = std::make_shared<std::optional<T>>();
  start([result](T value) { *result = std::move(value); });
  if (!QTest::qWaitFor([&] { return result->has_value(); }, kAccountAnswerMs)) ADD_FAILURE() << "no answer";
  SettleAccount(account);
  return result->has_value() ? std::move(**result) : failure;
}

// One request of a club client and its answer; `failure` when none came.
template <typename T, typename Start>
T ClubAnswer(Start start, T failure) {
  auto result = std::make_shared<std::optional<T>>();
  start([result](T value) { *result = std::move(value); });
  if (!QTest::qWaitFor([&] { return result->has_value(); }, kAccountAnswerMs)) ADD_FAILURE() << "no answer";
  return result->has_value() ? std::move(**result) : failure;
}

inline club::RegisterResult CreateNow(club::Account& a, bool playRated, const std::string& today) {
  return AnswerOf<club::RegisterResult>(
      a, [&](auto d) { a.Create(playRated, today, d); }, club::RegisterResult::Failure);
}
inline bool LogInNow(club::Account& a, const std::string& nick, const std::string& pw) {
  return AnswerOf<bool>(
      a, [&](auto d) { a.LogIn(nick, pw, d); }, false);
}
inline bool SaveInfoNow(club::Account& a, const club::TInfo14& info) {
  return AnswerOf<bool>(
      a, [&](auto d) { a.SaveInfo(info, d); }, false);
}
inline bool UploadPhotoNow(club::Account& a, const QByteArray& jpeg) {
  return AnswerOf<bool>(
      a, [&](auto d) { a.UploadPhoto(jpeg, d); }, false);
}
inline bool RefreshGameNow(club::Account& a) {
  return AnswerOf<bool>(
      a, [&](auto d) { a.RefreshGame(d); }, false);
}
inline bool RefreshTop10Now(club::Account& a) {
  return AnswerOf<bool>(
      a, [&](auto d) { a.RefreshTop10(d); }, false);
}
inline void ReadForWindowNow(club::Account& a) {
  AnswerOf<bool>(
      a, [&](auto d) { a.ReadForWindow([d] { d(true); }); }, false);
}
// The rated start; on success `slot` is filled as the session fills it.
inline bool StartRatedGameNow(club::Account& a, files::PlayerRecord& slot) {
  const bool started = AnswerOf<bool>(
      a, [&](auto d) { a.StartRatedGame(d); }, false);
  if (started) a.FillClubSlot(slot);
  return started;
}
inline void EndRatedGameNow(club::Account& a, const files::PlayerRecord& slot) {
  AnswerOf<bool>(
      a, [&](auto d) { a.EndRatedGame(slot, [d] { d(true); }); }, false);
}
inline std::optional<int> WriteTopTenEntryNow(club::Account& a, int cycleScore) {
  return AnswerOf<std::optional<int>>(
      a, [&](auto d) { a.WriteTopTenEntry(cycleScore, d); }, std::nullopt);
}

}  // namespace quarnel::testing
