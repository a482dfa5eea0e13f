// SPDX-License-Identifier: GPL-3.0-or-later
// Invite links reaching the program: the command line that carries one,
// the local socket through which a second start hands it to the copy that
// runs (with clients that misbehave on purpose), and the window that asks
// the player before it joins, or before it changes the club.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QLocalSocket>
#include <QMessageBox>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "app/command_line.h"
#include "app/invite_links.h"
#include "app/link_handoff.h"
#include "app_fixture.h"
#include "dialogs/form_pw.h"
#include "qt_environment.h"
#include "temp_dir.h"
#include "words/qt_words.h"

namespace {

using namespace quarnel;
using app::LinkHandoff;
using quarnel::testing::TempDir;

// The longest wait in milliseconds for something that should happen. A wait ends as soon as its
// condition holds, so the size costs time only when a test fails.
constexpr int kBound = 10000;

// ---- the command line -------------------------------------------------------------

TEST(LinkCommandLine, OneLinkIsTheGameToJoinAndAnythingElseStaysWrong) {
  // The arguments begin with the program's own name, and `link` is the text expected in
  // `inviteLink`, empty where the line is an error.
  struct Case {
    QStringList arguments;
    app::CommandLine::Action action;
    QString link;
  };
  const std::vector<Case> cases = {
      {{"quarnel", "quarnel://club.example.org/play/4821093755612208"},
       app::CommandLine::Action::Run,
       "quarnel://club.example.org/play/4821093755612208"},
      {{"quarnel", "--data", "/tmp/x", "quarnel+http://h:8080/table/Ann"},
       app::CommandLine::Action::Run,
       "quarnel+http://h:8080/table/Ann"},
      // A bad link is still the link: the program says what is wrong with it.
      {{"quarnel", "quarnel://h/load/x"}, app::CommandLine::Action::Run, "quarnel://h/load/x"},
      {{"quarnel", "https://h/play/4821093755612208"}, app::CommandLine::Action::Error, ""},
      {{"quarnel", "quarnel://h/play/4821093755612208", "quarnel://h/play/4821093755612209"},
       app::CommandLine::Action::Error,
       ""},
      {{"quarnel", "game.orn"}, app::CommandLine::Action::Error, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    const app::CommandLine line = app::ParseCommandLine(c.arguments);
    EXPECT_EQ(line.action, c.action);
    // Checked for the errors too: with two links, the first must not stay behind in the result.
    EXPECT_EQ(line.inviteLink, c.link);
  }
}

TEST(LinkWords, EveryFaultSaysWhatIsWrongInEachLanguage) {
  using F = club::InviteFault;
  for (const F fault :
       {F::Empty, F::TooLong, F::Scheme, F::Host, F::Port, F::Path, F::Extra, F::Encoding, F::Code, F::Nick}) {
    // Numbers 0 to 3 are the word list's languages, and each fault needs a text in all four.
    for (int language = 0; language < 4; ++language) {
      words::ProgramWords().SetLanguage(language);
      EXPECT_FALSE(Word(app::InviteFaultEntry(fault)).isEmpty());
    }
  }
  // The word list is shared by the whole test program, so it must not stay in the last language of
  // the loop: tests further down compare English texts.
  words::ProgramWords().SetLanguage(words::LanguageEnglish);
  // The loop would also pass if every fault led to one common text, so two pairs that are easily
  // mixed up must differ.
  EXPECT_NE(app::InviteFaultEntry(F::Code), app::InviteFaultEntry(F::Nick));
  EXPECT_NE(app::InviteFaultEntry(F::Host), app::InviteFaultEntry(F::Port));
}

// The link the welcome dialog copies names the club in use.
TEST(LinkWords, TheCopiedLinkNamesTheClubInUse) {
  struct Case {
    QString service;
    std::string link;
  };
  // The service's scheme picks the link's: `http` gives `quarnel+http`, `https` gives plain
  // `quarnel`. A path such as `/stats` is dropped, a port that was given is kept, and an IPv6 host
  // keeps its brackets.
  const std::vector<Case> cases = {
      {"http://127.0.0.1:8080/stats", "quarnel+http://127.0.0.1:8080/play/4821093755612208"},
      {"https://club.example.org/stats", "quarnel://club.example.org/play/4821093755612208"},
      {"https://club.example.org:8443/", "quarnel://club.example.org:8443/play/4821093755612208"},
      {"http://[::1]:8080/", "quarnel+http://[::1]:8080/play/4821093755612208"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.service.toStdString());
    const auto link = app::InviteLinkAt(QUrl(c.service), "4821093755612208");
    ASSERT_TRUE(link);
    EXPECT_EQ(club::InviteLinkText(*link), c.link);
  }
  // An address that is neither http nor https, or is empty, gives no link at all.
  EXPECT_FALSE(app::InviteLinkAt(QUrl("ftp://h/"), "4821093755612208"));
  EXPECT_FALSE(app::InviteLinkAt(QUrl(), "4821093755612208"));
}

// ---- the local socket -------------------------------------------------------------

// What a client sent and what it heard back.
QByteArray Exchange(const QString& path, const QByteArray& message) {
  QLocalSocket socket;
  socket.connectToServer(path);
  // `qWaitFor` runs the event loop, which the handoff needs as well: it lives in this same thread
  // and could not accept or answer during a blocking wait. The text returned on failure matches no
  // real reply, so the caller's comparison fails.
  if (!QTest::qWaitFor([&] { return socket.state() == QLocalSocket::ConnectedState; }, kBound)) return "unconnected";
  socket.write(message);
  QByteArray reply;
  // The reply is what came in time, whole or not: the caller judges it.
  (void)QTest::qWaitFor(
      [&] {
        // `readAll` empties the socket's buffer, so a reply that comes in pieces has to be
        // gathered over several calls.
        reply += socket.readAll();
        return reply.contains('\n') || socket.state() == QLocalSocket::UnconnectedState;
      },
      kBound);
  // Picks up bytes that came in after the last look, for example just before the other side hung
  // up.
  return reply + socket.readAll();
}

TEST(LinkHandoff, TheRunningCopyTakesAGoodLinkAndRefusesEverythingElse) {
  TempDir dir;
  // The folder is declared before the handoff, so it outlives the socket that is kept in it.
  const QString path = QString::fromStdString(dir.File("links"));
  LinkHandoff handoff;
  ASSERT_TRUE(handoff.Listen(path));
  QSignalSpy arrived(&handoff, &LinkHandoff::LinkArrived);
  struct Case {
    const char* what;
    QByteArray message;
    QByteArray reply;
  };
  // The message of only `A`s has no line end, so the refusal has to come without waiting for one.
  // The last message does end properly and must be refused all the same.
  const std::vector<Case> cases = {
      {"a good link", LinkHandoff::Message("quarnel://club.example.org/play/4821093755612208"), "OK\n"},
      {"a link that does more than join", LinkHandoff::Message("quarnel://h/play/4821093755612208?x=1"), "NO\n"},
      {"not a link", LinkHandoff::Message("file:///etc/passwd"), "NO\n"},
      {"another command", "OPEN /tmp/game.orn\n", "NO\n"},
      {"an endless line", QByteArray(4 * LinkHandoff::kMaxMessageBytes, 'A'), "NO\n"},
      {"a long line with its end", "LINK quarnel://h/table/" + QByteArray(1000, 'a') + "\n", "NO\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Exchange(path, c.message), c.reply);
  }
  // Counted after all the exchanges: the one accepted link raised the signal, and none of the
  // refused messages did.
  ASSERT_EQ(arrived.count(), 1);
  const auto link = arrived.at(0).at(0).value<club::InviteLink>();
  EXPECT_EQ(link.host, "club.example.org");
  EXPECT_EQ(link.code, "4821093755612208");
}

// A client that connects and says nothing is cut off, and does not keep
// the next one out.
TEST(LinkHandoff, ASilentClientIsCutOffAndOthersStillGetIn) {
  TempDir dir;
  const QString path = QString::fromStdString(dir.File("links"));
  LinkHandoff handoff;
  ASSERT_TRUE(handoff.Listen(path));
  // Kept alive until the end of the test: destroying a socket would close it from this side, and
  // the cut-off by the handoff would not be tested.
  std::vector<std::unique_ptr<QLocalSocket>> silent;
  // Two clients more than the handoff admits at once, so both ways of being turned away occur.
  for (int i = 0; i < LinkHandoff::kMaxClients + 2; ++i) {
    silent.push_back(std::make_unique<QLocalSocket>());
    silent.back()->connectToServer(path);
  }
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // Unconnected counts as settled too, since a client over the limit may already have been
        // dropped by the time this looks.
        return std::all_of(silent.begin(), silent.end(), [](const auto& s) {
          return s->state() == QLocalSocket::ConnectedState || s->state() == QLocalSocket::UnconnectedState;
        });
      },
      kBound));
  // Those beyond the bound are turned away at once; the rest when their time is up.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return std::all_of(silent.begin(), silent.end(),
                           [](const auto& s) { return s->state() == QLocalSocket::UnconnectedState; });
      },
      LinkHandoff::kClientTimeoutMs + kBound));
  // With every silent client gone, a new one must be served, which shows that their places were
  // given back.
  EXPECT_EQ(Exchange(path, LinkHandoff::Message("quarnel://h/play/4821093755612208")), "OK\n");
}

