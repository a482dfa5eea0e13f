// SPDX-License-Identifier: GPL-3.0-or-later
// The program as a desktop application: its command line, the data folder
// made on a first start and read back on the next, two data folders kept
// apart, the help page opened in the program's own window by the help icon,
// F1 and the menu in the language of the program, and the standard shortcuts
// of the menu commands.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeySequence>
#include <QMenu>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "app/command_line.h"
#include "app/help_window.h"
#include "app/main_window.h"
#include "app/program_paths.h"
#include "app_fixture.h"
#include "board_view/asset_store.h"
#include "board_view/controls/picture_box.h"
#include "files/history_logs.h"
#include "files/settings.h"
#include "temp_dir.h"
#include "url_recorder.h"

namespace {

using quarnel::app::CommandLine;
using quarnel::app::TForm1;
using quarnel::testing::Program;
using quarnel::testing::ProgramFolder;
using quarnel::testing::TempDir;
using quarnel::testing::UrlRecorder;
namespace files = quarnel::files;

// Builds real windows over throwaway data folders and judges them by what they leave on disk, show
// or report. InstalledProgram takes packs and help pages from the build's folder, while Program
// works from a ProgramFolder, so a test can run without the help pages. Either way the order is
// construct, Start(), ClickSplash() for tests that need the menu, then act. State lives in the
// data folder, so a test closes the window before reading the files back. The command line tests
// only call the parser and open no window.
QString Q(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

// The build's folder of executables: the packs and the help pages are there.
QString BinFolder() { return QCoreApplication::applicationDirPath(); }

// A window on `data` that finds the packs and the help pages where the
// build puts them.
struct InstalledProgram {
  // The form takes references to state and club, and club to state, so the members must stay
  // declared in the order state, club, form. The message handler collects texts in a list instead
  // of opening a dialog, which would wait for a click in an unattended run.
  explicit InstalledProgram(const QString& data) : state(data, {BinFolder()}), club(state), form(state, club) {
    form.SetMessageWindow([this](const QString& a, const QString&) { messages.push_back(a); });
    form.setAttribute(Qt::WA_DontShowOnScreen);
  }
  // ProgramWords() is shared by the whole process, so a test that started in another language
  // would pass it on to the next one. Language 0 is English.
  ~InstalledProgram() { quarnel::words::ProgramWords().SetLanguage(0); }
  // The result is that of the first paint, where start-up succeeds or fails. Tests assert it
  // before they touch the form.
  bool Start() {
    form.show();
    return form.FirstPaint();
  }
  // The point is in the central widget's coordinates. The form shows its splash scene until this
  // click and its menu scene afterwards.
  void ClickSplash() { QTest::mouseClick(form.centralWidget(), Qt::LeftButton, {}, QPoint(450, 560)); }
  quarnel::app::ProgramState state;
  quarnel::app::ClubSession club;
  TForm1 form;
  std::vector<QString> messages;
};

// Takes a snapshot of a folder: relative path to full contents. Relative keys let two snapshots be
// compared with ==, which notices a changed byte as well as a file added or removed. Empty folders
// leave no trace in it.
std::map<std::string, std::string> Files(const std::filesystem::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    // Binary mode keeps line ends as stored, so the comparison is byte for byte on every platform.
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    files[std::filesystem::relative(entry.path(), dir).string()] = bytes.str();
  }
  return files;
}

// ---- the command line ---------------------------------------------------------------

TEST(CommandLine, OptionsAreReadAndMistakesRefused) {
  // textHas is a fragment to be found in the text, not the whole of it, so help and error wording
  // can grow around it.
  struct Case {
    QStringList arguments;
    CommandLine::Action action;
    QString dataFolder;
    QString textHas;
  };
  // The first argument is the program's own name, as in argv. A missing value and an empty one are
  // separate mistakes: "--data" at the end and "--data=" give different messages. In the row with
  // "-platform xcb --colour" the error names colour, although -platform comes first, because the
  // toolkit's option is not the player's mistake.
  const Case cases[] = {
      {{"quarnel"}, CommandLine::Action::Run, "", ""},
      {{"quarnel", "--data", "/tmp/a b"}, CommandLine::Action::Run, "/tmp/a b", ""},
      {{"quarnel", "--data=rel/dir"}, CommandLine::Action::Run, "rel/dir", ""},
      {{"quarnel", "--help"}, CommandLine::Action::Help, "", "--data <DIR>"},
      {{"quarnel", "-h"}, CommandLine::Action::Help, "", "--version"},
      {{"quarnel", "--version"}, CommandLine::Action::Version, "", QCoreApplication::applicationVersion()},
      {{"quarnel", "--colour", "red"}, CommandLine::Action::Error, "", "Unknown option 'colour'"},
      {{"quarnel", "-platform", "xcb", "--colour"}, CommandLine::Action::Error, "", "Unknown option 'colour'."},
      {{"quarnel", "--data"}, CommandLine::Action::Error, "", "Missing value after '--data'"},
      {{"quarnel", "--data="}, CommandLine::Action::Error, "", "--data needs a folder"},
      {{"quarnel", "game.orn"}, CommandLine::Action::Error, "", "Unexpected argument: game.orn"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    const CommandLine line = quarnel::app::ParseCommandLine(c.arguments);
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.dataFolder, c.dataFolder);
    EXPECT_TRUE(line.text.contains(c.textHas)) << line.text.toStdString();
  }
}

// --club names the club for one run, as a person types it; a wrong address
// is refused with its reason before anything starts.
TEST(CommandLine, ClubNamesTheClubForOneRunOrIsRefusedWithItsReason) {
  // base is the address after parsing, not as typed.
  struct Case {
    QStringList arguments;
    CommandLine::Action action;
    std::string base;
    QString textHas;
  };
  const Case cases[] = {
      {{"quarnel"}, CommandLine::Action::Run, "", ""},
      {{"quarnel", "--club", "club.example.org"}, CommandLine::Action::Run, "https://club.example.org", ""},
      {{"quarnel", "--club=http://10.0.0.5:8080", "--data", "d"}, CommandLine::Action::Run, "http://10.0.0.5:8080", ""},
      {{"quarnel", "--data", "d", "--club", "[::1]:8443"}, CommandLine::Action::Run, "https://[::1]:8443", ""},
      {{"quarnel", "--club"}, CommandLine::Action::Error, "", "Missing value after '--club'"},
      {{"quarnel", "--club", ""}, CommandLine::Action::Error, "", "--club: no club address was given."},
      {{"quarnel", "--club", "ftp://club.example.org"},
       CommandLine::Action::Error,
       "",
       "--club: a club address starts"},
      {{"quarnel", "--club", "club.example.org:99999"}, CommandLine::Action::Error, "", "port must be a number"},
      {{"quarnel", "--help"}, CommandLine::Action::Help, "", "--club <ADDRESS>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    const CommandLine line = quarnel::app::ParseCommandLine(c.arguments);
    EXPECT_EQ(line.action, c.action);
    // club is empty when no address was accepted. Such a row is compared as an empty string, so a
    // refused address must not leave a club behind.
    EXPECT_EQ(line.club ? line.club->Base() : std::string(), c.base);
    EXPECT_TRUE(line.text.contains(c.textHas)) << line.text.toStdString();
  }
}

// Before the application exists, the toolkit's own options look unknown: they
// and their values are left for it to take, anything else is refused at once.
TEST(CommandLine, OnlyTheToolkitsOwnOptionsWaitForTheToolkit) {
  // The second value is the expected answer of ToolkitMayAccept. It is also true for a line with
  // nothing unknown in it. One foreign option spoils the line even beside a toolkit one, as in
  // "-platform offscreen --colour", and --version is false because it is no request to run.
  const std::pair<QStringList, bool> cases[] = {
      {{"quarnel"}, true},
      {{"quarnel", "--data", "d"}, true},
      {{"quarnel", "-platform", "offscreen"}, true},
      {{"quarnel", "-style", "fusion", "-reverse", "--data", "d"}, true},
      {{"quarnel", "--version"}, false},
      {{"quarnel", "--colour"}, false},
      {{"quarnel", "-platform", "offscreen", "--colour"}, false},
      {{"quarnel", "--data"}, false},
  };
  for (const auto& [arguments, waits] : cases)
    EXPECT_EQ(quarnel::app::ToolkitMayAccept(quarnel::app::ParseCommandLine(arguments)), waits)
        << arguments.join(' ').toStdString();
}

// ---- the data folder -------------------------------------------------------------------

TEST(DataFolder, AFirstStartMakesTheFolderWithTheLogsTheToolWritesAndTheNextReadsThemBack) {
  // Neither "deep" nor "Quarnel" exists yet, so the start has to make both levels.
  TempDir root;
  const std::filesystem::path data = root.path() / "deep" / "Quarnel";
  {
    // The block ends the program's life before its files are examined, so nothing is still held in
    // memory only.
    InstalledProgram p(Q(data));
    ASSERT_TRUE(p.Start());
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(p.messages.empty()) << p.messages.front().toStdString();
    EXPECT_TRUE(p.form.Sounds().SpeechAvailable());
    p.form.close();
  }
  for (const char* name : {"Quarnel.clb", "Quarnel.net", "Quarnel.cfg"})
    EXPECT_TRUE(std::filesystem::is_regular_file(data / name)) << name;
  EXPECT_EQ(files::CheckLog((data / "Quarnel.clb").string(), files::LogKind::Club), files::LogCheck::Valid);
  EXPECT_EQ(files::CheckLog((data / "Quarnel.net").string(), files::LogKind::Net), files::LogCheck::Valid);

  // The same files as the data tool makes for a folder prepared by hand.
  TempDir byTool;
  QProcess tool;
  // A tool that cannot be started makes waitForFinished return false, so a missing executable
  // fails on the next line and not later as a puzzling difference between files.
  tool.start(BinFolder() + "/quarnel-cli", {"init-data", Q(byTool.path())});
  ASSERT_TRUE(tool.waitForFinished(30000));
  ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
  // Only the two logs are compared byte for byte; the settings file is left out.
  EXPECT_EQ(byTool.Read("Quarnel.clb"), root.Read("deep/Quarnel/Quarnel.clb"));
  EXPECT_EQ(byTool.Read("Quarnel.net"), root.Read("deep/Quarnel/Quarnel.net"));

  // A second start reads the folder back and changes nothing in it.
  const auto before = Files(data);
  {
    InstalledProgram p(Q(data));
    ASSERT_TRUE(p.Start());
    EXPECT_TRUE(p.messages.empty());
    // What was read back equals a default ClubLog: a first start writes empty history, and reading
    // it adds nothing.
    EXPECT_EQ(p.state.ClubLog().table, files::ClubLog{}.table);
    EXPECT_EQ(p.state.ClubLog().champions, files::ClubLog{}.champions);
    p.form.close();
  }
  // The whole folder is compared, so an extra file left by the second run would fail here too.
  EXPECT_EQ(Files(data), before);
}

// An empty folder gets new logs, but here one log has gone from a prepared folder. Start-up must
// then fail with a message, since an empty replacement would hide the loss of the player's
// history.
TEST(DataFolder, ALostLogIsNotReplacedAndTheMessageNamesItsFullPath) {
  ProgramFolder folder;
  std::filesystem::remove(folder.File("Quarnel.clb"));
  Program p(folder);
  EXPECT_FALSE(p.Start());
  ASSERT_EQ(p.messages.size(), 1u);
  // The path is turned to the platform's separators, as the message shows it.
  EXPECT_EQ(p.messages[0].first,
            "The file is incorrect or is absent: " + QDir::toNativeSeparators(Q(folder.File("Quarnel.clb"))));
  EXPECT_FALSE(std::filesystem::exists(folder.File("Quarnel.clb")));
}

// Both windows are alive in one process at the same time, so state shared between them would show
// up in the wrong folder.
TEST(DataFolder, TwoDataFoldersKeepTwoPlayersApart) {
  TempDir a, b;
  InstalledProgram first(Q(a.path()));
  InstalledProgram second(Q(b.path()));
  ASSERT_TRUE(first.Start());
  ASSERT_TRUE(second.Start());
  // These values are changed in memory only, and close() is what brings them to Quarnel.cfg. The
  // second program is closed after the first, so it would overwrite or pick up the values if the
  // two shared settings.
  first.state.Settings().language = 3;
  first.state.Settings().boardTheme = 5;
  first.form.close();
  second.form.close();
  EXPECT_EQ(files::ReadSettings(a.File("Quarnel.cfg")).settings.language, 3);
  EXPECT_EQ(files::ReadSettings(a.File("Quarnel.cfg")).settings.boardTheme, 5);
  EXPECT_EQ(files::ReadSettings(b.File("Quarnel.cfg")).settings.language, 0);
  EXPECT_EQ(files::ReadSettings(b.File("Quarnel.cfg")).settings.boardTheme, 0);
  for (const TempDir* dir : {&a, &b}) {
    const auto names = Files(dir->path());
    // A log or settings file written to the wrong folder under another name would raise this
    // count.
    EXPECT_EQ(names.size(), 3u);  // settings and the two logs, nothing of the other
  }
}

// The first half works on paths alone. From /opt/quarnel/bin come that folder and its sibling
// share/quarnel, and the candidates end with the folder above bin. The order matters, as an
// earlier candidate is preferred to a later one.
TEST(DataFolder, PacksAreLookedUpBesideTheExecutableFirstThenInTheInstalledDataFolder) {
  const QStringList folders = quarnel::app::InstalledFolders("/opt/quarnel/bin");
  EXPECT_EQ(folders, QStringList({"/opt/quarnel/bin", "/opt/quarnel/share/quarnel"}));
  EXPECT_EQ(quarnel::board_view::PackCandidates(folders, "NuvBoards02.rcc"),
            QStringList({"/opt/quarnel/bin/NuvBoards02.rcc", "/opt/quarnel/share/quarnel/NuvBoards02.rcc",
                         "/opt/quarnel/NuvBoards02.rcc"}));
  // A data folder holding no packs still gets them from the other folders.
  TempDir data;
  InstalledProgram p(Q(data.path()));
  ASSERT_TRUE(p.Start());
  EXPECT_TRUE(p.form.Sounds().SpeechAvailable());
  // The packs are used where they lie and not copied into the player's folder.
  EXPECT_FALSE(std::filesystem::exists(data.path() / "NuvBoards02.rcc"));
}

// ---- help ------------------------------------------------------------------------------

TEST(Help, TheHelpIconF1AndTheMenuOpenTheHelpPageInTheProgramsOwnWindowInItsLanguage) {
  // Both arrays are indexed by the language number kept in the settings: 0 English, 1 Russian, 2
  // German, 3 French. A new language needs an entry in each and a higher loop limit.
  const char* const pages[] = {"en.html", "ru.html", "de.html", "fr.html"};
  const char* const titles[] = {"Help", "Справка", "Hilfe", "Aide"};
  for (int language = 0; language < 4; ++language) {
    SCOPED_TRACE(language);
    TempDir data;
    files::Settings s;
    s.language = language;
    // WriteSettings gives a false value on success. The file must exist before the program is
    // constructed and started, so that the window comes up in this language.
    ASSERT_FALSE(files::WriteSettings(data.File("Quarnel.cfg"), s));
    // The desktop is asked for nothing: help opens without a browser.
    UrlRecorder browser({"file", "http", "https"});
    InstalledProgram p(Q(data.path()));
    ASSERT_TRUE(p.Start());
    p.ClickSplash();
    ASSERT_EQ(p.form.CurrentScene(), TForm1::Scene::Menu);
    ASSERT_TRUE(p.form.ImHelpControl()->isVisible());
    // The help window is made on first use; until then Help() is null.
    ASSERT_EQ(p.form.Help(), nullptr);
    QTest::mouseClick(p.form.ImHelpControl(), Qt::LeftButton, {}, QPoint(24, 24));
    quarnel::app::HelpWindow* help = p.form.Help();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    // Not modal, so the player can go on with the game while reading.
    EXPECT_FALSE(help->isModal());
    const QString expected = QDir(BinFolder()).absoluteFilePath(QString("help/") + pages[language]);
    EXPECT_EQ(help->Page(), QUrl::fromLocalFile(expected));
    // The page itself is there, in its language, pictures included.
    const QString text = help->Browser()->toPlainText();
    EXPECT_TRUE(text.contains("Quarnel")) << text.left(200).toStdString();
    EXPECT_TRUE(help->windowTitle().contains(QString::fromUtf8(titles[language]))) << help->windowTitle().toStdString();
    // Asking the document for the picture goes through the browser's own loading, which proves
    // more than the file's existence. The answer may be a decoded image or the raw bytes of the
    // file, so both forms are tried.
    const QVariant picture = help->Browser()->document()->resource(
        QTextDocument::ImageResource, QUrl::fromLocalFile(QDir(BinFolder()).absoluteFilePath("help/HelpStart.png")));
    QImage image = picture.value<QImage>();
    if (image.isNull()) image = QImage::fromData(picture.toByteArray());
    EXPECT_EQ(image.size(), QSize(256, 256));

    // F1 and Help -> Help bring the same window back to the same page.
    help->hide();
    p.form.activateWindow();
    // Qt delivers a shortcut only to the active window, and the help window may have taken that
    // place, so the form is made active before F1 is sent.
    QApplication::setActiveWindow(&p.form);
    QTest::keyClick(&p.form, Qt::Key_F1);
    // The same pointer means the window was reused; a second one would pile up with every press.
    EXPECT_EQ(p.form.Help(), help);
    EXPECT_TRUE(help->isVisible());
    help->hide();
    p.form.MHelpPageControl()->trigger();
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->Page(), QUrl::fromLocalFile(expected));
    EXPECT_TRUE(browser.urls.empty());
    EXPECT_TRUE(p.messages.empty());
  }
}

TEST(Help, LinksBetweenPagesStayInTheWindowAndWebAddressesGoToTheDesktop) {
  TempDir data;
  UrlRecorder browser({"file", "http", "https"});
  InstalledProgram p(Q(data.path()));
  ASSERT_TRUE(p.Start());
  p.ClickSplash();
  p.form.MHelpPageControl()->trigger();
  quarnel::app::HelpWindow* help = p.form.Help();
  ASSERT_NE(help, nullptr);
  // Emitting the browser's signal stands in for a mouse click, so the test does not depend on
  // where a link is laid out on the page.
  const auto click = [&](const QUrl& link) { emit help->Browser()->anchorClicked(link); };
  // The language bar: the Russian page in the same window.
  click(QUrl("ru.html"));
  EXPECT_EQ(help->Page(), QUrl::fromLocalFile(QDir(BinFolder()).absoluteFilePath("help/ru.html")));
  // A web address goes to the desktop's browser; the page stays.
  click(QUrl("https://example.org/draughts"));
  ASSERT_EQ(browser.urls.size(), 1u);
  EXPECT_EQ(browser.urls[0], QUrl("https://example.org/draughts"));
  EXPECT_EQ(help->Page(), QUrl::fromLocalFile(QDir(BinFolder()).absoluteFilePath("help/ru.html")));
  // Files outside the help pages open nowhere.
  click(QUrl::fromLocalFile("/etc/passwd"));
  // This path climbs out of the help folder to a pack that really lies there, so it is refused for
  // its place and not because the file is missing.
  click(QUrl("../NuvBoards02.rcc"));
  click(QUrl("javascript:alert(1)"));
  // Still the one web address from before: a refused link is not handed to the desktop either.
  EXPECT_EQ(browser.urls.size(), 1u);
  EXPECT_EQ(help->Page(), QUrl::fromLocalFile(QDir(BinFolder()).absoluteFilePath("help/ru.html")));
}

TEST(Help, EveryHelpPageShowsOnlyPicturesThatAreThereAndRunsNoScript) {
  for (int language = 0; language < 4; ++language) {
    const QString page = quarnel::app::FindHelpPage({BinFolder()}, language);
    ASSERT_FALSE(page.isEmpty()) << language;
    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    EXPECT_FALSE(html.contains("<script", Qt::CaseInsensitive));
    // The word may not occur at all, even in plain text, which rules out remote pictures and web
    // links in one check.
    EXPECT_FALSE(html.contains("http", Qt::CaseInsensitive));
    const QRegularExpression image("src=\"([^\"]+)\"");
    int pictures = 0;
    // The count rises once per match while next() in the body moves the iterator on; calling
    // next() twice in one pass would skip pictures.
    for (auto it = image.globalMatch(html); it.hasNext(); ++pictures) {
      const QString picture = QFileInfo(page).dir().absoluteFilePath(it.next().captured(1));
      EXPECT_FALSE(QImage(picture).isNull()) << picture.toStdString();
    }
    // An exact count also keeps the loop from passing on a page where the pattern matches nothing.
    // Adding a picture to the pages means changing this number.
    EXPECT_EQ(pictures, 4);
  }
}

TEST(Help, WithoutTheHelpPagesThePlayerIsToldWhatIsMissing) {
  ProgramFolder folder;  // packs only, no help folder
  UrlRecorder browser;
  Program p(folder);
  ASSERT_TRUE(p.Start());
  p.ClickSplash();
  QTest::mouseClick(p.form.ImHelpControl(), Qt::LeftButton, {}, QPoint(24, 24));
  EXPECT_TRUE(browser.urls.empty());
  ASSERT_EQ(p.messages.size(), 1u);
  // The message names the page for the current language, here language 0, relative to the folders
  // searched.
  EXPECT_EQ(p.messages[0].first, "Can`t find help/en.html");
}

// ---- keyboard -----------------------------------------------------------------------------

TEST(Shortcuts, MenuCommandsCarryTheDesktopsStandardKeys) {
  ProgramFolder folder;
  Program p(folder);
  // The keys are read before Start(), so they have to be set while the form is constructed.
  const std::pair<QAction*, QKeySequence::StandardKey> keys[] = {
      {p.form.MGamePC1Control(), QKeySequence::New},
      {p.form.MSaveControl(), QKeySequence::Save},
      {p.form.MLoadControl(), QKeySequence::Open},
      {p.form.MExitControl(), QKeySequence::Quit},
      {p.form.MHelpPageControl(), QKeySequence::HelpContents}};
  for (const auto& [action, key] : keys) {
    SCOPED_TRACE(action->objectName().toStdString());
    // The desktop's key where it has one; Ctrl+Q for quitting where it has none.
    const QKeySequence expected = QKeySequence(key).isEmpty() && key == QKeySequence::Quit
                                      ? QKeySequence(Qt::CTRL | Qt::Key_Q)
                                      : QKeySequence(key);
    // Checked separately because a desktop without a key for the command would give an empty
    // expected value, and two empty shortcuts compare equal.
    EXPECT_FALSE(action->shortcut().isEmpty());
    EXPECT_EQ(action->shortcut(), expected);
  }
  // The help command is in the Help menu, captioned in the program's words.
  EXPECT_TRUE(p.form.MHelpControl()->actions().contains(p.form.MHelpPageControl()));
  ASSERT_TRUE(p.Start());
  // The caption is checked only after Start().
  EXPECT_EQ(p.form.MHelpPageControl()->text(), "Help");
}

TEST(Shortcuts, TheNewGameKeyStartsASingleGameOnlyFromTheMenuScene) {
  ProgramFolder folder;
  Program p(folder);
  ASSERT_TRUE(p.Start());
  p.PlugGame();
  p.form.activateWindow();
  QApplication::setActiveWindow(&p.form);
  // The first press, on the splash, must do nothing. The same press after the click does start a
  // game, which shows that the key reaches the form and that the scene made the difference.
  QTest::keyClick(&p.form, Qt::Key_N, Qt::ControlModifier);
  EXPECT_EQ(p.form.CurrentScene(), TForm1::Scene::Splash);
  p.ClickSplash();
  ASSERT_EQ(p.form.CurrentScene(), TForm1::Scene::Menu);
  QTest::keyClick(&p.form, Qt::Key_N, Qt::ControlModifier);
  EXPECT_EQ(p.form.CurrentScene(), TForm1::Scene::Game);
}

}  // namespace
