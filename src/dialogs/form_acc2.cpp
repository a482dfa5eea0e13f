// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/form_acc2.h"

#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <optional>

#include "board_view/asset_store.h"
#include "board_view/color_scheme.h"
#include "board_view/controls/styled_button.h"
#include "board_view/fonts.h"
#include "dialogs/form_acc1.h"
#include "words/qt_words.h"
#include "words/words.h"

namespace quarnel::dialogs {

namespace {

constexpr int kClientWidth = 720;
constexpr int kClientHeight = 560;
constexpr int kRowTop = 10;
constexpr int kRowStep = 32;
constexpr int kPhotoLeft = 500;
// A photo of 200 x 250 pixels is a few dozen kilobytes; a much larger file
// is not one and is not read whole.
constexpr qint64 kLongestPhotoFile = 4 * 1024 * 1024;

TFAcc2::PhotoChooser& Chooser() {
  static TFAcc2::PhotoChooser chooser;
  return chooser;
}

QString ChoosePicture(QWidget* parent) {
  if (Chooser()) return Chooser()(parent);
  return QFileDialog::getOpenFileName(parent, QString(), QString(), QStringLiteral("JPEG (*.jpg *.jpeg)"));
}

// The bytes of a picture file, or nothing when it cannot be read or is far
// too large to be a photo.
std::optional<QByteArray> ReadPictureFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || file.size() > kLongestPhotoFile) return std::nullopt;
  QByteArray bytes = file.read(kLongestPhotoFile + 1);
  if (bytes.size() > kLongestPhotoFile) return std::nullopt;
  return bytes;
}

}  // namespace

void TFAcc2::SetPhotoChooser(PhotoChooser chooser) { Chooser() = std::move(chooser); }

TFAcc2::TFAcc2(club::Account& account, QWidget* parent) : ProgramDialog(parent), m_account(account) {
  setObjectName("TFAcc2");
  SetClientSize(kClientWidth, kClientHeight);
  setWindowTitle(Word(words::Entry::AboutMe));
  for (std::size_t i = 0; i < club::kInfoFields; ++i) {
    const club::InfoField& field = club::kInfoFieldTable[i];
    const int top = kRowTop + kRowStep * static_cast<int>(i);
    Pictures[i] = new QLabel(this);
    Pictures[i]->setGeometry(12, top + 1, 24, 24);
    Pictures[i]->setPixmap(QPixmap::fromImage(board_view::BuiltinPicture(QStringLiteral("Info") + field.name)));
    Edits[i] = new QLineEdit(this);
    Edits[i]->setObjectName(field.name);
    Edits[i]->setGeometry(44, top, 430, 26);
    Edits[i]->setMaxLength(field.maxLength);
    Edits[i]->setPlaceholderText(Word(field.hint));
    Edits[i]->setToolTip(Word(field.hint));
    Pictures[i]->setToolTip(Word(field.hint));
    connect(Edits[i], &QLineEdit::textChanged, this, [this] {
      if (m_filling) return;
      m_infoChanged = true;
      ShowWaiting();
    });
  }
  LabelNote = new QLabel(Word(words::Entry::VisibleToMembers), this);
  LabelNote->setGeometry(12, kRowTop + kRowStep * static_cast<int>(club::kInfoFields) + 2, kClientWidth - 24, 26);

  Image1 = new QLabel(this);
  Image1->setObjectName("Image1");
  Image1->setGeometry(kPhotoLeft - 1, kRowTop - 1, club::kPhotoWidth + 2, club::kPhotoHeight + 2);
  Image1->setFrameStyle(QFrame::Box | QFrame::Plain);
  Image1->setAlignment(Qt::AlignCenter);
  Image1->setCursor(Qt::PointingHandCursor);
  Image1->installEventFilter(this);

  const int buttonTop = kClientHeight - 52;
  ButtonOkI = new board_view::StyledButton(Word(words::Entry::UpdateInfo), this);
  ButtonOkI->setGeometry(12, buttonTop, 230, 40);
  ButtonOKF = new board_view::StyledButton(Word(words::Entry::RefreshPhoto), this);
  ButtonOKF->setGeometry(kPhotoLeft - 15, kRowTop + club::kPhotoHeight + 12, 230, 40);
  ButtonCancel = new board_view::StyledButton(Word(words::Entry::Close), this);
  ButtonCancel->setGeometry(kClientWidth - 172, buttonTop, 160, 40);
  const QFont font = board_view::FontByHeight(board_view::FontFace::Comic, 18);
  const QFont hot = board_view::FontByHeight(board_view::FontFace::Comic, 19);
  for (auto* button : {ButtonOkI, ButtonOKF, ButtonCancel}) {
    button->SetFonts(font, hot);
    button->ApplyScheme(board_view::ActiveColorScheme());
  }
  connect(ButtonOkI, &board_view::StyledButton::Activated, this, &TFAcc2::UpdateInfo);
  connect(ButtonOKF, &board_view::StyledButton::Activated, this, &TFAcc2::RefreshPhoto);
  connect(ButtonCancel, &board_view::StyledButton::Activated, this, &QDialog::accept);
  connect(&m_account, &club::Account::Changed, this, &TFAcc2::ShowWaiting);
  Fill();
}

