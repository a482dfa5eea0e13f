// SPDX-License-Identifier: GPL-3.0-or-later
// The splash and the menu scene of the main window: the room with its
// animated objects, the link icons, the title picture, the background and
// the rain.
#include <QEvent>
#include <QPainter>

#include "app/asset_names.h"
#include "app/client_area.h"
#include "app/club_session.h"
#include "app/main_window.h"
#include "app/program_state.h"
#include "board_view/asset_store.h"
#include "board_view/color_scheme.h"
#include "board_view/controls/animated_picture.h"
#include "board_view/controls/picture_box.h"
#include "board_view/scene_pictures.h"
#include "board_view/sound_board.h"
#include "board_view/splash.h"
#include "club/account.h"
#include "dialogs/options_model.h"
#include "words/qt_words.h"
#include "words/words.h"

namespace quarnel::app {

namespace bv = board_view;

namespace {

constexpr int kLinkIconSize = 48;
constexpr QPoint kTitlePosition(150, 5);
constexpr QSize kTitleSize(600, 60);

// How an object of the room shows while the menu scene is up.
enum class Showing { Animating, Still, HiddenRunning };

struct MenuObject {
  bv::AnimatedPicture* TForm1::*control;
  const char* name;
  int left;
  int top;
  const char* animation;
  Showing showing;
  int stillFrame;
  void (TForm1::*click)();
};

struct LinkIcon {
  PictureBox* TForm1::*control;
  const char* name;
  int left;
  int top;
  const char* picture;  // empty: the club account's picture, set by the club
};

}  // namespace

// The room's objects and the link icons, by control (the controls are the
// window's own).
struct SceneTables {
  static constexpr MenuObject kMenuObjects[] = {
      {&TForm1::RxGIFAnWindow, "RxGIFAnWindow", 4, 5, "GWindow", Showing::Animating, 0, nullptr},
      {&TForm1::RxGIFAnRose, "RxGIFAnRose", 125, 260, "GRose", Showing::Still, 0, &TForm1::RxGIFAnRoseClick},
      {&TForm1::RxGIFAnKamin, "RxGIFAnKamin", 420, 273, "GKamin", Showing::Animating, 0, nullptr},
      {&TForm1::RxGIFAnLamp, "RxGIFAnLamp", 830, 170, "GLamp", Showing::HiddenRunning, 0, nullptr},
      {&TForm1::RxGIFAnExit, "RxGIFAnExit", 5, 365, "GExit", Showing::Still, 7, &TForm1::RxGIFAnExitClick},
      {&TForm1::RxGIFAnOptions, "RxGIFAnOptions", 75, 467, "GOptions", Showing::Still, 5, &TForm1::RxGIFAnOptionsClick},
      {&TForm1::RxGIFAnPopR, "RxGIFAnPopR", 237, 273, "GPopR", Showing::Still, 0, &TForm1::RxGIFAnPopRClick},
      {&TForm1::RxGIFAnPopB, "RxGIFAnPopB", 590, 269, "GPopB", Showing::Still, 0, &TForm1::RxGIFAnPopBClick},
      {&TForm1::RxGIFAnPCL, "RxGIFAnPCL", 355, 368, "GPCL", Showing::Still, 5, &TForm1::RxGIFAnPCLClick},
      {&TForm1::RxGIFAnPCR, "RxGIFAnPCR", 485, 368, "GPCR", Showing::Still, 5, &TForm1::RxGIFAnPCRClick},
      {&TForm1::RxGIFAnKubok, "RxGIFAnKubok", 420, 365, "GSafeMSm", Showing::Still, 0, &TForm1::RxGIFAnKubokClick},
      {&TForm1::RxGIFAnLarezR, "RxGIFAnLarezR", 700, 465, "GLarezR", Showing::Still, 0, &TForm1::RxGIFAnLarezRClick},
  };

  static constexpr LinkIcon kLinkIcons[] = {
      {&TForm1::ImWT, "ImWT", 837, 5, asset_names::kWorldTopTenIcon},
      {&TForm1::ImChat, "ImChat", 837, 58, asset_names::kChatIcon},
      {&TForm1::ImAndroid, "ImAndroid", 837, 111, asset_names::kAndroidIcon},
      {&TForm1::ImStat, "ImStat", 837, 164, asset_names::kStatisticsIcon},
      {&TForm1::ImTour, "ImTour", 837, 217, asset_names::kTournamentIcon},
      {&TForm1::ImHelp, "ImHelp", 837, 270, asset_names::kHelpIcon},
      {&TForm1::ImAc, "ImAc", 784, 270, ""},
      {&TForm1::ImGP, "ImGP", 731, 270, asset_names::kGooglePlayIcon},
  };

