// SPDX-License-Identifier: GPL-3.0-or-later
// Checks the generated assets as the program will find them: the pictures
// and sounds compiled in under :/assets, the board pack and the speech pack
// beside the program, and the plain files installed for the desktop (the
// icon set and the pictures of the help pages).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QResource>
#include <QSet>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "board_view/geometry.h"

namespace {

using namespace quarnel::board_view;

// The generated packs are read through Qt's image plugins, which want an
// application object.
void EnsureApplication() {
  // QGuiApplication keeps using argc and argv for as long as it lives, so they have static storage
  // instead of ending with this call.
  static int argc = 1;
  static char name[] = "assets_tests";
  static char* argv[] = {name, nullptr};
  // Several fixtures call this, but a process may hold only one application object; later calls
  // find it and do nothing.
  if (!QCoreApplication::instance()) {
    // The platform is read when the application is constructed, so the variable has to be set
    // first. A platform already chosen in the environment is kept; otherwise no display is needed.
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(argc, argv);
  }
}

// Registers both packs once per process and remembers the outcome, so a second fixture gets the
// first result, a failure included, without registering anything again. If the board pack fails,
// the speech pack is not tried.
bool RegisterPacks() {
  static const bool ok = QResource::registerResource(QString(QUARNEL_PACK_DIR) + "/NuvBoards02.rcc") &&
                         QResource::registerResource(QString(QUARNEL_PACK_DIR) + "/NuvBSpeech2.rcc");
  return ok;
}

// One asset named by the manifest. A width of 0 means that the size of a still picture is not
// checked; frames matters only for the kind "anim", where height is that of a single frame.
struct Entry {
  QString pack, kind, name;
  int width = 0, height = 0, frames = 0;
  // The files installed as they are, not read from a resource pack.
  bool PlainFile() const { return pack == "icons" || pack == "help"; }
  // Builds the path the tests open. A builtin entry lands under :/assets/, icons and help under
  // the generated directory on disk, and any other pack under a resource root of its own name, so
  // pack "boards" gives ":/boards/<name>.png".
  QString Path() const {
    const QString root = pack == "builtin" ? QString(":/assets/")
                         : PlainFile()     ? QString(QUARNEL_GENERATED_DIR) + "/" + pack + "/"
                                           : ":/" + pack + "/";
    // Any kind other than jpg and wav is stored as a PNG, "anim" included.
    const QString ext = kind == "jpg" ? ".jpg" : kind == "wav" ? ".wav" : ".png";
    return root + name + ext;
  }
};

// Reads the manifest into a flat list, expanding each speechset line into its clips. An unreadable
// file gives an empty list, which the fixed counts in the manifest test then reject.
std::vector<Entry> Manifest() {
  std::vector<Entry> entries;
  QFile file(QUARNEL_ASSET_MANIFEST);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return entries;
  QTextStream in(&file);
  while (!in.atEnd()) {
    // Everything from the first '#' is dropped and runs of spaces count as one separator. Blank
    // and comment lines therefore have no fields and add nothing, as does a line with neither of
    // the two accepted shapes.
    const QStringList f = in.readLine().section('#', 0, 0).split(' ', Qt::SkipEmptyParts);
    if (f.size() == 3 && f[1] == "speechset") {
      const auto& prefixes = SpeechPrefixes();
      // The language number is the position of the line's third field in SpeechPrefixes(), the
      // same numbering SpokenSquareClip takes.
      const int language =
          static_cast<int>(std::find(prefixes.begin(), prefixes.end(), f[2].toStdString()) - prefixes.begin());
      // One line becomes 2 x 8 x 8 = 128 clips. Only colour 2 is listed, yet the speech test below
      // asks for both colours and the pack may hold nothing unlisted, so both colours have to
      // resolve to the same set of names.
      for (int landing = 0; landing <= 1; ++landing)
        for (int row = 3; row <= 10; ++row)
          for (int col = 3; col <= 10; ++col)
            entries.push_back(
                {f[0], "wav", QString::fromStdString(SpokenSquareClip(row, col, 2, language, landing == 1))});
    } else if (f.size() == 6) {
      // toInt() gives 0 for text that is not a number, so a non-numeric size field ends up as "do
      // not check".
      entries.push_back({f[0], f[1], f[2], f[3].toInt(), f[4].toInt(), f[5].toInt()});
    }
  }
  return entries;
}

// Brings each picture to one pixel format, because the tests compare whole images and read alpha
// from them. A picture that fails to load comes back null for the caller to test.
QImage Picture(const QString& path) {
  QImage image(path);
  return image.isNull() ? image : image.convertToFormat(QImage::Format_ARGB32);
}

// A WAVE file reduced to what the player needs: format and samples.
struct Wave {
  // Samples are scaled to -1..1 whatever the bit depth, so levels such as the peak can be compared
  // between files. They stay in file order, without being split by channel.
  int channels = 0, rate = 0, bits = 0;
  std::vector<double> samples;
};

// Walks the chunks of a RIFF file, taking the format from "fmt " and the samples from "data" and
// stepping over others. Gives nothing for a damaged file, a format other than PCM, or a depth
// other than 8 or 16 bits.
std::optional<Wave> ParseWave(const QByteArray& bytes) {
  // 44 bytes is the smallest plain PCM header: 12 for RIFF and WAVE, 24 for the format chunk and 8
  // for the data chunk's own header.
  if (bytes.size() < 44 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE") return std::nullopt;
  // Little-endian read. The bytes go through uint8_t because char may be signed, and 0xFF would
  // otherwise turn into -1 and spoil the upper byte.
  const auto u16 = [&](qsizetype at) {
    return static_cast<int>(static_cast<std::uint8_t>(bytes[at]) | static_cast<std::uint8_t>(bytes[at + 1]) << 8);
  };
  // The upper half is widened before the shift, so a value of 0x8000 or more there does not
  // overflow an int.
  const auto u32 = [&](qsizetype at) {
    return static_cast<qsizetype>(u16(at)) | static_cast<qsizetype>(u16(at + 2)) << 16;
  };
  Wave w;
  qsizetype at = 12;
  while (at + 8 <= bytes.size()) {
    const QByteArray id = bytes.mid(at, 4);
    const qsizetype size = u32(at + 4);
    // A chunk that claims to run past the end of the file marks it as cut short. Checking here
    // keeps the sample loop within the buffer.
    if (at + 8 + size > bytes.size()) return std::nullopt;
    if (id == "fmt ") {
      if (u16(at + 8) != 1) return std::nullopt;  // PCM only
      w.channels = u16(at + 10);
      w.rate = static_cast<int>(u32(at + 12));
      w.bits = u16(at + 22);
    } else if (id == "data") {
      // The step is one sample in bytes, so the format chunk has to come first. If it does not,
      // bits is still 0 and the first pass returns through the last branch instead of looping
      // without moving.
      for (qsizetype i = at + 8; i < at + 8 + size; i += w.bits / 8) {
        if (w.bits == 8) {
          // 8-bit samples are unsigned with silence at 128: 0 becomes -1.0, 128 becomes 0 and 255
          // about 0.99.
          w.samples.push_back((static_cast<std::uint8_t>(bytes[i]) - 128) / 128.0);
        } else if (w.bits == 16) {
          // 16-bit samples are signed, so the value is narrowed to int16_t first: 0x8000 becomes
          // -32768 and then -1.0.
          w.samples.push_back(static_cast<std::int16_t>(u16(i)) / 32768.0);
        } else {
          return std::nullopt;
        }
      }
    }
    // Chunks start on even offsets, so an odd size is followed by a padding byte not counted in
    // it: a chunk of 5 bytes moves on by 8 + 5 + 1 = 14.
    at += 8 + size + (size & 1);
  }
  if (w.channels == 0 || w.samples.empty()) return std::nullopt;
  return w;
}

std::optional<Wave> LoadWave(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  return ParseWave(f.readAll());
}

double Peak(const Wave& w) {
  double peak = 0;
  for (double s : w.samples) peak = std::max(peak, std::fabs(s));
  return peak;
}

class Assets : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    EnsureApplication();
    ASSERT_TRUE(RegisterPacks()) << "packs missing in " << QUARNEL_PACK_DIR;
  }
};

