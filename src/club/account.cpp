// SPDX-License-Identifier: GPL-3.0-or-later
#include "club/account.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPointer>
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
  // The process id keeps two running programs from sharing a temporary file. It lies beside the
  // target because rename replaces a file in one step only within the same file system.
  const std::string temp = path + ".tmp" + std::to_string(::getpid());
  ::unlink(temp.c_str());
  // O_EXCL makes the open fail if the name exists again after the unlink, so the file written to
  // is one created here with mode 0600.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  std::size_t done = 0;
  bool ok = true;
  // write may take fewer bytes than offered, so the loop goes on from `done`. An interrupted call
  // is repeated; another error, or a call that writes nothing, ends the attempt.
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  // The data is flushed before the rename, so that a crash does not leave the final name on a
  // half-written file. close stands first in its expression so that it runs even after an earlier
  // failure, and its own error counts as well.
  ok = ok && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  ok = ok && std::rename(temp.c_str(), path.c_str()) == 0;
  // On failure the temporary file is removed, and the old file at `path` is left as it was.
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

// The cipher is built on first use and shared by StoredPassword and the places that fill PwC, so
// what one enciphers the other can read.
const files::TextCipher& AccountCipher() {
  static const files::TextCipher cipher(files::CipherKey::Account);
  return cipher;
}

}  // namespace

// ---- The local user file ------------------------------------------------------

std::optional<StoredLogin> ReadUserFile(const std::string& path) {
  const auto lines = files::ReadTextLines(path);
  // The file needs the header, the nick and the enciphered password, in that order. Further lines
  // are ignored; a missing file, a short one or a different header all give nothing.
  if (!lines || lines->size() < 3 || (*lines)[0] != kUserFileHeader) return std::nullopt;
  return StoredLogin{(*lines)[1], (*lines)[2]};
}

bool WriteUserFile(const std::string& path, const StoredLogin& login) {
  std::string bytes;
  // The order of the lines must match the indices in ReadUserFile. `login.pwC` is expected to be
  // enciphered already, as it is written without further change.
  for (const std::string& line : {std::string(kUserFileHeader), login.nick, login.pwC})
    bytes += files::Utf8ToCp1251(line) + "\r\n";
  return WritePrivateFile(path, bytes);
}

// Gives nothing when the text cannot be deciphered. Space, # and $ in the result become '-', so a
// stored password holding one of them is sent in that changed form by AutoLogin.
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
  // No rounds means rating 0, which also avoids the division by zero. Otherwise it is the score
  // per round plus a thousandth for each round played: 5 points in 20 rounds give 0.25 + 0.02 =
  // 0.27.
  if (kon <= 0) return 0.0;
  return static_cast<double>(sco) / kon + kon / 1000.0;
}

std::string RatingText(double rating) {
  // Rounding to whole thousandths comes first and the sign is taken from the result, so a tiny
  // negative rating prints as "0,000" without a minus. -0.27 becomes -270 and prints as "-0,270".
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
  // An EXIF orientation is not applied, so the size read from the header and the size of the
  // decoded image refer to the same layout.
  reader.setAutoTransform(false);
  // The header is checked before the picture is decoded, so an image of the wrong size is turned
  // down without unpacking it. The decoding after it finds files whose header is right but whose
  // body cannot be read.
  if (reader.format() != "jpeg" || reader.size() != QSize(kPhotoWidth, kPhotoHeight)) return false;
  const QImage image = reader.read();
  return !image.isNull() && image.size() == QSize(kPhotoWidth, kPhotoHeight);
}

std::string ClubGameName(const std::string& nick) { return files::FirstChars(nick, 10); }

// The member pointer lets one piece of code reach any of these texts, and the last column steers
// ClickOnInfo. SaveInfo names the same fourteen members in a list of its own, so a field added
// here has to be added there too.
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
  // A bare host name without a scheme is parsed as a path and leaves the host empty, so it does
  // not count as a web address.
  if (!url.isValid() || url.host().isEmpty()) return false;
  const QString scheme = url.scheme().toLower();
  return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

