// SPDX-License-Identifier: GPL-3.0-or-later
// The review column of the game screen: the reviewed game's positions with
// the engine's value of each, the shown one highlighted, the turns that
// lost most flagged, and the buttons that step through them.
#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

class QListWidget;
class QToolButton;

namespace quarnel::app {

class ReviewPanel : public QWidget {
  Q_OBJECT

 public:
  explicit ReviewPanel(QWidget* parent);

  void Show(const QStringList& rows, int current, const QList<int>& marked);
  // Tooltips of the buttons in the current language: first, back, forward,
  // last, leave.
  void SetTexts(const QStringList& tips);

  QListWidget* List() const { return m_list; }
  QToolButton* Button(int index) const { return m_buttons[index]; }

 signals:
  // 0 first, 1 back, 2 forward, 3 last, 4 leave; or a row picked (row + 10).
  void stepRequested(int step);

 private:
  QListWidget* m_list;
  QToolButton* m_buttons[5];
};

}  // namespace quarnel::app
