// SPDX-License-Identifier: GPL-3.0-or-later
// The country flags of the club's lists, drawn from the flag pictures of the
// Debian package famfamfam-flag-png (16 x 11 pictures named by the lower-case
// ISO code). A folder without the package, a missing or an unreadable file
// gives the plain grey flag instead, so the build never depends on it.
#pragma once

#include <QImage>
#include <QString>
#include <string>

namespace quarnel::assetgen {

inline constexpr int kFlagWidth = 14;
inline constexpr int kFlagHeight = 12;

// The 14 x 12 flag of the country with ISO code `iso` from the pictures in
// `folder`: the picture without its own shaded rim, scaled into a dark
// outlined 14 x 10 box centred on a transparent canvas. An empty code, or a
// picture that is missing or cannot be read, gives the grey flag.
QImage CountryFlagPicture(const QString& folder, const std::string& iso);
// The same box filled with plain grey.
QImage GreyFlagPicture();

// The picture name of a continent's flags (1-6): "Flags1" ... "Flags6".
QString FlagStripName(int continent);
// Every flag of the continent's list, index 0 at the top, each 12 rows
// below the one before: 14 x (12 x entries).
QImage FlagStrip(const QString& folder, int continent);

}  // namespace quarnel::assetgen
