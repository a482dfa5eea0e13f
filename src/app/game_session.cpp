#include "app/game_session.h"

#include <QCursor>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QTimer>

#include "app/main_window.h"
#include "app/picture_box.h"
#include "app/qt_words.h"
#include "board_view/asset_store.h"
#include "board_view/controls/styled_button.h"
#include "board_view/geometry.h"
#include "board_view/nuv_label.h"
#include "board_view/sound_board.h"
#include "dialogs/form_link.h"
#include "dialogs/form_pw.h"
#include "dialogs/form_table.h"
#include "dialogs/form_quest.h"
#include "files/saved_game.h"

namespace quarnel::app {

namespace bv = board_view;

namespace {

constexpr int kSaveEntry = 23, kLoadEntry = 24, kSaveHistoryEntry = 25;
constexpr int kAgreeDrawEntry = 20;
constexpr int kCantFindEntry = 104, kBadFileEntry = 105;
constexpr const char* kGameFilter = "Orlune Files (*.orn)";
constexpr const char* kTextFilter = "Text Files (*.txt)";

QString SoundName(game::Sound s) {
  switch (s) {
    case game::Sound::Step: return "WHod";
    case game::Sound::Jump: return "WRub";
    case game::Sound::Lost: return "WBad";
    case game::Sound::Won: return "WWin";
    case game::Sound::Top10Yes: return "STop10Y";
    case game::Sound::Top10No: return "STop10N";
    case game::Sound::Message: return "SMessage";
  }
  return {};
}

QString FileName(const std::string& path) { return QFileInfo(QString::fromStdString(path)).fileName(); }

}  // namespace

GameSession::GameSession(TForm1& form)
    : m_form(form),
      m_computer([&form](std::function<void()> call) {
        QMetaObject::invokeMethod(&form, std::move(call), Qt::QueuedConnection);
      }),
      m_club(std::make_unique<game::ClubTournament>(form.DataFile(TForm1::kClubFile).toStdString(),
                                                    form.ClubLogForUpdate())),
      m_controller(*this, m_computer, m_time) {
  m_controller.SetClub(m_club.get());
}

GameSession::~GameSession() = default;  // the windows go before the club they show

void GameSession::SyncOptions() {
  const files::Settings& s = m_form.Settings();
  game::GameOptions& o = m_controller.Options();
  o.firstCourse = s.firstCourse;
  o.level = s.level;
  o.sound = s.sound;
  o.voice = s.voice && !m_form.VoiceLocked();
  m_form.Sounds().SetSoundOn(o.sound);
  m_form.Sounds().SetVoiceOn(o.voice);
}

// --- commands ---------------------------------------------------------------------

void GameSession::StartGame(GameKind kind) {
  SyncOptions();
  if (kind == GameKind::SingleComputer) {
    m_controller.StartGameMode(game::mode::Single);
  } else if (kind == GameKind::TournamentComputer) {
    // The members window picks the player; the welcome dialog checks them.
    if (!m_welcome) {
      m_welcome = std::make_unique<dialogs::TFormPw>(*m_club, &m_form);
      m_members = std::make_unique<dialogs::TFormTable>(*m_club, *m_welcome, m_form.InfoWindow(), &m_form);
    }
    m_welcome->SetLastPlayerName(m_form.Settings().LastPlayerName);
    const std::optional<int> chosen = m_members->Choose();
    m_form.Settings().LastPlayerName = m_welcome->LastPlayerName();
    if (!chosen) return;
    m_controller.SetNames(m_welcome->OwnName(), m_welcome->OpponentName());
    m_controller.StartGameMode(*chosen);
  }
  // Network games are started by their own windows.
}

int GameSession::CurrentGameMode() const {
  return m_controller.GameMode();
}

void GameSession::SaveGame() {
  const QString start = m_form.ProgramFolder() + "/Game1.orn";
  const QString path = QFileDialog::getSaveFileName(&m_form, Word(kSaveEntry), start, kGameFilter);
  if (path.isEmpty()) return;
  if (auto error = files::SaveGame(path.toStdString(), m_controller.CurrentGame())) FileWriteFailed(error->path);
}

void GameSession::LoadGame() {
  const QString path =
      QFileDialog::getOpenFileName(&m_form, Word(kLoadEntry), m_form.ProgramFolder(), kGameFilter);
  if (path.isEmpty()) return;
  const auto game = files::LoadGame(path.toStdString());
  if (!game) {
    // The reason goes on the second line; the current game stays as it is.
    dialogs::ShowMessageWindow(&m_form, Word(kBadFileEntry) + QFileInfo(path).fileName(),
                               QString::fromStdString(game.error().what));
    return;
  }
  SyncOptions();
  if (game->playerColour != m_controller.PlayerColour()) m_form.SetPlayerColour(game->playerColour);
  m_controller.LoadGame(*game);
}

void GameSession::SaveMoveList() {
  const QString start = m_form.ProgramFolder() + "/Game1.txt";
  const QString path = QFileDialog::getSaveFileName(&m_form, Word(kSaveHistoryEntry), start, kTextFilter);
  if (path.isEmpty()) return;
  if (auto error = files::SaveMoveList(path.toStdString(), m_controller.MoveList())) FileWriteFailed(error->path);
}

bool GameSession::FinalOutcome(int& outcome) const {
  if (m_controller.GamePhase() != 3) return false;
  outcome = m_controller.LastResultValue();
  return true;
}

// --- the mouse on the board -------------------------------------------------------

std::pair<int, int> GameSession::CellAt(QPoint at) const {
  const bv::CellRef cell = bv::CellAtPoint(m_form.Renderer().Theme(), at.x(), at.y());
  return {cell.row, cell.col};
}

QPoint GameSession::PieceTopLeft(int row, int col) const {
  const int theme = m_form.Renderer().Theme();
  const bv::PixelPoint p =
      bv::BoardThemeAt(theme).Is3D() ? bv::CellBox3D(theme, col, row) : bv::CellTopLeft2D(theme, row, col);
  return {p.x, p.y};
}

void GameSession::BoardMouseDown(QPoint at) {
  const auto [row, col] = CellAt(at);
  if (m_dragging || !m_controller.CanPick(row, col)) return;
  const int code = m_controller.Board().at(row, col);
  m_dragging = true;
  m_pickedRow = row;
  m_pickedCol = col;
  m_pickedIsKing = code == rules::King2;
  static const QCursor dragCursor(QPixmap::fromImage(bv::BuiltinPicture("CURSOR1")));
  QGuiApplication::setOverrideCursor(dragCursor);
  m_controller.PiecePicked(row, col);
  // The board without the picked piece, under the piece that follows the pointer.
  m_form.Renderer().DrawBoardCell(row, col, rules::Empty);
  m_dragBackground = m_form.Renderer().BoardImage();
  m_grabOffset = at - PieceTopLeft(row, col);
  BoardMouseMove(at);
}

void GameSession::BoardMouseMove(QPoint at) {
  if (!m_dragging) {
    const auto [row, col] = CellAt(at);
    m_form.Image1->setCursor(m_controller.CanPick(row, col) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    return;
  }
  QImage frame = m_dragBackground;
  {
    QPainter p(&frame);
    const bv::Slot slot = bv::SlotOfCode(m_pickedIsKing ? rules::King2 : rules::Man2, m_controller.PlayerColour());
    p.drawImage(at - m_grabOffset, m_form.Renderer().PiecePicture(slot, m_pickedIsKing));
  }
  m_form.Image1->SetPicture(frame);
}

void GameSession::BoardMouseUp(QPoint at) {
  if (!m_dragging) return;
  QGuiApplication::restoreOverrideCursor();
  m_dragging = false;
  const auto [row, col] = CellAt(at);
  const int fromRow = m_pickedRow, fromCol = m_pickedCol;
  m_pickedRow = m_pickedCol = 0;
  if (m_controller.DropPiece(fromRow, fromCol, row, col) == game::GameController::Drop::Illegal) {
    // The piece goes back where it was; nothing else changes.
    m_form.Renderer().DrawBoardCell(fromRow, fromCol, m_controller.Board().at(fromRow, fromCol));
    m_form.PresentBoard();
  }
}

// --- what the controller shows ---------------------------------------------------

void GameSession::BoardChanged() { m_form.ShowPosition(m_controller.Board()); }

void GameSession::ClocksChanged() {
  m_form.NuvLabelScore->SetCaption(QString::fromStdString(m_controller.ClocksText()));
  // The window's clock timers run exactly while the controller's clocks do.
  auto follow = [](QTimer* timer, bool running) {
    if (running && !timer->isActive()) timer->start();
    if (!running) timer->stop();
  };
  follow(m_form.TimerPl1, m_controller.OpponentTime().running);
  follow(m_form.TimerPl2, m_controller.PlayerTime().running);
}

void GameSession::MoveListChanged() {
  QStringList lines;
  for (const auto& l : m_controller.MoveList().lines) lines << QString::fromStdString(l);
  m_form.Memo1->setPlainText(lines.join('\n'));
  m_form.Memo1->verticalScrollBar()->setValue(m_form.Memo1->verticalScrollBar()->maximum());
}

void GameSession::NamesChanged() {
  m_form.NuvLabelName->SetCaption(QString::fromStdString(files::TrimRight(m_controller.OwnName())) + " : " +
                                  QString::fromStdString(files::TrimRight(m_controller.OpponentName())));
}

void GameSession::CommandsChanged(const game::Commands& c) {
  m_form.MWon->setEnabled(c.surrender);
  m_form.CButtons[1]->setEnabled(c.surrender);
  m_form.MNih->setEnabled(c.draw);
  m_form.CButtons[2]->setEnabled(c.draw);
  m_form.MSave->setEnabled(c.save);
  m_form.CButtons[3]->setEnabled(c.save);
  m_form.MExitM->setEnabled(c.toMenu);
  m_form.CButtons[5]->setEnabled(c.toMenu);
  m_form.MLoad->setEnabled(c.load);
  m_form.MScore->setEnabled(c.score);
  m_form.CButtons[0]->setEnabled(c.score);
  for (QAction* a : {m_form.MGamePC1, m_form.MGamePCT, m_form.MGameNet1, m_form.MGameNetT})
    a->setEnabled(c.startGames);
}

void GameSession::TurnIndicator(int side) { m_form.ShowTurnIndicator(side); }

void GameSession::ThinkingStarted() {
  m_form.ProgressBar1->setValue(0);
  m_form.ProgressBar1->setVisible(m_form.Settings().showTime);
}

void GameSession::ThinkingProgress(int percent) { m_form.ProgressBar1->setValue(percent); }

void GameSession::ThinkingFinished(double thinkingTime) {
  m_form.ProgressBar1->hide();
  m_form.NuvLabelTime->SetCaption(QString::fromStdString(game::TimeText(thinkingTime)));
  m_form.NuvLabelTime->setVisible(m_form.Settings().showTime);
}

void GameSession::PlaySound(game::Sound sound, bool wait) { m_form.Sounds().PlaySound(SoundName(sound), wait); }

void GameSession::SpeakSquare(char liftOrLand, int row, int col, bool wait) {
  const std::string clip = bv::SpokenSquareClip(row, col, m_controller.PlayerColour(), m_form.Settings().language,
                                                liftOrLand == '2');
  if (!clip.empty()) m_form.Sounds().PlaySpokenSquare(QString::fromStdString(clip), wait);
}

void GameSession::LeaderFigures(int outcome) { m_form.UpdateLeaderFigures(outcome); }

int GameSession::Ask(int messageId) { return dialogs::AskQuestion(&m_form, messageId); }

void GameSession::AnnounceTop10(bool in, int score, int place) {
  dialogs::AskQuestion(&m_form, in ? game::msg::Top10In : game::msg::Top10Out, score, place);
}

void GameSession::FileWriteFailed(const std::string& path) {
  dialogs::ShowMessageWindow(&m_form, Word(kCantFindEntry) + FileName(path));
}

void GameSession::ShowMenu() { m_form.LeaveGameScene(); }

void GameSession::ShowGame(int gameMode, int playerColour) {
  m_form.StartGameMode(gameMode, false, playerColour);
  m_form.MNih->setText(Word(kAgreeDrawEntry));
  m_form.NuvLabelTime->SetCaption("0:00:00");
}

}  // namespace quarnel::app
