// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/form_papa.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>

#include "board_view/asset_store.h"
#include "board_view/controls/animated_picture.h"
#include "board_view/fonts.h"
#include "words/qt_words.h"
#include "words/words.h"

namespace quarnel::dialogs {

namespace {

// Builds a modal window in two stages. The constructor creates and places the child widgets, and
// showEvent fills in what depends on the current language and starts the animations. Closing runs
// through done, which stops them again. The figure table and the array from Figures() are matched
// by index, so both must keep the same order and length.
constexpr int kClientWidth = 360;
constexpr int kClientHeight = 500;
// The button stands on the dark ground between the figures and the text.
const QRect kButtonPlace(130, 360, 100, 32);
constexpr int kButtonFontHeight = 20;

struct Figure {
  int left;
  int top;
  const char* animation;
};
constexpr std::array<Figure, 5> kFigures = {{
    {40, 230, "GifMama070"},
    {84, 222, "GifMama100"},
    {154, 210, "GifMama130"},
    {237, 222, "GifMama100"},
    {294, 230, "GifMama070"},
}};

}  // namespace

// German gets 22, every other language 24.
int DedicationFontHeight(int language) { return language == words::LanguageGerman ? 22 : 24; }

TFormPapa::TFormPapa(QWidget* parent) : ProgramDialog(parent) {
  m_background = board_view::BuiltinPicture(QStringLiteral("PapaBack"));
  RxGIFAn1 = new board_view::AnimatedPicture(this);
  RxGIFAn2 = new board_view::AnimatedPicture(this);
  RxGIFAn3 = new board_view::AnimatedPicture(this);
  RxGIFAn4 = new board_view::AnimatedPicture(this);
  RxGIFAn5 = new board_view::AnimatedPicture(this);
  // Figures() copies the five pointers, so it must come after all of them are assigned; called
  // earlier it would hand out nulls.
  const auto figures = Figures();
  for (std::size_t i = 0; i < kFigures.size(); ++i) figures[i]->move(kFigures[i].left, kFigures[i].top);

  Label1 = new QLabel(this);
  // The label spans 410 to 487 down the 500-high window, clear of the button, which ends at 392.
  Label1->setGeometry(5, 410, 350, 77);
  Label1->setAlignment(Qt::AlignCenter);
  Label1->setWordWrap(true);
  QPalette text = Label1->palette();
  text.setColor(QPalette::WindowText, QColor(196, 90, 8));
  Label1->setPalette(text);

  Button1 = new QPushButton(QStringLiteral("Ok"), this);
  Button1->setGeometry(kButtonPlace);
  Button1->setFont(board_view::FontByHeight(board_view::FontFace::Comic, kButtonFontHeight));
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  SetClientSize(kClientWidth, kClientHeight);
}

void TFormPapa::showEvent(QShowEvent* event) {
  const int language = words::ProgramWords().Language();
  setWindowTitle(Word(words::Entry::Dedication));
  Label1->setFont(board_view::FontByHeight(board_view::FontFace::Comic, DedicationFontHeight(language)));
  Label1->setText(Word(words::Entry::DedicationText));
  const auto figures = Figures();
  for (std::size_t i = 0; i < kFigures.size(); ++i) {
    // A figure whose animation fails to load is not started, and the loop goes on with the rest.
    if (figures[i]->LoadResource(QString::fromLatin1(kFigures[i].animation))) figures[i]->Start();
  }
  CentreOn();
  ProgramDialog::showEvent(event);
}

void TFormPapa::paintEvent(QPaintEvent* event) {
  // Without its picture the window falls back to the dialog gradient.
  if (m_background.isNull()) {
    ProgramDialog::paintEvent(event);
    return;
  }
  QPainter painter(this);
  // Drawing into rect() scales the picture to the window, whatever its own size.
  painter.drawImage(rect(), m_background);
}

void TFormPapa::done(int result) {
  // Accepting and rejecting both end here, so the figures stop on either path.
  for (board_view::AnimatedPicture* figure : Figures()) figure->Stop();
  ProgramDialog::done(result);
}

void ShowDedication(QWidget* parent) {
  // A stack object: exec() blocks until the window closes, then the form and its child widgets are
  // destroyed, ahead of the parent.
  TFormPapa form(parent);
  form.exec();
}

}  // namespace quarnel::dialogs
