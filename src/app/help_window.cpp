// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/help_window.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace quarnel::app {

HelpWindow::HelpWindow(QWidget* parent) : QDialog(parent) {
  setObjectName("HelpWindow");
  // Not modal, so the game can be used while help is open.
  setModal(false);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  m_browser = new QTextBrowser(this);
  m_browser->setObjectName("HelpBrowser");
  // Every link passes through Follow: the browser opens nothing by itself.
  m_browser->setOpenLinks(false);
  m_browser->setOpenExternalLinks(false);
  connect(m_browser, &QTextBrowser::anchorClicked, this, &HelpWindow::Follow);
  // Runs for every new page, whether from ShowPage or Follow. A page without a title leaves the
  // window's title as it was.
  connect(m_browser, &QTextBrowser::sourceChanged, this, [this] {
    const QString title = m_browser->documentTitle();
    if (!title.isEmpty()) setWindowTitle(title);
  });
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_browser);
  resize(820, 640);
}

void HelpWindow::ShowPage(const QString& page) {
  const QFileInfo file(page);
  // Follow compares against this folder, so each page opened here also sets where links may lead.
  m_folder = file.absolutePath();
  m_browser->setSearchPaths({m_folder});
  m_browser->setSource(QUrl::fromLocalFile(file.absoluteFilePath()), QTextDocument::HtmlResource);
  show();
  // show does nothing for a window already open behind others, so it is raised and activated as
  // well.
  raise();
  activateWindow();
}

QUrl HelpWindow::Page() const { return m_browser->source(); }

void HelpWindow::Follow(const QUrl& link) {
  // QUrl keeps schemes in lower case, so a plain comparison is enough.
  if (link.scheme() == QLatin1String("http") || link.scheme() == QLatin1String("https")) {
    QDesktopServices::openUrl(link);
    return;
  }
  if (link.scheme() == QLatin1String("mailto")) {
    QDesktopServices::openUrl(link);
    return;
  }
  // Another page of the help folder (or a place on this page).
  const QUrl target = m_browser->source().resolved(link);
  if (!target.isLocalFile()) return;
  const QFileInfo file(target.toLocalFile());
  // The folder must match exactly, so pages in subfolders are ignored too. The path carries no
  // fragment, so a link to a place on a page passes these tests.
  if (file.absolutePath() != m_folder || !file.isFile() || file.suffix() != QLatin1String("html")) return;
  m_browser->setSource(target, QTextDocument::HtmlResource);
}

}  // namespace quarnel::app
