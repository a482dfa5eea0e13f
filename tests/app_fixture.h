// The main window on the offscreen platform for tests: a QApplication for
// the whole test program, a temporary program folder with sealed empty logs
// and the build's packs, and a window on it whose messages are collected.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTest>

#include <memory>
#include <utility>
#include <vector>

#include "qt_environment.h"
#include "app/main_window.h"
#include "board_view/rendering.h"
#include "board_view/sound_board.h"
#include "files/history_logs.h"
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

// A main window on `folder` whose messages are collected instead of shown.
struct Program {
  explicit Program(const ProgramFolder& folder) : form(folder.Path()) {
    form.SetMessageWindow([this](const QString& a, const QString& b) { messages.emplace_back(a, b); });
    form.setAttribute(Qt::WA_DontShowOnScreen);
  }
  ~Program() { quarnel::words::ProgramWords().SetLanguage(0); }

  bool Start() {
    form.show();
    return form.FirstPaint();
  }
  QWidget* Client() { return form.centralWidget(); }
  void ClickSplash() { QTest::mouseClick(Client(), Qt::LeftButton, {}, QPoint(450, 560)); }

  TForm1 form;
  std::vector<std::pair<QString, QString>> messages;
};

}  // namespace quarnel::testing