// --- the manifest against the packs ------------------------------------------------

TEST_F(Assets, EveryManifestEntryIsInItsPackWithItsSize) {
  // Goes from the manifest to the files; the next test goes the other way and catches files that
  // no entry names.
  const std::vector<Entry> manifest = Manifest();
  const auto inPack = [&](const char* pack) {
    return std::count_if(manifest.begin(), manifest.end(), [&](const Entry& e) { return e.pack == pack; });
  };
  // The fixed counts stop a short or empty manifest from passing merely because the loop has
  // little to check. Speech is 4 languages, lift and landing, and 64 squares, 512 in all.
  ASSERT_EQ(inPack("speech"), 4 * 2 * 64);
  // Each packed theme brings three pictures: the board itself and its "V" and "G" strips.
  ASSERT_EQ(inPack("boards"), 23 * 3);
  ASSERT_GT(inPack("builtin"), 100);
  ASSERT_EQ(inPack("icons"), 8);
  ASSERT_EQ(inPack("help"), 4);
  int checked = 0;
  for (const Entry& e : manifest) {
    SCOPED_TRACE(e.Path().toStdString());
    ASSERT_TRUE(QFile::exists(e.Path()));
    if (e.kind == "wav") {
      const auto wave = LoadWave(e.Path());
      ASSERT_TRUE(wave.has_value());
      EXPECT_EQ(wave->channels, 1);
      // A file can parse correctly and still be silent, so a clip has to reach a fifth of full
      // scale somewhere.
      EXPECT_GT(Peak(*wave), 0.2);
    } else {
      const QImage image = Picture(e.Path());
      ASSERT_FALSE(image.isNull());
      if (e.kind == "anim") {
        EXPECT_EQ(image.text("Frames").toInt(), e.frames);
        EXPECT_EQ(image.text("Delays").split(',').size(), e.frames);
        // The frames of an animation are stacked downwards in one picture, so 8 frames of 40
        // pixels make a strip 320 high.
        EXPECT_EQ(image.size(), QSize(e.width, e.height * e.frames));
      } else if (e.width != 0) {
        EXPECT_EQ(image.size(), QSize(e.width, e.height));
      }
    }
    ++checked;
  }
  EXPECT_EQ(checked, static_cast<int>(manifest.size()));
}

