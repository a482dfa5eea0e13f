// SPDX-License-Identifier: GPL-3.0-or-later
// Country flags: the generator's flag drawing with and without the package's
// pictures, the built-in strips in the order of the continent lists, and the
// flags and faces in the club windows' lists (account window, tournament
// Top 10, World Top Ten list), checked by their pixels.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <string>

#include "account_waits.h"
#include "board_view/asset_store.h"
#include "board_view/controls/styled_button.h"
#include "club/account.h"
#include "club/club_client.h"
#include "club_await.h"
#include "countries/countries.h"
#include "dialogs/form_ac_create.h"
#include "dialogs/form_acc1.h"
#include "dialogs/form_server_read.h"
#include "dialogs/form_tour.h"
#include "dialogs/form_tour_top10.h"
#include "dialogs/world_top_ten.h"
#include "files/cipher.h"
#include "files/tour_file.h"
#include "flag_art.h"
#include "local_club.h"
#include "qt_environment.h"
#include "qt_test_helpers.h"
#include "temp_dir.h"
#include "words/words.h"

namespace quarnel::testing {
namespace {

// Checks country flags from their drawing to the screen. The first tests call the generator's
// functions with a small made-up picture or none, the next ones look at the built-in strips, where
// the flags of a continent stand one below another in list order. The last group opens the club
// windows, most of them against a local service, takes pictures of the lists and searches their
// cells for the expected flag. The colour and frame helpers at the top are shared by the first two
// groups, Shows by the last.
constexpr int kFrance = 15;  // "1-015"
// The number after the dash in a country code is also the entry's place in its continent's list,
// where place 0 is "Unknown".
constexpr int kRussia = 1;   // "1-001"

// The inside of a flag (within its outline): x 1..12, y 2..9.
QRgb Inside(const QImage& flag, int x, int y) { return flag.pixel(1 + x, 2 + y); }

bool IsGrey(const QImage& flag) {
  // Looks at the 12 x 8 pixels within the outline. Each must be opaque with equal red, green and
  // blue, so one coloured pixel is enough to fail.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 12; ++x) {
      const QRgb c = Inside(flag, x, y);
      if (qRed(c) != qGreen(c) || qGreen(c) != qBlue(c) || qAlpha(c) != 255) return false;
    }
  return true;
}
// The package's flags are lightly glossed: a blue may be as pale as (175, 193, 228).
bool Blue(QRgb c) { return qBlue(c) > qRed(c) + 40 && qBlue(c) > qGreen(c) + 20; }
// The wide margins leave room for gloss and scaling while still ruling out white and grey, whose
// three channels are close together.
bool Red(QRgb c) { return qRed(c) > qGreen(c) + 80 && qRed(c) > qBlue(c) + 80; }
bool White(QRgb c) { return qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) > 200; }

// The outline, and transparent rows above and below it.
void ExpectFramed(const QImage& flag) {
  // A fatal failure returns from this helper only; the calling test goes on.
  ASSERT_EQ(flag.size(), QSize(14, 12));
  for (int x = 0; x < 14; ++x) {
    EXPECT_EQ(qAlpha(flag.pixel(x, 0)), 0) << x;
    EXPECT_EQ(qAlpha(flag.pixel(x, 11)), 0) << x;
    // Rows 1 and 10 must have one single colour, that of the pixel at (0, 1), which the last check
    // requires to be dark.
    EXPECT_EQ(flag.pixel(x, 1), flag.pixel(0, 1)) << x;
    EXPECT_EQ(flag.pixel(x, 10), flag.pixel(0, 1)) << x;
  }
  EXPECT_LT(qGray(flag.pixel(0, 1)), 100);
}

// A 16 x 11 picture in the package's form: a light rim around a field whose
// left half is blue and right half red.
QImage PackageLikePicture() {
  // The field within the rim is 14 x 9: x from 1 to 7 is blue and from 8 to 14 red. A finished
  // flag has only 12 x 8 pixels inside its outline, so the generator cannot simply copy the
  // picture.
  QImage p(16, 11, QImage::Format_RGB32);
  p.fill(QColor(250, 250, 250));
  for (int y = 1; y < 10; ++y)
    for (int x = 1; x < 15; ++x) p.setPixel(x, y, x < 8 ? qRgb(0, 0, 200) : qRgb(210, 0, 0));
  return p;
}

// ---- The generator's drawing ------------------------------------------------------

