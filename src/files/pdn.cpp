// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/pdn.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace quarnel::files {

namespace {

using rules::Board;
using rules::Position;
using rules::Turn;

int WhiteOf(int blackSide) { return rules::OtherSide(blackSide); }

}  // namespace

std::string_view PdnResultText(PdnOutcome outcome) {
  switch (outcome) {
    case PdnOutcome::WhiteWins:
      return "1-0";
    case PdnOutcome::BlackWins:
      return "0-1";
    case PdnOutcome::Draw:
      return "1/2-1/2";
    case PdnOutcome::Unknown:
      break;
  }
  return "*";
}

// A tag that is absent and a tag with an empty value both give an empty string; PdnLines writes
// "?" for either in its fixed tags.
std::string PdnGame::Tag(std::string_view name) const {
  for (const auto& [n, v] : tags)
    if (n == name) return v;
  return {};
}

// --- squares ----------------------------------------------------------------------

// Black's back rank holds 1..4, its single corner (the dark corner cell) is
// square 4; counting runs rank by rank towards White. On the game's grid
// side 1 starts on rows 3..5 and side 2 on rows 8..10, and the dark corners
// are (3, 10) and (10, 3), so the numbering is the same grid turned by half
// a turn when side 2 plays Black.
int PdnSquare(int row, int col, int blackSide) {
  // Zero stands for a light cell or one off the grid. No real square has that number, so a
  // comparison with a parsed square cannot match by accident.
  if (!rules::IsPlayable(row, col) || !rules::IsDarkCell(row, col)) return 0;
  // With side 1 as Black, cell (3, 10) gives 4 * 0 + 7 / 2 + 1 = 4 and cell (4, 3) gives 4 * 1 + 0
  // + 1 = 5. The integer division folds each pair of neighbouring columns into one index, since
  // only one cell of the pair is dark.
  if (blackSide == rules::kSide1) return 4 * (row - rules::kFirstRow) + (col - rules::kFirstRow) / 2 + 1;
  return 4 * (rules::kLastRow - row) + (rules::kLastRow - col) / 2 + 1;
}

// The inverse of PdnSquare for the same blackSide. When the number is outside 1..32, row and col
// are left untouched.
bool PdnCell(int square, int blackSide, int& row, int& col) {
  if (square < 1 || square > 32) return false;
  const int rank = (square - 1) / 4;  // 0 = Black's back rank
  const int index = (square - 1) % 4;
  // On side 1's back rank (row 3) the dark cells are the even columns.
  int r = rules::kFirstRow + rank;
  // Dark cells shift by one column from rank to rank: squares 1..4 lie on columns 4, 6, 8, 10 and
  // squares 5..8 on columns 3, 5, 7, 9.
  int c = rules::kFirstRow + 2 * index + (rank % 2 == 0 ? 1 : 0);
  if (blackSide != rules::kSide1) {
    // The half turn mirrors both coordinates around the grid: square 4 moves from (3, 10) to (10,
    // 3).
    r = rules::kFirstRow + rules::kLastRow - r;
    c = rules::kFirstRow + rules::kLastRow - c;
  }
  row = r;
  col = c;
  return true;
}

// Every landing square is written, not just the last, so a double jump reads "9x18x25" and
// PlayMove can tell it from another route between the same ends. The first leg decides the
// separator for the whole turn; a turn without legs gives an empty text.
std::string PdnMoveText(const Turn& turn, int blackSide) {
  if (turn.legs.empty()) return {};
  const auto& first = turn.legs.front();
  std::string text = std::to_string(PdnSquare(first.fromRow, first.fromCol, blackSide));
  const char sep = first.IsJump() ? 'x' : '-';
  for (const auto& leg : turn.legs) {
    text += sep;
    text += std::to_string(PdnSquare(leg.toRow, leg.toCol, blackSide));
  }
  return text;
}

