#include "server/handlers.h"

#include <QBuffer>
#include <QByteArray>
#include <QDateTime>
#include <QHostAddress>
#include <QImage>
#include <QImageReader>
#include <QSqlQuery>
#include <cmath>
#include <cstdlib>
#include <map>

#include "club/wire.h"
#include "files/cipher.h"
#include "files/text.h"
#include "server/rating_tally.h"
#include "server/secret.h"

namespace quarnel::server {

namespace {

using club::CheckAccountField;
using club::CheckPassportField;
using club::FieldCheck;
using club::FieldKind;

constexpr std::int64_t kTableLifetimeMs = 10 * 60 * 1000;
constexpr int kPhotoWidth = 200;
constexpr int kPhotoHeight = 250;

Reply Text(std::string body) { return Reply{200, std::move(body), false}; }
Reply Number(long long n) { return Text("$" + std::to_string(n) + "#"); }
Reply Ack(bool ok) { return Text(ok ? "$ ok#" : "$ no#"); }
Reply ServerError() { return Reply{500, "", false}; }

QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }
std::string S(const QVariant& v) { return v.toString().toStdString(); }
QString Key(const std::string& nick) { return Q(nick).toLower(); }

// ---- Field checks -------------------------------------------------------------

bool AccountNick(const std::string& s) { return CheckAccountField(FieldKind::Nick, s) == FieldCheck::Valid; }
bool Password(const std::string& s) { return CheckAccountField(FieldKind::Password, s) == FieldCheck::Valid; }
bool EMail(const std::string& s) { return CheckAccountField(FieldKind::EMail, s) == FieldCheck::Valid; }
bool City(const std::string& s) { return CheckAccountField(FieldKind::City, s) != FieldCheck::Invalid; }
bool PassportNick(const std::string& s) { return CheckPassportField(FieldKind::Nick, s) != FieldCheck::Invalid; }
bool Sex(const std::string& s) { return s == "M" || s == "W"; }

// Only the allowed characters, 1 to `longest` of them.
bool Plain(const std::string& s, std::size_t longest) {
  const std::size_t n = files::CharCount(s);
  if (n < 1 || n > longest || !club::ToCp1251Exact(s)) return false;
  const QString text = Q(s);
  for (const QChar c : text) {
    if (!club::IsAllowedChar(c.unicode())) return false;
  }
  return true;
}

// A word that travels inside a list record: 1 to `longest` characters of
// the code page, none of them a blank, control character or one of the
// separators of the replies and forms.
bool Word(const std::string& s, std::size_t longest) {
  const std::size_t n = files::CharCount(s);
  if (n < 1 || n > longest || !club::ToCp1251Exact(s)) return false;
  for (unsigned char c : s) {
    if (c < 0x21 || c == 0x7F || c == '$' || c == '*' || c == '~' || c == '&' || c == '=') return false;
  }
  return true;
}

// A free text of personal information: no control characters and none of
// the two separators of its reply.
bool InfoText(const std::string& s, std::size_t longest) {
  if (files::CharCount(s) > longest || !club::ToCp1251Exact(s)) return false;
  for (unsigned char c : s) {
    if (c < 0x20 || c == 0x7F || c == '$' || c == '~') return false;
  }
  return true;
}

// A date as the system writes it: digits and ".", "/" or "-".
bool Date(const std::string& s) {
  if (s.empty() || s.size() > 10) return false;
  for (char c : s) {
    if (!((c >= '0' && c <= '9') || c == '.' || c == '/' || c == '-')) return false;
  }
  return true;
}

std::optional<int> Int(const FormFields& f, std::string_view name, int lo, int hi) {
  const auto* v = f.Find(name);
  if (!v) return std::nullopt;
  const auto n = club::WireToInt(*v);
  if (!n || *n < lo || *n > hi) return std::nullopt;
  return n;
}

// A real as the client writes it: digits, one separator, an optional sign.
std::optional<double> Real(const FormFields& f, std::string_view name) {
  const auto* v = f.Find(name);
  if (!v || v->empty() || v->size() > 24) return std::nullopt;
  for (char c : *v) {
    if (!((c >= '0' && c <= '9') || c == '.' || c == ',' || c == '-')) return std::nullopt;
  }
  const double d = club::WireToReal(*v);
  if (!std::isfinite(d)) return std::nullopt;
  return d;
}

int EloFactor(double rating) { return rating < 1500 ? 30 : rating < 2400 ? 15 : 10; }

// The records of a list: "$place id score nick country city r07 r08 r09 r10*".
std::string RecordLine(long long place, QSqlQuery& q) {
  std::string line = "$" + std::to_string(place);
  for (int c = 0; c < 9; ++c) line += " " + S(q.value(c));
  return line + "*";
}

}  // namespace

std::string FailureReply(Operation op) {
  switch (op) {
    case Operation::RegisterAccount:
    case Operation::SaveInfo:
    case Operation::WriteGameRecord:
      return "refused";
    case Operation::Login:
    case Operation::ReadInfo:
    case Operation::ReadGameRecord:
    case Operation::TourLogin:
      return "no";
    case Operation::ReadRatingPlace:
    case Operation::CountMembers:
    case Operation::CountRecords:
    case Operation::WriteRecord:
    case Operation::TourReadPlace:
    case Operation::TourCountPlayers:
      return "$no#";
    case Operation::ReportStart:
    case Operation::ReportLike:
    case Operation::ReportGameStats:
    case Operation::TourRegister:
    case Operation::TourReportResult:
    case Operation::TourCreateTable:
    case Operation::TourRemoveTable:
      return "$ no#";
    default:
      return "";
  }
}

ClubHandlers::ClubHandlers(Database& db)
    : clock([] { return QDateTime::currentMSecsSinceEpoch(); }), m_db(db), m_ratings(db) {}

