// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own controls: colour schemes and the gradient, the caption
// label's arithmetic and painting, the styled button's armed rule, the
// animated picture, the balloon hint and the text fader. Widgets run on the
// offscreen platform and are checked through their signals and rendered
// pixels.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImageWriter>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <set>

#include "board_view/color_scheme.h"
#include "board_view/controls/animated_picture.h"
#include "board_view/controls/balloon_hint.h"
#include "board_view/controls/styled_button.h"
#include "board_view/controls/text_fader.h"
#include "board_view/fonts.h"
#include "board_view/nuv_label.h"
#include "qt_environment.h"

// Colours print as "r,g,b" in failure messages.
namespace quarnel::board_view {
// GoogleTest finds PrintTo by argument-dependent lookup, so it must sit in the namespace of Rgb;
// moved elsewhere, failures would fall back to a raw byte dump. The int casts make the byte-sized
// channels print as numbers rather than as characters.
void PrintTo(const Rgb& c, std::ostream* out) { *out << int(c.r) << ',' << int(c.g) << ',' << int(c.b); }
}  // namespace quarnel::board_view

namespace {

using namespace quarnel::board_view;

// Bridges Qt's QColor to the Rgb that the schemes and formulas use, so expectations compare plain
// channel values. Reading through pixelColor works alike for the RGB32 and ARGB images in these
// tests; x and y must lie inside the image.
Rgb PixelRgb(const QImage& image, int x, int y) { return FromQColor(image.pixelColor(x, y)); }

// ---- Colour schemes and the gradient ----------------------------------------

TEST(ColorSchemeTest, RecordsHoldTheSchemeColours) {
  // The parentheses around the braced Rgb values are needed: the preprocessor does not group by
  // braces, so the commas would otherwise split the macro's arguments.
  EXPECT_EQ(ColorSchemeAt(0).labelText, (Rgb{0, 0, 200}));
  EXPECT_EQ(ColorSchemeAt(0).hintArrowBack, (Rgb{150, 150, 255}));
  EXPECT_EQ(ColorSchemeAt(0).dialogTop, (Rgb{0, 200, 0}));
  EXPECT_EQ(ColorSchemeAt(1).buttonShadow, (Rgb{192, 0, 0}));
  EXPECT_EQ(ColorSchemeAt(1).mainTop, (Rgb{200, 200, 0}));
  EXPECT_EQ(ColorSchemeAt(1).hintBack, (Rgb{255, 255, 225}));
  // An unknown setting colours the windows like scheme 0.
  EXPECT_EQ(&ColorSchemeAt(7), &ColorSchemeAt(0));
  // The addresses are compared, so the fallback has to be the record of scheme 0 itself and not a
  // copy with equal colours. The values 7 and -1 probe both sides of the valid range.
  EXPECT_EQ(&ColorSchemeAt(-1), &ColorSchemeAt(0));
}

// The active scheme is shared by the whole process, not held by a widget, so what this test sets
// outlasts it.
TEST(ColorSchemeTest, ActiveSchemeFollowsTheSetting) {
  SetActiveColorScheme(1);
  EXPECT_EQ(ActiveColorSchemeIndex(), 1);
  EXPECT_EQ(ActiveColorScheme().buttonFace, (Rgb{255, 128, 128}));
  // An unknown setting is normalised when it is stored: 5 reads back as index 0. This also leaves
  // scheme 0 active for tests that run later in the same process.
  SetActiveColorScheme(5);
  EXPECT_EQ(ActiveColorSchemeIndex(), 0);
}

// Line i of a gradient that is n lines high, with i running from 0 to n - 1. The expected channel
// is from + (to - from) / (n - 1) * i, rounded, which is why n = 1 needs a case of its own.
struct GradientCase {
  Rgb from;
  Rgb to;
  int n;
  int i;
  Rgb expected;
};

// Carries no state; it only ties the table of cases to the test body below.
class GradientLineTest : public ::testing::TestWithParam<GradientCase> {};

TEST_P(GradientLineTest, ChannelFormula) {
  const GradientCase& c = GetParam();
  EXPECT_EQ(GradientLineColor(c.from, c.to, c.n, c.i), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, GradientLineTest,
                         ::testing::Values(
                             // One line: the "from" colour, not a division by zero.
                             GradientCase{{0, 128, 0}, {255, 255, 255}, 1, 0, {0, 128, 0}},
                             // The ends are exact.
                             GradientCase{{0, 128, 0}, {255, 255, 255}, 600, 0, {0, 128, 0}},
                             GradientCase{{0, 128, 0}, {255, 255, 255}, 600, 599, {255, 255, 255}},
                             GradientCase{{255, 255, 0}, {255, 255, 255}, 2, 1, {255, 255, 255}},
                             // Middle lines round halves to the even neighbour: 127.5 -> 128,
                             // 191.5 -> 192, 126.5 -> 126.
                             GradientCase{{0, 128, 0}, {255, 255, 255}, 3, 1, {128, 192, 128}},
                             GradientCase{{0, 0, 0}, {253, 253, 253}, 3, 1, {126, 126, 126}},
                             // 0 + 255 / 4 * 1 = 63.75; 200 + 55 / 4 = 213.75.
                             GradientCase{{0, 200, 0}, {255, 255, 255}, 5, 1, {64, 214, 64}},
                             // Falling channels: 200 - 200 / 3 * 2 = 66.67.
                             GradientCase{{200, 0, 200}, {0, 0, 0}, 4, 2, {67, 0, 67}}));

// The width argument is left out here, so the default has to cover at least the 900 columns of
// this image; column 899 checks that. The span 0 to 1 holds one line because the bottom is
// exclusive.
TEST(GradientFillTest, OnePixelHighAreaGetsTheFromColour) {
  QImage image(900, 1, QImage::Format_RGB32);
  image.fill(Qt::black);
  QPainter p(&image);
  GradientFill(p, {0, 200, 0}, {255, 255, 255}, 0, 1);
  p.end();
  EXPECT_EQ(PixelRgb(image, 0, 0), (Rgb{0, 200, 0}));
  EXPECT_EQ(PixelRgb(image, 899, 0), (Rgb{0, 200, 0}));
}

TEST(GradientFillTest, FirstAndLastRowsAreTheEndColours) {
  QImage image(50, 40, QImage::Format_RGB32);
  image.fill(Qt::black);
  QPainter p(&image);
  GradientFill(p, {0, 128, 0}, {255, 255, 255}, 0, 40, 50);
  p.end();
  for (int x : {0, 25, 49}) {
    EXPECT_EQ(PixelRgb(image, x, 0), (Rgb{0, 128, 0}));
    EXPECT_EQ(PixelRgb(image, x, 39), (Rgb{255, 255, 255}));
  }
  // Ties the painted rows to the formula function, so a change of rounding in one without the
  // other shows up with its row number.
  for (int y = 0; y < 40; ++y) {
    EXPECT_EQ(PixelRgb(image, 10, y), GradientLineColor({0, 128, 0}, {255, 255, 255}, 40, y)) << "row " << y;
  }
}

TEST(GradientFillTest, NegativeTopContinuesTheWindowGradient) {
  // A panel at y = 100 of a 600-high window shows the window's lines 100..
  QImage image(20, 30, QImage::Format_RGB32);
  image.fill(Qt::black);
  QPainter p(&image);
  GradientFill(p, {0, 128, 0}, {255, 255, 255}, -100, 500, 20);
  p.end();
  EXPECT_EQ(PixelRgb(image, 5, 0), GradientLineColor({0, 128, 0}, {255, 255, 255}, 600, 100));
  EXPECT_EQ(PixelRgb(image, 5, 29), GradientLineColor({0, 128, 0}, {255, 255, 255}, 600, 129));
}

// Covers a span of zero lines (5 to 5) and one of minus four (6 to 2). Both must leave the black
// image as it was, so neither may reach the painting loop nor be turned round into a valid span.
TEST(GradientFillTest, EmptyOrInvertedSpanDrawsNothing) {
  QImage image(10, 10, QImage::Format_RGB32);
  image.fill(Qt::black);
  QPainter p(&image);
  GradientFill(p, {255, 0, 0}, {0, 0, 255}, 5, 5, 10);
  GradientFill(p, {255, 0, 0}, {0, 0, 255}, 6, 2, 10);
  p.end();
  for (int y = 0; y < 10; ++y) EXPECT_EQ(PixelRgb(image, 3, y), (Rgb{0, 0, 0}));
}

// ---- TNuvLabel arithmetic -----------------------------------------------------

struct LayoutCase {
  // Becomes part of the test's name through the generator at the end of the table, so it must be
  // unique there and made of letters and digits.
  const char* name;
  // The table fills this by position: current width and height, text width and height, angle in
  // degrees, alignment, auto size.
  NuvLayoutInput in;
  NuvLayout expected;
};

class NuvLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

// At angle 0 the given size stays unless auto size is set, and the alignment moves x. At other
// angles the size is computed from the turned text cell even without auto size: width = cos a * w0
// + sin a * h0 and height = sin a * w0 + cos a * h0, where a is the reduced angle. The origin is
// the corner from which the turned text starts, so it moves with the quadrant. The four values are
// compared one by one so that a failure names the wrong one.
TEST_P(NuvLayoutTest, SizeAndOrigin) {
  const LayoutCase& c = GetParam();
  const NuvLayout got = NuvLabelLayout(c.in);
  EXPECT_EQ(got.width, c.expected.width);
  EXPECT_EQ(got.height, c.expected.height);
  EXPECT_EQ(got.x, c.expected.x);
  EXPECT_EQ(got.y, c.expected.y);
}

// Text 100 x 30, so the text cell is w0 = 104 by h0 = 34.
INSTANTIATE_TEST_SUITE_P(
    Cases, NuvLayoutTest,
    ::testing::Values(LayoutCase{"CentredIn200", {200, 50, 100, 30, 0, TAlign::DCenter, false}, {200, 50, 48, 0}},
                      LayoutCase{"Left", {200, 50, 100, 30, 0, TAlign::DLeft, false}, {200, 50, 0, 0}},
                      LayoutCase{"Right", {200, 50, 100, 30, 0, TAlign::DRight, false}, {200, 50, 96, 0}},
                      // (201 - 104) / 2 = 48.5 rounds to the even 48; (203 - 104) / 2 = 49.5 to 50.
                      LayoutCase{"CentredHalfDown", {201, 50, 100, 30, 0, TAlign::DCenter, false}, {201, 50, 48, 0}},
                      LayoutCase{"CentredHalfUp", {203, 50, 100, 30, 0, TAlign::DCenter, false}, {203, 50, 50, 0}},
                      LayoutCase{"AutoSize", {150, 50, 100, 30, 0, TAlign::DCenter, true}, {104, 34, 0, 0}},
                      LayoutCase{"Angle90", {150, 50, 100, 30, 90, TAlign::DLeft, false}, {34, 104, 0, 104}},
                      // sin 45 * (104 + 34) = 97.58; sin 45 * 104 = 73.54.
                      LayoutCase{"Angle45", {150, 50, 100, 30, 45, TAlign::DLeft, false}, {98, 98, 0, 74}},
                      // 135: a = 45; origin (cos a * w0, height) = (74, 98).
                      LayoutCase{"Angle135", {150, 50, 100, 30, 135, TAlign::DLeft, false}, {98, 98, 74, 98}},
                      LayoutCase{"Angle180", {150, 50, 100, 30, 180, TAlign::DLeft, true}, {104, 34, 104, 34}},
                      // -30: a = 30; height = rnd(0.5 * 104 + 0.866 * 34) = rnd(81.44),
                      // width = rnd(0.866 * 104 + 0.5 * 34) = rnd(107.07); origin (rnd(17), 0).
                      LayoutCase{"AngleMinus30", {150, 50, 100, 30, -30, TAlign::DRight, false}, {107, 81, 17, 0}},
                      LayoutCase{"AngleMinus90", {150, 50, 100, 30, -90, TAlign::DLeft, false}, {34, 104, 34, 0}},
                      // -150: a = 30; origin (width, rnd(cos 30 * 34)) = (107, rnd(29.44)).
                      LayoutCase{"AngleMinus150", {150, 50, 100, 30, -150, TAlign::DLeft, false}, {107, 81, 107, 29}}),
    [](const ::testing::TestParamInfo<LayoutCase>& paramInfo) { return std::string(paramInfo.param.name); });

// The sign is dropped and angles beyond 90 are folded back as 180 - |angle|: -150 becomes 150 and
// then 30. The result lies between 0 and 90, where sine and cosine are not negative, so sizes
// computed from it are not negative either.
TEST(NuvArithmeticTest, ReducedAngle) {
  const std::pair<int, int> cases[] = {{0, 0},  {30, 30},  {90, 90},  {120, 60},  {180, 0},
                                       {-1, 1}, {-90, 90}, {-91, 89}, {-150, 30}, {-180, 0}};
  for (const auto& [angle, reduced] : cases) EXPECT_EQ(ReducedAngle(angle), reduced) << angle;
}

TEST(NuvArithmeticTest, EmbossColours) {
  // Dark is half of the channel, and light goes four fifths of the way to white. For 200 that is
  // 100 and 200 + 55 * 0.8 = 244; for 0 it is 0 and 255 * 0.8 = 204.
  const EmbossColors blue = NuvEmbossColors({0, 0, 200});
  EXPECT_EQ(blue.dark, (Rgb{0, 0, 100}));
  EXPECT_EQ(blue.light, (Rgb{204, 204, 244}));
  // Grey 128: dark 64; light 127 * 0.8 + 128 = 229.6.
  const EmbossColors grey = NuvEmbossColors({128, 128, 128});
  EXPECT_EQ(grey.dark, (Rgb{64, 64, 64}));
  EXPECT_EQ(grey.light, (Rgb{230, 230, 230}));
  // Halves go to the even neighbour: 2 * 1 / 4 = 0.5 -> 0, 2 * 3 / 4 = 1.5 -> 2;
  // white stays white.
  const EmbossColors odd = NuvEmbossColors({1, 3, 255});
  // The blue channel is a half as well: 255 / 2 = 127.5 goes to the even 128.
  EXPECT_EQ(odd.dark, (Rgb{0, 2, 128}));
  EXPECT_EQ(odd.light.b, 255);
}

// Halves go away from zero here, unlike the rounding to even in the emboss colours and the window
// gradient. The two rules must not be merged: 126.5 would give 127 by this one and 126 by the
// other.
TEST(NuvArithmeticTest, MulDivRoundsThroughA64BitProduct) {
  EXPECT_EQ(MulDiv(5, 3, 2), 8);  // 7.5 away from zero
  EXPECT_EQ(MulDiv(-5, 3, 2), -8);
  EXPECT_EQ(MulDiv(7, 1, 3), 2);          // 2.33
  EXPECT_EQ(MulDiv(100, -55, 255), -22);  // -21.57
  // The product is 2 to the power 40, which does not fit into 32 bits; a 32-bit multiplication
  // would lose it before the division.
  EXPECT_EQ(MulDiv(1 << 20, 1 << 20, 1 << 20), 1 << 20);
  // A zero divisor is answered with -1 instead of a division fault. Callers cannot tell this from
  // a true result of -1, so they have to rule out zero themselves.
  EXPECT_EQ(MulDiv(3, 4, 0), -1);
}

// Arguments are from, to, row and height. The step is divided by the height and not by height - 1,
// so the last row stops short of the target: 200 + 55 * 49 / 50 = 253.9. This differs from
// GradientLineColor, whose last line is exact.
TEST(NuvArithmeticTest, VerticalGradientChannel) {
  EXPECT_EQ(VerticalGradientChannel(200, 255, 0, 50), 200);
  EXPECT_EQ(VerticalGradientChannel(200, 255, 25, 50), 228);  // 227.5 to even
  EXPECT_EQ(VerticalGradientChannel(200, 255, 49, 50), 254);  // 253.9
  // A falling channel: 100 - 100 * 10 / 40 = 75.
  EXPECT_EQ(VerticalGradientChannel(100, 0, 10, 40), 75);
}

// A plan describes how a slanted gradient is cut into bands: the start corner, the reduced angle
// c, the length of the run, the number of bands and the scale from band number to distance.
TEST(NuvArithmeticTest, AngledGradientPlans) {
  const AngledGradientPlan big = PlanAngledGradient(45, 150, 50);
  EXPECT_TRUE(big.active);
  EXPECT_EQ(big.corner, GradientCorner::TopLeft);
  EXPECT_EQ(big.c, 45);
  EXPECT_NEAR(big.length, 200 / std::sqrt(0.5), 1e-9);  // 282.84
  // The run of 282.84 is longer than 256, so the number of bands is capped and the scale stretches
  // them to about 1.105 to cover the whole run.
  EXPECT_EQ(big.bands, 256);
  EXPECT_NEAR(big.scale, big.length / 256, 1e-12);

  // A short run of 20 / 0.7071 = 28.28 stays under the cap, so it gets one band for one unit of
  // length and the scale is exactly 1, not 28.28 / 28.
  const AngledGradientPlan small = PlanAngledGradient(45, 10, 10);
  EXPECT_EQ(small.bands, 28);  // rnd(28.28)
  EXPECT_DOUBLE_EQ(small.scale, 1);
  // The edge of band u lies at 0.7071 * (u + 1) on this plan, so band 0 ends at 1 and band 27 at
  // 0.7071 * 28 = 19.80, rounded to 20.
  EXPECT_EQ(BandEdge(small, 0), 1);    // rnd(0.707)
  EXPECT_EQ(BandEdge(small, 27), 20);  // rnd(19.80)

  // The quadrant of the angle picks the start corner, and c is the angle folded into 0 to 90: 135
  // gives 45, -120 gives 60 and -30 gives 30.
  EXPECT_EQ(PlanAngledGradient(135, 10, 10).corner, GradientCorner::TopRight);
  EXPECT_EQ(PlanAngledGradient(135, 10, 10).c, 45);
  EXPECT_EQ(PlanAngledGradient(-120, 10, 10).corner, GradientCorner::BottomRight);
  EXPECT_EQ(PlanAngledGradient(-120, 10, 10).c, 60);
  EXPECT_EQ(PlanAngledGradient(-30, 10, 10).corner, GradientCorner::BottomLeft);
  EXPECT_EQ(PlanAngledGradient(-30, 10, 10).c, 30);
  // Multiples of 90 have no slanted bands, so the plan is inactive and its other fields are not to
  // be relied on.
  for (int none : {0, 90, -90, 180, -180}) EXPECT_FALSE(PlanAngledGradient(none, 10, 10).active) << none;
}

// At 45 degrees a pixel's key is its distance along x plus its distance along y from the start
// corner, and its band is the first one whose edge lies beyond that key.
TEST(NuvArithmeticTest, BandsGrowAwayFromTheStartCorner) {
  const AngledGradientPlan tl = PlanAngledGradient(45, 10, 10);
  // The first edge is 1, which is already beyond the key 0 of the corner pixel.
  EXPECT_EQ(BandOfPixel(tl, 0, 0, 10, 10), 0);
  // Key of (9, 9) is 18: the first edge beyond 18 is rnd(0.707 * (u + 1)) = 19 at u = 26.
  EXPECT_EQ(BandOfPixel(tl, 9, 9, 10, 10), 26);
  EXPECT_LT(BandOfPixel(tl, 2, 2, 10, 10), BandOfPixel(tl, 5, 5, 10, 10));
  // Mirrored corners start where they say.
  const AngledGradientPlan tr = PlanAngledGradient(135, 10, 10);
  // For the other corners the distances are measured from that corner, so (9, 0) has key 0 when
  // the start is at the top right of a 10 x 10 area. A missing mirror step would give it key 9.
  EXPECT_EQ(BandOfPixel(tr, 9, 0, 10, 10), 0);
  const AngledGradientPlan br = PlanAngledGradient(-135, 10, 10);
  EXPECT_EQ(BandOfPixel(br, 9, 9, 10, 10), 0);
  const AngledGradientPlan bl = PlanAngledGradient(-45, 10, 10);
  EXPECT_EQ(BandOfPixel(bl, 0, 9, 10, 10), 0);
  // The corner opposite the start has key 9 + 9 = 18 again, so it gets the same band as (9, 9)
  // does on the top-left plan.
  EXPECT_EQ(BandOfPixel(bl, 9, 0, 10, 10), 26);
}

// Arguments are from, to, band and number of bands. The step is divided by bands - 1, so the last
// band has exactly the target colour: band 27 of 28 gives 200 + 55 = 255.
TEST(NuvArithmeticTest, AngledGradientChannel) {
  EXPECT_EQ(AngledGradientChannel(200, 255, 0, 28), 200);
  EXPECT_EQ(AngledGradientChannel(200, 255, 27, 28), 255);
  EXPECT_EQ(AngledGradientChannel(0, 255, 1, 3), 128);  // 127.5 away from zero
  // One band: nothing to fade over (the platform would answer -1).
  EXPECT_EQ(AngledGradientChannel(200, 255, 0, 1), 200);
}

// The picture is changed in place, and angle 0 takes the row-by-row path. Row 0 has a share of 0 /
// 10 and so keeps its colour.
TEST(NuvArithmeticTest, VerticalGradientFadesEveryPixel) {
  QImage picture(4, 10, QImage::Format_RGB32);
  picture.fill(QColor(0, 0, 200));
  // One pixel that differs from its row shows whether the fade starts from the picture's own
  // pixels or from one colour assumed for all of them.
  picture.setPixelColor(1, 5, QColor(40, 80, 120));
  ApplyNuvGradient(picture, {255, 255, 255}, 0);
  EXPECT_EQ(PixelRgb(picture, 0, 0), (Rgb{0, 0, 200}));
  // Row 9 of 10: 0 + 255 * 0.9 = 229.5 -> 230; 200 + 55 * 0.9 = 249.5 -> 250.
  EXPECT_EQ(PixelRgb(picture, 3, 9), (Rgb{230, 230, 250}));
  // A pixel of another colour fades from its own: 40 + 215 / 2 = 147.5 -> 148,
  // 80 + 175 / 2 = 167.5 -> 168, 120 + 135 / 2 = 187.5 -> 188.
  EXPECT_EQ(PixelRgb(picture, 1, 5), (Rgb{148, 168, 188}));
}

// Angle 45 takes the band path. Band 0 adds MulDiv(0, 255, 27) = 0, so the start corner stays
// black, while the far corner ends a little short of white because no pixel of a 10 x 10 picture
// reaches band 27.
TEST(NuvArithmeticTest, AngledGradientFadesBandByBand) {
  QImage picture(10, 10, QImage::Format_RGB32);
  picture.fill(QColor(0, 0, 0));
  ApplyNuvGradient(picture, {255, 255, 255}, 45);
  EXPECT_EQ(PixelRgb(picture, 0, 0), (Rgb{0, 0, 0}));
  // (9, 9) lies in band 26 of 28: MulDiv(26, 255, 27) = 245.56 -> 246.
  EXPECT_EQ(PixelRgb(picture, 9, 9), (Rgb{246, 246, 246}));
  // Pixels on one edge line share a band and so a colour.
  EXPECT_EQ(PixelRgb(picture, 3, 5), PixelRgb(picture, 5, 3));
}

// ---- TNuvLabel widget ---------------------------------------------------------

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
 public:
  int paints = 0;
  // Returning false passes the event on, so the watched widget still paints; returning true would
  // swallow the paint event and change what is being measured.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// A white parent holding one label, shown offscreen.
struct LabelScene {
  QWidget parent;
  // Owned by the parent widget through Qt's parent-child rule, so it is not deleted here. The
  // parent has to stay declared before it, because members are built in that order and the label
  // is created with the parent's address.
  TNuvLabel* label;
  LabelScene() : label(new TNuvLabel(&parent)) {
    parent.resize(400, 200);
    QPalette pal = parent.palette();
    pal.setColor(QPalette::Window, Qt::white);
    parent.setPalette(pal);
    parent.setAutoFillBackground(true);
    // The label's pixel (0, 0) is the scene's pixel (20, 20); the gradient test below counts on
    // this offset.
    label->move(20, 20);
    label->SetLabelFont(FontByHeight(FontFace::Arial, 60, true));
    label->SetFontColor(QColor(0, 0, 200));
    label->SetCaption("HH");
    // With auto size on, later caption or font changes resize the label. A test that needs a fixed
    // size has to switch this off before it calls resize.
    label->SetAutoSize(true);
  }
  // Grabbing the parent and not the label brings in the background on which the label paints. grab
  // renders without the window being shown, and RGB32 drops the alpha channel so that pixels
  // compare as plain colours.
  QImage Render() { return parent.grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

// ---- Fonts -----------------------------------------------------------------------

// A height is the character cell, ascent plus descent: the largest pixel size
// whose cell is not taller, for every face, style and script, and the cell
// comes within two pixels of the height (never the pixel size itself).
struct HeightCase {
  FontFace face;
  int height;
  bool bold;
  bool italic;
  // Selects the order of the font families, as CharsetFamilies gives it, and through that the font
  // that is measured.
  int charset;
};

class FontHeightTest : public ::testing::TestWithParam<HeightCase> {};

TEST_P(FontHeightTest, TheCellIsTheHeight) {
  const HeightCase c = GetParam();
  const QFont font = FontByHeight(c.face, c.height, c.bold, c.italic, c.charset);
  EXPECT_EQ(font.families(), CharsetFamilies(c.face, c.charset));
  EXPECT_EQ(font.bold(), c.bold);
  EXPECT_EQ(font.italic(), c.italic);
  const int cell = CellHeight(font);
  const QFontMetrics metrics(font);
  // Ascent and descent are whole pixels here, and the cell may be one pixel more than their sum,
  // hence a range in place of an equality.
  EXPECT_GE(cell, metrics.ascent() + metrics.descent());
  EXPECT_LE(cell, metrics.ascent() + metrics.descent() + 1);
  // One line takes the cell, as text is laid out.
  EXPECT_EQ(metrics.boundingRect(QRect(0, 0, 1000, 1000), Qt::AlignLeft | Qt::AlignTop, "Quarnel").height(), cell);
  // The cell may fall short because pixel sizes are whole numbers and the cell can grow by more
  // than one pixel between two sizes. For a height of 16, cells of 14 to 16 pass.
  EXPECT_LE(cell, c.height);
  EXPECT_GE(cell, c.height - 2);
  // Being under the height is not enough, as a tiny font would be too. One pixel size more has to
  // overshoot, which proves that the search stopped at the largest fit.
  QFont larger = font;
  larger.setPixelSize(font.pixelSize() + 1);
  EXPECT_GT(CellHeight(larger), c.height) << "pixel size " << font.pixelSize() << " is not the largest that fits";
  // Read as a pixel size the height gives a taller cell: the fault this guards.
  QFont asPixels = font;
  asPixels.setPixelSize(c.height);
  EXPECT_GT(CellHeight(asPixels), c.height);
}

// Heights, styles and both character sets are mixed because the ratio of cell to pixel size
// depends on the font that is picked; a fixed factor could fit one row and miss another.
INSTANTIATE_TEST_SUITE_P(FacesAndScripts, FontHeightTest,
                         ::testing::Values(HeightCase{FontFace::Comic, 16, false, false, kEastEuropeCharset},
                                           HeightCase{FontFace::Comic, 16, false, false, kCyrillicCharset},
                                           HeightCase{FontFace::Comic, 20, true, false, kEastEuropeCharset},
                                           HeightCase{FontFace::Comic, 20, false, true, kCyrillicCharset},
                                           HeightCase{FontFace::Comic, 24, false, false, kEastEuropeCharset},
                                           HeightCase{FontFace::Comic, 24, false, false, kCyrillicCharset},
                                           HeightCase{FontFace::Comic, 48, false, false, kEastEuropeCharset},
                                           HeightCase{FontFace::Arial, 44, true, false, kEastEuropeCharset},
                                           HeightCase{FontFace::Arial, 38, true, false, kCyrillicCharset},
                                           HeightCase{FontFace::Courier, 15, false, false, kEastEuropeCharset}));

// A size is points at 96 dots per inch: the em square, whatever the cell.
TEST(FontSizeTest, PointsAreTheEmSquareAt96DotsPerInch) {
  // Pixels are points * 96 / 72, rounded: 7 gives 9.33 and so 9, 8 gives 10.67 and so 11, 14 gives
  // 18.67 and so 19.
  const std::pair<int, int> cases[] = {{7, 9}, {8, 11}, {10, 13}, {12, 16}, {14, 19}, {18, 24}, {24, 32}, {30, 40}};
  for (const auto& [points, pixels] : cases) {
    EXPECT_EQ(FontBySize(FontFace::Comic, points).pixelSize(), pixels) << points;
    // Bold and the other character set must leave the size alone, since the em square does not
    // depend on the cell of the chosen font.
    EXPECT_EQ(FontBySize(FontFace::Comic, points, true, false, kCyrillicCharset).pixelSize(), pixels) << points;
  }
  EXPECT_EQ(FontBySize(FontFace::Comic, 12, false, false, kCyrillicCharset).families(),
            CharsetFamilies(FontFace::Comic, kCyrillicCharset));
}

// The hint window writes in the character set it is given.
TEST(BalloonHintTest, TheCharsetOrdersTheFamilies) {
  BalloonHint hint;
  // Before a character set is given, the hint uses the East European order.
  EXPECT_EQ(hint.font().families(), CharsetFamilies(FontFace::Comic, kEastEuropeCharset));
  hint.SetCharset(kCyrillicCharset);
  // Whole fonts are compared, so changing the character set must keep the face, the height of 16
  // and the plain style.
  EXPECT_EQ(hint.font(), FontByHeight(FontFace::Comic, 16, false, false, kCyrillicCharset));
  // The first family itself has to support Cyrillic. If it did not, Qt would take the letters from
  // a substitute font and the measured heights would no longer belong to the text shown.
  EXPECT_TRUE(QFontDatabase::writingSystems(hint.font().families().front()).contains(QFontDatabase::Cyrillic));
}

TEST(NuvLabelWidgetTest, DefaultsAtCreation) {
  TNuvLabel label;
  EXPECT_EQ(label.Caption(), "Nuv Label");
  EXPECT_EQ(label.size(), QSize(150, 50));
  EXPECT_EQ(label.Align(), TAlign::DLeft);
  EXPECT_EQ(label.Angle(), 0);
  EXPECT_EQ(label.ColorTo(), QColor(Qt::white));
  EXPECT_EQ(label.FontColor(), QColor(128, 128, 128));
  // Joined with "or", so one flag that is on by default is enough to fail.
  EXPECT_FALSE(label.AutoSize() || label.Down() || label.Grad());
  // 30 * 96 / 72 = 40.
  EXPECT_EQ(label.font().pixelSize(), 40);  // size 30 at 96 dots per inch
}

// Setters that are handed the current value must return without asking for an update, or a caller
// that refreshes its labels regularly would cause constant repainting.
TEST(NuvLabelWidgetTest, SameCaptionTwiceDoesNotRepaint) {
  LabelScene scene;
  scene.parent.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&scene.parent));
  PaintCounter counter;
  scene.label->installEventFilter(&counter);
  scene.label->SetCaption("Score");
  // Updates are queued and merged by Qt, so the paint arrives while events are processed. That is
  // also why the first check asks for at least one paint and not for an exact number.
  QApplication::processEvents();
  const int afterChange = counter.paints;
  EXPECT_GE(afterChange, 1);
  // These three values are already in force: the caption from above, the label's own alignment,
  // and the colour set by LabelScene. The events are processed again afterwards so that an
  // unwanted update would have time to arrive.
  scene.label->SetCaption("Score");
  scene.label->SetAlign(scene.label->Align());
  scene.label->SetFontColor(QColor(0, 0, 200));
  QApplication::processEvents();
  EXPECT_EQ(counter.paints, afterChange);
}

TEST(NuvLabelWidgetTest, SizesFollowTheText) {
  TNuvLabel label;
  label.SetLabelFont(FontByHeight(FontFace::Comic, 24));
  label.SetCaption("Quarnel");
  // Measured with the label's own font, so the expected sizes hold whatever font the machine
  // supplies.
  const QFontMetrics metrics(label.font());
  const int tw = metrics.horizontalAdvance("Quarnel");
  const int th = metrics.height();
  EXPECT_EQ(label.size(), QSize(150, 50)) << "no AutoSize, no angle: the size stays";
  label.SetAutoSize(true);
  EXPECT_EQ(label.size(), QSize(tw + 4, th + 4));
  // Switched off first to show that a turned label still takes its size from the text.
  label.SetAutoSize(false);
  // At 90 degrees the text cell lies on its side, so width and height change places, and the text
  // starts at the bottom: sin 90 * (tw + 4) = tw + 4.
  label.SetAngle(90);
  EXPECT_EQ(label.size(), QSize(th + 4, tw + 4));
  EXPECT_EQ(label.Layout().y, tw + 4);
}

// The caption is drawn as a light, a dark and a font-coloured copy, shifted against each other by
// a pixel. The test finds the box around the painted pixels and looks at which copy sticks out on
// which side.
TEST(NuvLabelWidgetTest, RaisedEmbossPutsLightAboveLeftAndDarkBelowRight) {
  LabelScene scene;
  const QImage image = scene.Render();
  const Rgb font{0, 0, 200}, dark{0, 0, 100}, light{204, 204, 244}, white{255, 255, 255};
  // The bounds start inside out, so the first painted pixel sets all four. If nothing is painted,
  // bottom stays at -1 and the assertion below ends the test.
  int top = image.height(), bottom = -1, left = image.width(), right = -1;
  std::set<std::tuple<int, int, int>> seen;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const Rgb c = PixelRgb(image, x, y);
      if (c == white) continue;
      // Tuples are stored because std::set needs an ordering, which std::tuple brings along.
      seen.insert({c.r, c.g, c.b});
      top = std::min(top, y), bottom = std::max(bottom, y);
      left = std::min(left, x), right = std::max(right, x);
    }
  }
  // Only the three colours appear: the caption is clipped, not smoothed.
  EXPECT_EQ(seen, (std::set<std::tuple<int, int, int>>{{0, 0, 200}, {0, 0, 100}, {204, 204, 244}}));
  ASSERT_GE(bottom, top);
  const auto rowHas = [&](int y, Rgb want) {
    for (int x = 0; x < image.width(); ++x)
      if (PixelRgb(image, x, y) == want) return true;
    return false;
  };
  const auto colHas = [&](int x, Rgb want) {
    for (int y = 0; y < image.height(); ++y)
      if (PixelRgb(image, x, y) == want) return true;
    return false;
  };
  // The outermost rows belong to one copy alone: the light one shifted up on top, the dark one
  // shifted down at the bottom. Here the absence of the other colour matters as much as the
  // presence of the right one.
  EXPECT_TRUE(rowHas(top, light));
  EXPECT_FALSE(rowHas(top, dark));
  EXPECT_TRUE(rowHas(bottom, dark));
  EXPECT_FALSE(rowHas(bottom, light));
  EXPECT_TRUE(colHas(left, light));
  EXPECT_TRUE(colHas(right, dark));
  // The font-coloured copy sits between: one pixel inside on every side.
  EXPECT_TRUE(rowHas(top + 1, font));
  EXPECT_TRUE(rowHas(bottom - 1, font));
}

