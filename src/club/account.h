// SPDX-License-Identifier: GPL-3.0-or-later
// The player's club account for the whole run: who is logged in, in which
// state, the member's game record and place, the club's Top 10 and members
// count, the photos and personal information the account window shows, and
// the local user file that keeps the login for the next start.
//
// The account is a model: an operation sends its request and returns at
// once; when the answer arrives the account changes and says so with
// `changed`, and the caller's `done` (which may be empty) hears the outcome.
// While requests of the account are under way it is `Busy`, and the windows
// that show it wait (their controls disabled). Nothing here runs an event
// loop of its own, so a window may close, and the program end, while a
// request runs: the answer then only updates the account. A failed request
// changes nothing but what its step says; the player is told through
// `Prompts` by words-table entry numbers, which keeps this class free of
// any window.
#pragma once

#include <QByteArray>
#include <QObject>
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "club_wire/operations.h"
#include "club_wire/wire.h"
#include "files/club.h"

namespace quarnel::club {

class ClubClient;
class Outbox;

// 1 logged out, 2 logged in, 3 logged in and playing for the global rating.
enum class AccountState { LoggedOut = 1, LoggedIn = 2, Rated = 3 };

// Words-table entries the account speaks with.
namespace account_words {
inline constexpr int kCouldNotConnect = 272;  // "Could not connect to server!"
inline constexpr int kRepeat = 273;           // "Repeat?"
inline constexpr int kCreated = 292;          // "Your account has been successfully created!"
inline constexpr int kNickTaken = 293;        // "The club already has a player with the same Nick!"
inline constexpr int kNotCreated = 294;       // "Could not create account!"
inline constexpr int kLoginFailed = 295;      // "Login failed!"
inline constexpr int kPhotoSize = 349;        // "The photo must be in jpg format 200x250 pixels in size!"
inline constexpr int kPhotoFailed = 350;      // "Failed to upload photo to server!"
inline constexpr int kNotWritten = 212;       // "Unable to write the result of the game!"
inline constexpr int kCopied = 333;           // "Copied to clipboard!"
}  // namespace account_words

// The local user file: a header line, the nick and the enciphered password.
inline constexpr const char* kUserFileName = "NuvUser.nuv";
inline constexpr const char* kUserFileHeader = "Nuv User File";
struct StoredLogin {
  std::string nick;
  std::string pwC;  // the password as the cipher of the accounts keeps it
};
// Nothing when the file is absent, unreadable or has another first line.
std::optional<StoredLogin> ReadUserFile(const std::string& path);
// Written readable and writable by its owner only, through a temporary file
// renamed into place. False when it could not be written.
bool WriteUserFile(const std::string& path, const StoredLogin& login);
// The password of a stored login for the automatic login: deciphered, with
// every blank, "#" and "$" turned into "-" (the service's replies use them as
// separators). Nothing when the text does not decipher.
std::optional<std::string> StoredPassword(std::string_view pwC);

// The rating of a game record: Sco / Kon + Kon / 1000, 0 before any round.
double RatingOf(int kon, int sco);
// The rating rounded to three decimals and written with "," ("0,410").
std::string RatingText(double rating);

// Photos: a JPEG of exactly this size.
inline constexpr int kPhotoWidth = 200;
inline constexpr int kPhotoHeight = 250;
// Whether `bytes` decode as a JPEG of the photo's size.
bool IsPhoto(const QByteArray& bytes);

// The fourteen texts of personal information in the order the windows show
// them, with what a click on a shown row does: nothing, copy the text, or
// follow it as a web address.
enum class InfoUse { Show, Copy, Link };
struct InfoField {
  std::string TInfo14::*text;
  const char* name;  // the edit box's name in the personal information window
  int maxLength;
  int hint;  // words-table entry: "Your name" ...
  InfoUse use;
};
inline constexpr std::size_t kInfoFields = 14;
extern const std::array<InfoField, kInfoFields> kInfoFieldTable;

// A web address that may be handed to the desktop: http or https, valid,
// with a host. The personal information is typed by other members, so
// anything else (javascript:, file:, a program's own scheme) is never opened.
bool IsWebAddress(const std::string& text);

// What a click on a shown row of personal information does with `text`.
enum class InfoClick { Nothing, Copy, Open };
InfoClick ClickOnInfo(const InfoField& field, const std::string& text);

class Account : public QObject {
  Q_OBJECT
 public:
  template <typename T>
  using Done = std::function<void(T)>;

