// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's menu: its items and shortcuts, which of them each scene
// leaves on, and what each item and each option the options dialog changes
// does.
#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>

#include "app/club_session.h"
#include "app/help_window.h"
#include "app/main_window.h"
#include "app/program_paths.h"
#include "app/program_state.h"
#include "board_view/color_scheme.h"
#include "board_view/controls/animated_picture.h"
#include "board_view/controls/picture_box.h"
#include "board_view/nuv_label.h"
#include "board_view/sound_board.h"
#include "board_view/splash.h"
#include "dialogs/form_about.h"
#include "dialogs/form_info.h"
#include "dialogs/form_opt.h"
#include "dialogs/form_papa.h"
#include "game/game_view.h"
#include "words/qt_words.h"
#include "words/words.h"

namespace quarnel::app {

// Runs in the constructor before CreateControls. Each item first shows its own name as text;
// ApplyLanguage puts the real captions in and uses the actions unchecked, so every item it lists
// must exist by then.
void TForm1::CreateMenu() {
  // Takes the member pointer by reference, so the new action lands in the window's own field. The
  // object name stays the same when a later language change replaces the text.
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

// Splash switches off the three top menus and leaves their items as they were. The other scenes
// switch them on again before they settle the items.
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
    // Set here as well as in the game branch, because a move list can only be saved from a game.
    MSaveH->setEnabled(false);
    return;
  }
  // The game's own commands come from the game (ShowCommands).
  MSaveH->setEnabled(true);
  // ApplyLanguage makes the same choice of caption when the language changes, so the two places
  // must agree.
  MNih->setText(Word(m_shown.networkGame ? words::Entry::MenuOfferDraw : words::Entry::MenuAgreeDraw));
}

// Like the other game commands, does nothing until SetGame has supplied a game.
void TForm1::MGamePCTClick() {
  if (m_game) m_game->StartGame(GamePort::GameKind::TournamentComputer);
}

void TForm1::MGameNetTClick() {
  if (m_game) m_game->StartGame(GamePort::GameKind::TournamentNetwork);
}

void TForm1::MWonClick() {
  if (m_game) m_game->Surrender();
}

// Both captions of the item, offering and agreeing to a draw, lead to this one call.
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

// The source is kept because the dialog is made only when first opened; OpenOptions hands it over
// then. A dialog that already exists gets it at once.
void TForm1::SetEndgamesSource(dialogs::TFormOpt::EndgamesSource source) {
  m_endgames = std::move(source);
  if (m_formOpt) m_formOpt->SetEndgamesSource(m_endgames);
}

// The dialog is built on the first call and reused afterwards, so its sources are connected only
// once.
void TForm1::OpenOptions(bool gameShown) {
  if (!m_formOpt) {
    m_formOpt = std::make_unique<dialogs::TFormOpt>(m_state.Settings(), *this, this);
    if (m_endgames) m_formOpt->SetEndgamesSource(m_endgames);
    m_formOpt->SetClubChoice(
        {[this] { return m_club.ChosenClub(); },
         [this](const std::optional<club::ClubAddress>& address) { return m_club.ChooseClub(address); }});
  }
  // Remembered before the dialog runs, since BoardThemeChanged can load another board meanwhile.
  // Comparing afterwards means that going from theme 1 to 2 and back to 1 costs no new layout.
  const int theme = m_renderer.Theme();
  // The last value is false when start-up found no speech pack.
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

// The lock wins over the option: with the speech pack missing, even on = true reaches the sound
// board as false.
void TForm1::VoiceChanged(bool on) {
  m_sounds->SetVoiceOn(on && !m_voiceLocked);
  if (m_game) m_game->SettingsChanged();
}

void TForm1::ColourSchemeChanged(int scheme) {
  ChangeColourScheme(scheme);
  if (m_scene == Scene::Game) LayoutGameScreen();
}

void TForm1::RainChanged(bool playing) { SetRain(playing); }

// Outside the game scene there is nothing to update. In a network game the time label stays hidden
// even when the option is on. Switching off also hides the progress bar, but switching on does not
// bring it back here.
void TForm1::ShowTimeChanged(bool on) {
  if (m_scene != Scene::Game) return;
  NuvLabelTime->setVisible(on && !m_shown.networkGame);
  if (!on) ProgressBar1->hide();
}

void TForm1::BoardThemeChanged(int theme) { LoadBoardTheme(theme); }

void TForm1::PieceSetChanged(int set) { ChangePieceSet(set); }

// The new number is ignored: ApplyLanguage takes its words from ProgramWords, which must already
// be in the new language.
void TForm1::LanguageChanged(int) { ApplyLanguage(); }

// Built on first use and shared by the three club pages. It keeps a pointer to the club log in the
// program state, so that state must outlive this window.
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

// Without a game the score sheet opens with mode 0.
void TForm1::MScoreClick() {
  InfoWindow().ShowPage(dialogs::InfoPage::ScoreSheet, m_game ? m_game->CurrentGameMode() : 0);
}

// The dialog lives only for this call; exec blocks until it closes, so the borrowed sound board
// outlasts it.
void TForm1::MAboutClick() {
  dialogs::TFormAbout about(this);
  about.SetSoundBoard(m_sounds.get());
  about.exec();
}

// The page is looked up on each click, so a changed language takes effect the next time. If none
// is found, the message names the expected file and a help window already open is left alone.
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

// Goes through closeEvent, where a game in progress can refuse, so the window may still be open
// afterwards.
void TForm1::MExitClick() { close(); }

}  // namespace quarnel::app