// Each list runs in ascending square order with single squares only, though ParsePdnFen also takes
// ranges. A king is coded as its side plus 2 and gets a "K" before its number. A side without
// pieces leaves its colour letter alone, which ParsePdnFen accepts.
std::string PdnFen(const Board& board, int sideToMove, int blackSide) {
  auto list = [&](int side) {
    std::string out;
    for (int sq = 1; sq <= 32; ++sq) {
      int r = 0, c = 0;
      PdnCell(sq, blackSide, r, c);
      const int code = board.at(r, c);
      if (!rules::IsOwnPiece(code, side)) continue;
      if (!out.empty()) out += ',';
      if (code == side + 2) out += 'K';
      out += std::to_string(sq);
    }
    return out;
  };
  std::string fen = sideToMove == blackSide ? "B" : "W";
  fen += ":W" + list(WhiteOf(blackSide));
  fen += ":B" + list(blackSide);
  return fen;
}

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A square number 1..32 written with one or two digits; 0 when not.
int SquareNumber(std::string_view s) {
  // The length limit keeps n below 100, so the sum cannot overflow. A leading zero is accepted:
  // "05" is 5, while "0" and "33" both give 0.
  if (s.empty() || s.size() > 2) return 0;
  int n = 0;
  for (char c : s) {
    if (!IsDigit(c)) return 0;
    n = n * 10 + (c - '0');
  }
  return n >= 1 && n <= 32 ? n : 0;
}

}  // namespace

// Reads forms such as "B:W21-32:B1-12", with the two lists in either order. Any defect refuses the
// whole text, so no half-filled board reaches the caller.
std::optional<Position> ParsePdnFen(std::string_view fen, int blackSide) {
  fen = Trim(fen);
  if (!fen.empty() && fen.back() == '.') fen.remove_suffix(1);
  // Three fields: the colour to move and the two lists.
  std::array<std::string_view, 3> fields;
  // The first two fields end at a colon and the third takes all that is left. A surplus colon
  // therefore ends up inside the third field, where it fails as a colour letter or as a square
  // number.
  for (int i = 0; i < 3; ++i) {
    const auto colon = fen.find(':');
    if (i < 2 && colon == std::string_view::npos) return std::nullopt;
    fields[i] = Trim(fen.substr(0, i < 2 ? colon : fen.size()));
    fen = i < 2 ? fen.substr(colon + 1) : std::string_view{};
  }
  int toMove = 0;
  if (fields[0] == "B")
    toMove = blackSide;
  else if (fields[0] == "W")
    toMove = WhiteOf(blackSide);
  else
    return std::nullopt;

  Board board = Board::Empty();
  bool seen[2] = {false, false};
  for (int f = 1; f <= 2; ++f) {
    std::string_view list = fields[f];
    if (list.empty()) return std::nullopt;
    const char colour = list.front();
    if (colour != 'W' && colour != 'B') return std::nullopt;
    // seen is indexed by colour, not by field, so "W...:B..." and "B...:W..." both pass but the
    // same colour twice does not.
    const int index = colour == 'B' ? 0 : 1;
    if (seen[index]) return std::nullopt;
    seen[index] = true;
    const int side = colour == 'B' ? blackSide : WhiteOf(blackSide);
    list.remove_prefix(1);
    int count = 0;
    // A list with nothing after its colour letter skips this loop and leaves that side without
    // pieces. An empty item between two commas is refused further down, because SquareNumber gives
    // 0 for it.
    while (!Trim(list).empty()) {
      const auto comma = list.find(',');
      std::string_view item = Trim(list.substr(0, comma));
      list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
      if (comma != std::string_view::npos && Trim(list).empty()) return std::nullopt;  // a trailing comma
      // The "K" covers the whole item: "K1-4" places four kings. In "K1-K4" the second "K" is not
      // a digit, so the item is refused.
      const bool king = !item.empty() && item.front() == 'K';
      if (king) item.remove_prefix(1);
      int first = 0, last = 0;
      const auto dash = item.find('-');
      if (dash == std::string_view::npos) {
        first = last = SquareNumber(item);
      } else {
        first = SquareNumber(item.substr(0, dash));
        last = SquareNumber(item.substr(dash + 1));
      }
      // Both ends must be real squares in rising order; "5-5" is one square and "8-5" is refused.
      if (first == 0 || last == 0 || last < first) return std::nullopt;
      for (int sq = first; sq <= last; ++sq) {
        int r = 0, c = 0;
        PdnCell(sq, blackSide, r, c);
        // Pieces of both lists go onto one board, so this catches a square repeated within a list,
        // in overlapping ranges or between the colours.
        if (board.at(r, c) != rules::Empty) return std::nullopt;
        // A man on the row where it would have been crowned cannot stand there.
        const bool crowningRow =
            (side == rules::kSide1 && r == rules::kLastRow) || (side == rules::kSide2 && r == rules::kFirstRow);
        if (!king && crowningRow) return std::nullopt;
        board.at(r, c) = static_cast<std::uint8_t>(king ? side + 2 : side);
        // The count starts afresh for each list, limiting each colour to twelve pieces, men and
        // kings together.
        if (++count > 12) return std::nullopt;
      }
    }
  }
  if (!seen[0] || !seen[1]) return std::nullopt;
  return Position::At(board, toMove);
}

