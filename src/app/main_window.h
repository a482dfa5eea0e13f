// SPDX-License-Identifier: GPL-3.0-or-later
// TForm1, the program's main window: a fixed 900 x 600 client area under a
// menu bar, showing one of three scenes - the splash until the first click,
// the menu scene of the room whose animated objects are the commands, and
// the game screen laid out around the board picture of the current theme.
// The window starts the program's steps in order (settings, packs, history
// logs, the club), draws, and turns menu commands, clicks, timer ticks and
// the mouse on the board into calls of the game plugged into it (GamePort).
// The settings and logs belong to the program state, the club's client and
// account to the club session; the window keeps no game rules and no data
// of its own beyond what it shows.
#pragma once

#include <QImage>
#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/game_port.h"
#include "app/game_screen_view.h"
#include "app/program_windows.h"
#include "board_view/layout.h"
#include "board_view/rendering.h"
#include "dialogs/form_opt.h"
#include "dialogs/options_target.h"
#include "dialogs/world_top_ten.h"
#include "rules/board.h"

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QShortcut;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QTimer;

namespace quarnel::board_view {
class AnimatedPicture;
class BalloonHint;
class PictureBox;
class SoundBoard;
class SplashPainter;
class StyledButton;
class TNuvLabel;
}  // namespace quarnel::board_view

namespace quarnel::dialogs {
class TFormInfo;
class TFormOpt;
}  // namespace quarnel::dialogs

namespace quarnel::app {

class ClubSession;
class ReviewPanel;
class HelpWindow;
class ProgramState;

class ClientArea;
using board_view::PictureBox;
struct SceneTables;

class TForm1 : public QMainWindow, public dialogs::OptionsTarget, public GameScreen, public ProgramWindows {
  Q_OBJECT

 public:
  static constexpr int kClientWidth = 900;
  static constexpr int kClientHeight = 600;

  enum class Scene { Splash, Menu, Game };

  // The window shows `state` (its data folder, settings and logs) and
  // `club`; both outlive it.
  TForm1(ProgramState& state, ClubSession& club, QWidget* parent = nullptr);
  ~TForm1() override;

  // --- wiring -------------------------------------------------------------

  // Plugs the game in (not owned); null unplugs it.
  void SetGame(GamePort* game) { m_game = game; }
  // An invite link to join: the window comes forward and the game asks the
  // player; one opened before the start-up is done waits for it.
  void OpenInviteLink(const club::InviteLink& link);
  // What the options dialog shows of the endgame databases; nothing unless set.
  void SetEndgamesSource(dialogs::TFormOpt::EndgamesSource source);
  // How short messages reach the player (the program state's); the
  // message window by default.
  using MessageFn = std::function<void(const QString& line1, const QString& line2)>;
  void SetMessageWindow(MessageFn show);

  // --- start-up and closing -------------------------------------------------

  // The steps of the first paint: settings, words, pictures, splash, the
  // speech pack and the two history logs, settings written. Runs once (the
  // first paint calls it); false when a log is missing or damaged, the
  // player has been told and the window is closing.
  bool FirstPaint();
  bool StartupFailed() const { return m_startupFailed; }
  bool Started() const { return m_started; }

  // --- scenes (the menu scene and the splash) -------------------------------

  Scene CurrentScene() const { return m_scene; }
  void DrawSplash(bool first);
  // A click while the splash runs: the splash ends, the menu scene comes.
  void EndSplash();
  void ShowMenuScene(bool visible);
  void LoadMenuAnimations();
  void ShowLinkIcons(bool visible);
  void ShowTitlePicture();
  void LoadBackground();
  void ApplyColorScheme();
  void ApplyLanguage();
  // The menu commands open in `scene`.
  void SetMenuState(Scene scene);
  void SetRain(bool on);

  // --- the game screen (GameScreen) --------------------------------------------

