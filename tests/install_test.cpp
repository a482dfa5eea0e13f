// SPDX-License-Identifier: GPL-3.0-or-later
// The real executable and an installation of it: the command line answers
// without a desktop and refuses unknown options with exit code 2; an install
// into a temporary prefix holds the program, its packs, help pages, icons and
// desktop files, and the program started from there on an empty data folder
// makes its files and finds its packs; two copies with --data keep their
// files apart, and without --data the player's data location is used.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <filesystem>
#include <memory>

#include "files/history_logs.h"
#include "files/settings.h"
#include "temp_dir.h"

namespace {

using quarnel::testing::TempDir;
namespace files = quarnel::files;

class CoreApplication : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "install_tests";
    static char* argv[] = {name, nullptr};
    m_app = std::make_unique<QCoreApplication>(argc, argv);
  }
  void TearDown() override { m_app.reset(); }

 private:
  std::unique_ptr<QCoreApplication> m_app;
};
const auto* const g_app = ::testing::AddGlobalTestEnvironment(new CoreApplication);

QString Q(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

struct Finished {
  int exitCode = -1;
  QString out, err;
};

// Runs a program to its end with `env` (the test's own without a desktop
// when empty).
Finished RunToEnd(const QString& program, const QStringList& arguments, QProcessEnvironment env = {}) {
  QProcess process;
  process.setProcessEnvironment(env.isEmpty() ? QProcessEnvironment::systemEnvironment() : env);
  process.start(program, arguments);
  Finished run;
  if (!process.waitForFinished(300000)) {
    process.kill();
    process.waitForFinished();
    run.err = "did not finish";
    return run;
  }
  run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
  run.err = QString::fromLocal8Bit(process.readAllStandardError());
  return run;
}

// The test's environment with no desktop at all.
QProcessEnvironment Headless() {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
  return env;
}

// The offscreen desktop, with the player's data location below `home`.
QProcessEnvironment Offscreen(const std::filesystem::path& home) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("XDG_DATA_HOME", Q(home));
  // No club service of its own on the machine's club address.
  env.insert("QUARNEL_LOCAL_CLUB_PORT", "0");
  return env;
}

// Waits until `ready` holds, for at most a minute.
template <typename Ready>
bool WaitFor(Ready ready) {
  for (int i = 0; i < 1200; ++i) {
    if (ready()) return true;
    QThread::msleep(50);
  }
  return false;
}

// The program running on the offscreen desktop until the test ends it.
class Started {
 public:
  Started(const QString& program, const QStringList& arguments, const QProcessEnvironment& env) {
    m_process.setProcessEnvironment(env);
    m_process.start(program, arguments);
    m_started = m_process.waitForStarted(30000);
  }
  ~Started() { Stop(); }
  bool Running() { return m_started && m_process.state() == QProcess::Running; }
  QString Errors() { return QString::fromLocal8Bit(m_process.readAllStandardError()); }
  // What it has written on its error output by now (waits a moment for
  // more while it runs).
  QString ErrorsSoFar() {
    m_process.setReadChannel(QProcess::StandardError);
    if (m_process.bytesAvailable() == 0) m_process.waitForReadyRead(100);
    return Errors();
  }
  // Ends it as a crash or a power cut would: no clean-up of its own.
  void Kill() {
    m_process.kill();
    m_process.waitForFinished();
  }
  void Stop() {
    if (m_process.state() == QProcess::NotRunning) return;
    m_process.terminate();
    if (!m_process.waitForFinished(10000)) {
      m_process.kill();
      m_process.waitForFinished();
    }
  }

 private:
  QProcess m_process;
  bool m_started = false;
};

// A start has got past the history logs once the settings are written.
bool SettingsWritten(const std::filesystem::path& data, const QDateTime& after = {}) {
  const QFileInfo cfg(Q(data / "Quarnel.cfg"));
  return cfg.isFile() && cfg.size() > 0 && (!after.isValid() || cfg.lastModified() > after);
}

int CountFiles(const std::filesystem::path& dir) {
  if (!std::filesystem::exists(dir)) return 0;
  int count = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) count += entry.is_regular_file();
  return count;
}

// ---- the command line ------------------------------------------------------------------

