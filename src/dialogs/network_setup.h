// SPDX-License-Identifier: GPL-3.0-or-later
// What the welcome dialog needs from the network to set up a game between
// two copies of the program: listen as the server or connect as the client,
// stop again, and hear back when the other copy has answered the handshake
// or when connecting failed. The program's peer connection implements it;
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
  // Gives up listening or connecting (Cancel, or the dialog closed).
  virtual void Stop() = 0;

  // Called once the handshake is done, with the other player's name.
  std::function<void(const QString& opponentName)> handshakeDone;
  // Called when a client cannot connect (refused, unreachable, dropped
  // before the handshake).
  std::function<void()> connectFailed;
};

}  // namespace quarnel::dialogs
