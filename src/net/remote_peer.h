// SPDX-License-Identifier: GPL-3.0-or-later
// A person at another copy of the program as the game's opponent: what the
// local player does goes out over the connection as the peer protocol's
// messages, and what arrives comes back to the game controller, which
// checks it before it touches the board.
#pragma once

#include <QObject>

#include "game/opponent.h"
#include "net/peer_connection.h"

namespace quarnel::net {

class RemotePeer : public QObject, public game::Opponent {
  Q_OBJECT

 public:
  // The connection must outlive this object.
  explicit RemotePeer(PeerConnection& connection, QObject* parent = nullptr);

  // A person at the other end of a connection, playing the same game there.
  bool SharesTheGame() const override { return true; }
  bool LegsComeUnasked() const override { return true; }
  bool SpeaksForItself() const override { return true; }
  bool KeepsOwnClock() const override { return true; }
  // Nothing of the other player's runs here: the player may always go.
  bool PlayerMayLeaveAnyTime() const override { return true; }
  bool LeavingEndsConnection() const override { return true; }
  bool MayFallSilent() const override { return true; }
  bool CanHear() const override { return m_connection.Connected(); }
  void LocalLeg(const rules::Move& leg, bool turnOver) override;
  void LocalTime(double total) override;
  void LocalSurrendered() override;
  void LocalTimeUp() override;
  void LocalOffersDraw() override;
  void LocalAnswersDraw(bool accepted) override;
  void LocalChat(const std::string& line) override;
  void LocalEndsWithoutResult() override;
  // The game is over: the connection stays up for the chat until the
  // player leaves.
  void Stop() override {}
  void PlayerLeft() override;

 private:
  void Received(const PeerEvent& event);

  PeerConnection& m_connection;
};

}  // namespace quarnel::net
