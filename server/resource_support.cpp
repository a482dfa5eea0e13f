// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/resource_support.h"

#include <cmath>

#include "club_wire/wire.h"
#include "files/text.h"

namespace quarnel::server {

using club::CheckAccountField;
using club::CheckPassportField;
using club::FieldCheck;
using club::FieldKind;

// Yes/no checks on single field values, and two readers that fetch a field and convert it, for
// handlers to run before a value is used. Nick, password and e-mail of an account must come back
// Valid, while the city and both passport fields pass on any result but Invalid. The text checks
// measure length in characters and accept only what code page 1251 can hold.
bool AccountNick(const std::string& s) { return CheckAccountField(FieldKind::Nick, s) == FieldCheck::Valid; }
bool Password(const std::string& s) { return CheckAccountField(FieldKind::Password, s) == FieldCheck::Valid; }
bool EMail(const std::string& s) { return CheckAccountField(FieldKind::EMail, s) == FieldCheck::Valid; }
bool City(const std::string& s) { return CheckAccountField(FieldKind::City, s) != FieldCheck::Invalid; }
bool PassportNick(const std::string& s) { return CheckPassportField(FieldKind::Nick, s) != FieldCheck::Invalid; }
bool PassportCity(const std::string& s) { return CheckPassportField(FieldKind::City, s) != FieldCheck::Invalid; }
bool Sex(const std::string& s) { return s == "M" || s == "W"; }
bool CountryCode(const std::string& s) { return club::IsCountryCode(s); }

bool Plain(const std::string& s, std::size_t longest) {
  const std::size_t n = files::CharCount(s);
  if (n < 1 || n > longest || !club::ToCp1251Exact(s)) return false;
  const QString text = Q(s);
  // Walks UTF-16 units, since a byte loop would see a Cyrillic letter as two halves.
  for (const QChar c : text) {
    if (!club::IsAllowedChar(c.unicode())) return false;
  }
  return true;
}

bool ListWord(const std::string& s, std::size_t longest) {
  const std::size_t n = files::CharCount(s);
  if (n < 1 || n > longest || !club::ToCp1251Exact(s)) return false;
  // Unsigned matters: UTF-8 bytes of non-ASCII letters are 0x80 and up and pass here, but as
  // negative chars they would fall below 0x21.
  for (unsigned char c : s) {
    if (c < 0x21 || c == 0x7F || c == '$' || c == '*' || c == '~' || c == '&' || c == '=') return false;
  }
  return true;
}

bool InfoText(const std::string& s, std::size_t longest) {
  // No lower bound, so an empty text passes, unlike in ListWord.
  if (files::CharCount(s) > longest || !club::ToCp1251Exact(s)) return false;
  for (unsigned char c : s) {
    if (c < 0x20 || c == 0x7F || c == '$' || c == '~') return false;
  }
  return true;
}

bool Date(const std::string& s) {
  if (s.empty() || s.size() > 10) return false;
  for (char c : s) {
    if (!((c >= '0' && c <= '9') || c == '.' || c == '/' || c == '-')) return false;
  }
  return true;
}

// Absent, unreadable and out-of-range fields all give nothing, so a real 0 stays distinct; both
// bounds are inclusive.
std::optional<int> Int(const FormFields& f, std::string_view name, int lo, int hi) {
  const auto* v = f.Find(name);
  if (!v) return std::nullopt;
  const auto n = club::WireToInt(*v);
  if (!n || *n < lo || *n > hi) return std::nullopt;
  return n;
}

std::optional<double> Real(const FormFields& f, std::string_view name) {
  const auto* v = f.Find(name);
  if (!v || v->empty() || v->size() > 24) return std::nullopt;
  // Filtering first keeps exponents and words such as "nan" from the conversion.
  for (char c : *v) {
    if (!((c >= '0' && c <= '9') || c == '.' || c == ',' || c == '-')) return std::nullopt;
  }
  const double d = club::WireToReal(*v);
  if (!std::isfinite(d)) return std::nullopt;
  return d;
}

}  // namespace quarnel::server