// A socket left behind by a copy that ended is taken over; one that a copy
// still answers at is not.
TEST(LinkHandoff, AStaleSocketIsRemovedButALiveOneIsNot) {
  TempDir dir;
  const std::string file = dir.File("links");
  {
    // A socket file nobody listens at any more, as a copy that was killed leaves it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // `snprintf` keeps the path within the small fixed array and ends it with a zero.
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", file.c_str());
    // `bind` creates the file, and closing the descriptor does not remove it. As `listen` was
    // never called, connecting to it is refused.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
  }
  const QString path = QString::fromStdString(file);
  EXPECT_EQ(LinkHandoff::HandOver(path, "quarnel://h/play/4821093755612208", 1000), LinkHandoff::Handed::NobodyThere);
  LinkHandoff first;
  // The file is still there, and binding to an existing path fails, so `Listen` succeeds only if
  // it clears the dead socket away first.
  ASSERT_TRUE(first.Listen(path));
  LinkHandoff second;
  EXPECT_FALSE(second.Listen(path));
  EXPECT_TRUE(first.Listening());
  // `Listening()` alone would not notice if the second copy had removed the file. An exchange by
  // path shows that it still leads to the first.
  EXPECT_EQ(Exchange(path, LinkHandoff::Message("quarnel://h/play/4821093755612208")), "OK\n");
}

