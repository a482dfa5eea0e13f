// SPDX-License-Identifier: GPL-3.0-or-later
// The members' photos: a JPEG of the photo's size, uploaded by its member
// and downloaded by anyone.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <utility>
#include <vector>

#include "files/text.h"
#include "server/resource_support.h"
#include "server/resources.h"

namespace quarnel::server::photos {

namespace {
constexpr int kPhotoWidth = 200;
constexpr int kPhotoHeight = 250;
}  // namespace

// The form and the picture are checked before the member is looked up, so a bad upload costs no
// query. A bad form, a bad picture and a failed login all get the same refusal; only database
// failures answer differently.
Reply UploadPhoto(Resources& r, const Input& in) {
  const Reply refused = Text(FailureReply(Operation::UploadPhoto));
  const auto boundary = MultipartBoundary(in.contentType);
  if (!boundary) return refused;
  const auto parts = ParseMultipart(in.body, *boundary);
  if (!parts) return refused;
  std::vector<std::pair<std::string, std::string>> fields;
  const std::string* jpeg = nullptr;
  for (const auto& p : *parts) {
    if (p.name == "file") {
      // Points into `parts`, which must outlive it. If several parts are named "file", the last
      // one counts.
      jpeg = &p.data;
    } else if (p.name == "nick" || p.name == "pw") {
      fields.emplace_back(p.name, files::Cp1251ToUtf8(p.data));
    }
  }
  if (!jpeg) return refused;
  // Only a picture that decodes whole as a JPEG of the photo's size.
  QByteArray bytes(jpeg->data(), static_cast<qsizetype>(jpeg->size()));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "jpeg");
  reader.setAutoTransform(false);
  // The size is read from the header, so a picture of other dimensions is turned away before its
  // pixels are decoded.
  if (reader.format() != "jpeg" || reader.size() != QSize(kPhotoWidth, kPhotoHeight)) return refused;
  const QImage image = reader.read();
  if (image.isNull() || image.size() != QSize(kPhotoWidth, kPhotoHeight)) return refused;

  const FormFields f(std::move(fields));
  const std::int64_t id = accounts::CheckMember(r, f);
  r.db.FinishAll();
  if (id == 0) return refused;
  Transaction transaction(r.db);
  if (!transaction.ok()) return ServerError();
  // One row per nick_key: a second upload replaces the first. What is stored is the uploaded
  // bytes, not the decoded image, which served only as a check.
  QSqlQuery* q = r.db.Run(
      "INSERT INTO photos (nick_key, data) SELECT nick_key, ? FROM members WHERE id = ?"
      " ON CONFLICT (nick_key) DO UPDATE SET data = excluded.data",
      {bytes, QVariant::fromValue(id)});
  if (!q) return ServerError();
  if (!transaction.Commit()) return ServerError();
  return Reply{200, "Ok", false};
}

Reply DownloadPhoto(Resources& r, const Input& in) {
  const std::string name(in.name);
  // At least one character must precede the suffix: "a.jpg" gives the nick "a", while ".jpg" alone
  // is a 404.
  if (name.size() < 5 || name.substr(name.size() - 4) != ".jpg") return Reply{404, "", false};
  const std::string nick = name.substr(0, name.size() - 4);
  if (!AccountNick(nick)) return Reply{404, "", false};
  QSqlQuery* q = r.db.Run("SELECT data FROM photos WHERE nick_key = ?", {Key(nick)});
  if (!q) return ServerError();
  // Stands when the nick has no photo row.
  Reply reply{404, "", false};
  if (q->next()) {
    const QByteArray data = q->value(0).toByteArray();
    reply = Reply{200, std::string(data.constData(), static_cast<std::size_t>(data.size())), true};
  }
  // The reply already holds its own copy of the bytes, so the query can be finished here.
  r.db.FinishAll();
  return reply;
}

}  // namespace quarnel::server::photos