TEST_F(Assets, PacksHoldNothingButTheirManifestEntries) {
  // Only the two resource packs are compared. Paths on both sides have the form
  // ":/speech/<name>.wav", so a stray file and a missing one both make the sets differ.
  QSet<QString> expected;
  for (const Entry& e : Manifest())
    if (e.pack != "builtin" && !e.PlainFile()) expected.insert(e.Path());
  QSet<QString> found;
  for (const QString pack : {":/boards", ":/speech"})
    for (const QString& file : QDir(pack).entryList(QDir::Files)) found.insert(pack + "/" + file);
  EXPECT_EQ(found, expected);
}

// --- boards ---------------------------------------------------------------------------

QString BoardPath(int theme, const char* suffix) {
  // Themes 0 and 7 are compiled in, the others come from the board pack. The "A" of theme 7
  // follows the suffix, so its "V" strip is ImageBoardVA.png.
  if (theme == 0 || theme == 7) {
    const QString s = suffix;
    return ":/assets/ImageBoard" + s + (theme == 7 ? "A" : "") + ".png";
  }
  return ":/boards/" + QString::fromStdString(BoardPackKey(theme, suffix)) + ".png";
}

// Mean brightness of the 9 x 9 pixels around (cx, cy); -1 if any of them is
// transparent.
double Brightness(const QImage& image, int cx, int cy) {
  // The centre has to be at least 4 pixels from each edge of the picture, as the coordinates are
  // not clipped.
  double sum = 0;
  for (int y = cy - 4; y <= cy + 4; ++y)
    for (int x = cx - 4; x <= cx + 4; ++x) {
      const QRgb p = image.pixel(x, y);
      if (qAlpha(p) != 255) return -1;
      sum += qGray(p);
    }
  return sum / 81;
}

class BoardPicture : public ::testing::TestWithParam<int> {
 protected:
  static void SetUpTestSuite() {
    EnsureApplication();
    ASSERT_TRUE(RegisterPacks());
  }
};

