// SPDX-License-Identifier: GPL-3.0-or-later
// The options dialog: the rules of its model (list positions, the level
// hint, the piece sets a 3D board allows, the character set of a language)
// and the real dialog driven by keys and clicks - the settings it changes,
// what it tells the program, the controls it disables, its texts after a
// change of language, its colours and piece previews on screen, and how it
// closes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QImageWriter>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "board_view/color_scheme.h"
#include "board_view/controls/animated_picture.h"
#include "board_view/controls/styled_button.h"
#include "board_view/fonts.h"
#include "dialogs/font_charset.h"
#include "dialogs/form_opt.h"
#include "dialogs/options_model.h"
#include "qt_environment.h"
#include "words/qt_words.h"
#include "words/words.h"

namespace {

using namespace quarnel;
using namespace quarnel::dialogs;
namespace bv = quarnel::board_view;

// Every call the dialog makes to the program, in order, as "Name value".
class RecordingTarget : public OptionsTarget {
 public:
  void FirstCourseChanged(int v) override { add("FirstCourse", v); }
  void LevelChanged(int v) override { add("Level", v); }
  void ColourSchemeChanged(int v) override { add("ColourScheme", v); }
  void SoundChanged(bool v) override { add("Sound", v); }
  void VoiceChanged(bool v) override { add("Voice", v); }
  void RainChanged(bool v) override { add("Rain", v); }
  void ShowTimeChanged(bool v) override { add("ShowTime", v); }
  void BoardThemeChanged(int v) override { add("BoardTheme", v); }
  void PieceSetChanged(int v) override { add("PieceSet", v); }
  void LanguageChanged(int v) override {
    add("Language", v);
    wordsLanguageAtCall = words::ProgramWords().Language();
  }

  std::vector<std::string> calls;
  int wordsLanguageAtCall = -1;  // the words' language when the window was told of a new one