bool ClubRequest::Writes() const {
  if (kind == Kind::UploadPhoto) return true;
  if (kind != Kind::Form) return false;
  switch (IdentifyOperation(endpoint, ParseForm(body))) {
    case Operation::RegisterAccount:
    case Operation::SaveInfo:
    case Operation::WriteGameRecord:
    case Operation::WriteRecord:
    case Operation::ReportStart:
    case Operation::ReportLike:
    case Operation::ReportGameStats:
    case Operation::TourRegister:
    case Operation::TourReportResult:
    case Operation::TourCreateTable:
    case Operation::TourRemoveTable:
      return true;
    default:
      return false;
  }
}

Reply ClubHandlers::Handle(const ClubRequest& request) {
  switch (request.kind) {
    case ClubRequest::Kind::Form:
      return Form(request.endpoint, request.body);
    case ClubRequest::Kind::UploadPhoto:
      return UploadPhoto(request.contentType, request.body);
    case ClubRequest::Kind::DownloadPhoto:
      return DownloadPhoto(request.name);
    case ClubRequest::Kind::Directory:
      return Directory(request.name);
    case ClubRequest::Kind::Immediate:
      break;
  }
  return request.immediate;
}

Reply ClubHandlers::Form(Endpoint endpoint, std::string_view body) {
  FormFields f = ParseForm(body);
  const Operation op = IdentifyOperation(endpoint, f);
  if (op == Operation::WriteRecord || op == Operation::TourRegister || op == Operation::TourCreateTable) {
    f.StripTrailingStar();
  }
  if (op == Operation::Unknown) return Reply{400, "", false};
  // A result a player's program sends again carries the id it was first
  // sent with ("resultid"): the repeat gets the first reply and changes
  // nothing, so a result is counted once however often it comes.
  const std::string resultId = f.Value("resultid");
  const bool keyed = resultId.size() == 32 && resultId.find_first_not_of("0123456789abcdef") == std::string::npos;
  if (keyed) {
    QSqlQuery* seen = m_db.Run("SELECT reply FROM seen_results WHERE id = ?", {Q(resultId)});
    if (!seen) return ServerError();
    if (seen->next()) {
      std::string body = S(seen->value(0));
      m_db.FinishAll();
      return Text(std::move(body));
    }
  }
  Reply r = Run(op, f);
  m_db.FinishAll();
  if (r.status == 200 && r.body.empty()) r.body = FailureReply(op);
  if (keyed && r.status == 200) {
    const qint64 now = clock();
    constexpr qint64 kKeptMs = 90LL * 24 * 60 * 60 * 1000;  // longer than any result waits
    m_db.Run("DELETE FROM seen_results WHERE at < ?", {QVariant::fromValue(now - kKeptMs)});
    m_db.Run("INSERT INTO seen_results (id, reply, at) VALUES (?, ?, ?)",
             {Q(resultId), Q(r.body), QVariant::fromValue(now)});
    m_db.FinishAll();
  }
  return r;
}

Reply ClubHandlers::Run(Operation op, const FormFields& f) {
  switch (op) {
    case Operation::RegisterAccount:
      return RegisterAccount(f);
    case Operation::Login:
      return Login(f);
    case Operation::ReadTop10:
      return ReadTop10();
    case Operation::ReadRatingPlace:
      return ReadRatingPlace(f);
    case Operation::CountMembers:
      return CountMembers();
    case Operation::ReadInfo:
      return ReadInfo(f);
    case Operation::SaveInfo:
      return SaveInfo(f);
    case Operation::ReadGameRecord:
      return ReadGameRecord(f);
    case Operation::WriteGameRecord:
      return WriteGameRecord(f);
    case Operation::CountRecords:
      return CountRecords(f);
    case Operation::ReadRecords:
      return ReadRecords(f, false);
    case Operation::ReadRecordsOfPlayer:
      return ReadRecords(f, true);
    case Operation::WriteRecord:
      return WriteRecord(f);
    case Operation::ReadStats:
      return ReadStats(f);
    case Operation::ReportStart:
    case Operation::ReportLike:
    case Operation::ReportGameStats:
      return ReportCounters(op, f);
    case Operation::TourRegister:
      return TourRegister(f);
    case Operation::TourLogin:
      return TourLogin(f);
    case Operation::TourReportResult:
      return TourReportResult(f);
    case Operation::TourReadTop10:
      return TourReadTop10(f);
    case Operation::TourReadPlace:
      return TourReadPlace(f);
    case Operation::TourCountPlayers:
      return TourCountPlayers(f);
    case Operation::TourCreateTable:
      return TourCreateTable(f);
    case Operation::TourReadTables:
      return TourReadTables(f);
    case Operation::TourRemoveTable:
      return TourRemoveTable(f);
    case Operation::Unknown:
      break;
  }
  return Reply{400, "", false};
}

// ---- Accounts ---------------------------------------------------------------------

std::int64_t ClubHandlers::CheckMember(const FormFields& f) {
  const std::string nick = f.Value("nick"), pw = f.Value("pw");
  if (!AccountNick(nick) || !Password(pw)) return 0;
  QSqlQuery* q = m_db.Run("SELECT id, pw_hash FROM members WHERE nick_key = ?", {Key(nick)});
  if (!q || !q->next()) {
    VerifyAgainstNothing(pw);
    return 0;
  }
  const std::int64_t id = q->value(0).toLongLong();
  const std::string hash = S(q->value(1));
  q->finish();
  return VerifySecret(hash, pw) ? id : 0;
}

