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

  void setLines(const QStringList& lines);
  QStringList lines() const { return m_lines; }
  // How long a line stands fully shown, in milliseconds.
  void setLineDelay(int ms);
  int lineDelay() const { return m_lineDelay; }
  // Length of each fade in and fade out, in milliseconds.
  void setFadeTime(int ms);
  void setTextColor(const QColor& colour);
  QColor textColor() const { return m_textColor; }
  // Transparent: nothing painted under the text. Otherwise the palette's
  // window colour fills the control first.
  void setTransparent(bool on);

  void start();
  void stop();
  bool isRunning() const { return m_timer.isActive(); }
  int currentLine() const { return m_line; }
  // Opacity of the current line, 0..1.
  double opacity() const { return m_opacity; }

 signals:
  void lineShown(int index);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void tick();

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