 private:
  void add(const char* name, int value) { calls.push_back(std::string(name) + " " + std::to_string(value)); }
};

using Calls = std::vector<std::string>;

// ---- The model's rules ----------------------------------------------------------

struct DepthCase {
  int level;
  const char* separator;
  const char* text;
};
class DepthTextTest : public ::testing::TestWithParam<DepthCase> {};

TEST_P(DepthTextTest, HalfTheLevelBelowIt) {
  const DepthCase& c = GetParam();
  EXPECT_EQ(DepthText(c.level, c.separator), c.text);
}

INSTANTIATE_TEST_SUITE_P(Levels, DepthTextTest,
                         ::testing::Values(DepthCase{7, ".", "3"}, DepthCase{9, ".", "4"}, DepthCase{10, ".", "4.5"},
                                           DepthCase{10, ",", "4,5"}, DepthCase{11, ".", "5"}, DepthCase{1, ".", "0"},
                                           DepthCase{2, ".", "0.5"}, DepthCase{99, ",", "49"}));

TEST(OptionsRules, LevelHintKeepsTheBlankOfItsEntry) {
  words::ProgramWords().SetLanguage(words::LanguageEnglish);
  EXPECT_EQ(LevelHint(10, "."), "Depth: 4.5");
  words::ProgramWords().SetLanguage(words::LanguageFrench);
  EXPECT_EQ(LevelHint(9, ","), "La profondeur: 4");
  words::ProgramWords().SetLanguage(words::LanguageEnglish);
}

TEST(OptionsRules, ListPositions) {
  EXPECT_EQ(FirstMoveItemOf(1), 1);
  EXPECT_EQ(FirstMoveItemOf(2), 0);
  EXPECT_EQ(FirstCourseOfItem(1), 1);
  EXPECT_EQ(FirstCourseOfItem(0), 2);
  const int levels[] = {7, 9, 10, 11};
  for (int item = 0; item < 4; ++item) {
    EXPECT_EQ(LevelOfItem(item), levels[item]);
    EXPECT_EQ(LevelItemOf(levels[item]), item);
  }
  EXPECT_EQ(LevelItemOf(8), -1);
  EXPECT_EQ(LevelOfItem(4), 0);
  EXPECT_EQ(LevelOfItem(-1), 0);
}

struct OfferCase {
  int theme;
  std::array<bool, 4> offered;
};
class PieceSetOfferTest : public ::testing::TestWithParam<OfferCase> {};

TEST_P(PieceSetOfferTest, FlatOnlySetsAreRefusedOnPerspectiveBoards) {
  const OfferCase& c = GetParam();
  for (int set = 0; set < 4; ++set) EXPECT_EQ(PieceSetOffered(set, c.theme), c.offered[set]) << "set " << set;
  EXPECT_FALSE(PieceSetOffered(4, c.theme));
  EXPECT_FALSE(PieceSetOffered(-1, c.theme));
}

INSTANTIATE_TEST_SUITE_P(Themes, PieceSetOfferTest,
                         ::testing::Values(OfferCase{0, {true, true, true, true}},
                                           OfferCase{7, {true, true, true, true}},
                                           OfferCase{8, {false, true, true, false}},
                                           OfferCase{24, {false, true, true, false}}));

TEST(OptionsRules, CharsetOfEachLanguage) {
  EXPECT_EQ(FontCharset(words::LanguageEnglish), 238);
  EXPECT_EQ(FontCharset(words::LanguageRussian), 204);
  EXPECT_EQ(FontCharset(words::LanguageGerman), 238);
  EXPECT_EQ(FontCharset(words::LanguageFrench), 238);
  EXPECT_EQ(FontCharset(9), 238);  // an unknown language is English
}

// A charset puts the families that write its script first; the East
// European set gives back the face's own order.
TEST(OptionsRules, CharsetFamiliesFollowTheScript) {
  const QStringList own = bv::FontFamilies(bv::FontFace::Comic);
  const QStringList cyrillic = CharsetFamilies(bv::FontFace::Comic, kCyrillicCharset);
  ASSERT_EQ(cyrillic.size(), own.size());
  EXPECT_TRUE(QFontDatabase::writingSystems(cyrillic.front()).contains(QFontDatabase::Cyrillic))
      << cyrillic.front().toStdString();
  if (QFontDatabase::writingSystems(own.front()).contains(QFontDatabase::Latin)) {
    EXPECT_EQ(CharsetFamilies(bv::FontFace::Comic, kEastEuropeCharset), own);
  }
  // The height is the cell of the family that comes first for the script.
  const QFont font = bv::FontByHeight(bv::FontFace::Comic, 16, true, false, kCyrillicCharset);
  EXPECT_EQ(font.families(), cyrillic);
  EXPECT_LE(bv::CellHeight(font), 16);
  EXPECT_GE(bv::CellHeight(font), 14);
  EXPECT_TRUE(font.bold());
}

TEST(OptionsModelTest, RefusedChangesLeaveEverythingAlone) {
  files::Settings settings;
  RecordingTarget target;
  OptionsModel model(settings, target);
  model.SetContext({.gameShown = true, .menuSceneUp = false, .voiceAvailable = false});
  const files::Settings before = settings;
  EXPECT_FALSE(model.ChooseFirstMoveItem(1));
  EXPECT_FALSE(model.ChooseColourScheme(1));
  EXPECT_FALSE(model.SetDiagonal(false));
  EXPECT_FALSE(model.SetVoice(true));
  EXPECT_FALSE(model.ChooseLevelItem(5));
  EXPECT_FALSE(model.ChooseMoveTimeItem(1));  // the classic level does not think by the clock
  EXPECT_FALSE(model.ChooseBoardTheme(25));
  EXPECT_FALSE(model.ChooseLanguage(4));
  EXPECT_FALSE(model.ChoosePieceSet(4));
  EXPECT_EQ(settings, before);
  EXPECT_TRUE(target.calls.empty());
}

// ---- The dialog -----------------------------------------------------------------

// An animation strip of eight frames.
QByteArray EightFrames() {
  QImage strip(40, 28 * 8, QImage::Format_ARGB32);
  strip.fill(Qt::darkGreen);
  strip.setText("Frames", "8");
  strip.setText("Delays", "5");
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter(&buffer, "png").write(strip);
  return bytes;
}

// The men of the four sets, each a disc of its own colour. The flat sets
// stand on a key colour in their bottom-left pixel, the last set on
// transparency, as the program's pictures do.
const std::map<QString, QColor>& ManColours() {
  static const std::map<QString, QColor> colours = {
      {"ImageSWhite1", QColor(250, 250, 210)}, {"ImageSRed1", QColor(210, 20, 20)},
      {"ImageSWhite3", QColor(20, 20, 200)},   {"ImageSRed3", QColor(200, 30, 60)},
      {"ImageSWhite2", QColor(230, 200, 40)},  {"ImageSRed2", QColor(150, 60, 170)},
      {"G1CheckB", QColor(10, 60, 160)},       {"G1CheckR", QColor(170, 10, 10)},
  };
  return colours;
}

QImage TestPicture(const QString& name) {
  const auto it = ManColours().find(name);
  if (it == ManColours().end()) return {};
  QImage picture(40, 40, QImage::Format_ARGB32);
  picture.fill(name.startsWith("G1") ? QColor(Qt::transparent) : QColor(255, 0, 255));
  QPainter p(&picture);
  p.setPen(Qt::NoPen);
  p.setBrush(it->second);
  p.drawEllipse(QPoint(20, 20), 15, 15);
  return picture;
}

class OptionsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    words::ProgramWords().SetLanguage(words::LanguageEnglish);
    bv::SetActiveColorScheme(0);
    static const QByteArray frames = EightFrames();
    bv::SetResourceResolver([](const QString&) { return frames; });
  }
  void TearDown() override {
    m_form.reset();
    bv::SetResourceResolver(nullptr);
    words::ProgramWords().SetLanguage(words::LanguageEnglish);
    bv::SetActiveColorScheme(0);
  }

  // Opens the dialog on the settings as they stand.
  TFormOpt& Open(const OptionsContext& context = {}) {
    if (!m_form) {
      m_form = std::make_unique<TFormOpt>(settings, target);
      m_form->SetPictureSource(TestPicture);
    }
    m_form->MarkForInitialisation(context);
    m_form->show();
    return *m_form;
  }

  files::Settings settings;
  RecordingTarget target;

 private:
  std::unique_ptr<TFormOpt> m_form;
};