Reply ClubHandlers::RegisterAccount(const FormFields& f) {
  const std::string nick = f.Value("nick"), pw = f.Value("pw"), city = f.Value("city");
  const std::string country1 = f.Value("country1"), country2 = f.Value("country2"), sex = f.Value("sex");
  const std::string email = f.Value("email"), dater = f.Value("dater");
  std::string r0[3] = {f.Value("R01"), f.Value("R02"), f.Value("R03")};
  const auto r4 = Int(f, "R04", -1000000, 1000000), r5 = Int(f, "R05", -1000000, 1000000),
             r6 = Int(f, "R06", -1000000, 1000000);
  for (auto& r : r0) {
    if (r.empty()) r = "#";
  }
  if (!AccountNick(nick) || !Password(pw) || !City(city) || !Plain(country1, 20) || !club::IsCountryCode(country2) ||
      !Sex(sex) || !EMail(email) || !Date(dater) || !Word(r0[0], 12) || !Word(r0[1], 12) || !Word(r0[2], 12) || !r4 ||
      !r5 || !r6) {
    return Text(FailureReply(Operation::RegisterAccount));
  }
  QSqlQuery* q = m_db.Run("SELECT COUNT(*) FROM members WHERE nick_key = ?", {Key(nick)});
  if (!q || !q->next()) return ServerError();
  if (q->value(0).toLongLong() > 0) return Text("is");
  q->finish();
  const auto hash = HashSecret(pw);
  if (!hash) return ServerError();
  Transaction transaction(m_db);
  if (!transaction.ok()) return ServerError();
  q = m_db.Run(
      "INSERT INTO members (nick, nick_key, pw_hash, city, country1, country2, sex, email, dater, r01, r02, r03,"
      " r04, r05, r06) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {Q(nick), Key(nick), Q(*hash), Q(city), Q(country1), Q(country2), Q(sex), Q(email), Q(dater), Q(r0[0]), Q(r0[1]),
       Q(r0[2]), *r4, *r5, *r6});
  if (!q) {
    // Two registrations of one nick at once: the second meets the unique key.
    return Text("is");
  }
  if (!m_ratings.Add(kMembersBoard, 0.0)) return ServerError();
  if (!transaction.Commit()) return ServerError();
  return Text("ok");
}

Reply ClubHandlers::Login(const FormFields& f) {
  const std::int64_t id = CheckMember(f);
  if (id == 0) return Text("no");
  QSqlQuery* q = m_db.Run(
      "SELECT city, country1, country2, sex, email, dater, r01, r02, r03, r04, r05, r06 FROM members WHERE id = ?",
      {QVariant::fromValue(id)});
  if (!q || !q->next()) return ServerError();
  std::string block;
  for (int c = 0; c < 12; ++c) block += (c ? " " : "") + S(q->value(c));
  return Text("$" + block + "$");
}

Reply ClubHandlers::ReadTop10() {
  QSqlQuery* q =
      m_db.Run("SELECT nick, city, country1, country2, sex, rating FROM members ORDER BY rating DESC, id LIMIT 10", {});
  if (!q) return ServerError();
  std::string out;
  for (int place = 1; q->next(); ++place) {
    out += "$" + std::to_string(place);
    for (int c = 0; c < 5; ++c) out += " " + S(q->value(c));
    out += " " + club::RealToWire(q->value(5).toDouble()) + "*";
  }
  return Text(out);
}

Reply ClubHandlers::ReadRatingPlace(const FormFields& f) {
  const auto rating = Real(f, "kelmorating");
  if (!rating) return Text("");
  const auto above = m_ratings.CountAbove(kMembersBoard, *rating);
  if (!above) return ServerError();
  return Number(*above + 1);
}

Reply ClubHandlers::CountMembers() {
  const auto members = m_ratings.Count(kMembersBoard);
  if (!members) return ServerError();
  return Number(*members);
}

Reply ClubHandlers::ReadInfo(const FormFields& f) {
  const std::string nick = f.Value("nick");
  if (!AccountNick(nick)) return Text("no");
  QSqlQuery* q = m_db.Run("SELECT info FROM members WHERE nick_key = ?", {Key(nick)});
  if (!q) return ServerError();
  if (!q->next() || q->value(0).isNull()) return Text("no");
  return Text("$" + S(q->value(0)) + "$");
}

namespace {
// The fields of SaveInfo in the order ReadInfo gives them back, with their
// longest lengths.
constexpr std::pair<const char*, std::size_t> kInfoFields[] = {
    {"namei", 20},    {"name2", 20},   {"about", 50},      {"telephone", 20}, {"emailo", 50},
    {"website", 50},  {"skype", 50},   {"ok", 50},         {"vk", 50},        {"telegram", 50},
    {"facebook", 60}, {"twitter", 50}, {"instagramm", 50}, {"youtube", 50},
};
}  // namespace

Reply ClubHandlers::SaveInfo(const FormFields& f) {
  std::string info;
  for (std::size_t k = 0; k < std::size(kInfoFields); ++k) {
    const auto* v = f.Find(kInfoFields[k].first);
    if (!v || !InfoText(*v, kInfoFields[k].second)) return Text("refused");
    info += (k ? "~" : "") + *v;
  }
  const std::int64_t id = CheckMember(f);
  if (id == 0) return Text("refused");
  Transaction transaction(m_db);
  if (!transaction.ok()) return ServerError();
  if (!m_db.Run("UPDATE members SET info = ? WHERE id = ?", {Q(info), QVariant::fromValue(id)})) return ServerError();
  if (!transaction.Commit()) return ServerError();
  return Text("ok");
}

Reply ClubHandlers::ReadGameRecord(const FormFields& f) {
  const std::int64_t id = CheckMember(f);
  if (id == 0) return Text("no");
  QSqlQuery* q = m_db.Run(
      "SELECT rating, best, kon, win, won, nih, sco, konl, winl, wonl, nihl, scol, g_r1, g_r2 FROM members"
      " WHERE id = ?",
      {QVariant::fromValue(id)});
  if (!q || !q->next()) return ServerError();
  std::string block = club::RealToWire(q->value(0).toDouble(), true);
  for (int c = 1; c < 14; ++c) block += " " + S(q->value(c));
  return Text("$" + block + "$");
}