TEST(CommandLine, HelpAndVersionAnswerWithoutADesktop) {
  const Finished version = RunToEnd(QUARNEL_PROGRAM, {"--version"}, Headless());
  EXPECT_EQ(version.exitCode, 0) << version.err.toStdString();
  EXPECT_EQ(version.out, QString("Quarnel ") + QUARNEL_VERSION + "\n");
  const Finished help = RunToEnd(QUARNEL_PROGRAM, {"--help"}, Headless());
  EXPECT_EQ(help.exitCode, 0) << help.err.toStdString();
  for (const char* option : {"--help", "--version", "--data <DIR>"})
    EXPECT_TRUE(help.out.contains(option)) << option << "\n" << help.out.toStdString();
}

TEST(CommandLine, AnUnknownOptionIsNamedAndEndsWithExitCodeTwo) {
  TempDir home;
  const Finished run = RunToEnd(QUARNEL_PROGRAM, {"--fullscreen"}, Offscreen(home.path()));
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_TRUE(run.err.contains("Unknown option 'fullscreen'")) << run.err.toStdString();
  EXPECT_EQ(CountFiles(home.path()), 0);
  // The toolkit's own options still pass.
  const Finished qtOption = RunToEnd(QUARNEL_PROGRAM, {"-platform", "offscreen", "--version"}, Headless());
  EXPECT_EQ(qtOption.exitCode, 0) << qtOption.err.toStdString();
}

// ---- an installation -----------------------------------------------------------------------