// When the label is down, the dark copy goes up and left and the light one down and right, so the
// text looks pressed in.
TEST(NuvLabelWidgetTest, SunkenEmbossSwapsTheCopies) {
  LabelScene scene;
  scene.label->SetDown(true);
  const QImage image = scene.Render();
  const Rgb dark{0, 0, 100}, light{204, 204, 244}, white{255, 255, 255};
  int top = image.height(), bottom = -1;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (PixelRgb(image, x, y) != white) top = std::min(top, y), bottom = std::max(bottom, y);
  // Must stop the test here: with nothing painted, top would equal the image height and the loop
  // below would read outside the image.
  ASSERT_GE(bottom, top);
  bool topDark = false, bottomLight = false;
  for (int x = 0; x < image.width(); ++x) {
    topDark |= PixelRgb(image, x, top) == dark;
    bottomLight |= PixelRgb(image, x, bottom) == light;
  }
  EXPECT_TRUE(topDark);
  EXPECT_TRUE(bottomLight);
}

TEST(NuvLabelWidgetTest, VerticalGradientFadesTheBackgroundToo) {
  LabelScene scene;
  // Without text, the pixels in the label's area show the background and the gradient alone.
  scene.label->SetCaption("");
  // Has to come before the resize; with auto size on, the label would take its size from the empty
  // caption.
  scene.label->SetAutoSize(false);
  scene.label->resize(40, 20);
  QPalette pal = scene.parent.palette();
  pal.setColor(QPalette::Window, Qt::black);
  scene.parent.setPalette(pal);
  scene.label->SetColorTo(QColor(255, 255, 255));
  scene.label->SetGrad(true);
  const QImage image = scene.Render();
  // The label's rows go from what lies under it (black) towards white.
  EXPECT_EQ(PixelRgb(image, 30, 20), (Rgb{0, 0, 0}));
  // The label covers scene rows 20 to 39, so row 39 is its row 19 of 20: 255 * 19 / 20 = 242.25,
  // which gives 242.
  const int v = VerticalGradientChannel(0, 255, 19, 20);
  EXPECT_EQ(PixelRgb(image, 30, 39),
            (Rgb{static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v)}));
  EXPECT_EQ(PixelRgb(image, 30, 41), (Rgb{0, 0, 0})) << "outside the label nothing fades";
}

