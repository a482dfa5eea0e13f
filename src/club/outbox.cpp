// SPDX-License-Identifier: GPL-3.0-or-later
#include "club/outbox.h"

#include <set>

#include "files/cipher.h"
#include "files/text.h"

namespace quarnel::club {

namespace {

// The kind's request with its fields as the builders make them; the
// values do not matter, only the names, the order and the way it is sent.
std::optional<ClubRequest> Template(OutboxKind kind) {
  switch (kind) {
    case OutboxKind::GameRecord:
      return WriteGameRecordRequest("", "", TNuvGame{});
    case OutboxKind::TopTenEntry:
      return WriteRecordRequest(0, TNuvRecord{});
    case OutboxKind::TourResult:
      return TourReportResultRequest(TNuvTour{});
    case OutboxKind::StartReport:
      return ReportStartRequest(0, 0, 0);
    case OutboxKind::GameStats:
      return ReportGameStatsRequest(0, {});
  }
  // Reached only by a value outside the five enumerators: FieldsFit then refuses the entry, and
  // OutboxRequest falls back to a blank request.
  return std::nullopt;
}

// A password or a key is kept enciphered in the file.
bool IsSecret(std::string_view name) { return name == "pw" || name == "keyx"; }

// One cipher, built on first use, serves both ReadLine and WriteOutboxText, so what one enciphers
// the other can decipher.
const files::TextCipher& SecretCipher() {
  static const files::TextCipher cipher(files::CipherKey::Account);
  return cipher;
}

bool IsLowerHex32(std::string_view id) {
  return id.size() == 32 && id.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// Compares names position by position with the kind's template and bounds each value's size.
// MakeOutboxEntry and ReadLine both go through it, so a line of the file can hold no field that a
// kept request could not.
bool FieldsFit(OutboxKind kind, const Fields& fields) {
  auto model = Template(kind);
  if (!model) return false;
  // A world tournament result may name its game and what it claims.
  if (kind == OutboxKind::TourResult && fields.size() == model->fields.size() + 2)
    model = TourReportResultRequest(TNuvTour{}, "0", "start");
  // A missing field is refused here; surplus ones are judged in the loop.
  if (model->fields.size() > fields.size()) return false;
  for (std::size_t k = 0; k < fields.size(); ++k) {
    if (fields[k].second.size() > kOutboxMaxValueBytes) return false;
    if (k < model->fields.size()) {
      if (fields[k].first != model->fields[k].first) return false;
      continue;
    }
    // A game record may name its rated game after the record's own fields.
    const std::size_t extra = k - model->fields.size();
    // The longer tournament form is already part of the model, so any surplus left over belongs to
    // a game record or is refused.
    if (kind != OutboxKind::GameRecord) return false;
    // The order is fixed: "gameid" comes first, and "gamestart" with the value "1" may only follow
    // it.
    if (extra == 0 && !(fields[k].first == "gameid" && IsLowerHex32(fields[k].second))) return false;
    if (extra == 1 && !(fields[k].first == "gamestart" && fields[k].second == "1")) return false;
    if (extra > 1) return false;
  }
  return true;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The form encoding back to bytes: only the characters EscapeFormValue
// leaves plain, and "%" with two hexadecimal digits.
std::optional<std::string> Unescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%') {
      // Both digits must lie inside the text: "%4" has size 2 and is refused at i = 0, while "%41"
      // has size 3 and passes.
      if (i + 2 >= text.size()) return std::nullopt;
      const int high = HexValue(text[i + 1]), low = HexValue(text[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      // "%41" gives 4 * 16 + 1 = 65, the letter "A". The loop's own step then moves past the last
      // digit.
      out += static_cast<char>(high * 16 + low);
      i += 2;
      continue;
    }
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == '_' || c == '*';
    if (!plain) return std::nullopt;
    out += c;
  }
  return out;
}

// Splits the line at its blanks, which works because a blank within a value is written escaped.
// Any part that cannot be read drops the whole line, so no entry comes out half filled.
std::optional<OutboxEntry> ReadLine(std::string_view line) {
  if (line.size() > kOutboxMaxLineBytes) return std::nullopt;
  const auto first = line.find(' ');
  if (first == std::string_view::npos) return std::nullopt;
  const auto second = line.find(' ', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  // When it was kept: the last token, which older files do not write.
  std::int64_t keptAt = 0;
  const auto third = line.find(' ', second + 1);
  if (third != std::string_view::npos) {
    const std::string_view at = line.substr(third + 1);
    // Twelve digits at most keep the sum below far inside 64 bits. A fourth blank in the line also
    // fails here, as it is not a digit.
    if (at.empty() || at.size() > 12 || at.find_first_not_of("0123456789") != std::string_view::npos) {
      return std::nullopt;
    }
    for (char c : at) keptAt = keptAt * 10 + (c - '0');
    // The time is cut off so that the field list below ends at the third blank.
    line = line.substr(0, third);
  }
  OutboxEntry entry;
  entry.id = std::string(line.substr(0, first));
  if (!IsOutboxId(entry.id)) return std::nullopt;
  const auto kindNumber = WireToInt(line.substr(first + 1, second - first - 1));
  // The range is checked before the cast, so only the five known kinds ever become an OutboxKind.
  if (!kindNumber || *kindNumber < 1 || *kindNumber > 5) return std::nullopt;
  entry.kind = static_cast<OutboxKind>(*kindNumber);
  entry.keptAt = keptAt;
  const std::string_view list = line.substr(second + 1);
  std::size_t from = 0;
  // With "a=1&b=2" (size 7) from goes 0, 4, 8 and the loop ends. Because from may equal the size,
  // an empty list or a trailing "&" yields an empty pair, which has no "=" and refuses the line.
  while (from <= list.size()) {
    auto end = list.find('&', from);
    if (end == std::string_view::npos) end = list.size();
    const std::string_view pair = list.substr(from, end - from);
    const auto equals = pair.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    const auto name = Unescape(pair.substr(0, equals));
    const auto value = Unescape(pair.substr(equals + 1));
    if (!name || !value) return std::nullopt;
    // The steps undo the writer's in reverse: unescape, convert to UTF-8, then decipher.
    std::string text = files::Cp1251ToUtf8(*value);
    if (IsSecret(*name)) {
      auto plain = SecretCipher().DecodeText(text);
      if (!plain) return std::nullopt;
      text = std::move(*plain);
    }
    entry.fields.emplace_back(files::Cp1251ToUtf8(*name), std::move(text));
    // Stops a line of many tiny pairs early, before FieldsFit compares the names.
    if (entry.fields.size() > 32) return std::nullopt;
    from = end + 1;
  }
  if (!FieldsFit(entry.kind, entry.fields)) return std::nullopt;
  return entry;
}

}  // namespace

// Holding neither blanks nor escapes, such an id can stand unencoded as the first token of a line.
bool IsOutboxId(std::string_view id) {
  if (id.size() != 32) return false;
  for (char c : id) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// The time stays 0 here; Outbox::Send sets it before the entry is saved.
std::optional<OutboxEntry> MakeOutboxEntry(std::string id, OutboxKind kind, const ClubRequest& request) {
  if (!IsOutboxId(id) || !FieldsFit(kind, request.fields)) return std::nullopt;
  return OutboxEntry{std::move(id), kind, request.fields};
}

// All but the fields comes from the kind's template, which is why an entry needs to store only its
// kind and fields.
ClubRequest OutboxRequest(const OutboxEntry& entry) {
  ClubRequest request = Template(entry.kind).value_or(ClubRequest{});
  // In front: the fields that end a form (a trailing "*") stay at the end.
  request.fields = entry.fields;
  request.fields.insert(request.fields.begin(), Field{kResultIdField, entry.id});
  return request;
}

bool IsStatistics(OutboxKind kind) { return kind == OutboxKind::StartReport || kind == OutboxKind::GameStats; }

bool OutboxRefused(OutboxKind kind, std::string_view reply) {
  // The club's refusals, as its service writes them; blanks around them are
  // the transport's.
  while (!reply.empty() && (reply.front() == ' ' || reply.front() == '\r' || reply.front() == '\n')) {
    reply.remove_prefix(1);
  }
  while (!reply.empty() && (reply.back() == ' ' || reply.back() == '\r' || reply.back() == '\n'))
    reply.remove_suffix(1);
  switch (kind) {
    case OutboxKind::GameRecord:
      return reply == "refused" || reply == "no";
    case OutboxKind::TopTenEntry:
      return reply == "$no#";
    case OutboxKind::TourResult:
    case OutboxKind::StartReport:
    case OutboxKind::GameStats:
      return reply == "$ no#" || reply == "$no#";
  }
  // An unknown kind is never settled by a reply, here or in OutboxAccepted.
  return false;
}

bool OutboxAccepted(OutboxKind kind, std::string_view reply) {
  switch (kind) {
    case OutboxKind::GameRecord:
      return HasFlagPair(reply, "ok");
    case OutboxKind::TopTenEntry:
      return ReplyNumber(reply).has_value();
    case OutboxKind::TourResult:
    case OutboxKind::StartReport:
    case OutboxKind::GameStats:
      return ReplyAck(reply);
  }
  return false;
}

std::string WriteOutboxText(const std::vector<OutboxEntry>& entries) {
  std::string text(kOutboxHeader);
  text += "\r\n";
  for (const OutboxEntry& e : entries) {
    // Enciphering works on a copy, so the caller's entries keep their plain values for sending.
    Fields kept = e.fields;
    for (auto& [name, value] : kept) {
      if (IsSecret(name)) value = SecretCipher().EncodeText(value);
    }
    text += e.id + " " + std::to_string(static_cast<int>(e.kind)) + " " + FieldList(kept);
    // An unknown time is left out, and ReadLine gives 0 for it again.
    if (e.keptAt > 0) text += " " + std::to_string(e.keptAt);
    text += "\r\n";
  }
  return text;
}

OutboxRead ReadOutboxText(std::string_view text) {
  // An empty text gives no header but no damaged line either.
  OutboxRead read;
  // Lines past the bound are not counted here; the Outbox constructor reads one byte beyond it and
  // adds one damaged line itself.
  if (text.size() > kOutboxMaxFileBytes) text = text.substr(0, kOutboxMaxFileBytes);
  std::set<std::string> seen;
  std::size_t results = 0, statistics = 0;
  bool first = true;
  std::size_t from = 0;
  while (from < text.size()) {
    auto end = text.find('\n', from);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(from, end - from);
    from = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (first) {
      first = false;
      // Without the exact header no entry is read: a wrong first line followed by two filled lines
      // counts as three damaged.
      read.headerOk = line == kOutboxHeader;
      if (!read.headerOk) ++read.damagedLines;
      continue;
    }
    if (line.empty()) continue;
    auto entry = read.headerOk ? ReadLine(line) : std::nullopt;
    if (!entry) {
      ++read.damagedLines;
      continue;
    }
    // The first of two equal ids wins. The repeat is not damage, and being skipped before the
    // bounds it takes up no room.
    if (seen.count(entry->id)) continue;
    // Results and statistics fill separate counters, so a 17th statistics line is left out while
    // results are still read up to 100.
    std::size_t& count = IsStatistics(entry->kind) ? statistics : results;
    if (count >= (IsStatistics(entry->kind) ? kOutboxMaxStatistics : kOutboxMaxEntries)) {
      ++read.damagedLines;
      continue;
    }
    ++count;
    seen.insert(entry->id);
    read.entries.push_back(std::move(*entry));
  }
  return read;
}

}  // namespace quarnel::club
