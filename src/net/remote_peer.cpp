// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/remote_peer.h"

namespace quarnel::net {

// Translates in both directions between the game and a PeerConnection. The Local calls turn the
// player's actions into messages for Send, while Received and the constructor's handlers turn
// events from the connection into calls on the Listener. Without a listener, incoming events are
// dropped, not kept for later.
RemotePeer::RemotePeer(PeerConnection& connection, QObject* parent) : QObject(parent), m_connection(connection) {
  connect(&connection, &PeerConnection::EventReceived, this, &RemotePeer::Received);
  connect(&connection, &PeerConnection::Disconnected, this, [this] {
    if (!Listener()) return;
    // Tells a peer that closed its side from a connection that was lost, as the connection reports
    // it.
    Listener()->OpponentGone(m_connection.PeerClosedItsEnd() ? game::GoneReason::PeerClosed
                                                             : game::GoneReason::Disconnected);
  });
  connect(&connection, &PeerConnection::InvalidMessage, this, [this] {
    if (Listener()) Listener()->OpponentGone(game::GoneReason::InvalidMessage);
  });
  connect(&connection, &PeerConnection::DataArrived, this, [this] {
    if (Listener()) Listener()->OpponentAlive();
  });
}

// The turn-over flag is unused: the message is built from the leg alone.
void RemotePeer::LocalLeg(const rules::Move& leg, bool) { m_connection.Send(LegMessage(leg)); }
void RemotePeer::LocalTime(double total) { m_connection.Send(TimeMessage(total)); }
void RemotePeer::LocalSurrendered() { m_connection.Send(std::string(kSurrenderMessage)); }
void RemotePeer::LocalTimeUp() { m_connection.Send(std::string(kTimeOutMessage)); }
void RemotePeer::LocalOffersDraw() { m_connection.Send(std::string(kDrawOfferMessage)); }
void RemotePeer::LocalAnswersDraw(bool accepted) {
  m_connection.Send(std::string(accepted ? kDrawAcceptedMessage : kDrawRefusedMessage));
}
void RemotePeer::LocalChat(const std::string& line) { m_connection.Send(ChatMessage(line)); }
void RemotePeer::LocalEndsWithoutResult() {
  // The cut is sent only while the peer still shows signs of life; the other Local calls send
  // without asking.
  if (m_connection.PeerSignsLife()) m_connection.Send(std::string(kCutMessage));
}
// The connection closes here and not in Stop, which keeps it up for the chat.
void RemotePeer::PlayerLeft() { m_connection.Close(); }

void RemotePeer::Received(const PeerEvent& event) {
  game::OpponentListener* l = Listener();
  if (!l) return;
  switch (event.kind) {
    case PeerEventKind::Leg:
      l->OpponentLeg(event.leg);
      break;
    case PeerEventKind::Time:
      // Passes on the event's time as TimeDayFraction gives it, not as a raw field.
      l->OpponentTime(event.TimeDayFraction());
      break;
    case PeerEventKind::Surrender:
      l->OpponentSurrendered();
      break;
    case PeerEventKind::TimeOut:
      l->OpponentTimeUp();
      break;
    case PeerEventKind::DrawOffer:
      l->OpponentOffersDraw();
      break;
    case PeerEventKind::DrawAccepted:
      l->OpponentAnswersDraw(true);
      break;
    case PeerEventKind::DrawRefused:
      l->OpponentAnswersDraw(false);
      break;
    case PeerEventKind::Chat:
      // The text goes through ShownChatLine before the listener gets it.
      l->OpponentChat(ShownChatLine(event.text));
      break;
    case PeerEventKind::Cut:
      // The peer's cut reaches the game as a departure with reason NoResult, not as a surrender.
      l->OpponentGone(game::GoneReason::NoResult);
      break;
    default:
      break;  // the handshake and its failures are the connection's
  }
}

}  // namespace quarnel::net
