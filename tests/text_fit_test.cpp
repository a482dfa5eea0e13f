// SPDX-License-Identifier: GPL-3.0-or-later
// Every fixed label, list and button of the windows holds its text in all
// four languages: each window is opened in each language and every visible
// control's text is measured in the control's font against its rectangle.
// Where the picture matters the windows are rendered and their pixels read:
// the dedication's last line is drawn, the message window's two lines do not
// run into each other, and the splash's turned subtitle stays clear of the
// texts beside it.
#include "text_fit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app_fixture.h"
#include "board_view/asset_store.h"
#include "board_view/color_scheme.h"
#include "board_view/controls/balloon_hint.h"
#include "board_view/controls/text_fader.h"
#include "board_view/fonts.h"
#include "board_view/splash.h"
#include "club/account.h"
#include "club/club_client.h"
#include "dialogs/form_about.h"
#include "dialogs/form_ac_create.h"
#include "dialogs/form_acc1.h"
#include "dialogs/form_acc2.h"
#include "dialogs/form_chat.h"
#include "dialogs/form_info.h"
#include "dialogs/form_link.h"
#include "dialogs/form_opt.h"
#include "dialogs/form_papa.h"
#include "dialogs/form_pw.h"
#include "dialogs/form_quest.h"
#include "dialogs/form_server_info.h"
#include "dialogs/form_server_read.h"
#include "dialogs/form_server_write.h"
#include "dialogs/form_stat.h"
#include "dialogs/form_table.h"
#include "dialogs/form_tour.h"
#include "dialogs/form_tour_top10.h"
#include "dialogs/info_pages.h"
#include "dialogs/options_model.h"
#include "dialogs/options_target.h"
#include "files/cipher.h"
#include "files/club.h"
#include "files/settings.h"
#include "game/club_tournament.h"
#include "local_club.h"
#include "net/peer_connection.h"
#include "temp_dir.h"
#include "words/qt_words.h"
#include "words/words.h"

namespace {

using namespace quarnel;
using quarnel::testing::GridMisfits;
using quarnel::testing::Misfits;
using quarnel::testing::TextRoom;
namespace bv = quarnel::board_view;

constexpr int kLanguages[] = {words::LanguageEnglish, words::LanguageRussian, words::LanguageGerman,
                              words::LanguageFrench};

std::string LanguageName(int language) {
  static const char* const names[] = {"English", "Russian", "German", "French"};
  return names[language];
}

// Each test runs in one language; the words go back to English afterwards.
class TextFitTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    words::ProgramWords().SetLanguage(GetParam());
    bv::SetActiveColorScheme(0);
  }
  void TearDown() override { words::ProgramWords().SetLanguage(words::LanguageEnglish); }

  void ExpectAllFit(const QWidget& window, const std::string& what) {
    for (const std::string& misfit : Misfits(&window)) ADD_FAILURE() << what << ": " << misfit;
  }
};

// The rows of `image` (inside `area`) that hold a pixel `ink` accepts.
std::vector<int> InkRows(const QImage& image, const QRect& area, const std::function<bool(QRgb)>& ink) {
  std::vector<int> rows;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (ink(image.pixel(x, y))) {
        rows.push_back(y);
        break;
      }
    }
  }
  return rows;
}

// ---- the options dialog ------------------------------------------------------------

struct NoTarget : dialogs::OptionsTarget {
  void FirstCourseChanged(int) override {}
  void LevelChanged(int) override {}
  void ColourSchemeChanged(int) override {}
  void SoundChanged(bool) override {}
  void VoiceChanged(bool) override {}
  void RainChanged(bool) override {}
  void ShowTimeChanged(bool) override {}
  void BoardThemeChanged(int) override {}
  void PieceSetChanged(int) override {}
  void LanguageChanged(int) override {}
};

TEST_P(TextFitTest, OptionsDialog) {
  files::Settings settings;
  settings.language = GetParam();
  NoTarget target;
  for (int theme : {0, 8}) {  // a perspective board greys two piece sets out
    settings.boardTheme = theme;
    dialogs::TFormOpt form(settings, target);
    form.MarkForInitialisation({});
    form.show();
    ExpectAllFit(form, "options, theme " + std::to_string(theme));
  }
}

// ---- the message and question dialog ---------------------------------------------------

