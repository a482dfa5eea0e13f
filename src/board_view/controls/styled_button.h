// SPDX-License-Identifier: GPL-3.0-or-later
// The styled command button: a flat face with a light and a shadow edge,
// its own font and colours, and a second font and colours while the pointer
// is over it. It guards against stray clicks with an armed flag: moving the
// pointer inside the button arms it, moving outside disarms it, and any key
// pressed while it has the focus arms it. A click is accepted only while the
// button is armed, unless the button is made unguarded.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>

#include "board_view/color_scheme.h"

namespace quarnel::board_view {

// The six colours of a button, as the colour schemes give them.
struct ButtonColors {
  QColor face;
  QColor text;
  QColor hot;
  QColor hotText;
  QColor light;
  QColor shadow;
};

// The button colours of a scheme record.
ButtonColors ButtonColorsOf(const ColorScheme& scheme);

class StyledButton : public QAbstractButton {
  Q_OBJECT
 public:
  explicit StyledButton(QWidget* parent = nullptr);
  StyledButton(const QString& caption, QWidget* parent = nullptr);

  void SetColors(const ButtonColors& colors);
  ButtonColors Colors() const { return m_colors; }
  // Face, font, hot, hot font, light and shadow from a scheme.
  void ApplyScheme(const ColorScheme& scheme);

  // The font while the pointer is over the button (the normal font is the
  // widget's own). Unset, it is the normal font.
  void SetHotFont(const QFont& font);
  QFont HotFont() const { return m_hotFont; }
  // Sets both fonts.
  void SetFonts(const QFont& normal, const QFont& hot);

  bool IsArmed() const { return m_armed; }
  void SetArmed(bool armed) { m_armed = armed; }
  void Disarm() { m_armed = false; }

  // An unguarded button accepts every click, armed or not.
  void SetGuarded(bool guarded) { m_guarded = guarded; }
  bool IsGuarded() const { return m_guarded; }

  // Whether the pointer is over the button (it is then drawn hot).
  bool IsHot() const { return m_hot; }

  QSize sizeHint() const override;

 signals:
  // A click the button accepted: it was armed, or it is unguarded.
  void Activated();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void OnClicked();

  ButtonColors m_colors;
  QFont m_hotFont;
  bool m_hotFontSet = false;
  bool m_armed = false;
  bool m_guarded = true;
  bool m_hot = false;
};

}  // namespace quarnel::board_view
