// SPDX-License-Identifier: GPL-3.0-or-later
// The secret the program shares with the local club service it starts: 32
// random bytes as 64 hexadecimal digits in a file of the user's runtime
// folder that only the user may read. The service proves it holds the
// secret (an HMAC of the program's nonce), so a service another user of
// the machine started, or any other server on the local address, is never
// taken for the player's own club.
#pragma once

#include <optional>
#include <string>

namespace quarnel::club {

inline constexpr std::size_t kOwnerSecretBytes = 32;

// The secret in `path` (its raw bytes), or nothing with the reason: the
// file must be a regular file (not a link) of this user, readable and
// writable by the user alone, holding 64 hexadecimal digits.
std::optional<std::string> ReadOwnerSecret(const std::string& path, std::string& error);

// The secret in `path`, made with fresh random bytes when the file does not
// exist yet (created with mode 0600, never through a link).
std::optional<std::string> MakeOwnerSecret(const std::string& path, std::string& error);

// HMAC-SHA256 is computed by the caller's library; the proof is the MAC of
// the nonce's hexadecimal text, in lowercase hexadecimal.
std::string HexOf(const std::string& bytes);

}  // namespace quarnel::club
