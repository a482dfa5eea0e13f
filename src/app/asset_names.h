// SPDX-License-Identifier: GPL-3.0-or-later
// Names of the built-in pictures and animations the main window shows,
// in one table so that the window's code reads by role.
#pragma once

#include <array>

namespace quarnel::app::asset_names {

// Menu-scene backgrounds (JPEG), by colour scheme.
inline constexpr std::array<const char*, 2> kMenuBackground = {"FonB", "FonG"};

// The four sprites of the splash.
inline constexpr std::array<const char*, 4> kSplashSprites = {"Sprite0", "Sprite1", "Sprite2", "Sprite3"};
inline constexpr const char* kLogo = "Logo";

// Link icons of the menu scene that are pictures of the window itself.
inline constexpr const char* kStatisticsIcon = "IconStat";
inline constexpr const char* kTournamentIcon = "IconTour";
inline constexpr const char* kHelpIcon = "IconHelp";
inline constexpr const char* kWorldTopTenIcon = "Earth48";
inline constexpr const char* kChatIcon = "GChat048";
inline constexpr const char* kAndroidIcon = "Android";
inline constexpr const char* kGooglePlayIcon = "GPlay";
// The account icon by the account's state: logged out, in, playing rated.
inline constexpr std::array<const char*, 3> kAccountLamps = {"AccountRed", "AccountYellow", "AccountGreen"};

// Game screen.
inline constexpr const char* kHand = "GHand";
inline constexpr const char* kMoveListFrame = "ImageFr";

// Title picture of a language (0..3) and variant ('G' or 'Y').
inline constexpr std::array<const char*, 4> kTitleLanguage = {"Eng", "Rus", "Deu", "Fra"};
inline constexpr const char* kTitlePrefix = "Title";

}  // namespace quarnel::app::asset_names