// mouseClick delivers a press and a release, and the pair must give one signal, not one for each
// event.
TEST(NuvLabelWidgetTest, ClickIsReported) {
  LabelScene scene;
  scene.parent.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&scene.parent));
  QSignalSpy clicks(scene.label, &TNuvLabel::Clicked);
  QTest::mouseClick(scene.label, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(clicks.count(), 1);
}

// ---- StyledButton -------------------------------------------------------------

enum class Step { MoveInside, MoveOnEdge, MoveOutside, Leave, Click, KeyA, KeyReturn, KeySpace, Disarm };

// A list of steps played in order on a fresh button, with the number of accepted clicks expected
// at the end.
struct ButtonCase {
  const char* name;
  // A guarded button acts on a click only after the pointer or a key has armed it; an unguarded
  // one acts on all of them.
  bool guarded;
  std::vector<Step> steps;
  int accepted;  // activated signals expected
};

class ButtonArmedTest : public ::testing::TestWithParam<ButtonCase> {};

// A pointer move delivered to the button itself, as while it holds the mouse:
// the only way a move at its right or bottom edge, or outside it, reaches it.
void SendMove(QWidget* button, QPointF at) {
  // The event carries both the local and the global position, kept consistent through mapToGlobal.
  // sendEvent delivers it at once and does not take ownership, so it can live on the stack.
  QMouseEvent move(QEvent::MouseMove, at, button->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(button, &move);
}

// Two signals are watched. The clicked signal of QAbstractButton comes for each click, armed or
// not, while Activated passes the armed rule first; comparing both tells an ignored click from one
// that did not arrive.
TEST_P(ButtonArmedTest, ClickActsOnlyWhileArmed) {
  const ButtonCase& c = GetParam();
  QWidget window;
  window.resize(300, 200);
  auto* button = new StyledButton("Ok", &window);
  button->setGeometry(50, 50, 120, 40);
  button->SetGuarded(c.guarded);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  button->setFocus();
  QSignalSpy accepted(button, &StyledButton::Activated);
  QSignalSpy clicked(button, &QAbstractButton::clicked);
  int clicks = 0;
  for (Step step : c.steps) {
    switch (step) {
      case Step::MoveInside:
        // From outside in, so the pointer really moves whatever the last
        // test left it at.
        QTest::mouseMove(&window, QPoint(5, 5));
        QTest::mouseMove(button, QPoint(60, 20));
        break;
      case Step::MoveOnEdge:
        // The button is 120 x 40, so its last pixel is (119, 39) and this point is one past it in
        // both directions. The armed rule counts it as inside.
        SendMove(button, QPointF(120, 40));
        break;
      case Step::MoveOutside:
        SendMove(button, QPointF(130, 45));
        break;
      case Step::Leave: {
        // Sent directly, since moving the real pointer away would also deliver moves and mix two
        // causes of disarming.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(button, &leave);
        break;
      }
      case Step::Click:
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(60, 20));
        ++clicks;
        break;
      case Step::KeyA:
        // Arms the button without clicking it, so the click counter stays as it is.
        QTest::keyClick(button, Qt::Key_A);
        break;
      case Step::KeyReturn:
        // Return clicks the button just as Space does, so both raise the count of expected clicks.
        QTest::keyClick(button, Qt::Key_Return);
        ++clicks;
        break;
      case Step::KeySpace:
        QTest::keyClick(button, Qt::Key_Space);
        ++clicks;
        break;
      case Step::Disarm:
        button->Disarm();
        break;
    }
    // Lets queued events finish before the next step, so that a late move or leave cannot change
    // the armed state out of turn.
    QApplication::processEvents();
  }
  EXPECT_EQ(clicked.count(), clicks) << "every click reaches the button";
  EXPECT_EQ(accepted.count(), c.accepted);
}