TEST(FlagArt, APictureIsFramedWithoutThePackagesRim) {
  TempDir dir;
  const QString folder = QString::fromStdString(dir.path().string());
  ASSERT_TRUE(PackageLikePicture().save(folder + "/xx.png"));
  const QImage flag = assetgen::CountryFlagPicture(folder, "xx");
  ExpectFramed(flag);
  // Columns 0 and 11 would show the near-white 250 if any of the rim were left. Columns 5 and 6,
  // next to the change of colour, are not checked.
  for (int y = 0; y < 8; ++y) {
    EXPECT_TRUE(Blue(Inside(flag, 0, y))) << y;
    EXPECT_TRUE(Blue(Inside(flag, 4, y))) << y;
    EXPECT_TRUE(Red(Inside(flag, 7, y))) << y;
    EXPECT_TRUE(Red(Inside(flag, 11, y))) << y;
  }
  EXPECT_FALSE(IsGrey(flag));
}

TEST(FlagArt, WhatCannotBeReadGivesTheGreyFlag) {
  TempDir dir;
  const QString folder = QString::fromStdString(dir.path().string());
  QFile broken(folder + "/zz.png");
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  // Starts with a valid PNG signature, so the file looks like a picture at first and fails only
  // when it is decoded.
  broken.write("\x89PNG\r\n\x1a\n not a picture");
  broken.close();
  // A readable xx.png has to be there, so that "XX" and "../xx" are refused for the form of the
  // code and not because the folder has no pictures.
  ASSERT_TRUE(PackageLikePicture().save(folder + "/xx.png"));
  struct Case {
    const char* name;
    QString folder;
    std::string iso;
  };
  const Case cases[] = {
      {"no folder", "/nonexistent/flags", "ru"},  {"no picture", folder, "ru"},
      {"damaged picture", folder, "zz"},          {"no code", folder, ""},
      {"a code that is a path", folder, "../xx"}, {"upper-case code", folder, "XX"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage flag = assetgen::CountryFlagPicture(c.folder, c.iso);
    ExpectFramed(flag);
    EXPECT_TRUE(IsGrey(flag));
    // Every reason for failing must give the very same picture, not just something grey.
    EXPECT_EQ(flag, assetgen::GreyFlagPicture());
  }
}

TEST(FlagArt, AStripWithoutThePackageIsAllGreyInTheListsLength) {
  for (int continent = 1; continent <= countries::kContinents; ++continent) {
    SCOPED_TRACE(continent);
    const QImage strip = assetgen::FlagStrip("/nonexistent/flags", continent);
    const int entries = static_cast<int>(countries::Continent(continent).size());
    // Each flag takes 12 rows of the strip, so entry i starts at row 12 * i. The length must
    // follow the country list even when there is no picture to draw.
    ASSERT_EQ(strip.size(), QSize(14, 12 * entries));
    for (int i = 0; i < entries; ++i) EXPECT_EQ(strip.copy(0, 12 * i, 14, 12), assetgen::GreyFlagPicture()) << i;
  }
}

// ---- The built-in flags -------------------------------------------------------------

TEST(BuiltinFlags, EveryContinentHasOneFlagPerListEntry) {
  for (int continent = 1; continent <= countries::kContinents; ++continent) {
    // The generator and the program have to agree on this name; it is the only link between a
    // continent and its built-in strip.
    const QImage strip = board_view::BuiltinPicture(assetgen::FlagStripName(continent));
    const auto list = countries::Continent(continent);
    EXPECT_EQ(strip.size(), QSize(14, 12 * static_cast<int>(list.size()))) << continent;
    EXPECT_EQ(dialogs::CountryCount(continent), static_cast<int>(list.size())) << continent;
    for (int i = 0; i < static_cast<int>(list.size()); ++i) {
      const QImage flag = dialogs::CountryFlag(continent, i);
      ExpectFramed(flag);
      // Only the entries without a picture are grey.
      if (i == 0 || !*list[static_cast<std::size_t>(i)].iso) {
        // The test works in one direction: an entry with a code is held only to size and frame
        // here, and colours are checked for Russia and France below.
        EXPECT_TRUE(IsGrey(flag)) << continent << "-" << i;
      }
    }
  }
}

TEST(BuiltinFlags, RussiaAndFranceLookLikeThemselves) {
  const QImage russia = dialogs::FlagOfCode("1-001");
  EXPECT_EQ(russia, dialogs::CountryFlag(1, kRussia));
  EXPECT_EQ(dialogs::CountryNameOfCode("1-001"), "Russia");
  for (int x = 0; x < 12; ++x) {
    // Rows 0, 4 and 7 of the eight lie within the three horizontal stripes, away from the borders
    // where scaling may mix colours.
    EXPECT_TRUE(White(Inside(russia, x, 0))) << x;
    EXPECT_TRUE(Blue(Inside(russia, x, 4))) << x;
    EXPECT_TRUE(Red(Inside(russia, x, 7))) << x;
  }
  const QImage france = dialogs::FlagOfCode("1-015");
  EXPECT_EQ(dialogs::CountryNameOfCode("1-015"), "France");
  for (int y = 0; y < 8; ++y) {
    // The stripes are vertical here, so columns 1, 6 and 10 are checked over the full height.
    EXPECT_TRUE(Blue(Inside(france, 1, y))) << y;
    EXPECT_TRUE(White(Inside(france, 6, y))) << y;
    EXPECT_TRUE(Red(Inside(france, 10, y))) << y;
  }
}

TEST(BuiltinFlags, UnknownAndCodesThatNameNothingAreGrey) {
  for (int continent = 1; continent <= countries::kContinents; ++continent) {
    EXPECT_TRUE(IsGrey(dialogs::CountryFlag(continent, 0))) << continent;
    EXPECT_EQ(dialogs::CountryName(continent, 0), "Unknown");
  }
  // In turn: a number past the end of the list, a continent that does not exist, a letter among
  // the digits, an empty code, and a name in place of a code.
  for (const char* code : {"1-999", "7-001", "1-0a1", "", "France"})
    EXPECT_TRUE(IsGrey(dialogs::FlagOfCode(code))) << code;
}

// ---- The club windows ---------------------------------------------------------------

// Where `flag` (its outlined box) is drawn in `picture` inside `area`.
bool Shows(const QImage& picture, const QRect& area, const QImage& flag) {
  // Brings the picture to the format of the flags, so that pixel values can be compared directly.
  const QImage pic = picture.convertToFormat(QImage::Format_ARGB32);
  // bottom() is the last row inside the rectangle, hence the + 1: an area 10 rows high gives
  // exactly one starting row. The area has to lie within the picture.
  for (int top = area.top(); top + 10 <= area.bottom() + 1; ++top)
    for (int left = area.left(); left + 14 <= area.right() + 1; ++left) {
      bool same = true;
      // Compares rows 1 to 10 of the flag with an exact match. Its transparent rows 0 and 11 are
      // left out, because the cell's background shows through them.
      for (int y = 0; y < 10 && same; ++y)
        for (int x = 0; x < 14 && same; ++x) same = pic.pixel(left + x, top + y) == flag.pixel(x, y + 1);
      if (same) return true;
    }
  return false;
}

void AccountAt(club::ClubClient& client, quint16 port) {
  // An endpoint holds enciphered text together with the key that opens it, so the account address
  // must be enciphered with the same key it is labelled with. The records address uses the other
  // key.
  const files::TextCipher c(files::CipherKey::Account);
  auto& e = client.endpoints();
  e.account = {c.EncodeText(Base(port) + "/account"), files::CipherKey::Account};
  e.records = {files::StoredAddress(Base(port) + "/records"), files::CipherKey::Addresses};
}

class ClubWindows : public ::testing::Test {
 protected:
  // The language is shared by the whole program, and these tests compare English country names, so
  // it is set anew before each test.
  void SetUp() override { words::ProgramWords().SetLanguage(words::LanguageEnglish); }
};

TEST_F(ClubWindows, TheAccountWindowsCountryChoiceHasAFlagForEveryEntry) {
  club::ClubClient client(club::BuiltInEndpoints({}, {}));
  TempDir dir;
  club::Account account(client, dir.path().string());
  dialogs::TFAcc1 window(account, false);
  window.Redraw();
  for (int continent = 1; continent <= countries::kContinents; ++continent) {
    SCOPED_TRACE(continent);
    window.ComboBox1->setCurrentIndex(continent - 1);
    // setCurrentIndex does not emit activated, which Qt sends only when a user makes the choice.
    // The test emits it so that the window fills the country list for the new continent.
    emit window.ComboBox1->activated(continent - 1);
    const auto list = countries::Continent(continent);
    // Fatal, because the loop below uses the same index for the box and for the country list.
    ASSERT_EQ(window.ComboBox2->count(), static_cast<int>(list.size()));
    for (int i = 0; i < window.ComboBox2->count(); ++i) {
      const QIcon icon = window.ComboBox2->itemIcon(i);
      ASSERT_FALSE(icon.isNull()) << i;
      // The pixmap is converted first, since images in different formats do not compare as equal.
      EXPECT_EQ(icon.pixmap(QSize(14, 12)).toImage().convertToFormat(QImage::Format_ARGB32),
                dialogs::CountryFlag(continent, i))
          << i;
      if (i > 0) {
        EXPECT_EQ(window.ComboBox2->itemText(i), QString::fromUtf8(list[static_cast<std::size_t>(i)].english));
      }
    }
  }
}

TEST_F(ClubWindows, TheAccountWindowsTopTenRowShowsTheMembersFlag) {
  LocalClub service;
  ASSERT_TRUE(service.Listening()) << service.Error();
  club::ClubClient client(club::BuiltInEndpoints({}, {}));
  // Must come before the first request; until then the client holds the built-in addresses.
  AccountAt(client, service.Port());
  TempDir dir;
  club::Account account(client, dir.path().string());
  // These callbacks open no window and the second answers false, so nothing waits for a user.
  account.SetPrompts({[](int) {}, [](int, int) { return false; }});
  // A reference to the account's own data: the fields are filled in place, and CreateNow then
  // registers them.
  club::TNuvUser& u = account.EditUser();
  u.Nick = "Marie";
  u.Pw = "pass15";
  u.City = "Lyon";
  u.Country2 = "1-015";
  u.Country1 = "France";
  u.Sex = "W";
  u.EMail = "m@l";
  // The member must exist before the Top 10 is refreshed, and both must be done before the window
  // is built from the account.
  ASSERT_EQ(CreateNow(account, false, "01.02.2024"), club::RegisterResult::Created);
  ASSERT_TRUE(RefreshTop10Now(account));

  dialogs::TFAcc1 window(account, false);
  window.Redraw();
  window.show();
  // The grid's page has to be the current one, or its cells would not be laid out and drawn for
  // the picture.
  window.PageControl1->setCurrentWidget(window.TabSheet3);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QTableWidget* grid = window.StringGrid2;
  const QImage shot = grid->viewport()->grab().toImage();
  const QRect flagCell = grid->visualRect(grid->model()->index(1, 2));
  const QRect faceCell = grid->visualRect(grid->model()->index(1, 3));
  EXPECT_TRUE(Shows(shot, flagCell, dialogs::FlagOfCode("1-015")));
  // Shows that the search tells flags apart and does not match whatever is in the cell.
  EXPECT_FALSE(Shows(shot, flagCell, dialogs::FlagOfCode("1-001")));
  // The face is the woman's: her hair colour is in the cell, not only the background.
  const QImage face = dialogs::FaceIcon(true);
  const QRgb hair = face.pixel(3, 8);
  bool hairShown = false;
  for (int y = faceCell.top(); y <= faceCell.bottom(); ++y)
    for (int x = faceCell.left(); x <= faceCell.right(); ++x) hairShown = hairShown || shot.pixel(x, y) == hair;
  EXPECT_TRUE(hairShown);
}

TEST_F(ClubWindows, TheTournamentTopTenRowsShowFlags) {
  LocalClub service;
  ASSERT_TRUE(service.Listening()) << service.Error();
  club::ClubClient client{club::Endpoints{}};
  client.endpoints().stats = {files::StoredAddress(Base(service.Port()) + "/stats"), files::CipherKey::Addresses};
  const std::pair<const char*, const char*> players[] = {{"Pierre", "1-015"}, {"Ivan", "1-001"}};
  for (const auto& [nick, country] : players) {
    club::TNuvTour a = dialogs::PresetTourAccount();
    a.Nick = nick;
    a.City = "Tula";
    a.Country = country;
    a.Email = std::string(nick) + "@mail.ru";
    // Each player gets a new key, so the two registrations are separate accounts.
    a.Key = dialogs::NewTourKey();
    a.Date1 = dialogs::TodayText();
    ASSERT_TRUE(club::AwaitClub<bool>(
        client, [&](auto d) { client.TourRegister(a, d); }, false))
        << nick;
  }
  dialogs::TFormTourTop10 window(client);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QTableWidget* grid = window.Grid;
  // Row 1 is the second player's row; once its nick is there, both entries have arrived.
  ASSERT_TRUE(QTest::qWaitFor([&] { return grid->item(1, 3) != nullptr; }, 10000));
  const QImage shot = grid->viewport()->grab().toImage();
  for (int row = 0; row < 2; ++row) {
    // The order of the two players is not assumed: the expected flag is chosen by the nick found
    // in the row.
    const std::string nick = grid->item(row, 3)->text().toStdString();
    const std::string code = nick == "Pierre" ? "1-015" : "1-001";
    const QRect flagCell = grid->visualRect(grid->model()->index(row, 1));
    EXPECT_TRUE(Shows(shot, flagCell, dialogs::FlagOfCode(code))) << nick;
    EXPECT_FALSE(Shows(shot, flagCell, dialogs::FlagOfCode(code == "1-015" ? "1-001" : "1-015"))) << nick;
  }
}

TEST_F(ClubWindows, TheTournamentAccountChoosesACountryByFlagAndNameAndKeepsItsCode) {
  LocalClub service;
  ASSERT_TRUE(service.Listening()) << service.Error();
  club::ClubClient client{club::Endpoints{}};
  client.endpoints().stats = {files::StoredAddress(Base(service.Port()) + "/stats"), files::CipherKey::Addresses};
  TempDir dir;
  club::TNuvTour account = dialogs::PresetTourAccount();
  account.Country = "1-015";
  bool registered = false;
  std::vector<QString> messages;
  dialogs::TFAcCreate window(client, account, registered, QString::fromStdString(dir.File(files::kTourFileName)),
                             [&](const QString& a, const QString&) { messages.push_back(a); });
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // The window opens on the country of the account passed in, "1-015", shown by name and flag and
  // not as a code.
  EXPECT_EQ(window.ComboCountry->currentText(), "France");
  EXPECT_EQ(window.ComboCountry->itemIcon(window.ComboCountry->currentIndex())
                .pixmap(QSize(14, 12))
                .toImage()
                .convertToFormat(QImage::Format_ARGB32),
            dialogs::FlagOfCode("1-015"));
  // The box counts from 0 and continents from 1, so index 2 is continent 3. Here the change of
  // index alone must refill the country list.
  window.ComboContinent->setCurrentIndex(2);
  ASSERT_EQ(window.ComboCountry->count(), static_cast<int>(countries::Continent(3).size()));
  // Entry 34 of continent 3 is the code "3-034" that is expected in the file at the end.
  window.ComboCountry->setCurrentIndex(34);
  EXPECT_EQ(window.ComboCountry->currentText(), QString::fromUtf8(countries::Continent(3)[34].english));
  QTest::keyClicks(window.EditNick, "Ann");
  QTest::keyClicks(window.EditCity, "Tula");
  QTest::keyClicks(window.EditEmail, "ann@mail.ru");
  // Checked after typing nick, city and e-mail; a key press on a disabled button would do nothing,
  // and the wait below would end at once.
  ASSERT_TRUE(window.ButtonCreate->isEnabled());
  PressKeyOn(window.ButtonCreate);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window.Registering(); }, 10000));
  EXPECT_TRUE(registered);
  const auto file = files::ReadTourFile(dir.File(files::kTourFileName));
  ASSERT_TRUE(file);
  // The file must hold the code of the chosen country, neither its name nor the "1-015" the window
  // started with.
  EXPECT_EQ(file->country, "3-034");
}

