// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/form_info.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QShowEvent>
#include <filesystem>

#include "board_view/color_scheme.h"
#include "board_view/controls/animated_picture.h"
#include "board_view/controls/styled_button.h"
#include "board_view/fonts.h"
#include "board_view/nuv_label.h"
#include "dialogs/form_link.h"
#include "dialogs/options_model.h"
#include "words/entries.h"
#include "words/words.h"

namespace quarnel::dialogs {

namespace {

using board_view::FontByHeight;
using board_view::FontBySize;
using board_view::FontFace;

// Shows one of three information pages as a titled window with an animation and a table painted
// into an image. ShowPage stores the page, reloads the network history if that page needs it, and
// runs the window; the show event then has LayoutPage build the page's layout from the current
// sources and place the controls by it. RenderInfoTable paints the same layout without needing the
// window. Closing stops and clears the animation, which the next showing loads again.
constexpr int kTableLeft = 5;
constexpr int kTitleLeft = 5;
constexpr int kButtonHeight = 35;
constexpr int kGridBottom = 600;  // the grid runs on below the picture's edge
constexpr int kGridStep = 25;

QString Q(const std::string& text) { return QString::fromStdString(text); }

// One pass of the table text, every position moved by `offset`.
void DrawTextPass(QPainter& p, const InfoPageLayout& layout, int offset, int scheme, bool shadow) {
  // Widths and ascent come from the painter's font, so the caller must set it before the pass. For
  // right-aligned text x is the right edge: x = 200 with a text 34 pixels wide starts at 166.
  // drawText wants the baseline, so the ascent is added to the top position y.
  const QFontMetrics metrics(p.font());
  for (const InfoText& t : layout.texts) {
    p.setPen(board_view::ToQColor(shadow ? InfoShadowColor(scheme) : InfoLineColor(scheme, t.line)));
    const QString text = Q(t.text);
    const int left = t.alignRight ? t.x - metrics.horizontalAdvance(text) : t.x;
    p.drawText(QPoint(left + offset, t.y + offset + metrics.ascent()), text);
  }
}

}  // namespace

QImage RenderInfoTable(const InfoPageLayout& layout, int scheme) {
  QImage image(kInfoTableWidth, kInfoTableHeight, QImage::Format_RGB32);
  QPainter p(&image);
  // The picture continues the window's gradient, so the transparent text
  // lies on the same background as the rest of the window.
  const board_view::ColorScheme& colours = board_view::ColorSchemeAt(scheme);
  // The gradient's ends are given in the picture's own coordinates. With the table at 100 in a
  // window 450 high, it runs from -100 to 350, and the picture shows just its own slice.
  board_view::GradientFill(p, colours.dialogTop, colours.dialogBottom, -layout.tableTop,
                           layout.clientHeight - layout.tableTop, kInfoTableWidth);

  // Frame: dark along the left and top, light along the right and bottom.
  const int right = kInfoTableWidth - 1, bottom = kInfoTableHeight - 1;
  p.setPen(QColor(10, 10, 10));
  p.drawLine(0, 0, right, 0);
  p.drawLine(0, 0, 0, bottom);
  p.setPen(QColor(200, 200, 200));
  // The light lines start one pixel in, which leaves the top right and bottom left corners to the
  // dark lines.
  p.drawLine(right, 1, right, bottom);
  p.drawLine(1, bottom, right, bottom);

  // Grid: the columns and a line under every row.
  p.setPen(QColor(100, 100, 100));
  // Column lines stop one pixel short of the frame at both ends, so they do not paint over it.
  for (int x : layout.separators) p.drawLine(x, 1, x, bottom - 1);
  for (int y = kGridStep; y <= kGridBottom; y += kGridStep) p.drawLine(2, y, right - 1, y);

  // Text: a shadow, then the fading main pass one pixel right and down.
  p.setFont(FontBySize(FontFace::Comic, layout.textSize, true));
  p.setRenderHint(QPainter::TextAntialiasing, true);
  // The shadow must come first: the main pass then covers it except for the pixel by which the two
  // are apart.
  DrawTextPass(p, layout, 0, scheme, true);
  DrawTextPass(p, layout, 1, scheme, false);
  return image;
}

TFormInfo::TFormInfo(QWidget* parent) : ProgramDialog(parent) {
  NuvLabel1 = new board_view::TNuvLabel(this);
  NuvLabel2 = new board_view::TNuvLabel(this);
  RxGIFAn1 = new board_view::AnimatedPicture(this);
  Image1 = new QLabel(this);
  CButton1 = new board_view::StyledButton(QStringLiteral("Ok"), this);
  for (auto* label : {NuvLabel1, NuvLabel2}) label->SetAlign(board_view::TAlign::DCenter);
  connect(CButton1, &board_view::StyledButton::Activated, this, &QDialog::accept);
  // The height is provisional; LayoutPage sets the page's own before the window appears.
  SetClientSize(kInfoClientWidth, 450);
}

void TFormInfo::ShowPage(InfoPage page, int scorePlayer) {
  m_page = page;
  m_scorePlayer = scorePlayer;
  // The reload has to precede exec, whose show event builds the page from m_netLog.
  if (page == InfoPage::NetworkGames) ReloadNetLog();
  exec();
}

// Without a path the history held stays as it is. A successful read replaces it whole; a failed
// one leaves it untouched and reports the bare file name, not the path.
void TFormInfo::ReloadNetLog() {
  if (m_netLogPath.empty()) return;
  auto log = files::ReadNetLog(m_netLogPath);
  if (log) {
    m_netLog = std::move(*log);
    return;
  }
  std::error_code ec;
  // This overload of exists reports trouble through ec instead of throwing, and then returns
  // false, so a path that cannot be examined counts as missing.
  const bool missing = !std::filesystem::exists(m_netLogPath, ec);
  const std::string fileName = std::filesystem::path(m_netLogPath).filename().string();
  // ShowPage calls this before the window is visible, so the message prefers the parent as its
  // owner.
  ShowMessageWindow(
      parentWidget() ? parentWidget() : this,
      Q(words::WordText(missing ? words::Entry::CantFind : words::Entry::FileIncorrectOrAbsent) + fileName));
}

void TFormInfo::showEvent(QShowEvent* event) {
  // Laid out before the base class handles the event, so the window comes up with its final size
  // and contents.
  LayoutPage();
  ProgramDialog::showEvent(event);
}

// Everything the window shows is rebuilt from the page and the current data.
void TFormInfo::LayoutPage() {
  InfoSources sources;
  sources.club = m_club;
  // The sources point at the members instead of copying them, so the page is built from what they
  // hold at this moment.
  sources.net = &m_netLog;
  sources.clubNick = m_clubNick;
  m_layout = BuildInfoPage(m_page, m_scorePlayer, sources);
  const board_view::ColorScheme& scheme = board_view::ActiveColorScheme();

  // 1. Fonts, caption and colours.
  const QFont buttonFont = FontByHeight(FontFace::Comic, 24);
  CButton1->SetFonts(buttonFont, buttonFont);
  CButton1->ApplyScheme(scheme);
  setWindowTitle(Q(m_layout.caption));
  for (auto* label : {NuvLabel1, NuvLabel2}) label->SetFontColor(board_view::ToQColor(scheme.labelText));

  // 2. Titles, animation, table and button by page.
  SetClientSize(kInfoClientWidth, m_layout.clientHeight);
  const QFont titleFont = FontBySize(FontFace::Comic, m_layout.titleSize);
  NuvLabel1->SetLabelFont(titleFont);
  NuvLabel1->SetCaption(Q(m_layout.title1));
  NuvLabel1->setGeometry(kTitleLeft, m_layout.title1Top, m_layout.titleWidth, QFontMetrics(titleFont).height() + 4);
  NuvLabel1->show();
  // The second title carries the language's character set.
  NuvLabel2->SetLabelFont(
      FontBySize(FontFace::Comic, m_layout.titleSize, false, false, FontCharset(words::ProgramWords().Language())));
  NuvLabel2->SetCaption(Q(m_layout.title2));
  NuvLabel2->setGeometry(kTitleLeft, m_layout.title2Top, m_layout.titleWidth, QFontMetrics(titleFont).height() + 4);
  NuvLabel2->setVisible(!m_layout.title2.empty());

  RxGIFAn1->Stop();
  // Set for each page, since the control is reused: without the -1, the stop frame of an earlier
  // RunAndStop page would stay in force.
  RxGIFAn1->SetStopFrame(m_layout.animationMode == InfoAnimation::RunAndStop ? m_layout.animationFrame : -1);
  // If the picture cannot be loaded, no frame is chosen and nothing is started; the rest of the
  // page is laid out as usual.
  if (RxGIFAn1->LoadResource(Q(m_layout.animation))) {
    switch (m_layout.animationMode) {
      case InfoAnimation::Still:
        RxGIFAn1->SetFrame(m_layout.animationFrame);
        break;
      case InfoAnimation::RunAndStop:
      case InfoAnimation::Running:
        RxGIFAn1->Start();
        break;
    }
  }
  RxGIFAn1->move(m_layout.animationLeft, m_layout.animationTop);

  // 3. The table picture.
  m_picture = RenderInfoTable(m_layout, board_view::ActiveColorSchemeIndex());
  Image1->setPixmap(QPixmap::fromImage(m_picture));
  Image1->setGeometry(kTableLeft, m_layout.tableTop, kInfoTableWidth, kInfoTableHeight);

  CButton1->setGeometry(kTableLeft, m_layout.buttonTop, kInfoTableWidth, kButtonHeight);
  CButton1->Disarm();
  CButton1->raise();
  // Centred last, because the height differs by page and must be settled first.
  CentreOn();
}

// QDialog brings accept, reject and the window's close button here, so the animation ends on each
// of these ways out.
void TFormInfo::done(int result) {
  RxGIFAn1->Stop();
  RxGIFAn1->Clear();
  ProgramDialog::done(result);
}

}  // namespace quarnel::dialogs