TEST(Install, APrefixHoldsEverythingAndTheProgramStartsFromItOnAnEmptyDataFolder) {
  TempDir prefix, home, work;
  const Finished install = RunToEnd(QUARNEL_CMAKE, {"--install", QUARNEL_BINARY_DIR, "--prefix", Q(prefix.path())});
  ASSERT_EQ(install.exitCode, 0) << install.out.toStdString() << install.err.toStdString();

  const std::filesystem::path& p = prefix.path();
  for (const char* file : {"bin/quarnel", "bin/quarnel-cli"})
    EXPECT_TRUE(QFileInfo(Q(p / file)).isExecutable()) << file;
  for (const char* file :
       {"share/quarnel/NuvBoards02.rcc", "share/quarnel/NuvBSpeech2.rcc", "share/quarnel/help/en.html",
        "share/quarnel/help/ru.html", "share/quarnel/help/de.html", "share/quarnel/help/fr.html",
        "share/quarnel/help/HelpCapture.png", "share/applications/org.quarnel.Quarnel.desktop",
        "share/metainfo/org.quarnel.Quarnel.metainfo.xml", "share/quarnel/quarnel-endgames-4.qdb"})
    EXPECT_TRUE(std::filesystem::is_regular_file(p / file)) << file;
  // The metainfo names the release --version answers with, and the
  // project's licence.
  {
    QFile metainfo(Q(p / "share/metainfo/org.quarnel.Quarnel.metainfo.xml"));
    ASSERT_TRUE(metainfo.open(QIODevice::ReadOnly));
    const QByteArray text = metainfo.readAll();
    EXPECT_TRUE(text.contains(QByteArray("<release version=\"") + QUARNEL_VERSION + "\""));
    EXPECT_TRUE(text.contains("<project_license>GPL-3.0-or-later</project_license>"));
  }
  // The desktop entry opens invite links of both schemes in the program,
  // the link handed on as one argument.
  {
    QFile entry(Q(p / "share/applications/org.quarnel.Quarnel.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = entry.readAll().split('\n');
    EXPECT_TRUE(lines.contains("Exec=quarnel %u"));
    EXPECT_TRUE(lines.contains("MimeType=x-scheme-handler/quarnel;x-scheme-handler/quarnel+http;"));
  }
  // The club service goes with the program, so its club works out of the box.
  EXPECT_TRUE(QFileInfo(Q(p / "bin/quarnel-club")).isExecutable());
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const QString icon = Q(p / "share/icons/hicolor") + QString("/%1x%1/apps/quarnel.png").arg(size);
    EXPECT_EQ(QImage(icon).size(), QSize(size, size)) << icon.toStdString();
  }
  // Nothing the program needs stays beside it: the packs come from share/.
  EXPECT_FALSE(std::filesystem::exists(p / "bin/NuvBoards02.rcc"));

  // First start on an empty folder: the logs are made, the speech pack is
  // found (otherwise the voice would be switched off in the settings).
  const std::filesystem::path data = work.path() / "player";
  std::filesystem::create_directory(data);
  {
    Started program(Q(p / "bin/quarnel"), {"--data", Q(data)}, Offscreen(home.path()));
    ASSERT_TRUE(program.Running());
    ASSERT_TRUE(WaitFor([&] { return SettingsWritten(data); })) << program.Errors().toStdString();
  }
  EXPECT_EQ(files::CheckLog((data / "Quarnel.clb").string(), files::LogKind::Club), files::LogCheck::Valid);
  EXPECT_EQ(files::CheckLog((data / "Quarnel.net").string(), files::LogKind::Net), files::LogCheck::Valid);
  files::Settings settings = files::ReadSettings((data / "Quarnel.cfg").string()).settings;
  EXPECT_TRUE(settings.voice);
  EXPECT_EQ(CountFiles(home.path()), 0);

  // A board of the board pack: it is found, so the theme stays.
  settings.boardTheme = 12;
  ASSERT_FALSE(files::WriteSettings((data / "Quarnel.cfg").string(), settings));
  // The file is dated a minute back, so that the program's own write shows
  // in its date whatever the file system's clock resolution.
  const QDateTime written = QDateTime::currentDateTime().addSecs(-60);
  {
    QFile cfg(Q(data / "Quarnel.cfg"));
    ASSERT_TRUE(cfg.open(QIODevice::ReadWrite));
    ASSERT_TRUE(cfg.setFileTime(written, QFileDevice::FileModificationTime));
  }
  {
    Started program(Q(p / "bin/quarnel"), {"--data", Q(data)}, Offscreen(home.path()));
    ASSERT_TRUE(WaitFor([&] { return SettingsWritten(data, written); })) << program.Errors().toStdString();
  }
  EXPECT_EQ(files::ReadSettings((data / "Quarnel.cfg").string()).settings.boardTheme, 12);
}

// ---- data folders ----------------------------------------------------------------------------

// A second copy on a data folder in use says so and stops before it touches
// the folder; the hold goes with the first copy however it ends.
TEST(DataFolders, ASecondCopyOnAFolderInUseSaysSoAndStops) {
  TempDir home, a;
  Started first(QUARNEL_PROGRAM, {"--data", Q(a.path())}, Offscreen(home.path()));
  ASSERT_TRUE(WaitFor([&] { return SettingsWritten(a.path()); })) << first.Errors().toStdString();
  const QDateTime written = QFileInfo(Q(a.path() / "Quarnel.cfg")).lastModified();
  {
    Started second(QUARNEL_PROGRAM, {"--data", Q(a.path())}, Offscreen(home.path()));
    QString said;
    ASSERT_TRUE(WaitFor([&] {
      said += second.ErrorsSoFar();
      return said.contains("Another copy of the program is using its data folder");
    })) << said.toStdString();
    EXPECT_TRUE(said.contains(Q(a.path()))) << said.toStdString();
  }
  EXPECT_FALSE(SettingsWritten(a.path(), written));
  EXPECT_TRUE(first.Running());
  // The first copy dies without a word: the folder is free at once.
  first.Kill();
  Started third(QUARNEL_PROGRAM, {"--data", Q(a.path())}, Offscreen(home.path()));
  ASSERT_TRUE(WaitFor([&] { return SettingsWritten(a.path(), written); })) << third.Errors().toStdString();
}

TEST(DataFolders, TwoCopiesWithTheirOwnDataFoldersKeepTheirFilesApart) {
  TempDir home, a, b;
  {
    Started first(QUARNEL_PROGRAM, {"--data", Q(a.path())}, Offscreen(home.path()));
    Started second(QUARNEL_PROGRAM, {"--data", Q(b.path())}, Offscreen(home.path()));
    ASSERT_TRUE(WaitFor([&] { return SettingsWritten(a.path()) && SettingsWritten(b.path()); }))
        << first.Errors().toStdString() << second.Errors().toStdString();
  }
  for (const TempDir* dir : {&a, &b}) {
    EXPECT_EQ(CountFiles(dir->path()), 3);
    EXPECT_EQ(files::CheckLog(dir->File("Quarnel.clb"), files::LogKind::Club), files::LogCheck::Valid);
  }
  EXPECT_EQ(CountFiles(home.path()), 0);

  // Without --data the files go to the player's data location.
  {
    Started program(QUARNEL_PROGRAM, {}, Offscreen(home.path()));
    ASSERT_TRUE(WaitFor([&] { return SettingsWritten(home.path() / "Quarnel"); })) << program.Errors().toStdString();
  }
  EXPECT_EQ(CountFiles(home.path() / "Quarnel"), 3);
  EXPECT_EQ(CountFiles(a.path()), 3);
}

}  // namespace