InfoClick ClickOnInfo(const InfoField& field, const std::string& text) {
  if (field.use == InfoUse::Show || text.empty()) return InfoClick::Nothing;
  // A link field whose text is not an http or https address falls through to Copy, so it is not
  // handed on for opening.
  if (field.use == InfoUse::Link && IsWebAddress(text)) return InfoClick::Open;
  return InfoClick::Copy;
}

// ---- The account ----------------------------------------------------------------

Account::Account(ClubClient& client, std::string dataFolder, QObject* parent)
    : QObject(parent), m_client(client), m_dataFolder(std::move(dataFolder)) {}

std::string Account::UserFilePath() const { return m_dataFolder + "/" + kUserFileName; }
std::string Account::PhotoFolder() const { return m_dataFolder + "/Ava"; }
bool Account::LocalFileExists() const { return QFile::exists(QString::fromStdString(UserFilePath())); }

template <typename T>
Account::Done<T> Account::Answer(std::function<void(T)> handle) {
  // The windows start waiting with the first request.
  if (m_busy++ == 0) emit Changed();
  // The guarded pointer lets a reply arrive after the account is gone. In that case the handler is
  // skipped, and with it the `done` inside it, so handlers may use `this` freely.
  return [self = QPointer<Account>(this), handle = std::move(handle)](T value) {
    if (!self) return;
    // The handler may send the next request of its chain first, so the
    // account stays busy from one step to the next.
    handle(std::move(value));
    // The handler may itself lead to the account being deleted, for example through a caller's
    // `done`, so the pointer is checked again before the counter is touched.
    if (!self) return;
    --self->m_busy;
    emit self->Changed();
  };
}

void Account::RefreshTop10(Done<bool> done) {
  m_client.ReadTop10(Answer<std::optional<List10<TNuvTop10>>>([this, done](auto top) {
    // A failed read keeps the last list that was received and just sets the failure flag, so old
    // data can still be shown.
    if (top) m_top10 = top;
    m_top10Failed = !top;
    if (done) done(top.has_value());
  }));
}

void Account::RefreshMembers(Done<bool> done) {
  m_client.CountMembers(Answer<std::optional<int>>([this, done](std::optional<int> count) {
    if (count) m_members = count;
    if (done) done(count.has_value());
  }));
}

void Account::ReadPlace(std::function<void()> done) {
  // The session number changes at each login and sign-out. A reply that carries an older number
  // belongs to an earlier login, and its place is not stored; `done` runs all the same.
  const int session = m_session;
  m_client.ReadRatingPlace(m_game.Rating, Answer<std::optional<int>>([this, session, done](std::optional<int> place) {
                             if (place && session == m_session) m_game.Place = *place;
                             if (done) done();
                           }));
}

void Account::RefreshGame(Done<bool> done) {
  if (!LoggedIn()) {
    if (done) done(false);
    return;
  }
  const int session = m_session;
  m_client.ReadGameRecord(m_user.Nick, m_user.Pw,
                          Answer<std::optional<TNuvGame>>([this, session, done](std::optional<TNuvGame> game) {
                            if (session != m_session) {
                              if (done) done(false);
                              return;
                            }
                            // m_gameRead tells whether the latest read worked, while m_gameKnown
                            // stays true after a later failure, because the record in m_game is
                            // still the last one received.
                            m_gameRead = game.has_value();
                            if (!game) {
                              if (done) done(false);
                              return;
                            }
                            m_game = *game;
                            m_gameKnown = true;
                            // The place is asked for after the record, since the request needs the
                            // new rating. A failure to read the place does not turn the result
                            // into false.
                            ReadPlace([done] {
                              if (done) done(true);
                            });
                          }));
}

void Account::Download(const std::string& nick, Done<std::optional<QByteArray>> done) {
  m_client.DownloadPhoto(nick, Answer<std::optional<QByteArray>>(std::move(done)));
}

