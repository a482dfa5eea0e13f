// SPDX-License-Identifier: GPL-3.0-or-later
// The balloon hint: a frameless window with rounded body and an arrow that
// points at the spot the hint is about. It replaces the system tool tip for
// every widget it watches: a widget's toolTip() is shown in the balloon.
#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include "board_view/color_scheme.h"

namespace quarnel::board_view {

class BalloonHint : public QWidget {
  Q_OBJECT
 public:
  explicit BalloonHint(QWidget* parent = nullptr);

  // The four colours; the border colour is also the text colour unless
  // SetTextColor says otherwise.
  void SetColors(const QColor& arrow, const QColor& arrowBack, const QColor& back, const QColor& border);
  void SetTextColor(const QColor& colour);
  // Arrow, arrow background, background and border (also the font colour).
  void ApplyScheme(const ColorScheme& scheme);
  // The character set the hints are written in (see fonts.h).
  void SetCharset(int charset);

  QColor ArrowColor() const { return m_arrow; }
  QColor ArrowBackColor() const { return m_arrowBack; }
  QColor BackColor() const { return m_back; }
  QColor BorderColor() const { return m_border; }
  QColor TextColor() const { return m_text; }

  // Shows `text` with the arrow tip at `globalTip`; hides after `timeoutMs`
  // (0 = stays until HideHint). An empty text hides the balloon.
  void ShowHint(const QPoint& globalTip, const QString& text, int timeoutMs = 5000);
  void HideHint();
  QString Text() const { return m_textValue; }

  // Takes over tool tips of `root` and every widget inside it: when one of
  // them asks for its tool tip, the balloon shows it under the pointer and
  // hides when the pointer leaves that widget or a button is pressed.
  void Watch(QWidget* root);
  // Whether the arrow sits on the top edge (the balloon hangs below its tip).
  bool ArrowOnTop() const { return m_arrowUp; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QColor m_arrow;
  QColor m_arrowBack;
  QColor m_back;
  QColor m_border;
  QColor m_text;
  QString m_textValue;
  QList<QPointer<QWidget>> m_roots;
  QPointer<QWidget> m_owner;  // the widget whose hint is shown
  bool m_arrowUp = true;      // arrow on the top edge, pointing up
  int m_arrowX = 0;
  QTimer m_hideTimer;
};

}  // namespace quarnel::board_view
