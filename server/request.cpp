// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/request.h"

#include <QHostAddress>
#include <QString>
#include <algorithm>
#include <cctype>
#include <charconv>

#include "files/text.h"

namespace quarnel::server {

namespace {

// Cuts a byte stream into HTTP requests, decodes form and multipart bodies, finds which operation
// a form asks for, and limits how often a client may ask. The framer only finds where a request's
// head and body end, and keeps that state between feeds; the parsers work on complete text and
// hold no state. The fields from ParseForm and an endpoint go to IdentifyOperation, whose result
// is the key for the other lookups in the operation table.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

// ---- Framing --------------------------------------------------------------------

RequestFramer::Verdict RequestFramer::Feed(std::string_view bytes) {
  // After a request that asks to upgrade, the stream is not HTTP any more.
  while (m_verdict == Verdict::Continue && !Upgraded() && !bytes.empty()) {
    // Body bytes are only counted, not kept. Once the count reaches zero, the next byte starts the
    // head of another request, so one feed may hold several requests.
    if (m_inBody) {
      const std::size_t take = std::min(m_bodyLeft, bytes.size());
      m_bodyLeft -= take;
      bytes.remove_prefix(take);
      if (m_bodyLeft == 0) m_inBody = false;
      continue;
    }
    // Only as much of the head as can still belong to it is kept.
    const std::size_t before = m_head.size();
    // Room is what is left of the limit plus four bytes for the blank line: with a limit of 100
    // and 60 bytes held, 44 more are taken. This bounds the memory a head without an end can use.
    const std::size_t room = m_maxHead + 4 - std::min(m_maxHead + 4, before);
    m_head.append(bytes.substr(0, room));
    const auto end = m_head.find("\r\n\r\n");
    if (end == std::string::npos) {
      if (m_head.size() > m_maxHead) m_verdict = Verdict::HeadTooLarge;
      bytes.remove_prefix(std::min(room, bytes.size()));
      continue;
    }
    const std::size_t headLength = end + 4;
    if (headLength > m_maxHead) {
      m_verdict = Verdict::HeadTooLarge;
      break;
    }
    // Bytes of this feed past the head belong to the body and what follows.
    bytes.remove_prefix(headLength - before);
    // ReadHead must see the head alone, ending in its blank line; bytes copied from beyond it are
    // still in the feed and are handled from there.
    m_head.resize(headLength);
    m_verdict = ReadHead();
    m_head.clear();
  }
  return m_verdict;
}

RequestFramer::Verdict RequestFramer::ReadHead() {
  std::optional<std::size_t> length;
  std::string_view head = m_head;
  const auto firstLineEnd = head.find("\r\n");
  // The request line is skipped. Feed calls this only with a head that ends in a blank line, so
  // the search finds a line end.
  head.remove_prefix(firstLineEnd + 2);
  while (!head.empty()) {
    const auto lineEnd = head.find("\r\n");
    const std::string_view line = head.substr(0, lineEnd);
    head.remove_prefix(lineEnd == std::string_view::npos ? head.size() : lineEnd + 2);
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string name = Lower(Trim(line.substr(0, colon)));
    const std::string_view value = Trim(line.substr(colon + 1));
    // A body framed by a transfer encoding has no length to count down, so the request is refused
    // rather than cut in the wrong place.
    if (name == "transfer-encoding") return Verdict::LengthRequired;
    if (name == "upgrade") m_upgrade = true;
    if (name != "content-length") continue;
    std::size_t parsed = 0;
    const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), parsed);
    if (value.empty() || ec == std::errc::result_out_of_range) return Verdict::BodyTooLarge;
    // The number must fill the whole value: 12abc stops at 'a' and is refused, and so is a value
    // with a sign.
    if (ec != std::errc() || ptr != value.data() + value.size()) return Verdict::BadRequest;
    // A repeated length is accepted only if it agrees with the first; two different ones would
    // leave the end of the body ambiguous.
    if (length && *length != parsed) return Verdict::BadRequest;
    length = parsed;
  }
  const std::size_t body = length.value_or(0);
  if (body > m_maxBody) return Verdict::BodyTooLarge;
  m_bodyLeft = body;
  m_inBody = body > 0;
  return Verdict::Continue;
}

// ---- Forms ------------------------------------------------------------------------

const std::string* FormFields::Find(std::string_view name) const {
  for (const auto& [n, v] : m_pairs) {
    if (n == name) return &v;
  }
  return nullptr;
}

void FormFields::StripTrailingStar() {
  // Takes one star off the last value sent and leaves the others alone: a=1*&b=2** becomes 1* and
  // 2*.
  if (!m_pairs.empty() && !m_pairs.back().second.empty() && m_pairs.back().second.back() == '*') {
    m_pairs.back().second.pop_back();
  }
}