void Account::DownloadOwnPhoto(Done<bool> done) {
  if (!LoggedIn()) {
    if (done) done(false);
    return;
  }
  const int session = m_session;
  Download(m_user.Nick, [this, session, done](std::optional<QByteArray> photo) {
    // A missing or unsuitable photo empties the stored one, so that an outdated picture does not
    // stay. A reply for an earlier session leaves the photo of the present member alone.
    if (session == m_session) m_ownPhoto = photo && IsPhoto(*photo) ? *photo : QByteArray();
    if (done) done(session == m_session && !m_ownPhoto.isEmpty());
  });
}

void Account::RefreshOwnInfo(Done<bool> done) {
  if (!LoggedIn()) {
    if (done) done(false);
    return;
  }
  const int session = m_session;
  m_client.ReadInfo(m_user.Nick, Answer<std::optional<TInfo14>>([this, session, done](std::optional<TInfo14> info) {
                      const bool taken = info && session == m_session;
                      if (taken) m_user.Info = *info;
                      if (done) done(taken);
                    }));
}

std::string Account::ChairmanNick() const { return m_top10 ? (*m_top10)[0].Nick : std::string(); }

// Without a Top 10 the nick is empty and the answer is "M". The check also guards the dereference,
// because a nick can be present only when the list is.
std::string Account::ChairmanSex() const { return ChairmanNick().empty() ? "M" : (*m_top10)[0].Sex; }

void Account::RefreshChairman(std::function<void()> done) {
  const std::string nick = ChairmanNick();
  if (nick.empty()) {
    if (done) done();
    return;
  }
  m_client.ReadInfo(nick, Answer<std::optional<TInfo14>>([this, nick, done](std::optional<TInfo14> info) {
                      // The info is replaced even when the read fails, by an empty one, so that
                      // texts of a former chairman do not stand beside a new nick. The photo is
                      // then fetched in the same chain, and `done` waits for both.
                      m_chairmanInfo = info.value_or(TInfo14{});
                      Download(nick, [this, done](std::optional<QByteArray> photo) {
                        m_chairmanPhoto = photo && IsPhoto(*photo) ? *photo : QByteArray();
                        if (done) done();
                      });
                    }));
}

void Account::ReadForWindow(std::function<void()> done) {
  // The reads are independent but for the chairman's, which needs the Top 10.
  auto left = std::make_shared<int>(LoggedIn() ? 5 : 2);
  auto one = [left, done] {
    if (--*left == 0 && done) done();
  };
  // The chairman is refreshed even if the Top 10 could not be read; the list kept from before then
  // supplies the nick. Failed reads count as finished too, so `done` says nothing about success.
  RefreshTop10([this, one](bool) { RefreshChairman(one); });
  RefreshMembers([one](bool) { one(); });
  if (LoggedIn()) {
    RefreshGame([one](bool) { one(); });
    DownloadOwnPhoto([one](bool) { one(); });
    RefreshOwnInfo([one](bool) { one(); });
  }
}

void Account::AfterLogin(const TNuvUser& answer, const std::string& pw) {
  // The info texts are carried over the assignment from the current m_user. Callers that switch to
  // another member clear them first, as LogIn and AutoLogin do. The password comes from what was
  // entered and not from the answer, and PwC is derived from it again so that the two agree.
  const TInfo14 info = m_user.Info;
  m_user = answer;
  m_user.Info = info;
  m_user.Pw = pw;
  m_user.PwC = AccountCipher().EncodeText(pw);
}

