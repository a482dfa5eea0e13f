// SPDX-License-Identifier: GPL-3.0-or-later
// The main window on the offscreen platform for tests: a QApplication for
// the whole test program, a temporary program folder with sealed empty logs
// and the build's packs, and a window on it whose messages are collected.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTest>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/club_session.h"
#include "app/game_session.h"
#include "app/main_window.h"
#include "app/program_state.h"
#include "board_view/rendering.h"
#include "board_view/sound_board.h"
#include "club/club_client.h"
#include "files/cipher.h"
#include "files/history_logs.h"
#include "qt_environment.h"
#include "temp_dir.h"
#include "words/words.h"

namespace quarnel::testing {

namespace bv = quarnel::board_view;
namespace files = quarnel::files;
using quarnel::app::TForm1;

// A program folder: sealed empty logs and, unless left out, the two packs
// of the build (linked from beside the test program).
class ProgramFolder {
 public:
  explicit ProgramFolder(bool speechPack = true) {
    EXPECT_FALSE(files::WriteClubLog(files::ClubLog{}, m_dir.File("Quarnel.clb")));
    EXPECT_FALSE(files::SaveNetLog(files::NetLog{}, m_dir.File("Quarnel.net")));
    Link(bv::BoardRenderer::kBoardPackFile);
    if (speechPack) Link(bv::SoundBoard::kSpeechPackFile);
  }
  QString Path() const { return QString::fromStdString(m_dir.path().string()); }
  std::string File(const char* name) const { return m_dir.File(name); }
  const quarnel::testing::TempDir& Dir() const { return m_dir; }

 private:
  void Link(const char* pack) {
    const QString from = QCoreApplication::applicationDirPath() + "/" + pack;
    EXPECT_TRUE(QFile::exists(from)) << pack << " beside the test program";
    QFile::link(from, Path() + "/" + pack);
  }
  quarnel::testing::TempDir m_dir;
};

// A local address nothing listens on: a port of this machine that was free
// a moment ago. Requests sent there fail at once.
inline std::string ClosedLocalAddress(const char* path) {
  static const quint16 port = [] {
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : quint16{9};
  }();
  return "http://127.0.0.1:" + std::to_string(port) + path;
}

// A main window on `folder` whose messages are collected instead of shown.
struct Program {
  // Which statistics address the window starts with: by default one where
  // nothing listens, so that the start report of every test goes nowhere;
  // tests of the built-in addresses keep those.
  enum class Addresses { Harmless, BuiltIn };

  explicit Program(const ProgramFolder& folder, Addresses addresses = Addresses::Harmless)
      : state(folder.Path()), club(state), form(state, club) {
    form.SetMessageWindow([this](const QString& a, const QString& b) { messages.emplace_back(a, b); });
    form.setAttribute(Qt::WA_DontShowOnScreen);
    // No club service of this machine answers the window's start-up unless
    // a test points the directory at one of its own.
    club.Client().endpoints().directory = {};
    if (addresses == Addresses::Harmless)
      club.Client().endpoints().stats = {files::StoredAddress(ClosedLocalAddress("/stats")),
                                         files::CipherKey::Addresses};
  }
  ~Program() { quarnel::words::ProgramWords().SetLanguage(0); }

  bool Start() {
    form.show();
    return form.FirstPaint();
  }
  // Plugs the real game in (after the start, as the program does).
  quarnel::app::GameSession& PlugGame(quarnel::game::Opponent* computer = nullptr) {
    session = std::make_unique<quarnel::app::GameSession>(form, form, state, club, computer);
    form.SetGame(session.get());
    return *session;
  }
  QWidget* Client() { return form.centralWidget(); }
  void ClickSplash() { QTest::mouseClick(Client(), Qt::LeftButton, {}, QPoint(450, 560)); }

  // The program's data and its club, which the window shows.
  quarnel::app::ProgramState state;
  quarnel::app::ClubSession club;
  TForm1 form;
  std::vector<std::pair<QString, QString>> messages;
  std::unique_ptr<quarnel::app::GameSession> session;
};

// A program started on a fresh folder, past the splash, in the room.
struct InTheRoom {
  ProgramFolder folder;
  Program p{folder};
  bool started = p.Start();
  InTheRoom() {
    if (started) p.ClickSplash();
  }
};

}  // namespace quarnel::testing
