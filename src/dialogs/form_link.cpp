// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/form_link.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <algorithm>

#include "board_view/fonts.h"
#include "dialogs/options_model.h"
#include "words/words.h"

namespace quarnel::dialogs {

namespace {
constexpr int kLabelLeft = 59;
constexpr int kClientHeight = 90;
constexpr int kFirstLineTop = 5;
}  // namespace

int MessageWindowWidth(int longestLineWidth) {
  const int m = longestLineWidth + kLabelLeft;
  return m >= 350 ? m + 50 : 400;
}

TFormLink::TFormLink(const QString& line1, const QString& line2, QWidget* parent) : ProgramDialog(parent) {
  SetGradientBackground(false);
  setWindowTitle(QStringLiteral("Attention"));
  // Texts in the language's character set, so that a line mixing Latin and
  // Cyrillic is drawn in one font.
  const QFont font = board_view::FontByHeight(board_view::FontFace::Comic, 20, true, false,
                                              FontCharset(words::ProgramWords().Language()));

  Image1 = new QLabel(this);
  Image1->setGeometry(5, 5, 48, 48);
  // The program's own warning picture; the style's one if it is missing.
  QPixmap warning(QStringLiteral(":/assets/Warning48.png"));
  if (warning.isNull()) warning = style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48);
  Image1->setPixmap(warning);

  // 1. The window grows with the longer line.
  const QFontMetrics metrics(font);
  const int longest = std::max(metrics.horizontalAdvance(line1), metrics.horizontalAdvance(line2));
  const int clientWidth = MessageWindowWidth(longest);
  SetClientSize(clientWidth, kClientHeight);

  // 2. An empty line leaves its label hidden.
  Label1 = new QLabel(line1, this);
  Label2 = new QLabel(line2, this);
  // The second line starts one cell below the first: closer, a descender of
  // the first would meet an ascender or accent of the second.
  const int lineHeight = board_view::CellHeight(font);
  Label1->setGeometry(kLabelLeft, kFirstLineTop, clientWidth - kLabelLeft - 5, lineHeight);
  Label2->setGeometry(kLabelLeft, kFirstLineTop + lineHeight, clientWidth - kLabelLeft - 5, lineHeight);
  for (QLabel* label : {Label1, Label2}) {
    label->setFont(font);
    label->setVisible(!label->text().isEmpty());
  }

  // 3. The button (or Esc) closes the window.
  Button1 = new QPushButton(QStringLiteral("Ok"), this);
  Button1->setFont(font);
  Button1->setGeometry(5, 58, clientWidth - 10, kClientHeight - 58 - 5);
  Button1->setDefault(true);
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  CentreOn();
}

void ShowMessageWindow(QWidget* parent, const QString& line1, const QString& line2) {
  TFormLink form(line1, line2, parent);
  form.exec();
}

}  // namespace quarnel::dialogs
