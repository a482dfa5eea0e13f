// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/form_server_read.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <memory>

#include "board_view/asset_store.h"
#include "board_view/color_scheme.h"
#include "board_view/controls/styled_button.h"
#include "board_view/fonts.h"
#include "club/club_client.h"
#include "dialogs/form_server_info.h"
#include "words/qt_words.h"
#include "words/words.h"

namespace quarnel::dialogs {

namespace {

// Shows one of three top ten lists, the count belonging to it and the player's own entries, and
// refreshes them by timer while visible. Redraw asks the client for the three parts in a chain of
// callbacks that collect into one shared Drawing, and Drawn then paints them together. m_busy lets
// only one chain run at a time, and m_again remembers a request made meanwhile. Choosing an icon,
// closing the passport window and the timer all lead to Redraw.
constexpr int kClientWidth = 520, kClientHeight = 620;
constexpr int kIconSize = 48, kFrame = 3;
constexpr int kNumberOfGamesEntry = words::Entry::NumberOfGames, kPassportEntry = words::Entry::Passport;
constexpr int kNoConnectEntry = words::Entry::PassportNoConnect, kCaptionEntry = words::Entry::WorldTopTen,
              kOkEntry = words::Entry::PassportOk, kFirstListEntry = words::Entry::WindowsPlayers;
// Index i is the picture of the list that ListAt(i) gives, so the order must follow the list
// values.
constexpr std::array<const char*, 3> kIconPictures = {"AppIcon", "Android", "AccountGreen"};
const QColor kText(20, 20, 120);

// List values start at 1 while icons count from 0: icon 0 is list 1 and icon 2 is list 3.
TopTenList ListAt(std::size_t i) { return static_cast<TopTenList>(static_cast<int>(i) + 1); }

std::vector<TopTenRow> RowsOf(const club::List10<club::TNuvRecord>& entries, TopTenList list) {
  std::vector<TopTenRow> rows;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // Entries for which RowOf gives nothing are left out. The index passed is the entry's own, so
    // when entry 2 is dropped, entry 3 is still handed over as 3.
    if (auto row = RowOf(entries[i], list, static_cast<int>(i))) rows.push_back(*row);
  }
  return rows;
}

}  // namespace

TFormServerRead::TFormServerRead(club::ClubClient& client, files::Settings& settings, TopTenList list, QWidget* parent)
    : ProgramDialog(parent), m_client(client), m_settings(settings), m_list(list) {
  setObjectName("FormServerRead");
  for (std::size_t i = 0; i < Icons.size(); ++i) {
    Icons[i] = new QLabel(this);
    Icons[i]->setGeometry(150 + static_cast<int>(i) * 80, 8, kIconSize + 2 * kFrame, kIconSize + 2 * kFrame);
    Icons[i]->setAlignment(Qt::AlignCenter);
    // The tooltips count up from the first entry, so the lists' names must be consecutive word
    // entries in icon order.
    Icons[i]->setToolTip(Word(kFirstListEntry + static_cast<int>(i)));
    // A QLabel has no click signal; eventFilter picks the clicks out instead.
    Icons[i]->installEventFilter(this);
  }
  ImageList = new QLabel(this);
  ImageList->setGeometry(10, 70, kAreaWidth, kAreaHeight);
  LabelCount = new QLabel(this);
  LabelCount->setGeometry(10, 72 + kAreaHeight, kAreaWidth, 26);
  LabelCount->setAlignment(Qt::AlignCenter);
  LabelCount->setTextFormat(Qt::PlainText);
  ImagePlayer = new QLabel(this);
  ImagePlayer->setGeometry(10, 100 + kAreaHeight, kAreaWidth, kAreaHeight);
  const QFont font = board_view::FontByHeight(board_view::FontFace::Comic, 18);
  const QFont hot = board_view::FontByHeight(board_view::FontFace::Comic, 20);
  // Captures the local fonts by reference, which holds only because it is called inside this
  // constructor.
  auto button = [&](int entry, int left) {
    auto* b = new board_view::StyledButton(Word(entry), this);
    b->setGeometry(left, kClientHeight - 52, 150, 40);
    b->SetFonts(font, hot);
    b->ApplyScheme(board_view::ActiveColorScheme());
    return b;
  };
  Button2 = button(kPassportEntry, 90);
  Button1 = button(kOkEntry, 280);
  connect(Button1, &board_view::StyledButton::Activated, this, &QDialog::accept);
  connect(Button2, &board_view::StyledButton::Activated, this, &TFormServerRead::OpenPassport);
  Timer1 = new QTimer(this);
  Timer1->setInterval(kRefreshMs);
  // A tick while a drawing is under way is skipped.
  connect(Timer1, &QTimer::timeout, this, [this] {
    if (!m_busy) Redraw();
  });
  SetClientSize(kClientWidth, kClientHeight);
}

