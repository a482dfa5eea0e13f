#include "app/main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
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
#include <QScopeGuard>
#include <QTimer>
#include <QUrl>

#include "app/client_area.h"
#include "app/form_chat.h"
#include "app/form_stat.h"
#include "app/help_window.h"
#include "app/picture_box.h"
#include "app/program_paths.h"
#include "board_view/color_scheme.h"
#include "board_view/controls/animated_picture.h"
#include "board_view/controls/balloon_hint.h"
#include "board_view/controls/styled_button.h"
#include "board_view/fonts.h"
#include "board_view/nuv_label.h"
#include "board_view/sound_board.h"
#include "board_view/splash.h"
#include "club/account.h"
#include "club/club_client.h"
#include "club/outbox_sender.h"
#include "dialogs/form_about.h"
#include "dialogs/form_acc1.h"
#include "dialogs/form_info.h"
#include "dialogs/form_link.h"
#include "dialogs/form_opt.h"
#include "dialogs/form_papa.h"
#include "dialogs/form_quest.h"
#include "dialogs/form_server_info.h"
#include "dialogs/form_server_read.h"
#include "dialogs/form_server_write.h"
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

TForm1::TForm1(QString dataFolder, QStringList packFolders, QWidget* parent)
    : QMainWindow(parent),
      m_programFolder(std::move(dataFolder)),
      m_packFolders(packFolders.isEmpty() ? QStringList{m_programFolder} : std::move(packFolders)),
      m_sounds(std::make_unique<bv::SoundBoard>()),
      m_figures(std::make_unique<Figures>(*this)) {
  setObjectName("Form1");
  m_showMessage = [this](const QString& line1, const QString& line2) {
    dialogs::ShowMessageWindow(this, line1, line2);
  };

  m_clubClient =
      std::make_unique<club::ClubClient>(club::BuiltInEndpoints(m_settings.RecordsService, m_settings.StatsService));
  m_account = std::make_unique<club::Account>(*m_clubClient, m_programFolder.toStdString());
  m_account->SetPrompts({[this](int entry) { m_showMessage(Word(entry), QString()); },
                         [this](int entry, int) {
                           return dialogs::AskQuestion(this, entry == club::account_words::kNotWritten
                                                                 ? game::msg::RepeatResult
                                                                 : game::msg::RepeatConnect) == 1;
                         }});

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

TForm1::~TForm1() = default;

void TForm1::UpdateLeaderFigures(int balance) {
  m_leader.Update(balance, game::SideNumber(m_shown.playerColour), *m_figures);
}

QString TForm1::DataFile(const char* name) const { return QDir(m_programFolder).filePath(name); }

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

void TForm1::ReadSettingsFile() {
  const files::SettingsReadResult read = files::ReadSettings(DataFile(kSettingsFile).toStdString());
  m_settings = read.settings;
  m_settingsRead = true;
  // The World Top Ten goes to the address the file keeps until the
  // directory names another.
  m_clubClient->endpoints().records = {m_settings.RecordsService, files::CipherKey::Addresses};
  if (read.directoryDue) FetchClubDirectory();
}

// Asks the club's service directory once for every address it may name;
// the answer comes later, so the window starts at once even when the club
// is out of reach. A failed fetch changes nothing.
void TForm1::FetchClubDirectory() {
  m_directoryPending = true;
  m_clubClient->FetchDirectory([this](std::optional<std::string> text) {
    m_directoryPending = false;
    if (m_closing) return;
    // The account service's address is settled now.
    const auto loginAfterwards = qScopeGuard([this] {
      if (m_autoLoginDue) AutoLogin();
    });
    m_clubDirectory = club::ApplyDirectory(m_clubClient->endpoints(), text);
    bool changed = false;
    if (m_clubDirectory.storedRecords && *m_clubDirectory.storedRecords != m_settings.RecordsService) {
      m_settings.RecordsService = *m_clubDirectory.storedRecords;
      changed = true;
    }
    if (m_clubDirectory.storedStats && *m_clubDirectory.storedStats != m_settings.StatsService) {
      m_settings.StatsService = *m_clubDirectory.storedStats;
      changed = true;
    }
    if (changed) WriteSettingsFile();
    if (m_startReportDue) SendStartReport();
    if (m_outbox) m_outbox->SendWaiting();
  });
}

void TForm1::ReportStartUp() {
  if (files::StatisticsMarker(m_club) == "zur") return;
  m_startReportDue = true;
  // Sent once the window is up; the directory's answer sends it otherwise.
  if (!m_directoryPending)
    QTimer::singleShot(0, this, [this] {
      if (!m_closing && m_startReportDue && !m_directoryPending) SendStartReport();
    });
}

// A unique start counts as reported only once the service has acknowledged
// it; a failed report leaves the flag for the next start to try again.
// A unique start counts as reported only once the service has acknowledged
// it; a failed report leaves the flag for the next start to try again (so
// it needs no place in the outbox).
void TForm1::SendStartReport() {
  m_startReportDue = false;
  const bool unique = !m_settings.startReported;
  m_clubClient->ReportStart(files::GameCode, 1, unique ? 1 : 0, [this, unique](bool acknowledged) {
    if (m_closing || !acknowledged || !unique) return;
    m_settings.startReported = true;
    WriteSettingsFile();
  });
}

void TForm1::ReportGameStatistics(const std::array<int, 12>& counters) {
  std::string kept;
  club::SendResult(*m_clubClient, m_outbox.get(), club::OutboxKind::GameStats,
                   club::ReportGameStatsRequest(files::GameCode, counters), kept, {});
}

// The outbox of results lives in the data folder; what it could not read
// stays beside it and the player hears where.
void TForm1::OpenOutbox() {
  m_outbox = std::make_unique<club::Outbox>(*m_clubClient, DataFile(club::kOutboxFileName).toStdString());
  m_account->SetOutbox(m_outbox.get());
  connect(m_outbox.get(), &club::Outbox::WaitingChanged, this, [this] { ShowOutboxLine(); });
  if (m_outbox->DamagedLines() > 0)
    m_showMessage(Word(words::Entry::ResultsWaitingDamaged),
                  QDir::toNativeSeparators(QString::fromStdString(m_outbox->Path() + ".damaged")));
  ShowOutboxLine();
  if (!m_directoryPending) m_outbox->SendWaiting();
}

void TForm1::ShowOutboxLine() {
  if (!m_outboxLine) {
    m_outboxLine = new QLabel(m_client);
    m_outboxLine->setObjectName("LabelOutbox");
    m_outboxLine->setGeometry(8, kClientHeight - 20, 420, 18);
    m_outboxLine->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  const int waiting = m_outbox ? m_outbox->WaitingGameResults() : 0;
  m_outboxLine->setText(Word(words::Entry::ResultsWaiting) + QStringLiteral(" %1").arg(waiting));
  m_outboxLine->setVisible(waiting > 0);
  if (waiting > 0) m_outboxLine->raise();
}

bool TForm1::WriteSettingsFile() {
  if (!m_settingsRead) return true;  // never replace a file that was not read
  if (files::WriteSettings(DataFile(kSettingsFile).toStdString(), m_settings)) {
    m_showMessage(Word(words::Entry::CantFind) + kSettingsFile, QString());
    return false;
  }
  return true;
}

// Both logs must be present and intact; the program refuses to run on a
// club file changed by hand rather than lose or corrupt it.
bool TForm1::CheckHistoryLogs() {
  const auto refuse = [this](const char* file) {
    m_showMessage(Word(words::Entry::FileIncorrectOrAbsent) + QDir::toNativeSeparators(DataFile(file)), QString());
    return false;
  };
  const std::string clubPath = DataFile(kClubFile).toStdString();
  const std::string netPath = DataFile(kNetFile).toStdString();
  if (files::CheckLog(clubPath, files::LogKind::Club) != files::LogCheck::Valid) return refuse(kClubFile);
  if (files::CheckLog(netPath, files::LogKind::Net) != files::LogCheck::Valid) return refuse(kNetFile);
  auto club = files::ReadClubLog(clubPath);
  if (!club) return refuse(kClubFile);
  auto net = files::ReadNetLog(netPath);
  if (!net) return refuse(kNetFile);
  m_club = std::move(*club);
  m_netLog = std::move(*net);
  return true;
}

void TForm1::LoadPacksAndPictures() {
  const bv::BoardRenderer::BoardLoad load = m_renderer.LoadBoardPictures(m_settings.boardTheme, m_packFolders);
  if (load.packMissing) {
    m_showMessage(Word(words::Entry::CantFind) + bv::BoardRenderer::kBoardPackFile, QString());
    m_settings.boardTheme = load.theme;
  }
  m_renderer.LoadPiecePictures(m_settings.pieceSet);
  LoadMenuAnimations();
}

bool TForm1::FirstPaint() {
  if (m_started) return !m_startupFailed;
  m_started = true;

  // 1. Settings and the words of their language.
  ReadSettingsFile();
  words::ProgramWords().SetLanguage(m_settings.language);
  m_sounds->SetSoundOn(m_settings.sound);
  m_sounds->SetVoiceOn(m_settings.voice);

  // 2. Words, scheme and the splash.
  ApplyLanguage();
  SetMenuState(0);
  LoadBackground();
  ApplyColorScheme();
  DrawSplash(true);
  Timer2->start();

  // 3. The pictures of the board, the pieces and the menu scene.
  LoadPacksAndPictures();

  // 4. Spoken squares are optional: without the pack the voice is off for
  // the whole run.
  if (!m_sounds->LoadSpeechPack(m_packFolders)) {
    m_showMessage(Word(words::Entry::CantFind) + bv::SoundBoard::kSpeechPackFile, QString());
    m_settings.voice = false;
    m_sounds->SetVoiceOn(false);
    m_voiceLocked = true;
  }

  // 5. The club file and the network history, or no program. A fresh data
  // folder gets empty ones first.
  if (const QString problem = PrepareDataFolder(m_programFolder); !problem.isEmpty())
    qWarning("%s", qUtf8Printable(problem));
  if (!CheckHistoryLogs()) {
    m_startupFailed = true;
    emit startupFailed();
    close();
    return false;
  }

  // 6. The settings as they now stand, the results still waiting for the
  // club, and the club's start report.
  WriteSettingsFile();
  OpenOutbox();
  ReportStartUp();
  // 7. The stored club login, in the background.
  m_autoLoginDue = true;
  if (!m_directoryPending) AutoLogin();
  return true;
}

void TForm1::AutoLogin() {
  m_autoLoginDue = false;
  m_account->AutoLogin([this](bool) {
    if (!m_closing) ShowAccountIcon();
  });
}

void TForm1::OpenAccountWindow(bool fromMembers) {
  {
    dialogs::TFAcc1 window(*m_account, fromMembers, this);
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
  Timer2->stop();
  if (m_game) m_game->Closing();
  PutDownPiece();
  for (bv::AnimatedPicture* a : findChildren<bv::AnimatedPicture*>()) {
    a->Stop();
    a->Clear();
  }
  SetRain(false);
  WriteSettingsFile();
  m_sounds->UnloadSpeechPack();
  m_splash.reset();
}

// --- menu states, language, colours ----------------------------------------------

void TForm1::SetMenuState(int state) {
  const auto enable = [](std::initializer_list<QAction*> actions, bool on) {
    for (QAction* a : actions) a->setEnabled(on);
  };
  if (state == 0) {
    enable({MGame->menuAction(), MClub->menuAction(), MHelp->menuAction()}, false);
    return;
  }
  enable({MGame->menuAction(), MClub->menuAction(), MHelp->menuAction(), MOptions, MExit, MChamp, MNet, MAbout}, true);
  if (state == 1) {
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
  bv::SetActiveColorScheme(m_settings.colourTheme);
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
  if (!m_formOpt) m_formOpt = std::make_unique<dialogs::TFormOpt>(m_settings, *this, this);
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
    m_formInfo->SetClub(&m_club);
    m_formInfo->SetNetLogPath(DataFile(kNetFile).toStdString());
    m_formInfo->SetNetLog(m_netLog);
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
  const QString page = FindHelpPage(m_packFolders, language);
  if (page.isEmpty()) {
    m_showMessage(Word(words::Entry::CantFind) + "help/" + HelpPageName(language), QString());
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
  m_showMessage("\"" + Word(words::Entry::MenuGame) + "\" " + Word(words::Entry::ApkUnavailable), QString());
}

void TForm1::ImChatClick() {
  if (!m_clubDirectory.chatOn) {
    m_showMessage(Word(words::Entry::ChatUnavailable), QString());
    return;
  }
  // A passport still at its defaults takes the logged-in member's identity.
  if (const auto identity = ClubIdentity(); identity && dialogs::PrefillPassport(m_settings, *identity))
    WriteSettingsFile();
  TFormChat chat(*m_clubClient, m_settings, this);
  chat.SetMessageWindow([this](const QString& line) { m_showMessage(line, QString()); });
  // The passport the chat posts under is the World Top Ten's, kept in the settings.
  chat.SetPassportOpener([this, &chat] {
    dialogs::TFormServerInfo passport(m_settings, &chat);
    passport.exec();
    WriteSettingsFile();
  });
  chat.CentreOn(this);
  // Taller than the main window: its title bar must stay on the screen.
  chat.KeepOnScreen();
  chat.exec();
}

void TForm1::ImStatClick() {
  TFStat stat(
      *m_clubClient, m_settings, [this] { WriteSettingsFile(); }, this);
  stat.CentreOn(this);
  stat.exec();
}

void TForm1::ImWTClick() {
  if (!m_clubDirectory.worldTopTenOn) {
    m_showMessage(Word(kWorldTopTenOffEntry), QString());
    return;
  }
  dialogs::TFormServerRead lists(Club(), m_settings, m_worldTopTenList, this);
  // The club members list follows the logged-in account unless told otherwise.
  lists.SetAccountSource([this] { return ClubIdentity(); });
  lists.SetPassportChanged([this] { WriteSettingsFile(); });
  lists.exec();
  m_worldTopTenList = lists.List();
}

std::optional<dialogs::ClubAccountView> TForm1::ClubIdentity() const {
  if (m_clubAccount) return m_clubAccount();
  if (!m_account->LoggedIn()) return std::nullopt;
  const club::TNuvUser& user = m_account->User();
  return dialogs::ClubAccountView{user.Nick, user.City, user.Country2, user.Sex};
}

void TForm1::OpenWorldTopTenSending(int cycleScore) {
  if (!m_clubDirectory.worldTopTenOn) return;
  dialogs::TFormServerWrite sending(Club(), m_settings, cycleScore, this);
  sending.SetPassportChanged([this] { WriteSettingsFile(); });
  sending.exec();
}

void TForm1::ImGPClick() {
  m_showMessage("\"" + Word(words::Entry::MenuGame) + "\"" + Word(words::Entry::OnSeparator) +
                    Word(words::Entry::GooglePlayUnavailable),
                QString());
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