// Never refuses its input: a '%' without two hex digits after it is copied as it stands, and '+'
// becomes a blank. So %41 gives 'A' and a lone %4 stays %4.
std::string PercentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

FormFields ParseForm(std::string_view body) {
  std::vector<std::pair<std::string, std::string>> pairs;
  while (!body.empty()) {
    const auto amp = body.find('&');
    const std::string_view pair = body.substr(0, amp);
    body.remove_prefix(amp == std::string_view::npos ? body.size() : amp + 1);
    if (pair.empty()) continue;
    const auto eq = pair.find('=');
    const std::string_view name = pair.substr(0, eq);
    const std::string_view value = eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1);
    // The escapes stand for Cp1251 bytes, so they are undone before the conversion to UTF-8, and
    // after the split so that %26 cannot end a value.
    pairs.emplace_back(files::Cp1251ToUtf8(PercentDecode(name)), files::Cp1251ToUtf8(PercentDecode(value)));
  }
  return FormFields(std::move(pairs));
}

// ---- Multipart ----------------------------------------------------------------------

std::optional<std::string> MultipartBoundary(std::string_view contentType) {
  const std::string lower = Lower(contentType);
  if (lower.rfind("multipart/form-data", 0) != 0) return std::nullopt;
  const auto at = lower.find("boundary=");
  if (at == std::string::npos) return std::nullopt;
  // The value is cut from the original text, since a boundary is case-sensitive. Lower keeps the
  // length, so the position fits both; 9 is the length of "boundary=".
  std::string_view value = contentType.substr(at + 9);
  value = value.substr(0, value.find(';'));
  value = Trim(value);
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
  if (value.empty() || value.size() > 70) return std::nullopt;
  return std::string(value);
}

namespace {
// The value of a parameter such as name="file" in a Content-Disposition line.
std::string DispositionParameter(std::string_view line, std::string_view parameter) {
  const std::string lower = Lower(line);
  std::size_t from = 0;
  while (true) {
    const auto at = lower.find(parameter, from);
    if (at == std::string::npos) return {};
    // A whole parameter name: preceded by ";" or a blank.
    const bool whole = at > 0 && (lower[at - 1] == ';' || lower[at - 1] == ' ');
    const std::size_t valueAt = at + parameter.size();
    // The test for a whole word keeps a search for "name" from stopping inside "filename", where
    // an 'e' stands before it; the search then goes on one character further.
    if (whole && valueAt < line.size() && line[valueAt] == '=') {
      std::string_view value = line.substr(valueAt + 1);
      if (!value.empty() && value.front() == '"') {
        value.remove_prefix(1);
        return std::string(value.substr(0, value.find('"')));
      }
      return std::string(Trim(value.substr(0, value.find(';'))));
    }
    from = at + 1;
  }
}
}  // namespace

std::optional<std::vector<MultipartPart>> ParseMultipart(std::string_view body, std::string_view boundary) {
  if (boundary.empty()) return std::nullopt;
  const std::string delimiter = "--" + std::string(boundary);
  std::vector<MultipartPart> parts;
  auto at = body.find(delimiter);
  if (at == std::string_view::npos) return std::nullopt;
  std::size_t pos = at + delimiter.size();
  // At the top of the loop pos is just past a delimiter. Two dashes there end the body, a line
  // break starts a part, and anything else refuses the whole body.
  while (true) {
    if (body.substr(pos, 2) == "--") return parts;  // the closing delimiter
    if (body.substr(pos, 2) != "\r\n") return std::nullopt;
    pos += 2;
    const auto headEnd = body.find("\r\n\r\n", pos);
    if (headEnd == std::string_view::npos) return std::nullopt;
    MultipartPart part;
    std::string_view head = body.substr(pos, headEnd - pos);
    while (!head.empty()) {
      const auto lineEnd = head.find("\r\n");
      const std::string_view line = head.substr(0, lineEnd);
      head.remove_prefix(lineEnd == std::string_view::npos ? head.size() : lineEnd + 2);
      if (Lower(line).rfind("content-disposition:", 0) == 0) {
        part.name = DispositionParameter(line, "name");
        part.filename = DispositionParameter(line, "filename");
      }
    }
    const std::size_t dataStart = headEnd + 4;
    // The line break before a delimiter belongs to the delimiter, so the two are searched for
    // together and the break stays out of the data.
    const auto next = body.find("\r\n" + delimiter, dataStart);
    if (next == std::string_view::npos) return std::nullopt;
    part.data = std::string(body.substr(dataStart, next - dataStart));
    parts.push_back(std::move(part));
    pos = next + 2 + delimiter.size();
  }
}

// ---- Operations ----------------------------------------------------------------------