namespace {

struct Totals {
  int kon, win, won, nih, sco, konl, winl, wonl, nihl, scol, best;
};

// One game more than `from` (or, for the cycle, a cycle restarted): each
// count grows by at most one and together by exactly one.
bool OneGameAfter(int kon, int win, int won, int nih, const Totals& from) {
  const int dw = win - from.win, dl = won - from.won, dd = nih - from.nih;
  return kon == from.kon + 1 && dw >= 0 && dl >= 0 && dd >= 0 && dw + dl + dd == 1;
}

bool CycleFollows(const Totals& n, const Totals& from) {
  if (n.konl == 0) return n.winl == 0 && n.wonl == 0 && n.nihl == 0 && n.scol == 0;
  const int dw = n.winl - from.winl, dl = n.wonl - from.wonl, dd = n.nihl - from.nihl;
  return n.konl == from.konl + 1 && dw >= 0 && dl >= 0 && dd >= 0 && dw + dl + dd == 1 && n.scol == n.winl - n.wonl;
}

}  // namespace

Reply ClubHandlers::WriteGameRecord(const FormFields& f) {
  const char* names[] = {"kelmokon",  "kelmowin",  "kelmowon",  "kelmonih",  "kelmosco", "kelmokonl",
                         "kelmowinl", "kelmowonl", "kelmonihl", "kelmoscol", "kelmobest"};
  int v[11];
  for (int k = 0; k < 11; ++k) {
    const auto n = Int(f, names[k], -1000000000, 1000000000);
    if (!n) return Text("refused");
    v[k] = *n;
  }
  const Totals n{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10]};
  const auto rating = Real(f, "kelmorating");
  const auto r1 = Int(f, "kelmoR1", -1000000000, 1000000000);
  std::string r2 = f.Value("kelmoR2");
  if (r2.empty()) r2 = "#";
  if (!rating || !r1 || !Word(r2, 20)) return Text("refused");
  // The totals must agree with each other and the rating with the totals.
  if (n.win < 0 || n.won < 0 || n.nih < 0 || n.win + n.won + n.nih != n.kon || n.sco != n.win - n.won || n.konl < 0 ||
      n.konl > 9 || n.winl < 0 || n.wonl < 0 || n.nihl < 0 || n.winl + n.wonl + n.nihl != n.konl ||
      n.scol != n.winl - n.wonl || n.best < 0 || n.best > 10) {
    return Text("refused");
  }
  const double expected = n.kon == 0 ? 0.0 : static_cast<double>(n.sco) / n.kon + n.kon / 1000.0;
  if (std::fabs(*rating - expected) > 0.0011) return Text("refused");

  const std::int64_t id = CheckMember(f);
  if (id == 0) return Text("refused");
  Transaction transaction(m_db);
  if (!transaction.ok()) return ServerError();
  QSqlQuery* q = m_db.Run(
      "SELECT kon, win, won, nih, sco, konl, winl, wonl, nihl, scol, best, pending, base_kon, base_win, base_won,"
      " base_nih, base_konl, base_winl, base_wonl, base_nihl, base_scol, rating FROM members WHERE id = ?",
      {QVariant::fromValue(id)});
  if (!q || !q->next()) return ServerError();
  int c[21];
  for (int k = 0; k < 21; ++k) c[k] = q->value(k).toInt();
  const double storedRating = q->value(21).toDouble();
  q->finish();
  const Totals stored{c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9], c[10]};
  const bool pending = c[11] != 0;
  const Totals base{c[12], c[13], c[14], c[15], 0, c[16], c[17], c[18], c[19], c[20], stored.best};

  // Either a new game after the stored totals (which then wait for its
  // result), or the one result of the game still waiting, from the totals
  // before it.
  const Totals* from = nullptr;
  if (OneGameAfter(n.kon, n.win, n.won, n.nih, stored)) {
    from = &stored;
  } else if (pending && OneGameAfter(n.kon, n.win, n.won, n.nih, base)) {
    from = &base;
  }
  const bool bestFollows =
      n.best == stored.best || (from && n.best > stored.best && n.konl == 0 && n.best <= from->scol + 1);
  if (!from || !CycleFollows(n, *from) || !bestFollows) return Text("refused");
  const bool newGame = from == &stored;
  q = m_db.Run(
      "UPDATE members SET rating = ?, best = ?, kon = ?, win = ?, won = ?, nih = ?, sco = ?, konl = ?, winl = ?,"
      " wonl = ?, nihl = ?, scol = ?, g_r1 = ?, g_r2 = ?, pending = ?, base_kon = ?, base_win = ?, base_won = ?,"
      " base_nih = ?, base_konl = ?, base_winl = ?, base_wonl = ?, base_nihl = ?, base_scol = ?"
      " WHERE id = ? AND kon = ? AND win = ? AND won = ? AND nih = ? AND pending = ?",
      {*rating,    n.best,     n.kon,      n.win,      n.won,
       n.nih,      n.sco,      n.konl,     n.winl,     n.wonl,
       n.nihl,     n.scol,     *r1,        Q(r2),      newGame ? 1 : 0,
       from->kon,  from->win,  from->won,  from->nih,  from->konl,
       from->winl, from->wonl, from->nihl, from->scol, QVariant::fromValue(id),
       stored.kon, stored.win, stored.won, stored.nih, pending ? 1 : 0});
  // Another instance changed the record between the read and this write.
  if (!q || q->numRowsAffected() != 1) return Text("refused");
  if (!m_ratings.Move(kMembersBoard, storedRating, *rating)) return ServerError();
  if (!transaction.Commit()) return ServerError();
  return Text("ok");
}

// ---- Records lists --------------------------------------------------------------------

Reply ClubHandlers::CountRecords(const FormFields& f) {
  const auto gid = Int(f, "rgid", 0, 999999);
  if (!gid) return Text("");
  QSqlQuery* q = m_db.Run("SELECT COALESCE(SUM(records), 0) FROM record_groups WHERE gid = ?", {*gid});
  if (!q || !q->next()) return ServerError();
  return Number(q->value(0).toLongLong());
}

namespace {

// A record's score group: its score on a score list; the chat list is one
// group, in the order written.
int ScoreGroup(int gid, int score) { return gid == kChatList ? 0 : score; }

}  // namespace

