// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/secret.h"

#include <sodium.h>

namespace quarnel::server {

namespace {

// Argon2id with two passes over 19 MiB: a guess costs an attacker real work,
// while one login costs the service a few tens of milliseconds.
constexpr unsigned long long kOps = 2;
constexpr std::size_t kMemory = 19u * 1024u * 1024u;

bool Ready() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

}  // namespace

std::optional<std::string> HashSecret(std::string_view secret) {
  if (!Ready()) return std::nullopt;
  char out[crypto_pwhash_argon2id_STRBYTES];
  if (crypto_pwhash_argon2id_str(out, secret.data(), secret.size(), kOps, kMemory) != 0) return std::nullopt;
  return std::string(out);
}

bool VerifySecret(const std::string& hash, std::string_view secret) {
  if (!Ready() || hash.empty() || hash.size() >= crypto_pwhash_argon2id_STRBYTES) return false;
  return crypto_pwhash_argon2id_str_verify(hash.c_str(), secret.data(), secret.size()) == 0;
}

void VerifyAgainstNothing(std::string_view secret) {
  static const std::optional<std::string> dummy = HashSecret("no such member");
  if (dummy) (void)VerifySecret(*dummy, secret);
}

}  // namespace quarnel::server