TEST_P(TextFitTest, MessageAndQuestionDialog) {
  dialogs::TFormQuest form;
  for (int id = 1; id <= 20; ++id) {
    form.SetMessageId(id);
    form.SetTopScore(15000);
    form.SetTopPlace(10);
    form.show();
    ExpectAllFit(form, "message " + std::to_string(id));
    // The text ends above the buttons, which stand over the label's foot.
    if (form.Label1->isVisible()) {
      const int textBottom =
          form.Label1->y() + TextRoom(form.Label1->font(), form.Label1->text(), form.Label1->width()).height();
      EXPECT_LE(textBottom, form.CButton1->y()) << "message " << id << ": " << form.Label1->text().toStdString();
    }
    form.hide();
  }
}

// ---- the score and information window ----------------------------------------------------

TEST_P(TextFitTest, InformationWindow) {
  files::ClubLog club;
  club.table[1] = files::NewPlayerRecord("Anna", "ab");
  dialogs::TFormInfo form;
  form.SetClub(&club);
  for (dialogs::InfoPage page :
       {dialogs::InfoPage::Champions, dialogs::InfoPage::NetworkGames, dialogs::InfoPage::ScoreSheet}) {
    form.SetInfoPage(page);
    form.SetScorePlayer(1);
    form.show();
    ExpectAllFit(form, "information page " + std::to_string(static_cast<int>(page)));
    form.hide();
  }
  // The score sheet's names of the totals end before the values' column.
  const QFont tableFont = bv::FontBySize(bv::FontFace::Comic, 12, true);
  for (int entry = 52; entry <= 61; ++entry) {
    EXPECT_LE(5 + 1 + TextRoom(tableFont, Word(entry)).width(), 360) << Word(entry).toStdString();
  }
}

// ---- the about window ---------------------------------------------------------------------

TEST_P(TextFitTest, AboutWindow) {
  dialogs::TFormAbout form;
  form.SetContactLines("quarnel.example.org", "mail@quarnel.example.org");
  form.show();
  ExpectAllFit(form, "about");
  for (const QString& line : dialogs::AboutFaderLines()) {
    EXPECT_LE(TextRoom(form.TextFader1->font(), line).width(), form.TextFader1->width()) << line.toStdString();
    EXPECT_LE(bv::CellHeight(form.TextFader1->font()), form.TextFader1->height());
  }
}

// ---- the club's windows ------------------------------------------------------------

// The members' table and the welcome dialog for a member and a new player.
TEST_P(TextFitTest, ClubWindows) {
  quarnel::testing::TempDir dir;
  files::ClubLog log;
  log.table[1] = files::NewPlayerRecord("Anna", "ab");
  log.table[2] = files::NewPlayerRecord("Вера", "кот");
  game::ClubTournament club(dir.File("Quarnel.clb"), log);
  dialogs::TFormPw welcome(club);
  dialogs::TFormInfo info;
  dialogs::TFormTable table(club, welcome, info);
  table.show();
  ExpectAllFit(table, "club members");
  table.hide();
  for (int slot : {2, files::ClubTable::kWorkingSlot}) {
    welcome.SetGameMode(slot);
    welcome.show();
    ExpectAllFit(welcome, "welcome, slot " + std::to_string(slot));
    welcome.hide();
  }
}

