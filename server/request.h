// SPDX-License-Identifier: GPL-3.0-or-later
// Reading what arrives at the club service, before anything touches the
// database: the framing guard that caps a request's size while it is still
// arriving, the form and multipart bodies, the choice of operation, and the
// per-address rate limit. Pure functions and small state machines, so they
// are tested and fuzzed without a socket.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quarnel::server {

inline constexpr std::size_t kMaxBodyBytes = 1024 * 1024;
inline constexpr std::size_t kMaxHeadBytes = 16 * 1024;

// Follows the byte stream of one connection request by request, from the
// head's Content-Length alone, and says when a request must be refused
// before its body is read: a body over the cap, a head over its cap, a
// chunked body (the club's clients always send a length) or a broken length.
class RequestFramer {
 public:
  enum class Verdict { Continue, BodyTooLarge, HeadTooLarge, LengthRequired, BadRequest };

  explicit RequestFramer(std::size_t maxBody = kMaxBodyBytes, std::size_t maxHead = kMaxHeadBytes)
      : m_maxBody(maxBody), m_maxHead(maxHead) {}

  // New bytes of the stream, in order. Once a verdict other than Continue
  // was given, every later call repeats it.
  Verdict Feed(std::string_view bytes);

  // Where the stream stands: part of a head read, or a body still coming
  // (with how many bytes of it).
  bool InHead() const { return !m_head.empty(); }
  bool InBody() const { return m_inBody; }
  std::size_t BodyLeft() const { return m_bodyLeft; }
  // A whole head asked to switch protocols (an Upgrade header): whatever
  // follows is no longer read as requests.
  bool Upgraded() const { return m_upgrade && !m_inBody; }

 private:
  Verdict ReadHead();

  std::size_t m_maxBody;
  std::size_t m_maxHead;
  std::string m_head;
  std::size_t m_bodyLeft = 0;
  bool m_inBody = false;
  bool m_upgrade = false;
  Verdict m_verdict = Verdict::Continue;
};

// The fields of a form body in their order, names and values decoded from
// percent escapes ("+" is a blank) and from code page 1251 into UTF-8. A
// pair without "=" is a name with an empty value; empty pairs are skipped.
class FormFields {
 public:
  FormFields() = default;
  explicit FormFields(std::vector<std::pair<std::string, std::string>> pairs) : m_pairs(std::move(pairs)) {}

  // The first value of a field, or nothing.
  const std::string* Find(std::string_view name) const;
  bool Has(std::string_view name) const { return Find(name) != nullptr; }
  std::string Value(std::string_view name) const {
    const auto* v = Find(name);
    return v ? *v : std::string();
  }
  // Drops one "*" from the end of the last value: the mark some operations
  // put right after their last field.
  void StripTrailingStar();
  const std::vector<std::pair<std::string, std::string>>& Pairs() const { return m_pairs; }

 private:
  std::vector<std::pair<std::string, std::string>> m_pairs;
};

FormFields ParseForm(std::string_view body);
// Percent-decoding of one name or value into its raw bytes.
std::string PercentDecode(std::string_view text);

// One part of a multipart/form-data body.
struct MultipartPart {
  std::string name;
  std::string filename;
  std::string data;
};
// The boundary named by a Content-Type header of multipart/form-data, or
// nothing.
std::optional<std::string> MultipartBoundary(std::string_view contentType);
// The parts of a body; nothing when the body does not follow the boundary.
std::optional<std::vector<MultipartPart>> ParseMultipart(std::string_view body, std::string_view boundary);

// The paths the service answers: the three form endpoints, and the photos
// and the directory, each with a path of its own.
enum class Endpoint { Account, Records, Stats, PhotoUpload, PhotoDownload, Directory };

// The path of each form endpoint: the one place that names them, read by the
// listener to route a request and by the directory to tell the paths.
inline constexpr std::pair<Endpoint, std::string_view> kFormPaths[] = {
    {Endpoint::Account, "/account"}, {Endpoint::Records, "/records"}, {Endpoint::Stats, "/stats"}};
// The form endpoint on `path`; nothing for any other path.
std::optional<Endpoint> FormEndpoint(std::string_view path);
// The path of a form endpoint.
std::string_view FormPath(Endpoint endpoint);

// Every operation the service answers (the rows of operations.def), and
// which one a request is.
enum class Operation {
  Unknown,
#define QUARNEL_OPERATION(name, endpoint, mark1, mark2, access, tail, failure, handler) name,
#include "server/operations.def"
#undef QUARNEL_OPERATION
};

// What the table says of one operation, apart from its handler.
struct OperationRow {
  Operation operation;
  const char* name;
  Endpoint endpoint;
  std::string_view marks[2];
  bool writes;
  bool endsWithStar;  // the client ends its last value with "*"
  std::string_view failure;
};

// The rows in their order; every operation but Unknown has one.
std::span<const OperationRow> OperationTable();
// The row of an operation; nothing for Unknown.
const OperationRow* FindOperation(Operation op);

// The operation a form names: the first row of its endpoint whose marks the
// form holds.
Operation IdentifyOperation(Endpoint endpoint, const FormFields& fields);
const char* OperationName(Operation op);
// Whether an operation may change the database (and so waits for a commit).
bool OperationWrites(Operation op);
// What a refusal looks like for each operation, so a client reads it as its
// operation's failure value.
std::string FailureReply(Operation op);

// The address a request counts against: the peer, or with a trusted proxy
// the last address of its X-Forwarded-For header (the one the proxy added)
// when that is an address at all.
std::string ClientKey(std::string_view peerAddress, std::string_view forwardedFor, bool trustProxy);

// What the per-address limits count: an IPv4 address as it stands (also one
// that came mapped into IPv6), an IPv6 address by its /64 network, since one
// subscriber holds a whole /64; anything else as it stands.
std::string AddressGroup(std::string_view address);

// A token bucket per client address: `rate` requests per second with a
// burst of ten times that. A rate of 0 lets everything through. Buckets
// that have filled up again are forgotten when the table grows large.
class RateLimiter {
 public:
  explicit RateLimiter(int ratePerSecond) : m_rate(ratePerSecond) {}
  bool Allow(const std::string& client, std::int64_t nowMs);
  std::size_t Tracked() const { return m_buckets.size(); }

 private:
  struct Bucket {
    double tokens;
    std::int64_t lastMs;
  };
  int m_rate;
  std::unordered_map<std::string, Bucket> m_buckets;
};

}  // namespace quarnel::server