// Return and Space need a single step because the key press arms the button before the click it
// causes is judged. Accepting a click does not disarm, so one move followed by two clicks gives 2.
// The first case works because mouseClick sends no move of its own.
INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonArmedTest,
    ::testing::Values(ButtonCase{"ClickWithoutMoveIsIgnored", true, {Step::Click}, 0},
                      ButtonCase{"MoveInsideArms", true, {Step::MoveInside, Step::Click}, 1},
                      ButtonCase{"EdgeCountsAsInside", true, {Step::MoveOnEdge, Step::Click}, 1},
                      ButtonCase{"MoveOutsideDisarms", true, {Step::MoveInside, Step::MoveOutside, Step::Click}, 0},
                      ButtonCase{"LeavingDisarms", true, {Step::MoveInside, Step::Leave, Step::Click}, 0},
                      ButtonCase{"AnyKeyArms", true, {Step::KeyA, Step::Click}, 1},
                      ButtonCase{"ReturnArmsAndActs", true, {Step::KeyReturn}, 1},
                      ButtonCase{"SpaceArmsAndActs", true, {Step::KeySpace}, 1},
                      ButtonCase{"DisarmedOnShow", true, {Step::MoveInside, Step::Disarm, Step::Click}, 0},
                      ButtonCase{"StaysArmedForRepeatedClicks", true, {Step::MoveInside, Step::Click, Step::Click}, 2},
                      ButtonCase{"UnguardedAcceptsEveryClick", false, {Step::Click, Step::Leave, Step::Click}, 2}),
    [](const ::testing::TestParamInfo<ButtonCase>& paramInfo) { return std::string(paramInfo.param.name); });

