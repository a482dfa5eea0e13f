// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/form_table.h"

#include <QPointer>
#include <QShowEvent>
#include <utility>
#include <vector>

#include "board_view/color_scheme.h"
#include "board_view/controls/styled_button.h"
#include "board_view/fonts.h"
#include "club_wire/wire.h"
#include "dialogs/club_members_view.h"
#include "dialogs/form_info.h"
#include "dialogs/form_link.h"
#include "dialogs/form_pw.h"
#include "game/club_tournament.h"
#include "words/qt_words.h"
#include "words/words.h"

namespace quarnel::dialogs {

namespace {

constexpr int kClientWidth = 380;
constexpr int kClientHeight = 300;
// The distance from one row to the next; with buttons 38 high it leaves a gap of 6.
constexpr int kRowHeight = 44;
constexpr int kButtonHeight = 38;
constexpr int kAccountSlot = 5;
constexpr int kClubSheet = 10;                                     // the club game's score sheet
constexpr int kNoConnectEntry = words::Entry::NoConnectExclaimed;  // "No Connect!"

}  // namespace

// Makes the buttons, places them and connects them. Most captions stay empty until Refresh. All
// buttons must exist before SlotButtons and InfoButtons are called, because those return copies of
// the pointers.
TFormTable::TFormTable(game::ClubTournament& club, TFormPw& welcome, TFormInfo& info, QWidget* parent)
    : ProgramDialog(parent), m_club(club), m_welcome(welcome), m_info(info) {
  auto make = [this](const QString& caption) { return new board_view::StyledButton(caption, this); };
  CButton1 = make({});
  CButton2 = make({});
  CButton3 = make({});
  CButton4 = make({});
  CButton5 = make({});
  CButtonA = make(QStringLiteral("?"));
  CButtonB = make(QStringLiteral("?"));
  CButtonC = make(QStringLiteral("?"));
  CButtonD = make(QStringLiteral("?"));
  CButtonE = make(QStringLiteral("?"));
  CButtonX = make({});
  CButtonY = make({});

  const auto slotButtons = SlotButtons();
  const auto infoButtons = InfoButtons();
  for (int i = 0; i < files::ClubTable::kMembers; ++i) {
    // Slots count from 1 and the arrays from 0. The handlers capture the slot by value, so the
    // button at index 4 keeps reporting slot 5.
    const int slot = i + 1;
    const int top = 10 + kRowHeight * i;
    slotButtons[static_cast<std::size_t>(i)]->setGeometry(10, top, 300, kButtonHeight);
    infoButtons[static_cast<std::size_t>(i)]->setGeometry(320, top, 50, kButtonHeight);
    connect(slotButtons[static_cast<std::size_t>(i)], &board_view::StyledButton::Activated, this,
            [this, slot] { SlotPressed(slot); });
    connect(infoButtons[static_cast<std::size_t>(i)], &board_view::StyledButton::Activated, this,
            [this, slot] { InfoPressed(slot); });
  }
  // 10 + 44 * 5 + 8 = 238, below the fifth row, which ends at 224.
  CButtonX->setGeometry(10, 10 + kRowHeight * 5 + 8, 175, kButtonHeight);
  CButtonY->setGeometry(195, 10 + kRowHeight * 5 + 8, 175, kButtonHeight);
  connect(CButtonX, &board_view::StyledButton::Activated, this, [this] { StartWith(files::ClubTable::kWorkingSlot); });
  connect(CButtonY, &board_view::StyledButton::Activated, this, &QDialog::reject);
  SetClientSize(kClientWidth, kClientHeight);
  m_showMessage = [this](const QString& text) { ShowMessageWindow(this, text); };
}

// Gives nothing when no source is set, when the source has no nick, or when the nick fails the
// check. Refresh, SlotPressed and InfoPressed all ask here, so in each of these cases slot 5
// behaves as the local member's.
std::optional<std::string> TFormTable::AccountNick() const {
  if (!m_account) return std::nullopt;
  auto nick = m_account();
  // The nick comes from the club service: shown only when it is one.
  if (nick && club::CheckAccountField(club::FieldKind::Nick, *nick) == club::FieldCheck::Invalid) return std::nullopt;
  return nick;
}

std::optional<int> TFormTable::Choose() {
  // Cleared first, so a Cancel does not return the choice of an earlier showing. The paths that
  // start a game set it before they accept.
  m_chosen.reset();
  exec();
  return m_chosen;
}

void TFormTable::showEvent(QShowEvent* event) {
  Refresh();
  ProgramDialog::showEvent(event);
}

// Captions, fonts and colours, and which slots can be chosen, from the club
// as it is now.
void TFormTable::Refresh() {
  setWindowTitle(Word(words::Entry::ClubMembersTitle));
  CButtonX->setText(Word(words::Entry::NewPlayer));
  CButtonY->setText(Word(words::Entry::Cancel));
  const auto view = ClubMembersView(m_club.Log().table);
  const auto slotButtons = SlotButtons();
  const auto infoButtons = InfoButtons();
  // One index serves the view and both button arrays, so the view must not have more entries than
  // the five slots.
  for (std::size_t i = 0; i < view.size(); ++i) {
    slotButtons[i]->setText(QString::fromStdString(view[i].caption));
    slotButtons[i]->setEnabled(view[i].enabled);
    infoButtons[i]->setEnabled(view[i].enabled);
  }
  // Must follow the loop: it replaces the local member's caption and enables a slot that may be
  // empty locally. After a logout the loop alone restores the local state.
  if (const auto nick = AccountNick()) {
    CButton5->setText(QString::fromStdString(*nick));
    CButton5->setEnabled(true);
    CButtonE->setEnabled(true);
  }
  const QFont font = board_view::FontByHeight(board_view::FontFace::Comic, 20);
  const QFont hot = board_view::FontByHeight(board_view::FontFace::Comic, 22);
  for (auto* button : findChildren<board_view::StyledButton*>(QString(), Qt::FindDirectChildrenOnly)) {
    button->SetFonts(font, hot);
    button->ApplyScheme(board_view::ActiveColorScheme());
    button->Disarm();
  }
  CentreOn();
}

// A member's slot or "New player": the welcome dialog decides whether the
// game starts; until it does, the window stays open.
void TFormTable::StartWith(int gameMode) {
  m_gameMode = gameMode;
  // On a refusal m_gameMode already names the pressed mode while m_chosen stays empty, which is
  // how GameMode and Choose can differ.
  if (!m_welcome.AskTournament(gameMode)) return;
  m_chosen = gameMode;
  accept();
}

void TFormTable::ShowScore(int slot) { m_info.ShowPage(InfoPage::ScoreSheet, slot); }

// Slot 5 of a logged-in player is the account's: the account window decides
// whether the game for the global rating starts.
void TFormTable::SlotPressed(int slot) {
  if (m_waiting) return;
  // Slots 1 to 4, and slot 5 without an account, take the welcome dialog's path.
  if (slot != kAccountSlot || !AccountNick()) return StartWith(slot);
  m_gameMode = kClubRatedMode;
  // A missing starter counts as a refusal, and the window stays open.
  if (!m_startClubGame || !m_startClubGame()) return;
  m_chosen = kClubRatedMode;
  accept();
}

// A local member's sheet opens at once. The account's record has to be read first, so its sheet
// opens from the answer.
void TFormTable::InfoPressed(int slot) {
  if (m_waiting) return;
  if (slot != kAccountSlot || !AccountNick()) return ShowScore(slot);
  if (!m_readClubRecord) {
    m_showMessage(Word(kNoConnectEntry));
    return;
  }
  // The buttons wait for the answer; a window closed meanwhile hears nothing.
  m_waiting = true;
  // Remembers which buttons were enabled, so the answer restores that state and an empty slot does
  // not become pressable.
  std::vector<std::pair<QPointer<board_view::StyledButton>, bool>> enabled;
  for (auto* button : findChildren<board_view::StyledButton*>(QString(), Qt::FindDirectChildrenOnly)) {
    enabled.emplace_back(button, button->isEnabled());
    // "Cancel" stays usable, so the player can leave without waiting for the answer.
    button->setEnabled(button == CButtonY);
  }
  m_readClubRecord([window = QPointer<TFormTable>(this), enabled](bool read) {
    if (!window) return;
    // The flag and the buttons are restored even if the window was closed meanwhile, since it can
    // be shown again. The visibility test after them keeps the message and the sheet from
    // appearing over a closed window.
    window->m_waiting = false;
    for (const auto& [button, on] : enabled) {
      if (button) button->setEnabled(on);
    }
    if (!window->isVisible()) return;
    if (!read) {
      window->m_showMessage(Word(kNoConnectEntry));
      return;
    }
    window->ShowScore(kClubSheet);
  });
}

}  // namespace quarnel::dialogs