namespace {

constexpr bool Reads = false;
constexpr bool Writes = true;
constexpr bool Plain = false;
constexpr bool Star = true;

// The order of the rows matters, as IdentifyOperation takes the first match. #name stores the
// operation's own spelling, which OperationName returns.
constexpr OperationRow kOperations[] = {
#define QUARNEL_OPERATION(name, endpoint, mark1, mark2, access, tail, failure, handler) \
  {Operation::name, #name, Endpoint::endpoint, {mark1, mark2}, access, tail, failure},
#include "server/operations.def"
#undef QUARNEL_OPERATION
};

}  // namespace

std::span<const OperationRow> OperationTable() { return kOperations; }

const OperationRow* FindOperation(Operation op) {
  for (const auto& row : kOperations) {
    if (row.operation == op) return &row;
  }
  return nullptr;
}

std::optional<Endpoint> FormEndpoint(std::string_view path) {
  for (const auto& [endpoint, p] : kFormPaths) {
    if (p == path) return endpoint;
  }
  return std::nullopt;
}

std::string_view FormPath(Endpoint endpoint) {
  for (const auto& [e, path] : kFormPaths) {
    if (e == endpoint) return path;
  }
  return {};
}

Operation IdentifyOperation(Endpoint endpoint, const FormFields& f) {
  for (const auto& row : kOperations) {
    if (row.endpoint != endpoint) continue;
    // An empty mark asks for nothing, so a row with two empty marks fits any form on its endpoint
    // and hides the rows for that endpoint after it.
    const bool marked = std::all_of(std::begin(row.marks), std::end(row.marks),
                                    [&](std::string_view mark) { return mark.empty() || f.Has(mark); });
    if (marked) return row.operation;
  }
  return Operation::Unknown;
}

const char* OperationName(Operation op) {
  const auto* row = FindOperation(op);
  return row ? row->name : "Unknown";
}

bool OperationWrites(Operation op) {
  const auto* row = FindOperation(op);
  return row && row->writes;
}

std::string FailureReply(Operation op) {
  const auto* row = FindOperation(op);
  return row ? std::string(row->failure) : std::string();
}

// ---- Clients and their rate ----------------------------------------------------------

std::string ClientKey(std::string_view peerAddress, std::string_view forwardedFor, bool trustProxy) {
  if (trustProxy && !forwardedFor.empty()) {
    // A proxy appends the address it saw, so the last entry comes from the nearest one, while
    // earlier entries may be whatever the client sent. An entry that does not parse falls back to
    // the peer's address.
    const auto comma = forwardedFor.rfind(',');
    const std::string_view last = Trim(comma == std::string_view::npos ? forwardedFor : forwardedFor.substr(comma + 1));
    QHostAddress address;
    if (address.setAddress(QString::fromLatin1(last.data(), static_cast<qsizetype>(last.size())))) {
      return address.toString().toStdString();
    }
  }
  return std::string(peerAddress);
}

std::string AddressGroup(std::string_view address) {
  QHostAddress host;
  if (!host.setAddress(QString::fromLatin1(address.data(), static_cast<qsizetype>(address.size()))))
    return std::string(address);
  bool v4 = false;
  // This also succeeds for an IPv4 address mapped into IPv6, so both spellings share a group. It
  // has to come before the /64 cut, which would put all mapped addresses into one group.
  const quint32 ip4 = host.toIPv4Address(&v4);
  if (v4) return QHostAddress(ip4).toString().toStdString();
  if (host.protocol() != QAbstractSocket::IPv6Protocol) return std::string(address);
  Q_IPV6ADDR bytes = host.toIPv6Address();
  // Clearing the low 64 bits gives one key to all addresses of a network, so changing the host
  // part does not yield a new group.
  for (int i = 8; i < 16; ++i) bytes[i] = 0;
  return QHostAddress(bytes).toString().toStdString() + "/64";
}

bool RateLimiter::Allow(const std::string& client, std::int64_t nowMs) {
  if (m_rate <= 0) return true;
  const double burst = 10.0 * m_rate;
  if (m_buckets.size() > 100000) {
    // Forget the clients whose buckets are full again: they lose nothing.
    for (auto it = m_buckets.begin(); it != m_buckets.end();) {
      // The refill is only computed here, not stored; a bucket that stays is brought up to date
      // when its client next asks.
      const double refilled = it->second.tokens + (nowMs - it->second.lastMs) * m_rate / 1000.0;
      it = refilled >= burst ? m_buckets.erase(it) : std::next(it);
    }
  }
  auto [it, fresh] = m_buckets.try_emplace(client, Bucket{burst, nowMs});
  Bucket& b = it->second;
  // At a rate of 2 the burst is 20 and 500 ms earn one token; a clock that steps back changes
  // nothing.
  if (!fresh && nowMs > b.lastMs) {
    b.tokens = std::min(burst, b.tokens + (nowMs - b.lastMs) * m_rate / 1000.0);
    b.lastMs = nowMs;
  }
  if (b.tokens < 1.0) return false;
  b.tokens -= 1.0;
  return true;
}

}  // namespace quarnel::server
