// SPDX-License-Identifier: GPL-3.0-or-later
// The service directory: the addresses of this service's paths, each
// protected as the program keeps it.
#include "files/cipher.h"
#include "server/resource_support.h"
#include "server/resources.h"

namespace quarnel::server::directory {

Reply Directory(Resources&, const Input& in) {
  const std::string base(in.name);
  const auto path = [&](Endpoint endpoint) { return files::StoredAddress(base + std::string(FormPath(endpoint))); };
  return Text("Quarnel club service directory\r\nAccPath=" + path(Endpoint::Account) +
              "#\r\nWTGamesPatt=" + path(Endpoint::Records) + "#\r\nStatPath=" + path(Endpoint::Stats) + "#\r\n");
}

}  // namespace quarnel::server::directory
