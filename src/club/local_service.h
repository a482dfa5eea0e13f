// SPDX-License-Identifier: GPL-3.0-or-later
// The local club that is always there, the player's own. While the
// program's club addresses are the built-in ones on this computer and
// nothing answers there, the program starts the club service installed
// beside it, detached, with its database in one per-user place that does
// not move with the data folder. Every copy of the player's program uses
// the one service; a lock file lets only one copy start it, and the service
// ends by itself after some minutes without requests, so nobody has to stop
// it. Before anything is sent to the local address, the service there must
// prove it holds the secret in the user's runtime folder; a server that
// cannot (another user's service, any other web server) is left alone and
// the player's club starts on another port. A real club's address stays a
// setting: requests to any other address never start anything.
#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <memory>
#include <optional>

namespace quarnel::club {

struct LocalServiceSetup {
  QUrl base;         // the built-in local address: scheme, host and port
  QString program;   // the service's executable
  QString database;  // its SQLite file
  QString lockFile;  // shared by every copy of the program of this user
  int idleExitSeconds = 10 * 60;
  // The secret the service proves it holds (empty: no proof is asked, as
  // for a service a test runs itself) and where the port the club moved to
  // is remembered for the user's other copies (empty: not remembered).
  QString secretFile;
  QString portFile;
  // A database an older copy kept in a data folder: moved to `database`
  // once, before the service first starts (empty: none).
  QString legacyDatabase;
};

// The setup of the installed program: the built-in address (on `port`
// instead of the built-in port when one is given), the service beside
// `executableFolder`, the database in `dataFolder` and the lock in the
// user's runtime folder.
// The per-user place of the database is `clubFolder` (by default the
// program's application data folder's "club" folder, whatever --data says).
LocalServiceSetup InstalledLocalService(const QString& executableFolder, const QString& dataFolder, int port = -1,
                                        const QString& clubFolder = {});

// Moves `from` (with its -wal and -shm files) to `to` when `to` does not
// exist: a rename on one file system, else a copy checked byte for byte
// before the old file goes. False with the old file left where it was when
// anything fails.
bool MoveDatabaseOnce(const QString& from, const QString& to);

class LocalService : public QObject {
  Q_OBJECT
 public:
  explicit LocalService(LocalServiceSetup setup, QObject* parent = nullptr);
  ~LocalService() override;

  const LocalServiceSetup& Setup() const { return m_setup; }
  // Whether `url` goes to the built-in local service.
  bool Serves(const QUrl& url) const;
  // Nothing answered at the local address: starts the service unless a
  // copy of the program (this one included) started it a moment ago. True
  // when the service is on its way, so a request is worth sending again.
  bool Start();
  // The process this copy started last (0: none).
  qint64 StartedProcess() const { return m_pid; }

  // Whether a request to the local address must wait for the service's
  // proof first, and the secret it is proved with.
  bool NeedsProof() const { return !m_setup.secretFile.isEmpty() && !m_proven; }
  std::optional<QByteArray> Secret();
  void SetProven(bool proven) { m_proven = proven; }
  // Something that is not the player's club holds the local address: the
  // club goes to a free port (remembered for the user's other copies). The
  // old and the new base; false when it has moved too often already.
  bool MoveAside();
  int Moves() const { return m_moves; }

 signals:
  // The local address was held by a server that is not the player's club.
  void MovedAside(const QUrl& from, const QUrl& to);

 private:
  LocalServiceSetup m_setup;
  std::unique_ptr<QLockFile> m_lock;
  QTimer m_release;
  qint64 m_pid = 0;
  bool m_proven = false;
  int m_moves = 0;
  std::optional<QByteArray> m_secret;
};

}  // namespace quarnel::club
