// SPDX-License-Identifier: GPL-3.0-or-later
// The help pages in a window of the program's own, so help opens on any
// desktop, with or without a browser. Links between the pages (and to the
// pictures beside them) stay in the window; an address outside the help
// folder (a web page) goes to the desktop, and anything else is ignored.
#pragma once

#include <QDialog>
#include <QUrl>

class QTextBrowser;

namespace quarnel::app {

class HelpWindow : public QDialog {
  Q_OBJECT
 public:
  explicit HelpWindow(QWidget* parent = nullptr);

  // Shows `page` (a help page's file) and brings the window up, without
  // waiting for it to close.
  void ShowPage(const QString& page);
  // The page shown (a local file address).
  QUrl Page() const;
  QTextBrowser* Browser() const { return m_browser; }

 private:
  void Follow(const QUrl& link);

  QTextBrowser* m_browser = nullptr;
  QString m_folder;  // the help folder: only its pages open here
};

}  // namespace quarnel::app
