// Font character sets on top of the font mapping. A character set names the
// script a caption is written in; here it decides which of a face's
// families comes first, so that a caption is drawn in one family that has
// every letter of its script instead of borrowing letters one by one from
// the next family (Comic Neue has no Cyrillic letters). Switching back to
// the East European set restores the face's own order.
#pragma once

#include <QFont>
#include <QStringList>

#include "board_view/fonts.h"

namespace quarnel::dialogs {

// The families of `face` for character set `charset` (204 Cyrillic, 238
// East European; anything else is taken as Latin): the families that write
// the script first, in the face's own order, then the rest.
QStringList CharsetFamilies(board_view::FontFace face, int charset);

// `font` with the families of `face` for `charset`; size and style kept.
QFont WithCharset(QFont font, board_view::FontFace face, int charset);

}  // namespace quarnel::dialogs
