// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/peer_protocol.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "files/constants.h"
#include "files/text.h"

namespace quarnel::net {

namespace {

// Pattern characters standing for a class of bytes.
constexpr char kCellDigit = '\1';  // 1..8
// Neither \1 nor \2 can be mistaken for literal pattern text, since the fixed parts of the
// patterns are printable characters.
constexpr char kAnyDigit = '\2';   // 0..9

// Every text is exactly kFrameLength characters long, so a match of full length means a whole
// frame has arrived.
struct FramePattern {
  std::string_view text;
  PeerEventKind kind;
};

// The last two are read only from a peer that announced the additions.
constexpr std::size_t kPlainFrames = 7;
// The index of an entry is what FrameCheck hands on to DecodeFrame, and CheckFrame hides the
// additions by stopping at kPlainFrames. A new plain frame therefore goes before the last two
// entries, with kPlainFrames raised to match.
constexpr std::array<FramePattern, 9> kFrames = {{
    {"hh\1\1\1\1#### #### ####", PeerEventKind::Leg},
    {"ht\2\2\2\2\2\2\2\2 #### ####", PeerEventKind::Time},
    {kSurrenderMessage, PeerEventKind::Surrender},
    {kTimeOutMessage, PeerEventKind::TimeOut},
    {kDrawOfferMessage, PeerEventKind::DrawOffer},
    {kDrawAcceptedMessage, PeerEventKind::DrawAccepted},
    {kDrawRefusedMessage, PeerEventKind::DrawRefused},
    {kAliveMessage, PeerEventKind::Alive},
    {kCutMessage, PeerEventKind::Cut},
}};

constexpr std::string_view kRequestHeader = "nuv\2\2\2\2connect1";
constexpr std::string_view kAnswerHeader = "connect2";

// Accepts a beginning of the pattern as well as the whole, so a caller compares sizes to tell them
// apart. An empty `s` matches, and one longer than the pattern never does.
bool MatchesPattern(std::string_view pattern, std::string_view s) {
  if (s.size() > pattern.size()) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char p = pattern[i];
    const char c = s[i];
    if (p == kCellDigit ? (c < '1' || c > '8') : p == kAnyDigit ? (c < '0' || c > '9') : c != p) return false;
  }
  return true;
}

// 0x98 is the one byte Windows-1251 leaves unassigned, so it is treated like a control character.
bool IsControl(unsigned char b) { return b < 0x20 || b == 0x7F || b == 0x98; }

std::string ReplaceControls(std::string_view cp1251) {
  std::string out(cp1251);
  for (char& c : out)
    if (IsControl(static_cast<unsigned char>(c))) c = '?';
  return out;
}

// UTF-8 text as the wire carries it: Windows-1251, cut, controls replaced.
std::string WireText(std::string_view utf8, std::size_t maxChars) {
  // Converting first makes one byte one character, so the cut below counts characters and cannot
  // split a UTF-8 sequence.
  std::string bytes = files::Utf8ToCp1251(utf8);
  if (bytes.size() > maxChars) bytes.resize(maxChars);
  return ReplaceControls(bytes);
}

std::string TwoDigits(int value) {
  // Out-of-range values are held to 0..99, because a third digit or a sign would shift everything
  // after it in a fixed layout.
  const int v = std::clamp(value, 0, 99);
  return {static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
}

// Expects digits only and does no checking itself: its callers have already matched the bytes
// against kAnyDigit.
int DigitsValue(std::string_view s) {
  int v = 0;
  for (char c : s) v = v * 10 + (c - '0');
  return v;
}

PeerEvent MakeEvent(PeerEventKind kind, std::string text = {}) {
  PeerEvent e;
  e.kind = kind;
  e.text = std::move(text);
  return e;
}

// A received name: trailing blanks dropped, cut to 10 characters (longer
// names are sent by peers whose players may type more, e.g. tournament nicks).
std::string ReceivedName(std::string_view bytes) {
  std::string trimmed = files::TrimRight(bytes);
  // The cut can expose a blank that stood inside the name, hence the second trim: "Ann Maria Lee"
  // is cut to "Ann Maria " and ends as "Ann Maria".
  if (trimmed.size() > kMaxNameLength) trimmed = files::TrimRight(trimmed.substr(0, kMaxNameLength));
  return files::Cp1251ToUtf8(ReplaceControls(trimmed));
}

// A plain decimal number: optional minus, digits, optionally "." or "," and
// more digits. Peers have written it in their own locale's format.
std::optional<double> ParseRating(std::string_view s) {
  if (s.empty() || s.size() > 24) return std::nullopt;
  std::string t(s);
  std::size_t i = t[0] == '-' ? 1 : 0;
  // Moves `i` past a run of digits and returns how many there were, so 0 means that a required
  // digit is missing.
  const auto digits = [&] {
    const std::size_t from = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    return i - from;
  };
  if (digits() == 0) return std::nullopt;
  if (i < t.size() && (t[i] == '.' || t[i] == ',')) {
    // std::from_chars knows only "." as the separator, so "1500,5" becomes "1500.5" before it is
    // converted.
    t[i++] = '.';
    if (digits() == 0) return std::nullopt;
  }
  // Anything left over is refused, which rules out exponents such as "1e5" and trailing text that
  // from_chars might accept in part.
  if (i != t.size()) return std::nullopt;
  double value = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  if (ec != std::errc{} || end != t.data() + t.size() || !std::isfinite(value)) return std::nullopt;
  // Held to what the club keeps, so that no later arithmetic can overflow.
  return std::clamp(value, kMinRating, kMaxRating);
}

// Partial means that all bytes so far fit some frame but fewer than 20 are there.
enum class FrameFit { Bad, Partial, Complete };

// `reason` is filled for Bad only, and `pattern` identifies the message only when the fit is
// Complete.
struct FrameCheck {
  FrameFit fit = FrameFit::Bad;
  std::size_t pattern = 0;
  std::string reason;
};

// Checks up to the first 20 bytes of `s`, which starts with "h".
FrameCheck CheckFrame(std::string_view s, bool additions) {
  s = s.substr(0, kFrameLength);
  // A short tail may fit several patterns, e.g. "hxni" fits all three draw messages, and the first
  // is returned. At full length the patterns exclude each other, so the index is then exact.
  for (std::size_t k = 0; k < (additions ? kFrames.size() : kPlainFrames); ++k)
    if (MatchesPattern(kFrames[k].text, s))
      return {s.size() == kFrameLength ? FrameFit::Complete : FrameFit::Partial, k, {}};
  // Nothing matched, so this only picks the better reason: "hh9" is reported as a cell off the
  // board, while good digits with wrong filler fall through to the unknown message.
  if (s.size() > 2 && s.substr(0, 2) == "hh") {
    for (std::size_t i = 2; i < std::min<std::size_t>(6, s.size()); ++i)
      if (s[i] < '1' || s[i] > '8') return {FrameFit::Bad, 0, "a leg names a cell off the board"};
  }
  return {FrameFit::Bad, 0, "unknown message"};
}

// The event of a complete frame that matched pattern `k`; Invalid when its
// contents make no sense.
PeerEvent DecodeFrame(std::size_t k, std::string_view s) {
  PeerEvent e = MakeEvent(kFrames[k].kind);
  if (e.kind == PeerEventKind::Leg) {
    // The sender's cell d + 2 is the receiver's 13 - (d + 2): half a turn.
    const auto turn = [&](std::size_t i) { return 11 - (s[i] - '0'); };
    // For example "hh3241" reads as (8,9) to (7,10), since 11 - 3 = 8, 11 - 2 = 9, 11 - 4 = 7 and
    // 11 - 1 = 10. Digits 1..8 give 10..3, so the result stays on the playable area.
    e.leg = {turn(2), turn(3), turn(4), turn(5)};
    const rules::Move& m = e.leg;
    if (!rules::IsDarkCell(m.fromRow, m.fromCol) || !rules::IsDarkCell(m.toRow, m.toCol))
      return MakeEvent(PeerEventKind::Invalid, "a leg names a light cell");
    const int dr = std::abs(m.toRow - m.fromRow);
    const int dc = std::abs(m.toCol - m.fromCol);
    // A distance of 1 is a step and 2 a jump; 0, a leg that stays on its cell, is refused too.
    // Only the geometry is judged, as no position is known here.
    if (dr != dc || (dr != 1 && dr != 2))
      return MakeEvent(PeerEventKind::Invalid, "a leg is not a diagonal step or jump");
  } else if (e.kind == PeerEventKind::Time) {
    const int hours = DigitsValue(s.substr(2, 2));
    const int minutes = DigitsValue(s.substr(4, 2));
    const int seconds = DigitsValue(s.substr(6, 2));
    const int hundredths = DigitsValue(s.substr(8, 2));
    if (minutes > 59 || seconds > 59) return MakeEvent(PeerEventKind::Invalid, "a time out of range");
    // "ht01023456" gives 62 minutes, then 3754 seconds, then 375456 hundredths. The largest time,
    // 99:59:59.99, is 35999999 and fits an int.
    e.hundredths = ((hours * 60 + minutes) * 60 + seconds) * 100 + hundredths;
  }
  return e;
}

// Whether a game message (a valid frame, whole or a beginning that runs to
// the end of the data) or "abort" starts `s`.
bool StartsGameMessage(std::string_view s, bool additions) {
  if (s.empty()) return false;
  if (s[0] == 'h') {
    const FrameCheck check = CheckFrame(s, additions);
    if (check.fit == FrameFit::Partial) return true;
    // The contents are checked as well, so that chat text which merely looks like a frame but
    // holds an impossible leg or time is not taken for a message start.
    return check.fit == FrameFit::Complete && DecodeFrame(check.pattern, s).kind != PeerEventKind::Invalid;
  }
  // Shorter data is compared as far as it goes, so a lone "a" at the end of the data counts as a
  // possible "abort".
  return kAbortMessage.starts_with(s.substr(0, kAbortMessage.size()));
}

// An "s" is enough by itself, because any text may follow it in a chat line.
bool CanBeginMessage(std::string_view s, bool additions) {
  return !s.empty() && (s[0] == 's' || StartsGameMessage(s, additions));
}

// A handshake's name part: the name, and whether the additions' mark (and
// after it, in an answer, a game id) follows its ten padded characters.
struct NamePart {
  std::string name;
  bool announced = false;
  std::string gameId;
};

NamePart ReadNamePart(std::string_view body, bool answer) {
  NamePart part;
  // The mark counts only directly after the tenth character. The size test comes first because
  // substr throws when its start lies past the end.
  if (body.size() >= kMaxNameLength + kAdditionsMark.size() &&
      body.substr(kMaxNameLength, kAdditionsMark.size()) == kAdditionsMark) {
    const std::string_view tail = body.substr(kMaxNameLength + kAdditionsMark.size());
    const bool withId = answer && tail.size() == 1 + kGameIdLength && tail[0] == ':' && IsGameId(tail.substr(1));
    // Any other tail leaves the peer unannounced, and the whole body is then read as a plain name,
    // which ReceivedName cuts to its first ten characters.
    if (tail.empty() || withId) {
      part.announced = true;
      if (withId) part.gameId = std::string(tail.substr(1));
      body = body.substr(0, kMaxNameLength);
    }
  }
  part.name = ReceivedName(body);
  return part;
}

// The name as an announcing copy sends it: ten characters, blank-padded.
std::string PaddedName(std::string_view name) {
  std::string wire = WireText(name, kMaxNameLength);
  // WireText has already cut the name to ten, so this resize can only add blanks, and the mark
  // lands where ReadNamePart looks for it.
  wire.resize(kMaxNameLength, ' ');
  return wire;
}

}  // namespace

// ---- Formatting ----

std::string ConnectionRequest(std::string_view name) {
  return "nuv" + TwoDigits(files::GameCode) + TwoDigits(files::DataVersion) + "connect1" +
         WireText(name, kMaxNameLength);
}

std::string ConnectionRequest(std::string_view name, double rating) {
  std::string wireName = WireText(name, kMaxNameLength);
  // The reader splits the request at its first "$", so one inside the name would turn the rest of
  // the name into the rating.
  std::replace(wireName.begin(), wireName.end(), '$', '?');
  std::array<char, 64> buf{};
  const double value = std::isfinite(rating) ? rating : 0.0;
  // std::to_chars ignores the locale, and the fixed format avoids an exponent, which ParseRating
  // would refuse. Ann with 1500.5 ends in "Ann$1500.5".
  const auto result = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed);
  const std::string ratingText = result.ec == std::errc{} ? std::string(buf.data(), result.ptr) : "0";
  return "nuv" + TwoDigits(files::GameCode) + TwoDigits(files::DataVersion) + "connect1" + wireName + "$" + ratingText;
}

