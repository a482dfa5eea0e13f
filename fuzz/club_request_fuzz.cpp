// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes the club service's reading of requests: the framing guard fed in
// pieces, the form body, the choice of operation and the multipart body.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "server/request.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quarnel::server;
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  RequestFramer whole;
  const auto verdict = whole.Feed(input);
  RequestFramer pieces(64, 256);
  for (std::size_t at = 0; at < input.size(); at += 7) pieces.Feed(input.substr(at, 7));
  (void)verdict;

  FormFields fields = ParseForm(input);
  for (Endpoint e : {Endpoint::Account, Endpoint::Records, Endpoint::Stats}) (void)IdentifyOperation(e, fields);
  fields.StripTrailingStar();

  const auto split = input.find('\n');
  if (split != std::string_view::npos) {
    if (const auto boundary = MultipartBoundary(input.substr(0, split))) {
      (void)ParseMultipart(input.substr(split + 1), *boundary);
    }
  }
  (void)ClientKey("127.0.0.1", input.substr(0, 64), true);
  return 0;
}
