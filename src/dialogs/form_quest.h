// SPDX-License-Identifier: GPL-3.0-or-later
// The message and question window: every game message and yes/no question,
// chosen by its number. The caller sets the message (and for the Top 10
// messages the score and place), shows the window modally and reads the
// answer: 1 for the first button ("Ok" / "Yes"), 2 for the second ("No" /
// "To menu"). The window cannot be closed except by one of its buttons.
#pragma once

#include <QString>

#include "dialogs/program_dialog.h"

class QLabel;

namespace quarnel::board_view {
class AnimatedPicture;
class StyledButton;
class TNuvLabel;
}  // namespace quarnel::board_view

namespace quarnel::dialogs {

// How a message is shown: its layout family, animation and buttons.
enum class QuestKind { Result, Top10, Single, Question };
struct QuestEntry {
  int id = 0;
  QuestKind kind = QuestKind::Single;
  const char* animation = "";
  int stopFrame = -1;  // -1: loops; otherwise runs and stops at this frame
  bool still = false;  // shown at frame 0 without moving
  bool twoButtons = false;
};
// The message table entry of `id`; nothing for an unknown number.
const QuestEntry* FindQuestEntry(int id);

// The texts of message `id` in the current language: the first line (for
// the other messages the whole text, lines joined by "\n\r") and the second
// line of the Top 10 messages.
struct QuestTexts {
  QString first;
  QString second;
  QString button1;
  QString button2;
};
QuestTexts QuestMessageTexts(int id, int topScore, int topPlace);

class TFormQuest : public ProgramDialog {
  Q_OBJECT
 public:
  explicit TFormQuest(QWidget* parent = nullptr);

  void SetMessageId(int id) { m_messageId = id; }
  int MessageId() const { return m_messageId; }
  void SetTopScore(int score) { m_topScore = score; }
  void SetTopPlace(int place) { m_topPlace = place; }
  // 0 while open, 1 or 2 after a button closed the window.
  int MessageAnswer() const { return m_answer; }

  // Sets the message, shows the window modally and returns the answer.
  int Ask(int messageId);

  board_view::AnimatedPicture* RxGIFAn1 = nullptr;
  board_view::TNuvLabel* NuvLabel1 = nullptr;
  board_view::TNuvLabel* NuvLabel2 = nullptr;
  QLabel* Label1 = nullptr;
  board_view::StyledButton* CButton1 = nullptr;
  board_view::StyledButton* CButton2 = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void LayoutMessage();
  void Answer(int value);

  int m_messageId = 1;
  int m_topScore = 0;
  int m_topPlace = 0;
  int m_answer = 0;
};

// Shows message `messageId` over `parent` and returns 1 or 2. For messages
// 3 and 4 pass the Top 10 score and place.
int AskQuestion(QWidget* parent, int messageId, int topScore = 0, int topPlace = 0);

}  // namespace quarnel::dialogs
