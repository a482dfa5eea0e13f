// SPDX-License-Identifier: GPL-3.0-or-later
// Values of the deployment: the plain addresses of the club service that the
// program falls back on before the service directory has named others. They
// point at a club service on this computer until a real one is set up; change
// them here and nowhere else. The program keeps them only enciphered
// (StoredAddress), as it keeps every service address.
#pragma once

#include <string_view>

namespace quarnel::files::deployment {

inline constexpr std::string_view kRecordsServiceAddress = "http://127.0.0.1:8080/records";
inline constexpr std::string_view kStatsServiceAddress = "http://127.0.0.1:8080/stats";
inline constexpr std::string_view kAccountServiceAddress = "http://127.0.0.1:8080/account";
// Photo downloads append the member's nick and ".jpg" to this address.
inline constexpr std::string_view kPhotoDownloadAddress = "http://127.0.0.1:8080/photos/";
inline constexpr std::string_view kPhotoUploadAddress = "http://127.0.0.1:8080/photos/upload";
inline constexpr std::string_view kDirectoryAddress = "http://127.0.0.1:8080/directory";

}  // namespace quarnel::files::deployment
