// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/form_chat.h"

#include <QDateTime>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include "board_view/controls/picture_box.h"
#include "board_view/fonts.h"
#include "club/club_client.h"
#include "dialogs/chat_text.h"
#include "dialogs/form_link.h"
#include "dialogs/world_top_ten.h"
#include "files/constants.h"
#include "words/qt_words.h"
#include "words/words.h"

namespace quarnel::dialogs {

namespace {

// Draws the shared message board into one image and posts a line typed by the player. A read of
// the list leads to DrawBoard, which paints the rows and keeps their texts. Send first reads the
// list to number the new message, then writes it, then has the board read again. Three flags steer
// the input: m_reading and m_sending mark requests under way, and m_guarded holds the input off
// after a post until Timer1 ticks. Answers arrive through callbacks that may outlive the window,
// so each one checks a QPointer before touching it.
constexpr int kClientWidth = 720;
constexpr int kClientHeight = 642;
constexpr int kBoardLeft = 10;
constexpr int kBoardTop = 50;
constexpr int kBandHeight = 25;

constexpr QColor kMaroon(128, 0, 0);
constexpr QColor kNavy(0, 0, 128);

QString FromUtf8(const std::string& s) { return QString::fromStdString(s); }

// Fills the band from light at the top to dark at the bottom, then frames it. A one-pixel pen
// makes drawRect cover one pixel more than the rectangle's width and height, hence the adjustment:
// a 700 x 25 band gets its frame on columns 0 to 699 and rows 0 to 24.
void DrawBand(QPainter& p, const QRect& band, QColor light, QColor dark, QColor frame) {
  QLinearGradient g(band.topLeft(), band.bottomLeft());
  g.setColorAt(0, light);
  g.setColorAt(1, dark);
  p.fillRect(band, g);
  p.setPen(frame);
  p.drawRect(band.adjusted(0, 0, -1, -1));
}

// The indicator: a green envelope saying the line is open again.
QImage IndicatorPicture() {
  QImage image(24, 18, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels, so it is cleared before anything is painted.
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0, 90, 0), 1.5));
  p.setBrush(QColor(120, 220, 120));
  p.drawRect(QRectF(1, 1, 22, 16));
  p.drawLine(QPointF(1, 1), QPointF(12, 10));
  p.drawLine(QPointF(23, 1), QPointF(12, 10));
  return image;
}

}  // namespace

// The timer and the first read both start here, not when the window is shown. Both references are
// kept, so passport changes made later are seen by InputAllowed.
TFormChat::TFormChat(club::ClubClient& club, const files::Settings& passport, QWidget* parent)
    : ProgramDialog(parent), m_club(club), m_passport(passport) {
  setObjectName("FormChat");
  setAttribute(Qt::WA_DeleteOnClose, false);
  SetClientSize(kClientWidth, kClientHeight);
  const QString title = Word(words::Entry::ChatTitle);
  setWindowTitle(title);
  m_showMessage = [this](const QString& line) { dialogs::ShowMessageWindow(this, line); };

  Label1 = new QLabel(title, this);
  Label1->setGeometry(kBoardLeft, 8, kBoardWidth, 36);
  Label1->setAlignment(Qt::AlignCenter);
  Label1->setFont(board_view::FontByHeight(board_view::FontFace::Comic, 30, true));

  Image2 = new QLabel(this);
  Image2->setGeometry(kBoardLeft, kBoardTop, kBoardWidth, kBoardHeight);

  // The rows below the board hang on its height: the input line starts at 50 + 500 + 10 = 560 and
  // the buttons at 600, ending at 630 inside the 642 high client area.
  const int lineTop = kBoardTop + kBoardHeight + 10;
  Edit1 = new QLineEdit(this);
  Edit1->setGeometry(kBoardLeft, lineTop, kBoardWidth - 70, 26);
  Edit1->setMaxLength(kChatMessageLength);
  connect(Edit1, &QLineEdit::returnPressed, this, &TFormChat::Send);
  Button3 = new QPushButton(QStringLiteral(">"), this);
  Button3->setGeometry(kBoardLeft + kBoardWidth - 64, lineTop, 30, 26);
  // Push buttons in a QDialog are auto-default unless told otherwise, and Return in the input line
  // would then press one as well as emit returnPressed. The same holds for the two buttons below.
  Button3->setAutoDefault(false);
  connect(Button3, &QPushButton::clicked, this, &TFormChat::Send);
  Image3 = new PictureBox(this);
  Image3->SetPictureAndSize(IndicatorPicture());
  Image3->move(kBoardLeft + kBoardWidth - 26, lineTop + 4);
  Image3->hide();
  connect(Image3, &PictureBox::Clicked, Image3, &QWidget::hide);

  const int buttonTop = lineTop + 40;
  Button2 = new QPushButton(Word(words::Entry::Passport), this);
  Button2->setGeometry(kBoardLeft, buttonTop, 160, 30);
  Button2->setAutoDefault(false);
  Button2->setEnabled(false);
  connect(Button2, &QPushButton::clicked, this, &TFormChat::Button2Click);
  Button1 = new QPushButton(Word(words::Entry::Close), this);
  Button1->setGeometry(kBoardLeft + kBoardWidth - 160, buttonTop, 160, 30);
  Button1->setAutoDefault(false);
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);

  Timer1 = new QTimer(this);
  Timer1->setInterval(kGuardMs);
  connect(Timer1, &QTimer::timeout, this, &TFormChat::Timer1Timer);
  // The timer runs freely and a post does not restart it. A message written 4 seconds after a tick
  // therefore keeps the input off for the remaining 11 seconds.
  Timer1->start();

  Edit1->setEnabled(InputAllowed());
  // The preset list stands on the board until the answer to the read replaces it.
  DrawBoard(club::PresetRecords(kChatList));
  ReadBoard();
}

