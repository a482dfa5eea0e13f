// The country catalogue of the club windows as the program ships it: the
// English names of the continent lists and the built-in flag strips
// ("Flags1" ... "Flags6", the 14 x 12 flag of entry i at rows 12i..12i+11).
#pragma once

#include "dialogs/world_top_ten.h"

namespace quarnel::dialogs {

CountryCatalogue BuiltinCountryCatalogue();
// Sets the built-in catalogue for every window (SetCountryCatalogue).
void UseBuiltinCountries();

}  // namespace quarnel::dialogs
