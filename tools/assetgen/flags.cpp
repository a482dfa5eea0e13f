// SPDX-License-Identifier: GPL-3.0-or-later
// The flag strips of the six continent lists (see flag_art.h), one built-in
// picture per continent.
#include "countries/countries.h"
#include "families.h"
#include "flag_art.h"
#include "sink.h"

namespace quarnel::assetgen {

void MakeFlags(AssetSink& sink, const QString& folder) {
  for (int continent = 1; continent <= countries::kContinents; ++continent) {
    const QString name = FlagStripName(continent);
    if (sink.Wants(name)) sink.Picture(name, FlagStrip(folder, continent));
  }
}

}  // namespace quarnel::assetgen