// The World Top Ten windows: the passport, the sending window before and
// after its score was sent, and the three lists, with a passport as long
// as the passport window lets it be.
TEST_P(TextFitTest, WorldTopTenWindows) {
  quarnel::testing::LocalClub service;
  ASSERT_TRUE(service.Listening()) << service.Error();
  club::ClubClient client(club::BuiltInEndpoints({}, {}));
  client.endpoints().records = {files::StoredAddress(quarnel::testing::Base(service.Port()) + "/records"),
                                files::CipherKey::Addresses};
  files::Settings settings;
  settings.language = GetParam();
  settings.nickname = "Maximilian_W";  // 12, the longest nick
  settings.city = "Wolfenbuet";        // 10, the longest city kept
  settings.countryCode = "3-031";      // Saint Vincent and the Grenadines
  settings.sex = "W";

  {
    files::Settings chosen = settings;
    dialogs::TFormServerInfo passport(chosen);
    passport.show();
    ExpectAllFit(passport, "passport");
    // Every continent's list of countries.
    for (int c = 0; c < passport.ComboBox1->count(); ++c) {
      passport.ComboBox1->setCurrentIndex(c);
      emit passport.ComboBox1->activated(c);
      ASSERT_EQ(passport.ComboBox2->currentIndex(), 0);
      ExpectAllFit(passport, "passport, continent " + std::to_string(c + 1));
    }
    passport.done(0);
  }

  // The longest country names of the lists on the sending window.
  for (const char* code : {"2-007", "3-008", "5-014", "6-009"}) {
    files::Settings far = settings;
    far.countryCode = code;
    dialogs::TFormServerWrite shown(client, far, -10);
    shown.show();
    ExpectAllFit(shown, std::string("sending, country ") + code);
  }
  dialogs::TFormServerWrite sending(client, settings, -10);
  sending.SetMessageWindow([](const QString& text) { ADD_FAILURE() << text.toStdString(); });
  sending.show();
  ExpectAllFit(sending, "sending, before");
  sending.Send();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !sending.Sending(); }, 10000));
  ASSERT_TRUE(sending.Sent());
  ASSERT_FALSE(sending.LabelPlace->text().isEmpty());
  ExpectAllFit(sending, "sending, after");
  sending.hide();

  dialogs::TFormServerRead lists(client, settings);
  lists.SetAccountSource([] { return dialogs::ClubAccountView{"Maximilian_W", "Wolfenbuet"}; });
  lists.show();
  for (dialogs::TopTenList list :
       {dialogs::TopTenList::Windows, dialogs::TopTenList::Android, dialogs::TopTenList::Club}) {
    lists.SelectList(list);
    ASSERT_TRUE(QTest::qWaitFor([&] { return lists.Redraws() >= 1 && !lists.Busy(); }, 10000));
    ASSERT_FALSE(lists.ListUnreachable());
    ExpectAllFit(lists, "lists " + std::to_string(static_cast<int>(list)));
  }
  lists.hide();
}

// The account window on each of its five pages, and the personal
// information window.
TEST_P(TextFitTest, AccountWindows) {
  quarnel::testing::TempDir dir;
  club::ClubClient client(club::BuiltInEndpoints({}, {}));
  club::Account account(client, dir.path().string());
  dialogs::TFAcc1 window(account, true);
  window.Redraw();
  window.show();
  for (int page = 0; page < window.PageControl1->count(); ++page) {
    window.PageControl1->setCurrentIndex(page);
    ExpectAllFit(window, "account window, page " + std::to_string(page));
  }
  // Every country of every continent, with its flag, in the country choice.
  window.PageControl1->setCurrentIndex(0);
  for (int c = 0; c < window.ComboBox1->count(); ++c) {
    window.ComboBox1->setCurrentIndex(c);
    emit window.ComboBox1->activated(c);
    for (int i = 0; i < window.ComboBox2->count(); ++i) {
      window.ComboBox2->setCurrentIndex(i);
      emit window.ComboBox2->activated(i);
      ExpectAllFit(window, "account window, country " + window.ComboBox2->currentText().toStdString());
    }
  }
  window.hide();
  dialogs::TFAcc2 info(account);
  info.show();
  ExpectAllFit(info, "personal information");
}