  void ShowGameScene(game::Mode mode, bool networkGame, game::Side playerColour) override;
  void LeaveGameScene() override;
  void SetPlayerColour(game::Side playerColour) override;
  void ShowPosition(const rules::Board& board) override;
  void ShowMoveList(const QStringList& lines) override;
  void ShowNames(const QString& names) override;
  void ShowClocks(const QString& text, bool playerRunning, bool opponentRunning) override;
  void ShowCommands(const game::Commands& commands) override;
  void ShowTurnIndicator(game::Side side) override;
  void ShowThinkingStarted() override;
  void ShowThinkingProgress(int percent) override;
  void ShowThinkingTime(const QString& time) override;
  void UpdateLeaderFigures(int balance) override;
  void AddChatLine(game::Side side, const QString& text) override;
  std::pair<int, int> CellAt(QPoint at) const override;
  void SetBoardCursor(bool overMovablePiece) override;
  void LiftPiece(int row, int col, int code, QPoint at) override;
  void MovePiece(QPoint at) override;
  void PutDownPiece() override;
  bool PieceLifted() const override;
  QWidget* DialogParent() override { return this; }
  void ShowHint(const std::optional<rules::Move>& leg) override;
  void ShowReview(const QStringList& rows, int current, const QList<int>& marked, bool visible) override;

  void LayoutGameScreen();
  void RedrawBoard();
  void PresentBoard();
  void DrawMaterialStrip();
  // "To menu": the game decides (it may ask the player); with no game
  // plugged in the scene simply changes.
  void ReturnToMenu();

  // --- settings changed while the program runs (the options dialog) -------------

  // Loads the pictures of board theme `theme` (theme 0 when its pack is
  // missing, with the message); during a game the coordinate labels follow.
  void LoadBoardTheme(int theme);
  // After a new board theme: during a game the screen is laid out afresh
  // around the new picture.
  void RelayoutGameScreen();
  // Another piece set: during a game every cell, the strip, the figures and
  // the chat input take its pictures and colours.
  void ChangePieceSet(int set);
  // Another colour scheme: buttons, hint and labels recoloured, the room's
  // background reloaded, and the title and link icons redrawn where shown.
  void ChangeColourScheme(int scheme);

  // --- state for the game and for tests ---------------------------------------

  // The quiet line that says how many results wait for the club.
  QLabel* OutboxLine() const { return m_outboxLine; }
  QLabel* ClubLine() const { return m_clubLine; }
  // The help window (null until help was first asked for).
  HelpWindow* Help() const { return m_help; }
  // The windows and sounds the game uses (ProgramWindows).
  void OpenAccountWindow(bool fromMembers) override;
  void ShowAccountIcon() override;
  // The passport changed in the sending window is saved with the settings.
  void OpenWorldTopTenSending(int cycleScore) override;
  dialogs::TFormInfo& InfoWindow() override;
  void OpenHelp() override { ImHelpClick(); }
  bool WindowShown() const override { return isVisible(); }
  board_view::SoundBoard& Sounds() override { return *m_sounds; }
  bool VoiceLocked() const override { return m_voiceLocked; }
  // The list the World Top Ten window shows when it opens next.
  dialogs::TopTenList WorldTopTenList() const { return m_worldTopTenList; }
  board_view::BoardRenderer& Renderer() { return m_renderer; }
  const board_view::GameScreenLayout& Layout() const { return m_layout; }
  const board_view::SplashPainter* Splash() const { return m_splash.get(); }
  // The game screen is up (a game is active).
  bool GameShown() const { return m_scene == Scene::Game; }
  // The first mover the game screen is drawn for.
  game::Side ShownPlayerColour() const { return m_shown.playerColour; }
  // The position the game screen was last told to show.
  const rules::Board& ShownBoard() const { return m_shown.board; }
  const std::vector<QColor>& ChatColours() const { return m_chatColours; }
  // The client area as the player sees it, children included.
  QImage RenderClientArea();

  // --- controls, for the tests that drive the window as a player would ------
  // Each is the control of that name in the window's form.

