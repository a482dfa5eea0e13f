// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/form_about.h"

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QShowEvent>
#include <array>

#include "board_view/asset_store.h"
#include "board_view/color_scheme.h"
#include "board_view/controls/animated_picture.h"
#include "board_view/controls/styled_button.h"
#include "board_view/controls/text_fader.h"
#include "board_view/fonts.h"
#include "board_view/scene_pictures.h"
#include "board_view/sound_board.h"
#include "words/qt_words.h"
#include "words/words.h"

namespace quarnel::dialogs {

namespace {

using board_view::FontByHeight;
using board_view::FontFace;

constexpr int kClientWidth = 500;
constexpr int kClientHeight = 350;
constexpr QSize kTitleSize(430, 48);
// Indexed by the language number of the words table, so the order must follow it. A further
// language needs an entry here, or TitlePicture reads past the end.
constexpr std::array<const char*, 4> kTitleLanguage = {"Eng", "Rus", "Deu", "Fra"};

// The version the fader starts with, and the line that thanks the makers of
// what the program is built on.
constexpr const char* kVersionLine = "V 4.0";
// The middle dots lie outside ASCII, so this line is read with fromUtf8, while the plain ASCII
// constants around it go through fromLatin1.
constexpr const char* kCreditLine = "Qt 6 \u00B7 Comic Neue \u00B7 DejaVu";
constexpr const char* kDefaultSite = "quarnel.example.org";
constexpr const char* kDefaultMail = "team@quarnel.example.org";

// The title of the current language, coloured for the scheme as on the game
// screen and fitted to the title box.
QPixmap TitlePicture(int scheme) {
  const std::size_t language = words::ProgramWords().Language();
  QImage title = board_view::BuiltinPicture(QStringLiteral("Title%1G").arg(kTitleLanguage[language]));
  // Without a picture the label gets a null pixmap and stays empty; recolouring and scaling are
  // skipped.
  if (title.isNull()) return {};
  board_view::RecolorPicture(title, scheme == 1 ? board_view::Recolor::SwapRedGreen : board_view::Recolor::GreenToBlue);
  // The aspect ratio is given up on purpose: the result is exactly 430 x 48, the size of the
  // Image0 label, whatever the size of the source.
  return QPixmap::fromImage(title.scaled(kTitleSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

// The label stretches its pixmap to the box, so pictures of another size still fill their place in
// the layout.
QLabel* PictureLabel(QWidget* parent, const QRect& box) {
  auto* label = new QLabel(parent);
  label->setGeometry(box);
  label->setScaledContents(true);
  return label;
}

}  // namespace

// Put together anew on each call, so a language changed since the last showing is picked up. The
// empty strings are entries of their own that set the groups of lines apart.
QStringList AboutFaderLines() {
  return {QString::fromLatin1(kVersionLine),
          Word(words::Entry::ReleaseDate),
          Word(words::Entry::Platform),
          QString(),
          Word(words::Entry::ThanksTo),
          QString::fromUtf8(kCreditLine),
          Word(words::Entry::AuthorLabel),
          Word(words::Entry::AuthorName),
          QString()};
}

// Only the fixed layout is made here. Texts, pictures, fonts and colours wait for Prepare, because
// language and colour scheme can change between two showings of the same window.
TFormAbout::TFormAbout(QWidget* parent)
    : ProgramDialog(parent), m_site(QString::fromLatin1(kDefaultSite)), m_mail(QString::fromLatin1(kDefaultMail)) {
  setWindowFlag(Qt::WindowMinimizeButtonHint, true);
  Image4 = PictureLabel(this, {5, 5, 48, 48});
  Image0 = PictureLabel(this, {62, 5, kTitleSize.width(), kTitleSize.height()});
  Panel2 = new QFrame(this);
  Panel2->setGeometry(0, 57, kClientWidth, 4);
  Panel2->setAutoFillBackground(true);
  Image2 = PictureLabel(this, {59, 66, 64, 64});
  Image1 = PictureLabel(this, {8, 132, 170, 210});

  TextFader1 = new board_view::TextFader(this);
  TextFader1->setGeometry(195, 71, 290, 50);
  TextFader1->SetTransparent(true);
  TextFader1->SetLineDelay(1000);

  Panel1 = new QFrame(this);
  Panel1->setGeometry(215, 140, 250, 120);
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel1->setLineWidth(2);
  // The labels and hands are children of Panel1 and placed relative to it: LabelSite at x 66
  // stands at 215 + 66 = 281 in the window.
  LabelAuthor = new QLabel(Panel1);
  LabelAuthor->setGeometry(8, 6, 234, 36);
  RxGIFAn1 = new board_view::AnimatedPicture(Panel1);
  RxGIFAn1->move(4, 44);
  LabelSite = new QLabel(Panel1);
  LabelSite->setGeometry(66, 42, 180, 36);
  RxGIFAn2 = new board_view::AnimatedPicture(Panel1);
  RxGIFAn2->move(4, 80);
  LabelMail = new QLabel(Panel1);
  LabelMail->setGeometry(66, 78, 180, 36);

  CButton1 = new board_view::StyledButton(QStringLiteral("Ok"), this);
  CButton1->setGeometry(215, 286, 250, 31);
  connect(CButton1, &board_view::StyledButton::Activated, this, [this] {
    TextFader1->Stop();
    accept();
  });
  SetClientSize(kClientWidth, kClientHeight);
}

// The lines are only stored. Prepare writes them into the labels, so a window already on screen
// keeps the old ones until it is shown again.
void TFormAbout::SetContactLines(const QString& site, const QString& mail) {
  m_site = site;
  m_mail = mail;
}

void TFormAbout::showEvent(QShowEvent* event) {
  // Everything is set before the base class handles the event, so the first paint already finds
  // the current texts and colours.
  Prepare();
  ProgramDialog::showEvent(event);
}

// Caption, pictures, colours and the contact lines; the panel's animations
// start, and the next paint is the first of this showing.
void TFormAbout::Prepare() {
  const int schemeIndex = board_view::ActiveColorSchemeIndex();
  const board_view::ColorScheme& scheme = board_view::ActiveColorScheme();
  setWindowTitle(Word(words::Entry::MenuAbout));

  Image4->setPixmap(QPixmap::fromImage(board_view::BuiltinPicture(QStringLiteral("AppIcon"))));
  Image0->setPixmap(TitlePicture(schemeIndex));
  Image2->setPixmap(QPixmap::fromImage(board_view::BuiltinPicture(QStringLiteral("Logo"))));
  Image1->setPixmap(QPixmap::fromImage(board_view::BuiltinPicture(QStringLiteral("AboutPicture"))));
  QPalette line = Panel2->palette();
  line.setColor(QPalette::Window, board_view::ToQColor(scheme.labelText));
  Panel2->setPalette(line);

  const QFont buttonFont = FontByHeight(FontFace::Comic, 24);
  CButton1->SetFonts(buttonFont, buttonFont);
  CButton1->ApplyScheme(scheme);
  CButton1->Disarm();
  TextFader1->setFont(FontByHeight(FontFace::Comic, 18, true));
  TextFader1->SetTextColor(board_view::ToQColor(scheme.dialogText));

  QPalette text = palette();
  text.setColor(QPalette::WindowText, board_view::ToQColor(scheme.dialogText));
  const QFont contactFont = FontByHeight(FontFace::Comic, 13);
  for (QLabel* label : {LabelAuthor, LabelSite, LabelMail}) {
    label->setPalette(text);
    label->setFont(contactFont);
  }
  LabelAuthor->setText(Word(words::Entry::AuthorLabel) + "\n" + Word(words::Entry::AuthorName));
  LabelSite->setText(Word(words::Entry::SiteLabel) + "\n" + m_site);
  LabelMail->setText(Word(words::Entry::MailLabel) + "\n" + m_mail);

  for (board_view::AnimatedPicture* hand : {RxGIFAn1, RxGIFAn2}) {
    // A hand whose animation cannot be loaded is not started.
    if (hand->LoadResource(QStringLiteral("GHand"))) hand->Start();
  }
  // The fader may hold the state of an earlier showing. It is halted here and gets its lines in
  // FirstPaint, so the text begins with the version once the window is really drawn, not while it
  // is still being prepared.
  TextFader1->Stop();
  m_firstPaintDue = true;
  CentreOn();
}

void TFormAbout::paintEvent(QPaintEvent* event) {
  ProgramDialog::paintEvent(event);
  // Comes after the base class has painted, so the sound and the fader start over a finished
  // window.
  if (m_firstPaintDue) FirstPaint();
}

void TFormAbout::FirstPaint() {
  // Cleared before anything else: the fader causes further paints, and with the flag still set
  // each of them would start the sound and the text again.
  m_firstPaintDue = false;
  if (m_sounds) m_sounds->PlaySound(QStringLiteral("WAbout"), false);
  TextFader1->SetLines(AboutFaderLines());
  TextFader1->Start();
}

// QDialog leads both accept() and reject() here, so the fader and the two hands stop however the
// window is closed. The window object lives on, and without this they would keep running while it
// is hidden.
void TFormAbout::done(int result) {
  TextFader1->Stop();
  RxGIFAn1->Stop();
  RxGIFAn2->Stop();
  ProgramDialog::done(result);
}

}  // namespace quarnel::dialogs
