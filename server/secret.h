// SPDX-License-Identifier: GPL-3.0-or-later
// Passwords and tournament keys are kept only as Argon2id hashes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quarnel::server {

// The encoded hash of a secret (salt and parameters included), or nothing
// when the library could not work (out of memory).
std::optional<std::string> HashSecret(std::string_view secret);
// Whether `secret` is the one the hash was made from. An empty or broken
// hash never matches.
bool VerifySecret(const std::string& hash, std::string_view secret);
// Spends the time of one verification without a stored hash, so a missing
// name takes as long to refuse as a wrong password.
void VerifyAgainstNothing(std::string_view secret);

}  // namespace quarnel::server
