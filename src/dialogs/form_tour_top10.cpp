// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/form_tour_top10.h"

#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkInterface>
#include <QPixmap>
#include <QPointer>
#include <QRandomGenerator>
#include <QTableWidget>
#include <QTimer>
#include <cmath>

#include "board_view/asset_store.h"
#include "board_view/controls/picture_box.h"
#include "board_view/controls/styled_button.h"
#include "board_view/fonts.h"
#include "club/club_client.h"
#include "club/outbox_sender.h"
#include "club_wire/operations.h"
#include "dialogs/form_link.h"
#include "dialogs/tour_common.h"
#include "dialogs/world_top_ten.h"
#include "files/club.h"
#include "files/constants.h"
#include "files/text.h"
#include "files/tour_file.h"
#include "net/peer_connection.h"
#include "words/qt_words.h"
#include "words/words.h"

namespace quarnel::dialogs {

namespace bv = board_view;

using namespace tour;

// --- TFormTourTop10 ------------------------------------------------------------------

TFormTourTop10::TFormTourTop10(club::ClubClient& client, QWidget* parent) : ProgramDialog(parent), m_client(client) {
  setWindowTitle(Word(kTop10Title));
  Grid = new QTableWidget(10, 6, this);
  // The sizes fit without scroll bars, which are turned off below: ten rows of 30 make 300 of the
  // 304 pixels in height, and the column widths add up to 512 of the 520. A wider column or taller
  // row would be cut off with no way to scroll to it.
  Grid->setGeometry(10, 10, 520, 304);
  Grid->horizontalHeader()->hide();
  Grid->verticalHeader()->hide();
  Grid->verticalHeader()->setDefaultSectionSize(30);
  Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Grid->setIconSize(QSize(16, 16));
  Grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  const int widths[] = {50, 26, 26, 160, 150, 100};  // place, flag, face, nick, city, rating
  for (int c = 0; c < 6; ++c) Grid->setColumnWidth(c, widths[c]);
  LabelTotal = MakeLabel(this, {10, 322, 250, 24});
  LabelNoConnect = MakeLabel(this, {265, 322, 125, 24});
  LabelNoConnect->setText(Word(kNoConnect));
  LabelNoConnect->hide();
  ButtonOk = MakeButton(this, {400, 318, 130, 34});
  ButtonOk->setText(QStringLiteral("Ok"));
  connect(ButtonOk, &bv::StyledButton::Activated, this, &QDialog::accept);
  // Only set up here; it runs between showEvent and hideEvent, so a hidden window starts no new
  // polls.
  Timer1 = new QTimer(this);
  Timer1->setInterval(kTop10RefreshMs);
  connect(Timer1, &QTimer::timeout, this, &TFormTourTop10::Refresh);
  SetClientSize(540, 362);
}

void TFormTourTop10::showEvent(QShowEvent* event) {
  ProgramDialog::showEvent(event);
  // The timer's first tick comes a whole interval after the start, so the first read is queued
  // separately, to run once control is back in the event loop.
  QTimer::singleShot(0, this, &TFormTourTop10::Refresh);
  Timer1->start();
}

void TFormTourTop10::hideEvent(QHideEvent* event) {
  Timer1->stop();
  ProgramDialog::hideEvent(event);
}

// A read that fails keeps the rows of the last one that worked: the
// player still sees the list, with word that the service is silent.
void TFormTourTop10::Refresh() {
  if (m_busy) return;  // a poll never overlaps another
  // Stays set through both requests and is cleared only at the end of ShowCount, so every path of
  // a living window must get there or polling stops for good.
  m_busy = true;
  // Becomes null when the window is destroyed, so an answer that arrives later returns before it
  // touches any member.
  QPointer<TFormTourTop10> self(this);
  m_client.TourReadTop10(files::GameCode, [self](std::optional<club::List10<club::TNuvTour>> top) {
    if (!self) return;
    self->ShowTop(top);
    // The count is asked for even when the list failed, because ShowCount ends the round; listed
    // carries the first result over to it.
    self->m_client.TourCountPlayers(files::GameCode, [self, listed = top.has_value()](std::optional<int> count) {
      if (!self) return;
      self->ShowCount(count, listed);
    });
  });
}

void TFormTourTop10::ShowTop(const std::optional<club::List10<club::TNuvTour>>& top) {
  if (top) {
    // Empties the cells but keeps the ten rows and six columns, so a shorter list leaves no old
    // entries below it.
    Grid->clearContents();
    int row = 0;
    for (const club::TNuvTour& t : *top) {
      // A skipped entry does not advance row, so later ones close the gap: with "#" second of
      // three, the third lands in row 1 but still shows its own Place.
      if (t.Nick == "#") continue;
      const QString cells[] = {QString::number(t.Place) + ".",        QString(), QString(), Q(t.Nick), Q(t.City),
                               QString::number(RoundRating(t.Rating))};
      // Columns 1 and 2 get items with empty text too, since the icon lines below dereference
      // them. The grid owns the items.
      for (int c = 0; c < 6; ++c) Grid->setItem(row, c, new QTableWidgetItem(cells[c]));
      // The country as its flag (grey for a code that names none), the sex as a face.
      Grid->item(row, 1)->setIcon(QIcon(QPixmap::fromImage(dialogs::FlagOfCode(t.Country))));
      Grid->item(row, 2)->setIcon(QIcon(QPixmap::fromImage(dialogs::FaceIcon(t.Sex == "W"))));
      ++row;
    }
  }
}

void TFormTourTop10::ShowCount(const std::optional<int>& count, bool listed) {
  if (count) {
    LabelTotal->setText(Word(kTotal) + ": " + QString::number(*count));
  } else if (LabelTotal->text().isEmpty()) {
    LabelTotal->setText(Word(kTotal) + ":");
  }
  // One failure of the two is enough: with a new list but no count, the rows are fresh, the total
  // is old and the notice shows.
  LabelNoConnect->setVisible(!listed || !count);
  m_busy = false;
  ++m_refreshes;
}

}  // namespace quarnel::dialogs
