// SPDX-License-Identifier: GPL-3.0-or-later
// The character set of each language and the families it puts first: the
// dialogs name character sets by the numbers the settings and the words
// table use, and the font mapping of board_view decides what they mean.
#pragma once

#include "board_view/fonts.h"
#include "dialogs/options_model.h"

namespace quarnel::dialogs {

static_assert(kCyrillicCharset == board_view::kCyrillicCharset);
static_assert(kEastEuropeCharset == board_view::kEastEuropeCharset);

using board_view::CharsetFamilies;

}  // namespace quarnel::dialogs