// The counts of a list's score groups, from the highest score down.
struct ListGroups {
  std::vector<std::pair<int, long long>> groups;

  // The place of the record with this order in its group: a score list
  // ranks by score, then by the order written; the chat list puts the
  // newest first.
  long long Place(int gid, int group, long long order) const {
    long long above = 0, total = 0;
    for (const auto& [g, n] : groups) {
      total += n;
      if (g > group) above += n;
    }
    return gid == kChatList ? total - order + 1 : above + order;
  }
};

std::optional<ListGroups> ClubHandlers::ReadListGroups(int gid) {
  QSqlQuery* q = m_db.Run("SELECT score_group, records FROM record_groups WHERE gid = ?", {gid});
  if (!q) return std::nullopt;
  ListGroups out;
  while (q->next()) out.groups.emplace_back(q->value(0).toInt(), q->value(1).toLongLong());
  q->finish();
  return out;
}

Reply ClubHandlers::ReadRecords(const FormFields& f, bool ofPlayer) {
  const auto gid = Int(f, "gid", 0, 999999);
  if (!gid) return Text("");
  QSqlQuery* q = nullptr;
  if (!ofPlayer) {
    q = *gid == kChatList ? m_db.Run(
                                "SELECT id, score, nick, country, city, r07, r08, r09, r10 FROM records WHERE gid = ?"
                                " AND score_group = 0 ORDER BY order_in_group DESC LIMIT 10",
                                {*gid})
                          : m_db.Run(
                                "SELECT id, score, nick, country, city, r07, r08, r09, r10 FROM records WHERE gid = ?"
                                " ORDER BY score_group DESC, order_in_group LIMIT 10",
                                {*gid});
    if (!q) return ServerError();
    std::string out;
    for (long long place = 1; q->next(); ++place) out += RecordLine(place, *q);
    return Text(out);
  }
  const std::string nick = f.Value("nick"), city = f.Value("city");
  if (!PassportNick(nick) || !Word(city, 15)) return Text("");
  const auto groups = ReadListGroups(*gid);
  if (!groups) return ServerError();
  const char* byScore =
      "SELECT id, score, nick, country, city, r07, r08, r09, r10, score_group, order_in_group FROM records"
      " WHERE gid = ? AND nick = ? AND city = ? ORDER BY score_group DESC, order_in_group LIMIT 10";
  const char* byTime =
      "SELECT id, score, nick, country, city, r07, r08, r09, r10, score_group, order_in_group FROM records"
      " WHERE gid = ? AND nick = ? AND city = ? AND score_group = 0 ORDER BY order_in_group DESC LIMIT 10";
  q = m_db.Run(*gid == kChatList ? byTime : byScore, {*gid, Q(nick), Q(city)});
  if (!q) return ServerError();
  std::string out;
  while (q->next()) out += RecordLine(groups->Place(*gid, q->value(9).toInt(), q->value(10).toLongLong()), *q);
  return Text(out);
}

