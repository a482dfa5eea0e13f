// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/form_stat.h"

#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include "board_view/fonts.h"
#include "club/club_client.h"
#include "dialogs/chat_text.h"
#include "files/constants.h"
#include "words/qt_words.h"
#include "words/words.h"

namespace quarnel::dialogs {

namespace {

constexpr int kClientWidth = 460;
constexpr int kClientHeight = 470;
// The words of the rows: "Number of starts" .. "Played games Net".
constexpr int kFirstRowWord = words::Entry::StatStarts;
// The longest nick, in characters, taken from the answer to the nick question.
constexpr int kNickLength = 12;

// Keeps a cancel apart from an empty answer: a cancel gives nothing and ends the like, while "Ok"
// on an empty field gives an empty string that goes on to the nick check.
std::optional<QString> AskNickInBox(QWidget* parent, const QString& current) {
  bool ok = false;
  const QString answer = QInputDialog::getText(parent, Word(words::Entry::Nick), Word(words::Entry::Nick),
                                               QLineEdit::Normal, current, &ok);
  if (!ok) return std::nullopt;
  return answer;
}

}  // namespace

// Lays out the grid, the note and the buttons, then asks for the counters. ReadStats stands last
// because its answer writes into the grid's cells.
TFStat::TFStat(club::ClubClient& club, files::Settings& settings, std::function<void()> writeSettings, QWidget* parent)
    : ProgramDialog(parent),
      m_club(club),
      m_settings(settings),
      m_writeSettings(std::move(writeSettings)),
      m_askNick(AskNickInBox) {
  setObjectName("FStat");
  SetClientSize(kClientWidth, kClientHeight);
  setWindowTitle(Word(words::Entry::Statistics));

  Label1 = new QLabel(QStringLiteral("WORLD STATS"), this);
  Label1->setGeometry(10, 8, kClientWidth - 20, 36);
  Label1->setAlignment(Qt::AlignCenter);
  Label1->setFont(board_view::FontByHeight(board_view::FontFace::Comic, 30, true));

  SG = new QTableWidget(kRows, 2, this);
  SG->setGeometry(10, 50, kClientWidth - 20, kRows * 26 + 4);
  SG->horizontalHeader()->hide();
  SG->verticalHeader()->hide();
  SG->setEditTriggers(QAbstractItemView::NoEditTriggers);
  SG->setSelectionMode(QAbstractItemView::NoSelection);
  SG->setFocusPolicy(Qt::NoFocus);
  SG->setColumnWidth(0, 260);
  SG->horizontalHeader()->setStretchLastSection(true);
  // Both cells of a row are made here because Value and SetValue use the item without a null test.
  // The captions are consecutive word entries, so their order must match the order in which Show
  // fills the rows.
  for (int row = 0; row < kRows; ++row) {
    SG->setRowHeight(row, 26);
    SG->setItem(row, 0, new QTableWidgetItem(Word(kFirstRowWord + row) + ":"));
    SG->setItem(row, 1, new QTableWidgetItem(QString()));
  }

  Label2 = new QLabel(Word(words::Entry::StatisticsSince), this);
  // With 11 rows the grid ends at 50 + 290 = 340 and the note takes 348 to 372, clear of the
  // buttons at 426.
  Label2->setGeometry(10, 50 + kRows * 26 + 12, kClientWidth - 20, 24);
  Label2->setAlignment(Qt::AlignCenter);
  Label2->setWordWrap(true);

  const int buttonTop = kClientHeight - 44;
  Button2 = new QPushButton(Word(words::Entry::ILikeThisGame), this);
  Button2->setGeometry(10, buttonTop, 250, 32);
  // Keeps Enter in the dialog from pressing this button and sending a like by accident.
  Button2->setAutoDefault(false);
  Button2->setEnabled(!m_settings.likeReported);
  connect(Button2, &QPushButton::clicked, this, &TFStat::Button2Click);
  Button1 = new QPushButton(QStringLiteral("Ok"), this);
  Button1->setGeometry(kClientWidth - 130, buttonTop, 120, 32);
  Button1->setAutoDefault(false);
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);

  ReadStats();
}

// The row must lie in 0 .. 10; outside it the grid has no item to read.
QString TFStat::Value(int row) const { return SG->item(row, 1)->text(); }

void TFStat::SetValue(int row, const QString& text) { SG->item(row, 1)->setText(text); }

void TFStat::ReadStats() {
  m_reading = true;
  QPointer<TFStat> self(this);
  m_club.ReadStats(files::GameCode, [self](std::optional<club::TNuvStat> stats) {
    if (!self) return;
    self->m_reading = false;
    self->Show(stats);
  });
}

// Without counters the whole column is emptied first, so no old number stays beside the failure
// text in row 0. The like's answer passes m_stats itself, and the assignment then changes nothing.
void TFStat::Show(const std::optional<club::TNuvStat>& stats) {
  m_stats = stats;
  if (!stats) {
    for (int row = 0; row < kRows; ++row) SetValue(row, QString());
    SetValue(0, Word(words::Entry::TourNoConnect));  // "No Connect"
    return;
  }
  SetValue(0, QString::number(stats->Stat1));
  SetValue(1, QString::number(stats->Stat2));
  SetValue(2, QString::number(stats->Stat3));
  // The last nick is another player's text: shown only in the club's
  // characters.
  SetValue(3, ChatShown(QString::fromStdString(stats->Stat4)));
  // StatX[0] .. StatX[6] go to rows 4 .. 10, the last of the 11.
  for (int i = 0; i < 7; ++i) SetValue(4 + i, QString::number(stats->StatX[static_cast<std::size_t>(i)]));
}

void TFStat::Button2Click() {
  if (m_liking || m_settings.likeReported) return;
  // A like is counted under a real nick: ask until one passes the check.
  while (m_settings.nickname == kIncognito) {
    const std::optional<QString> answer = m_askNick(this, QString::fromStdString(m_settings.nickname));
    if (!answer) return;
    const std::string nick = answer->left(kNickLength).toStdString();
    // Changes the settings in memory; they are written once the like has been acknowledged.
    if (club::CheckPassportField(club::FieldKind::Nick, nick) != club::FieldCheck::Invalid) m_settings.nickname = nick;
  }
  m_liking = true;
  Button2->setEnabled(false);
  QPointer<TFStat> self(this);
  // A copy, so the answer shows the nick that was sent even if the settings change meanwhile.
  const std::string nick = m_settings.nickname;
  m_club.ReportLike(files::GameCode, 1, nick, [self, nick](bool acknowledged) {
    if (!self) return;
    self->m_liking = false;
    if (!acknowledged) {
      self->Button2->setEnabled(!self->m_settings.likeReported);
      return;
    }
    // Set after the acknowledgement, so a failed request leaves the like open for another try. The
    // flag goes in before the settings are written, or the next start would offer the button
    // again.
    self->m_settings.likeReported = true;
    if (self->m_writeSettings) self->m_writeSettings();
    // Counts the like into the numbers already shown instead of reading them again: a Stat3 of 41
    // becomes 42 in row 2, with the nick in row 3. If the counters never came, the failure text
    // stays.
    if (self->m_stats) {
      ++self->m_stats->Stat3;
      self->m_stats->Stat4 = nick;
      self->Show(self->m_stats);
    }
  });
}

}  // namespace quarnel::dialogs