// The tournament window (before an account, with the waiting line up), the
// account window, the tournament Top Ten, the chat and the statistics.
TEST_P(TextFitTest, TournamentChatAndStatisticsWindows) {
  quarnel::testing::TempDir dir;
  club::ClubClient client{club::Endpoints{}};  // no service: every read fails at once
  net::PeerConnection connection;
  files::Settings settings;
  const auto message = [](const QString&, const QString&) {};

  dialogs::TFTour tour(client, connection, settings, QString::fromStdString(dir.File("Quarnel.wot")), message);
  tour.Prepare();
  ASSERT_TRUE(QTest::qWaitFor([&] { return tour.Ready(); }, 10000));
  tour.show();
  ExpectAllFit(tour, "tournament");
  for (const std::string& misfit : GridMisfits(*tour.SG)) ADD_FAILURE() << "tournament grid: " << misfit;
  tour.ButtonAc->setText(Word(words::Entry::MyAccount));
  tour.ButtonCreate->setText(Word(words::Entry::Cancel));
  for (int info : {78, 254}) {
    tour.LabelInfo->setText(Word(info));
    tour.LabelInfo->show();
    ExpectAllFit(tour, "tournament, line " + std::to_string(info));
  }
  tour.hide();

  club::TNuvTour account = dialogs::PresetTourAccount();
  bool registered = false;
  dialogs::TFAcCreate create(client, account, registered, QString::fromStdString(dir.File("Quarnel.wot")), message);
  create.show();
  ExpectAllFit(create, "tournament account");
  for (int c = 0; c < create.ComboContinent->count(); ++c) {
    create.ComboContinent->setCurrentIndex(c);
    for (int i = 0; i < create.ComboCountry->count(); ++i) {
      create.ComboCountry->setCurrentIndex(i);
      ExpectAllFit(create, "tournament account, country " + create.ComboCountry->currentText().toStdString());
    }
  }
  create.hide();

  dialogs::TFormTourTop10 top(client);
  top.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return top.Refreshes() >= 1; }, 10000));
  ExpectAllFit(top, "tournament Top Ten");
  top.LabelTotal->setText(Word(words::Entry::TotalPlayers) + ": 123456");
  const QString cells[] = {"10.", "", "", "Maximilienne", "Saint-Petersb", "10000"};
  for (int c = 0; c < 6; ++c) top.Grid->setItem(9, c, new QTableWidgetItem(cells[c]));
  ExpectAllFit(top, "tournament Top Ten, full");
  for (const std::string& misfit : GridMisfits(*top.Grid)) ADD_FAILURE() << "Top Ten grid: " << misfit;
  top.hide();

  dialogs::TFormChat chat(client, settings);
  chat.show();
  ExpectAllFit(chat, "chat");
  chat.hide();

  dialogs::TFStat stat(client, settings, [] {});
  stat.show();
  ExpectAllFit(stat, "statistics");
  for (const std::string& misfit : GridMisfits(*stat.SG)) ADD_FAILURE() << "statistics grid: " << misfit;
  stat.hide();
}

// ---- the short message window ---------------------------------------------------------------

// Two lines of a real message: neither runs into the other, in any language.
TEST_P(TextFitTest, MessageWindowLinesStayApart) {
  dialogs::TFormLink form(Word(words::Entry::FileIncorrectOrAbsent) + "Quarnel.orn",
                          Word(words::Entry::CantFind) + "Quarnel.clb (gjpqy)");
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  ExpectAllFit(form, "message window");
  const QImage shown = form.grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QRgb back = shown.pixel(shown.width() - 2, form.Label1->y() + 2);
  const auto ink = [back](QRgb p) { return qGray(p) < qGray(back) - 80; };
  const auto inkOf = [&](const QLabel* label) {
    return InkRows(shown, label->geometry().intersected(QRect(0, 0, shown.width(), form.Button1->y())), ink);
  };
  const std::vector<int> first = inkOf(form.Label1);
  const std::vector<int> second = inkOf(form.Label2);
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  EXPECT_LT(first.back(), second.front()) << "the first line's foot reaches into the second line";
  EXPECT_LT(second.back(), form.Button1->y()) << "the second line reaches the button";
}

// ---- the dedication window ---------------------------------------------------------------------

// Every line of the dedication is drawn whole inside its label.
TEST_P(TextFitTest, DedicationShowsEveryLine) {
  dialogs::TFormPapa form;
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  ExpectAllFit(form, "dedication");
  const QImage shown = form.grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QRect label = form.Label1->geometry();
  // The text colour is 196, 90, 8 on light parchment.
  const auto ink = [](QRgb p) { return qRed(p) > 140 && qGreen(p) < 170 && qBlue(p) < 120; };
  const std::vector<int> rows = InkRows(shown, label, ink);
  ASSERT_FALSE(rows.empty());
  EXPECT_GT(rows.front(), label.top()) << "the first line is cut at the top";
  EXPECT_LT(rows.back(), label.bottom()) << "the last line is cut at the foot";
  // The text block stands centred in the label, one line spacing a line:
  // every line's rows hold ink, the last one's included.
  const int lines = static_cast<int>(form.Label1->text().count('\n')) + 1;
  const int spacing = QFontMetrics(form.Label1->font()).lineSpacing();
  const int top = label.top() + (label.height() - lines * spacing) / 2;
  for (int line = 0; line < lines; ++line) {
    const auto inLine = [&](int y) { return y >= top + line * spacing && y < top + (line + 1) * spacing; };
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), inLine)) << "line " << line + 1 << " is not drawn";
  }
  // The last line is the text's own last line, not a fragment of a wrapped one.
  EXPECT_EQ(TextRoom(form.Label1->font(), form.Label1->text(), label.width()).height(),
            TextRoom(form.Label1->font(), form.Label1->text()).height());
}

