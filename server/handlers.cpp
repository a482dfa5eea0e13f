// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/handlers.h"

#include <QDateTime>
#include <QSqlQuery>

#include "server/resource_support.h"

namespace quarnel::server {

Q_LOGGING_CATEGORY(lcClubOperation, "quarnel.club.operation", QtInfoMsg)

namespace {

// The handler of each operation, in the rows of the table.
struct HandlerRow {
  Operation operation;
  Handler handler;
};

constexpr HandlerRow kHandlers[] = {
#define QUARNEL_OPERATION(name, endpoint, mark1, mark2, access, tail, failure, handler) {Operation::name, &handler},
#include "server/operations.def"
#undef QUARNEL_OPERATION
};

Handler HandlerOf(Operation op) {
  for (const auto& row : kHandlers) {
    if (row.operation == op) return row.handler;
  }
  return nullptr;
}

}  // namespace

Operation ClubRequest::Asks() const {
  switch (kind) {
    case Kind::Form:
      return IdentifyOperation(endpoint, ParseForm(body));
    case Kind::UploadPhoto:
      return IdentifyOperation(Endpoint::PhotoUpload, {});
    case Kind::DownloadPhoto:
      return IdentifyOperation(Endpoint::PhotoDownload, {});
    case Kind::Directory:
      return IdentifyOperation(Endpoint::Directory, {});
    case Kind::Relay:
    case Kind::Immediate:
    case Kind::Read:
      break;
  }
  return Operation::Unknown;
}

ClubHandlers::ClubHandlers(Database& db)
    : clock([] { return QDateTime::currentMSecsSinceEpoch(); }), m_db(db), m_resources(db, clock) {}

Reply ClubHandlers::Handle(const ClubRequest& request) {
  switch (request.kind) {
    case ClubRequest::Kind::Form:
      return Form(request.endpoint, request.body);
    case ClubRequest::Kind::UploadPhoto:
      return UploadPhoto(request.contentType, request.body);
    case ClubRequest::Kind::DownloadPhoto:
      return DownloadPhoto(request.name);
    case ClubRequest::Kind::Directory:
      return Directory(request.name, request.body);
    case ClubRequest::Kind::Relay: {
      Reply r = relay_store::Step(m_resources, request.relay);
      m_db.FinishAll();
      if (r.status >= 500) qCWarning(lcClubOperation, "a relay step failed: the database did not do what it was asked");
      return r;
    }
    case ClubRequest::Kind::Read:
      return request.read ? request.read(m_resources) : Reply{500, "", false};
    case ClubRequest::Kind::Immediate:
      break;
  }
  return request.immediate;
}

Reply ClubHandlers::Run(Operation op, const Input& in) {
  const Handler handler = HandlerOf(op);
  if (!handler) return Reply{400, "", false};
  Reply r = handler(m_resources, in);
  if (r.status == 200 && r.body.empty()) r.body = FailureReply(op);
  if (r.status >= 500) {
    qCWarning(lcClubOperation, "%s failed: the database did not do what it was asked (status %d)", OperationName(op),
              r.status);
  } else if (r.status == 200 && !r.body.empty() && r.body == FailureReply(op)) {
    qCDebug(lcClubOperation, "%s refused", OperationName(op));
  }
  return r;
}

Reply ClubHandlers::Form(Endpoint endpoint, std::string_view body) {
  FormFields f = ParseForm(body);
  const Operation op = IdentifyOperation(endpoint, f);
  const OperationRow* row = FindOperation(op);
  // Only the form endpoints take forms.
  if (!row || (endpoint != Endpoint::Account && endpoint != Endpoint::Records && endpoint != Endpoint::Stats)) {
    return Reply{400, "", false};
  }
  if (row->endsWithStar) f.StripTrailingStar();
  // A result a player's program sends again carries the id it was first
  // sent with ("resultid"): the repeat gets the first reply and changes
  // nothing, so a result is counted once however often it comes.
  const std::string resultId = f.Value("resultid");
  const bool keyed = resultId.size() == 32 && resultId.find_first_not_of("0123456789abcdef") == std::string::npos;
  if (keyed) {
    QSqlQuery* seen = m_db.Run("SELECT reply FROM seen_results WHERE id = ?", {Q(resultId)});
    if (!seen) return ServerError();
    if (seen->next()) {
      std::string first = S(seen->value(0));
      m_db.FinishAll();
      return Text(std::move(first));
    }
  }
  if (!keyed) {
    Reply r = Run(op, Input{f, {}, {}, {}});
    m_db.FinishAll();
    return r;
  }
  // The result and its id are one step: both are kept or neither is. On
  // the writer they already share the operation's savepoint (a 500 undoes
  // both); alone, they get a transaction of their own here.
  const bool own = !m_db.InBatch();
  if (own && (!m_db.BeginBatch() || !m_db.StartOperation())) {
    m_db.RollbackBatch();
    return ServerError();
  }
  Reply r = Run(op, Input{f, {}, {}, {}});
  m_db.FinishAll();
  if (r.status == 200) {
    const qint64 now = clock();
    constexpr qint64 kKeptMs = 90LL * 24 * 60 * 60 * 1000;  // longer than any result waits
    QSqlQuery* old = m_db.Run("DELETE FROM seen_results WHERE at < ?", {QVariant::fromValue(now - kKeptMs)});
    QSqlQuery* kept = old ? m_db.Run("INSERT INTO seen_results (id, reply, at) VALUES (?, ?, ?)",
                                     {Q(resultId), Q(r.body), QVariant::fromValue(now)})
                          : nullptr;
    if (!kept || kept->numRowsAffected() != 1) {
      qCWarning(lcClubOperation, "%s: the result's id could not be kept; nothing of it is kept", OperationName(op));
      r = ServerError();
    }
    m_db.FinishAll();
  }
  if (own) {
    m_db.EndOperation(r.status != 500);
    if (!m_db.CommitBatch()) r = ServerError();
  }
  return r;
}

Reply ClubHandlers::UploadPhoto(std::string_view contentType, std::string_view body) {
  const FormFields none;
  return Run(Operation::UploadPhoto, Input{none, contentType, body, {}});
}

Reply ClubHandlers::DownloadPhoto(std::string_view fileName) {
  const FormFields none;
  return Run(Operation::DownloadPhoto, Input{none, {}, {}, fileName});
}

Reply ClubHandlers::Directory(std::string_view baseUrl, std::string_view extraLines) {
  const FormFields none;
  return Run(Operation::Directory, Input{none, {}, extraLines, baseUrl});
}

bool ClubHandlers::SeedRecords(int gid, long long count) { return records::SeedRecords(m_resources, gid, count); }

}  // namespace quarnel::server