void Account::Create(bool playRated, const std::string& today, Done<RegisterResult> done) {
  // Works on a copy of the entered data, so the reply is handled with exactly the values that were
  // sent, even if m_user changes in the meantime.
  TNuvUser user = m_user;
  user.DateR = today;
  user.R01 = user.R02 = user.R03 = "xxx";
  user.R04 = user.R05 = user.R06 = 0;
  m_client.RegisterAccount(
      user, Answer<RegisterResult>([this, user, playRated, done](RegisterResult result) {
        if (result != RegisterResult::Created) {
          m_state = AccountState::LoggedOut;
          m_user.DateR = "00.00.0000";
          Say(result == RegisterResult::NickTaken ? kNickTaken : kNotCreated);
          if (done) done(result);
          return;
        }
        // The new session begins before any further request is sent, so that replies still under
        // way for an earlier login are recognised as old.
        ++m_session;
        m_user = user;
        m_user.Info = {};
        m_user.PwC = AccountCipher().EncodeText(user.Pw);
        m_state = playRated ? AccountState::Rated : AccountState::LoggedIn;
        m_gameRead = m_gameKnown = false;
        m_ownPhoto.clear();
        const int session = m_session;
        const std::string nick = user.Nick, pw = user.Pw;
        RefreshMembers();
        // The account counts as logged in already; this login fetches the service's own view of
        // the new member. If it fails, the data sent at registration stays and the chain goes on
        // to the game record.
        m_client.Login(nick, pw, Answer<std::optional<TNuvUser>>([this, session, nick, pw, done](auto answer) {
                         if (session != m_session) {
                           if (done) done(RegisterResult::Created);
                           return;
                         }
                         if (answer) AfterLogin(*answer, pw);
                         m_client.ReadGameRecordAtCreation(
                             nick, pw,
                             Answer<std::optional<TNuvGame>>([this, session, done](std::optional<TNuvGame> game) {
                               // If the player has signed out or changed the login meanwhile, the
                               // account was still created, so `done` reports Created while the
                               // record is dropped.
                               if (session != m_session) {
                                 if (done) done(RegisterResult::Created);
                                 return;
                               }
                               m_gameRead = m_gameKnown = game.has_value();
                               // Without an answer the record starts empty, and both flags above
                               // show that it was not read.
                               m_game = game.value_or(TNuvGame{});
                               ReadPlace();
                               RefreshOwnInfo();
                               if (done) done(RegisterResult::Created);
                             }));
                       }));
        Say(kCreated);
      }));
}

void Account::LogIn(const std::string& nick, const std::string& pw, Done<bool> done) {
  m_client.Login(nick, pw, Answer<std::optional<TNuvUser>>([this, pw, done](std::optional<TNuvUser> answer) {
                   // A refused login leaves the present session, state and data untouched.
                   if (!answer) {
                     Say(kLoginFailed);
                     if (done) done(false);
                     return;
                   }
                   ++m_session;
                   // Cleared before AfterLogin, which would otherwise carry the previous member's
                   // texts over to this one.
                   m_user.Info = {};
                   AfterLogin(*answer, pw);
                   m_state = AccountState::LoggedIn;
                   m_gameKnown = m_gameRead = false;
                   m_ownPhoto.clear();
                   // These reads run side by side, and `done` does not wait for them: it reports
                   // the login alone. The windows learn of the later data through Changed.
                   RefreshGame();
                   RefreshMembers();
                   DownloadOwnPhoto();
                   RefreshOwnInfo();
                   RefreshChairman();
                   if (done) done(true);
                 }));
}

void Account::SignOut() {
  // The new number makes replies that are still under way count as old, so they cannot bring back
  // data of the member who has left.
  ++m_session;
  m_state = AccountState::LoggedOut;
  m_user.R04 = m_user.R05 = m_user.R06 = 0;
  m_ownPhoto.clear();
  m_gameRead = m_gameKnown = false;
  m_ratedInProgress = false;
  emit Changed();
}

void Account::SetPlayRated(bool on) {
  // The choice is locked while a rated game runs. When logged out, neither condition below holds
  // and the state stays as it is.
  if (m_ratedInProgress) return;
  if (on && m_state == AccountState::LoggedIn) m_state = AccountState::Rated;
  if (!on && m_state == AccountState::Rated) m_state = AccountState::LoggedIn;
  emit Changed();
}

bool Account::SaveLogin() {
  if (!LoggedIn()) return false;
  // Stores the enciphered PwC and not the plain password; AutoLogin reverses it through
  // StoredPassword.
  const bool saved = WriteUserFile(UserFilePath(), {m_user.Nick, m_user.PwC});
  emit Changed();
  return saved;
}

