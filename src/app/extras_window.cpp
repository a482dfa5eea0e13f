// SPDX-License-Identifier: GPL-3.0-or-later
// The window's side of what a player expects beyond the game's own
// commands: the PDN entries, take-back and hint in the Game menu, the
// hinted leg marked on the board, and the review column with its keys.
#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QShortcut>

#include "app/client_area.h"
#include "app/main_window.h"
#include "app/review_panel.h"
#include "board_view/geometry.h"
#include "words/qt_words.h"

namespace quarnel::app {

namespace bv = board_view;

namespace {
// Menu entries and button tips in the words table.
constexpr int kSavePdnEntry = words::Entry::SaveAsPdn, kOpenPdnEntry = words::Entry::OpenPdnMenu,
              kCopyPdnEntry = words::Entry::CopyGameAsPdn;
constexpr int kTakeBackEntry = words::Entry::TakeBack, kHintEntry = words::Entry::Hint,
              kReviewEntry = words::Entry::ReviewGame;
constexpr int kReviewFirstEntry = words::Entry::ReviewFirst;  // 528..532: first, back, forward, last, leave
}  // namespace

void TForm1::CreateExtrasMenu() {
  // After "Save a history": the PDN entries; after the draw: take-back,
  // hint and review.
  const auto add = [this](QAction* before, QAction*& action, const char* name, QKeySequence key,
                          void (GamePort::*call)()) {
    action = new QAction(QString::fromLatin1(name), this);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(key);
    MGame->insertAction(before, action);
    connect(action, &QAction::triggered, this, [this, call] {
      if (m_game) (m_game->*call)();
    });
  };
  QAction* afterHistory = MOptions;
  add(afterHistory, MSavePdn, "MSavePdn", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), &GamePort::SavePdn);
  add(afterHistory, MOpenPdn, "MOpenPdn", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), &GamePort::OpenPdn);
  add(afterHistory, MCopyPdn, "MCopyPdn", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), &GamePort::CopyPdn);
  MGame->insertSeparator(afterHistory);
  add(afterHistory, MTakeBack, "MTakeBack", QKeySequence(Qt::CTRL | Qt::Key_Z), &GamePort::TakeBack);
  add(afterHistory, MHint, "MHint", QKeySequence(Qt::CTRL | Qt::Key_H), &GamePort::Hint);
  add(afterHistory, MReview, "MReview", QKeySequence(Qt::CTRL | Qt::Key_R), &GamePort::Review);
  MGame->insertSeparator(afterHistory);
  // The open menu shows which entries the game allows now; otherwise they
  // stay on, so that their keys always reach the session, which does
  // nothing where the game does not allow it.
  connect(MGame, &QMenu::aboutToShow, this, [this] { UpdateExtrasMenu(); });
  connect(MGame, &QMenu::aboutToHide, this, [this] {
    for (QAction* a : {MSavePdn, MOpenPdn, MCopyPdn, MTakeBack, MHint, MReview}) a->setEnabled(true);
  });
}

void TForm1::UpdateExtrasMenu() {
  const GamePort::Extras e = m_game ? m_game->ExtrasAvailable() : GamePort::Extras{};
  MSavePdn->setEnabled(e.savePdn);
  MCopyPdn->setEnabled(e.savePdn);
  MOpenPdn->setEnabled(e.openPdn);
  MTakeBack->setEnabled(e.takeBack);
  MHint->setEnabled(e.hint);
  MReview->setEnabled(e.review);
}

void TForm1::ApplyExtrasLanguage() {
  const std::pair<QAction*, int> captions[] = {{MSavePdn, kSavePdnEntry}, {MOpenPdn, kOpenPdnEntry},
                                               {MCopyPdn, kCopyPdnEntry}, {MTakeBack, kTakeBackEntry},
                                               {MHint, kHintEntry},       {MReview, kReviewEntry}};
  for (const auto& [action, entry] : captions)
    if (action) action->setText(Word(entry));
  if (m_reviewPanel) {
    QStringList tips;
    for (int i = 0; i < 5; ++i) tips << Word(kReviewFirstEntry + i);
    m_reviewPanel->SetTexts(tips);
  }
}

void TForm1::CreateReviewPanel() {
  m_reviewPanel = new ReviewPanel(m_client);
  m_reviewPanel->hide();
  connect(m_reviewPanel, &ReviewPanel::stepRequested, this, [this](int step) {
    if (!m_game) return;
    if (step >= 10) return m_game->ReviewGoTo(step - 10);  // a row picked
    m_game->StepReview(static_cast<GamePort::ReviewStep>(step));
  });
  // The review's keys, live only while a review is shown.
  const std::pair<int, GamePort::ReviewStep> keys[] = {{Qt::Key_Home, GamePort::ReviewStep::First},
                                                       {Qt::Key_Left, GamePort::ReviewStep::Back},
                                                       {Qt::Key_Right, GamePort::ReviewStep::Forward},
                                                       {Qt::Key_End, GamePort::ReviewStep::Last},
                                                       {Qt::Key_Escape, GamePort::ReviewStep::Leave}};
  for (const auto& [key, step] : keys) {
    auto* shortcut = new QShortcut(QKeySequence(key), m_reviewPanel);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, [this, step = step] {
      if (m_game && m_game->Reviewing()) m_game->StepReview(step);
    });
  }
}

void TForm1::ShowReview(const QStringList& rows, int current, const QList<int>& marked, bool visible) {
  if (!visible) {
    m_reviewPanel->hide();
    if (m_scene == Scene::Game) Memo1->show();
    return;
  }
  // The column takes the move list's place.
  m_reviewPanel->setGeometry(Memo1->geometry());
  m_reviewPanel->setFont(Memo1->font());
  Memo1->hide();
  m_reviewPanel->Show(rows, current, marked);
  m_reviewPanel->show();
  m_reviewPanel->raise();
}

void TForm1::ShowHint(const std::optional<rules::Move>& leg) {
  m_hintLeg = leg;
  PresentBoard();
}

// A ring around the cell a hinted leg leaves and a filled one where it lands.
void TForm1::DrawHintMarks(QImage& board) const {
  if (!m_hintLeg) return;
  const int theme = m_renderer.Theme();
  const bv::BoardTheme& t = bv::BoardThemeAt(theme);
  QPainter p(&board);
  p.setRenderHint(QPainter::Antialiasing);
  const auto box = [&](int row, int col) {
    const bv::PixelPoint at = t.Is3D() ? bv::CellBox3D(theme, col, row) : bv::CellTopLeft2D(theme, row, col);
    const int size = t.Is3D() ? bv::kCellSize : t.cellSize;
    return QRectF(at.x + 3, at.y + 3, size - 6, size - 6);
  };
  p.setPen(QPen(QColor(255, 215, 0), 3));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(box(m_hintLeg->fromRow, m_hintLeg->fromCol), 6, 6);
  p.setBrush(QColor(255, 215, 0, 110));
  p.drawRoundedRect(box(m_hintLeg->toRow, m_hintLeg->toCol), 6, 6);
}

}  // namespace quarnel::app