// --- writing ----------------------------------------------------------------------

namespace {

std::string Escaped(std::string_view value) {
  std::string out;
  for (char c : value) {
    // Quotes and backslashes get a backslash that ReadTag takes off again. Line ends become spaces
    // because ReadTag refuses a value that runs past its line.
    if (c == '"' || c == '\\') out += '\\';
    out += (c == '\r' || c == '\n' || c == '\t') ? ' ' : c;
  }
  return out;
}

// These tags follow from the outcome and the record. PdnLines writes them from there and skips any
// copy in game.tags; otherwise a name could appear twice, which ReadTag refuses.
bool IsSpecialTag(std::string_view name) {
  return name == "Result" || name == "GameType" || name == "SetUp" || name == "FEN";
}

}  // namespace

// Builds the tag section, one empty line, then the moves wrapped into lines and closed by the
// result. Tags outside the fixed set keep the order they have in game.tags.
std::vector<std::string> PdnLines(const PdnGame& game) {
  std::vector<std::string> lines;
  auto tag = [&](std::string_view name, std::string_view value) {
    lines.push_back("[" + std::string(name) + " \"" + Escaped(value) + "\"]");
  };
  // The seven tags every archive expects come first, "?" when unknown.
  static constexpr std::string_view kRoster[] = {"Event", "Site", "Date", "Round", "Black", "White"};
  for (auto name : kRoster) {
    const std::string value = game.Tag(name);
    tag(name, value.empty() ? (name == "Date" ? "????.??.??" : "?") : value);
  }
  tag("Result", PdnResultText(game.outcome));
  tag("GameType", "21");
  for (const auto& [name, value] : game.tags) {
    if (IsSpecialTag(name) || std::find(std::begin(kRoster), std::end(kRoster), name) != std::end(kRoster)) continue;
    tag(name, value);
  }
  const auto& rec = game.record;
  // The first mover plays Black in the text, so its side fixes the direction of the square numbers
  // in both the FEN and the moves.
  const int black = rec.firstMover;
  if (!rec.FromInitialPosition()) {
    tag("SetUp", "1");
    tag("FEN", PdnFen(rec.start, rec.startSide, black));
  }
  lines.emplace_back();

  std::string line;
  auto put = [&](const std::string& word) {
    // Lines stay within 79 characters: with 70 already there, a word of 9 would make 80 with its
    // space and starts a new line. A move number and its move come in as one word and are never
    // parted. A word longer than the limit still goes out whole, on its own line.
    if (!line.empty() && line.size() + 1 + word.size() > 79) {
      lines.push_back(line);
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
  };
  int number = 1;
  bool first = true;
  for (const auto& turn : rec.turns) {
    // Black's turn opens a number and White's reply follows without one. When White moves first,
    // as a set-up position allows, its turn is written "1... 24-20" and Black goes on with number
    // 2.
    if (turn.side == black)
      put(std::to_string(number) + ". " + PdnMoveText(turn, black));
    else if (first)
      put(std::to_string(number) + "... " + PdnMoveText(turn, black));
    else
      put(PdnMoveText(turn, black));
    if (turn.side != black) ++number;
    first = false;
  }
  put(std::string(PdnResultText(game.outcome)));
  lines.push_back(line);
  return lines;
}

std::optional<FileError> SavePdn(const std::string& path, const PdnGame& game) {
  return WriteTextLines(path, PdnLines(game));
}

// --- reading ----------------------------------------------------------------------

std::string PdnError::Message() const {
  std::string where = game > 0 ? "game " + std::to_string(game) : "the file";
  if (!move.empty()) where += ", move " + move;
  const char* what = "";
  switch (fault) {
    case PdnFault::None:
      what = "no fault";
      break;
    case PdnFault::File:
      what = "cannot be read (missing, unreadable or larger than 4 MB)";
      break;
    case PdnFault::NoGame:
      what = "holds no game";
      break;
    case PdnFault::BadTag:
      what = "a tag pair is not of the form [Name \"value\"]";
      break;
    case PdnFault::WrongGameType:
      what = "is not a game of English draughts";
      break;
    case PdnFault::BadFen:
      what = "its start position (FEN) is not a position of this game";
      break;
    case PdnFault::UnreadableMove:
      what = "cannot be read as a move";
      break;
    case PdnFault::IllegalMove:
      what = "is not allowed by the rules";
      break;
    case PdnFault::AmbiguousMove:
      what = "fits more than one capture";
      break;
    case PdnFault::MoveAfterResult:
      what = "comes after the game's result";
      break;
    case PdnFault::NoResult:
      what = "its moves do not end with a result";
      break;
    case PdnFault::ResultMismatch:
      what = "the result at its end differs from its Result tag";
      break;
    case PdnFault::Unclosed:
      what = "a comment or variation is never closed";
      break;
    case PdnFault::TooLong:
      what = "holds more than the reader takes";
      break;
  }
  return where + (line > 0 ? " (line " + std::to_string(line) + ")" : "") + ": " + what;
}

namespace {

// The result tokens: the standard ones and the older two-point forms.
std::optional<PdnOutcome> ResultOf(std::string_view word) {
  // Forms like "1-0" or "1-1" look like moves, but 0 is no square and no move stays where it is.
  // TakeWord can therefore test for a result before it tries a move.
  if (word == "1-0" || word == "2-0") return PdnOutcome::WhiteWins;
  if (word == "0-1" || word == "0-2") return PdnOutcome::BlackWins;
  if (word == "1/2-1/2" || word == "1-1") return PdnOutcome::Draw;
  if (word == "*") return PdnOutcome::Unknown;
  return std::nullopt;
}

// Reads the text in one pass, with m_state as its guide: Between games, in the Tags of one, or
// among its Moves. A "[" or a first word opens a game, the first word after the tags fixes its
// start position, and a result token stores it and returns to Between. The first fault stops the
// pass. Run moves the result out, so a Reader serves one call.
class Reader {
 public:
  Reader(std::string_view text, int blackSide) : m_text(text), m_black(blackSide) {}

  PdnReadResult Run() {
    while (!m_result.error) {
      SkipBlanks();
      if (m_pos >= m_text.size()) break;
      const char c = m_text[m_pos];
      if (c == '%' && AtLineStart()) {
        SkipLine();
      } else if (c == '[') {
        // A tag while moves are open means the game before it never got its result token.
        if (m_state == State::Moves) {
          Fail(PdnFault::NoResult);
        } else {
          if (m_state == State::Between) NewGame();
          if (!m_result.error) ReadTag();
        }
      } else if (c == '{') {
        SkipComment();
      } else if (c == ';') {
        SkipLine();
      } else if (c == '(') {
        if (m_state == State::Between)
          Fail(PdnFault::UnreadableMove, Word());
        else
          SkipVariation();
      } else {
        const std::string_view word = Word();
        // An opening bracket was handled above, so Word stops at once only on a closing one.
        // Leaving here keeps an empty word from TakeWord, which reads its first character.
        if (word.empty()) {  // a stray closing bracket
          Fail(PdnFault::UnreadableMove, m_text.substr(m_pos, 1));
          break;
        }
        TakeWord(word);
      }
    }
    // Text may end only between games. A game with tags but no result is NoResult too; a text of
    // nothing but blanks and comments is NoGame.
    if (!m_result.error) {
      if (m_state != State::Between)
        Fail(PdnFault::NoResult);
      else if (m_result.games.empty())
        Fail(PdnFault::NoGame);
    }
    // Games completed before a fault stay in the result beside the error.
    return std::move(m_result);
  }

 private:
  enum class State { Between, Tags, Moves };

  void Fail(PdnFault fault, std::string_view move = {}) {
    // Only the first fault is kept.
    if (m_result.error) return;
    PdnError e;
    e.fault = fault;
    e.game = m_gameNumber;
    e.move = std::string(move.substr(0, kPdnMaxMoveText));
    e.line = m_line;
    m_result.error = e;
  }

  bool AtLineStart() const { return m_pos == 0 || m_text[m_pos - 1] == '\n'; }

  // The line is counted when its end is left behind, so m_line belongs to the character at m_pos.
  // The caller must make sure m_pos is still inside the text.
  void Advance() {
    if (m_text[m_pos] == '\n') ++m_line;
    ++m_pos;
  }

  void SkipBlanks() {
    while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t' || m_text[m_pos] == '\r' ||
                                     m_text[m_pos] == '\n' || m_text[m_pos] == '\f' || m_text[m_pos] == '\v'))
      Advance();
  }

  void SkipLine() {
    while (m_pos < m_text.size() && m_text[m_pos] != '\n') Advance();
  }

  // From an opening brace to its closing one; braces do not nest.
  bool SkipComment() {
    // An unclosed comment runs to the end of the text, so the opening line is kept to report where
    // it began rather than the last line.
    const int startLine = m_line;
    Advance();
    while (m_pos < m_text.size() && m_text[m_pos] != '}') Advance();
    if (m_pos >= m_text.size()) {
      m_line = startLine;
      Fail(PdnFault::Unclosed);
      return false;
    }
    Advance();
    return true;
  }

  // A variation and everything in it, nested ones and comments included.
  void SkipVariation() {
    const int startLine = m_line;
    // The caller stands on the opening bracket, so the first round makes the depth 1. For "(9-14
    // (24-20))" it goes 1, 2, 1, 0 and the walk ends after the last bracket.
    int depth = 0;
    while (m_pos < m_text.size()) {
      const char c = m_text[m_pos];
      // Comments are passed over whole, so a bracket inside one does not change the depth.
      // SkipComment already stands after the brace, hence no Advance.
      if (c == '{') {
        if (!SkipComment()) return;
        continue;
      }
      if (c == ';') {
        SkipLine();
        continue;
      }
      if (c == '(') ++depth;
      if (c == ')' && --depth == 0) {
        Advance();
        return;
      }
      Advance();
    }
    m_line = startLine;
    Fail(PdnFault::Unclosed);
  }

  // Brackets and ";" end a word as blanks do, so "9-14{text}" gives the move first and the comment
  // next.
  static bool EndsWord(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v' || c == '{' || c == '}' ||
           c == '(' || c == ')' || c == '[' || c == ']' || c == ';';
  }

  // The view points into m_text and nothing is copied. m_pos stops on the ending character, which
  // Run then handles itself.
  std::string_view Word() {
    const std::size_t start = m_pos;
    while (m_pos < m_text.size() && !EndsWord(m_text[m_pos])) ++m_pos;
    return m_text.substr(start, m_pos - start);
  }

  // Clears all that belongs to one game, so a FEN or Result tag cannot carry over to the next. At
  // the game limit it fails and leaves the state as it was, so callers must look at the error
  // before going on.
  void NewGame() {
    if (m_result.games.size() >= kPdnMaxGames) return Fail(PdnFault::TooLong);
    ++m_gameNumber;
    m_game = PdnGame{};
    m_tagResult.reset();
    m_hasFen = false;
    m_setUp = false;
    m_fen.clear();
    m_state = State::Tags;
  }

  // Starts on "[" and ends just after "]". Blanks and tabs around the name and the value are
  // optional, so [Event"X"] is read too. The tag joins the game only after every check has passed.
  void ReadTag() {
    Advance();  // '['
    auto skip = [&] {
      while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t')) ++m_pos;
    };
    skip();
    const std::size_t nameStart = m_pos;
    while (m_pos < m_text.size() && (std::isalnum(static_cast<unsigned char>(m_text[m_pos])) || m_text[m_pos] == '_'))
      ++m_pos;
    const std::string name(m_text.substr(nameStart, m_pos - nameStart));
    skip();
    if (name.empty() || name.size() > 32 || m_pos >= m_text.size() || m_text[m_pos] != '"')
      return Fail(PdnFault::BadTag);
    ++m_pos;
    std::string value;
    for (;;) {
      if (m_pos >= m_text.size() || m_text[m_pos] == '\n' || m_text[m_pos] == '\r') return Fail(PdnFault::BadTag);
      char c = m_text[m_pos++];
      if (c == '"') break;
      // A backslash makes the next character plain text, so an escaped quote does not end the
      // value.
      if (c == '\\') {
        if (m_pos >= m_text.size()) return Fail(PdnFault::BadTag);
        c = m_text[m_pos++];
      }
      if (value.size() >= kPdnMaxTagValue) return Fail(PdnFault::BadTag);
      value += c;
    }
    skip();
    if (m_pos >= m_text.size() || m_text[m_pos] != ']') return Fail(PdnFault::BadTag);
    ++m_pos;
    if (m_game.tags.size() >= kPdnMaxTags) return Fail(PdnFault::BadTag);
    // Names are compared exactly, so two spellings that differ in case count as two tags.
    for (const auto& [n, v] : m_game.tags)
      if (n == name) return Fail(PdnFault::BadTag);  // a tag given twice
    if (name == "Result") {
      // Kept to be compared with the token that ends the moves. An unknown result is compared as
      // well: a "*" tag before a closing "1-0" is a mismatch.
      m_tagResult = ResultOf(Trim(value));
      if (!m_tagResult) return Fail(PdnFault::BadTag);
    } else if (name == "GameType") {
      const std::string_view v = Trim(value);
      // Only the part before the first comma counts, so "21" and "21,W" both pass.
      if (v.substr(0, v.find(',')) != "21") return Fail(PdnFault::WrongGameType);
    } else if (name == "SetUp") {
      m_setUp = Trim(value) == "1";
    } else if (name == "FEN") {
      // The text is only stored here and parsed in BeginMoves, so SetUp and FEN may come in either
      // order and a bad position is reported once the moves begin.
      m_hasFen = true;
      m_fen = value;
    }
    m_game.tags.emplace_back(name, std::move(value));
  }

  // The first word after the tags: the start position is now known.
  bool BeginMoves() {
    auto& rec = m_game.record;
    rec.firstMover = m_black;
    rec.turns.clear();
    // A FEN tag is enough without SetUp. A SetUp of "1" without a FEN is refused, as falling back
    // to the usual start would replay the moves from the wrong position.
    if (m_hasFen) {
      const auto pos = ParsePdnFen(m_fen, m_black);
      if (!pos) {
        Fail(PdnFault::BadFen);
        return false;
      }
      rec.start = pos->board;
      rec.startSide = pos->sideToMove;
    } else if (m_setUp) {
      Fail(PdnFault::BadFen);  // a set-up position that is not given
      return false;
    } else {
      rec.start = Board::Start();
      rec.startSide = m_black;
    }
    // m_position runs ahead with each move played, while the record keeps the start.
    m_position = rec.StartPosition();
    m_state = State::Moves;
    return true;
  }

  // The order of the tests matters: result, annotation, move number, strength marks, and what
  // remains must be a move. The full word goes along so that an error can quote it as written.
  void TakeWord(std::string_view word) {
    if (m_state == State::Between) {
      // Only a new game's tags may follow a result.
      if (!m_result.games.empty()) return Fail(PdnFault::MoveAfterResult, word);
      NewGame();
      if (m_result.error) return;
    }
    // A result token passes here too, so a game without moves still has its start position
    // checked.
    if (m_state == State::Tags && !BeginMoves()) return;

    if (const auto outcome = ResultOf(word)) {
      // Without a Result tag m_tagResult is empty and the closing token alone decides.
      if (m_tagResult && *m_tagResult != *outcome) return Fail(PdnFault::ResultMismatch);
      m_game.outcome = *outcome;
      // The reader keeps only the tags the writer does not derive.
      std::erase_if(m_game.tags, [](const auto& t) { return IsSpecialTag(t.first); });
      m_result.games.push_back(std::move(m_game));
      m_game = PdnGame{};
      m_state = State::Between;
      return;
    }
    std::string_view rest = word;
    // Annotations of one to three digits are checked for form and then dropped.
    if (rest.front() == '$') {  // a numeric annotation
      rest.remove_prefix(1);
      if (rest.empty() || rest.size() > 3 || !std::all_of(rest.begin(), rest.end(), IsDigit))
        return Fail(PdnFault::UnreadableMove, word);
      return;
    }
    // A move number, "12." or "12...", may stand alone or be glued to the move.
    std::size_t digits = 0;
    while (digits < rest.size() && IsDigit(rest[digits])) ++digits;
    // "12.9-13" leaves "9-13", and "12." alone is done. The dot is what marks a number: a bare
    // "12" goes on to PlayMove and fails there with a single square. The number itself is not
    // compared with the turns played.
    if (digits > 0 && digits < rest.size() && rest[digits] == '.') {
      if (digits > 4) return Fail(PdnFault::UnreadableMove, word);
      rest.remove_prefix(digits);
      while (!rest.empty() && rest.front() == '.') rest.remove_prefix(1);
      if (rest.empty()) return;
    } else if (!rest.empty() && rest.front() == '.') {
      while (!rest.empty() && rest.front() == '.') rest.remove_prefix(1);
      if (rest.empty()) return;
    }
    // Strength marks after the move.
    while (!rest.empty() && (rest.back() == '!' || rest.back() == '?')) rest.remove_suffix(1);
    // A strength mark standing alone leaves rest empty, which PlayMove refuses as unreadable.
    PlayMove(rest, word);
  }

  void PlayMove(std::string_view move, std::string_view asWritten) {
    // Squares joined by "-" or "x".
    std::vector<int> squares;
    bool capture = false;
    std::size_t i = 0;
    while (true) {
      std::size_t j = i;
      while (j < move.size() && IsDigit(move[j])) ++j;
      // An empty run of digits also gives 0, so "9-" and "9--14" are refused by the same test.
      const int sq = SquareNumber(move.substr(i, j - i));
      if (sq == 0 || squares.size() >= 13) return Fail(PdnFault::UnreadableMove, asWritten);
      squares.push_back(sq);
      if (j == move.size()) break;
      const char sep = move[j];
      // One "x" anywhere makes the whole text a capture. A "-" proves nothing, as a jump may be
      // written with it.
      if (sep == 'x' || sep == 'X' || sep == ':')
        capture = true;
      else if (sep != '-')
        return Fail(PdnFault::UnreadableMove, asWritten);
      i = j + 1;
    }
    if (squares.size() < 2) return Fail(PdnFault::UnreadableMove, asWritten);
    if (m_game.record.turns.size() >= kPdnMaxTurns) return Fail(PdnFault::TooLong, asWritten);

    // The turns that start and end on the given squares and pass through
    // every square named between them, in order.
    const Turn* match = nullptr;
    int matches = 0;
    // match points into this list, so the list must stay alive and unchanged until the turn is
    // copied into the record.
    const auto turns = rules::AllTurns(m_position);
    for (const auto& turn : turns) {
      const bool jumps = turn.legs.front().IsJump();
      // A plain step fits only two squares without a capture sign; a jump fits either separator.
      if (!jumps && (capture || squares.size() != 2)) continue;
      if (PdnSquare(turn.legs.front().fromRow, turn.legs.front().fromCol, m_black) != squares.front()) continue;
      if (PdnSquare(turn.legs.back().toRow, turn.legs.back().toCol, m_black) != squares.back()) continue;
      // squares[next] is the next named square still to be passed; the first and last were
      // compared above. For "9x18x25", landing on 18 moves next from 1 to 2, and 2 + 1 equals the
      // three squares. The short form "9x25" names nothing between, so every route from 9 to 25
      // fits, and two such routes make the move ambiguous.
      std::size_t next = 1;
      for (std::size_t k = 0; k + 1 < turn.legs.size() && next + 1 < squares.size(); ++k)
        if (PdnSquare(turn.legs[k].toRow, turn.legs[k].toCol, m_black) == squares[next]) ++next;
      if (next + 1 != squares.size()) continue;
      match = &turn;
      ++matches;
    }
    if (matches == 0) return Fail(PdnFault::IllegalMove, asWritten);
    if (matches > 1) return Fail(PdnFault::AmbiguousMove, asWritten);
    // The position moves on only after a single match, so the next word is judged from the board
    // this turn leaves.
    rules::PlayTurn(m_position, *match);
    m_game.record.turns.push_back(*match);
  }

  // A view only: the caller's text must outlive the Reader.
  std::string_view m_text;
  int m_black;
  std::size_t m_pos = 0;
  int m_line = 1;
  int m_gameNumber = 0;
  State m_state = State::Between;
  PdnGame m_game;
  std::optional<PdnOutcome> m_tagResult;
  bool m_hasFen = false;
  bool m_setUp = false;
  std::string m_fen;
  Position m_position;
  PdnReadResult m_result;
};