TEST(LinkHandoff, TheSocketIsTheUsersOwnInTheRuntimeFolder) {
  const QString path = LinkHandoff::SocketPath();
  // The user's number in the name keeps two users of one machine apart. Only the ending is
  // compared, because the folder depends on the environment.
  EXPECT_TRUE(path.endsWith(QStringLiteral("/quarnel-%1.link").arg(::getuid()))) << path.toStdString();
}

// ---- the window -------------------------------------------------------------------

// Answers the link's question with `button` when it shows, and closes the
// welcome dialog (after noting what it showed) when that opens.
struct LinkDriver {
  explicit LinkDriver(app::GameSession& game) : session(game) {
    // A timer does the answering because it also fires inside the event loop of an open dialog,
    // where the test's own code may be held up.
    QObject::connect(&timer, &QTimer::timeout, [this] {
      if (QMessageBox* box = this->session.LinkQuestion(); box && box->isVisible()) {
        questions << box->text();
        // Answers are used from front to back; once they run out, each further question gets "No".
        QAbstractButton* answer = box->button(answers.empty() ? QMessageBox::No : answers.front());
        // Taken off before the click, since the click may bring up the next question while this
        // call is still running, and that one needs the next answer.
        if (!answers.empty()) answers.erase(answers.begin());
        answer->click();
        return;
      }
      auto* pw = qobject_cast<dialogs::TFormPw*>(QApplication::activeModalWidget());
      if (!pw || !pw->isVisible()) return;
      // Noted before `reject()`, while the dialog is sure to exist. The address comes last, so a
      // test that waits for it finds the other value set as well.
      welcomeClient = pw->RadioClient->isChecked();
      welcomeAddress = pw->Edit2->text();
      pw->reject();
    });
    timer.start(10);
  }
  // Only a reference: the session must outlive the driver, so tests declare the room first.
  app::GameSession& session;
  QTimer timer;
  std::vector<QMessageBox::StandardButton> answers;
  QStringList questions;
  bool welcomeClient = false;
  QString welcomeAddress;
};