bool Account::DeleteLogin() {
  const std::string path = UserFilePath();
  // A file that was not there counts as deleted. The second look makes sure that nothing is left
  // at the path.
  const bool gone = (std::remove(path.c_str()) == 0 || errno == ENOENT) && !LocalFileExists();
  emit Changed();
  return gone;
}

void Account::AutoLogin(Done<bool> done) {
  const auto stored = ReadUserFile(UserFilePath());
  const auto pw = stored ? StoredPassword(stored->pwC) : std::nullopt;
  if (!stored || !pw) {
    if (done) done(false);
    return;
  }
  const std::string nick = stored->nick, password = *pw;
  // This request does not go through Answer, so the windows are not shown as busy, and the
  // deletion guard has to be made here. A failure produces no message, and a success starts no
  // further reads, unlike LogIn.
  m_client.Login(nick, password, [self = QPointer<Account>(this), password, done](std::optional<TNuvUser> answer) {
    if (!self) return;
    // The player may have logged in by hand meanwhile.
    const bool accepted = answer.has_value() && self->m_state == AccountState::LoggedOut;
    if (accepted) {
      ++self->m_session;
      self->m_user.Info = {};
      self->AfterLogin(*answer, password);
      self->m_state = AccountState::LoggedIn;
      emit self->Changed();
    }
    if (done) done(accepted);
  });
}

void Account::SaveInfo(TInfo14 info, Done<bool> done) {
  if (!LoggedIn()) {
    if (done) done(false);
    return;
  }
  // `info` is a copy, so the replacements do not reach the caller's texts. Each $ or ~ becomes a
  // space, and it is the cleaned text that is sent and later stored in m_user.
  for (std::string* text :
       {&info.Name1, &info.Name2, &info.About, &info.Telephone, &info.EMailO, &info.Skype, &info.WebSite, &info.OK,
        &info.VK, &info.Telegram, &info.FaceBook, &info.Twitter, &info.Instagramm, &info.YouTube}) {
    for (char& c : *text) {
      if (c == '$' || c == '~') c = ' ';
    }
  }
  const int session = m_session;
  m_client.SaveInfo(m_user.Nick, m_user.Pw, info, Answer<bool>([this, session, info, done](bool saved) {
                      if (!saved || session != m_session) {
                        // The message appears only if the saving itself failed. When the session
                        // has changed, the caller gets false without a message, and the new
                        // member's info is not overwritten.
                        if (!saved) Say(kCouldNotConnect);
                        if (done) done(false);
                        return;
                      }
                      // The service holds this now, whether or not the read-back
                      // answers: an older text must never be shown or sent again.
                      m_user.Info = info;
                      RefreshOwnInfo([done](bool) {
                        if (done) done(true);
                      });
                    }));
}

void Account::UploadPhoto(const QByteArray& jpeg, Done<bool> done) {
  if (!IsPhoto(jpeg)) {
    Say(kPhotoSize);
    if (done) done(false);
    return;
  }
  // The nick must pass the field check because it becomes part of a file name below.
  if (!LoggedIn() || CheckAccountField(FieldKind::Nick, m_user.Nick) != FieldCheck::Valid) {
    Say(kPhotoFailed);
    if (done) done(false);
    return;
  }
  // A local copy of the photo under the member's nick.
  QDir().mkpath(QString::fromStdString(PhotoFolder()));
  // The local copy is written before the upload and stays even if the upload fails. Its own result
  // is not looked at, so a full disk does not stop the sending.
  files::WriteFileAtomically(PhotoFolder() + "/" + m_user.Nick + ".jpg", std::string_view(jpeg.data(), jpeg.size()));
  m_client.UploadPhoto(m_user.Nick, m_user.Pw, jpeg, Answer<bool>([this, done](bool sent) {
                         if (!sent) {
                           Say(kPhotoFailed);
                           if (done) done(false);
                           return;
                         }
                         // The photo is read back so that m_ownPhoto holds what the service
                         // delivers. The upload has succeeded by then, so `done` gets true
                         // whatever the read-back gives.
                         DownloadOwnPhoto([done](bool) {
                           if (done) done(true);
                         });
                       }));
}