// While the account's requests are under way the boxes and the sending
// buttons wait; "Close" always works (an answer then only updates the
// account).
void TFAcc2::ShowWaiting() {
  const bool waiting = m_account.Busy();
  for (QLineEdit* e : Edits) e->setReadOnly(waiting);
  ButtonOkI->setEnabled(!waiting && m_infoChanged);
  ButtonOKF->setEnabled(!waiting && !m_chosen.isEmpty());
  if (waiting) {
    setCursor(Qt::BusyCursor);
  } else {
    unsetCursor();
  }
}

void TFAcc2::Fill() {
  m_filling = true;
  const club::TNuvUser& u = m_account.User();
  for (std::size_t i = 0; i < club::kInfoFields; ++i) {
    Edits[i]->setText(QString::fromStdString(u.Info.*club::kInfoFieldTable[i].text));
  }
  Image1->setPixmap(PhotoOrSilhouette(m_account.OwnPhoto(), u.Sex));
  m_infoChanged = false;
  m_chosen.clear();
  m_filling = false;
  ShowWaiting();
}

void TFAcc2::Open() {
  CentreOn();
  exec();
}

club::TInfo14 TFAcc2::Typed() const {
  club::TInfo14 info;
  for (std::size_t i = 0; i < club::kInfoFields; ++i) {
    info.*club::kInfoFieldTable[i].text = Edits[i]->text().toStdString();
  }
  return info;
}

void TFAcc2::UpdateInfo() {
  if (m_account.Busy()) return;
  m_account.SaveInfo(Typed(), [window = QPointer<TFAcc2>(this)](bool saved) {
    if (!window || !saved) return;
    // What the service keeps now ("$" and "~" made blanks).
    window->m_filling = true;
    const club::TInfo14& kept = window->m_account.User().Info;
    for (std::size_t i = 0; i < club::kInfoFields; ++i) {
      window->Edits[i]->setText(QString::fromStdString(kept.*club::kInfoFieldTable[i].text));
    }
    window->m_filling = false;
    window->m_infoChanged = false;
    window->ShowWaiting();
  });
  ShowWaiting();
}

bool TFAcc2::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Image1 && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    ChoosePhoto();
    return true;
  }
  return ProgramDialog::eventFilter(watched, event);
}

void TFAcc2::ChoosePhoto() {
  const QString path = ChoosePicture(this);
  if (path.isEmpty()) return;
  const auto bytes = ReadPictureFile(path);
  if (!bytes || !club::IsPhoto(*bytes)) {
    m_account.Tell(club::account_words::kPhotoSize);
    return;
  }
  m_chosen = path;
  Image1->setPixmap(PhotoOrSilhouette(*bytes, m_account.User().Sex));
  ShowWaiting();
}

void TFAcc2::RefreshPhoto() {
  if (m_chosen.isEmpty() || m_account.Busy()) return;
  // The file is read again: it may have changed since it was chosen.
  const auto bytes = ReadPictureFile(m_chosen);
  if (!bytes) {
    m_account.Tell(club::account_words::kPhotoFailed);
    return;
  }
  m_account.UploadPhoto(*bytes, [window = QPointer<TFAcc2>(this)](bool sent) {
    if (!window || !sent) return;  // a failure was told
    window->Image1->setPixmap(PhotoOrSilhouette(window->m_account.OwnPhoto(), window->m_account.User().Sex));
    window->m_chosen.clear();
    window->ShowWaiting();
  });
  ShowWaiting();
}

}  // namespace quarnel::dialogs