TEST(LinkWindow, ALinkAsksAndThenOpensTheJoinWithTheCodeFilledIn) {
  quarnel::testing::InTheRoom room;
  ASSERT_TRUE(room.started);
  app::GameSession& session = room.p.PlugGame();
  // The link is built from the club already in use, so the question about changing clubs does not
  // come up and the only one is about joining.
  const auto inUse = app::ClubAt(room.p.club.Client().ServiceUrl("/"));
  ASSERT_TRUE(inUse);
  club::InviteLink link;
  link.secure = inUse->secure;
  link.host = inUse->host;
  link.port = inUse->port;
  link.code = "4821093755612208";

  LinkDriver driver(session);
  driver.answers = {QMessageBox::Yes};
  room.p.form.OpenInviteLink(link);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !driver.welcomeAddress.isEmpty(); }, kBound));
  ASSERT_EQ(driver.questions.size(), 1);
  EXPECT_EQ(driver.questions[0],
            QStringLiteral("Join the game 4821 0937 5561 2208 at %1?").arg(QString::fromStdString(inUse->Shown())));
  EXPECT_TRUE(driver.welcomeClient);
  EXPECT_EQ(driver.welcomeAddress, "4821 0937 5561 2208");
  EXPECT_FALSE(room.p.club.ChosenClub()) << "the same club stays";

  // "No" joins nothing.
  driver.welcomeAddress.clear();
  // The single "Yes" is used up, so the driver answers "No" this time. The address was cleared
  // first, or the one from the first round would still be there.
  room.p.form.OpenInviteLink(link);
  ASSERT_TRUE(QTest::qWaitFor([&] { return driver.questions.size() == 2; }, kBound));
  // That nothing opens cannot be waited for, so the dialog gets 100 ms, about ten looks of the
  // driver, in which to appear.
  QTest::qWait(100);
  EXPECT_TRUE(driver.welcomeAddress.isEmpty());
}

TEST(LinkWindow, ALinkToAnotherClubAsksBeforeTheClubChanges) {
  // Each answer gets a fresh room, so a club chosen in one round cannot carry over into the other.
  for (const bool agree : {false, true}) {
    SCOPED_TRACE(agree);
    quarnel::testing::InTheRoom room;
    ASSERT_TRUE(room.started);
    app::GameSession& session = room.p.PlugGame();
    const auto read = club::ReadInviteLink("quarnel://club.example.org:8443/table/Ann");
    ASSERT_TRUE(read.link);
    LinkDriver driver(session);
    // After "Yes" to the club comes a second question, about joining, which is declined. After
    // "No" the second answer stays unused, hence two questions or one.
    driver.answers = {agree ? QMessageBox::Yes : QMessageBox::No, QMessageBox::No};
    room.p.form.OpenInviteLink(*read.link);
    ASSERT_TRUE(QTest::qWaitFor([&] { return driver.questions.size() == (agree ? 2 : 1); }, kBound));
    EXPECT_TRUE(driver.questions[0].startsWith("This link leads to the club at club.example.org:8443"))
        << driver.questions[0].toStdString();
    if (agree) {
      EXPECT_EQ(driver.questions[1], "Join Ann's game at club.example.org:8443?");
      ASSERT_TRUE(room.p.club.ChosenClub());
      // The club stays changed although joining was declined: the two answers are independent. The
      // link's `quarnel` scheme becomes `https` here, and the port is kept.
      EXPECT_EQ(room.p.club.ChosenClub()->Base(), "https://club.example.org:8443");
    } else {
      QTest::qWait(100);
      EXPECT_EQ(driver.questions.size(), 1);
      EXPECT_FALSE(room.p.club.ChosenClub());
    }
  }
}

}  // namespace