// ---- Games for the global rating --------------------------------------------------

void Account::WriteGame(const TNuvGame& game, Done<bool> done) {
  m_client.WriteGameRecord(m_user.Nick, m_user.Pw, game, Answer<bool>(std::move(done)));
}

void Account::WriteGame(const TNuvGame& game, const RatedGameMark& mark, Done<bool> done) {
  m_client.WriteGameRecord(m_user.Nick, m_user.Pw, game, mark, Answer<bool>(std::move(done)));
}

void Account::StartRatedGame(Done<bool> done) {
  // Shared by the failing paths of the start: it frees the start flag, tells the player and signs
  // out, which also clears the flag of a running game.
  auto fail = [this, done] {
    m_ratedStarting = false;
    Say(kCouldNotConnect);
    SignOut();
    if (done) done(false);
  };
  if (!LoggedIn() || m_ratedStarting || m_ratedInProgress) {
    // Never two starts at once, and never without a login.
    if (m_ratedStarting || m_ratedInProgress) {
      if (done) done(false);
    } else {
      fail();
    }
    return;
  }
  m_ratedStarting = true;
  const int session = m_session;
  m_client.ReadGameRecord(m_user.Nick, m_user.Pw,
                          Answer<std::optional<TNuvGame>>([this, session, done, fail](std::optional<TNuvGame> read) {
                            if (!read || session != m_session) return fail();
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
                            // A cycle is ten rounds long. If this loss is the tenth, the cycle's
                            // counters go back to zero in the record sent.
                            if (lost.KonL >= 10) lost.KonL = lost.WinL = lost.WonL = lost.NihL = lost.ScoL = 0;
                            // The game's id travels with its provisional loss
                            // and with its result, so the service replaces
                            // this loss by this game's result alone, in
                            // whatever order the two arrive.
                            m_ratedGameId = NewOutboxId();
                            WriteGame(lost, RatedGameMark{m_ratedGameId, true},
                                      [this, session, done, fail](bool written) {
                                        if (!written || session != m_session) return fail();
                                        // The game counts as running only after the service has
                                        // confirmed the provisional loss, so the caller should
                                        // begin play from `done(true)`.
                                        m_ratedStarting = false;
                                        m_ratedInProgress = true;
                                        if (done) done(true);
                                      });
                          }));
}