  QMenu* MGameControl() const { return MGame; }
  QAction* MGamePC1Control() const { return MGamePC1; }
  QAction* MGamePCTControl() const { return MGamePCT; }
  QAction* MGameNet1Control() const { return MGameNet1; }
  QAction* MWonControl() const { return MWon; }
  QAction* MNihControl() const { return MNih; }
  QAction* MSaveControl() const { return MSave; }
  QAction* MLoadControl() const { return MLoad; }
  QAction* MExitMControl() const { return MExitM; }
  QAction* MExitControl() const { return MExit; }
  QAction* MCopyPdnControl() const { return MCopyPdn; }
  QAction* MHintControl() const { return MHint; }
  QMenu* MClubControl() const { return MClub; }
  QAction* MScoreControl() const { return MScore; }
  QMenu* MHelpControl() const { return MHelp; }
  QAction* MHelpPageControl() const { return MHelpPage; }
  QTimer* Timer1Control() const { return Timer1; }
  QTimer* Timer2Control() const { return Timer2; }
  QTimer* TimerPl1Control() const { return TimerPl1; }
  QTimer* TimerPl2Control() const { return TimerPl2; }
  board_view::AnimatedPicture* RxGIFAnKaminControl() const { return RxGIFAnKamin; }
  board_view::AnimatedPicture* RxGIFAnLampControl() const { return RxGIFAnLamp; }
  board_view::AnimatedPicture* RxGIFAnExitControl() const { return RxGIFAnExit; }
  board_view::AnimatedPicture* RxGIFAnOptionsControl() const { return RxGIFAnOptions; }
  board_view::AnimatedPicture* RxGIFAnPCLControl() const { return RxGIFAnPCL; }
  PictureBox* ImWTControl() const { return ImWT; }
  PictureBox* ImChatControl() const { return ImChat; }
  PictureBox* ImStatControl() const { return ImStat; }
  PictureBox* ImTourControl() const { return ImTour; }
  PictureBox* ImHelpControl() const { return ImHelp; }
  PictureBox* ImAcControl() const { return ImAc; }
  PictureBox* ImGPControl() const { return ImGP; }
  PictureBox* ImCaptControl() const { return ImCapt; }
  PictureBox* Image1Control() const { return Image1; }
  PictureBox* ImageStatControl() const { return ImageStat; }
  board_view::AnimatedPicture* RxGIFAn1Control() const { return RxGIFAn1; }
  board_view::AnimatedPicture* RxGIFAn2Control() const { return RxGIFAn2; }
  board_view::AnimatedPicture* RxGIFAn3Control() const { return RxGIFAn3; }
  board_view::AnimatedPicture* RxGIFAnHandControl() const { return RxGIFAnHand; }
  const std::array<board_view::StyledButton*, 6>& CButtonsControl() const { return CButtons; }
  board_view::TNuvLabel* NuvLabelNameControl() const { return NuvLabelName; }
  board_view::TNuvLabel* NuvLabelScoreControl() const { return NuvLabelScore; }
  board_view::TNuvLabel* NuvLabelTimeControl() const { return NuvLabelTime; }
  board_view::TNuvLabel* NuvLabelMesControl() const { return NuvLabelMes; }
  QPlainTextEdit* Memo1Control() const { return Memo1; }
  QListWidget* Memo2Control() const { return Memo2; }
  QLineEdit* Edit1Control() const { return Edit1; }
  board_view::BalloonHint* HintControl() const { return Hint; }
  ReviewPanel* ReviewPanelControl() const { return m_reviewPanel; }

 signals:
  // The start-up found a log missing or damaged; the program ends.
  void startupFailed();

 public slots:
  // Menu items and menu-scene pictures.
  void MGamePC1Click();
  void MGamePCTClick();
  void MGameNet1Click();
  void MGameNetTClick();
  void MWonClick();
  void MNihClick();
  void MSaveClick();
  void MLoadClick();
  void MSaveHClick();
  void MOptionsClick();
  void MExitMClick();
  void MExitClick();
  void MChampClick();
  void MNetClick();
  void MScoreClick();
  void MAboutClick();
  // The help page in the current language, in the desktop's browser.
  void ImHelpClick();
  void MHelpPageClick() { ImHelpClick(); }
  void MPapaClick();
  void RxGIFAnPCLClick() { MGamePC1Click(); }
  void RxGIFAnPCRClick() { MGamePCTClick(); }
  void RxGIFAnPopRClick() { MGameNet1Click(); }
  void RxGIFAnPopBClick() { MGameNetTClick(); }
  void RxGIFAnOptionsClick();
  void RxGIFAnExitClick() { MExitClick(); }
  void RxGIFAnKubokClick() { MChampClick(); }
  void RxGIFAnRoseClick() { MNetClick(); }
  void RxGIFAnLarezRClick() { MAboutClick(); }
  // Link icons of the menu scene.
  void ImAndroidClick();
  void ImGPClick();
  // The club's chat board and statistics windows.
  void ImChatClick();
  void ImStatClick();
  // The account window.
  void ImAcClick() { OpenAccountWindow(false); }
  // The World Top Ten lists, unless the club switched them off.
  void ImWTClick();
  // The world tournament, unless the club's directory has switched it off.
  void ImTourClick();
  // Command buttons; each acts only while armed, CButton1 always.
  void CButton1Click() { MScoreClick(); }
  void CButton2Click() { MWonClick(); }
  void CButton3Click() { MNihClick(); }
  void CButton4Click() { MSaveClick(); }
  void CButton5Click();
  void CButton6Click() { MExitMClick(); }
  // Timers.
  void Timer1Timer();
  void Timer2Timer();
  void TimerPl1Timer();
  void TimerPl2Timer();
  // Enter in the chat line.
  void Edit1KeyPress();
  // The leader figures' frame handlers.
  void RxGIFAn1FrameChanged(int frame);
  void RxGIFAn2FrameChanged(int frame);

