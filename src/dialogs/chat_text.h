// SPDX-License-Identifier: GPL-3.0-or-later
// What the chat board and the club statistics send and show, as pure
// functions: the character filter of the board, the stamp of a message and
// the identity check of the passport.
#pragma once

#include <QDateTime>
#include <QString>

#include "files/settings.h"

namespace quarnel::dialogs {

// The board's list of the club's records service (shared by all the maker's
// games, so not this game's number).
inline constexpr int kChatList = 100;
// The program's version the board shows beside each message.
inline constexpr const char* kChatVersion = "4.0";
// The longest message.
inline constexpr int kChatMessageLength = 80;
// The nick a passport starts with; a like needs a real one.
inline constexpr const char* kIncognito = "Incognito";

// Every character outside the club's allowed set (Latin and Cyrillic
// letters, digits and "!(),-.?@_") becomes "_"; blanks too, so a text never
// splits into two fields on the wire.
QString ChatFiltered(const QString& text);
// A board text as shown: filtered again (the board is written by other
// programs) and every "_" shown as a blank.
QString ChatShown(const QString& stored);
// A message's stamp: time, date and the game's title, joined by "_" and
// filtered. The time and date are written with "." so that they survive the
// filter readably.
QString ChatStamp(const QDateTime& at, const QString& gameTitle);

// The passport's nick and city both pass the passport check: the player may
// post on the board.
bool PassportValid(const files::Settings& settings);

}  // namespace quarnel::dialogs
