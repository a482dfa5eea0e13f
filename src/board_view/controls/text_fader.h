// SPDX-License-Identifier: GPL-3.0-or-later
// The text fader: shows a list of lines one after another, each fading in,
// standing for the line delay and fading out, then the next; after the last
// line it starts again from the first.
#pragma once

#include <QColor>
#include <QStringList>
#include <QTimer>
#include <QWidget>

namespace quarnel::board_view {

class TextFader : public QWidget {
  Q_OBJECT
 public:
  explicit TextFader(QWidget* parent = nullptr);

  void SetLines(const QStringList& lines);
  QStringList Lines() const { return m_lines; }
  // How long a line stands fully shown, in milliseconds.
  void SetLineDelay(int ms);
  int LineDelay() const { return m_lineDelay; }
  // Length of each fade in and fade out, in milliseconds.
  void SetFadeTime(int ms);
  void SetTextColor(const QColor& colour);
  QColor TextColor() const { return m_textColor; }
  // Transparent: nothing painted under the text. Otherwise the palette's
  // window colour fills the control first.
  void SetTransparent(bool on);

  void Start();
  void Stop();
  bool IsRunning() const { return m_timer.isActive(); }
  int CurrentLine() const { return m_line; }
  // Opacity of the current line, 0..1.
  double Opacity() const { return m_opacity; }

 signals:
  void LineShown(int index);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void Tick();

  QStringList m_lines;
  QColor m_textColor = Qt::black;
  int m_lineDelay = 1000;
  int m_fadeTime = 400;
  bool m_transparent = true;
  int m_line = -1;
  int m_elapsed = 0;  // in the current line's cycle
  double m_opacity = 0;
  QTimer m_timer;
};

}  // namespace quarnel::board_view
