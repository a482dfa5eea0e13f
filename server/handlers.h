// SPDX-License-Identifier: GPL-3.0-or-later
// The club's operations over its database: a request is matched to its
// operation by the table of operations (operations.def), answered by that
// operation's handler (one file per resource, see resources.h), and a
// refusal is answered in its operation's failure shape. A result sent again
// with the id it was first sent with gets its first reply and changes
// nothing.
#pragma once

#include <QLoggingCategory>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "server/database.h"
#include "server/request.h"
#include "server/resources.h"

namespace quarnel::server {

// An operation that fails on the service's side (a warning, naming it), and
// at debug level every refusal.
Q_DECLARE_LOGGING_CATEGORY(lcClubOperation)

// One request as the operations see it, apart from its connection.
struct ClubRequest {
  enum class Kind { Form, UploadPhoto, DownloadPhoto, Directory, Relay, Immediate, Read } kind = Kind::Immediate;
  Endpoint endpoint = Endpoint::Account;
  std::string body;
  std::string contentType;
  std::string name;  // the photo's file name, or the directory's base address
  // Kind::Directory: the body holds the lines naming the club.
  Reply immediate;  // Kind::Immediate: the answer, known without the database
  RelayStep relay;  // Kind::Relay
  // Kind::Read: a read of its own on a reading worker (the web pages), which
  // never writes.
  std::function<Reply(Resources&)> read;

  // The operation it asks for (Unknown for an immediate answer or a form
  // no operation recognises).
  Operation Asks() const;
  // Whether it may change the database (and so waits for a commit).
  bool Writes() const { return kind == Kind::Relay || OperationWrites(Asks()); }
};

class ClubHandlers {
 public:
  explicit ClubHandlers(Database& db);

  // Any request.
  Reply Handle(const ClubRequest& request);

  // A form posted to one of the three service paths.
  Reply Form(Endpoint endpoint, std::string_view body);
  Reply UploadPhoto(std::string_view contentType, std::string_view body);
  // The file name after /photos/: NICK.jpg.
  Reply DownloadPhoto(std::string_view fileName);
  // The service directory naming this service's paths under `baseUrl`
  // (such as http://127.0.0.1:8080), each protected as the program keeps it.
  // `extraLines` (the club's name and description) follow the paths.
  Reply Directory(std::string_view baseUrl, std::string_view extraLines = {});

  // Fills list `gid` with `count` made-up records of the players Seed1 to
  // Seed999 of Omsk, for load tests of a grown club. False when a statement
  // fails (what was committed before stays).
  bool SeedRecords(int gid, long long count);

  // The clock of table expiry, in milliseconds; tests move it.
  std::function<std::int64_t()> clock;

 private:
  // Runs the operation's handler; a refusal without words of its own gets
  // the operation's failure reply.
  Reply Run(Operation op, const Input& in);

  Database& m_db;
  Resources m_resources;
};

}  // namespace quarnel::server
