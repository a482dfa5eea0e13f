// SPDX-License-Identifier: GPL-3.0-or-later
// Does a control hold its text? The room a text needs in a control's font,
// measured as the control draws it, against the control's own rectangle.
// Used by the tests that walk every window in every language.
#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableWidget>
#include <string>
#include <vector>

#include "board_view/controls/styled_button.h"
#include "board_view/fonts.h"
#include "board_view/nuv_label.h"

namespace quarnel::testing {

// The room `text` takes in `font`: one line per line break, wrapped at
// `wrapWidth` when it is above 0 (a word longer than that sticks out).
inline QSize TextRoom(const QFont& font, const QString& text, int wrapWidth = 0) {
  const QFontMetrics metrics(font);
  const int flags = Qt::AlignLeft | Qt::AlignTop | (wrapWidth > 0 ? Qt::TextWordWrap : 0);
  return metrics.boundingRect(QRect(0, 0, wrapWidth > 0 ? wrapWidth : 100000, 100000), flags, text).size();
}

// Every cell of a grid, and every heading its visible header shows, holds
// its text in its column (a cell's own margin of three pixels on each
// side); the columns fit the grid.
inline std::vector<std::string> GridMisfits(const QTableWidget& grid) {
  std::vector<std::string> found;
  const auto check = [&](const QTableWidgetItem* item, int c, const char* what) {
    if (!item || item->text().isEmpty()) return;
    const int need = QFontMetrics(grid.font()).horizontalAdvance(item->text()) + 6;
    if (need > grid.columnWidth(c))
      found.push_back(std::string(what) + " \"" + item->text().toStdString() + "\" needs " + std::to_string(need) +
                      " in " + std::to_string(grid.columnWidth(c)));
  };
  for (int c = 0; c < grid.columnCount(); ++c) {
    if (!grid.horizontalHeader()->isHidden()) check(grid.horizontalHeaderItem(c), c, "heading");
    for (int r = 0; r < grid.rowCount(); ++r) check(grid.item(r, c), c, "cell");
  }
  const int width = grid.horizontalHeader()->length() + 2 * grid.frameWidth();
  if (width > grid.width())
    found.push_back("columns need " + std::to_string(width) + " in " + std::to_string(grid.width()));
  return found;
}

// What does not fit in `w`, or an empty string.
inline std::string Misfit(const QWidget* w) {
  const auto describe = [w](const QString& text, QSize need, QSize room) {
    return (w->objectName().isEmpty() ? QString(w->metaObject()->className()) : w->objectName()).toStdString() + " \"" +
           text.toStdString() + "\" needs " + std::to_string(need.width()) + "x" + std::to_string(need.height()) +
           " in " + std::to_string(room.width()) + "x" + std::to_string(room.height());
  };
  const auto fits = [](QSize need, QSize room) {
    return need.width() <= room.width() && need.height() <= room.height();
  };
  // Styled buttons: one line centred, in the normal and the hot font, inside
  // the two-pixel bevel.
  if (const auto* b = qobject_cast<const board_view::StyledButton*>(w)) {
    const QSize room = b->size() - QSize(4, 4);
    for (const QFont& font : {b->font(), b->HotFont()}) {
      const QSize need(QFontMetrics(font).horizontalAdvance(b->text()), board_view::CellHeight(font));
      if (!fits(need, room)) return describe(b->text(), need, room);
    }
    return {};
  }
  // Check boxes and radio buttons: the box, the gap and the text.
  if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) {
    const auto* b = static_cast<const QAbstractButton*>(w);
    const QSize need(b->sizeHint().width(), board_view::CellHeight(b->font()));
    if (!fits(need, b->size())) return describe(b->text(), need, b->size());
    return {};
  }
  if (const auto* b = qobject_cast<const QPushButton*>(w)) {
    const QSize room = b->size() - QSize(8, 4);
    const QSize need(QFontMetrics(b->font()).horizontalAdvance(b->text()), board_view::CellHeight(b->font()));
    if (!fits(need, room)) return describe(b->text(), need, room);
    return {};
  }
  // Grids: their headings and cells.
  if (const auto* grid = qobject_cast<const QTableWidget*>(w)) {
    const auto misfits = GridMisfits(*grid);
    return misfits.empty() ? std::string() : (grid->objectName().toStdString() + " " + misfits.front());
  }
  // Lists: every item in the field the closed list shows it in.
  if (const auto* list = qobject_cast<const QComboBox*>(w)) {
    QStyleOptionComboBox option;
    option.initFrom(list);
    option.frame = list->hasFrame();
    option.editable = list->isEditable();
    const QRect field = list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list);
    for (int i = 0; i < list->count(); ++i) {
      const QSize need(QFontMetrics(list->font()).horizontalAdvance(list->itemText(i)),
                       board_view::CellHeight(list->font()));
      if (!fits(need, field.size())) return describe(list->itemText(i), need, field.size());
    }
    return {};
  }
  if (const auto* label = qobject_cast<const QLabel*>(w)) {
    if (label->text().isEmpty()) return {};
    const QRect room =
        label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
    const QSize need = TextRoom(label->font(), label->text(), label->wordWrap() ? room.width() : 0);
    if (!fits(need, room.size())) return describe(label->text(), need, room.size());
    return {};
  }
  // Caption labels: the text and two pixels of emboss on every side.
  if (const auto* label = qobject_cast<const board_view::TNuvLabel*>(w)) {
    if (label->Caption().isEmpty()) return {};
    const QFontMetrics metrics(label->font());
    const QSize need(metrics.horizontalAdvance(label->Caption()) + 4, metrics.height());
    if (!fits(need, label->size())) return describe(label->Caption(), need, label->size());
    return {};
  }
  return {};
}

// A control that sticks out of the widget it sits on (and is cut off
// there), or an empty string.
inline std::string Outside(const QWidget* w) {
  const bool control = qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w) ||
                       qobject_cast<const QComboBox*>(w) || qobject_cast<const QLineEdit*>(w);
  const QWidget* parent = w->parentWidget();
  if (!control || !parent || parent->rect().contains(w->geometry())) return {};
  const QRect r = w->geometry();
  return (w->objectName().isEmpty() ? QString(w->metaObject()->className()) : w->objectName()).toStdString() + " at " +
         std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
         std::to_string(r.height()) + " is cut off by its parent of " + std::to_string(parent->width()) + "x" +
         std::to_string(parent->height());
}

// Every visible control of `window` that does not hold its text or is cut
// off by the widget it sits on.
inline std::vector<std::string> Misfits(const QWidget* window) {
  std::vector<std::string> found;
  for (const QWidget* w : window->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(window)) continue;
    if (std::string problem = Misfit(w); !problem.empty()) found.push_back(std::move(problem));
    if (std::string problem = Outside(w); !problem.empty()) found.push_back(std::move(problem));
  }
  return found;
}

}  // namespace quarnel::testing
