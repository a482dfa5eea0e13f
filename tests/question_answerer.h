// SPDX-License-Identifier: GPL-3.0-or-later
// Answers the program's question and message windows as a player would,
// for tests that play whole games through the window.
#pragma once

#include <QApplication>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <utility>
#include <vector>

#include "board_view/controls/styled_button.h"
#include "dialogs/form_quest.h"

namespace quarnel::testing {

// Watches for each question window that comes up and presses one of its
// buttons: `buttonFor` gives 1 or 2 for a message (a window that shows one
// button gets its first). Every message shown is remembered, in order.
class QuestionAnswerer : public QObject {
 public:
  explicit QuestionAnswerer(int button = 1) : QuestionAnswerer([button](int) { return button; }) {}
  explicit QuestionAnswerer(std::function<int(int id)> buttonFor) : m_buttonFor(std::move(buttonFor)) {
    connect(&m_timer, &QTimer::timeout, this, [this] {
      auto* quest = qobject_cast<dialogs::TFormQuest*>(QApplication::activeModalWidget());
      if (!quest || !quest->isVisible() || quest == m_last) return;
      m_last = quest;
      const int id = quest->MessageId();
      shown.push_back(id);
      if (onShown) onShown(id);
      board_view::StyledButton* button =
          m_buttonFor(id) == 2 && quest->CButton2->isVisible() ? quest->CButton2 : quest->CButton1;
      button->SetArmed(true);
      button->click();
    });
    m_timer.start(5);
  }

  std::vector<int> shown;
  std::function<void(int id)> onShown;  // called as each window comes up, before it is answered

 private:
  std::function<int(int id)> m_buttonFor;
  QTimer m_timer;
  QPointer<dialogs::TFormQuest> m_last;
};

}  // namespace quarnel::testing