void ClickBox(QAbstractButton* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(7, box->height() / 2)); }

QStringList Items(const QComboBox* list) {
  QStringList items;
  for (int i = 0; i < list->count(); ++i) items << list->itemText(i);
  return items;
}

QString Word(int entry, int language) { return QString::fromUtf8(words::WordIn(entry, language).data()); }

TEST_F(OptionsDialogTest, OpeningShowsTheSettings) {
  settings.firstCourse = 1;
  settings.level = 10;
  settings.sound = false;
  settings.rain = true;
  settings.showTime = false;
  settings.boardTheme = 12;
  settings.pieceSet = 2;
  TFormOpt& form = Open();

  EXPECT_EQ(form.size(), QSize(573, 292 + 62));  // the club band below the classic options
  EXPECT_EQ(form.windowTitle(), "Setup");
  // "You" stands first, but a first course of 1 selects the second item.
  EXPECT_EQ(Items(form.ComboBoxFHod), QStringList({"You", "The contender"}));
  EXPECT_EQ(form.ComboBoxFHod->currentIndex(), 1);
  EXPECT_EQ(form.ComboBoxItMax->currentIndex(), 2);
  EXPECT_EQ(form.ComboBoxItMax->toolTip(), QString("Depth: 4") + QLocale().decimalPoint() + "5");
  EXPECT_EQ(form.ComboBoxBoard->count(), 25);
  EXPECT_EQ(form.ComboBoxBoard->currentIndex(), 12);
  EXPECT_EQ(form.ComboBoxBoard->currentText(), "3D Maple");
  EXPECT_TRUE(form.RadioItems[2]->isChecked());
  EXPECT_EQ(form.RadioItems[1]->text(), "Dark blue and red 1");
  EXPECT_EQ(form.RadioItems[3]->text(), "Dark blue and red 2");
  EXPECT_FALSE(form.RadioItems[0]->isEnabled());
  EXPECT_FALSE(form.RadioItems[3]->isEnabled());
  EXPECT_TRUE(form.RadioItems[1]->isEnabled());
  EXPECT_FALSE(form.CheckBoxSound->isChecked());
  EXPECT_TRUE(form.CheckBoxVoice->isChecked());
  EXPECT_TRUE(form.CheckBoxRain->isChecked());
  EXPECT_FALSE(form.CheckBoxShowTime->isChecked());
  EXPECT_FALSE(form.CheckBoxDiagonal->isVisible());
  EXPECT_EQ(form.RxGIFAn2->ResourceName(), "GFEng");
  EXPECT_TRUE(form.RxGIFAn2->IsAnimating());
  EXPECT_EQ(form.RxGIFAn1->ResourceName(), "GOptionsSm");
  EXPECT_EQ(form.RxGIFAn1->Frame(), 3);
  EXPECT_FALSE(form.RxGIFAn1->IsAnimating());
  EXPECT_TRUE(target.calls.empty());
}

// Each opening reads the settings again; what changed in between shows.
TEST_F(OptionsDialogTest, EveryOpeningRereadsTheSettings) {
  TFormOpt& form = Open();
  EXPECT_EQ(form.ComboBoxItMax->currentIndex(), 0);
  QTest::keyClick(&form, Qt::Key_Escape);
  settings.level = 11;
  settings.sound = false;
  Open();
  EXPECT_EQ(form.ComboBoxItMax->currentIndex(), 3);
  EXPECT_FALSE(form.CheckBoxSound->isChecked());
}