TEST(StyledButtonTest, PaintsFaceAndHotColours) {
  QWidget window;
  window.resize(300, 200);
  // The caption is empty so that the pixel in the middle shows the face colour and not a letter.
  auto* button = new StyledButton("", &window);
  button->setGeometry(10, 10, 100, 40);
  button->ApplyScheme(ColorSchemeAt(1));
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const Rgb face = PixelRgb(button->grab().toImage(), 50, 20);
  EXPECT_EQ(face, ColorSchemeAt(1).buttonFace);
  const QImage edges = button->grab().toImage();
  // The button is 40 high: row 0 carries the light edge and row 39 the shadow edge.
  EXPECT_EQ(PixelRgb(edges, 50, 0), ColorSchemeAt(1).buttonLight);
  EXPECT_EQ(PixelRgb(edges, 50, 39), ColorSchemeAt(1).buttonShadow);
  // The positions are local, in the window and global. The button stands at (10, 10), so local (5,
  // 5) is (15, 15) in the window. A sent event makes the button hot without depending on where the
  // real pointer is.
  QEnterEvent enter(QPointF(5, 5), QPointF(15, 15), button->mapToGlobal(QPointF(5, 5)));
  QApplication::sendEvent(button, &enter);
  EXPECT_TRUE(button->IsHot());
  EXPECT_EQ(PixelRgb(button->grab().toImage(), 50, 20), ColorSchemeAt(1).buttonHot);
}

