// SPDX-License-Identifier: GPL-3.0-or-later
// The countries players choose from (club accounts, passports, the
// program's own setting), by continent: the continent digit (1 Europe,
// 2 Asia, 3 North America, 4 South America, 5 Oceania, 6 Africa) and the
// index in its list make the five-character country code "D-NNN". Index 0
// of every continent is "Unknown".
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace quarnel::countries {

struct Country {
  const char* english;
  const char* russian;
  const char* compact;  // what the service stores: the name without blanks
  const char* iso;      // lower-case ISO 3166 code of its flag, "" for none
};

inline constexpr int kContinents = 6;
// The list of continent `digit` (1-6); empty for any other digit.
std::span<const Country> Continent(int digit);
// The entry a country code names, or null for a code that names none.
const Country* CountryOfCode(std::string_view code);
// "D-NNN".
std::string CountryCode(int digit, int index);
// The country-code rule, the one every reader checks against: a continent
// digit 1-6, "-", and a three-digit index within that continent's list.
bool IsCountryCode(std::string_view code);

}  // namespace quarnel::countries