TEST_F(ClubWindows, TheWorldTopTenListShowsTheFlagOfTheEntrysCountry) {
  LocalClub service;
  ASSERT_TRUE(service.Listening()) << service.Error();
  club::ClubClient client(club::BuiltInEndpoints({}, {}));
  AccountAt(client, service.Port());
  club::TNuvRecord entry = dialogs::PassportEntry({"Jules", "1-015", "Paris", "M"}, 7);
  // Only the presence of a result is checked: an optional that holds 0 also counts as true.
  ASSERT_TRUE(club::AwaitClub<std::optional<int>>(
      client, [&](auto d) { client.WriteRecord(dialogs::ListNumber(dialogs::TopTenList::Windows), entry, d); },
      std::nullopt));
  files::Settings settings;
  dialogs::TFormServerRead window(client, settings);
  window.show();
  // The list is fetched after the window is shown, and its picture stays null until there is
  // something to draw.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window.ListPicture().isNull(); }, 10000));
  // The left 120 pixels of the first row; the flag must be found there, so a flag in a later row
  // would not count.
  const QRect firstRow(0, 0, 120, dialogs::TFormServerRead::kRowHeight);
  EXPECT_TRUE(Shows(window.ListPicture(), firstRow, dialogs::FlagOfCode("1-015")));
}

}  // namespace
}  // namespace quarnel::testing