TEST_F(OptionsDialogTest, LevelAppliesAtOnceWithItsHint) {
  TFormOpt& form = Open({.gameShown = true});
  QTest::keyClick(form.ComboBoxItMax, Qt::Key_Down);
  EXPECT_EQ(settings.level, 9);
  EXPECT_EQ(form.ComboBoxItMax->toolTip(), "Depth: 4");
  QTest::keyClick(form.ComboBoxItMax, Qt::Key_Down);
  EXPECT_EQ(settings.level, 10);
  EXPECT_EQ(target.calls, (Calls{"Level 9", "Level 10"}));
  EXPECT_TRUE(form.RxGIFAn1->IsAnimating());  // the options picture nods
}

// The master level follows the four classic ones; its time per move can be
// chosen only while it is the level, and older copies find the strongest
// classic level in the settings.
TEST_F(OptionsDialogTest, TheMasterLevelThinksForTheTimeChosenBesideIt) {
  TFormOpt& form = Open({.gameShown = true});
  EXPECT_EQ(form.ComboBoxItMax->count(), 5);
  EXPECT_EQ(form.ComboBoxItMax->itemText(4), "The master");
  EXPECT_EQ(Items(form.ComboBoxMoveTime), QStringList({"1 s", "2 s", "5 s", "10 s", "30 s"}));
  EXPECT_EQ(form.ComboBoxMoveTime->currentIndex(), 1);
  EXPECT_FALSE(form.ComboBoxMoveTime->isEnabled());

  form.ComboBoxItMax->setFocus();
  for (int i = 0; i < 4; ++i) QTest::keyClick(form.ComboBoxItMax, Qt::Key_Down);
  EXPECT_TRUE(settings.masterLevel);
  EXPECT_EQ(settings.level, 11);
  EXPECT_TRUE(form.ComboBoxMoveTime->isEnabled());
  EXPECT_EQ(form.ComboBoxItMax->toolTip(), "Time per move: 2 s");

  QTest::keyClick(form.ComboBoxMoveTime, Qt::Key_Down);
  QTest::keyClick(form.ComboBoxMoveTime, Qt::Key_Down);
  EXPECT_EQ(settings.moveSeconds, 10);
  EXPECT_EQ(form.ComboBoxItMax->toolTip(), "Time per move: 10 s");
  EXPECT_EQ(target.calls.back(), "Level 11");

  QTest::keyClick(form.ComboBoxItMax, Qt::Key_Up);
  EXPECT_FALSE(settings.masterLevel);
  EXPECT_EQ(settings.level, 11);
  EXPECT_FALSE(form.ComboBoxMoveTime->isEnabled());
  EXPECT_EQ(settings.moveSeconds, 10);  // kept for the next time

  // Reopened on a master level setting, the dialog shows it.
  settings.masterLevel = true;
  QTest::keyClick(&form, Qt::Key_Escape);
  Open();
  EXPECT_EQ(form.ComboBoxItMax->currentIndex(), 4);
  EXPECT_EQ(form.ComboBoxMoveTime->currentIndex(), 3);
}

TEST_F(OptionsDialogTest, LevelHintUsesTheDecimalSeparatorOfTheLocale) {
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  settings.level = 10;
  TFormOpt& form = Open();
  QLocale::setDefault(before);
  EXPECT_EQ(form.ComboBoxItMax->toolTip(), "Depth: 4,5");
}

TEST_F(OptionsDialogTest, FirstMoveListSetsTheFirstCourse) {
  TFormOpt& form = Open();
  QTest::keyClick(form.ComboBoxFHod, Qt::Key_Down);
  EXPECT_EQ(settings.firstCourse, 1);
  QTest::keyClick(form.ComboBoxFHod, Qt::Key_Up);
  EXPECT_EQ(settings.firstCourse, 2);
  EXPECT_EQ(target.calls, (Calls{"FirstCourse 1", "FirstCourse 2"}));
}

// During a game the first move, the scheme and the diagonal switch stay as
// they are; the level can still be changed.
TEST_F(OptionsDialogTest, GameShownLocksFirstMoveSchemeAndDiagonal) {
  TFormOpt& form = Open({.gameShown = true});
  EXPECT_FALSE(form.ComboBoxFHod->isEnabled());
  EXPECT_FALSE(form.ComboBoxTema->isEnabled());
  EXPECT_FALSE(form.CheckBoxDiagonal->isEnabled());
  EXPECT_TRUE(form.ComboBoxItMax->isEnabled());
  QTest::keyClick(form.ComboBoxFHod, Qt::Key_Down);
  QTest::keyClick(form.ComboBoxTema, Qt::Key_Down);
  EXPECT_EQ(settings.firstCourse, 2);
  EXPECT_EQ(settings.colourTheme, 0);
  EXPECT_TRUE(target.calls.empty());

  // The next opening outside a game frees them again.
  QTest::keyClick(&form, Qt::Key_Escape);
  Open({.gameShown = false});
  EXPECT_TRUE(form.ComboBoxFHod->isEnabled());
  EXPECT_TRUE(form.ComboBoxTema->isEnabled());
  EXPECT_TRUE(form.CheckBoxDiagonal->isEnabled());
}

