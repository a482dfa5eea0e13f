// SPDX-License-Identifier: GPL-3.0-or-later
// The main window itself: its construction, the start-up steps in order
// (packs, pictures, the first paint), the timers, the language and colour
// scheme applied to every control, and closing down. The menu lives in
// main_menu.cpp, the room's club windows in room_club.cpp, the scenes in
// scenes.cpp and the game screen in game_screen.cpp.
#include "app/main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QLayout>
#include <QMenu>
#include <QTimer>

#include "app/client_area.h"
#include "app/club_session.h"
#include "app/help_window.h"
#include "app/program_paths.h"
#include "app/program_state.h"
#include "board_view/color_scheme.h"
#include "board_view/controls/animated_picture.h"
#include "board_view/controls/balloon_hint.h"
#include "board_view/controls/picture_box.h"
#include "board_view/controls/styled_button.h"
#include "board_view/fonts.h"
#include "board_view/nuv_label.h"
#include "board_view/sound_board.h"
#include "board_view/splash.h"
#include "club/account.h"
#include "club/outbox_sender.h"
#include "dialogs/form_about.h"
#include "dialogs/form_info.h"
#include "dialogs/form_link.h"
#include "dialogs/form_opt.h"
#include "dialogs/form_papa.h"
#include "dialogs/form_quest.h"
#include "dialogs/options_model.h"
#include "game/game_view.h"
#include "words/qt_words.h"
#include "words/words.h"

namespace quarnel::app {

namespace bv = board_view;

// The leader figures as the leader logic sees them: the red slot's figure
// is the left one.
class TForm1::Figures : public bv::LeaderFigurePair {
 public:
  explicit Figures(TForm1& form) : m_form(form) {}
  bool IsAnimating(bv::Slot figure) const override { return Of(figure)->IsAnimating(); }
  void Start(bv::Slot figure) override { Of(figure)->Start(); }