Reply ClubHandlers::WriteRecord(const FormFields& f) {
  const auto gid = Int(f, "gid", 0, 999999);
  const std::string nick = f.Value("nick"), city = f.Value("city"), country = f.Value("country");
  const std::string r7 = f.Value("R7"), r8 = f.Value("R8"), r9 = f.Value("R9"), r10 = f.Value("R10");
  if (!gid) return Text("");
  // A chat message carries its number; a score list a ten-round cycle score.
  const auto score = *gid == kChatList ? Int(f, "score", 0, 1000000000) : Int(f, "score", -10, 10);
  if (!score || !PassportNick(nick) || !Word(city, 15) || !Plain(country, 20) || !Sex(r7) || !Word(r8, 10) ||
      !Word(r9, 60) || !Word(r10, 80)) {
    return Text("");
  }
  const int group = ScoreGroup(*gid, *score);
  Transaction transaction(m_db);
  if (!transaction.ok()) return ServerError();
  // The group's count first: its row stays locked until the commit, so two
  // instances writing to one group take their orders and ids in one order.
  QSqlQuery* q = m_db.Run(
      "INSERT INTO record_groups (gid, score_group, records) VALUES (?, ?, 1) ON CONFLICT (gid, score_group)"
      " DO UPDATE SET records = record_groups.records + 1 RETURNING records",
      {*gid, group});
  if (!q || !q->next()) return ServerError();
  const long long order = q->value(0).toLongLong();
  q->finish();
  q = m_db.Run(
      "INSERT INTO records (gid, score, nick, country, city, r07, r08, r09, r10, score_group, order_in_group)"
      " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {*gid, *score, Q(nick), Q(country), Q(city), Q(r7), Q(r8), Q(r9), Q(r10), group, order});
  const auto groups = q ? ReadListGroups(*gid) : std::nullopt;
  if (!groups) return ServerError();
  const long long place = groups->Place(*gid, group, order);
  if (!transaction.Commit()) return ServerError();
  return Number(place);
}

bool ClubHandlers::SeedRecords(int gid, long long count) {
  constexpr long long kBatch = 10000;
  for (long long done = 0; done < count;) {
    Transaction transaction(m_db);
    if (!transaction.ok()) return false;
    const auto groups = ReadListGroups(gid);
    if (!groups) return false;
    std::map<int, long long> records(groups->groups.begin(), groups->groups.end());
    for (const long long end = std::min(count, done + kBatch); done < end; ++done) {
      const int score =
          gid == kChatList ? static_cast<int>(done % 1000000000) : static_cast<int>(done * 7919 % 21) - 10;
      const int group = ScoreGroup(gid, score);
      const long long order = ++records[group];
      if (!m_db.Run("INSERT INTO records (gid, score, nick, country, city, r07, r08, r09, r10, score_group,"
                    " order_in_group) VALUES (?, ?, ?, '1-001', 'Omsk', 'M', '4.0', '#', '#', ?, ?)",
                    {gid, score, QStringLiteral("Seed%1").arg(done % 999 + 1), group, order})) {
        return false;
      }
    }
    for (const auto& [group, n] : records) {
      if (!m_db.Run("INSERT INTO record_groups (gid, score_group, records) VALUES (?, ?, ?) ON CONFLICT (gid,"
                    " score_group) DO UPDATE SET records = excluded.records",
                    {gid, group, n})) {
        return false;
      }
    }
    if (!transaction.Commit()) return false;
  }
  return true;
}

// ---- Statistics ---------------------------------------------------------------------------

Reply ClubHandlers::ReadStats(const FormFields& f) {
  const auto gid = Int(f, "gid", 0, 999999);
  if (!gid) return Text("");
  QSqlQuery* q = m_db.Run(
      "SELECT stat1, stat2, stat3, stat4, x1, x2, x3, x4, x5, x6, x7, x8, x9, x10, x11, x12, staty, statz FROM stats"
      " WHERE gid = ?",
      {*gid});
  if (!q) return ServerError();
  std::string out = "$";
  if (q->next()) {
    for (int c = 0; c < 18; ++c) out += (c ? " " : "") + S(q->value(c));
  } else {
    out += "0 0 0 - 0 0 0 0 0 0 0 0 0 0 0 0 0 -";
  }
  return Text(out + "*");
}

Reply ClubHandlers::ReportCounters(Operation op, const FormFields& f) {
  const auto gid = Int(f, "gid", 0, 999999);
  if (!gid) return Ack(false);
  QSqlQuery* q = nullptr;
  Transaction transaction(m_db);
  if (!transaction.ok()) return ServerError();
  if (op == Operation::ReportStart) {
    const auto s1 = Int(f, "stat1", 0, 1), s2 = Int(f, "stat2", 0, 1);
    if (!s1 || !s2) return Ack(false);
    q = m_db.Run(
        "INSERT INTO stats (gid, stat1, stat2) VALUES (?, ?, ?) ON CONFLICT (gid) DO UPDATE SET"
        " stat1 = stats.stat1 + excluded.stat1, stat2 = stats.stat2 + excluded.stat2",
        {*gid, *s1, *s2});
  } else if (op == Operation::ReportLike) {
    const auto s3 = Int(f, "stat3", 0, 1);
    const std::string nick = f.Value("stat4");
    if (!s3 || !PassportNick(nick)) return Ack(false);
    q = m_db.Run(
        "INSERT INTO stats (gid, stat3, stat4) VALUES (?, ?, ?) ON CONFLICT (gid) DO UPDATE SET"
        " stat3 = stats.stat3 + excluded.stat3, stat4 = excluded.stat4",
        {*gid, *s3, Q(nick)});
  } else {
    int x[12];
    for (int k = 0; k < 12; ++k) {
      const auto n = Int(f, "R" + std::to_string(k + 1), 0, 1);
      if (!n) return Ack(false);
      x[k] = *n;
    }
    q = m_db.Run(
        "INSERT INTO stats (gid, x1, x2, x3, x4, x5, x6, x7, x8, x9, x10, x11, x12)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (gid) DO UPDATE SET"
        " x1 = stats.x1 + excluded.x1, x2 = stats.x2 + excluded.x2, x3 = stats.x3 + excluded.x3,"
        " x4 = stats.x4 + excluded.x4, x5 = stats.x5 + excluded.x5, x6 = stats.x6 + excluded.x6,"
        " x7 = stats.x7 + excluded.x7, x8 = stats.x8 + excluded.x8, x9 = stats.x9 + excluded.x9,"
        " x10 = stats.x10 + excluded.x10, x11 = stats.x11 + excluded.x11, x12 = stats.x12 + excluded.x12",
        {*gid, x[0], x[1], x[2], x[3], x[4], x[5], x[6], x[7], x[8], x[9], x[10], x[11]});
  }
  if (!q) return ServerError();
  if (!transaction.Commit()) return ServerError();
  return Ack(true);
}

// ---- World tournament ----------------------------------------------------------------------

namespace {
bool TourKey(const std::string& key) {
  if (key.size() != 30) return false;
  for (char c : key) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}
}  // namespace

std::int64_t ClubHandlers::CheckTourPlayer(int gid, const FormFields& f, const char* keyField) {
  const std::string nick = f.Value("nick"), key = f.Value(keyField);
  if (!PassportNick(nick) || !TourKey(key)) return 0;
  QSqlQuery* q = m_db.Run("SELECT id, key_hash FROM tour_players WHERE gid = ? AND nick_key = ?", {gid, Key(nick)});
  if (!q || !q->next()) {
    VerifyAgainstNothing(key);
    return 0;
  }
  const std::int64_t id = q->value(0).toLongLong();
  const std::string hash = S(q->value(1));
  q->finish();
  return VerifySecret(hash, key) ? id : 0;
}

Reply ClubHandlers::TourRegister(const FormFields& f) {
  const auto gid = Int(f, "pid", 0, 999999);
  const std::string nick = f.Value("nick"), country = f.Value("country"), city = f.Value("city");
  const std::string sex = f.Value("sex"), email = f.Value("email"), key = f.Value("keyx");
  const std::string date1 = f.Value("date1"), date2 = f.Value("date2");
  std::string r15 = f.Value("R15");
  if (r15.empty()) r15 = "#";
  const auto rating = Real(f, "rating");
  const auto sessions = Int(f, "sessions", 0, 0);
  const auto r13 = Int(f, "R13", -1000000, 1000000), r14 = Int(f, "R14", -1000000, 1000000);
  // A new player starts at 1000 with no games.
  if (!gid || !PassportNick(nick) || !club::IsCountryCode(country) ||
      CheckPassportField(FieldKind::City, city) == FieldCheck::Invalid || !Sex(sex) || !EMail(email) || !TourKey(key) ||
      !Date(date1) || !(Date(date2)) || !rating || *rating != 1000.0 || !sessions || !r13 || !r14 || !Word(r15, 20)) {
    return Ack(false);
  }
  QSqlQuery* q = m_db.Run("SELECT COUNT(*) FROM tour_players WHERE gid = ? AND nick_key = ?", {*gid, Key(nick)});
  if (!q || !q->next()) return ServerError();
  if (q->value(0).toLongLong() > 0) return Ack(false);
  q->finish();
  const auto hash = HashSecret(key);
  if (!hash) return ServerError();
  Transaction transaction(m_db);
  if (!transaction.ok()) return ServerError();
  q = m_db.Run(
      "INSERT INTO tour_players (gid, nick, nick_key, country, city, sex, email, key_hash, date1, rating, sessions,"
      " date2, r13, r14, r15) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {*gid, Q(nick), Key(nick), Q(country), Q(city), Q(sex), Q(email), Q(*hash), Q(date1), 1000.0, 0, Q(date2), *r13,
       *r14, Q(r15)});
  if (!q) return Ack(false);
  if (!m_ratings.Add(*gid, 1000.0)) return ServerError();
  if (!transaction.Commit()) return ServerError();
  return Ack(true);
}

