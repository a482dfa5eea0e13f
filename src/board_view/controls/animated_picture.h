// SPDX-License-Identifier: GPL-3.0-or-later
// The animated picture control: shows the frames of a named animation one
// after another, can be stopped, started, set to a frame, told to stop by
// itself at a frame, and reports every frame change and every click. The
// program's animations are frame strips: one PNG with the frames stacked top
// to bottom and the text chunks "Frames" (count) and "Delays" (milliseconds,
// comma separated). GIF and other formats Qt reads as movies load too.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

namespace quarnel::board_view {

// The frames of one animation, all of one size, each shown for its delay.
struct AnimationFrames {
  std::vector<QImage> frames;
  std::vector<int> delays;  // milliseconds, one per frame
};

// Decodes a frame strip (see above) or any animation Qt can read; nothing
// for data that is neither.
std::optional<AnimationFrames> DecodeAnimation(const QByteArray& data);

// Finds the bytes of a named resource ("GWin", "GRose", ...); empty when
// there is no such resource. The default looks in the program's built-in
// resources (":/assets/<name>.png") and in the board pack once it is
// registered (":/boards/<name>.png", also in lower case).
using ResourceResolver = std::function<QByteArray(const QString& name)>;
void SetResourceResolver(ResourceResolver resolver);
QByteArray FindResource(const QString& name);

class AnimatedPicture : public QWidget {
  Q_OBJECT
 public:
  explicit AnimatedPicture(QWidget* parent = nullptr);

  // Loads a named animation; false (and an empty picture) when it is missing
  // or damaged. The control takes the size of the frames. Loading stops the
  // animation and shows frame 0.
  bool LoadResource(const QString& name);
  bool LoadData(const QByteArray& bytes);
  void SetFrames(AnimationFrames frames);
  // Removes the picture; the control then paints nothing.
  void Clear();
  bool IsEmpty() const { return m_frames.frames.empty(); }
  QString ResourceName() const { return m_name; }

  void Start();
  void Stop();
  bool IsAnimating() const { return m_timer.isActive(); }

  int FrameCount() const { return static_cast<int>(m_frames.frames.size()); }
  int Frame() const { return m_frame; }
  // Shows frame `index` (out-of-range values are ignored); reports it when
  // the frame shown changes.
  void SetFrame(int index);
  // The running animation stops by itself once it shows this frame; -1 runs on.
  void SetStopFrame(int index) { m_stopFrame = index; }
  int StopFrame() const { return m_stopFrame; }

  // Transparent: the frame's alpha shows what lies under the control.
  // Otherwise the control first fills itself with its palette's window colour.
  void SetTransparent(bool on);
  bool IsTransparent() const { return m_transparent; }

  QImage CurrentImage() const;
  QSize sizeHint() const override;

 signals:
  void FrameChanged(int index);
  void Clicked();
  // The pointer moved over the control (position in control pixels).
  void PointerMoved(QPoint position);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void Advance();
  void ShowFrame(int index);
  void ScheduleNext();

  AnimationFrames m_frames;
  QString m_name;
  int m_frame = 0;
  int m_stopFrame = -1;
  bool m_transparent = true;
  bool m_pressed = false;
  QTimer m_timer;
};

}  // namespace quarnel::board_view