// Tests the form of each sequence: a permitted first byte followed by its one to three bytes of
// the pattern 10xxxxxx. Plain ASCII and empty text pass.
bool ValidUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    int more = 0;
    if (c < 0x80)
      more = 0;
    else if (c >= 0xC2 && c <= 0xDF)
      more = 1;
    else if (c >= 0xE0 && c <= 0xEF)
      more = 2;
    else if (c >= 0xF0 && c <= 0xF4)
      more = 3;
    else
      return false;
    // A sequence cut off by the end of the text fails here, before the loop below reads beyond it.
    // With two bytes to follow, i + 2 must still be a valid index.
    if (i + more >= s.size() && more > 0) return false;
    for (int k = 1; k <= more; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += more + 1;
  }
  return true;
}

}  // namespace

PdnReadResult ReadPdn(std::string_view text, int blackSide) {
  // Any value other than side 1 counts as side 2, so the Reader works with one of the two real
  // sides.
  if (blackSide != rules::kSide1) blackSide = rules::kSide2;
  if (text.size() > kPdnMaxBytes) {
    PdnReadResult r;
    // With game and line both 0, Message speaks of "the file" and leaves the line out.
    r.error = PdnError{PdnFault::File, 0, {}, 0};
    return r;
  }
  // A byte-order mark is not part of the text.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  return Reader(text, blackSide).Run();
}

PdnReadResult LoadPdn(const std::string& path, int blackSide) {
  PdnReadResult fail;
  fail.error = PdnError{PdnFault::File, 0, {}, 0};
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail;
  std::string bytes;
  char buffer[65536];
  // The last block is usually short: read then reports failure although gcount is above 0, and
  // those bytes must still be added. The round after it reads nothing and ends the loop.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
    // Testing inside the loop stops a huge file after at most one block beyond the limit instead
    // of loading it whole.
    if (bytes.size() > kPdnMaxBytes) return fail;
  }
  if (in.bad()) return fail;
  // One malformed sequence makes the whole file count as code page 1251. Cyrillic letters take two
  // bytes in UTF-8, so the text can grow, and ReadPdn measures it again.
  if (!ValidUtf8(bytes)) bytes = Cp1251ToUtf8(bytes);
  return ReadPdn(bytes, blackSide);
}

}  // namespace quarnel::files