// ---- AnimatedPicture ----------------------------------------------------------

// A frame strip as the asset generator writes it: `count` frames of 6 x 4,
// frame i filled with grey level 10 * (i + 1).
QByteArray MakeStrip(int count, const QString& delays, int declared = -1) {
  QImage strip(6, 4 * count, QImage::Format_ARGB32);
  for (int i = 0; i < count; ++i) {
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 6; ++x) strip.setPixelColor(x, 4 * i + y, QColor(10 * (i + 1), 10 * (i + 1), 10 * (i + 1)));
  }
  // The count and the delays travel as text entries of the PNG, so they have to be set on the
  // image before it is written.
  strip.setText("Frames", QString::number(declared < 0 ? count : declared));
  strip.setText("Delays", delays);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  writer.write(strip);
  return bytes;
}

TEST(AnimatedPictureTest, DecodesAFrameStrip) {
  const auto frames = DecodeAnimation(MakeStrip(3, "10,20,30"));
  ASSERT_TRUE(frames);
  ASSERT_EQ(frames->frames.size(), 3u);
  EXPECT_EQ(frames->delays, (std::vector<int>{10, 20, 30}));
  EXPECT_EQ(frames->frames[2].size(), QSize(6, 4));
  // Row 3 of frame 2 is row 11 of the strip, its last one, so cutting the frames at a wrong offset
  // would show here. The grey level is 10 * (2 + 1) = 30.
  EXPECT_EQ(frames->frames[2].pixelColor(3, 3), QColor(30, 30, 30));
}