 public:
  // The options dialog, over the game screen (`gameShown`) or the room.
  void OpenOptions(bool gameShown);
  dialogs::TFormOpt* OptionsDialog() { return m_formOpt.get(); }

  // Every option takes effect at once (OptionsTarget).
  void FirstCourseChanged(int firstCourse) override;
  void LevelChanged(int level) override;
  void ColourSchemeChanged(int scheme) override;
  void SoundChanged(bool on) override;
  void VoiceChanged(bool on) override;
  void RainChanged(bool playing) override;
  void ShowTimeChanged(bool on) override;
  void BoardThemeChanged(int theme) override;
  void PieceSetChanged(int set) override;
  void LanguageChanged(int language) override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Controls, named as in the window's form.

  QMenu* MGame = nullptr;
  QAction* MGamePC1 = nullptr;
  QAction* MGamePCT = nullptr;
  QAction* MGameNet1 = nullptr;
  QAction* MGameNetT = nullptr;
  QAction* MWon = nullptr;
  QAction* MNih = nullptr;
  QAction* MSave = nullptr;
  QAction* MLoad = nullptr;
  QAction* MSaveH = nullptr;
  QAction* MOptions = nullptr;
  QAction* MExitM = nullptr;
  QAction* MExit = nullptr;
  // Beyond the game's own commands: PDN, take-back, hint, review.
  QAction* MSavePdn = nullptr;
  QAction* MOpenPdn = nullptr;
  QAction* MCopyPdn = nullptr;
  QAction* MTakeBack = nullptr;
  QAction* MHint = nullptr;
  QAction* MReview = nullptr;
  ReviewPanel* m_reviewPanel = nullptr;
  QMenu* MClub = nullptr;
  QAction* MChamp = nullptr;
  QAction* MNet = nullptr;
  QAction* MScore = nullptr;
  QMenu* MHelp = nullptr;
  QAction* MHelpPage = nullptr;
  QAction* MAbout = nullptr;
  QAction* MPapa = nullptr;

  QTimer* Timer1 = nullptr;    // opponent tick, 1000 ms, always on
  QTimer* Timer2 = nullptr;    // splash animation, 30 ms
  QTimer* TimerPl1 = nullptr;  // the opponent's clock
  QTimer* TimerPl2 = nullptr;  // the local player's clock

  // Menu scene.
  board_view::AnimatedPicture* RxGIFAnWindow = nullptr;
  board_view::AnimatedPicture* RxGIFAnRose = nullptr;
  board_view::AnimatedPicture* RxGIFAnKamin = nullptr;
  board_view::AnimatedPicture* RxGIFAnLamp = nullptr;
  board_view::AnimatedPicture* RxGIFAnExit = nullptr;
  board_view::AnimatedPicture* RxGIFAnOptions = nullptr;
  board_view::AnimatedPicture* RxGIFAnPopR = nullptr;
  board_view::AnimatedPicture* RxGIFAnPopB = nullptr;
  board_view::AnimatedPicture* RxGIFAnPCL = nullptr;
  board_view::AnimatedPicture* RxGIFAnPCR = nullptr;
  board_view::AnimatedPicture* RxGIFAnKubok = nullptr;
  board_view::AnimatedPicture* RxGIFAnLarezR = nullptr;
  PictureBox* ImWT = nullptr;
  PictureBox* ImChat = nullptr;
  PictureBox* ImAndroid = nullptr;
  PictureBox* ImStat = nullptr;
  PictureBox* ImTour = nullptr;
  PictureBox* ImHelp = nullptr;
  PictureBox* ImAc = nullptr;
  PictureBox* ImGP = nullptr;
  PictureBox* ImCapt = nullptr;