void TFormChat::SetPassportOpener(std::function<void()> open) {
  m_openPassport = std::move(open);
  Button2->setEnabled(static_cast<bool>(m_openPassport));
}

// Looks at the settings anew on each call, so callers must ask again whenever the passport may
// have changed.
bool TFormChat::InputAllowed() const { return PassportValid(m_passport); }

void TFormChat::ReadBoard() {
  m_reading = true;
  // The answer may come after the window is gone; the QPointer is then null and the answer is
  // dropped.
  QPointer<TFormChat> self(this);
  m_club.ReadRecords(kChatList, [self](std::optional<club::List10<club::TNuvRecord>> list) {
    if (!self) return;
    self->m_reading = false;
    self->DrawBoard(list);
  });
}

// Rebuilds the picture and both text lists from scratch. No list at all means the read failed and
// gives the "No Connect" picture with empty texts; a list with unused entries just leaves their
// bands blank.
void TFormChat::DrawBoard(const std::optional<club::List10<club::TNuvRecord>>& list) {
  m_noConnect = !list;
  // Filled to full length at once, because the rows are assigned by index and skipped ones must
  // still read as empty.
  m_headers = QStringList(club::kListSize, QString());
  m_messages = QStringList(club::kListSize, QString());
  m_board = QImage(kBoardWidth, kBoardHeight, QImage::Format_RGB32);
  QPainter p(&m_board);
  for (int row = 0; row < club::kListSize; ++row) {
    const int top = row * kRowHeight;
    DrawBand(p, QRect(0, top, kBoardWidth, kBandHeight), QColor(255, 236, 214), QColor(232, 190, 160), kMaroon);
    DrawBand(p, QRect(0, top + kBandHeight, kBoardWidth, kBandHeight), QColor(232, 240, 255), QColor(180, 200, 240),
             kNavy);
  }
  if (!list) {
    p.setFont(board_view::FontByHeight(board_view::FontFace::Comic, 60, true));
    p.setPen(kMaroon);
    p.drawText(m_board.rect(), Qt::AlignCenter, Word(words::Entry::TourNoConnect));  // "No Connect"
  } else {
    const QFont headerFont = board_view::FontByHeight(board_view::FontFace::Comic, 18, true);
    const QFont textFont = board_view::FontByHeight(board_view::FontFace::Comic, 19);
    for (int k = 1; k <= club::kListSize; ++k) {
      const club::TNuvRecord& entry = (*list)[static_cast<std::size_t>(k - 1)];
      // A nick of "#" marks an entry without a message.
      if (entry.Nick == "#") continue;
      // The newest message is at the bottom.
      const int row = club::kListSize - k;
      // Entry k = 1 goes to the last row: with ten rows that is row 9, top 450, while k = 10 lands
      // on row 0.
      const int top = row * kRowHeight;
      const QString number = QString::number(entry.Score) + ".";
      const QString header = ChatShown(FromUtf8(entry.City)) + " : " + ChatShown(FromUtf8(entry.R09)) + " " +
                             ChatShown(FromUtf8(entry.R08)) + " : " + ChatShown(FromUtf8(entry.Nick));
      const QString text = ChatShown(FromUtf8(entry.R10));
      m_headers[row] = number + " " + header;
      m_messages[row] = text;

      p.setFont(headerFont);
      p.setPen(kMaroon);
      const QRect numberBox(6, top, 60, kBandHeight);
      p.drawText(numberBox, Qt::AlignVCenter | Qt::AlignLeft, number);
      // The flag of the country code (grey for one that names none) and the face.
      p.drawImage(QPoint(72, top + (kBandHeight - 12) / 2), dialogs::FlagOfCode(entry.Country));
      p.drawImage(QPoint(96, top + (kBandHeight - 16) / 2), dialogs::FaceIcon(entry.R07 == "W"));
      p.drawText(QRect(120, top, kBoardWidth - 126, kBandHeight), Qt::AlignVCenter | Qt::AlignLeft, header);
      p.setFont(textFont);
      p.setPen(kNavy);
      p.drawText(QRect(8, top + kBandHeight, kBoardWidth - 16, kBandHeight), Qt::AlignVCenter | Qt::AlignLeft, text);
    }
  }
  p.end();
  Image2->setPixmap(QPixmap::fromImage(m_board));
}

