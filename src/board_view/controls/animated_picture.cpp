// SPDX-License-Identifier: GPL-3.0-or-later
#include "board_view/controls/animated_picture.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <utility>

namespace quarnel::board_view {

namespace {

// Turns picture bytes into frames with a delay each and plays them in a widget on one single-shot
// timer. A name goes through a replaceable resolver to bytes, the bytes through the decoder to
// frames, and SetFrames installs those; loading leaves the picture stopped until Start. While it
// runs, each timeout arms the timer again with the delay of the frame being shown, so the active
// timer itself is the record that the animation is running.
constexpr int kDefaultDelay = 100;  // ms, for frames that name none

// A frame strip: one picture with "Frames" frames stacked top to bottom.
std::optional<AnimationFrames> SplitStrip(const QImage& strip) {
  bool ok = false;
  const int count = strip.text("Frames").toInt(&ok);
  // The count is tested before the division, so a zero never reaches the modulo. A strip 120
  // pixels high with 4 frames gives h = 30, and frame 2 is cut from y = 60; with a height of 122
  // the strip is refused.
  if (!ok || count <= 0 || strip.height() % count != 0) return std::nullopt;
  const int h = strip.height() / count;
  const QStringList delays = strip.text("Delays").split(',', Qt::SkipEmptyParts);
  AnimationFrames out;
  for (int i = 0; i < count; ++i) {
    out.frames.push_back(strip.copy(0, i * h, strip.width(), h).convertToFormat(QImage::Format_ARGB32_Premultiplied));
    int delay = kDefaultDelay;
    // Frames beyond the end of the list, and entries that are not positive numbers, keep the
    // default delay: "50,x" for three frames gives 50, 100, 100.
    if (i < delays.size()) {
      bool delayOk = false;
      const int d = delays[i].trimmed().toInt(&delayOk);
      if (delayOk && d > 0) delay = d;
    }
    out.delays.push_back(delay);
  }
  return out;
}

QByteArray ReadFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

// Built-in animations live under ":/assets", the board pack's under
// ":/boards" (in lower case) while the pack is registered.
QByteArray DefaultResolver(const QString& name) {
  // The folder varies slowest and the suffix fastest: "GWin" is tried as GWin.png, GWin.gif,
  // gwin.png and gwin.gif in the first folder before the second is looked at. The first path that
  // exists wins.
  static const char* const kFolders[] = {":/assets/", ":/boards/"};
  static const char* const kSuffixes[] = {".png", ".gif"};
  for (const char* folder : kFolders) {
    for (const QString& spelling : {name, name.toLower()}) {
      for (const char* suffix : kSuffixes) {
        const QString path = QString::fromLatin1(folder) + spelling + QString::fromLatin1(suffix);
        if (QFile::exists(path)) return ReadFile(path);
      }
    }
  }
  return {};
}

// One resolver serves every picture. Being a local static, it is built on first use and so does
// not depend on the initialisation order of other files.
ResourceResolver& Resolver() {
  static ResourceResolver resolver = DefaultResolver;
  return resolver;
}

}  // namespace

std::optional<AnimationFrames> DecodeAnimation(const QByteArray& data) {
  if (data.isEmpty()) return std::nullopt;
  QBuffer buffer;
  buffer.setData(data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  // A buffer has no file name to hint at the format, so the reader must judge by the bytes.
  reader.setDecideFormatFromContent(true);
  AnimationFrames out;
  while (true) {
    const QImage image = reader.read();
    if (image.isNull()) break;
    // A picture that says it is a strip is one, or it is damaged.
    if (out.frames.empty() && !image.text("Frames").isEmpty()) return SplitStrip(image);
    // Frames of unequal size are refused, because the control takes its size from the first frame
    // alone.
    if (!out.frames.empty() && image.size() != out.frames.front().size()) return std::nullopt;
    out.frames.push_back(image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    const int delay = reader.nextImageDelay();
    out.delays.push_back(delay > 0 ? delay : kDefaultDelay);
    // A still picture ends after its single read; a movie goes on until the reader has no further
    // frame.
    if (!reader.supportsAnimation() || !reader.canRead()) break;
  }
  if (out.frames.empty()) return std::nullopt;
  return out;
}

void SetResourceResolver(ResourceResolver resolver) {
  // An empty function brings the default back; stored as it is, it would throw when FindResource
  // calls it.
  Resolver() = resolver ? std::move(resolver) : ResourceResolver(DefaultResolver);
}

QByteArray FindResource(const QString& name) { return Resolver()(name); }

AnimatedPicture::AnimatedPicture(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  setAttribute(Qt::WA_NoSystemBackground);
  m_timer.setSingleShot(true);
  connect(&m_timer, &QTimer::timeout, this, &AnimatedPicture::Advance);
}

bool AnimatedPicture::LoadResource(const QString& name) {
  const bool ok = LoadData(FindResource(name));
  // The name is set after LoadData because both SetFrames and Clear wipe it.
  m_name = ok ? name : QString();
  return ok;
}

bool AnimatedPicture::LoadData(const QByteArray& bytes) {
  auto frames = DecodeAnimation(bytes);
  if (!frames) {
    Clear();
    return false;
  }
  SetFrames(std::move(*frames));
  return true;
}

void AnimatedPicture::SetFrames(AnimationFrames frames) {
  m_timer.stop();
  // Pads missing delays, since the timer code indexes the delays by frame number without a check
  // of its own.
  if (frames.delays.size() < frames.frames.size()) frames.delays.resize(frames.frames.size(), kDefaultDelay);
  m_frames = std::move(frames);
  m_frame = 0;
  m_name.clear();
  if (!m_frames.frames.empty()) resize(m_frames.frames.front().size());
  updateGeometry();
  update();
}

void AnimatedPicture::Clear() {
  m_timer.stop();
  m_frames = {};
  m_frame = 0;
  m_name.clear();
  update();
}

void AnimatedPicture::Start() {
  // This also keeps ScheduleNext from indexing an empty list. The current frame stands for its
  // full delay before the first step.
  if (FrameCount() < 2) return;
  ScheduleNext();
}

void AnimatedPicture::Stop() { m_timer.stop(); }

void AnimatedPicture::SetFrame(int index) {
  if (index < 0 || index >= FrameCount()) return;
  ShowFrame(index);
  // Gives the new frame its whole delay. The timer is tested after ShowFrame, so a FrameChanged
  // handler that stops or clears the picture is not overruled.
  if (m_timer.isActive()) ScheduleNext();
}

void AnimatedPicture::SetTransparent(bool on) {
  if (on == m_transparent) return;
  m_transparent = on;
  update();
}

QImage AnimatedPicture::CurrentImage() const {
  if (IsEmpty()) return {};
  return m_frames.frames[static_cast<std::size_t>(m_frame)];
}

QSize AnimatedPicture::sizeHint() const { return IsEmpty() ? QSize(0, 0) : m_frames.frames.front().size(); }

void AnimatedPicture::ScheduleNext() { m_timer.start(m_frames.delays[static_cast<std::size_t>(m_frame)]); }

void AnimatedPicture::ShowFrame(int index) {
  const bool changed = index != m_frame;
  m_frame = index;
  update();
  // The signal comes last, so a handler already sees the new frame through Frame() and may change
  // the picture.
  if (changed) emit FrameChanged(index);
}

// One timer step: the next frame (after the last, the first), then a stop
// when it is the stop frame. A frame handler may stop, clear or reload the
// picture; the step then ends there.
void AnimatedPicture::Advance() {
  if (FrameCount() < 2) return;
  const int next = (m_frame + 1) % FrameCount();
  const auto* framesBefore = m_frames.frames.data();
  // The timer is armed before the frame is reported; armed afterwards, it would undo a Stop() made
  // by a handler.
  m_timer.start(m_frames.delays[static_cast<std::size_t>(next)]);
  ShowFrame(next);
  if (m_frames.frames.data() != framesBefore || m_frame != next) return;
  // Only a timer step tests the stop frame. With 4 frames and stop frame 3, a Start on frame 3
  // runs through 0, 1 and 2 and stops on reaching 3 again.
  if (next == m_stopFrame) m_timer.stop();
}

void AnimatedPicture::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (!m_transparent) p.fillRect(rect(), palette().color(QPalette::Window));
  if (!IsEmpty()) p.drawImage(0, 0, m_frames.frames[static_cast<std::size_t>(m_frame)]);
}

void AnimatedPicture::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) m_pressed = true;
  QWidget::mousePressEvent(event);
}

void AnimatedPicture::mouseReleaseEvent(QMouseEvent* event) {
  // A click needs the left button to go down on the control and come up inside it; dragging out
  // before the release cancels it.
  const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  m_pressed = false;
  if (click) emit Clicked();
  QWidget::mouseReleaseEvent(event);
}

void AnimatedPicture::mouseMoveEvent(QMouseEvent* event) {
  emit PointerMoved(event->position().toPoint());
  QWidget::mouseMoveEvent(event);
}

}  // namespace quarnel::board_view
