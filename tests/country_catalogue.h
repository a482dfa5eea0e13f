// The club windows of a test program show the countries as the program
// does: English names and the built-in flags.
#pragma once

#include <gtest/gtest.h>

#include "dialogs/country_flags.h"

namespace quarnel::testing {

class CountryCatalogueEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { dialogs::UseBuiltinCountries(); }
};

inline const auto* const g_countryCatalogue = ::testing::AddGlobalTestEnvironment(new CountryCatalogueEnvironment);

}  // namespace quarnel::testing