  struct Prompts {
    // A message of one words-table entry.
    std::function<void(int entry)> say;
    // A question of two entries (a line each) with Yes and No: true for Yes.
    std::function<bool(int entry, int second)> ask;
  };

  // `dataFolder` holds the local user file and the "Ava" photo folder.
  Account(ClubClient& client, std::string dataFolder, QObject* parent = nullptr);

  void SetPrompts(Prompts prompts) { m_prompts = std::move(prompts); }
  // The outbox that keeps the rated record and the Top Ten entry until the
  // service has them (none: they are sent straight).
  void SetOutbox(Outbox* outbox) { m_outbox = outbox; }
  // Tells the player one words-table entry (the windows' own messages).
  void Tell(int entry) const { Say(entry); }

  AccountState State() const { return m_state; }
  bool LoggedIn() const { return m_state != AccountState::LoggedOut; }
  // Requests of the account are under way; the windows wait for them.
  bool Busy() const { return m_busy > 0; }
  const TNuvUser& User() const { return m_user; }
  // The fields the player types before creating an account or logging in.
  TNuvUser& EditUser() { return m_user; }
  const TNuvGame& Game() const { return m_game; }
  // The last read of the game record succeeded.
  bool GameRead() const { return m_gameRead; }
  // A game record of this login was read; it is kept when a later read fails.
  bool GameKnown() const { return m_gameKnown; }
  // The last Top 10 read; a failed one keeps the list read before.
  const std::optional<List10<TNuvTop10>>& Top10() const { return m_top10; }
  bool Top10Failed() const { return m_top10Failed; }
  const std::optional<int>& Members() const { return m_members; }
  const QByteArray& OwnPhoto() const { return m_ownPhoto; }
  const QByteArray& ChairmanPhoto() const { return m_chairmanPhoto; }
  const TInfo14& ChairmanInfo() const { return m_chairmanInfo; }
  // The chairman's nick (empty before the Top 10 is read) and sex ("M" then)
  // as the Top 10 gives them.
  std::string ChairmanNick() const;
  std::string ChairmanSex() const;
  // A rated game is under way or its result is being written: the account
  // window is locked.
  bool RatedGameInProgress() const { return m_ratedInProgress; }
  // A rated game's start is being written to the service.
  bool RatedStartPending() const { return m_ratedStarting; }

  // Another club is in use: its stored login and photos are kept in
  // `folder`. Only while logged out.
  void SetFolder(std::string folder) { m_dataFolder = std::move(folder); }
  std::string UserFilePath() const;
  std::string PhotoFolder() const;
  bool LocalFileExists() const;

  // --- account window operations --------------------------------------------

  // What the window reads when it opens: the Top 10, the member's record and
  // place, the members count, the photos and the personal information. They
  // are asked for together; `done` hears when the last has answered.
  void ReadForWindow(std::function<void()> done = {});
  // "Create an account" with the typed fields; the result of the service.
  void Create(bool playRated, const std::string& today, Done<RegisterResult> done = {});
  // "Login to account": true when the service accepted the login.
  void LogIn(const std::string& nick, const std::string& pw, Done<bool> done = {});
  // "Sign out"; the local user file stays.
  void SignOut();
  // "Play global rating": 2 <-> 3.
  void SetPlayRated(bool on);
  // "Save" and "Delete" of the local user file.
  bool SaveLogin();
  bool DeleteLogin();
  // The game record and the place ("My results").
  void RefreshGame(Done<bool> done = {});
  void RefreshTop10(Done<bool> done = {});
  void RefreshMembers(Done<bool> done = {});
  void RefreshChairman(std::function<void()> done = {});
  // Personal information: `SaveInfo` with "$" and "~" made blanks. On
  // success what was saved is the member's information (a read-back that
  // answers replaces it with what the service keeps; one that fails leaves
  // the saved text); on failure nothing changes and the player is told that
  // the service was not reached.
  void SaveInfo(TInfo14 info, Done<bool> done = {});
  void RefreshOwnInfo(Done<bool> done = {});
  // Uploads a photo (checked first) and downloads it back; false with the
  // player told when it was refused or failed.
  void UploadPhoto(const QByteArray& jpeg, Done<bool> done = {});
  void DownloadOwnPhoto(Done<bool> done = {});