// The middle of every cell, where the program centres a piece, lies well
// inside a cell of the right colour: every dark cell is darker there than
// every light cell.
TEST_P(BoardPicture, CellCentresLieInsideCellsOfTheirColour) {
  const int theme = GetParam();
  const QImage board = Picture(BoardPath(theme, ""));
  ASSERT_FALSE(board.isNull());
  double darkest = 1e9, brightestDark = -1e9, darkestLight = 1e9;
  for (int row = 3; row <= 10; ++row)
    for (int col = 3; col <= 10; ++col) {
      // The two geometry functions take row and column in opposite order: row first for flat
      // boards, column first for perspective ones.
      const PixelPoint p = theme < kFirst3DTheme ? CellTopLeft2D(theme, row, col) : CellBox3D(theme, col, row);
      // A large piece is 40 x 40, so 20 pixels in from the box's corner is its centre.
      const double b = Brightness(board, p.x + 20, p.y + 20);
      ASSERT_GE(b, 0) << "transparent cell centre at row " << row << " col " << col;
      // An odd sum is a dark cell: row 3, column 3 gives 6 and is light, while row 3, column 4
      // gives 7 and is dark.
      if ((row + col) % 2 == 1) {
        brightestDark = std::max(brightestDark, b);
        darkest = std::min(darkest, b);
      } else {
        darkestLight = std::min(darkestLight, b);
      }
    }
  EXPECT_LT(brightestDark, darkestLight) << "theme " << theme;
}

// Laying the reversed strips on the board and the saved parts back, as the
// program does when the first mover changes, restores the picture exactly;
// the reversed strips really differ, lie inside the picture, and are
// transparent exactly where the board is.
TEST_P(BoardPicture, ReversedStripsFitAndRestoreExactly) {
  const int theme = GetParam();
  const auto& t = BoardThemeAt(theme);
  const QImage board = Picture(BoardPath(theme, ""));
  const QImage ranks = Picture(BoardPath(theme, "V"));
  const QImage files = Picture(BoardPath(theme, "G"));
  ASSERT_FALSE(board.isNull() || ranks.isNull() || files.isNull());
  // The theme table gives only the strip's corner; its size comes from the picture. Both
  // rectangles must lie within the board before the pixel loops below read it.
  const QRect rankRect(QPoint(t.rankStripX, t.rankStripY), ranks.size());
  const QRect fileRect(QPoint(t.fileStripX, t.fileStripY), files.size());
  ASSERT_TRUE(board.rect().contains(rankRect));
  ASSERT_TRUE(board.rect().contains(fileRect));
  EXPECT_NE(board.copy(rankRect), ranks);
  EXPECT_NE(board.copy(fileRect), files);
  // Strips are drawn over the board with blending. A clear strip pixel would leave the old label
  // showing, and a visible one outside the board's outline would paint on the background.
  for (const auto& [rect, strip] : {std::pair{rankRect, ranks}, std::pair{fileRect, files}})
    for (int y = 0; y < strip.height(); ++y)
      for (int x = 0; x < strip.width(); ++x)
        ASSERT_EQ(qAlpha(strip.pixel(x, y)) == 0, qAlpha(board.pixel(rect.x() + x, rect.y() + y)) == 0)
            << "theme " << theme << " at " << rect.x() + x << "," << rect.y() + y;

  QImage clean(board.size(), QImage::Format_ARGB32);
  // The opaque ground gives the board's transparent parts a definite colour. The parts saved below
  // are then opaque throughout, so drawing them back replaces each pixel instead of blending with
  // what is there.
  clean.fill(QColor(255, 0, 255));
  {
    QPainter p(&clean);
    p.drawImage(0, 0, board);
  }
  const QImage original = clean.copy();
  // Both parts are saved before either strip is drawn. Should the rectangles overlap, the shared
  // pixels still come back right.
  const QImage savedRanks = clean.copy(rankRect), savedFiles = clean.copy(fileRect);
  {
    // The block ends the painter before the picture is compared.
    QPainter p(&clean);
    p.drawImage(rankRect.topLeft(), ranks);
    p.drawImage(fileRect.topLeft(), files);
  }
  EXPECT_NE(clean, original);
  {
    QPainter p(&clean);
    p.drawImage(rankRect.topLeft(), savedRanks);
    p.drawImage(fileRect.topLeft(), savedFiles);
  }
  EXPECT_EQ(clean, original);
}

