// SPDX-License-Identifier: GPL-3.0-or-later
// Every club address of a service a test runs.
#pragma once

#include <string>

#include "club_wire/operations.h"
#include "files/cipher.h"

namespace quarnel::club {

// Every club address below a service's base address ("http://host:port"),
// enciphered as the program keeps them.
inline Endpoints EndpointsAt(const std::string& base) {
  const files::TextCipher account(files::CipherKey::Account), addresses(files::CipherKey::Addresses);
  Endpoints e;
  e.account = {account.EncodeText(base + "/account"), files::CipherKey::Account};
  e.records = {addresses.EncodeText(base + "/records"), files::CipherKey::Addresses};
  e.stats = {addresses.EncodeText(base + "/stats"), files::CipherKey::Addresses};
  e.photoDownload = {account.EncodeText(base + "/photos/"), files::CipherKey::Account};
  e.photoUpload = {account.EncodeText(base + "/photos/upload"), files::CipherKey::Account};
  e.directory = {addresses.EncodeText(base + "/directory"), files::CipherKey::Addresses};
  return e;
}

inline Endpoints EndpointsFor(unsigned short port) { return EndpointsAt("http://127.0.0.1:" + std::to_string(port)); }

}  // namespace quarnel::club
