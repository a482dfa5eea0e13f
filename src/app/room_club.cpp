// SPDX-License-Identifier: GPL-3.0-or-later
// The club windows the room opens from its icons (the chat, the statistics,
// the World Top Ten, the world tournament, the account) and the room's
// quiet lines about the account and the results still waiting.
#include <QLabel>
#include <QPalette>

#include "app/client_area.h"
#include "app/club_session.h"
#include "app/main_window.h"
#include "app/program_state.h"
#include "board_view/controls/picture_box.h"
#include "club/account.h"
#include "club/outbox_sender.h"
#include "dialogs/form_acc1.h"
#include "dialogs/form_chat.h"
#include "dialogs/form_link.h"
#include "dialogs/form_server_info.h"
#include "dialogs/form_server_read.h"
#include "dialogs/form_server_write.h"
#include "dialogs/form_stat.h"
#include "words/qt_words.h"
#include "words/words.h"

namespace quarnel::app {

namespace {

constexpr int kWorldTopTenOffEntry =
    words::Entry::WorldTopTenUnavailable;  // "World Top Ten Tournament is temporarily unavailable!"

// A quiet line of the room. It stands on every floor and theme: light text
// on a dark band of its own rather than on whatever the floor's colour is
// there; the mouse goes through it to the room.
QLabel* RoomLine(QWidget* room, const char* name) {
  auto* line = new QLabel(room);
  line->setObjectName(name);
  line->setAttribute(Qt::WA_TransparentForMouseEvents);
  line->setAutoFillBackground(true);
  QPalette palette = line->palette();
  palette.setColor(QPalette::Window, QColor(24, 24, 28));
  palette.setColor(QPalette::WindowText, QColor(250, 250, 240));
  line->setPalette(palette);
  line->setContentsMargins(6, 0, 6, 0);
  return line;
}

}  // namespace

void TForm1::ShowOutboxLine() {
  if (!m_outboxLine) {
    m_outboxLine = RoomLine(m_client, "LabelOutbox");
    m_outboxLine->setGeometry(8, kClientHeight - 20, 420, 18);
  }
  const club::Outbox* outbox = m_club.Outbox();
  const int waiting = outbox ? outbox->WaitingGameResults() : 0;
  m_outboxLine->setText(Word(words::Entry::ResultsWaiting) + QStringLiteral(" %1").arg(waiting));
  m_outboxLine->adjustSize();
  m_outboxLine->setVisible(waiting > 0);
  if (waiting > 0) m_outboxLine->raise();
}

// The club in use, named in the room's bottom right corner, so a player who
// chose another club (or follows a link to one) sees where the account,
// the lists and the tables are.
void TForm1::ShowClubLine(bool visible) {
  if (!m_clubLine) m_clubLine = RoomLine(m_client, "LabelClub");
  const QString name = m_club.ClubName();
  m_clubLine->setText(Word(words::Entry::ClubLine).arg(name.isEmpty() ? Word(words::Entry::ClubOnThisComputer) : name));
  m_clubLine->setMaximumWidth(kClientWidth / 2);
  m_clubLine->adjustSize();
  m_clubLine->move(kClientWidth - m_clubLine->width() - 8, kClientHeight - 20);
  m_clubLine->setVisible(visible);
  if (visible) m_clubLine->raise();
}

void TForm1::OpenAccountWindow(bool fromMembers) {
  {
    dialogs::TFAcc1 window(m_club.Account(), fromMembers, this);
    window.SetClubName(m_club.ClubName());
    window.Open();
  }
  ShowAccountIcon();
}

void TForm1::ShowAccountIcon() {
  if (m_scene == Scene::Menu) ShowLinkIcons(true);
}

// No download address of the Android edition is known to this copy.
void TForm1::ImAndroidClick() {
  m_state.ShowMessage("\"" + Word(words::Entry::MenuGame) + "\" " + Word(words::Entry::ApkUnavailable));
}

void TForm1::ImChatClick() {
  if (!m_club.Directory().chatOn) {
    m_state.ShowMessage(Word(words::Entry::ChatUnavailable));
    return;
  }
  // A passport still at its defaults takes the logged-in member's identity.
  files::Settings& settings = m_state.Settings();
  if (const auto identity = m_club.ClubIdentity(); identity && dialogs::PrefillPassport(settings, *identity))
    m_state.WriteSettingsFile();
  dialogs::TFormChat chat(m_club.Client(), settings, this);
  chat.SetMessageWindow([this](const QString& line) { m_state.ShowMessage(line); });
  // The passport the chat posts under is the World Top Ten's, kept in the settings.
  chat.SetPassportOpener([this, &chat] {
    dialogs::TFormServerInfo passport(m_state.Settings(), &chat);
    passport.exec();
    m_state.WriteSettingsFile();
  });
  chat.CentreOn(this);
  // Taller than the main window: its title bar must stay on the screen.
  chat.KeepOnScreen();
  chat.exec();
}

void TForm1::ImStatClick() {
  dialogs::TFStat stat(
      m_club.Client(), m_state.Settings(), [this] { m_state.WriteSettingsFile(); }, this);
  stat.CentreOn(this);
  stat.exec();
}

void TForm1::ImWTClick() {
  if (!m_club.Directory().worldTopTenOn) {
    m_state.ShowMessage(Word(kWorldTopTenOffEntry));
    return;
  }
  dialogs::TFormServerRead lists(m_club.Client(), m_state.Settings(), m_worldTopTenList, this);
  // The club members list follows the logged-in account unless told otherwise.
  lists.SetAccountSource([this] { return m_club.ClubIdentity(); });
  lists.SetPassportChanged([this] { m_state.WriteSettingsFile(); });
  lists.exec();
  m_worldTopTenList = lists.List();
}

void TForm1::OpenWorldTopTenSending(int cycleScore) {
  if (!m_club.Directory().worldTopTenOn) return;
  dialogs::TFormServerWrite sending(m_club.Client(), m_state.Settings(), cycleScore, this);
  sending.SetPassportChanged([this] { m_state.WriteSettingsFile(); });
  sending.exec();
}

void TForm1::ImGPClick() {
  m_state.ShowMessage("\"" + Word(words::Entry::MenuGame) + "\"" + Word(words::Entry::OnSeparator) +
                      Word(words::Entry::GooglePlayUnavailable));
}

// The world tournament has its own service: the World Top Ten's switch
// does not close it.
void TForm1::ImTourClick() {
  if (m_game) m_game->StartWorldTournament();
}

}  // namespace quarnel::app