  static QString LinkIconHint(const PictureBox* icon, const TForm1& form) {
    if (icon == form.ImWT) return "World Top Ten";
    if (icon == form.ImChat) return "Nuv Chat";
    if (icon == form.ImAndroid) return Word(words::Entry::Download) + " \"Quarnel.apk\"";
    if (icon == form.ImStat) return Word(words::Entry::Statistics);
    if (icon == form.ImTour) return "World Tournament";
    if (icon == form.ImHelp) return Word(words::Entry::MenuHelp);
    if (icon == form.ImGP) return "\"Quarnel\"" + Word(words::Entry::OnSeparator) + "Google Play";
    // The account icon: its hint follows the account's state.
    switch (form.m_club.Account().State()) {
      case club::AccountState::LoggedOut:
        return Word(words::Entry::NotLoggedIn);
      case club::AccountState::LoggedIn:
        return Word(words::Entry::LoggedIn);
      case club::AccountState::Rated:
        return Word(words::Entry::RatedGameInPlay);
    }
    return {};
  }

  // The account icon's lamp: red logged out, yellow logged in, green while
  // playing for the global rating.
  static const char* AccountLamp(TForm1& form) {
    switch (form.m_club.Account().State()) {
      case club::AccountState::LoggedOut:
        return asset_names::kAccountLamps[0];
      case club::AccountState::LoggedIn:
        return asset_names::kAccountLamps[1];
      case club::AccountState::Rated:
        return asset_names::kAccountLamps[2];
    }
    return asset_names::kAccountLamps[0];
  }