void Account::FillClubSlot(files::PlayerRecord& slot) const {
  // The old slot is kept because IsEmpty has to judge it as it was before the name and the numbers
  // are filled in. An empty slot gets 1200 for both ratings, while a used one keeps its own.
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

void Account::EndRatedGame(const files::PlayerRecord& slot, std::function<void()> done) {
  if (!m_ratedInProgress) {
    // Left already (or never started): the lost round of the start stands.
    if (done) done();
    return;
  }
  // The flag is cleared when WriteResult has finished, not when it begins, so SetPlayRated stays
  // locked while the result is being sent. `done` also runs if the player gives up on repeating.
  WriteResult(slot, std::string(), m_ratedGameId, [this, done] {
    m_ratedInProgress = false;
    if (m_state == AccountState::Rated) m_state = AccountState::LoggedIn;
    if (done) done();
  });
}

void Account::WriteResult(files::PlayerRecord slot, std::string kept, std::string gameId, std::function<void()> done) {
  // Starts from the record in memory, so fields that the slot does not carry, such as Best, keep
  // their values. `done` has to be callable, since it is run here without a check.
  TNuvGame g = m_game;
  g.Kon = slot.totalRounds;
  g.Win = slot.prizes;
  g.Won = slot.penalties;
  g.Nih = slot.draws;
  g.Sco = slot.generalScore;
  g.Rating = RatingOf(g.Kon, g.Sco);
  // With the tenth round the cycle is complete: its score competes for Best and the counters start
  // again at zero. Up to nine rounds the running values are copied as they are.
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
  // The game record in memory stays as it was until the service holds the
  // new one. The record waits in the outbox meanwhile; a repeat sends that
  // same entry again.
  auto entryId = std::make_shared<std::string>(std::move(kept));
  // 1 written, 0 refused for good (the outbox tells the player), -1 no answer.
  auto answered = Answer<int>([this, g, slot, done, entryId, gameId](int written) {
    if (written == 1) {
      m_game = g;
      ReadPlace();
      done();
      return;
    }
    // The question is put only when no answer came. A repeat passes on the same entry id and game
    // id, so it stands for the same result and not for a second game. If the player declines,
    // m_game stays as it was.
    if (written == -1 && Ask(kCouldNotConnect, kRepeat)) return WriteResult(slot, *entryId, gameId, done);
    done();
  });
  SendResult(m_client, m_outbox, OutboxKind::GameRecord,
             WriteGameRecordRequest(m_user.Nick, m_user.Pw, g, RatedGameMark{gameId, false}), *entryId,
             [answered, kept = m_outbox != nullptr](bool accepted, const std::optional<std::string>& reply) {
               // A refusal counts as final only with an outbox present, as it is the outbox that
               // tells the player. Without one the same reply becomes -1, and the player is asked
               // here.
               answered(accepted ? 1 : (kept && reply && OutboxRefused(OutboxKind::GameRecord, *reply)) ? 0 : -1);
             });
}

void Account::AbandonRatedGame() {
  if (!m_ratedInProgress) return;
  // Nothing is sent: the loss recorded by StartRatedGame stands as the result. EndRatedGame called
  // after this finds the flag cleared and just runs `done`.
  m_ratedInProgress = false;
  if (m_state == AccountState::Rated) m_state = AccountState::LoggedIn;
  emit Changed();
}

void Account::WriteTopTenEntry(int cycleScore, Done<std::optional<int>> done) {
  constexpr int kClubMembersList = files::GameCode + 300;
  // The preset supplies the fields that are not set below.
  TNuvRecord entry = PresetRecord(kClubMembersList);
  entry.Nick = m_user.Nick;
  entry.City = m_user.City;
  entry.Country = m_user.Country1;
  entry.Score = cycleScore;
  entry.R07 = m_user.Sex;
  entry.R09 = "#";
  entry.R10 = "#";
  WriteEntry(entry, std::string(), std::move(done));
}

void Account::WriteEntry(TNuvRecord entry, std::string kept, Done<std::optional<int>> done) {
  constexpr int kClubMembersList = files::GameCode + 300;
  // The entry waits in the outbox until the service has it; a repeat sends
  // that same entry again.
  auto entryId = std::make_shared<std::string>(std::move(kept));
  // The place, or nothing; and whether the club refused the entry for good
  // (the outbox tells the player; a repeat would change nothing).
  using Outcome = std::pair<std::optional<int>, bool>;
  auto answered = Answer<Outcome>([this, entry, done, entryId](Outcome outcome) {
    const auto& [place, refused] = outcome;
    // A place ends the matter, and so does a final refusal. Otherwise the player is asked, and a
    // yes sends the entry again under the same id. `done` gets an empty place after a refusal or a
    // declined repeat.
    if (place || refused || !Ask(kNotWritten, kRepeat)) {
      if (done) done(place);
      return;
    }
    WriteEntry(entry, *entryId, done);
  });
  SendResult(m_client, m_outbox, OutboxKind::TopTenEntry, WriteRecordRequest(kClubMembersList, entry), *entryId,
             [answered, kept = m_outbox != nullptr](bool, const std::optional<std::string>& reply) {
               const bool refused = kept && reply && OutboxRefused(OutboxKind::TopTenEntry, *reply);
               // The place is read from the reply itself, and the accepted flag is not used. A
               // missing reply gives no place and no refusal, which leads to the question above.
               answered(Outcome{reply ? ReplyNumber(*reply) : std::nullopt, refused});
             });
}

}  // namespace quarnel::club