  // Game screen.
  PictureBox* Image1 = nullptr;
  PictureBox* ImageStat = nullptr;
  PictureBox* ImageFr = nullptr;
  QWidget* Panel1 = nullptr;
  PictureBox* ImagePan = nullptr;
  board_view::AnimatedPicture* RxGIFAn1 = nullptr;
  board_view::AnimatedPicture* RxGIFAn2 = nullptr;
  board_view::AnimatedPicture* RxGIFAn3 = nullptr;
  board_view::AnimatedPicture* RxGIFAnHand = nullptr;
  std::array<board_view::StyledButton*, 6> CButtons{};  // CButton1 .. CButton6
  board_view::StyledButton* CButtonNo = nullptr;
  board_view::TNuvLabel* NuvLabelName = nullptr;
  board_view::TNuvLabel* NuvLabelScore = nullptr;
  board_view::TNuvLabel* NuvLabelTime = nullptr;
  board_view::TNuvLabel* NuvLabelSco1 = nullptr;
  board_view::TNuvLabel* NuvLabelSco2 = nullptr;
  board_view::TNuvLabel* NuvLabelMes = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QListWidget* Memo2 = nullptr;
  QLineEdit* Edit1 = nullptr;
  board_view::BalloonHint* Hint = nullptr;

  friend class ClientArea;
  friend struct SceneTables;
  class Figures;

  std::optional<rules::Move> m_hintLeg;
  // The menu entries and review keys of the extras (extras_window.cpp).
  void CreateExtrasMenu();
  void CreateReviewPanel();
  void ApplyExtrasLanguage();
  void UpdateExtrasMenu();
  void DrawHintMarks(QImage& board) const;

  void CreateMenu();
  void CreateControls();
  void CreateMenuScene();
  void CreateGameScreen();
  void ClientPainted();
  void ClientPressed();
  void ShowOutboxLine();
  void ShowClubLine(bool visible);
  void LoadPacksAndPictures();
  void HideGameScreen();
  void ApplyLayout();
  void LoadFigureAnimations();
  void FigureFrameChanged(board_view::AnimatedPicture* figure, int frame);
  void SetCommandButtonFonts();
  void CloseDown();
  QImage BackgroundPart(const QRect& area) const;

  ProgramState& m_state;
  ClubSession& m_club;
  GamePort* m_game = nullptr;
  std::optional<club::InviteLink> m_pendingLink;
  std::unique_ptr<dialogs::TFormOpt> m_formOpt;
  dialogs::TFormOpt::EndgamesSource m_endgames;
  std::unique_ptr<dialogs::TFormInfo> m_formInfo;

  ClientArea* m_client = nullptr;
  std::unique_ptr<board_view::SoundBoard> m_sounds;
  std::unique_ptr<board_view::SplashPainter> m_splash;
  std::unique_ptr<Figures> m_figures;
  board_view::BoardRenderer m_renderer;
  board_view::LeaderState m_leader;
  board_view::GameScreenLayout m_layout;

  QLabel* m_outboxLine = nullptr;
  QLabel* m_clubLine = nullptr;
  HelpWindow* m_help = nullptr;
  dialogs::TopTenList m_worldTopTenList = dialogs::TopTenList::Windows;
  bool m_started = false;
  bool m_startupFailed = false;
  bool m_closing = false;
  bool m_voiceLocked = false;

  Scene m_scene = Scene::Splash;
  // What the game screen shows, as the game last told it.
  struct Shown {
    bool networkGame = false;
    game::Side playerColour = game::Side::Player;
    game::Side turn = game::Side::None;
    rules::Board board = rules::Board::Start();
  } m_shown;
  // The piece being dragged, drawn over the whole client area.
  PictureBox* m_liftedPiece = nullptr;
  QPoint m_grabOffset;
  QImage m_menuBackground;
  QImage m_gameBackground;
  std::vector<QColor> m_chatColours;
};

}  // namespace quarnel::app
