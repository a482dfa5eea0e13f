// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/invite_links.h"

#include "app/club_session.h"
#include "words/entries.h"

namespace quarnel::app {

std::optional<club::InviteLink> InviteLinkAt(const QUrl& club, const QString& code) {
  const std::optional<club::ClubAddress> at = ClubAt(club);
  if (!at) return std::nullopt;
  club::InviteLink link;
  link.secure = at->secure;
  link.host = at->host;
  // The scheme's usual port is left out: HTTPS on 443 gives a link without a port, HTTPS on 8443
  // keeps it. LinkClub puts the missing one back.
  if (at->port != (at->secure ? 443 : 80)) link.port = at->port;
  link.code = code.toStdString();
  // Only what reads back as a link is offered.
  return club::ReadInviteLink(club::InviteLinkText(link)).link;
}

club::ClubAddress LinkClub(const club::InviteLink& link) {
  club::ClubAddress address;
  address.secure = link.secure;
  address.host = link.host;
  address.port = link.port.value_or(link.secure ? 443 : 80);
  return address;
}

std::optional<club::ClubAddress> ClubAt(const QUrl& service) {
  if (!service.isValid() || service.host().isEmpty()) return std::nullopt;
  if (service.scheme() != QStringLiteral("http") && service.scheme() != QStringLiteral("https")) return std::nullopt;
  // Built anew from scheme, host and port, so a path, query or user name in the service address
  // does not reach the reader.
  QUrl base;
  base.setScheme(service.scheme());
  base.setHost(service.host());
  // Without a port in the address this passes -1, which QUrl takes as none.
  base.setPort(service.port());
  return club::ReadClubAddress(base.toString().toStdString()).address;
}

bool UseClubOfLink(ClubSession& session, const club::ClubAddress& address) { return session.ChooseClub(address); }

int InviteFaultEntry(club::InviteFault fault) {
  using words::Entry;
  switch (fault) {
    // None is no refusal, but it needs an answer and shares the general words.
    case club::InviteFault::None:
    case club::InviteFault::Empty:
    case club::InviteFault::Scheme:
      return Entry::LinkNotAnInvite;
    case club::InviteFault::TooLong:
      return Entry::LinkTooLong;
    case club::InviteFault::Host:
      return Entry::LinkBadClub;
    case club::InviteFault::Port:
      return Entry::LinkBadPort;
    case club::InviteFault::Path:
      return Entry::LinkBadPath;
    case club::InviteFault::Extra:
      return Entry::LinkExtra;
    case club::InviteFault::Encoding:
      return Entry::LinkDamaged;
    case club::InviteFault::Code:
      return Entry::LinkBadCode;
    case club::InviteFault::Nick:
      return Entry::LinkBadNick;
  }
  // Reached only by a value outside the enum; a new fault needs its own case above.
  return Entry::LinkNotAnInvite;
}

}  // namespace quarnel::app