  static const MenuObject* FindMenuObject(const TForm1& form, const QObject* widget) {
    for (const MenuObject& o : SceneTables::kMenuObjects)
      if (form.*o.control == widget) return &o;
    return nullptr;
  }
};

void TForm1::CreateMenuScene() {
  for (const MenuObject& o : SceneTables::kMenuObjects) {
    auto* picture = new bv::AnimatedPicture(m_client);
    picture->setObjectName(o.name);
    picture->move(o.left, o.top);
    picture->hide();
    this->*o.control = picture;
    if (o.click) connect(picture, &bv::AnimatedPicture::Clicked, this, o.click);
    picture->installEventFilter(this);
  }
  for (const LinkIcon& icon : SceneTables::kLinkIcons) {
    auto* box = new PictureBox(m_client);
    box->setObjectName(icon.name);
    box->setGeometry(icon.left, icon.top, kLinkIconSize, kLinkIconSize);
    box->hide();
    this->*icon.control = box;
  }
  connect(ImAndroid, &PictureBox::Clicked, this, &TForm1::ImAndroidClick);
  connect(ImGP, &PictureBox::Clicked, this, &TForm1::ImGPClick);
  connect(ImTour, &PictureBox::Clicked, this, &TForm1::ImTourClick);
  connect(ImHelp, &PictureBox::Clicked, this, &TForm1::ImHelpClick);
  connect(ImChat, &PictureBox::Clicked, this, &TForm1::ImChatClick);
  connect(ImStat, &PictureBox::Clicked, this, &TForm1::ImStatClick);
  connect(ImAc, &PictureBox::Clicked, this, &TForm1::ImAcClick);
  connect(ImWT, &PictureBox::Clicked, this, &TForm1::ImWTClick);
  ImCapt = new PictureBox(m_client);
  ImCapt->setObjectName("ImCapt");
  ImCapt->setGeometry(QRect(kTitlePosition, kTitleSize));
  ImCapt->hide();
}

// The still objects of the room come alive while the pointer is over them
// and settle back on their still frame when it leaves.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (m_scene == Scene::Menu && (event->type() == QEvent::Enter || event->type() == QEvent::Leave)) {
    const MenuObject* o = SceneTables::FindMenuObject(*this, watched);
    if (o && o->showing == Showing::Still) {
      bv::AnimatedPicture* picture = this->*o->control;
      if (event->type() == QEvent::Enter) {
        picture->Start();
      } else {
        picture->Stop();
        picture->SetFrame(o->stillFrame);
      }
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

// --- the splash ---------------------------------------------------------------

void TForm1::DrawSplash(bool first) {
  if (first) {
    bv::SplashTexts texts;
    texts.title = Word(words::Entry::SplashTitle);
    texts.date = Word(words::Entry::ReleaseDate);
    texts.author = Word(words::Entry::AuthorName);
    texts.subtitle = Word(words::Entry::SplashSubtitle);
    texts.charset = dialogs::FontCharset(words::ProgramWords().Language());
    std::array<QImage, 4> sprites;
    for (std::size_t i = 0; i < sprites.size(); ++i) sprites[i] = bv::BuiltinPicture(asset_names::kSplashSprites[i]);
    m_splash = std::make_unique<bv::SplashPainter>(texts, sprites, bv::BuiltinPicture(asset_names::kLogo));
    m_splash->DrawFirst();
  } else {
    if (!m_splash) return;
    m_splash->Step();
  }
  m_client->SetPicture(m_splash->Picture());
}

void TForm1::EndSplash() {
  if (m_scene != Scene::Splash || !m_started || m_startupFailed || m_closing) return;
  Timer2->stop();
  m_splash.reset();
  m_scene = Scene::Menu;
  ShowMenuScene(true);
}

// --- the menu scene -------------------------------------------------------------

void TForm1::LoadMenuAnimations() {
  for (const MenuObject& o : SceneTables::kMenuObjects) {
    bv::AnimatedPicture* picture = this->*o.control;
    picture->LoadResource(o.animation);
    picture->move(o.left, o.top);
  }
}

void TForm1::LoadBackground() {
  const int scheme = m_state.Settings().colourTheme == 1 ? 1 : 0;
  m_menuBackground = bv::BuiltinPicture(asset_names::kMenuBackground[static_cast<std::size_t>(scheme)], "jpg");
  if (m_menuBackground.isNull()) {
    m_menuBackground = QImage(kClientWidth, kClientHeight, QImage::Format_RGB32);
    m_menuBackground.fill(Qt::black);
  }
  if (m_scene == Scene::Menu) m_client->SetPicture(m_menuBackground);
}

void TForm1::ShowMenuScene(bool visible) {
  if (visible) SetMenuState(Scene::Menu);
  HideGameScreen();
  m_client->SetPicture(m_menuBackground);
  for (const MenuObject& o : SceneTables::kMenuObjects) {
    bv::AnimatedPicture* picture = this->*o.control;
    switch (o.showing) {
      case Showing::Animating:
        picture->setVisible(visible);
        if (visible) picture->Start();
        break;
      case Showing::Still:
        picture->Stop();
        picture->SetFrame(o.stillFrame);
        picture->setVisible(visible);
        break;
      case Showing::HiddenRunning:
        picture->hide();
        picture->Start();
        break;
    }
    if (!visible) picture->Stop();
  }
  ShowTitlePicture();
  ShowLinkIcons(visible);
  if (visible && m_state.Settings().rain) SetRain(true);
}

QImage TForm1::BackgroundPart(const QRect& area) const { return m_menuBackground.copy(area); }

void TForm1::ShowLinkIcons(bool visible) {
  for (const LinkIcon& icon : SceneTables::kLinkIcons) {
    PictureBox* box = this->*icon.control;
    box->setGeometry(icon.left, icon.top, kLinkIconSize, kLinkIconSize);
    box->setToolTip(SceneTables::LinkIconHint(box, *this));
    const char* name = box == ImAc ? SceneTables::AccountLamp(*this) : icon.picture;
    const QImage picture = *name ? bv::BuiltinPicture(name) : QImage();
    QImage composed = BackgroundPart(box->geometry()).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&composed);
    p.drawImage(0, 0, picture);
    p.end();
    box->SetPicture(composed);
    box->setVisible(visible && !picture.isNull());
  }
  ShowClubLine(visible);
}

void TForm1::ShowTitlePicture() {
  const int scheme = bv::ActiveColorSchemeIndex();
  const bool menu = m_scene != Scene::Game;
  const char variant = scheme == 1 && menu ? 'Y' : 'G';
  const std::size_t language = words::ProgramWords().Language();
  QImage title = bv::BuiltinPicture(
      QString("%1%2%3").arg(asset_names::kTitlePrefix).arg(asset_names::kTitleLanguage[language]).arg(QChar(variant)));
  if (!menu) bv::RecolorPicture(title, scheme == 0 ? bv::Recolor::GreenToBlue : bv::Recolor::SwapRedGreen);

  QImage canvas(kTitleSize, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&canvas);
  if (menu) {
    p.drawImage(-kTitlePosition.x(), -kTitlePosition.y(), m_menuBackground);
  } else {
    const bv::ColorScheme& colours = bv::ActiveColorScheme();
    bv::GradientFill(p, colours.mainTop, colours.mainBottom, 0, kClientHeight);
  }
  p.drawImage(0, 0, title);
  p.end();
  ImCapt->setGeometry(QRect(kTitlePosition, kTitleSize));
  ImCapt->SetPicture(canvas);
  ImCapt->show();
}

void TForm1::SetRain(bool on) { m_sounds->SetRain(on); }

}  // namespace quarnel::app
