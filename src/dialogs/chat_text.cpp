// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/chat_text.h"

#include "club_wire/wire.h"

namespace quarnel::dialogs {

QString ChatFiltered(const QString& text) {
  QString out;
  // Going by code points rather than UTF-16 units turns a character outside the basic plane, such
  // as an emoji, into one "_" instead of two.
  for (const char32_t c : text.toUcs4()) {
    if (club::IsAllowedChar(c)) {
      out += QString::fromUcs4(&c, 1);
    } else {
      out += QLatin1Char('_');
    }
  }
  return out;
}

QString ChatShown(const QString& stored) { return ChatFiltered(stored).replace(QLatin1Char('_'), QLatin1Char(' ')); }

QString ChatStamp(const QDateTime& at, const QString& gameTitle) {
  // The filter runs over the joined text, so blanks in the title change too: 09:05 on 3 March 2024
  // with "My Game" gives "09.05_03.03.24_My_Game".
  return ChatFiltered(at.time().toString(QStringLiteral("HH.mm")) + "_" +
                      at.date().toString(QStringLiteral("dd.MM.yy")) + "_" + gameTitle);
}

bool PassportValid(const files::Settings& settings) {
  return club::CheckPassportField(club::FieldKind::Nick, settings.nickname) != club::FieldCheck::Invalid &&
         club::CheckPassportField(club::FieldKind::City, settings.city) != club::FieldCheck::Invalid;
}

}  // namespace quarnel::dialogs