// Perspective boards are cut out on a fuchsia key: the picture's alpha is
// all or nothing and no visible pixel is fuchsia.
TEST_P(BoardPicture, PerspectiveBoardsHaveCleanTransparency) {
  const int theme = GetParam();
  const QImage board = Picture(BoardPath(theme, ""));
  int opaque = 0;
  for (int y = 0; y < board.height(); ++y)
    for (int x = 0; x < board.width(); ++x) {
      const QRgb p = board.pixel(x, y);
      ASSERT_TRUE(qAlpha(p) == 0 || qAlpha(p) == 255) << theme << " " << x << "," << y;
      if (qAlpha(p) == 255) {
        ++opaque;
        // The mask drops the alpha byte, leaving only red, green and blue to compare with fuchsia.
        ASSERT_NE(p & 0xFFFFFFu, 0xFF00FFu) << theme << " " << x << "," << y;
      }
    }
  EXPECT_GT(opaque, board.width() * board.height() / 2);
}

INSTANTIATE_TEST_SUITE_P(AllThemes, BoardPicture, ::testing::Range(0, kThemeCount));

// --- pieces ---------------------------------------------------------------------------

struct PieceSetCase {
  // The large pieces are 40 pixels square and the small ones 25.
  const char* large[4];
  const char* small[4];
  QRgb key;  // 0 for the set with an alpha channel
};

class PieceSet : public ::testing::TestWithParam<PieceSetCase> {
 protected:
  static void SetUpTestSuite() { EnsureApplication(); }
};

bool Transparent(const QImage& image, int x, int y, QRgb key) {
  // With a key, only the colour counts, so alpha is forced to opaque on both sides. A key of 0
  // selects the alpha test instead.
  const QRgb p = image.pixel(x, y);
  return key == 0 ? qAlpha(p) == 0 : (p | 0xFF000000u) == (key | 0xFF000000u);
}

