/*
 * Orders the font families of a face so that those able to write a character set come first, and
 * gives a font that order.
 */
#include "dialogs/font_charset.h"

#include <QFontDatabase>
#include <algorithm>

#include "dialogs/options_model.h"

namespace quarnel::dialogs {

QStringList CharsetFamilies(board_view::FontFace face, int charset) {
  const QFontDatabase::WritingSystem script =
      charset == kCyrillicCharset ? QFontDatabase::Cyrillic : QFontDatabase::Latin;
  QStringList families = board_view::FontFamilies(face);
  // The stable partition keeps the face's own order inside both groups; families without the
  // script stay behind as fallbacks.
  std::stable_partition(families.begin(), families.end(), [script](const QString& family) {
    return QFontDatabase::writingSystems(family).contains(script);
  });
  return families;
}

QFont WithCharset(QFont font, board_view::FontFace face, int charset) {
  font.setFamilies(CharsetFamilies(face, charset));
  return font;
}

}  // namespace quarnel::dialogs