// Posts in two steps, a read for the number and then the write, with m_sending set across both so
// that a second Return or click does nothing. The record is filled before the first request, so
// later edits of the passport do not reach a message already on its way.
void TFormChat::Send() {
  if (m_sending || m_guarded || !Edit1->isEnabled() || !InputAllowed()) return;
  const QString typed = Edit1->text();
  if (typed.isEmpty()) return;
  club::TNuvRecord entry = club::PresetRecord(kChatList);
  entry.Nick = m_passport.nickname;
  entry.City = m_passport.city;
  entry.Country = m_passport.countryCode;
  entry.R07 = m_passport.sex;
  entry.R08 = kChatVersion;
  entry.R09 = ChatStamp(QDateTime::currentDateTime(), Word(words::Entry::GameTitle)).toStdString();  // the game's title
  entry.R10 = ChatFiltered(typed).toStdString();
  m_sending = true;
  Edit1->setEnabled(false);
  QPointer<TFormChat> self(this);
  // The new message's number follows the newest one on the board.
  m_club.ReadRecords(kChatList, [self, entry](std::optional<club::List10<club::TNuvRecord>> list) mutable {
    if (!self) return;
    if (!list) return self->SendFailed();
    // Index 0 is the newest entry: if it has number 41, this message becomes 42.
    entry.Score = (*list)[0].Score + 1;
    self->m_club.WriteRecord(kChatList, entry, [self](std::optional<int> written) {
      if (!self) return;
      if (!written) return self->SendFailed();
      self->m_sending = false;
      // Only a successful write starts the guard; a failed one lets the player try again at once.
      self->m_guarded = true;
      self->Edit1->clear();
      self->Edit1->setEnabled(false);
      self->Image3->hide();
      self->ReadBoard();
    });
  });
}

void TFormChat::SendFailed() {
  m_sending = false;
  // The text stays for another try.
  Edit1->setEnabled(InputAllowed() && !m_guarded);
  m_showMessage(Word(words::Entry::MessageNotSent));
}

// A tick during a send is skipped whole, so the input is not opened under a pending request; the
// next tick comes 15 seconds later. Otherwise the guard ends and the envelope appears, also when
// nothing was posted before.
void TFormChat::Timer1Timer() {
  if (m_sending) return;
  m_guarded = false;
  Image3->show();
  Edit1->setEnabled(InputAllowed());
}

void TFormChat::Button2Click() {
  if (m_openPassport) m_openPassport();
  // The passport may have become valid or invalid in its window, so the input is judged again,
  // still respecting the guard and a send under way.
  Edit1->setEnabled(InputAllowed() && !m_guarded && !m_sending);
}

}  // namespace quarnel::dialogs
