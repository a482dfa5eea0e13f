// SPDX-License-Identifier: GPL-3.0-or-later
// The service directory: the addresses of this service's paths, each
// protected as the program keeps it.
#include "files/cipher.h"
#include "server/resource_support.h"
#include "server/resources.h"

namespace quarnel::server::directory {

Reply Directory(Resources&, const Input& in) {
  const std::string base(in.name);
  const auto path = [&](const char* p) { return files::StoredAddress(base + p); };
  return Text("Quarnel club service directory\r\nAccPath=" + path("/account") + "#\r\nWTGamesPatt=" + path("/records") +
              "#\r\nStatPath=" + path("/stats") + "#\r\n");
}

}  // namespace quarnel::server::directory
