// SPDX-License-Identifier: GPL-3.0-or-later
// Stands in for the desktop's browser: records every address of the given
// schemes (local files unless told otherwise) the program asks the desktop
// to open, instead of opening it.
#pragma once

#include <QDesktopServices>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <vector>

namespace quarnel::testing {

class UrlRecorder : public QObject {
  Q_OBJECT

 public:
  explicit UrlRecorder(QStringList schemes = {QStringLiteral("file")}) : m_schemes(std::move(schemes)) {
    for (const QString& scheme : m_schemes) QDesktopServices::setUrlHandler(scheme, this, "Open");
  }
  ~UrlRecorder() override {
    for (const QString& scheme : m_schemes) QDesktopServices::unsetUrlHandler(scheme);
  }

  std::vector<QUrl> urls;

 public slots:
  void Open(const QUrl& url) { urls.push_back(url); }

 private:
  QStringList m_schemes;
};

}  // namespace quarnel::testing
