// SPDX-License-Identifier: GPL-3.0-or-later
// The game screen of the main window: its controls, the layout around the
// board picture of the current theme, and the drawing of the board, the
// strip of remaining pieces, the leader figures, the turn indicator and the
// chat list.
#include <QCursor>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>

#include "app/asset_names.h"
#include "app/client_area.h"
#include "app/main_window.h"
#include "app/program_state.h"
#include "board_view/asset_store.h"
#include "board_view/color_scheme.h"
#include "board_view/controls/animated_picture.h"
#include "board_view/controls/picture_box.h"
#include "board_view/controls/styled_button.h"
#include "board_view/fonts.h"
#include "board_view/geometry.h"
#include "board_view/nuv_label.h"
#include "dialogs/options_model.h"
#include "words/qt_words.h"
#include "words/words.h"

namespace quarnel::app {

namespace bv = board_view;

namespace {

// Design sizes of the controls the layout places.
constexpr QSize kButtonSize(140, 40);
// Stands in when the hand's animation does not load, so that the layout, which reads the hand's
// width and height, still has a size to work with.
constexpr QSize kHandFallbackSize(45, 35);
constexpr int kProgressBarHeight = 16;
constexpr int kChatInputHeight = 21;
constexpr int kChatInputMaxLength = 20;
// AddChatLine drops the oldest rows before it adds one, so the list never grows past this count.
constexpr int kChatLinesKept = 500;
// The command buttons' colour until a scheme colours them: RGB 255,128,128.
const QColor kButtonStartColour(255, 128, 128);
constexpr int kLeaderRestFrame = 0;  // a figure plays from one of these frames to the other
constexpr int kLeaderPeakFrame = 4;

QRect ToRect(const bv::ControlBox& box) { return QRect(box.left, box.top, box.width, box.height); }

// Sets visibility along with the place: a box marked invisible hides the widget even if it was
// shown before, so later code must not show it without a reason of its own.
void Place(QWidget* widget, const bv::ControlBox& box) {
  widget->setGeometry(ToRect(box));
  widget->setVisible(box.visible);
}

QFont LayoutFont(const bv::FontChoice& choice) {
  if (choice.family == "MS Sans Serif") return bv::FontBySize(bv::FontFace::Arial, choice.pointSize);
  return bv::FontBySize(bv::FaceForName(QString::fromStdString(choice.family)), choice.pointSize);
}

}  // namespace

// Makes the controls once, hidden and without their final places; LayoutGameScreen places them
// when a game is shown. Their parents own them, so nothing here needs deleting. The controls
// inside Panel1 appear and go with the panel.
void TForm1::CreateGameScreen() {
  const auto label = [this](const char* name, QWidget* parent) {
    auto* l = new bv::TNuvLabel(parent);
    l->setObjectName(name);
    l->SetAlign(bv::TAlign::DCenter);
    l->SetCaption(QString());
    l->hide();
    return l;
  };
  const auto figure = [this](const char* name) {
    auto* a = new bv::AnimatedPicture(m_client);
    a->setObjectName(name);
    a->hide();
    return a;
  };

  Image1 = new PictureBox(m_client);
  Image1->setObjectName("Image1");
  Image1->hide();
  ImageStat = new PictureBox(m_client);
  ImageStat->setObjectName("ImageStat");
  ImageStat->hide();
  ImageFr = new PictureBox(m_client);
  ImageFr->setObjectName("ImageFr");
  ImageFr->hide();

  Panel1 = new QWidget(m_client);
  Panel1->setObjectName("Panel1");
  Panel1->hide();
  ImagePan = new PictureBox(Panel1);
  ImagePan->setObjectName("ImagePan");
  NuvLabelName = label("NuvLabelName", m_client);
  NuvLabelScore = label("NuvLabelScore", Panel1);
  // Shown at once because its visibility hangs on Panel1: while the panel is hidden the label is
  // too, and placing the panel brings it back without a further call.
  NuvLabelScore->show();
  NuvLabelTime = label("NuvLabelTime", m_client);
  NuvLabelSco1 = label("NuvLabelSco1", m_client);
  NuvLabelSco2 = label("NuvLabelSco2", m_client);
  NuvLabelMes = label("NuvLabelMes", m_client);

  RxGIFAn1 = figure("RxGIFAn1");
  RxGIFAn2 = figure("RxGIFAn2");
  RxGIFAn3 = figure("RxGIFAn3");
  RxGIFAnHand = figure("RxGIFAnHand");
  connect(RxGIFAn1, &bv::AnimatedPicture::FrameChanged, this, &TForm1::RxGIFAn1FrameChanged);
  connect(RxGIFAn2, &bv::AnimatedPicture::FrameChanged, this, &TForm1::RxGIFAn2FrameChanged);
  // The hand must have its size before the third figure copies it below, since both widths go into
  // the layout.
  if (RxGIFAnHand->LoadResource(asset_names::kHand))
    RxGIFAnHand->resize(RxGIFAnHand->sizeHint());
  else
    RxGIFAnHand->resize(kHandFallbackSize);
  // The third figure never shows on the game screen; its width keeps the
  // hand's room free beside the strip of a 3D board.
  RxGIFAn3->resize(RxGIFAnHand->size());

  // The position in this table ties a button to its handler: clicks[0] belongs to CButton1, which
  // is CButtons[0]. ShowCommands uses the same positions, so reordering one means changing the
  // other. The table must have at least as many entries as CButtons.
  void (TForm1::*const clicks[])() = {&TForm1::CButton1Click, &TForm1::CButton2Click, &TForm1::CButton3Click,
                                      &TForm1::CButton4Click, &TForm1::CButton5Click, &TForm1::CButton6Click};
  for (std::size_t i = 0; i < CButtons.size(); ++i) {
    auto* b = new bv::StyledButton(m_client);
    b->setObjectName(QString("CButton%1").arg(i + 1));
    b->resize(kButtonSize);
    b->SetColors({kButtonStartColour, Qt::black, kButtonStartColour, Qt::black, Qt::white, Qt::gray});
    b->hide();
    connect(b, &bv::StyledButton::Activated, this, clicks[i]);
    CButtons[i] = b;
  }
  CButtons[0]->SetGuarded(false);  // the score acts without the armed check
  CButtonNo = new bv::StyledButton(m_client);
  CButtonNo->setObjectName("CButtonNo");
  CButtonNo->resize(kButtonSize);
  CButtonNo->hide();

  ProgressBar1 = new QProgressBar(m_client);
  ProgressBar1->setObjectName("ProgressBar1");
  ProgressBar1->setTextVisible(false);
  ProgressBar1->hide();

  Memo1 = new QPlainTextEdit(m_client);
  Memo1->setObjectName("Memo1");
  Memo1->setReadOnly(true);
  Memo1->setFrameShape(QFrame::NoFrame);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  Memo1->hide();
  Memo2 = new QListWidget(m_client);
  Memo2->setObjectName("Memo2");
  Memo2->setFrameShape(QFrame::StyledPanel);
  Memo2->setSelectionMode(QAbstractItemView::NoSelection);
  // Chat lines are short; a notice about the opponent wraps instead of
  // hiding its end behind a scroll bar.
  Memo2->setWordWrap(true);
  Memo2->setTextElideMode(Qt::ElideNone);
  Memo2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo2->hide();
  Edit1 = new QLineEdit(m_client);
  Edit1->setObjectName("Edit1");
  Edit1->setMaxLength(kChatInputMaxLength);
  Edit1->hide();
  connect(Edit1, &QLineEdit::returnPressed, this, &TForm1::Edit1KeyPress);

  m_liftedPiece = new PictureBox(m_client);
  m_liftedPiece->setObjectName("LiftedPiece");
  // The floating picture lies right under the pointer. Without this attribute it would take the
  // mouse events that Image1 has to pass on to the game.
  m_liftedPiece->setAttribute(Qt::WA_TransparentForMouseEvents);
  m_liftedPiece->hide();

  // The three handlers look at m_game when the event comes, not when they are connected, so a game
  // may be plugged in later. Without one the board ignores the mouse.
  connect(Image1, &PictureBox::MousePressed, this, [this](QPoint at, Qt::MouseButton) {
    if (m_game) m_game->BoardMouseDown(at);
  });
  connect(Image1, &PictureBox::MouseMoved, this, [this](QPoint at) {
    if (m_game) m_game->BoardMouseMove(at);
  });
  connect(Image1, &PictureBox::MouseReleased, this, [this](QPoint at, Qt::MouseButton) {
    if (m_game) m_game->BoardMouseUp(at);
  });
}

// Hides the controls and halts their animations, but keeps the loaded pictures; LeaveGameScene
// clears the figures afterwards. The lifted piece is not in the list and has to be put down
// separately.
void TForm1::HideGameScreen() {
  for (QWidget* w : std::initializer_list<QWidget*>{
           Image1, ImageStat, RxGIFAnHand, ImageFr, Memo1, Memo2, Edit1, RxGIFAn1, RxGIFAn2, RxGIFAn3, ImCapt,
           ProgressBar1, CButtonNo, NuvLabelName, Panel1, NuvLabelTime, NuvLabelSco1, NuvLabelSco2, NuvLabelMes})
    w->hide();
  for (bv::StyledButton* b : CButtons) b->hide();
  for (bv::AnimatedPicture* a : {RxGIFAn1, RxGIFAn2, RxGIFAn3, RxGIFAnHand}) a->Stop();
}

// --- entering and leaving the game screen ----------------------------------------

void TForm1::ShowGameScene(game::Mode, bool networkGame, game::Side playerColour) {
  // Starts from a fresh record so that nothing of the previous game's position or turn shows
  // through. The colour is reduced to two values: whatever is not Opponent, None included, counts
  // as Player.
  m_shown = Shown{};
  m_shown.networkGame = networkGame;
  m_shown.playerColour = playerColour == game::Side::Opponent ? game::Side::Opponent : game::Side::Player;
  m_leader.Reset();

  // The room goes, the game screen comes.
  ShowMenuScene(false);
  m_scene = Scene::Game;
  // Emptied together with Memo2, because the colours run parallel to its rows and AddChatLine
  // removes the first of both.
  m_chatColours.clear();
  Memo2->clear();
  Memo1->clear();
  ApplyLanguage();
  if (m_state.Settings().rain) SetRain(false);

  // The labels come before the layout, which measures the board picture and draws it. The turn
  // indicator has to wait until after the layout, because it takes the hand's place from m_layout.
  m_renderer.ApplyCoordinateLabels(game::SideNumber(m_shown.playerColour));
  LayoutGameScreen();
  SetMenuState(Scene::Game);
  NuvLabelName->SetCaption(QString());
  NuvLabelScore->SetCaption("0:00:00 : 0:00:00");
  NuvLabelTime->SetCaption("0:00:00");
  ShowTurnIndicator(m_shown.playerColour);
}

// With a game plugged in this only passes the wish on: the game may ask the player first and calls
// LeaveGameScene itself, so leaving here as well would skip that question. Without a game the
// screen is left at once.
void TForm1::ReturnToMenu() {
  if (m_game) {
    m_game->ReturnToMenu();
    return;
  }
  LeaveGameScene();
}

void TForm1::LeaveGameScene() {
  // Comes first because a piece may still be in the air: putting it down also restores the cursor,
  // and otherwise the drag cursor would stay on over the menu.
  PutDownPiece();
  HideGameScreen();
  for (bv::AnimatedPicture* a : {RxGIFAn1, RxGIFAn2, RxGIFAn3}) a->Clear();
  MExitM->setEnabled(false);
  TimerPl1->stop();
  TimerPl2->stop();
  m_scene = Scene::Menu;
  ShowMenuScene(true);
}

// Replaces the whole text each time, which sends the view back to the top; the scroll bar is then
// set to its end so that the latest turn is in sight.
void TForm1::ShowMoveList(const QStringList& lines) {
  Memo1->setPlainText(lines.join('\n'));
  Memo1->verticalScrollBar()->setValue(Memo1->verticalScrollBar()->maximum());
}

void TForm1::ShowNames(const QString& names) { NuvLabelName->SetCaption(names); }

// The timers are crossed with the order of the arguments: TimerPl1 follows the opponent's clock
// and TimerPl2 the player's.
void TForm1::ShowClocks(const QString& text, bool playerRunning, bool opponentRunning) {
  NuvLabelScore->SetCaption(text);
  // The window's clock timers run exactly while the game's clocks do.
  const auto follow = [](QTimer* timer, bool running) {
    // Starting a QTimer that already runs begins its interval anew. Calls that come more often
    // than the interval would then put off the tick again and again, so a running timer is left
    // alone.
    if (running && !timer->isActive()) timer->start();
    if (!running) timer->stop();
  };
  follow(TimerPl1, opponentRunning);
  follow(TimerPl2, playerRunning);
}

// The game's commands; the items that do not depend on the game are the
// menu state's.
void TForm1::ShowCommands(const game::Commands& c) {
  // Keeps a menu entry and its button in the same state, so that neither offers what the other
  // refuses. Loading has no button here and passes null.
  const auto both = [](QAction* item, bv::StyledButton* button, bool on) {
    item->setEnabled(on);
    if (button) button->setEnabled(on);
  };
  both(MWon, CButtons[1], c.surrender);
  both(MNih, CButtons[2], c.draw);
  both(MSave, CButtons[3], c.save);
  both(MExitM, CButtons[5], c.toMenu);
  both(MLoad, nullptr, c.load);
  both(MScore, CButtons[0], c.score);
  for (QAction* a : {MGamePC1, MGamePCT, MGameNet1, MGameNetT}) a->setEnabled(c.startGames);
}

// The bar shows while the computer thinks and ShowThinkingTime swaps it for the time taken. Both
// ask for the same two things: the time option on and no network game.
void TForm1::ShowThinkingStarted() {
  ProgressBar1->setValue(0);
  ProgressBar1->setVisible(m_state.Settings().showTime && !m_shown.networkGame);
}

void TForm1::ShowThinkingProgress(int percent) { ProgressBar1->setValue(percent); }

void TForm1::ShowThinkingTime(const QString& time) {
  ProgressBar1->hide();
  NuvLabelTime->SetCaption(time);
  NuvLabelTime->setVisible(m_state.Settings().showTime && !m_shown.networkGame);
}

// --- dragging a piece -------------------------------------------------------------

std::pair<int, int> TForm1::CellAt(QPoint at) const {
  const bv::CellRef cell = bv::CellAtPoint(m_renderer.Theme(), at.x(), at.y());
  return {cell.row, cell.col};
}

void TForm1::SetBoardCursor(bool overMovablePiece) {
  Image1->setCursor(overMovablePiece ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

namespace {
// Top-left of the piece picture of a cell in the board picture.
QPoint PieceTopLeft(int theme, int row, int col) {
  // The two helpers take their arguments in opposite order: column then row for a 3D board, row
  // then column for a flat one. Swapping them would compile and put the piece on the wrong cell.
  const bv::PixelPoint p =
      bv::BoardThemeAt(theme).Is3D() ? bv::CellBox3D(theme, col, row) : bv::CellTopLeft2D(theme, row, col);
  return {p.x, p.y};
}
}  // namespace

// Only the renderer's picture loses the piece; m_shown.board keeps it. The next RedrawBoard
// therefore brings it back to its cell unless ShowPosition has set a new position by then.
void TForm1::LiftPiece(int row, int col, int code, QPoint at) {
  const bool king = code == rules::King1 || code == rules::King2;
  // The board without the piece; the piece itself floats above everything
  // in the client area, so it stays under the pointer off the board too.
  m_renderer.DrawBoardCell(row, col, rules::Empty);
  PresentBoard();
  const bv::Slot slot = bv::SlotOfCode(code, game::SideNumber(m_shown.playerColour));
  const QImage piece = m_renderer.PiecePicture(slot, king);
  m_liftedPiece->SetPicture(piece);
  m_liftedPiece->resize(piece.size());
  // Keeps the piece from jumping under the pointer. With the cell's corner at (100, 60) and a
  // press at (112, 75) the offset is (12, 15); moving to (200, 200) puts the piece's corner at
  // (188, 185) in the board picture.
  m_grabOffset = at - PieceTopLeft(m_renderer.Theme(), row, col);
  // Made at the first lift and kept for later ones. It cannot be a global, because a QPixmap needs
  // the application object to exist.
  static const QCursor dragCursor(QPixmap::fromImage(bv::BuiltinPicture("CURSOR1")));
  // Override cursors form a stack, so this call needs exactly one restore, which PutDownPiece
  // makes.
  QGuiApplication::setOverrideCursor(dragCursor);
  m_liftedPiece->show();
  m_liftedPiece->raise();
  MovePiece(at);
}

void TForm1::MovePiece(QPoint at) {
  // Positions come in board picture pixels, but the floating piece is a child of the client area,
  // hence the mapping. Results outside the board are fine.
  if (m_liftedPiece->isVisible()) m_liftedPiece->move(Image1->mapTo(m_client, at - m_grabOffset));
}

// Can be called at any time: the picture's visibility tells whether a piece is lifted, and without
// one the cursor stack stays untouched. The board is not redrawn here; that is left to the caller.
void TForm1::PutDownPiece() {
  if (!m_liftedPiece->isVisible()) return;
  m_liftedPiece->hide();
  QGuiApplication::restoreOverrideCursor();
}

bool TForm1::PieceLifted() const { return m_liftedPiece->isVisible(); }

// --- layout -------------------------------------------------------------------------

void TForm1::LoadFigureAnimations() {
  const bv::PieceSetInfo& set = bv::PieceSetAt(m_renderer.PieceSet());
  // Both frames are read before the new pictures load and set again after, so that a figure
  // resting at its peak is still there with another piece set.
  const int left = RxGIFAn1->Frame();
  const int right = RxGIFAn2->Frame();
  // Restoring the frames is not a frame change the leader logic should see.
  const QSignalBlocker blockLeft(RxGIFAn1);
  const QSignalBlocker blockRight(RxGIFAn2);
  RxGIFAn1->LoadResource(set.figureLeft);
  RxGIFAn2->LoadResource(set.figureRight);
  RxGIFAn1->SetFrame(left);
  RxGIFAn2->SetFrame(right);
}

// The steps depend on each other. The figures must be loaded before their sizes are read, the
// places must be known before the backgrounds are cut from the gradient, and the backgrounds must
// be set before the board and strip are drawn over them.
void TForm1::LayoutGameScreen() {
  // 1. Fonts.
  const QFont comic = bv::FontBySize(bv::FontFace::Comic, 14);
  // Starting fonts only: ApplyLayout sets the name, score and time labels again in the sizes the
  // layout picks.
  for (bv::TNuvLabel* l : {NuvLabelName, NuvLabelScore, NuvLabelTime, NuvLabelSco1, NuvLabelSco2})
    l->SetLabelFont(comic);
  NuvLabelMes->SetLabelFont(
      bv::FontBySize(bv::FontFace::Comic, 14, false, false, dialogs::FontCharset(words::ProgramWords().Language())));

  // 2. The window's gradient, kept off screen for the pieces under the board
  // and the strip.
  const bv::ColorScheme& scheme = bv::ActiveColorScheme();
  m_gameBackground = QImage(kClientWidth, kClientHeight, QImage::Format_ARGB32_Premultiplied);
  {
    QPainter p(&m_gameBackground);
    bv::GradientFill(p, scheme.mainTop, scheme.mainBottom, 0, kClientHeight, kClientWidth);
  }
  m_client->SetPicture(m_gameBackground);

  // 3. The board's size, the figures of the piece set, then every place.
  LoadFigureAnimations();
  bv::LayoutInput in;
  in.theme = m_renderer.Theme();
  in.clientWidth = kClientWidth;
  in.clientHeight = kClientHeight;
  in.boardWidth = m_renderer.CleanBoard().width();
  in.boardHeight = m_renderer.CleanBoard().height();
  in.figureLeftWidth = RxGIFAn1->width();
  in.figureLeftHeight = RxGIFAn1->height();
  in.figureRightWidth = RxGIFAn2->width();
  in.figureRightHeight = RxGIFAn2->height();
  in.figure3Width = RxGIFAn3->width();
  in.buttonWidth = kButtonSize.width();
  in.buttonHeight = kButtonSize.height();
  in.handWidth = RxGIFAnHand->width();
  in.handHeight = RxGIFAnHand->height();
  in.progressBarHeight = kProgressBarHeight;
  in.chatInputHeight = kChatInputHeight;
  in.networkGame = m_shown.networkGame;
  in.showTime = m_state.Settings().showTime;
  // Kept in a member because ShowTurnIndicator needs the hand's and strip's places later, long
  // after the layout has run.
  m_layout = bv::ComputeGameScreenLayout(in);
  ApplyLayout();

  // 4. The window under the board and under the strip.
  m_renderer.SetBoardBackground(m_gameBackground.copy(ToRect(m_layout.board)));
  // The strip's picture covers the window, so it gets the piece of gradient that lies beneath it
  // and its edges do not show.
  const bv::StripRect& s = m_layout.strip;
  m_renderer.SetStripBackground(m_gameBackground.copy(s.x0, s.y0, s.Width(), s.Height()));

  // 5. The board, then the title over the gradient.
  RedrawBoard();
  if (m_layout.titleVisible)
    ShowTitlePicture();
  else
    ImCapt->hide();
  ImCapt->raise();
}

void TForm1::ApplyLayout() {
  const bv::GameScreenLayout& l = m_layout;
  Place(Image1, l.board);
  Place(RxGIFAn1, l.figureLeft);
  Place(RxGIFAn2, l.figureRight);
  RxGIFAn3->hide();
  for (std::size_t i = 0; i < CButtons.size(); ++i) Place(CButtons[i], l.buttons[i]);

  Place(NuvLabelName, l.nameLabel);
  NuvLabelName->SetLabelFont(bv::FontBySize(bv::FontFace::Comic, l.nameFontSize));
  Place(Panel1, l.panel);
  ImagePan->setGeometry(0, 0, l.panel.width, l.panel.height);
  QImage pan(l.panel.width, l.panel.height, QImage::Format_ARGB32_Premultiplied);
  {
    // The panel continues the window's gradient.
    QPainter p(&pan);
    const bv::ColorScheme& scheme = bv::ActiveColorScheme();
    // The gradient is shifted up by the panel's top. With a top of 40 it runs from -40 to
    // kClientHeight - 40, so the panel's row 0 has the colour of window row 40.
    bv::GradientFill(p, scheme.mainTop, scheme.mainBottom, -l.panel.top, kClientHeight - l.panel.top, l.panel.width);
  }
  ImagePan->SetPicture(pan);
  NuvLabelScore->setGeometry(0, 0, l.panel.width, l.panel.height);
  NuvLabelScore->SetLabelFont(bv::FontBySize(bv::FontFace::Comic, l.scoreFontSize));
  // ImagePan fills the same rectangle inside the panel and would otherwise be able to cover the
  // text.
  NuvLabelScore->raise();
  Place(NuvLabelTime, l.timeLabel);
  NuvLabelTime->SetLabelFont(bv::FontBySize(bv::FontFace::Comic, l.timeFontSize));
  // Gets its place but not its visibility, since the bar belongs to the thinking time: a new
  // layout must neither show nor hide it.
  ProgressBar1->setGeometry(ToRect(l.progressBar));
  NuvLabelSco1->hide();
  NuvLabelSco2->hide();

  Place(ImageFr, l.frame);
  // Stretched to the box without keeping its proportions, so that the frame fits the move list's
  // place in any theme. Memo1 is raised over it below.
  ImageFr->SetPicture(bv::BuiltinPicture(asset_names::kMoveListFrame)
                          .scaled(l.frame.width, l.frame.height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  Place(Memo1, l.moveList);
  Memo1->setFont(LayoutFont(l.moveListFont));
  Memo1->raise();
  if (m_shown.networkGame) {
    Place(Memo2, l.chatList);
    Memo2->setFont(LayoutFont(l.chatFont));
    Place(Edit1, l.chatInput);
    Edit1->setFont(LayoutFont(l.chatFont));
    QPalette palette = Edit1->palette();
    // The typed text's colour depends on the piece set as well as on the player's side, so
    // ChangePieceSet has to set it again.
    palette.setColor(QPalette::Text,
                     bv::SideTextColour(2, game::SideNumber(m_shown.playerColour), m_renderer.PieceSet()));
    Edit1->setPalette(palette);
  } else {
    Memo2->hide();
    Edit1->hide();
  }

  Place(ImageStat, l.stripImage);
  // The hand keeps pointing at the side to move.
  if (m_shown.turn == game::Side::None)
    RxGIFAnHand->move(l.hand.left, l.hand.top);
  else
    ShowTurnIndicator(m_shown.turn);
}

// --- drawing ------------------------------------------------------------------------

void TForm1::SetPlayerColour(game::Side playerColour) {
  m_shown.playerColour = playerColour == game::Side::Opponent ? game::Side::Opponent : game::Side::Player;
  m_renderer.ApplyCoordinateLabels(game::SideNumber(m_shown.playerColour));
  RedrawBoard();
}

// The stored position is what later redraws, the material strip and the leader figures work from,
// so a change of theme or piece set needs no call to the game.
void TForm1::ShowPosition(const rules::Board& board) {
  m_shown.board = board;
  RedrawBoard();
}

// Draws all cells from the stored position, which also undoes the gap LiftPiece leaves. Drawing
// the strip updates the leader figures too.
void TForm1::RedrawBoard() {
  m_renderer.RedrawCells(m_shown.board);
  DrawMaterialStrip();
  PresentBoard();
}

void TForm1::PresentBoard() {
  Image1->resize(m_renderer.BoardImage().size());
  if (!m_hintLeg) {
    Image1->SetPicture(m_renderer.BoardImage());
    return;
  }
  // The marks are painted on a copy. The renderer's own picture stays free of them, so a hint
  // disappears as soon as the board is presented without one.
  QImage marked = m_renderer.BoardImage();
  DrawHintMarks(marked);
  Image1->SetPicture(marked);
}

void TForm1::DrawMaterialStrip() {
  const bv::MaterialResult material = m_renderer.DrawMaterialStrip(m_shown.board);
  ImageStat->SetPicture(m_renderer.StripImage());
  UpdateLeaderFigures(material.balance);
}

void TForm1::RxGIFAn1FrameChanged(int frame) { FigureFrameChanged(RxGIFAn1, frame); }

void TForm1::RxGIFAn2FrameChanged(int frame) { FigureFrameChanged(RxGIFAn2, frame); }

// A figure plays from rest to its peak or back and stops there; then the
// leader logic looks again, with the game's result once there is one.
void TForm1::FigureFrameChanged(bv::AnimatedPicture* figure, int frame) {
  // Frames between the two ends pass unnoticed: on the way from 0 to 4 a figure runs through 1, 2
  // and 3 and is stopped at 4. Frame changes outside the game screen are ignored.
  if (!GameShown() || (frame != kLeaderRestFrame && frame != kLeaderPeakFrame)) return;
  figure->Stop();
  // Once the game is decided, its result (-1, 0 or 1) takes the place of the material balance, so
  // a side that won with fewer pieces still counts as the leader.
  int outcome = 0;
  if (m_game && m_game->FinalOutcome(outcome))
    UpdateLeaderFigures(outcome);
  else
    UpdateLeaderFigures(bv::CountMaterial(m_shown.board).Balance());
}

// Remembers the side so that a new layout can put the hand back. The height is counted from the
// top of the strip: the player's hand stands level with it, the opponent's kHandStepDown lower.
// None stops and hides the hand.
void TForm1::ShowTurnIndicator(game::Side side) {
  m_shown.turn = side;
  if (side == game::Side::None) {
    RxGIFAnHand->Stop();
    RxGIFAnHand->hide();
    return;
  }
  RxGIFAnHand->move(m_layout.hand.left, m_layout.strip.y0 + (side == game::Side::Opponent ? bv::kHandStepDown : 0));
  RxGIFAnHand->show();
  RxGIFAnHand->raise();
  RxGIFAnHand->Start();
}

void TForm1::Edit1KeyPress() {
  const QString line = Edit1->text();
  // Enter on an empty line does nothing. Otherwise the line goes to the game, if there is one, and
  // the field is cleared; this method adds nothing to the chat list itself.
  if (line.isEmpty()) return;
  if (m_game) m_game->Chat(line);
  Edit1->clear();
}

void TForm1::AddChatLine(game::Side side, const QString& text) {
  if (text.isEmpty()) return;
  // The list keeps the newest lines of a long conversation.
  while (Memo2->count() >= kChatLinesKept) {
    // takeItem only hands the row over, so it must be deleted here. Its colour goes in the same
    // step to keep both lists aligned: at 500 rows one is dropped, and the new line makes it 500
    // again.
    delete Memo2->takeItem(0);
    m_chatColours.erase(m_chatColours.begin());
  }
  const QColor colour =
      bv::SideTextColour(game::SideNumber(side), game::SideNumber(m_shown.playerColour), m_renderer.PieceSet());
  m_chatColours.push_back(colour);
  auto* item = new QListWidgetItem(text);
  item->setForeground(colour);
  // A line wider than the list (a notice about the opponent) reads whole here.
  item->setToolTip(text);
  Memo2->addItem(item);
  // Asking for the top lets a long wrapped notice be read from its first line; the list scrolls
  // only as far as its content allows.
  Memo2->scrollToItem(item, QAbstractItemView::PositionAtTop);
}

// --- settings changed while the program runs -------------------------------------

void TForm1::LoadBoardTheme(int theme) {
  // The renderer may settle on another theme than the one asked for, so the settings take the
  // theme it reports. Nothing is drawn here: the new board can differ in size, and
  // RelayoutGameScreen fits the screen around it.
  const bv::BoardRenderer::BoardLoad load = m_renderer.LoadBoardPictures(theme, m_state.PackFolders());
  m_state.Settings().boardTheme = load.theme;
  if (load.packMissing) m_state.ShowMessage(Word(words::Entry::CantFind) + bv::BoardRenderer::kBoardPackFile);
  if (m_scene == Scene::Game) m_renderer.ApplyCoordinateLabels(game::SideNumber(m_shown.playerColour));
}

void TForm1::RelayoutGameScreen() {
  // The game screen stays up after a game has ended: it follows too.
  if (m_scene == Scene::Game) LayoutGameScreen();
}

// The settings keep the set the renderer reports. Off the game screen that is enough, since the
// next layout loads the figures; on it, the board, figures, strip and typed text's colour are
// renewed in place without a new layout.
void TForm1::ChangePieceSet(int set) {
  m_renderer.LoadPiecePictures(set);
  m_state.Settings().pieceSet = m_renderer.PieceSet();
  if (m_scene != Scene::Game) return;
  m_renderer.RedrawCells(m_shown.board);
  PresentBoard();
  LoadFigureAnimations();
  DrawMaterialStrip();
  QPalette palette = Edit1->palette();
  palette.setColor(QPalette::Text,
                   bv::SideTextColour(2, game::SideNumber(m_shown.playerColour), m_renderer.PieceSet()));
  Edit1->setPalette(palette);
}

void TForm1::ChangeColourScheme(int scheme) {
  // A value other than 1 falls back to 0, so the settings hold only these two: 3 is stored as 0.
  m_state.Settings().colourTheme = scheme == 1 ? 1 : 0;
  ApplyColorScheme();
  LoadBackground();
  if (m_scene == Scene::Menu) {
    m_client->SetPicture(m_menuBackground);
    ShowLinkIcons(true);
  }
  // The title is drawn over the window's colours, so a visible one is made again after the scheme
  // has changed.
  if (ImCapt->isVisible()) ShowTitlePicture();
  m_client->update();
}

}  // namespace quarnel::app