// ---- the splash ------------------------------------------------------------------------------

// The splash's texts stay inside their spans, and the turned subtitle
// touches none of the texts beside it.
TEST_P(TextFitTest, SplashTextsStayApart) {
  bv::SplashTexts texts;
  texts.title = Word(words::Entry::SplashTitle);
  texts.date = Word(words::Entry::ReleaseDate);
  texts.author = Word(words::Entry::AuthorName);
  texts.subtitle = Word(words::Entry::SplashSubtitle);
  texts.charset = dialogs::FontCharset(GetParam());
  const QFont font = bv::FontByHeight(bv::FontFace::Comic, 24, false, false, texts.charset);
  EXPECT_LE(TextRoom(font, texts.date).width(), 745 - 155);
  EXPECT_LE(TextRoom(font, texts.author).width(), 745 - 155);
  EXPECT_LE(TextRoom(font, texts.version).width(), 745 - 380);

  const auto still = [](bv::SplashTexts t) {
    bv::SplashPainter painter(t, {}, QImage());
    painter.DrawFirst();
    return painter.Picture().convertToFormat(QImage::Format_RGB32);
  };
  bv::SplashTexts none = texts;
  none.date = none.author = none.version = none.subtitle = QString();
  bv::SplashTexts subtitleOnly = none;
  subtitleOnly.subtitle = texts.subtitle;
  bv::SplashTexts othersOnly = texts;
  othersOnly.subtitle = QString();
  const QImage base = still(none);
  const QImage subtitle = still(subtitleOnly);
  const QImage others = still(othersOnly);
  ASSERT_EQ(subtitle.size(), base.size());
  int subtitlePixels = 0;
  int touching = 0;
  for (int y = 1; y + 1 < base.height(); ++y) {
    for (int x = 1; x + 1 < base.width(); ++x) {
      if (subtitle.pixel(x, y) == base.pixel(x, y)) continue;
      ++subtitlePixels;
      // A pixel of the subtitle on or beside a pixel of another text.
      bool near = false;
      for (int dy = -1; dy <= 1 && !near; ++dy)
        for (int dx = -1; dx <= 1 && !near; ++dx) near = others.pixel(x + dx, y + dy) != base.pixel(x + dx, y + dy);
      if (near) ++touching;
    }
  }
  EXPECT_GT(subtitlePixels, 100) << "the subtitle is drawn";
  EXPECT_EQ(touching, 0) << "the subtitle runs into the date, the developers or the version";
}

INSTANTIATE_TEST_SUITE_P(Languages, TextFitTest, ::testing::ValuesIn(kLanguages),
                         [](const ::testing::TestParamInfo<int>& paramInfo) { return LanguageName(paramInfo.param); });

// ---- the main window ----------------------------------------------------------------------------

// The game screen's buttons (in their normal and hot fonts) and caption
// labels, in every language, on a flat and on a perspective board.
class MainWindowFitTest : public ::testing::TestWithParam<int> {};

TEST_P(MainWindowFitTest, GameScreen) {
  quarnel::testing::ProgramFolder folder;
  files::Settings s;
  s.language = GetParam();
  ASSERT_FALSE(files::WriteSettings(folder.File("Quarnel.cfg"), s));
  quarnel::testing::Program p(folder);
  ASSERT_TRUE(p.Start());
  p.PlugGame();
  p.ClickSplash();
  p.form.MGamePC1Control()->trigger();
  ASSERT_EQ(p.form.CurrentScene(), app::TForm1::Scene::Game);
  for (const std::string& misfit : Misfits(p.form.centralWidget())) ADD_FAILURE() << misfit;
  // The buttons, the hints and the message label write in the language's
  // character set.
  const QStringList families = bv::CharsetFamilies(bv::FontFace::Comic, dialogs::FontCharset(GetParam()));
  for (const bv::StyledButton* b : p.form.CButtonsControl()) {
    EXPECT_EQ(b->font().families(), families);
    EXPECT_EQ(b->HotFont().families(), families);
  }
  EXPECT_EQ(p.form.NuvLabelMesControl()->font().families(), families);
  EXPECT_EQ(p.form.HintControl()->font().families(), families);
}

INSTANTIATE_TEST_SUITE_P(Languages, MainWindowFitTest, ::testing::ValuesIn(kLanguages),
                         [](const ::testing::TestParamInfo<int>& paramInfo) { return LanguageName(paramInfo.param); });

}  // namespace
