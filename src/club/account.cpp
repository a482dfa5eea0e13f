#include "club/account.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QUrl>
#include <cerrno>
#include <cmath>
#include <cstdio>

#include "club/club_client.h"
#include "club/outbox_sender.h"
#include "files/cipher.h"
#include "files/club.h"
#include "files/constants.h"
#include "files/text.h"

namespace quarnel::club {

namespace {

using namespace account_words;

// Writes `bytes` to `path` through a temporary file created readable by its
// owner only, so the enciphered password is never readable by others, not
// even for the moment before the rename.
bool WritePrivateFile(const std::string& path, const std::string& bytes) {
  const std::string temp = path + ".tmp" + std::to_string(::getpid());
  ::unlink(temp.c_str());
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  std::size_t done = 0;
  bool ok = true;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  ok = ok && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  ok = ok && std::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

const files::TextCipher& AccountCipher() {
  static const files::TextCipher cipher(files::CipherKey::Account);
  return cipher;
}

}  // namespace

// ---- The local user file ------------------------------------------------------

std::optional<StoredLogin> ReadUserFile(const std::string& path) {
  const auto lines = files::ReadTextLines(path);
  if (!lines || lines->size() < 3 || (*lines)[0] != kUserFileHeader) return std::nullopt;
  return StoredLogin{(*lines)[1], (*lines)[2]};
}

bool WriteUserFile(const std::string& path, const StoredLogin& login) {
  std::string bytes;
  for (const std::string& line : {std::string(kUserFileHeader), login.nick, login.pwC})
    bytes += files::Utf8ToCp1251(line) + "\r\n";
  return WritePrivateFile(path, bytes);
}

std::optional<std::string> StoredPassword(std::string_view pwC) {
  auto pw = AccountCipher().DecodeText(pwC);
  if (!pw) return std::nullopt;
  for (char& c : *pw) {
    if (c == ' ' || c == '#' || c == '$') c = '-';
  }
  return pw;
}

// ---- Numbers ------------------------------------------------------------------

double RatingOf(int kon, int sco) {
  if (kon <= 0) return 0.0;
  return static_cast<double>(sco) / kon + kon / 1000.0;
}

std::string RatingText(double rating) {
  const long long thousandths = files::RoundHalfEven(rating * 1000.0);
  const long long whole = std::llabs(thousandths) / 1000, part = std::llabs(thousandths) % 1000;
  char text[48];
  std::snprintf(text, sizeof text, "%s%lld,%03lld", thousandths < 0 ? "-" : "", whole, part);
  return text;
}

bool IsPhoto(const QByteArray& bytes) {
  QByteArray copy = bytes;
  QBuffer buffer(&copy);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "jpeg");
  reader.setAutoTransform(false);
  if (reader.format() != "jpeg" || reader.size() != QSize(kPhotoWidth, kPhotoHeight)) return false;
  const QImage image = reader.read();
  return !image.isNull() && image.size() == QSize(kPhotoWidth, kPhotoHeight);
}

std::string ClubGameName(const std::string& nick) { return files::FirstChars(nick, 10); }

const std::array<InfoField, kInfoFields> kInfoFieldTable = {{
    {&TInfo14::Name1, "Name1", 20, 335, InfoUse::Show},
    {&TInfo14::Name2, "Name2", 20, 336, InfoUse::Show},
    {&TInfo14::About, "About", 50, 337, InfoUse::Copy},
    {&TInfo14::Telephone, "Telephone", 20, 338, InfoUse::Copy},
    {&TInfo14::EMailO, "EMailO", 50, 339, InfoUse::Copy},
    {&TInfo14::WebSite, "WebSite", 50, 340, InfoUse::Link},
    {&TInfo14::Skype, "Skype", 50, 341, InfoUse::Copy},
    {&TInfo14::OK, "OK", 50, 342, InfoUse::Link},
    {&TInfo14::VK, "VK", 50, 343, InfoUse::Link},
    {&TInfo14::Telegram, "Telegram", 50, 344, InfoUse::Copy},
    {&TInfo14::FaceBook, "FaceBook", 60, 345, InfoUse::Link},
    {&TInfo14::Twitter, "Twitter", 50, 346, InfoUse::Link},
    {&TInfo14::Instagramm, "Instagramm", 50, 347, InfoUse::Link},
    {&TInfo14::YouTube, "YouTube", 50, 348, InfoUse::Link},
}};

bool IsWebAddress(const std::string& text) {
  const QUrl url(QString::fromStdString(text).trimmed(), QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty()) return false;
  const QString scheme = url.scheme().toLower();
  return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

InfoClick ClickOnInfo(const InfoField& field, const std::string& text) {
  if (field.use == InfoUse::Show || text.empty()) return InfoClick::Nothing;
  if (field.use == InfoUse::Link && IsWebAddress(text)) return InfoClick::Open;
  return InfoClick::Copy;
}

// ---- The account ----------------------------------------------------------------

Account::Account(ClubClient& client, std::string dataFolder) : m_client(client), m_dataFolder(std::move(dataFolder)) {}

std::string Account::UserFilePath() const { return m_dataFolder + "/" + kUserFileName; }
std::string Account::PhotoFolder() const { return m_dataFolder + "/Ava"; }
bool Account::LocalFileExists() const { return QFile::exists(QString::fromStdString(UserFilePath())); }

bool Account::RefreshTop10() {
  auto top = AwaitClub<std::optional<List10<TNuvTop10>>>(
      m_client, [&](auto done) { m_client.ReadTop10(done); }, std::nullopt);
  if (top) m_top10 = top;
  m_top10Failed = !top;
  return top.has_value();
}

bool Account::RefreshMembers() {
  auto count = AwaitClub<std::optional<int>>(
      m_client, [&](auto done) { m_client.CountMembers(done); }, std::nullopt);
  if (count) m_members = count;
  return count.has_value();
}

void Account::ReadPlace() {
  const double rating = m_game.Rating;
  auto place = AwaitClub<std::optional<int>>(
      m_client, [&](auto done) { m_client.ReadRatingPlace(rating, done); }, std::nullopt);
  if (place) m_game.Place = *place;
}

bool Account::RefreshGame() {
  if (!LoggedIn()) return false;
  auto game = AwaitClub<std::optional<TNuvGame>>(
      m_client, [&](auto done) { m_client.ReadGameRecord(m_user.Nick, m_user.Pw, done); }, std::nullopt);
  m_gameRead = game.has_value();
  if (!game) return false;
  m_game = *game;
  m_gameKnown = true;
  ReadPlace();
  return true;
}

std::optional<QByteArray> Account::Download(const std::string& nick) {
  return AwaitClub<std::optional<QByteArray>>(
      m_client, [&](auto done) { m_client.DownloadPhoto(nick, done); }, std::nullopt);
}

bool Account::DownloadOwnPhoto() {
  if (!LoggedIn()) return false;
  auto photo = Download(m_user.Nick);
  m_ownPhoto = photo && IsPhoto(*photo) ? *photo : QByteArray();
  return !m_ownPhoto.isEmpty();
}

bool Account::RefreshOwnInfo() {
  if (!LoggedIn()) return false;
  auto info = AwaitClub<std::optional<TInfo14>>(
      m_client, [&](auto done) { m_client.ReadInfo(m_user.Nick, done); }, std::nullopt);
  if (info) m_user.Info = *info;
  return info.has_value();
}

std::string Account::ChairmanNick() const { return m_top10 ? (*m_top10)[0].Nick : std::string(); }

std::string Account::ChairmanSex() const { return ChairmanNick().empty() ? "M" : (*m_top10)[0].Sex; }

void Account::RefreshChairman() {
  const std::string nick = ChairmanNick();
  if (nick.empty()) return;
  auto info = AwaitClub<std::optional<TInfo14>>(
      m_client, [&](auto done) { m_client.ReadInfo(nick, done); }, std::nullopt);
  m_chairmanInfo = info.value_or(TInfo14{});
  auto photo = Download(nick);
  m_chairmanPhoto = photo && IsPhoto(*photo) ? *photo : QByteArray();
}

void Account::ReadForWindow() {
  RefreshTop10();
  if (LoggedIn()) RefreshGame();
  RefreshMembers();
  if (LoggedIn()) {
    DownloadOwnPhoto();
    RefreshOwnInfo();
  }
  RefreshChairman();
}

void Account::AfterLogin(const TNuvUser& answer, const std::string& pw) {
  const TInfo14 info = m_user.Info;
  m_user = answer;
  m_user.Info = info;
  m_user.Pw = pw;
  m_user.PwC = AccountCipher().EncodeText(pw);
}

RegisterResult Account::Create(bool playRated, const std::string& today) {
  TNuvUser user = m_user;
  user.DateR = today;
  user.R01 = user.R02 = user.R03 = "xxx";
  user.R04 = user.R05 = user.R06 = 0;
  const RegisterResult result = AwaitClub<RegisterResult>(
      m_client, [&](auto done) { m_client.RegisterAccount(user, done); }, RegisterResult::Failure);
  if (result != RegisterResult::Created) {
    Say(result == RegisterResult::NickTaken ? kNickTaken : kNotCreated);
    m_state = AccountState::LoggedOut;
    m_user.DateR = "00.00.0000";
    return result;
  }
  Say(kCreated);
  m_user = user;
  m_user.PwC = AccountCipher().EncodeText(user.Pw);
  m_state = playRated ? AccountState::Rated : AccountState::LoggedIn;
  RefreshMembers();
  const std::string nick = user.Nick, pw = user.Pw;
  auto answer = AwaitClub<std::optional<TNuvUser>>(
      m_client, [&](auto done) { m_client.Login(nick, pw, done); }, std::nullopt);
  if (answer) AfterLogin(*answer, pw);
  auto game = AwaitClub<std::optional<TNuvGame>>(
      m_client, [&](auto done) { m_client.ReadGameRecordAtCreation(nick, pw, done); }, std::nullopt);
  m_gameRead = m_gameKnown = game.has_value();
  m_game = game.value_or(TNuvGame{});
  ReadPlace();
  RefreshOwnInfo();
  return result;
}

bool Account::LogIn(const std::string& nick, const std::string& pw) {
  auto answer = AwaitClub<std::optional<TNuvUser>>(
      m_client, [&](auto done) { m_client.Login(nick, pw, done); }, std::nullopt);
  if (!answer) {
    Say(kLoginFailed);
    return false;
  }
  m_user.Info = {};
  AfterLogin(*answer, pw);
  m_state = AccountState::LoggedIn;
  m_gameKnown = false;
  RefreshGame();
  RefreshMembers();
  DownloadOwnPhoto();
  RefreshOwnInfo();
  RefreshChairman();
  return true;
}

void Account::SignOut() {
  m_state = AccountState::LoggedOut;
  m_user.R04 = m_user.R05 = m_user.R06 = 0;
  m_ownPhoto.clear();
  m_gameRead = m_gameKnown = false;
}

void Account::SetPlayRated(bool on) {
  if (on && m_state == AccountState::LoggedIn) m_state = AccountState::Rated;
  if (!on && m_state == AccountState::Rated) m_state = AccountState::LoggedIn;
}

bool Account::SaveLogin() {
  if (!LoggedIn()) return false;
  return WriteUserFile(UserFilePath(), {m_user.Nick, m_user.PwC});
}

bool Account::DeleteLogin() {
  const std::string path = UserFilePath();
  if (std::remove(path.c_str()) != 0 && errno != ENOENT) return false;
  return !LocalFileExists();
}

void Account::AutoLogin(std::function<void(bool)> done) {
  const auto stored = ReadUserFile(UserFilePath());
  const auto pw = stored ? StoredPassword(stored->pwC) : std::nullopt;
  if (!stored || !pw) {
    if (done) done(false);
    return;
  }
  const std::string nick = stored->nick, password = *pw;
  m_client.Login(nick, password, [this, password, done](std::optional<TNuvUser> answer) {
    // The player may have logged in by hand meanwhile.
    const bool accepted = answer.has_value() && m_state == AccountState::LoggedOut;
    if (accepted) {
      m_user.Info = {};
      AfterLogin(*answer, password);
      m_state = AccountState::LoggedIn;
    }
    if (done) done(accepted);
  });
}

bool Account::SaveInfo(TInfo14 info) {
  if (!LoggedIn()) return false;
  for (std::string* text :
       {&info.Name1, &info.Name2, &info.About, &info.Telephone, &info.EMailO, &info.Skype, &info.WebSite, &info.OK,
        &info.VK, &info.Telegram, &info.FaceBook, &info.Twitter, &info.Instagramm, &info.YouTube}) {
    for (char& c : *text) {
      if (c == '$' || c == '~') c = ' ';
    }
  }
  const bool saved = AwaitClub<bool>(
      m_client, [&](auto d) { m_client.SaveInfo(m_user.Nick, m_user.Pw, info, d); }, false);
  if (saved) {
    RefreshOwnInfo();
  } else {
    Say(kCouldNotConnect);
  }
  return saved;
}

bool Account::UploadPhoto(const QByteArray& jpeg) {
  if (!IsPhoto(jpeg)) {
    Say(kPhotoSize);
    return false;
  }
  if (!LoggedIn() || CheckAccountField(FieldKind::Nick, m_user.Nick) != FieldCheck::Valid) {
    Say(kPhotoFailed);
    return false;
  }
  // A local copy of the photo under the member's nick.
  QDir().mkpath(QString::fromStdString(PhotoFolder()));
  files::WriteFileAtomically(PhotoFolder() + "/" + m_user.Nick + ".jpg", std::string_view(jpeg.data(), jpeg.size()));
  const bool sent = AwaitClub<bool>(
      m_client, [&](auto d) { m_client.UploadPhoto(m_user.Nick, m_user.Pw, jpeg, d); }, false);
  if (!sent) {
    Say(kPhotoFailed);
    return false;
  }
  DownloadOwnPhoto();
  return true;
}

// ---- Games for the global rating --------------------------------------------------

bool Account::WriteGame(const TNuvGame& game) {
  return AwaitClub<bool>(
      m_client, [&](auto d) { m_client.WriteGameRecord(m_user.Nick, m_user.Pw, game, d); }, false);
}

bool Account::StartRatedGame(files::PlayerRecord& slot) {
  bool ok = false;
  if (LoggedIn()) {
    auto read = AwaitClub<std::optional<TNuvGame>>(
        m_client, [&](auto done) { m_client.ReadGameRecord(m_user.Nick, m_user.Pw, done); }, std::nullopt);
    if (read) {
      m_game = *read;
      m_gameRead = m_gameKnown = true;
      // Until its result arrives the game counts as lost.
      TNuvGame lost = m_game;
      ++lost.Kon;
      ++lost.Won;
      --lost.Sco;
      ++lost.KonL;
      ++lost.WonL;
      --lost.ScoL;
      lost.Rating = files::RoundThousandths(RatingOf(lost.Kon, lost.Sco));
      if (lost.KonL >= 10) lost.KonL = lost.WinL = lost.WonL = lost.NihL = lost.ScoL = 0;
      ok = WriteGame(lost);
    }
  }
  if (!ok) {
    Say(kCouldNotConnect);
    SignOut();
    return false;
  }
  m_ratedInProgress = true;
  FillClubSlot(slot);
  return true;
}

void Account::FillClubSlot(files::PlayerRecord& slot) const {
  const files::PlayerRecord before = slot;
  slot.name = ClubGameName(m_user.Nick);
  slot.totalRounds = m_game.Kon;
  slot.prizes = m_game.Win;
  slot.penalties = m_game.Won;
  slot.draws = m_game.Nih;
  slot.generalScore = m_game.Sco;
  slot.cycleRounds = m_game.KonL;
  slot.cyclePrizes = m_game.WinL;
  slot.cyclePenalties = m_game.WonL;
  slot.cycleDraws = m_game.NihL;
  slot.cycleScore = m_game.ScoL;
  if (before.IsEmpty()) slot.rating = slot.computerRating = 1200;
}

void Account::EndRatedGame(const files::PlayerRecord& slot) {
  std::string kept;  // the result's outbox entry: a repeat sends the same one
  for (;;) {
    const TNuvGame remembered = m_game;
    TNuvGame g = m_game;
    g.Kon = slot.totalRounds;
    g.Win = slot.prizes;
    g.Won = slot.penalties;
    g.Nih = slot.draws;
    g.Sco = slot.generalScore;
    g.Rating = RatingOf(g.Kon, g.Sco);
    if (slot.cycleRounds > 9) {
      g.Best = std::max(g.Best, slot.cycleScore);
      g.KonL = g.WinL = g.WonL = g.NihL = g.ScoL = 0;
    } else {
      g.KonL = slot.cycleRounds;
      g.WinL = slot.cyclePrizes;
      g.WonL = slot.cyclePenalties;
      g.NihL = slot.cycleDraws;
      g.ScoL = slot.cycleScore;
    }
    const bool written = AwaitClub<bool>(
        m_client,
        [&](auto d) {
          SendResult(m_client, m_outbox, OutboxKind::GameRecord, WriteGameRecordRequest(m_user.Nick, m_user.Pw, g),
                     kept, [d](bool accepted, const auto&) { d(accepted); });
        },
        false);
    if (written) {
      m_game = g;
      ReadPlace();
      break;
    }
    m_game = remembered;
    if (!Ask(kCouldNotConnect, kRepeat)) break;
  }
  m_ratedInProgress = false;
  if (m_state == AccountState::Rated) m_state = AccountState::LoggedIn;
}

std::optional<int> Account::WriteTopTenEntry(int cycleScore) {
  constexpr int kClubMembersList = files::GameCode + 300;
  TNuvRecord entry = PresetRecord(kClubMembersList);
  entry.Nick = m_user.Nick;
  entry.City = m_user.City;
  entry.Country = m_user.Country1;
  entry.Score = cycleScore;
  entry.R07 = m_user.Sex;
  entry.R09 = "#";
  entry.R10 = "#";
  std::string kept;  // the entry's outbox entry: a repeat sends the same one
  for (;;) {
    auto place = AwaitClub<std::optional<int>>(
        m_client,
        [&](auto d) {
          SendResult(
              m_client, m_outbox, OutboxKind::TopTenEntry, WriteRecordRequest(kClubMembersList, entry), kept,
              [d](bool, const std::optional<std::string>& reply) { d(reply ? ReplyNumber(*reply) : std::nullopt); });
        },
        std::nullopt);
    if (place) return place;
    if (!Ask(kNotWritten, kRepeat)) return std::nullopt;
  }
}

}  // namespace quarnel::club
