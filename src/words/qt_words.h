// SPDX-License-Identifier: GPL-3.0-or-later
// The words table's texts as Qt strings: the one helper through which the
// windows read a text. Header-only, so the words library itself stays free of
// Qt; only code that already uses Qt includes it.
#pragma once

#include <QString>

#include "words/entries.h"
#include "words/words.h"

namespace quarnel {

// The text of `entry` (a words::Entry, or an entry counted from one) in the
// program's current language; empty for a missing entry.
inline QString Word(int entry) { return QString::fromStdString(words::WordText(entry)); }

}  // namespace quarnel
