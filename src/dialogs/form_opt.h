// SPDX-License-Identifier: GPL-3.0-or-later
// TFormOpt, the options dialog: who moves first, the level, the colour
// scheme, sound, voice, rain, the clock display, the board theme, the piece
// set and the language. Every change takes effect at once - in the settings
// it was given and, through OptionsTarget, in the rest of the program; there
// is no Cancel. The window is created once and reused: each opening reads
// the settings into the controls again.
#pragma once

#include <QString>
#include <array>
#include <functional>
#include <optional>

#include "club/club_check.h"
#include "club_wire/club_address.h"
#include "dialogs/options_model.h"
#include "dialogs/program_dialog.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;

namespace quarnel::board_view {
class AnimatedPicture;
class StyledButton;
}  // namespace quarnel::board_view

namespace quarnel::dialogs {

class TFormOpt : public ProgramDialog {
  Q_OBJECT
 public:
  static constexpr int kClientWidth = 573;
  // The club band below the classic options adds its rows to the height.
  static constexpr int kClientHeight = 292 + 62;

  // How the dialog reaches the club in use: which it is (nothing: the club
  // on this computer) and the choice of another, true when it took effect.
  struct ClubChoice {
    std::function<std::optional<club::ClubAddress>()> current;
    std::function<bool(const std::optional<club::ClubAddress>&)> choose;
  };
  void SetClubChoice(ClubChoice choice) { m_clubChoice = std::move(choice); }

  // `settings` belongs to the main window and is changed in place.
  TFormOpt(files::Settings& settings, OptionsTarget& target, QWidget* parent = nullptr);

  // Marks the dialog so that its next showing loads every control from the
  // settings; `context` says what the caller knows now (a game shown, the
  // menu scene up, the speech pack present).
  void MarkForInitialisation(const OptionsContext& context);
  // Marks, centres on the parent and shows the dialog modally.
  void Execute(const OptionsContext& context);

  // Re-labels the dialog in the current language: caption, labels, hints,
  // list items and selections, and the character set of its fonts.
  void ApplyLanguage();
  // Colours the labels, lists, piece-set group and button from the active
  // colour scheme and repaints.
  void ApplyColorScheme();

  // Where the piece previews come from; the program's built-in pictures by
  // default.
  using PictureSource = std::function<QImage(const QString& name)>;
  void SetPictureSource(PictureSource source);

  // What the options say of the master's endgame databases (the words and
  // the hint), asked again twice a second while the dialog is up; none by
  // default, and then the line is hidden.
  struct EndgamesStatus {
    QString text;
    QString hint;
  };
  using EndgamesSource = std::function<EndgamesStatus()>;
  void SetEndgamesSource(EndgamesSource source);

  const OptionsModel& Model() const { return m_model; }
  // The character set last given to the fonts (204 or 238).
  int FontCharsetInUse() const { return m_charset; }

  // --- controls, named as in the window's form ------------------------------
  QLabel* LabelFHod = nullptr;
  QComboBox* ComboBoxFHod = nullptr;
  QLabel* LabelItMax = nullptr;
  QComboBox* ComboBoxItMax = nullptr;
  // Beside the level: the master level's time per move.
  QComboBox* ComboBoxMoveTime = nullptr;
  QCheckBox* CheckBoxDiagonal = nullptr;
  QLabel* LabelTema = nullptr;
  QComboBox* ComboBoxTema = nullptr;
  QLabel* LabelSound = nullptr;
  QCheckBox* CheckBoxSound = nullptr;
  QLabel* LabelVoice = nullptr;
  QCheckBox* CheckBoxVoice = nullptr;
  QLabel* LabelRain = nullptr;
  QCheckBox* CheckBoxRain = nullptr;
  QLabel* LabelShowTime = nullptr;
  QCheckBox* CheckBoxShowTime = nullptr;
  QLabel* LabelBoard = nullptr;
  QComboBox* ComboBoxBoard = nullptr;
  QLabel* LabelCheck = nullptr;
  QGroupBox* RadioGroup1 = nullptr;
  std::array<QRadioButton*, 4> RadioItems{};  // the group's items, piece sets 0..3
  QLabel* Image2 = nullptr;                   // the white-slot man of the set
  QLabel* Image3 = nullptr;                   // the red-slot man of the set
  QLabel* LabelLang = nullptr;
  QComboBox* ComboBoxLang = nullptr;
  board_view::AnimatedPicture* RxGIFAn2 = nullptr;  // the flag of the language
  board_view::AnimatedPicture* RxGIFAn1 = nullptr;  // the options picture, nods on every change
  board_view::StyledButton* CButton1 = nullptr;
  // Below the piece previews: the state of the endgame databases.
  QLabel* LabelEndgames = nullptr;
  // The club in use: the one on this computer, or another by its address,
  // which "Check" asks and takes into use when a club answers there.
  QLabel* LabelClub = nullptr;
  QRadioButton* RadioClubLocal = nullptr;
  QRadioButton* RadioClubOther = nullptr;
  QLineEdit* EditClub = nullptr;
  QPushButton* ButtonCheckClub = nullptr;
  QLabel* LabelClubAnswer = nullptr;

 public slots:
  void ComboBoxFHodChange(int item);
  void ComboBoxItMaxChange(int item);
  void ComboBoxMoveTimeChange(int item);
  void CheckBoxDiagonalClick(bool checked);
  void ComboBoxTemaChange(int item);
  void CheckBoxSoundClick(bool checked);
  void CheckBoxVoiceClick(bool checked);
  void CheckBoxRainClick(bool checked);
  void CheckBoxShowTimeClick(bool checked);
  void ComboBoxBoardChange(int item);
  void RadioGroup1Click(int item);
  void ComboBoxLangChange(int item);
  void RadioClubLocalClick();
  // Reads the typed address, asks its directory and, when a club answers,
  // takes it into use.
  void ButtonCheckClubClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  void CreateControls();
  void FormShow();
  void ApplyFonts();
  void FirstPaint();
  void LoadControls();
  void RefreshEnabled();
  void RefreshPiecePreviews();
  void SetLevelHint();
  void LoadFlag();
  void Nod();
  void RefreshEndgames();

  void LoadClub();

  OptionsModel m_model;
  ClubChoice m_clubChoice;
  club::ClubChecker m_checker;
  PictureSource m_pictures;
  EndgamesSource m_endgames;
  QTimer* m_endgamesTimer = nullptr;
  QButtonGroup* m_pieceButtons = nullptr;
  bool m_initialise = false;
  int m_charset = kEastEuropeCharset;
};

}  // namespace quarnel::dialogs
