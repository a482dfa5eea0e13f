// Texts of the words table as Qt strings, for the window code.
#pragma once

#include <QString>

#include "words/words.h"

namespace quarnel::app {

inline QString Word(int entry) { return QString::fromStdString(words::WordText(entry)); }

}  // namespace quarnel::app
