// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/review_panel.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace quarnel::app {

ReviewPanel::ReviewPanel(QWidget* parent) : QWidget(parent), m_list(new QListWidget(this)) {
  setObjectName("ReviewPanel");
  m_list->setObjectName("ReviewList");
  m_list->setSelectionMode(QAbstractItemView::SingleSelection);
  m_list->setFocusPolicy(Qt::NoFocus);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  column->addWidget(m_list, 1);
  auto* row = new QHBoxLayout;
  row->setSpacing(2);
  static const char* kGlyphs[] = {"|<", "<", ">", ">|", "X"};
  for (int i = 0; i < 5; ++i) {
    m_buttons[i] = new QToolButton(this);
    m_buttons[i]->setObjectName(QStringLiteral("ReviewButton%1").arg(i));
    m_buttons[i]->setText(QString::fromLatin1(kGlyphs[i]));
    m_buttons[i]->setFocusPolicy(Qt::NoFocus);
    row->addWidget(m_buttons[i]);
    connect(m_buttons[i], &QToolButton::clicked, this, [this, i] { emit stepRequested(i); });
  }
  column->addLayout(row);
  connect(m_list, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { emit stepRequested(m_list->row(item) + 10); });
}

void ReviewPanel::Show(const QStringList& rows, int current, const QList<int>& marked) {
  if (m_list->count() != rows.size()) {
    m_list->clear();
    m_list->addItems(rows);
  } else {
    for (int i = 0; i < rows.size(); ++i)
      if (m_list->item(i)->text() != rows[i]) m_list->item(i)->setText(rows[i]);
  }
  for (int i = 0; i < m_list->count(); ++i) {
    QFont f = m_list->item(i)->font();
    f.setBold(marked.contains(i));
    m_list->item(i)->setFont(f);
  }
  if (current >= 0 && current < m_list->count()) {
    m_list->setCurrentRow(current);
    m_list->scrollToItem(m_list->item(current));
  }
}

void ReviewPanel::SetTexts(const QStringList& tips) {
  for (int i = 0; i < 5 && i < tips.size(); ++i) m_buttons[i]->setToolTip(tips[i]);
}

}  // namespace quarnel::app
