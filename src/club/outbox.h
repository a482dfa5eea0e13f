// SPDX-License-Identifier: GPL-3.0-or-later
// The outbox of results: every result the club must learn (a rated game's
// record, a club Top Ten entry, a world tournament result, the start and
// game statistics) is kept in a small file in the data folder from before
// it is sent until the service has answered it, so a result sent while the
// service is away is sent again later instead of being lost.
//
// Each entry carries an id made when the result was first kept; it travels
// with every sending as the form field "resultid", and the service answers a
// repeat with its first answer and changes nothing, so a result is counted
// once however often it is sent.
//
// Each kind goes one request at a time, oldest first, and an entry leaves
// only on an answer that settles it: the service took it, or refused it in
// its own words for a reason a repeat cannot change. Anything else (no
// answer, a server error, a page that is not the club's) leaves it waiting.
// The statistics have a small bound of their own and go after the results,
// so they never crowd a result out.
//
// This part is plain C++: the file's text, its reader (the file is outside
// input: a damaged or altered line is left out and reported, never sent) and
// the requests the entries make. The sending lives in outbox_sender.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "club_wire/operations.h"

namespace quarnel::club {

enum class OutboxKind { GameRecord = 1, TopTenEntry = 2, TourResult = 3, StartReport = 4, GameStats = 5 };

struct OutboxEntry {
  std::string id;  // 32 lowercase hexadecimal digits
  OutboxKind kind = OutboxKind::GameRecord;
  Fields fields;            // exactly the fields of the kind's request, in its order
  std::int64_t keptAt = 0;  // when the result was first kept (seconds since 1970; 0: not known)
  bool operator==(const OutboxEntry&) const = default;
};

inline constexpr const char* kOutboxFileName = "Outbox.nuv";
inline constexpr std::string_view kOutboxHeader = "Quarnel outbox";
// Bounds of what is kept and of what is read: the results of games, and
// apart from them the statistics.
inline constexpr std::size_t kOutboxMaxEntries = 100;
inline constexpr std::size_t kOutboxMaxStatistics = 16;
inline constexpr std::size_t kOutboxMaxFileBytes = 256 * 1024;
inline constexpr std::size_t kOutboxMaxLineBytes = 4096;
inline constexpr std::size_t kOutboxMaxValueBytes = 256;
// The form field that carries the entry's id.
inline constexpr const char* kResultIdField = "resultid";

// An id of 32 lowercase hexadecimal digits.
bool IsOutboxId(std::string_view id);

// An entry for `request`, which must be one of the kind's requests (the
// builders of operations.h); nothing when its fields do not fit the kind
// or the bounds.
std::optional<OutboxEntry> MakeOutboxEntry(std::string id, OutboxKind kind, const ClubRequest& request);

// The request to send for an entry: the kind's request with the entry's
// fields and the id in front.
ClubRequest OutboxRequest(const OutboxEntry& entry);

// The statistics (which wait silently and go last) as against the results of
// the player's games.
bool IsStatistics(OutboxKind kind);

// Whether the service's reply accepts the entry.
bool OutboxAccepted(OutboxKind kind, std::string_view reply);
// Whether the reply is the club's own refusal of the entry: the same result
// would be refused again, so it settles the entry. Any other reply that does
// not accept it (an error page, another server's answer) does not.
bool OutboxRefused(OutboxKind kind, std::string_view reply);

// The file: the header line, then one line per entry: the id, the kind's
// number, the fields in the form encoding and when it was kept (decimal
// seconds; older files lack it), separated by single blanks;
// lines end with CR LF and the text is plain ASCII. Passwords and keys are
// kept enciphered.
std::string WriteOutboxText(const std::vector<OutboxEntry>& entries);

struct OutboxRead {
  bool headerOk = false;  // the first line is the header
  std::vector<OutboxEntry> entries;
  int damagedLines = 0;  // lines left out: unreadable or not a result
};
// Reads at most kOutboxMaxEntries results and kOutboxMaxStatistics
// statistics of a text of at most kOutboxMaxFileBytes; the rest counts as
// damaged. A repeated id is read once.
OutboxRead ReadOutboxText(std::string_view text);

}  // namespace quarnel::club
