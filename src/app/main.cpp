// Quarnel, English draughts: the desktop program.
#include <QApplication>

#include "app/game_session.h"
#include "app/main_window.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Quarnel");
  quarnel::app::TForm1 form(QCoreApplication::applicationDirPath());
  // The game plays in the window for as long as the window lives.
  quarnel::app::GameSession session(form);
  form.SetGame(&session);
  // A missing or damaged history log ends the program after the message.
  QObject::connect(&form, &quarnel::app::TForm1::startupFailed, &app, [] { QCoreApplication::exit(1); },
                   Qt::QueuedConnection);
  form.show();
  return QApplication::exec();
}