  // --- start-up -------------------------------------------------------------

  // Logs in with the local user file in the background; `done` (may be
  // empty) hears whether it succeeded. Without a usable file nothing is sent.
  void AutoLogin(Done<bool> done = {});

  // --- games for the global rating ------------------------------------------

  // The rated game's start: the game record is read and the provisional lost
  // round written. True: the rated game is in progress and FillClubSlot
  // gives the club game's record. False: the player was told, the account is
  // logged out, no game starts.
  void StartRatedGame(Done<bool> done);
  // The club game's record as the last game record read gives it.
  void FillClubSlot(files::PlayerRecord& slot) const;
  // The real result from the club game's record, repeated while the player
  // asks to; then the rated game is over and the state goes from 3 to 2.
  void EndRatedGame(const files::PlayerRecord& slot, std::function<void()> done = {});
  // A rated game left before its end (to the menu, the program closed): the
  // lost round written at the start stands, and the account is usable at
  // once in state 2.
  void AbandonRatedGame();
  // The club Top Ten entry of a completed rated cycle, repeated while the
  // player asks to: the place, or nothing when it was not written.
  void WriteTopTenEntry(int cycleScore, Done<std::optional<int>> done = {});

 signals:
  // Something the windows show has changed.
  void Changed();

 private:
  void Say(int entry) const {
    if (m_prompts.say) m_prompts.say(entry);
  }
  bool Ask(int entry, int second) const { return m_prompts.ask && m_prompts.ask(entry, second); }
  // Wraps the answer handler of one request: the account is busy until it
  // has run, then `changed` is emitted. An answer that arrives after the
  // account is gone is dropped.
  template <typename T>
  Done<T> Answer(std::function<void(T)> handle);
  void AfterLogin(const TNuvUser& answer, const std::string& pw);
  void WriteGame(const TNuvGame& game, Done<bool> done);
  void WriteGame(const TNuvGame& game, const RatedGameMark& mark, Done<bool> done);
  void Download(const std::string& nick, Done<std::optional<QByteArray>> done);
  void ReadPlace(std::function<void()> done = {});
  void WriteResult(files::PlayerRecord slot, std::string kept, std::string gameId, std::function<void()> done);
  void WriteEntry(TNuvRecord entry, std::string kept, Done<std::optional<int>> done);

  ClubClient& m_client;
  std::string m_dataFolder;
  Prompts m_prompts;
  AccountState m_state = AccountState::LoggedOut;
  TNuvUser m_user;
  TNuvGame m_game;
  bool m_gameRead = false;
  bool m_gameKnown = false;
  bool m_top10Failed = false;
  std::optional<List10<TNuvTop10>> m_top10;
  std::optional<int> m_members;
  QByteArray m_ownPhoto, m_chairmanPhoto;
  TInfo14 m_chairmanInfo;
  bool m_ratedInProgress = false;
  Outbox* m_outbox = nullptr;
  bool m_ratedStarting = false;
  std::string m_ratedGameId;  // the rated game under way, as the club knows it
  // Counts the logins: an answer for a login that has since ended (signed
  // out, another member logged in) is not taken into the account.
  int m_session = 0;
  int m_busy = 0;
};

// The nick a rated game's record carries in the club file (its name field is
// at most ten characters).
std::string ClubGameName(const std::string& nick);

}  // namespace quarnel::club