struct SwitchCase {
  const char* name;
  bool files::Settings::*setting;
  QCheckBox* TFormOpt::*box;
  const char* call;  // the target call of a change to off, empty for none
};
class SwitchTest : public OptionsDialogTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(SwitchTest, ClickCopiesTheCheckState) {
  const SwitchCase& c = GetParam();
  TFormOpt& form = Open();
  QCheckBox* box = form.*(c.box);
  box->show();  // the diagonal box is hidden but still takes its state
  ASSERT_TRUE(box->isChecked());
  ClickBox(box);
  EXPECT_FALSE(settings.*(c.setting));
  ClickBox(box);
  EXPECT_TRUE(settings.*(c.setting));
  const Calls expected = *c.call ? Calls{std::string(c.call) + " 0", std::string(c.call) + " 1"} : Calls{};
  EXPECT_EQ(target.calls, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, SwitchTest,
    ::testing::Values(SwitchCase{"Sound", &files::Settings::sound, &TFormOpt::CheckBoxSound, "Sound"},
                      SwitchCase{"Voice", &files::Settings::voice, &TFormOpt::CheckBoxVoice, "Voice"},
                      SwitchCase{"ShowTime", &files::Settings::showTime, &TFormOpt::CheckBoxShowTime, "ShowTime"},
                      SwitchCase{"Diagonal", &files::Settings::diagonal, &TFormOpt::CheckBoxDiagonal, ""}),
    [](const ::testing::TestParamInfo<SwitchCase>& paramInfo) { return std::string(paramInfo.param.name); });

class RainTest : public OptionsDialogTest, public ::testing::WithParamInterface<bool> {};

// The rain is kept on in the settings either way, but is heard only while
// the menu scene is up.
TEST_P(RainTest, HeardOnlyOverTheMenuScene) {
  const bool menuUp = GetParam();
  TFormOpt& form = Open({.menuSceneUp = menuUp});
  ClickBox(form.CheckBoxRain);
  EXPECT_TRUE(settings.rain);
  ClickBox(form.CheckBoxRain);
  EXPECT_FALSE(settings.rain);
  EXPECT_EQ(target.calls, (Calls{menuUp ? "Rain 1" : "Rain 0", "Rain 0"}));
}

INSTANTIATE_TEST_SUITE_P(MenuScene, RainTest, ::testing::Bool());

TEST_F(OptionsDialogTest, WithoutSpeechTheVoiceStaysOff) {
  settings.voice = true;
  TFormOpt& form = Open({.voiceAvailable = false});
  EXPECT_FALSE(form.CheckBoxVoice->isChecked());
  EXPECT_FALSE(form.CheckBoxVoice->isEnabled());
  ClickBox(form.CheckBoxVoice);
  EXPECT_FALSE(form.CheckBoxVoice->isChecked());
  EXPECT_TRUE(target.calls.empty());
}

struct BoardCase {
  int setBefore;
  int setIn3D;
  Calls calls;
};
class BoardThemeTest : public OptionsDialogTest, public ::testing::WithParamInterface<BoardCase> {};

// Going to a 3D board takes the flat-only sets away (set 1 comes in their
// place, loaded after the board); going back offers them again without
// changing the set.
TEST_P(BoardThemeTest, PerspectiveBoardsOfferTwoSets) {
  const BoardCase& c = GetParam();
  settings.pieceSet = c.setBefore;
  TFormOpt& form = Open();
  for (QRadioButton* item : form.RadioItems) EXPECT_TRUE(item->isEnabled());

  QTest::keyClick(form.ComboBoxBoard, Qt::Key_End);
  EXPECT_EQ(settings.boardTheme, 24);
  EXPECT_EQ(settings.pieceSet, c.setIn3D);
  EXPECT_TRUE(form.RadioItems[static_cast<std::size_t>(c.setIn3D)]->isChecked());
  EXPECT_FALSE(form.RadioItems[0]->isEnabled());
  EXPECT_FALSE(form.RadioItems[3]->isEnabled());
  EXPECT_EQ(target.calls, c.calls);

  target.calls.clear();
  QTest::keyClick(form.ComboBoxBoard, Qt::Key_Home);
  EXPECT_EQ(settings.boardTheme, 0);
  EXPECT_EQ(settings.pieceSet, c.setIn3D);
  for (QRadioButton* item : form.RadioItems) EXPECT_TRUE(item->isEnabled());
  EXPECT_TRUE(form.RadioItems[static_cast<std::size_t>(c.setIn3D)]->isChecked());
  EXPECT_EQ(target.calls, (Calls{"BoardTheme 0"}));
}

INSTANTIATE_TEST_SUITE_P(Sets, BoardThemeTest,
                         ::testing::Values(BoardCase{0, 1, {"BoardTheme 24", "PieceSet 1"}},
                                           BoardCase{3, 1, {"BoardTheme 24", "PieceSet 1"}},
                                           BoardCase{1, 1, {"BoardTheme 24"}}, BoardCase{2, 2, {"BoardTheme 24"}}));

TEST_F(OptionsDialogTest, PieceSetClickLoadsTheSet) {
  TFormOpt& form = Open();
  ClickBox(form.RadioItems[2]);
  EXPECT_EQ(settings.pieceSet, 2);
  ClickBox(form.RadioItems[0]);
  EXPECT_EQ(settings.pieceSet, 0);
  EXPECT_EQ(target.calls, (Calls{"PieceSet 2", "PieceSet 0"}));
}

TEST_F(OptionsDialogTest, DisabledSetsCannotBeChosenOnA3DBoard) {
  settings.boardTheme = 20;
  TFormOpt& form = Open();
  ClickBox(form.RadioItems[3]);
  ClickBox(form.RadioItems[0]);
  EXPECT_EQ(settings.pieceSet, 1);
  EXPECT_TRUE(form.RadioItems[1]->isChecked());
  EXPECT_TRUE(target.calls.empty());
}

// The dialog as the player sees it: the two men of the chosen set over the
// dialog's gradient, whose key colour or transparency lets the gradient
// show at their corners.
TEST_F(OptionsDialogTest, PreviewsShowTheMenOfTheSetOnTheGradient) {
  TFormOpt& form = Open();
  const auto check = [&](const char* white, const char* red) {
    const QImage shot = form.grab().toImage();
    const bv::ColorScheme& scheme = bv::ActiveColorScheme();
    const QColor corner =
        bv::ToQColor(bv::GradientLineColor(scheme.dialogTop, scheme.dialogBottom, form.height(), 171));
    EXPECT_EQ(shot.pixelColor(245, 190), ManColours().at(white)) << white;
    EXPECT_EQ(shot.pixelColor(305, 190), ManColours().at(red)) << red;
    EXPECT_EQ(shot.pixelColor(226, 171), corner);
    EXPECT_EQ(shot.pixelColor(286, 171), corner);
  };
  check("ImageSWhite3", "ImageSRed3");
  ClickBox(form.RadioItems[3]);
  check("G1CheckB", "G1CheckR");
  ClickBox(form.RadioItems[0]);
  check("ImageSWhite1", "ImageSRed1");
  ClickBox(form.RadioItems[2]);
  check("ImageSWhite2", "ImageSRed2");
}

TEST_F(OptionsDialogTest, SchemeChangeRecoloursTheDialogAtOnce) {
  TFormOpt& form = Open();
  QTest::keyClick(form.ComboBoxTema, Qt::Key_Down);
  EXPECT_EQ(settings.colourTheme, 1);
  EXPECT_EQ(target.calls, (Calls{"ColourScheme 1"}));
  EXPECT_EQ(bv::ActiveColorSchemeIndex(), 1);

  const bv::ColorScheme& scheme = bv::ColorSchemeAt(1);
  EXPECT_EQ(form.LabelTema->palette().color(QPalette::WindowText), bv::ToQColor(scheme.dialogText));
  EXPECT_EQ(form.ComboBoxBoard->palette().color(QPalette::Base), bv::ToQColor(scheme.inputBack));
  EXPECT_EQ(form.CButton1->Colors().face, bv::ToQColor(scheme.buttonFace));
  // An empty spot between the columns shows the new gradient; the piece-set
  // group its input colour.
  const QImage shot = form.grab().toImage();
  EXPECT_EQ(shot.pixelColor(380, 200),
            bv::ToQColor(bv::GradientLineColor(scheme.dialogTop, scheme.dialogBottom, form.height(), 200)));
  // The group's frame shades its fill a little.
  const QColor group = shot.pixelColor(300, 91);  // between two items
  const QColor back = bv::ToQColor(scheme.inputBack);
  EXPECT_LE(std::abs(group.red() - back.red()) + std::abs(group.green() - back.green()) +
                std::abs(group.blue() - back.blue()),
            12)
      << group.name().toStdString();
}

// Switching the language re-labels the dialog at once, sets the character
// set of the listed fonts and changes the flag; switching back gives the
// East European set, not the default one.
TEST_F(OptionsDialogTest, LanguageSwitchRelabelsAtOnce) {
  settings.level = 10;
  TFormOpt& form = Open();
  QTest::keyClick(form.ComboBoxLang, Qt::Key_Down);

  const int ru = words::LanguageRussian;
  EXPECT_EQ(settings.language, ru);
  EXPECT_EQ(words::ProgramWords().Language(), ru);
  EXPECT_EQ(target.calls, (Calls{"Language 1"}));
  EXPECT_EQ(target.wordsLanguageAtCall, ru);  // the window re-labels itself in the new language
  EXPECT_EQ(form.windowTitle(), Word(26, ru));
  EXPECT_EQ(form.LabelFHod->text(), QString::fromUtf8("Первый ход:"));
  EXPECT_EQ(Items(form.ComboBoxFHod), QStringList({QString::fromUtf8("Вы"), QString::fromUtf8("Соперник")}));
  EXPECT_EQ(form.ComboBoxItMax->itemText(0), QString::fromUtf8("Лох"));
  EXPECT_EQ(form.ComboBoxItMax->toolTip(), QString::fromUtf8("Глубина: 4") + QLocale().decimalPoint() + "5");
  EXPECT_EQ(form.ComboBoxItMax->currentIndex(), 2);
  EXPECT_EQ(form.RadioItems[1]->text(), QString::fromUtf8("Синие и красные 1"));
  EXPECT_EQ(form.RadioItems[2]->text(), QString::fromUtf8("Жёлтые и фиолетовые"));
  EXPECT_EQ(form.ComboBoxLang->itemText(0), QString::fromUtf8("Английский"));
  EXPECT_EQ(form.ComboBoxLang->currentIndex(), ru);
  EXPECT_EQ(form.CheckBoxSound->text(), QString::fromUtf8("Включить"));
  EXPECT_EQ(form.ComboBoxBoard->itemText(0), Word(130, ru));
  EXPECT_EQ(form.RxGIFAn2->ResourceName(), "GFRus");
  EXPECT_TRUE(form.RxGIFAn2->IsAnimating());
  EXPECT_TRUE(form.RxGIFAn1->IsAnimating());

  EXPECT_EQ(form.FontCharsetInUse(), 204);
  const QStringList cyrillic = CharsetFamilies(bv::FontFace::Comic, kCyrillicCharset);
  for (QWidget* w : std::initializer_list<QWidget*>{form.ComboBoxBoard, form.RadioGroup1, form.ComboBoxLang,
                                                    form.LabelItMax, form.ComboBoxTema, form.LabelFHod,
                                                    form.ComboBoxItMax, form.ComboBoxFHod, form.CheckBoxSound,
                                                    form.CheckBoxVoice, form.CheckBoxRain, form.CheckBoxShowTime}) {
    EXPECT_EQ(w->font().families(), cyrillic) << w->metaObject()->className();
    EXPECT_EQ(w->font(), bv::FontByHeight(bv::FontFace::Comic, 16, false, false, kCyrillicCharset));
  }
  EXPECT_EQ(form.RadioItems[0]->font().families(), cyrillic);  // the items take the group's font
  EXPECT_EQ(form.LabelBoard->font().families(), bv::FontFamilies(bv::FontFace::Comic));

  target.calls.clear();
  QTest::keyClick(form.ComboBoxLang, Qt::Key_Up);
  EXPECT_EQ(target.calls, (Calls{"Language 0"}));
  EXPECT_EQ(form.FontCharsetInUse(), 238);
  EXPECT_EQ(form.ComboBoxBoard->font().families(), CharsetFamilies(bv::FontFace::Comic, kEastEuropeCharset));
  EXPECT_EQ(form.LabelFHod->text(), "The first course:");
  EXPECT_EQ(form.windowTitle(), "Setup");
  EXPECT_EQ(form.RxGIFAn2->ResourceName(), "GFEng");
}

// The endgame databases' line: hidden unless the program gives a source,
// then read from it at each opening, twice a second while open (a build's
// progress moves without a click) and at once in a new language.
TEST_F(OptionsDialogTest, TheEndgamesLineFollowsItsSourceWhileOpen) {
  TFormOpt& form = Open();
  EXPECT_FALSE(form.LabelEndgames->isVisible());

  int percent = 10;
  form.SetEndgamesSource([&percent] {
    return TFormOpt::EndgamesStatus{quarnel::Word(800).arg(percent), QStringLiteral("hint %1").arg(percent)};
  });
  EXPECT_TRUE(form.LabelEndgames->isVisible());
  EXPECT_EQ(form.LabelEndgames->text(), "Endgames: building, 10 % (not ready yet)");
  EXPECT_EQ(form.LabelEndgames->toolTip(), "hint 10");
  percent = 55;
  QTRY_COMPARE_WITH_TIMEOUT(form.LabelEndgames->text(), QString("Endgames: building, 55 % (not ready yet)"), 5000);

  QTest::keyClick(form.ComboBoxLang, Qt::Key_Down);
  EXPECT_EQ(form.LabelEndgames->text(), Word(800, words::LanguageRussian).arg(55));

  QTest::keyClick(&form, Qt::Key_Escape);
  percent = 70;
  Open();
  EXPECT_EQ(form.LabelEndgames->text(), Word(800, words::LanguageRussian).arg(70));
}

// Every state's words fit the line in every language, in the dialog's font.
TEST_F(OptionsDialogTest, TheEndgamesWordsFitTheirLine) {
  TFormOpt& form = Open();
  form.SetEndgamesSource([] { return TFormOpt::EndgamesStatus{}; });
  for (int language = 0; language < words::LanguageCount; ++language) {
    settings.language = language;
    words::ProgramWords().SetLanguage(language);
    form.ApplyLanguage();
    const QFontMetrics metrics(form.LabelEndgames->font());
    for (int entry = 800; entry <= 803; ++entry) {
      const QString text = Word(entry, language).arg(100);
      const QRect needed = metrics.boundingRect(QRect(0, 0, form.LabelEndgames->width(), 1000), Qt::TextWordWrap, text);
      EXPECT_LE(needed.height(), form.LabelEndgames->height()) << entry << " " << text.toStdString();
      EXPECT_LE(needed.width(), form.LabelEndgames->width()) << entry << " " << text.toStdString();
    }
  }
}

// A dialog opened with French in the settings comes up in French.
TEST_F(OptionsDialogTest, OpensInTheLanguageOfTheSettings) {
  settings.language = words::LanguageFrench;
  words::ProgramWords().SetLanguage(words::LanguageFrench);
  TFormOpt& form = Open();
  EXPECT_EQ(form.LabelLang->text(), Word(180, words::LanguageFrench));
  EXPECT_EQ(form.ComboBoxLang->currentIndex(), words::LanguageFrench);
  EXPECT_EQ(form.RxGIFAn2->ResourceName(), "GFFra");
  EXPECT_EQ(form.FontCharsetInUse(), 238);
}

// ---- Closing ----------------------------------------------------------------------

// The program's way in: modal, centred on its parent, loaded on showing.
TEST_F(OptionsDialogTest, ExecuteShowsModallyOverTheParent) {
  QWidget main;
  main.setGeometry(100, 100, 900, 600);
  main.show();
  settings.level = 11;
  TFormOpt form(settings, target, &main);
  form.SetPictureSource(TestPicture);
  bool seen = false;
  QTimer::singleShot(0, [&] {
    seen = QApplication::activeModalWidget() == &form;
    EXPECT_EQ(form.ComboBoxItMax->currentIndex(), 3);
    EXPECT_FALSE(form.ComboBoxFHod->isEnabled());
    QTest::keyClick(&form, Qt::Key_Escape);
  });
  form.Execute({.gameShown = true});
  EXPECT_TRUE(seen);
  EXPECT_FALSE(form.isVisible());
}

TEST_F(OptionsDialogTest, EscapeClosesAndClearsTheAnimations) {
  TFormOpt& form = Open();
  QTest::keyClick(&form, Qt::Key_Escape);
  EXPECT_FALSE(form.isVisible());
  EXPECT_TRUE(form.RxGIFAn1->IsEmpty());
  EXPECT_TRUE(form.RxGIFAn2->IsEmpty());
  EXPECT_FALSE(form.RxGIFAn2->IsAnimating());
}

TEST_F(OptionsDialogTest, OkClosesOnlyWhenArmed) {
  TFormOpt& form = Open();
  // A click that arrives while the pointer is elsewhere does nothing.
  form.CButton1->click();
  EXPECT_TRUE(form.isVisible());
  // The pointer arms it on the way in.
  QTest::mouseMove(form.CButton1, QPoint(20, 10));
  QTest::mouseClick(form.CButton1, Qt::LeftButton, {}, QPoint(20, 10));
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.result(), QDialog::Accepted);
}

class OkKeyTest : public OptionsDialogTest, public ::testing::WithParamInterface<Qt::Key> {};

TEST_P(OkKeyTest, KeyOnTheFocusedButtonCloses) {
  TFormOpt& form = Open();
  QTest::keyClick(form.CButton1, GetParam());
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.result(), QDialog::Accepted);
}

INSTANTIATE_TEST_SUITE_P(Keys, OkKeyTest, ::testing::Values(Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space));

// Settings changed in the dialog stay changed after it closes: there is no
// Cancel.
TEST_F(OptionsDialogTest, ClosingKeepsTheChanges) {
  TFormOpt& form = Open();
  QTest::keyClick(form.ComboBoxItMax, Qt::Key_End);
  ClickBox(form.CheckBoxSound);
  QTest::keyClick(&form, Qt::Key_Escape);
  EXPECT_EQ(settings.level, 11);
  EXPECT_FALSE(settings.sound);
}

}  // namespace
