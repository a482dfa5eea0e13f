// SPDX-License-Identifier: GPL-3.0-or-later
// The dedication window: a picture with five small animated figures and the
// dedication text below them. It is made for each showing and closed with
// its "Ok" button, Esc or its close box.
#pragma once

#include <QImage>
#include <array>

#include "dialogs/program_dialog.h"

class QLabel;
class QPushButton;

namespace quarnel::board_view {
class AnimatedPicture;
}

namespace quarnel::dialogs {

// The dedication's font height: German texts are longer.
int DedicationFontHeight(int language);

class TFormPapa : public ProgramDialog {
  Q_OBJECT
 public:
  explicit TFormPapa(QWidget* parent = nullptr);

  QLabel* Label1 = nullptr;
  QPushButton* Button1 = nullptr;
  board_view::AnimatedPicture* RxGIFAn1 = nullptr;
  board_view::AnimatedPicture* RxGIFAn2 = nullptr;
  board_view::AnimatedPicture* RxGIFAn3 = nullptr;
  board_view::AnimatedPicture* RxGIFAn4 = nullptr;
  board_view::AnimatedPicture* RxGIFAn5 = nullptr;

  std::array<board_view::AnimatedPicture*, 5> Figures() const {
    return {RxGIFAn1, RxGIFAn2, RxGIFAn3, RxGIFAn4, RxGIFAn5};
  }

 public slots:
  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage m_background;
};

// Makes the dedication window, shows it modally over `parent` and destroys it.
void ShowDedication(QWidget* parent);

}  // namespace quarnel::dialogs
