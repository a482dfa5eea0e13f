// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/endgames_status.h"

#include <QDir>

#include "words/entries.h"
#include "words/qt_words.h"

namespace quarnel::app {

// Turns the builder's state into the two texts of the options dialog: a hint with piece count and
// folder, filled in for every state, and a status line picked by state, where shared databases can
// count as well as the builder's own.
dialogs::TFormOpt::EndgamesStatus EndgamesStatus(const engine::egdb::Builder& builder) {
  using State = engine::egdb::Builder::State;
  dialogs::TFormOpt::EndgamesStatus status;
  // May be empty, so each use below tests it first.
  const auto shared = engine::egdb::Shared();
  const QString folder = QDir::toNativeSeparators(QString::fromStdString(builder.Path()));
  status.hint = Word(words::Entry::EndgamesHint).arg(builder.Pieces()).arg(folder);
  switch (builder.CurrentState()) {
    // With a builder for 6 pieces, shared databases up to 6 read as ready; up to 5, or none, as
    // later.
    case State::Idle:
      // Databases found with the program may already know as much.
      status.text = shared && shared->MaxPieces() >= builder.Pieces()
                        ? Word(words::Entry::EndgamesReady).arg(shared->MaxPieces())
                        : Word(words::Entry::EndgamesLater);
      break;
    case State::Working:
      status.text = Word(words::Entry::EndgamesBuilding).arg(builder.Progress());
      break;
    case State::Ready:
      status.text = Word(words::Entry::EndgamesReady).arg(shared ? shared->MaxPieces() : builder.Pieces());
      break;
    case State::Failed:
      status.text = Word(words::Entry::EndgamesNotKept);
      // The reason goes below the hint, on its own line.
      status.hint += QStringLiteral("\n") + QString::fromStdString(builder.Error());
      break;
  }
  return status;
}

}  // namespace quarnel::app