std::string ConnectionAnswer(std::string_view name) {
  // The name must not come out empty: the reader waits until at least one character follows the
  // header.
  return std::string(kAnswerHeader) + WireText(name, kMaxNameLength);
}

// Only lower-case a..f pass, so an id written with capitals is refused.
bool IsGameId(std::string_view id) {
  return id.size() == kGameIdLength &&
         std::all_of(id.begin(), id.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string AnnouncingRequest(std::string_view name, std::optional<double> worldRating) {
  std::string padded = PaddedName(name);
  if (!worldRating)
    return "nuv" + TwoDigits(files::GameCode) + TwoDigits(files::DataVersion) + "connect1" + padded +
           std::string(kAdditionsMark);
  // Done after padding; replacing one byte by another keeps the ten-character width.
  std::replace(padded.begin(), padded.end(), '$', '?');
  // The plain request's rating text, after the mark.
  const std::string plain = ConnectionRequest(name, *worldRating);
  // The first "$" in the plain request is surely the separator, because that function has replaced
  // any in the name.
  return "nuv" + TwoDigits(files::GameCode) + TwoDigits(files::DataVersion) + "connect1" + padded +
         std::string(kAdditionsMark) + plain.substr(plain.find('$'));
}

std::string AnnouncingAnswer(std::string_view name, std::string_view gameId) {
  std::string answer = std::string(kAnswerHeader) + PaddedName(name) + std::string(kAdditionsMark);
  // An invalid or empty id is left out and the answer still announces the additions. Sending a
  // malformed one would make the reader miss the mark altogether.
  if (IsGameId(gameId)) answer += ":" + std::string(gameId);
  return answer;
}

std::string LegMessage(const rules::Move& leg) {
  assert(rules::IsPlayable(leg.fromRow, leg.fromCol) && rules::IsPlayable(leg.toRow, leg.toCol));
  // Maps 3..10 to "1".."8". The clamp keeps the frame well formed in builds where the assert is
  // compiled out.
  const auto digit = [](int v) { return static_cast<char>('0' + std::clamp(v - 2, 1, 8)); };
  return std::string{'h', 'h', digit(leg.fromRow), digit(leg.fromCol), digit(leg.toRow), digit(leg.toCol)} +
         "#### #### ####";
}

std::string TimeMessage(double dayFraction) {
  constexpr long long kMax = ((99LL * 60 + 59) * 60 + 59) * 100 + 99;
  // A day has 8640000 hundredths, so 0.5 becomes 4320000 and is sent as "ht12000000 #### ####".
  // Negative and non-finite values are sent as zero.
  const long long total =
      std::isfinite(dayFraction) ? std::clamp(std::llround(dayFraction * 8640000.0), 0LL, kMax) : 0LL;
  const int hundredths = static_cast<int>(total % 100);
  const long long seconds = total / 100;
  return "ht" + TwoDigits(static_cast<int>(seconds / 3600)) + TwoDigits(static_cast<int>(seconds / 60 % 60)) +
         TwoDigits(static_cast<int>(seconds % 60)) + TwoDigits(hundredths) + " #### ####";
}

std::string ChatMessage(std::string_view text) { return "s" + WireText(text, kMaxChatLength); }

// Runs the text through the same WireText as the formatters, so the local copy shows what the wire
// could carry.
std::string ShownName(std::string_view utf8) {
  return files::TrimRight(files::Cp1251ToUtf8(WireText(utf8, kMaxNameLength)));
}

std::string ShownChatLine(std::string_view utf8) { return files::Cp1251ToUtf8(WireText(utf8, kMaxChatLength)); }

std::string Describe(const PeerEvent& e) {
  const auto cell = [](int r, int c) { return "(" + std::to_string(r) + "," + std::to_string(c) + ")"; };
  switch (e.kind) {
    case PeerEventKind::Chat:
      return "Chat \"" + e.text + "\"";
    case PeerEventKind::HandshakeRequest:
      return "HandshakeRequest \"" + e.text + "\"" + (e.rating ? " rating " + std::to_string(*e.rating) : "");
    case PeerEventKind::HandshakeAnswer:
      return "HandshakeAnswer \"" + e.text + "\"";
    case PeerEventKind::Leg:
      return "Leg " + cell(e.leg.fromRow, e.leg.fromCol) + "->" + cell(e.leg.toRow, e.leg.toCol);
    case PeerEventKind::Time:
      return "Time " + std::to_string(e.hundredths) + "/100 s";
    case PeerEventKind::Surrender:
      return "Surrender";
    case PeerEventKind::TimeOut:
      return "TimeOut";
    case PeerEventKind::DrawOffer:
      return "DrawOffer";
    case PeerEventKind::DrawAccepted:
      return "DrawAccepted";
    case PeerEventKind::DrawRefused:
      return "DrawRefused";
    case PeerEventKind::Abort:
      return "Abort";
    case PeerEventKind::Invalid:
      return "Invalid: " + e.text;
    case PeerEventKind::Alive:
      return "Alive";
    case PeerEventKind::Cut:
      return "Cut";
  }
  // Reached only for a value outside the enumeration; the switch has no default, so compilers can
  // warn about a kind left out.
  return "?";
}

// ---- Reading ----

PeerReader::PeerReader(NetRole role, bool worldTournament) : m_role(role), m_worldTournament(worldTournament) {}

std::vector<PeerEvent> PeerReader::Feed(std::string_view bytes) {
  std::vector<PeerEvent> events;
  if (m_stopped) return events;
  m_buffer.append(bytes);
  // Whenever the handshake step returns Consumed it has emptied the buffer, so the loop below then
  // finds nothing: handshake and game messages are never taken from the same read.
  if (!m_handshakeDone && ReadHandshake(events) == Step::Wait) return events;
  std::size_t pos = 0;
  // `pos` only marks what has been used; the bytes are erased once after the loop, so positions
  // and views into the buffer stay valid meanwhile.
  while (!m_stopped && pos < m_buffer.size())
    if (ReadGameMessage(pos, events) == Step::Wait) break;
  if (m_stopped)
    m_buffer.clear();
  else
    m_buffer.erase(0, pos);
  return events;
}

// Invalid events reach the caller only through here, which is what ties each of them to a stopped
// reader. Callers must return at once, since their views into m_buffer are void after the clear.
void PeerReader::Fail(std::vector<PeerEvent>& events, std::string reason) {
  events.push_back(MakeEvent(PeerEventKind::Invalid, std::move(reason)));
  m_stopped = true;
  m_buffer.clear();
}

PeerReader::Step PeerReader::ReadHandshake(std::vector<PeerEvent>& events) {
  const std::string_view b = m_buffer;
  if (m_role == NetRole::Server) {
    // Bytes are compared as they arrive, so a wrong beginning is dropped at once while a correct
    // but short one waits below.
    if (!MatchesPattern(kRequestHeader, b.substr(0, kRequestHeader.size()))) {
      m_buffer.clear();  // not a request: ignored
      return Step::Consumed;
    }
    if (b.size() <= kRequestHeader.size()) return Step::Wait;  // a name has at least one character
    const bool sameGame = DigitsValue(b.substr(3, 2)) == files::GameCode;
    const bool sameVersion = DigitsValue(b.substr(5, 2)) == files::DataVersion;
    if (!sameGame || (!sameVersion && !m_worldTournament)) {
      m_buffer.clear();  // another game or version: ignored, the client keeps waiting
      return Step::Consumed;
    }
    std::string_view body = b.substr(kRequestHeader.size());
    PeerEvent e = MakeEvent(PeerEventKind::HandshakeRequest);
    if (m_worldTournament) {
      const std::size_t dollar = body.find('$');
      if (dollar == std::string_view::npos) {
        Fail(events, "the request carries no rating");
        return Step::Consumed;
      }
      e.rating = ParseRating(body.substr(dollar + 1));
      if (!e.rating) {
        Fail(events, "the rating is not a number");
        return Step::Consumed;
      }
      // With the rating removed, an announcing request ends in the mark, which is what
      // ReadNamePart requires.
      body = body.substr(0, dollar);
    }
    NamePart part = ReadNamePart(body, false);
    e.text = std::move(part.name);
    // Both sides must speak the additions; m_peerAnnounced then decides which frames CheckFrame
    // accepts for the rest of the connection.
    e.announced = m_peerAnnounced = m_speaksAdditions && part.announced;
    events.push_back(std::move(e));
  } else {
    if (kAbortMessage.starts_with(b.substr(0, kAbortMessage.size()))) {
      if (b.size() < kAbortMessage.size()) return Step::Wait;
      events.push_back(MakeEvent(PeerEventKind::Abort));
      m_stopped = true;
      m_buffer.clear();
      return Step::Consumed;
    }
    if (!kAnswerHeader.starts_with(b.substr(0, kAnswerHeader.size()))) {
      m_buffer.clear();  // not the answer: ignored
      return Step::Consumed;
    }
    if (b.size() <= kAnswerHeader.size()) return Step::Wait;
    NamePart part = ReadNamePart(b.substr(kAnswerHeader.size()), true);
    PeerEvent e = MakeEvent(PeerEventKind::HandshakeAnswer, std::move(part.name));
    e.announced = m_peerAnnounced = m_speaksAdditions && part.announced;
    if (e.announced) e.gameId = std::move(part.gameId);
    events.push_back(std::move(e));
  }
  m_handshakeDone = true;
  // Everything after the fixed part was taken as handshake, so nothing may remain to be read as a
  // game message.
  m_buffer.clear();
  return Step::Consumed;
}

PeerReader::Step PeerReader::ReadGameMessage(std::size_t& pos, std::vector<PeerEvent>& events) {
  const std::string_view rest = std::string_view(m_buffer).substr(pos);
  // For example "sHello wo" leaves room for 12 more characters; if "rld" comes next, it can begin
  // no message and is delivered as a second chat event, leaving 9.
  if (m_chatRoom > 0 && !CanBeginMessage(rest, m_peerAnnounced)) {
    ReadChat(pos, pos, m_chatRoom, events);  // the rest of a chat line the network cut
    return Step::Consumed;
  }
  switch (rest[0]) {
    case 'h': {
      const FrameCheck check = CheckFrame(rest, m_peerAnnounced);
      if (check.fit == FrameFit::Bad) {
        Fail(events, check.reason);
        return Step::Consumed;
      }
      // `pos` is left alone, so Feed keeps these bytes and the check runs again on the longer
      // tail.
      if (check.fit == FrameFit::Partial) return Step::Wait;
      PeerEvent e = DecodeFrame(check.pattern, rest.substr(0, kFrameLength));
      if (e.kind == PeerEventKind::Invalid) {
        Fail(events, e.text);
        return Step::Consumed;
      }
      events.push_back(std::move(e));
      pos += kFrameLength;
      // A message of another kind closes the chat line before it, so later bytes can no longer be
      // its continuation.
      m_chatRoom = 0;
      return Step::Consumed;
    }
    case 's':
      ReadChat(pos, pos + 1, kMaxChatLength, events);
      return Step::Consumed;
    case 'a':
      // A mismatch leaves the switch and ends in the failure below it.
      if (!kAbortMessage.starts_with(rest.substr(0, kAbortMessage.size()))) break;
      if (rest.size() < kAbortMessage.size()) return Step::Wait;
      pos += kAbortMessage.size();
      m_chatRoom = 0;
      if (m_role == NetRole::Client) {  // a server ignores it
        events.push_back(MakeEvent(PeerEventKind::Abort));
        m_stopped = true;
      }
      return Step::Consumed;
    default:
      break;
  }
  Fail(events, "unknown message");
  return Step::Consumed;
}

// `start` is the first text character and `room` the number the line may still take. For a new
// line `start` lies one past the "s"; for a continuation it equals `pos`.
void PeerReader::ReadChat(std::size_t& pos, std::size_t start, std::size_t room, std::vector<PeerEvent>& events) {
  const std::string_view b = m_buffer;
  std::size_t end = b.size();
  if (end - start <= room) {
    m_chatRoom = room - (end - start);  // ran to the end of what has arrived
  } else {
    // The line ends within `room` characters; find where the next message
    // starts: a game message preferred, then another chat line.
    std::size_t cut = 0;
    // Index `start + room` exists because more than `room` characters follow `start`. The search
    // runs backwards to find the last start, and `q` is at least 1, so 0 can mean "not found". In
    // "shi" followed by a whole leg frame it stops at 3, giving "hi".
    for (std::size_t q = start + room; q > start && cut == 0; --q)
      if (StartsGameMessage(b.substr(q), m_peerAnnounced)) cut = q;
    for (std::size_t q = start + room; q > start && cut == 0; --q)
      if (b[q] == 's') cut = q;
    if (cut == 0) {
      Fail(events, "a chat line longer than 20 characters");
      return;
    }
    end = cut;
    // The next message has been found, so this line is finished even if it was shorter than
    // allowed.
    m_chatRoom = 0;
  }
  // A lone "s" gives no event but leaves all 20 characters free, so its text may still come with
  // the next read.
  if (end > start)
    events.push_back(
        MakeEvent(PeerEventKind::Chat, files::Cp1251ToUtf8(ReplaceControls(b.substr(start, end - start)))));
  pos = end;
}

}  // namespace quarnel::net