TEST(AnimatedPictureTest, RefusesDamagedData) {
  EXPECT_FALSE(DecodeAnimation(QByteArray()));
  EXPECT_FALSE(DecodeAnimation(QByteArray("GIF89a not really")));
  EXPECT_FALSE(DecodeAnimation(MakeStrip(3, "10,20,30", 5))) << "5 frames do not divide 12 rows";
  AnimatedPicture picture;
  // Loads a good picture first; otherwise the emptiness checked below would prove nothing about
  // the failed load.
  picture.SetFrames(*DecodeAnimation(MakeStrip(2, "10,10")));
  EXPECT_FALSE(picture.LoadData("junk"));
  EXPECT_TRUE(picture.IsEmpty()) << "a failed load leaves no stale picture";
}

// The delay list may be shorter than the number of frames. The default itself is left open, but it
// has to be positive so that the frame stands for some time.
TEST(AnimatedPictureTest, MissingDelaysFallBackToADefault) {
  const auto frames = DecodeAnimation(MakeStrip(3, "15"));
  ASSERT_TRUE(frames);
  EXPECT_EQ(frames->delays[0], 15);
  EXPECT_GT(frames->delays[2], 0);
}

TEST(AnimatedPictureTest, LoadsByResourceName) {
  // The resolver is set for the whole process and stands in for the program's resources. An
  // unknown name gives empty bytes, which DecodeAnimation refuses.
  SetResourceResolver([](const QString& name) { return name == "GTest" ? MakeStrip(4, "10,10,10,10") : QByteArray(); });
  AnimatedPicture picture;
  EXPECT_TRUE(picture.LoadResource("GTest"));
  EXPECT_EQ(picture.FrameCount(), 4);
  // Loading also resizes the widget to one frame, not to the whole strip of 6 x 16.
  EXPECT_EQ(picture.size(), QSize(6, 4));
  EXPECT_EQ(picture.ResourceName(), "GTest");
  EXPECT_FALSE(picture.LoadResource("GMissing"));
  EXPECT_TRUE(picture.IsEmpty());
  // Takes the resolver out again, so that later tests do not load pictures from this one.
  SetResourceResolver(nullptr);
}

TEST(AnimatedPictureTest, RunsAndStopsAtTheStopFrame) {
  AnimatedPicture picture;
  ASSERT_TRUE(picture.LoadData(MakeStrip(5, "5,5,5,5,5")));
  QSignalSpy changes(&picture, &AnimatedPicture::FrameChanged);
  picture.SetStopFrame(3);
  picture.Start();
  EXPECT_TRUE(picture.IsAnimating());
  // qWaitFor keeps the event loop running, which the animation needs to advance. The 2000 ms are
  // an upper limit and not a fixed pause.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !picture.IsAnimating(); }, 2000));
  EXPECT_EQ(picture.Frame(), 3);
  std::vector<int> seen;
  for (const auto& args : changes) seen.push_back(args.at(0).toInt());
  // The starting frame 0 is not reported, because it was not changed to; the stop frame is
  // reported before the animation ends.
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(picture.CurrentImage().pixelColor(0, 0), QColor(40, 40, 40));
}

TEST(AnimatedPictureTest, LoopsWithoutAStopFrame) {
  AnimatedPicture picture;
  ASSERT_TRUE(picture.LoadData(MakeStrip(3, "5,5,5")));
  QSignalSpy changes(&picture, &AnimatedPicture::FrameChanged);
  picture.Start();
  // More changes than five may have come in by the time the condition is seen, so the check below
  // looks at the first five alone.
  ASSERT_TRUE(QTest::qWaitFor([&] { return changes.count() >= 5; }, 2000));
  picture.Stop();
  std::vector<int> seen;
  for (int i = 0; i < 5; ++i) seen.push_back(changes.at(i).at(0).toInt());
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1, 2}));
  const int stoppedAt = picture.Frame();
  // The wait runs the event loop, so a timer left active by Stop would fire here and move the
  // frame.
  QTest::qWait(40);  // frames that should not come
  EXPECT_EQ(picture.Frame(), stoppedAt);
}

TEST(AnimatedPictureTest, StartingAtTheStopFrameRunsAFullRound) {
  AnimatedPicture picture;
  ASSERT_TRUE(picture.LoadData(MakeStrip(4, "5,5,5,5")));
  picture.SetFrame(2);
  // The frame is set before the spy is created, so this change is not counted among the four.
  picture.SetStopFrame(2);
  QSignalSpy changes(&picture, &AnimatedPicture::FrameChanged);
  picture.Start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !picture.IsAnimating(); }, 2000));
  // The stop frame is tested after a step and not before the first one; otherwise Start would end
  // at once with no change at all.
  EXPECT_EQ(changes.count(), 4);  // 3, 0, 1, 2
  EXPECT_EQ(picture.Frame(), 2);
}

// The handler runs inside the step that shows frame 4. The step must respect a Stop made during
// the signal and not schedule the next frame after it, or the picture would go on to frame 5.
TEST(AnimatedPictureTest, FrameHandlerMayStopTheAnimation) {
  AnimatedPicture picture;
  ASSERT_TRUE(picture.LoadData(MakeStrip(6, "5,5,5,5,5,5")));
  QObject::connect(&picture, &AnimatedPicture::FrameChanged, &picture, [&](int frame) {
    if (frame == 4) picture.Stop();
  });
  picture.Start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !picture.IsAnimating(); }, 2000));
  EXPECT_EQ(picture.Frame(), 4);
}