void TFormServerRead::showEvent(QShowEvent* event) {
  setWindowTitle(Word(kCaptionEntry));
  Button1->Disarm();
  Button2->Disarm();
  CentreOn();
  ProgramDialog::showEvent(event);
  DrawIcons();
  // The first drawing comes once the window is up, so it never waits
  // unseen.
  QTimer::singleShot(0, this, &TFormServerRead::Redraw);
  Timer1->start();
}

void TFormServerRead::hideEvent(QHideEvent* event) {
  // Stops new readings only. One already under way still ends in Drawn, hidden or not.
  Timer1->stop();
  ProgramDialog::hideEvent(event);
}

bool TFormServerRead::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease) {
    for (std::size_t i = 0; i < Icons.size(); ++i) {
      // A left click released on an icon is used up here; anything else goes on to the base class.
      if (watched == Icons[i] && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        SelectList(ListAt(i));
        return true;
      }
    }
  }
  return ProgramDialog::eventFilter(watched, event);
}

void TFormServerRead::SelectList(TopTenList list) {
  // Clicking the list already shown asks the service nothing.
  if (list == m_list) return;
  // Set before both calls, which read it: the frame moves at once, while the rows wait for the
  // answers.
  m_list = list;
  DrawIcons();
  Redraw();
}

// The chosen list's icon stands in a red frame.
void TFormServerRead::DrawIcons() {
  for (std::size_t i = 0; i < Icons.size(); ++i) {
    QImage picture(kIconSize + 2 * kFrame, kIconSize + 2 * kFrame, QImage::Format_ARGB32_Premultiplied);
    picture.fill(ListAt(i) == m_list ? QColor(220, 20, 20) : QColor(0, 0, 0, 0));
    QPainter p(&picture);
    // Source mode overwrites the red middle with transparent pixels; the usual SourceOver would
    // leave it red. The mode is switched back so the icon blends normally inside the 3 pixel
    // frame.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(kFrame, kFrame, kIconSize, kIconSize, QColor(0, 0, 0, 0));
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.drawImage(QRect(kFrame, kFrame, kIconSize, kIconSize), board_view::BuiltinPicture(kIconPictures[i]));
    // Painting must be finished before the image is turned into a pixmap.
    p.end();
    Icons[i]->setPixmap(QPixmap::fromImage(picture));
  }
}

// The list, its count and the player's entries are asked for one after the
// other; the window shows them together when the last answer is in. A list
// chosen while a drawing is under way is drawn as soon as that one ends.
void TFormServerRead::Redraw() {
  if (m_busy) {
    // However many requests arrive during one drawing, they lead to a single further one.
    m_again = true;
    return;
  }
  m_busy = true;
  m_again = false;
  // List and number are fixed for the whole chain, so a list chosen halfway cannot mix its answers
  // with those of the one being read.
  const TopTenList list = m_list;
  const int gid = ListNumber(list);
  using Entries = std::optional<club::List10<club::TNuvRecord>>;
  auto drawing = std::make_shared<Drawing>();
  // Becomes null when the window is destroyed, so a late answer returns without touching it.
  QPointer<TFormServerRead> self(this);
  m_client.ReadRecords(gid, [self, list, gid, drawing](Entries entries) {
    if (!self) return;
    // A failed list does not break the chain: the count and the player's entries are still asked
    // for.
    drawing->listFailed = !entries;
    if (entries) drawing->rows = RowsOf(*entries, list);
    self->m_client.CountRecords(gid, [self, list, gid, drawing](std::optional<int> count) {
      if (!self) return;
      // A missing or negative count leaves the field unset, and LabelCount keeps its earlier text.
      if (count && *count >= 0) drawing->count = *count;
      // The player's own entries: under the passport, or in the club
      // members list under the logged-in account.
      std::optional<ClubAccountView> who;
      if (list == TopTenList::Club) {
        if (self->m_account) who = self->m_account();
      } else {
        who = ClubAccountView{self->m_settings.nickname, self->m_settings.city};
      }
      if (!who) {
        // No account means no rows of one's own. The empty vector clears those shown before, while
        // an unset value would make Drawn keep them.
        drawing->playerRows = std::vector<TopTenRow>{};
        self->Drawn(*drawing);
        return;
      }
      self->m_client.ReadRecordsOfPlayer(gid, who->nick, who->city, [self, list, drawing](Entries own) {
        if (!self) return;
        drawing->playerFailed = !own;
        if (own) drawing->playerRows = RowsOf(*own, list);
        self->Drawn(*drawing);
      });
    });
  });
}

