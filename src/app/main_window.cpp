// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTimer>
#include <QUrl>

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
#include "dialogs/form_acc1.h"
#include "dialogs/form_chat.h"
#include "dialogs/form_info.h"
#include "dialogs/form_link.h"
#include "dialogs/form_opt.h"
#include "dialogs/form_papa.h"
#include "dialogs/form_quest.h"
#include "dialogs/form_server_info.h"
#include "dialogs/form_server_read.h"
#include "dialogs/form_server_write.h"
#include "dialogs/form_stat.h"
#include "game/game_view.h"
#include "words/qt_words.h"
#include "words/words.h"

namespace quarnel::app {

namespace bv = board_view;

namespace {

constexpr int kWorldTopTenOffEntry =
    words::Entry::WorldTopTenUnavailable;  // "World Top Ten Tournament is temporarily unavailable!"

}  // namespace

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
  connect(&m_club, &ClubSession::accountChanged, this, [this] { ShowAccountIcon(); });
  connect(&m_club, &ClubSession::outboxChanged, this, [this] { ShowOutboxLine(); });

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

void TForm1::CreateMenu() {
  const auto item = [this](QMenu* menu, QAction*& action, const char* name, void (TForm1::*handler)(),
                           QKeySequence shortcut = {}) {
    action = menu->addAction(QString::fromLatin1(name));
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(shortcut);
    connect(action, &QAction::triggered, this, handler);
  };
  MGame = menuBar()->addMenu("MGame");
  MGame->setObjectName("MGame");
  item(MGame, MGamePC1, "MGamePC1", &TForm1::MGamePC1Click, QKeySequence::New);
  item(MGame, MGamePCT, "MGamePCT", &TForm1::MGamePCTClick);
  item(MGame, MGameNet1, "MGameNet1", &TForm1::MGameNet1Click);
  item(MGame, MGameNetT, "MGameNetT", &TForm1::MGameNetTClick);
  MGame->addSeparator();
  item(MGame, MWon, "MWon", &TForm1::MWonClick);
  item(MGame, MNih, "MNih", &TForm1::MNihClick);
  MGame->addSeparator();
  item(MGame, MSave, "MSave", &TForm1::MSaveClick, QKeySequence::Save);
  item(MGame, MLoad, "MLoad", &TForm1::MLoadClick, QKeySequence::Open);
  item(MGame, MSaveH, "MSaveH", &TForm1::MSaveHClick);
  MGame->addSeparator();
  item(MGame, MOptions, "MOptions", &TForm1::MOptionsClick);
  MGame->addSeparator();
  item(MGame, MExitM, "MExitM", &TForm1::MExitMClick);
  // Some desktops have no standard key for quitting; Ctrl+Q is the usual one.
  const QList<QKeySequence> quit = QKeySequence::keyBindings(QKeySequence::Quit);
  item(MGame, MExit, "MExit", &TForm1::MExitClick, quit.isEmpty() ? QKeySequence(Qt::CTRL | Qt::Key_Q) : quit.first());

  MClub = menuBar()->addMenu("MClub");
  MClub->setObjectName("MClub");
  item(MClub, MChamp, "MChamp", &TForm1::MChampClick);
  item(MClub, MNet, "MNet", &TForm1::MNetClick);
  item(MClub, MScore, "MScore", &TForm1::MScoreClick);

  MHelp = menuBar()->addMenu("MHelp");
  MHelp->setObjectName("MHelp");
  item(MHelp, MHelpPage, "MHelpPage", &TForm1::MHelpPageClick, QKeySequence::HelpContents);
  item(MHelp, MAbout, "MAbout", &TForm1::MAboutClick);
  item(MHelp, MPapa, "MPapa", &TForm1::MPapaClick);
  CreateExtrasMenu();
}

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

void TForm1::ShowOutboxLine() {
  if (!m_outboxLine) {
    m_outboxLine = new QLabel(m_client);
    m_outboxLine->setObjectName("LabelOutbox");
    m_outboxLine->setGeometry(8, kClientHeight - 20, 420, 18);
    m_outboxLine->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  const club::Outbox* outbox = m_club.Outbox();
  const int waiting = outbox ? outbox->WaitingGameResults() : 0;
  m_outboxLine->setText(Word(words::Entry::ResultsWaiting) + QStringLiteral(" %1").arg(waiting));
  m_outboxLine->setVisible(waiting > 0);
  if (waiting > 0) m_outboxLine->raise();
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
  return true;
}

void TForm1::OpenAccountWindow(bool fromMembers) {
  {
    dialogs::TFAcc1 window(m_club.Account(), fromMembers, this);
    window.Open();
  }
  ShowAccountIcon();
}

void TForm1::ShowAccountIcon() {
  if (m_scene == Scene::Menu) ShowLinkIcons(true);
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

void TForm1::SetMenuState(Scene scene) {
  const auto enable = [](std::initializer_list<QAction*> actions, bool on) {
    for (QAction* a : actions) a->setEnabled(on);
  };
  if (scene == Scene::Splash) {
    enable({MGame->menuAction(), MClub->menuAction(), MHelp->menuAction()}, false);
    return;
  }
  enable({MGame->menuAction(), MClub->menuAction(), MHelp->menuAction(), MOptions, MExit, MChamp, MNet, MAbout}, true);
  if (scene == Scene::Menu) {
    // No game: only the game-start commands.
    ShowCommands(game::Commands{});
    MSaveH->setEnabled(false);
    return;
  }
  // The game's own commands come from the game (ShowCommands).
  MSaveH->setEnabled(true);
  MNih->setText(Word(m_shown.networkGame ? words::Entry::MenuOfferDraw : words::Entry::MenuAgreeDraw));
}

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

void TForm1::MGamePCTClick() {
  if (m_game) m_game->StartGame(GamePort::GameKind::TournamentComputer);
}

void TForm1::MGameNet1Click() {
  if (m_game) m_game->StartGame(GamePort::GameKind::SingleNetwork);
}

void TForm1::MGameNetTClick() {
  if (m_game) m_game->StartGame(GamePort::GameKind::TournamentNetwork);
}

void TForm1::MWonClick() {
  if (m_game) m_game->Surrender();
}

void TForm1::MNihClick() {
  if (m_game) m_game->Draw();
}

void TForm1::MSaveClick() {
  if (m_game) m_game->SaveGame();
}

void TForm1::MLoadClick() {
  if (m_game) m_game->LoadGame();
}

void TForm1::MSaveHClick() {
  if (m_game) m_game->SaveMoveList();
}

void TForm1::MOptionsClick() { OpenOptions(GameShown()); }
void TForm1::RxGIFAnOptionsClick() { OpenOptions(false); }
void TForm1::CButton5Click() { OpenOptions(true); }

void TForm1::OpenOptions(bool gameShown) {
  if (!m_formOpt) m_formOpt = std::make_unique<dialogs::TFormOpt>(m_state.Settings(), *this, this);
  const int theme = m_renderer.Theme();
  m_formOpt->Execute({gameShown, m_scene == Scene::Menu, !m_voiceLocked});
  // A new board is laid out once the dialog has closed.
  if (m_renderer.Theme() != theme) RelayoutGameScreen();
}

void TForm1::FirstCourseChanged(int) {
  if (m_game) m_game->SettingsChanged();
}

void TForm1::LevelChanged(int) {
  if (m_game) m_game->SettingsChanged();
}

void TForm1::SoundChanged(bool on) {
  m_sounds->SetSoundOn(on);
  if (m_game) m_game->SettingsChanged();
}

void TForm1::VoiceChanged(bool on) {
  m_sounds->SetVoiceOn(on && !m_voiceLocked);
  if (m_game) m_game->SettingsChanged();
}

void TForm1::ColourSchemeChanged(int scheme) {
  ChangeColourScheme(scheme);
  if (m_scene == Scene::Game) LayoutGameScreen();
}

void TForm1::RainChanged(bool playing) { SetRain(playing); }

void TForm1::ShowTimeChanged(bool on) {
  if (m_scene != Scene::Game) return;
  NuvLabelTime->setVisible(on && !m_shown.networkGame);
  if (!on) ProgressBar1->hide();
}

void TForm1::BoardThemeChanged(int theme) { LoadBoardTheme(theme); }

void TForm1::PieceSetChanged(int set) { ChangePieceSet(set); }

void TForm1::LanguageChanged(int) { ApplyLanguage(); }
dialogs::TFormInfo& TForm1::InfoWindow() {
  if (!m_formInfo) {
    m_formInfo = std::make_unique<dialogs::TFormInfo>(this);
    m_formInfo->SetClub(&m_state.ClubLog());
    m_formInfo->SetNetLogPath(m_state.DataFile(ProgramState::kNetFile).toStdString());
    m_formInfo->SetNetLog(m_state.NetLog());
  }
  return *m_formInfo;
}

void TForm1::MChampClick() { InfoWindow().ShowPage(dialogs::InfoPage::Champions); }

void TForm1::MNetClick() { InfoWindow().ShowPage(dialogs::InfoPage::NetworkGames); }

void TForm1::MScoreClick() {
  InfoWindow().ShowPage(dialogs::InfoPage::ScoreSheet, m_game ? m_game->CurrentGameMode() : 0);
}

void TForm1::MAboutClick() {
  dialogs::TFormAbout about(this);
  about.SetSoundBoard(m_sounds.get());
  about.exec();
}

void TForm1::ImHelpClick() {
  const int language = words::ProgramWords().Language();
  const QString page = FindHelpPage(m_state.PackFolders(), language);
  if (page.isEmpty()) {
    m_state.ShowMessage(Word(words::Entry::CantFind) + "help/" + HelpPageName(language));
    return;
  }
  if (!m_help) m_help = new HelpWindow(this);
  m_help->ShowPage(page);
}

void TForm1::MPapaClick() { dialogs::ShowDedication(this); }

void TForm1::MExitMClick() { ReturnToMenu(); }

void TForm1::MExitClick() { close(); }

// No download address of the Android edition is known to this copy.
void TForm1::ImAndroidClick() {
  m_state.ShowMessage("\"" + Word(words::Entry::MenuGame) + "\" " + Word(words::Entry::ApkUnavailable));
}

void TForm1::ImChatClick() {
  if (!m_club.Directory().chatOn) {
    m_state.ShowMessage(Word(words::Entry::ChatUnavailable));
    return;
  }
  // A passport still at its defaults takes the logged-in member's identity.
  files::Settings& settings = m_state.Settings();
  if (const auto identity = m_club.ClubIdentity(); identity && dialogs::PrefillPassport(settings, *identity))
    m_state.WriteSettingsFile();
  dialogs::TFormChat chat(m_club.Client(), settings, this);
  chat.SetMessageWindow([this](const QString& line) { m_state.ShowMessage(line); });
  // The passport the chat posts under is the World Top Ten's, kept in the settings.
  chat.SetPassportOpener([this, &chat] {
    dialogs::TFormServerInfo passport(m_state.Settings(), &chat);
    passport.exec();
    m_state.WriteSettingsFile();
  });
  chat.CentreOn(this);
  // Taller than the main window: its title bar must stay on the screen.
  chat.KeepOnScreen();
  chat.exec();
}

void TForm1::ImStatClick() {
  dialogs::TFStat stat(
      m_club.Client(), m_state.Settings(), [this] { m_state.WriteSettingsFile(); }, this);
  stat.CentreOn(this);
  stat.exec();
}

void TForm1::ImWTClick() {
  if (!m_club.Directory().worldTopTenOn) {
    m_state.ShowMessage(Word(kWorldTopTenOffEntry));
    return;
  }
  dialogs::TFormServerRead lists(m_club.Client(), m_state.Settings(), m_worldTopTenList, this);
  // The club members list follows the logged-in account unless told otherwise.
  lists.SetAccountSource([this] { return m_club.ClubIdentity(); });
  lists.SetPassportChanged([this] { m_state.WriteSettingsFile(); });
  lists.exec();
  m_worldTopTenList = lists.List();
}

void TForm1::OpenWorldTopTenSending(int cycleScore) {
  if (!m_club.Directory().worldTopTenOn) return;
  dialogs::TFormServerWrite sending(m_club.Client(), m_state.Settings(), cycleScore, this);
  sending.SetPassportChanged([this] { m_state.WriteSettingsFile(); });
  sending.exec();
}

void TForm1::ImGPClick() {
  m_state.ShowMessage("\"" + Word(words::Entry::MenuGame) + "\"" + Word(words::Entry::OnSeparator) +
                      Word(words::Entry::GooglePlayUnavailable));
}

// The world tournament has its own service: the World Top Ten's switch
// does not close it.
void TForm1::ImTourClick() {
  if (m_game) m_game->StartWorldTournament();
}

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