TEST(AnimatedPictureTest, SetFrameReportsOnlyChanges) {
  AnimatedPicture picture;
  ASSERT_TRUE(picture.LoadData(MakeStrip(3, "5,5,5")));
  QSignalSpy changes(&picture, &AnimatedPicture::FrameChanged);
  picture.SetFrame(2);
  picture.SetFrame(2);
  picture.SetFrame(7);  // out of range: ignored
  // An assertion, because the next line reads the first entry and needs it to exist.
  ASSERT_EQ(changes.count(), 1);
  EXPECT_EQ(changes.at(0).at(0).toInt(), 2);
  EXPECT_EQ(picture.Frame(), 2);
  EXPECT_FALSE(picture.IsAnimating());
}

// Clearing during a run must also end the timer, since a later step would find no frames to choose
// from. Asking for the current image then gives a null image.
TEST(AnimatedPictureTest, ClearStopsAndEmpties) {
  AnimatedPicture picture;
  ASSERT_TRUE(picture.LoadData(MakeStrip(3, "5,5,5")));
  picture.Start();
  picture.Clear();
  EXPECT_FALSE(picture.IsAnimating());
  EXPECT_TRUE(picture.IsEmpty());
  EXPECT_TRUE(picture.CurrentImage().isNull());
}

TEST(AnimatedPictureTest, TransparencyShowsWhatLiesUnder) {
  QWidget parent;
  parent.resize(20, 20);
  QPalette pal = parent.palette();
  pal.setColor(QPalette::Window, Qt::red);
  parent.setPalette(pal);
  parent.setAutoFillBackground(true);
  auto* picture = new AnimatedPicture(&parent);
  AnimationFrames frames;
  QImage frame(10, 10, QImage::Format_ARGB32_Premultiplied);
  frame.fill(Qt::transparent);
  // A single opaque pixel in a transparent frame shows that the picture is blended over the parent
  // and not left out. The picture stands at the parent's origin, so both share coordinates.
  frame.setPixelColor(2, 2, QColor(0, 0, 255));
  frames.frames = {frame};
  frames.delays = {100};
  picture->SetFrames(frames);
  QImage image = parent.grab().toImage();
  EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::red));
  EXPECT_EQ(image.pixelColor(2, 2), QColor(0, 0, 255));
  // Without transparency the picture first fills its area with its own window colour, so green now
  // hides the parent's red under the transparent pixels.
  picture->SetTransparent(false);
  QPalette own = picture->palette();
  own.setColor(QPalette::Window, Qt::green);
  picture->setPalette(own);
  image = parent.grab().toImage();
  EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::green));
}

TEST(AnimatedPictureTest, ClickAndPointerSignals) {
  QWidget window;
  window.resize(100, 100);
  auto* picture = new AnimatedPicture(&window);
  ASSERT_TRUE(picture->LoadData(MakeStrip(2, "5,5")));
  // Larger than the 6 x 4 frame, which shows that loading does not fix the widget's size.
  picture->resize(40, 40);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QSignalSpy clicks(picture, &AnimatedPicture::Clicked);
  QTest::mouseClick(picture, Qt::LeftButton, {}, QPoint(3, 3));
  EXPECT_EQ(clicks.count(), 1);
}

// ---- BalloonHint and TextFader ------------------------------------------------

TEST(BalloonHintTest, ShowsWithItsColoursBelowTheTip) {
  BalloonHint hint;
  hint.ApplyScheme(ColorSchemeAt(1));
  EXPECT_EQ(hint.ArrowColor(), ToQColor(ColorSchemeAt(1).hintArrow));
  EXPECT_EQ(hint.ArrowBackColor(), ToQColor(ColorSchemeAt(1).hintArrowBack));
  EXPECT_EQ(hint.BackColor(), ToQColor(ColorSchemeAt(1).hintBack));
  EXPECT_EQ(hint.BorderColor(), ToQColor(ColorSchemeAt(1).hintBorder));
  EXPECT_EQ(hint.TextColor(), hint.BorderColor()) << "the border colour is the font colour";

  // The point is where the arrow's tip goes. The window hangs below it with the arrow at its top
  // edge, so its top equals the y of the point.
  hint.ShowHint(QPoint(200, 150), "Options", 0);
  EXPECT_TRUE(hint.isVisible());
  EXPECT_TRUE(hint.ArrowOnTop());
  EXPECT_EQ(hint.geometry().top(), 150);
  EXPECT_TRUE(hint.geometry().contains(QPoint(200, 150)));
  const QImage image = hint.grab().toImage();
  // Inside the body, right of the text's last letter: the background colour.
  EXPECT_EQ(FromQColor(image.pixelColor(image.width() - 4, image.height() - 4)), ColorSchemeAt(1).hintBack);
  // An empty text hides a hint that is still showing, so callers need no separate call to take it
  // away.
  hint.ShowHint(QPoint(200, 150), "");
  EXPECT_FALSE(hint.isVisible());
}

TEST(BalloonHintTest, TakesOverToolTipsOfWatchedWidgets) {
  QWidget window;
  window.resize(200, 200);
  auto* child = new QWidget(&window);
  child->setGeometry(10, 10, 50, 50);
  child->setToolTip("Exit");
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  BalloonHint hint;
  // Watching the window covers its child too: the events below are sent to the child, not to the
  // window. The child and its tip exist before the watch begins.
  hint.Watch(&window);
  // Stands for the tool tip request that Qt sends after the pointer has rested on a widget;
  // sending it directly avoids that delay. The text comes from the child's toolTip property, since
  // the event carries none.
  QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), child->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(child, &help);
  EXPECT_TRUE(hint.isVisible());
  EXPECT_EQ(hint.Text(), "Exit");
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(child, &leave);
  EXPECT_FALSE(hint.isVisible());
}

TEST(TextFaderTest, ShowsTheLinesInTurnAndStartsOver) {
  TextFader fader;
  // The empty line in the middle must keep its turn: it is reported as index 1 and not skipped.
  fader.SetLines({"V 4.0", "", "Quarnel"});
  // With both times at zero the lines follow each other quickly, yet the steps must still go
  // through the event loop. If they ran inside Start, it would not return and the wait below would
  // not be reached.
  fader.SetLineDelay(0);
  fader.SetFadeTime(0);
  QSignalSpy shown(&fader, &TextFader::LineShown);
  fader.Start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown.count() >= 5; }, 3000));
  fader.Stop();
  std::vector<int> seen;
  for (int i = 0; i < 5; ++i) seen.push_back(shown.at(i).at(0).toInt());
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 0, 1}));
  EXPECT_FALSE(fader.IsRunning());
}

TEST(TextFaderTest, FadesInStandsAndFadesOut) {
  TextFader fader;
  fader.SetLines({"one"});
  fader.SetLineDelay(400);
  fader.SetFadeTime(200);
  fader.Start();
  // Read before the event loop has run, so the fade has not advanced yet.
  EXPECT_DOUBLE_EQ(fader.Opacity(), 0.0);
  // Order matters: an opacity below 1 counts as fading out only after full opacity has been seen.
  // qWaitFor polls its condition, so the line has to stand long enough between the fades for a
  // poll to catch it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return fader.Opacity() >= 1.0; }, 2000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return fader.Opacity() < 1.0; }, 2000));
  fader.Stop();
}

TEST(TextFaderTest, EmptyListDoesNotStart) {
  TextFader fader;
  // With no lines there is no index to show, so Start must leave the fader idle.
  fader.Start();
  EXPECT_FALSE(fader.IsRunning());
}

}  // namespace
