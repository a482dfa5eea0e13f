// SPDX-License-Identifier: GPL-3.0-or-later
// What the welcome dialog needs from the network to set up a game between
// two copies of the program: listen as the server (and wait at the club's
// relay for a guest with the game code it gives), connect as the client to
// an address or by a game code, stop again, and hear back when the other
// copy has answered the handshake or when connecting failed; and the
// address the outside sees this machine at. The program's peer connection implements it;
// tests give the dialog a fake.
#pragma once

#include <QString>
#include <functional>

namespace quarnel::dialogs {

// How an attempt to listen went.
enum class ListenResult { Listening, PortInUse, Refused };

class NetworkSetup {
 public:
  virtual ~NetworkSetup() = default;

  // Starts listening on `port` for one client; the own name goes into the
  // handshake. PortInUse when another program has the port, Refused when it
  // cannot be had for another reason.
  virtual ListenResult Listen(quint16 port, const QString& ownName) = 0;
  // Starts connecting to a server.
  virtual void Connect(const QString& address, quint16 port, const QString& ownName) = 0;
  // Starts connecting through the club's relay with the game code the
  // server's player was given.
  virtual void ConnectByCode(const QString& code, const QString& ownName) = 0;
  // Asks for the address the outside sees this machine at; `done` gets it
  // (the empty text when it cannot be had) and the hint naming who told.
  virtual void AskOutsideAddress(std::function<void(const QString& address, const QString& hint)> done) {
    done(QString(), QString());
  }
  // The invite link to the game with `code` at the club in use, for the
  // server's player to send; empty when there is no club to name.
  virtual QString InviteLink(const QString& code) const {
    (void)code;
    return QString();
  }
  // Gives up listening or connecting (Cancel, or the dialog closed).
  virtual void Stop() = 0;

  // Called once the handshake is done, with the other player's name.
  std::function<void(const QString& opponentName)> handshakeDone;
  // Called when a client cannot connect (refused, unreachable, dropped
  // before the handshake).
  std::function<void()> connectFailed;
  // Called when the club's relay gave the listening server its game code,
  // and with the empty text when that code is no longer good.
  std::function<void(const QString& code)> codeGiven;
};

}  // namespace quarnel::dialogs