Reply ClubHandlers::TourLogin(const FormFields& f) {
  const auto gid = Int(f, "pid", 0, 999999);
  if (!gid) return Text("no");
  const std::int64_t id = CheckTourPlayer(*gid, f, "keyx");
  if (id == 0) return Text("no");
  QSqlQuery* q = m_db.Run("SELECT date1, rating, sessions, date2, r13, r14, r15 FROM tour_players WHERE id = ?",
                          {QVariant::fromValue(id)});
  if (!q || !q->next()) return ServerError();
  std::string out = "$" + S(q->value(0)) + " " + club::RealToWire(q->value(1).toDouble());
  for (int c = 2; c < 7; ++c) out += " " + S(q->value(c));
  return Text(out + "*");
}

Reply ClubHandlers::TourReportResult(const FormFields& f) {
  const auto gid = Int(f, "qid", 0, 999999);
  const auto rating = Real(f, "rating");
  const auto sessions = Int(f, "sessions", 0, 1000000000);
  const std::string date2 = f.Value("date2");
  if (!gid || !rating || !sessions || !Date(date2) || *rating < 0 || *rating > 10000) return Ack(false);
  const std::int64_t id = CheckTourPlayer(*gid, f, "keyx");
  if (id == 0) return Ack(false);
  Transaction transaction(m_db);
  if (!transaction.ok()) return ServerError();
  QSqlQuery* q = m_db.Run("SELECT rating, sessions, pending, base_rating FROM tour_players WHERE id = ?",
                          {QVariant::fromValue(id)});
  if (!q || !q->next()) return ServerError();
  const double stored = q->value(0).toDouble();
  const int storedSessions = q->value(1).toInt();
  const bool pending = q->value(2).toInt() != 0;
  const double base = q->value(3).toDouble();
  q->finish();
  // A new game moves the rating by at most one Elo result from the stored
  // one; the game still waiting for its result may be reported once more,
  // within one result of the rating before it.
  double from = 0;
  bool newGame = false;
  if (*sessions == storedSessions + 1) {
    from = stored;
    newGame = true;
  } else if (*sessions == storedSessions && pending) {
    from = base;
  } else {
    return Ack(false);
  }
  if (std::fabs(*rating - from) > EloFactor(std::min(from, *rating)) + 0.5) return Ack(false);
  q = m_db.Run(
      "UPDATE tour_players SET rating = ?, sessions = ?, date2 = ?, pending = ?, base_rating = ?"
      " WHERE id = ? AND sessions = ? AND pending = ?",
      {*rating, *sessions, Q(date2), newGame ? 1 : 0, from, QVariant::fromValue(id), storedSessions, pending ? 1 : 0});
  if (!q || q->numRowsAffected() != 1) return Ack(false);
  if (!m_ratings.Move(*gid, stored, *rating)) return ServerError();
  if (!transaction.Commit()) return ServerError();
  return Ack(true);
}

Reply ClubHandlers::TourReadTop10(const FormFields& f) {
  const auto gid = Int(f, "sid", 0, 999999);
  if (!gid) return Text("");
  QSqlQuery* q = m_db.Run(
      "SELECT nick, country, city, sex, rating, sessions FROM tour_players WHERE gid = ?"
      " ORDER BY rating DESC, id LIMIT 10",
      {*gid});
  if (!q) return ServerError();
  std::string out;
  for (int place = 1; q->next(); ++place) {
    out += "$" + std::to_string(place);
    for (int c = 0; c < 4; ++c) out += " " + S(q->value(c));
    out += " " + club::RealToWire(q->value(4).toDouble()) + " " + S(q->value(5)) + "*";
  }
  return Text(out);
}

Reply ClubHandlers::TourReadPlace(const FormFields& f) {
  const auto gid = Int(f, "tid", 0, 999999);
  if (!gid) return Text("");
  const std::int64_t id = CheckTourPlayer(*gid, f, "keyx");
  if (id == 0) return Text("");
  QSqlQuery* q = m_db.Run("SELECT rating FROM tour_players WHERE id = ?", {QVariant::fromValue(id)});
  if (!q || !q->next()) return ServerError();
  const double rating = q->value(0).toDouble();
  q->finish();
  const auto above = m_ratings.CountAbove(*gid, rating);
  if (!above) return ServerError();
  return Number(*above + 1);
}

Reply ClubHandlers::TourCountPlayers(const FormFields& f) {
  const auto gid = Int(f, "uid", 0, 999999);
  if (!gid) return Text("");
  const auto players = m_ratings.Count(*gid);
  if (!players) return ServerError();
  return Number(*players);
}

