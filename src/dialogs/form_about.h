// SPDX-License-Identifier: GPL-3.0-or-later
// The about window: the program's icon, title and logo, a picture, a text
// fader that shows the version, date and credits one line after another,
// and the makers' contact lines. It is created once and shown modally each
// time; the first paint of every showing plays the about sound and starts
// the fader.
#pragma once

#include <QString>
#include <QStringList>

#include "dialogs/program_dialog.h"

class QFrame;
class QLabel;

namespace quarnel::board_view {
class AnimatedPicture;
class SoundBoard;
class StyledButton;
class TextFader;
}  // namespace quarnel::board_view

namespace quarnel::dialogs {

// The fader's lines in the current language: the version, the date, the
// place, the thanks with the credit line, and the author.
QStringList AboutFaderLines();

class TFormAbout : public ProgramDialog {
  Q_OBJECT
 public:
  explicit TFormAbout(QWidget* parent = nullptr);

  // The sounds of the program; without them the window stays silent.
  void SetSoundBoard(board_view::SoundBoard* sounds) { m_sounds = sounds; }
  // The site and mail lines of the contact panel.
  void SetContactLines(const QString& site, const QString& mail);

  QLabel* Image4 = nullptr;  // program icon
  QLabel* Image0 = nullptr;  // title
  QFrame* Panel2 = nullptr;  // line under the title
  QLabel* Image2 = nullptr;  // logo
  QLabel* Image1 = nullptr;  // picture
  board_view::TextFader* TextFader1 = nullptr;
  QFrame* Panel1 = nullptr;  // contact lines
  QLabel* LabelAuthor = nullptr;
  QLabel* LabelSite = nullptr;
  QLabel* LabelMail = nullptr;
  board_view::AnimatedPicture* RxGIFAn1 = nullptr;
  board_view::AnimatedPicture* RxGIFAn2 = nullptr;
  board_view::StyledButton* CButton1 = nullptr;

 public slots:
  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void Prepare();
  void FirstPaint();

  board_view::SoundBoard* m_sounds = nullptr;
  QString m_site;
  QString m_mail;
  bool m_firstPaintDue = false;
};

}  // namespace quarnel::dialogs