// Corners show the board; the bottom-left pixel names the transparent colour;
// the piece itself never uses that colour; a large piece stays in rows 4..31
// so that repairing a cell on a perspective board never leaves traces, and
// it covers the centre of its box.
TEST_P(PieceSet, PiecesAreCutOutAsTheBoardExpects) {
  const PieceSetCase& c = GetParam();
  for (int size : {40, 25}) {
    for (const char* name : size == 40 ? c.large : c.small) {
      SCOPED_TRACE(name);
      const QImage piece = Picture(QString(":/assets/") + name + ".png");
      ASSERT_EQ(piece.size(), QSize(size, size));
      // Loaded without Picture(), whose conversion to ARGB32 gives every image an alpha channel
      // and would hide whether the file has one.
      const QImage raw(QString(":/assets/") + name + ".png");
      EXPECT_EQ(raw.hasAlphaChannel(), c.key == 0);
      for (const QPoint corner : {QPoint(0, 0), QPoint(size - 1, 0), QPoint(0, size - 1), QPoint(size - 1, size - 1)})
        EXPECT_TRUE(Transparent(piece, corner.x(), corner.y(), c.key));
      if (c.key != 0) {
        EXPECT_EQ(piece.pixel(0, size - 1) | 0xFF000000u, c.key | 0xFF000000u);
      }
      EXPECT_FALSE(Transparent(piece, size / 2, size / 2, c.key));
      // Counts single clear pixels whose four direct neighbours all belong to the piece. A gap of
      // two adjacent clear pixels is not counted.
      int keyInside = 0;
      for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
          const bool clear = Transparent(piece, x, y, c.key);
          if (size == 40 && (y < 4 || y > 31)) {
            EXPECT_TRUE(clear) << x << "," << y;
          }
          // A key-coloured pixel enclosed by the piece would be a hole.
          if (clear && x > 0 && x < size - 1 && !Transparent(piece, x - 1, y, c.key) &&
              !Transparent(piece, x + 1, y, c.key) && !Transparent(piece, x, y - 1, c.key) &&
              !Transparent(piece, x, y + 1, c.key))
            ++keyInside;
        }
      EXPECT_EQ(keyInside, 0);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sets, PieceSet,
                         ::testing::Values(PieceSetCase{{"ImageSRed1", "ImageDRed1", "ImageSWhite1", "ImageDWhite1"},
                                                        {"ImageSmSR1", "ImageSmDR1", "ImageSmSW1", "ImageSmDW1"},
                                                        qRgb(255, 255, 255)},
                                           PieceSetCase{{"ImageSRed3", "ImageDRed3", "ImageSWhite3", "ImageDWhite3"},
                                                        {"ImageSmSR3", "ImageSmDR3", "ImageSmSW3", "ImageSmDW3"},
                                                        qRgb(255, 0, 255)},
                                           PieceSetCase{{"ImageSRed2", "ImageDRed2", "ImageSWhite2", "ImageDWhite2"},
                                                        {"ImageSmSR2", "ImageSmDR2", "ImageSmSW2", "ImageSmDW2"},
                                                        qRgb(255, 0, 0)},
                                           PieceSetCase{{"G1CheckR", "G1DamkaR", "G1CheckB", "G1DamkaB"},
                                                        {"G1CheckRSm", "G1DamkaRSm", "G1CheckBSm", "G1DamkaBSm"},
                                                        0}));

// A piece drawn at a 3D cell's box covers that cell's centre and nothing of
// the neighbouring cells' centres.
TEST_F(Assets, APieceDrawnAtItsBoxStandsInTheMiddleOfItsCell) {
  const QImage piece = Picture(":/assets/G1CheckR.png");
  for (int theme = kFirst3DTheme; theme < kThemeCount; ++theme) {
    const QImage board = Picture(BoardPath(theme, ""));
    QImage drawn = board.copy();
    // Column 6, row 7 is an inner cell, so it has a neighbour on each of the four sides tested
    // below.
    const PixelPoint box = CellBox3D(theme, 6, 7);
    {
      QPainter p(&drawn);
      p.drawImage(box.x, box.y, piece);
    }
    // Board and drawn copy differ only where the piece was painted, so a changed pixel means the
    // piece covers that point.
    const auto changed = [&](PixelPoint at) { return drawn.pixel(at.x, at.y) != board.pixel(at.x, at.y); };
    EXPECT_TRUE(changed({box.x + 20, box.y + 20})) << theme;
    for (const auto& [col, row] : {std::pair{5, 7}, std::pair{7, 7}, std::pair{6, 6}, std::pair{6, 8}}) {
      const PixelPoint other = CellBox3D(theme, col, row);
      EXPECT_FALSE(changed({other.x + 20, other.y + 20})) << theme << " " << col << "," << row;
    }
  }
}

// --- sounds and speech ------------------------------------------------------------------

TEST_F(Assets, TheRainLoopsWithoutASeam) {
  const auto rain = LoadWave(":/assets/SRain.wav");
  ASSERT_TRUE(rain.has_value());
  const auto& s = rain->samples;
  ASSERT_GT(s.size(), static_cast<std::size_t>(rain->rate * 3));
  std::vector<double> steps;
  for (std::size_t i = 1; i < s.size(); ++i) steps.push_back(std::fabs(s[i] - s[i - 1]));
  // Finds the 99th percentile of the jumps between neighbouring samples without a full sort. Of
  // 100000 steps it picks index 99000, leaving about 1 in 100 larger; the jump from the last
  // sample back to the first may not exceed it.
  std::nth_element(steps.begin(), steps.begin() + static_cast<long>(steps.size() * 99 / 100), steps.end());
  const double typical = steps[steps.size() * 99 / 100];
  EXPECT_LE(std::fabs(s.front() - s.back()), typical);
  // The level just before the end matches the level just after the start.
  const auto rms = [&](std::size_t from, std::size_t n) {
    double sum = 0;
    for (std::size_t i = from; i < from + n; ++i) sum += s[i] * s[i];
    return std::sqrt(sum / n);
  };
  // A tenth of a second, so a rate of 22050 would give 2205 samples. The two levels may differ by
  // up to 35 percent, and a silent end fails because the division gives no finite ratio near 1.
  const std::size_t window = static_cast<std::size_t>(rain->rate / 10);
  EXPECT_NEAR(rms(0, window) / rms(s.size() - window, window), 1.0, 0.35);
}

TEST_F(Assets, EverySquareIsSpokenInFourLanguagesAsShortClips) {
  int clips = 0;
  for (int language = 0; language < 4; ++language)
    for (int colour = 1; colour <= 2; ++colour)
      for (bool landing : {false, true})
        for (int row = 3; row <= 10; ++row)
          for (int col = 3; col <= 10; ++col) {
            const QString name = QString::fromStdString(SpokenSquareClip(row, col, colour, language, landing));
            const auto wave = LoadWave(":/speech/" + name + ".wav");
            ASSERT_TRUE(wave.has_value()) << name.toStdString();
            // Dividing by the rate alone gives seconds because the clips have one channel, which
            // the manifest test checks.
            const double seconds = static_cast<double>(wave->samples.size()) / wave->rate;
            EXPECT_GT(seconds, 0.2) << name.toStdString();
            EXPECT_LT(seconds, 1.5) << name.toStdString();
            ++clips;
          }
  EXPECT_EQ(clips, 4 * 2 * 2 * 64);
}

TEST_F(Assets, ALandingClipIsNotTheLiftClip) {
  // Compares the lift and landing clips of one square, then the lift clips of two squares, so the
  // same recording packed under two names is noticed.
  const auto lift = LoadWave(":/speech/WEngM1C3.wav");
  const auto land = LoadWave(":/speech/WEngM2C3.wav");
  const auto other = LoadWave(":/speech/WEngM1C4.wav");
  ASSERT_TRUE(lift && land && other);
  EXPECT_NE(lift->samples, land->samples);
  EXPECT_NE(lift->samples, other->samples);
}

TEST(WaveParser, RejectsDamagedFiles) {
  EXPECT_FALSE(ParseWave(QByteArray("RIFF")).has_value());
  // The length 16 is given because the literal contains zero bytes, at which a plain C string
  // would end. With four more bytes the array has 20, below the 44-byte minimum.
  QByteArray truncated = QByteArray("RIFF\x24\x00\x00\x00WAVEfmt ", 16) + QByteArray(4, '\x10');
  EXPECT_FALSE(ParseWave(truncated).has_value());
}

// --- other pictures ------------------------------------------------------------------------

TEST_F(Assets, AnimatedFiguresRestAtFrameZeroAndCheerAtFrameFour) {
  for (const char* name : {"GPopR", "GPopW", "GPopB", "GPopF", "GPopY"}) {
    const QImage strip = Picture(QString(":/assets/") + name + ".png");
    // The strip holds eight frames from top to bottom, so frame 4 starts at 4 * h.
    const int h = strip.height() / 8;
    const QImage rest = strip.copy(0, 0, strip.width(), h), cheer = strip.copy(0, 4 * h, strip.width(), h);
    EXPECT_NE(rest, cheer) << name;
    EXPECT_EQ(qAlpha(rest.pixel(0, 0)), 0) << name;
  }
}

TEST_F(Assets, TitlePicturesAreTransparentAroundTheirText) {
  for (const char* language : {"Eng", "Rus", "Deu", "Fra"})
    for (const char* variant : {"G", "Y"}) {
      const QImage title = Picture(QString(":/assets/Title%1%2.png").arg(language, variant));
      ASSERT_EQ(title.size(), QSize(600, 60));
      EXPECT_EQ(qAlpha(title.pixel(0, 0)), 0);
      EXPECT_EQ(qAlpha(title.pixel(599, 59)), 0);
      int opaque = 0;
      // Row 30 runs through the middle of the 60-pixel height. More than 60 of its 600 pixels must
      // be fully opaque, so an empty title fails.
      for (int x = 0; x < 600; ++x) opaque += qAlpha(title.pixel(x, 30)) == 255;
      EXPECT_GT(opaque, 60) << language << variant;
    }
}

}  // namespace