Reply ClubHandlers::TourCreateTable(const FormFields& f) {
  const auto gid = Int(f, "vid", 0, 999999);
  const std::string ipText = f.Value("ip");
  const auto port = Int(f, "port", 1, 65535);
  const auto r1 = Int(f, "R1", -1000000, 1000000), r2 = Int(f, "R2", -1000000, 1000000);
  std::string r3 = f.Value("R3");
  if (r3.empty()) r3 = "#";
  QHostAddress ip;
  if (!gid || !port || !r1 || !r2 || !Word(r3, 20) || ipText.size() > 45 || !ip.setAddress(Q(ipText)))
    return Ack(false);
  const std::int64_t id = CheckTourPlayer(*gid, f, "keyx");
  if (id == 0) return Ack(false);
  const std::int64_t now = clock();
  Transaction transaction(m_db);
  if (!transaction.ok()) return ServerError();
  // The table shows the player's stored rating, whatever the request says.
  QSqlQuery* q = m_db.Run(
      "INSERT INTO tour_tables (gid, nick_key, nick, rating, ip, port, r1, r2, r3, opened, refreshed)"
      " SELECT gid, nick_key, nick, rating, ?, ?, ?, ?, ?, ?, ? FROM tour_players WHERE id = ?"
      " ON CONFLICT (gid, nick_key) DO UPDATE SET rating = excluded.rating, ip = excluded.ip, port = excluded.port,"
      " r1 = excluded.r1, r2 = excluded.r2, r3 = excluded.r3, refreshed = excluded.refreshed",
      {Q(ip.toString().toStdString()), *port, *r1, *r2, Q(r3), QVariant::fromValue(now), QVariant::fromValue(now),
       QVariant::fromValue(id)});
  if (!q || !m_db.Run("DELETE FROM tour_tables WHERE refreshed < ?", {QVariant::fromValue(now - kTableLifetimeMs)}))
    return ServerError();
  if (!transaction.Commit()) return ServerError();
  return Ack(true);
}

Reply ClubHandlers::TourReadTables(const FormFields& f) {
  const auto gid = Int(f, "vid", 0, 999999);
  if (!gid) return Text("");
  QSqlQuery* q = m_db.Run(
      "SELECT nick, rating, ip, port FROM tour_tables WHERE gid = ? AND refreshed >= ? ORDER BY opened, nick_key"
      " LIMIT 10",
      {*gid, QVariant::fromValue(clock() - kTableLifetimeMs)});
  if (!q) return ServerError();
  std::string out;
  for (int place = 1; q->next(); ++place) {
    out += "$" + std::to_string(place) + " " + S(q->value(0)) + " " + club::RealToWire(q->value(1).toDouble()) + " " +
           S(q->value(2)) + " " + S(q->value(3)) + "*";
  }
  return Text(out);
}

Reply ClubHandlers::TourRemoveTable(const FormFields& f) {
  const auto gid = Int(f, "wid", 0, 999999);
  if (!gid) return Ack(false);
  const std::int64_t id = CheckTourPlayer(*gid, f, "keyx");
  if (id == 0) return Ack(false);
  Transaction transaction(m_db);
  if (!transaction.ok()) return ServerError();
  if (!m_db.Run("DELETE FROM tour_tables WHERE gid = ? AND nick_key = (SELECT nick_key FROM tour_players WHERE id = ?)",
                {*gid, QVariant::fromValue(id)})) {
    return ServerError();
  }
  if (!transaction.Commit()) return ServerError();
  return Ack(true);
}

// ---- Photos and the directory ------------------------------------------------------------------

Reply ClubHandlers::UploadPhoto(std::string_view contentType, std::string_view body) {
  const Reply refused{200, "Refused", false};
  const auto boundary = MultipartBoundary(contentType);
  if (!boundary) return refused;
  const auto parts = ParseMultipart(body, *boundary);
  if (!parts) return refused;
  std::vector<std::pair<std::string, std::string>> fields;
  const std::string* jpeg = nullptr;
  for (const auto& p : *parts) {
    if (p.name == "file") {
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
  if (reader.format() != "jpeg" || reader.size() != QSize(kPhotoWidth, kPhotoHeight)) return refused;
  const QImage image = reader.read();
  if (image.isNull() || image.size() != QSize(kPhotoWidth, kPhotoHeight)) return refused;

  const FormFields f(std::move(fields));
  const std::int64_t id = CheckMember(f);
  m_db.FinishAll();
  if (id == 0) return refused;
  Transaction transaction(m_db);
  if (!transaction.ok()) return ServerError();
  QSqlQuery* q = m_db.Run(
      "INSERT INTO photos (nick_key, data) SELECT nick_key, ? FROM members WHERE id = ?"
      " ON CONFLICT (nick_key) DO UPDATE SET data = excluded.data",
      {bytes, QVariant::fromValue(id)});
  if (!q) return ServerError();
  if (!transaction.Commit()) return ServerError();
  return Reply{200, "Ok", false};
}

Reply ClubHandlers::DownloadPhoto(std::string_view fileName) {
  const std::string name(fileName);
  if (name.size() < 5 || name.substr(name.size() - 4) != ".jpg") return Reply{404, "", false};
  const std::string nick = name.substr(0, name.size() - 4);
  if (!AccountNick(nick)) return Reply{404, "", false};
  QSqlQuery* q = m_db.Run("SELECT data FROM photos WHERE nick_key = ?", {Key(nick)});
  if (!q) return ServerError();
  Reply r{404, "", false};
  if (q->next()) {
    const QByteArray data = q->value(0).toByteArray();
    r = Reply{200, std::string(data.constData(), static_cast<std::size_t>(data.size())), true};
  }
  m_db.FinishAll();
  return r;
}

Reply ClubHandlers::Directory(std::string_view baseUrl) const {
  const std::string base(baseUrl);
  const auto path = [&](const char* p) { return files::StoredAddress(base + p); };
  return Text("Quarnel club service directory\r\nAccPath=" + path("/account") + "#\r\nWTGamesPatt=" + path("/records") +
              "#\r\nStatPath=" + path("/stats") + "#\r\n");
}

}  // namespace quarnel::server
