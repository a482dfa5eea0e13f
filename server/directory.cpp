// SPDX-License-Identifier: GPL-3.0-or-later
// The service directory: the addresses of this service's paths, each
// protected as the program keeps it, then the club's name, description and
// number of members on lines older readers do not look for.
#include "club_wire/wire.h"
#include "files/cipher.h"
#include "server/resource_support.h"
#include "server/resources.h"

namespace quarnel::server::directory {

Reply Directory(Resources& r, const Input& in) {
  const std::string base(in.name);
  const auto path = [&](Endpoint endpoint) { return files::StoredAddress(base + std::string(FormPath(endpoint))); };
  std::string text = "Quarnel club service directory\r\nAccPath=" + path(Endpoint::Account) +
                     "#\r\nWTGamesPatt=" + path(Endpoint::Records) + "#\r\nStatPath=" + path(Endpoint::Stats) + "#\r\n";
  // The identity lines come ready from the server (in.body).
  text += in.body;
  // The number of members is a count kept beside the ratings: one read.
  if (const auto members = r.ratings.Count(kMembersBoard)) text += club::DirectoryMembersLine(*members);
  return Text(text);
}

}  // namespace quarnel::server::directory