 private:
  bv::AnimatedPicture* Of(bv::Slot figure) const { return figure == bv::Slot::Red ? m_form.RxGIFAn1 : m_form.RxGIFAn2; }
  TForm1& m_form;
};

TForm1::TForm1(ProgramState& state, ClubSession& club, QWidget* parent)
    : QMainWindow(parent),
      m_state(state),
      m_club(club),
      m_sounds(std::make_unique<bv::SoundBoard>()),
      m_figures(std::make_unique<Figures>(*this)) {
  setObjectName("Form1");
  SetMessageWindow(
      [this](const QString& line1, const QString& line2) { dialogs::ShowMessageWindow(this, line1, line2); });
  // The account's messages and questions belong over this window.
  m_club.Account().SetPrompts({[this](int entry) { m_state.ShowMessage(Word(entry)); },
                               [this](int entry, int) {
                                 return dialogs::AskQuestion(this, entry == club::account_words::kNotWritten
                                                                       ? game::msg::RepeatResult
                                                                       : game::msg::RepeatConnect) == 1;
                               }});
  connect(&m_club, &ClubSession::AccountChanged, this, [this] { ShowAccountIcon(); });
  connect(&m_club, &ClubSession::OutboxChanged, this, [this] { ShowOutboxLine(); });
  connect(&m_club, &ClubSession::ClubChanged, this, [this] {
    if (m_clubLine) ShowClubLine(m_scene == Scene::Menu);
  });

  m_client = new ClientArea(this);
  m_client->setFixedSize(kClientWidth, kClientHeight);
  setCentralWidget(m_client);
  CreateMenu();
  CreateControls();
  // Not resizable: the window is exactly the menu bar over the client area.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
  setWindowTitle(Word(words::Entry::MenuGame));

  Timer1 = new QTimer(this);
  Timer1->setInterval(1000);
  connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
  Timer1->start();
  Timer2 = new QTimer(this);
  Timer2->setInterval(30);
  connect(Timer2, &QTimer::timeout, this, &TForm1::Timer2Timer);
  TimerPl1 = new QTimer(this);
  TimerPl1->setInterval(1000);
  connect(TimerPl1, &QTimer::timeout, this, &TForm1::TimerPl1Timer);
  TimerPl2 = new QTimer(this);
  TimerPl2->setInterval(1000);
  connect(TimerPl2, &QTimer::timeout, this, &TForm1::TimerPl2Timer);

  m_client->SetPainted([this] { ClientPainted(); });
  m_client->SetPressed([this] { ClientPressed(); });
}

// The account's messages and questions no longer have a window to go over.
TForm1::~TForm1() { m_club.Account().SetPrompts({}); }

void TForm1::UpdateLeaderFigures(int balance) {
  m_leader.Update(balance, game::SideNumber(m_shown.playerColour), *m_figures);
}

void TForm1::SetMessageWindow(MessageFn show) { m_state.SetMessageWindow(std::move(show)); }

void TForm1::CreateControls() {
  Hint = new bv::BalloonHint(this);
  CreateMenuScene();
  CreateGameScreen();
  CreateReviewPanel();
  ApplyExtrasLanguage();
  Hint->Watch(m_client);
}

// --- start-up ------------------------------------------------------------------

void TForm1::ClientPainted() {
  if (!m_started) QTimer::singleShot(0, this, [this] { FirstPaint(); });
}

void TForm1::ClientPressed() {
  if (m_scene == Scene::Splash) EndSplash();
}

void TForm1::LoadPacksAndPictures() {
  const bv::BoardRenderer::BoardLoad load =
      m_renderer.LoadBoardPictures(m_state.Settings().boardTheme, m_state.PackFolders());
  if (load.packMissing) {
    m_state.ShowMessage(Word(words::Entry::CantFind) + bv::BoardRenderer::kBoardPackFile);
    m_state.Settings().boardTheme = load.theme;
  }
  m_renderer.LoadPiecePictures(m_state.Settings().pieceSet);
  LoadMenuAnimations();
}

bool TForm1::FirstPaint() {
  if (m_started) return !m_startupFailed;
  m_started = true;

  // 1. Settings and the words of their language.
  const bool directoryDue = m_state.ReadSettingsFile();
  m_club.SettingsRead(directoryDue);
  words::ProgramWords().SetLanguage(m_state.Settings().language);
  m_sounds->SetSoundOn(m_state.Settings().sound);
  m_sounds->SetVoiceOn(m_state.Settings().voice);

  // 2. Words, scheme and the splash.
  ApplyLanguage();
  SetMenuState(Scene::Splash);
  LoadBackground();
  ApplyColorScheme();
  DrawSplash(true);
  Timer2->start();

  // 3. The pictures of the board, the pieces and the menu scene.
  LoadPacksAndPictures();

  // 4. Spoken squares are optional: without the pack the voice is off for
  // the whole run.
  if (!m_sounds->LoadSpeechPack(m_state.PackFolders())) {
    m_state.ShowMessage(Word(words::Entry::CantFind) + bv::SoundBoard::kSpeechPackFile);
    m_state.Settings().voice = false;
    m_sounds->SetVoiceOn(false);
    m_voiceLocked = true;
  }

  // 5. The club file and the network history, or no program. A fresh data
  // folder gets empty ones first.
  if (const QString problem = PrepareDataFolder(m_state.DataFolder()); !problem.isEmpty())
    qWarning("%s", qUtf8Printable(problem));
  if (!m_state.ReadHistoryLogs()) {
    m_startupFailed = true;
    emit startupFailed();
    close();
    return false;
  }

  // 6. The settings as they now stand; then the club: the results still
  // waiting for it, its start report and the stored login, in the
  // background.
  m_state.WriteSettingsFile();
  m_club.Start();
  if (m_pendingLink) {
    QTimer::singleShot(0, this, [this] {
      if (!m_pendingLink) return;
      const club::InviteLink link = *m_pendingLink;
      m_pendingLink.reset();
      OpenInviteLink(link);
    });
  }
  return true;
}

void TForm1::OpenInviteLink(const club::InviteLink& link) {
  if (!m_started || m_startupFailed) {
    m_pendingLink = link;
    return;
  }
  if (isMinimized()) showNormal();
  raise();
  activateWindow();
  if (m_scene == Scene::Splash) EndSplash();
  if (m_game) m_game->JoinByLink(link);
}

// --- closing -------------------------------------------------------------------

void TForm1::closeEvent(QCloseEvent* event) {
  // While the splash runs nothing is at stake; during a game the game may
  // ask the player and refuse.
  if (GameShown() && m_game && !m_startupFailed && !m_game->FormCloseQuery()) {
    event->ignore();
    return;
  }
  CloseDown();
  event->accept();
}

void TForm1::CloseDown() {
  if (m_closing) return;
  m_closing = true;
  m_club.Close();
  Timer2->stop();
  if (m_game) m_game->Closing();
  PutDownPiece();
  for (bv::AnimatedPicture* a : findChildren<bv::AnimatedPicture*>()) {
    a->Stop();
    a->Clear();
  }
  SetRain(false);
  m_state.WriteSettingsFile();
  m_sounds->UnloadSpeechPack();
  m_splash.reset();
}

// --- menu states, language, colours ----------------------------------------------

void TForm1::ApplyLanguage() {
  struct Caption {
    QAction* action;
    int entry;
  };
  const Caption captions[] = {{MGame->menuAction(), words::Entry::MenuGame},
                              {MGamePC1, words::Entry::MenuSingleGame},
                              {MGamePCT, words::Entry::MenuTournament},
                              {MGameNet1, words::Entry::MenuNetworkGame},
                              {MGameNetT, words::Entry::MenuNetworkTournament},
                              {MWon, words::Entry::MenuSurrender},
                              {MSave, words::Entry::MenuSave},
                              {MLoad, words::Entry::MenuLoad},
                              {MSaveH, words::Entry::MenuSaveHistory},
                              {MOptions, words::Entry::MenuSetup},
                              {MExitM, words::Entry::MenuExitToMenu},
                              {MExit, words::Entry::MenuExit},
                              {MClub->menuAction(), words::Entry::MenuClub},
                              {MChamp, words::Entry::MenuChampions},
                              {MNet, words::Entry::MenuNetworkHistory},
                              {MScore, words::Entry::Score},
                              {MHelp->menuAction(), words::Entry::MenuHelp},
                              {MHelpPage, words::Entry::MenuHelp},
                              {MAbout, words::Entry::MenuAbout},
                              {MPapa, words::Entry::Dedication}};
  for (const Caption& c : captions) c.action->setText(Word(c.entry));
  ApplyExtrasLanguage();
  MNih->setText(Word(GameShown() && m_shown.networkGame ? words::Entry::MenuOfferDraw : words::Entry::MenuAgreeDraw));

  const std::pair<bv::AnimatedPicture*, int> hints[] = {
      {RxGIFAnRose, words::Entry::MenuNetworkHistory}, {RxGIFAnExit, words::Entry::MenuExit},
      {RxGIFAnOptions, words::Entry::MenuSetup},       {RxGIFAnKubok, words::Entry::MenuChampions},
      {RxGIFAnPopR, words::Entry::MenuNetworkGame},    {RxGIFAnPopB, words::Entry::MenuNetworkTournament},
      {RxGIFAnPCL, words::Entry::MenuSingleGame},      {RxGIFAnPCR, words::Entry::MenuTournament},
      {RxGIFAnLarezR, words::Entry::MenuAbout}};
  for (const auto& [picture, entry] : hints) picture->setToolTip(Word(entry));

  setWindowTitle(Word(words::Entry::GameTitle));
  if (ImCapt->isVisible()) ShowTitlePicture();
  if (m_scene == Scene::Menu) ShowLinkIcons(true);
  if (m_outboxLine) ShowOutboxLine();

  const int buttonEntries[] = {words::Entry::Score,    words::Entry::MenuSurrender, words::Entry::MenuDrawnGame,
                               words::Entry::MenuSave, words::Entry::MenuSetup,     words::Entry::ToMenu};
  for (std::size_t i = 0; i < CButtons.size(); ++i) CButtons[i]->setText(Word(buttonEntries[i]));
  SetCommandButtonFonts();
}

// German captions are long: the buttons get smaller fonts in German. The
// buttons, the hint window and the message label write in the language's
// character set, so a caption mixing Latin and Cyrillic is drawn in one font.
void TForm1::SetCommandButtonFonts() {
  const int language = words::ProgramWords().Language();
  const bool german = language == words::LanguageGerman;
  const int charset = dialogs::FontCharset(language);
  const QFont normal = bv::FontBySize(bv::FontFace::Comic, german ? 10 : 12, false, false, charset);
  const QFont hot = bv::FontBySize(bv::FontFace::Comic, german ? 10 : 14, false, false, charset);
  for (bv::StyledButton* b : CButtons) b->SetFonts(normal, hot);
  CButtonNo->SetFonts(normal, hot);
  Hint->SetCharset(charset);
  NuvLabelMes->SetLabelFont(bv::FontBySize(bv::FontFace::Comic, 14, false, false, charset));
}

void TForm1::ApplyColorScheme() {
  bv::SetActiveColorScheme(m_state.Settings().colourTheme);
  const bv::ColorScheme& scheme = bv::ActiveColorScheme();
  Hint->ApplyScheme(scheme);
  for (bv::StyledButton* b : CButtons) b->ApplyScheme(scheme);
  CButtonNo->ApplyScheme(scheme);
  NuvLabelName->SetFontColor(bv::ToQColor(scheme.labelText));
  NuvLabelScore->SetFontColor(bv::ToQColor(scheme.labelText));
}

// --- commands ------------------------------------------------------------------

void TForm1::MGamePC1Click() {
  if (m_game) m_game->StartGame(GamePort::GameKind::SingleComputer);
}

void TForm1::MGameNet1Click() {
  if (m_game) m_game->StartGame(GamePort::GameKind::SingleNetwork);
}

void TForm1::CButton5Click() { OpenOptions(true); }

void TForm1::Timer1Timer() {
  if (m_game) m_game->OpponentTick();
}

void TForm1::Timer2Timer() { DrawSplash(false); }

void TForm1::TimerPl1Timer() {
  if (m_game) m_game->OpponentClockTick();
}

void TForm1::TimerPl2Timer() {
  if (m_game) m_game->PlayerClockTick();
}

QImage TForm1::RenderClientArea() { return m_client->grab().toImage(); }

}  // namespace quarnel::app
