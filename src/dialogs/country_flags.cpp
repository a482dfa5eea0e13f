/*
 * Supplies country names and flag pictures by continent and index, packed as two functions into a
 * catalogue that the windows share. Names come from the continent lists; flags are cut from one
 * strip per continent, loaded at first use and kept until the program ends. An index outside the
 * list or the strip gives a null string or image.
 */
#include "dialogs/country_flags.h"

#include <array>

#include "board_view/asset_store.h"
#include "club/countries.h"

namespace quarnel::dialogs {

namespace {

constexpr int kFlagWidth = 14, kFlagHeight = 12;

// The strip of a continent, read once.
const QImage& Strip(int continent) {
  static std::array<QImage, club::kContinents> strips;
  QImage& strip = strips[static_cast<std::size_t>(continent - 1)];
  // A strip that could not be loaded stays null, so the next call tries again.
  if (strip.isNull())
    strip = board_view::BuiltinPicture(QStringLiteral("Flags%1").arg(continent)).convertToFormat(QImage::Format_ARGB32);
  return strip;
}

}  // namespace

CountryCatalogue BuiltinCountryCatalogue() {
  CountryCatalogue catalogue;
  catalogue.name = [](int continent, int index) {
    const auto list = club::Continent(continent);
    if (index < 0 || index >= static_cast<int>(list.size())) return QString();
    return QString::fromUtf8(list[static_cast<std::size_t>(index)].english);
  };
  // A strip that is missing or too short leaves the grey flag to the caller.
  catalogue.flag = [](int continent, int index) {
    // Checked before Strip, which uses continent - 1 as an array index unchecked.
    if (continent < 1 || continent > club::kContinents || index < 0) return QImage();
    const QImage& strip = Strip(continent);
    if (strip.width() < kFlagWidth || strip.height() < (index + 1) * kFlagHeight) return QImage();
    return strip.copy(0, index * kFlagHeight, kFlagWidth, kFlagHeight);
  };
  return catalogue;
}

void UseBuiltinCountries() { SetCountryCatalogue(BuiltinCountryCatalogue()); }

}  // namespace quarnel::dialogs