// A part that did not answer keeps what was shown before, with word that
// the service is silent.
void TFormServerRead::Drawn(const Drawing& drawing) {
  m_listFailed = drawing.listFailed;
  // Each unset part leaves its member as it was, so earlier rows survive a failed reading in
  // memory.
  if (drawing.rows) m_rows = *drawing.rows;
  if (drawing.count) LabelCount->setText(Word(kNumberOfGamesEntry) + ": " + QString::number(*drawing.count));
  m_playerFailed = drawing.playerFailed;
  if (drawing.playerRows) m_playerRows = *drawing.playerRows;
  m_listPicture = DrawRows(m_rows, m_listFailed);
  m_playerPicture = DrawRows(m_playerRows, m_playerFailed);
  ImageList->setPixmap(QPixmap::fromImage(m_listPicture));
  ImagePlayer->setPixmap(QPixmap::fromImage(m_playerPicture));
  ++m_redraws;
  // Must be cleared before Redraw, which would otherwise only set m_again and return.
  m_busy = false;
  if (m_again) Redraw();
}

// Ten rows: "place.", the flag (desktop list), the face, the nick, where the
// player lives, and the score at the right edge.
QImage TFormServerRead::DrawRows(const std::vector<TopTenRow>& rows, bool failed) const {
  QImage picture(kAreaWidth, kAreaHeight, QImage::Format_ARGB32_Premultiplied);
  picture.fill(QColor(0, 0, 0, 0));
  QPainter p(&picture);
  p.setPen(kText);
  p.setFont(board_view::FontByHeight(board_view::FontFace::Comic, 16, false, false, board_view::kCyrillicCharset));
  // The message takes the place of the rows: nothing else is painted into this area.
  if (failed) {
    p.drawText(picture.rect(), Qt::AlignCenter, Word(kNoConnectEntry));
    return picture;
  }
  for (const TopTenRow& row : rows) {
    // The slot decides the height, slot 3 being the fourth line, and left out entries show as
    // gaps. Slots outside the list are skipped.
    if (row.slot < 0 || row.slot >= club::kListSize) continue;
    const int top = row.slot * kRowHeight;
    const QRect line(0, top, kAreaWidth, kRowHeight);
    p.drawText(line.adjusted(4, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, QString::number(row.place) + ".");
    if (m_list == TopTenList::Windows)
      p.drawImage(QPoint(44, top + (kRowHeight - 12) / 2), FlagOfCode(row.countryCode));
    p.drawImage(QRect(62, top + 3, 16, 16), FaceIcon(row.female));
    p.drawText(line.adjusted(84, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, row.nick);
    // Ends 60 pixels before the right edge to leave room for the score.
    p.drawText(line.adjusted(230, 0, -60, 0), Qt::AlignVCenter | Qt::AlignLeft, row.where);
    p.drawText(line.adjusted(0, 0, -6, 0), Qt::AlignVCenter | Qt::AlignRight, QString::number(row.score));
  }
  return picture;
}

void TFormServerRead::OpenPassport() {
  TFormServerInfo passport(m_settings, this);
  passport.exec();
  // Runs however the passport window was closed, because that window writes into m_settings as
  // values are chosen and its result is not looked at. The redraw is needed since the player's
  // entries are looked up by the nick and city stored there.
  if (m_passportChanged) m_passportChanged();
  Redraw();
}

}  // namespace quarnel::dialogs
