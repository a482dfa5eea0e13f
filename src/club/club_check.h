// SPDX-License-Identifier: GPL-3.0-or-later
// "Check" in the options: asks a club's directory whether a club answers at
// the address the player typed, and what it calls itself. Event-driven: the
// answer comes through a callback, nothing waits on a socket.
#pragma once

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "club_wire/club_address.h"

namespace quarnel::club {

struct ClubCheckResult {
  enum class Outcome {
    Club,          // a club answered its directory
    NameNotFound,  // the name does not resolve
    Refused,       // nothing listens there
    NoAnswer,      // no answer in time, or the connection broke
    Untrusted,     // the certificate is not trusted; `detail` says why
    NotAClub,      // something answered, but not as a club does
  };
  Outcome outcome = Outcome::NoAnswer;
  ClubAddress address;
  std::string name, description;  // as the club calls itself (may be empty)
  std::optional<int> members;
  QString detail;
};

// Adds the certificates of the PEM file named by QUARNEL_EXTRA_CA to those
// the system trusts, for every TLS connection made afterwards (the club's
// requests and the relay). Read once; a file that cannot be read or holds
// no certificate is reported on standard error and adds nothing.
void TrustExtraCertificates();

class ClubChecker : public QObject {
  Q_OBJECT
 public:
  explicit ClubChecker(QObject* parent = nullptr);
  ~ClubChecker() override;

  // Asks `address`'s directory; a check under way is dropped (its callback
  // is not called).
  void Check(const ClubAddress& address, std::function<void(ClubCheckResult)> done);
  bool Busy() const { return m_reply != nullptr; }
  void SetTimeoutMs(int ms) { m_timeoutMs = ms; }

 private:
  QNetworkAccessManager m_network;
  QPointer<QNetworkReply> m_reply;
  int m_timeoutMs = 10000;
};

}  // namespace quarnel::club
