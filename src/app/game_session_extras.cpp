// SPDX-License-Identifier: GPL-3.0-or-later
// The session's side of PDN, take-back, hint and review: files and the
// clipboard, the game picker, and the review column drawn from the
// window-free review model.
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>

#include "app/game_screen_view.h"
#include "app/game_session.h"
#include "app/program_state.h"
#include "engine/search.h"
#include "words/qt_words.h"

namespace quarnel::app {

namespace {

constexpr int kSavePdnEntry = words::Entry::SaveAsPdn, kOpenPdnEntry = words::Entry::OpenPdnMenu;
constexpr int kBadPdnEntry = words::Entry::PdnUnreadable;      // "The PDN file cannot be read: "
constexpr int kGameNumberEntry = words::Entry::PdnGameNumber;  // "Game %1"
constexpr int kMoveEntry = words::Entry::PdnMoveNumber;        // "move %1"
constexpr int kPickTitleEntry = words::Entry::OpenPdnTitle, kPickLabelEntry = words::Entry::ChooseGameOfFile;
// One below the first fault entry, because the fault's number is added to it: fault 1 gives
// PdnFileMissing. The fault enum and the word entries have to keep the same order.
constexpr int kFaultEntryBase = words::Entry::PdnFileMissing - 1;  // 511..523: the faults in their order
constexpr int kStartRowEntry = words::Entry::ReviewStart;          // "Start"
constexpr int kLineEntry = words::Entry::PdnLineNumber;            // "line %1"
constexpr const char* kPdnFilter = "PDN Files (*.pdn)";

// The reason a PDN file was refused, in the program's words.
QString FaultText(const files::PdnError& e) {
  QString where;
  if (e.game > 0) where = quarnel::Word(kGameNumberEntry).arg(e.game);
  if (!e.move.empty()) where += ", " + quarnel::Word(kMoveEntry).arg(QString::fromStdString(e.move));
  if (e.line > 0) where += " (" + quarnel::Word(kLineEntry).arg(e.line) + ")";
  const QString what = quarnel::Word(kFaultEntryBase + static_cast<int>(e.fault));
  return where.isEmpty() ? what : where + ": " + what;
}

// A value in men for side 2, or a win the search saw to its end, signed the
// same way: "+1.5", "-0.3", "+win in 7".
QString ValueText(const std::optional<double>& value, const std::optional<int>& winPlies = std::nullopt) {
  // No value means the search has not reached this position yet.
  if (!value) return QStringLiteral("...");
  // Used by the two win texts only; the plain figure at the end gets its sign from the format, so
  // 0 shows as "+0.0".
  const QString sign = *value > 0 ? QStringLiteral("+") : QStringLiteral("-");
  // Plies become moves, rounded up: 13 and 14 plies both give 7. This comes before the test for a
  // known win, which would drop the length.
  if (winPlies) return sign + quarnel::Word(words::Entry::WinInMoves).arg((*winPlies + 1) / 2);
  // The endgame database knows the result but not how long it takes.
  if (*value >= engine::kKnownWinValue || *value <= -engine::kKnownWinValue)
    return sign + quarnel::Word(words::Entry::WonPosition);
  return QString::asprintf("%+.1f", *value);
}

// "yyyy.mm.dd" from the move list's "dd.mm.yyyy".
std::string PdnDate(const std::string& day) {
  // Any other length, the empty text included, becomes PDN's unknown date. The test also keeps
  // substr within the text, as it throws when it starts past the end.
  if (day.size() != 10) return "????.??.??";
  // "24.12.2025" becomes "2025.12.24".
  return day.substr(6, 4) + "." + day.substr(3, 2) + "." + day.substr(0, 2);
}

}  // namespace

void GameSession::HintChanged() { m_screen.ShowHint(m_controller.CurrentHint()); }

// The same test sets the takeBack flag in ExtrasAvailable, so a call that comes while the command
// is off does nothing.
void GameSession::TakeBack() {
  if (m_controller.CanTakeBack()) m_controller.TakeBack();
}

void GameSession::Hint() {
  if (!m_controller.CanHint()) return;
  // Has to run before the search starts, and only once a hint is sure to be asked for. The
  // callback may be unset.
  if (m_endgamesNeeded) m_endgamesNeeded();
  m_controller.Hint();
}

// The one place that decides which extras are open; the save, copy, open and review methods below
// ask it again before they act. A finished game, not under review, allows saving, opening and
// reviewing; a game in play allows saving but not the other two.
GamePort::Extras GameSession::ExtrasAvailable() const {
  Extras e;
  const bool gameShown = m_controller.GameActive();
  // The result counts only while a game is shown, so on the menu this is false and a PDN file can
  // be opened.
  const bool inPlay = gameShown && m_controller.GameResult() == game::Result::InPlay;
  e.savePdn = gameShown || m_review.IsOpen();
  e.openPdn = !inPlay;
  e.takeBack = m_controller.CanTakeBack();
  e.hint = m_controller.CanHint();
  e.review = gameShown && !inPlay && !m_review.IsOpen();
  return e;
}

files::PdnGame GameSession::CurrentPdn() const {
  // A game opened from a file goes out with its own tags and outcome. A review of the game just
  // played has no m_reviewedPdn and is built from the controller like any other.
  if (m_review.IsOpen() && m_reviewedPdn) return *m_reviewedPdn;
  files::PdnGame game;
  game.record = m_controller.Record();
  // Black in the PDN is whoever moved first, whichever side that was. Names and outcome both hang
  // on this flag.
  const bool playerBlack = game.record.firstMover == game::SideNumber(game::Side::Player);
  const std::string own = m_controller.OwnName(), other = m_controller.OpponentName();
  const auto& lines = m_controller.MoveList().lines;
  // The first line of the move list is taken as the date; an empty list gives the unknown date.
  game.tags = {{"Event", "Quarnel"},
               {"Date", PdnDate(lines.empty() ? std::string() : lines[0])},
               {"Black", playerBlack ? own : other},
               {"White", playerBlack ? other : own}};
  // The controller's result is seen from the player, the PDN outcome from the colours: a loss by a
  // player who moved first is a win for White.
  switch (m_controller.GameResult()) {
    case game::Result::Won:
      game.outcome = playerBlack ? files::PdnOutcome::BlackWins : files::PdnOutcome::WhiteWins;
      break;
    case game::Result::Lost:
      game.outcome = playerBlack ? files::PdnOutcome::WhiteWins : files::PdnOutcome::BlackWins;
      break;
    case game::Result::Drawn:
    case game::Result::ThreeCourses:
      game.outcome = files::PdnOutcome::Draw;
      break;
    // Covers a game still in play, which can be saved too.
    default:
      game.outcome = files::PdnOutcome::Unknown;
  }
  return game;
}

void GameSession::SavePdn() {
  if (!ExtrasAvailable().savePdn) return;
  const QString start = m_state.DataFolder() + "/Game1.pdn";
  const QString path =
      QFileDialog::getSaveFileName(m_screen.DialogParent(), quarnel::Word(kSavePdnEntry), start, kPdnFilter);
  // An empty path means the dialog was cancelled.
  if (path.isEmpty()) return;
  // An error comes back only when the write failed, and is announced the same way as the
  // controller's own failed writes.
  if (auto error = files::SavePdn(path.toStdString(), CurrentPdn())) FileWriteFailed(error->path);
}

void GameSession::CopyPdn() {
  if (!ExtrasAvailable().savePdn) return;
  QStringList lines;
  for (const auto& line : files::PdnLines(CurrentPdn())) lines << QString::fromStdString(line);
  QApplication::clipboard()->setText(lines.join('\n') + '\n');
}

void GameSession::OpenPdn() {
  if (!ExtrasAvailable().openPdn) return;
  const QString path = QFileDialog::getOpenFileName(m_screen.DialogParent(), quarnel::Word(kOpenPdnEntry),
                                                    m_state.DataFolder(), kPdnFilter);
  if (path.isEmpty()) return;
  OpenPdnFile(path, [this](const QStringList& games) {
    bool ok = false;
    const QString chosen = QInputDialog::getItem(m_screen.DialogParent(), quarnel::Word(kPickTitleEntry),
                                                 quarnel::Word(kPickLabelEntry), games, 0, false, &ok);
    // Each label begins with its game's number, so no two are alike and indexOf finds the right
    // one even when the names and results repeat.
    return ok ? static_cast<int>(games.indexOf(chosen)) : -1;
  });
}

bool GameSession::OpenPdnFile(const QString& path, const std::function<int(const QStringList&)>& pick) {
  // Asked again because this can be called without going through OpenPdn.
  if (!ExtrasAvailable().openPdn) return false;
  // The side at the bottom of the board plays Black, the side that opens.
  const files::PdnReadResult read = files::LoadPdn(path.toStdString(), game::SideNumber(game::Side::Player));
  if (read.error) {
    // Nothing the player had changes; the reason goes on the second line.
    m_state.ShowMessage(quarnel::Word(kBadPdnEntry) + QFileInfo(path).fileName(), FaultText(*read.error));
    return false;
  }
  int index = 0;
  if (read.games.size() > 1) {
    QStringList names;
    for (std::size_t i = 0; i < read.games.size(); ++i) {
      const auto& g = read.games[i];
      // The names and the result go in with a single arg call, so a "%4" inside a player's name is
      // not taken for a placeholder.
      names << QStringLiteral("%1. %2 - %3 (%4)")
                   .arg(i + 1)
                   .arg(QString::fromStdString(g.Tag("Black")), QString::fromStdString(g.Tag("White")),
                        QString::fromLatin1(files::PdnResultText(g.outcome).data()));
    }
    index = pick(names);
    // Giving up, or an index outside the list, returns before the screen or the review has been
    // touched.
    if (index < 0 || index >= static_cast<int>(read.games.size())) return false;
  }
  const files::PdnGame& game = read.games[static_cast<std::size_t>(index)];
  if (!m_controller.GameActive()) {
    // From the menu: the game screen comes for the review alone.
    m_screen.ShowGameScene(game::Mode::Single, false, game::SideOf(game.record.firstMover));
    game::Commands c;
    c.toMenu = true;
    c.startGames = true;
    m_screen.ShowCommands(c);
    m_screen.ShowClocks(QString(), false, false);
  } else if (game::SideOf(game.record.firstMover) != m_controller.PlayerColour()) {
    m_screen.SetPlayerColour(game::SideOf(game.record.firstMover));
  }
  m_screen.ShowNames(QString::fromStdString(game.Tag("Black") + " / " + game.Tag("White")));
  // Copied, since `game` points into a local result, and set before Open so that CurrentPdn
  // answers with this game as soon as the review is open.
  m_reviewedPdn = game;
  m_screen.ShowHint(std::nullopt);
  m_review.Open(game.record);
  return true;
}

void GameSession::Review() {
  if (!ExtrasAvailable().review) return;
  if (m_endgamesNeeded) m_endgamesNeeded();
  // Without file tags CurrentPdn takes names, date and outcome from the controller.
  m_reviewedPdn.reset();
  m_screen.ShowHint(std::nullopt);
  m_review.Open(m_controller.Record());
}

void GameSession::StepReview(ReviewStep step) {
  if (!m_review.IsOpen()) return;
  switch (step) {
    case ReviewStep::First:
      return m_review.First();
    case ReviewStep::Back:
      return m_review.Back();
    case ReviewStep::Forward:
      return m_review.Forward();
    case ReviewStep::Last:
      return m_review.Last();
    case ReviewStep::Leave:
      // Leaving by this step also goes back to the menu; LeaveReview(false) would close the review
      // and stay.
      return LeaveReview(true);
  }
}

void GameSession::ReviewGoTo(int index) {
  // The sign is tested before the cast, which would turn -1 into a huge index.
  if (m_review.IsOpen() && index >= 0) m_review.GoTo(static_cast<std::size_t>(index));
}

void GameSession::ShowReviewColumn() {
  if (!m_review.IsOpen()) return;
  const rules::GameRecord& rec = m_review.Record();
  const int black = rec.firstMover;
  const auto marked = m_review.MarkedTurns();
  QStringList rows;
  // Row 0 is the starting position and row k + 1 the position after turn k, so values are read at
  // k + 1 below.
  rows << quarnel::Word(kStartRowEntry) + "  " + ValueText(m_review.Value(0), m_review.WinPlies(0));
  int number = 1;
  for (std::size_t k = 0; k < rec.turns.size(); ++k) {
    const auto& turn = rec.turns[k];
    const QString move = QString::fromStdString(files::PdnMoveText(turn, black));
    const QString prefix =
        turn.side == black ? QStringLiteral("%1. ").arg(number) : QStringLiteral("%1... ").arg(number);
    // The number goes up after White's turn: three turns read "1. ", "1... ", "2. ".
    if (turn.side != black) ++number;
    const bool flagged = std::find(marked.begin(), marked.end(), k + 1) != marked.end();
    QString row = prefix + move + "  " + ValueText(m_review.Value(k + 1), m_review.WinPlies(k + 1)) +
                  (flagged ? QStringLiteral("  ?") : QString());
    // Beside a marked turn, and the turn that led to the position shown, the
    // line the search preferred when it differs from the game.
    const auto& best = m_review.BestLine(k);
    // BestLine(k) belongs to the position before turn k, so its first turn is an alternative to
    // the one played. When both are equal there is nothing to add.
    if ((flagged || k + 1 == m_review.Current()) && !best.empty() && best.front() != turn.legs) {
      QStringList line;
      int side = turn.side;
      // At most three turns are shown. Sides are 1 and 2, so 3 - side passes the turn to the other
      // one.
      for (std::size_t t = 0; t < best.size() && t < 3; ++t, side = 3 - side)
        line << QString::fromStdString(files::PdnMoveText(rules::Turn{side, best[t]}, black));
      row += "  (" + quarnel::Word(words::Entry::BestLinePrefix) + " " + line.join(' ') + ")";
    }
    rows << row;
  }
  QList<int> markedRows;
  // Marked turns count from 1 and row 0 is the start, so turn 3 is row 3 without any shift.
  for (auto k : marked) markedRows << static_cast<int>(k);
  const rules::Position& pos = m_review.PositionAt(m_review.Current());
  m_screen.ShowPosition(pos.board);
  m_screen.ShowTurnIndicator(game::SideOf(pos.sideToMove));
  m_screen.ShowReview(rows, static_cast<int>(m_review.Current()), markedRows, true);
}

void GameSession::LeaveReview(bool toMenu) {
  if (!m_review.IsOpen()) return;
  // The review is closed and its tags dropped before the controller is called, so Reviewing and
  // CurrentPdn no longer speak of it on the way to the menu.
  m_review.Close();
  m_reviewedPdn.reset();
  m_screen.ShowReview({}, 0, {}, false);
  if (!toMenu) return;
  // With a game behind the review the controller has to end it; otherwise the game screen was
  // opened for the review alone and is simply left.
  if (m_controller.GameActive())
    m_controller.ReturnToMenu();
  else
    m_screen.LeaveGameScene();
}

}  // namespace quarnel::app
