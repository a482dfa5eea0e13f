// SPDX-License-Identifier: GPL-3.0-or-later
// What the handlers of every resource share: the shapes of their replies,
// the conversions between the wire's UTF-8 strings and the database's
// values, and the checks of the fields they read. Only the resource files
// include it.
#pragma once

#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "server/request.h"
#include "server/resources.h"

namespace quarnel::server {

// ---- Replies ------------------------------------------------------------------

inline Reply Text(std::string body) { return Reply{200, std::move(body), false}; }
inline Reply Number(long long n) { return Text("$" + std::to_string(n) + "#"); }
inline Reply Ack(bool ok) { return Text(ok ? "$ ok#" : "$ no#"); }
inline Reply ServerError() { return Reply{500, "", false}; }

// ---- Values -------------------------------------------------------------------

inline QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }
inline std::string S(const QVariant& v) { return v.toString().toStdString(); }
// The key a nick is found by, whatever its letters' case.
inline QString Key(const std::string& nick) { return Q(nick).toLower(); }

// ---- Field checks -------------------------------------------------------------

bool AccountNick(const std::string& s);
bool Password(const std::string& s);
bool EMail(const std::string& s);
bool City(const std::string& s);
bool PassportNick(const std::string& s);
bool PassportCity(const std::string& s);
bool Sex(const std::string& s);
// Only the allowed characters, 1 to `longest` of them.
bool Plain(const std::string& s, std::size_t longest);
// A word that travels inside a list record: 1 to `longest` characters of
// the code page, none of them a blank, control character or one of the
// separators of the replies and forms.
bool ListWord(const std::string& s, std::size_t longest);
// A free text of personal information: no control characters and none of
// the two separators of its reply.
bool InfoText(const std::string& s, std::size_t longest);
// A date as the system writes it: digits and ".", "/" or "-".
bool Date(const std::string& s);
bool CountryCode(const std::string& s);
std::optional<int> Int(const FormFields& f, std::string_view name, int lo, int hi);
// A real as the client writes it: digits, one separator, an optional sign.
std::optional<double> Real(const FormFields& f, std::string_view name);

}  // namespace quarnel::server
