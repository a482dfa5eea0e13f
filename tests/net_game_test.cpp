// SPDX-License-Identifier: GPL-3.0-or-later
// Two game controllers, each with its own connection, playing each other
// over loopback; and a hostile program talking to one of them.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QUrlQuery>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "files/history_logs.h"
#include "game/game_controller.h"
#include "game_fakes.h"
#include "local_club.h"
#include "net/peer_connection.h"
#include "net/remote_peer.h"
#include "qt_environment.h"
#include "scripted_legs.h"
#include "temp_dir.h"

namespace {

using namespace quarnel;
using game::GameController;
using game::Result;
using game::Side;

// One copy of the program as far as the game goes: its controller, its
// connection and the network history it keeps.
struct Copy {
  explicit Copy(std::string copyName) : name(std::move(copyName)) {
    EXPECT_FALSE(files::SaveNetLog(files::NetLog{}, netPath));
    game.GameHooks().networkTournamentResult = [this](Result r) {
      EXPECT_FALSE(files::WriteNetLog(netLog, netPath, {"15.12.2026", this->name, game.OpponentName(), int(r)}));
    };
  }
  std::string name;
  quarnel::testing::TempDir dir;
  std::string netPath = dir.File("Quarnel.net");
  files::NetLog netLog;
  quarnel::testing::RecordingView view;
  quarnel::testing::FakeTime time;
  quarnel::testing::ScriptedOpponent computer;
  net::PeerConnection connection;
  net::RemotePeer peer{connection};
  GameController game{view, computer, time};
};

// `server` listens, a raw socket speaking the protocol by hand joins it as
// `name`, and a single game begins with the server's player to move.
bool RawPeerInGame(Copy& server, QTcpSocket& raw, const std::string& name) {
  if (!server.connection.Listen(0, "Sam")) return false;
  QSignalSpy ready(&server.connection, &net::PeerConnection::HandshakeDone);
  raw.connectToHost("127.0.0.1", server.connection.Port());
  if (!raw.waitForConnected(5000)) return false;
  const std::string hello = "nuv2315connect1" + name;
  raw.write(hello.data(), static_cast<qint64>(hello.size()));
  if (!QTest::qWaitFor([&] { return ready.count() == 1; }, 5000)) return false;
  server.game.StartNetworkGame(game::Mode::Single, server.peer, Side::Player);
  return true;
}

// Board cell codes as the other copy sees them: turned by half a turn, the
// sides swapped.
rules::Board AsTheOtherSeesIt(const rules::Board& b) {
  rules::Board turned = rules::Board::Empty();
  for (int r = rules::kFirstRow; r <= rules::kLastRow; ++r)
    for (int c = rules::kFirstRow; c <= rules::kLastRow; ++c) {
      const int code = b.at(r, c);
      const int swapped = code == 1 ? 2 : code == 2 ? 1 : code == 3 ? 4 : code == 4 ? 3 : code;
      turned.at(13 - r, 13 - c) = static_cast<std::uint8_t>(swapped);
    }
  return turned;
}

struct Match {
  Copy server{"Sam"}, client{"Cleo"};

  // Connects the two copies and starts a game of `mode` on both.
  void Start(game::Mode mode = game::Mode::NewPlayer) {
    ASSERT_TRUE(server.connection.Listen(0, server.name));
    QSignalSpy serverReady(&server.connection, &net::PeerConnection::HandshakeDone);
    QSignalSpy clientReady(&client.connection, &net::PeerConnection::HandshakeDone);
    client.connection.Connect("127.0.0.1", server.connection.Port(), client.name);
    ASSERT_TRUE(QTest::qWaitFor([&] { return serverReady.count() == 1 && clientReady.count() == 1; }, 5000));
    EXPECT_EQ(serverReady.at(0).at(0).toString(), "Cleo");
    EXPECT_EQ(clientReady.at(0).at(0).toString(), "Sam");
    Begin(mode);
  }

  // Starts a game of `mode` on both copies, once connected.
  void Begin(game::Mode mode) {
    server.game.SetNames(server.name, server.connection.OpponentName());
    client.game.SetNames(client.name, client.connection.OpponentName());
    server.game.StartNetworkGame(mode, server.peer, Side::Player);
    client.game.StartNetworkGame(mode, client.peer, Side::Opponent);
  }

  // Lets the messages arrive and the waiting copy's ticks play them.
  bool Deliver(Copy& to) {
    return QTest::qWaitFor(
        [&] {
          to.game.OpponentTick();
          return to.game.SideToMove() == Side::Player || to.game.GameResult() != Result::InPlay;
        },
        5000);
  }

  void ExpectInStep() {
    EXPECT_EQ(client.game.Board(), AsTheOtherSeesIt(server.game.Board()));
    EXPECT_EQ(client.game.MoveList().lines.back(), server.game.MoveList().lines.back());
  }
};

// Plays the whole turn of the copy to move; true when it was a multi-jump.
bool PlayTurn(Copy& mover) {
  int legs = 0;
  while (mover.game.SideToMove() == Side::Player && mover.game.GameResult() == Result::InPlay) {
    const rules::Move leg = *quarnel::testing::ScriptedLeg(mover.game.Board(), mover.game.Movable());
    EXPECT_NE(mover.game.DropPiece(leg.fromRow, leg.fromCol, leg.toRow, leg.toCol), GameController::Drop::Illegal);
    ++legs;
  }
  return legs > 1;
}

TEST(NetworkGame, TwoCopiesPlayAWholeTournamentGameOverLoopback) {
  Match m;
  m.Start();
  bool sawMultiJump = false;
  bool chatted = false, drawRefused = false;
  for (int turn = 0; turn < 300; ++turn) {
    Copy& mover = turn % 2 == 0 ? m.server : m.client;
    Copy& other = turn % 2 == 0 ? m.client : m.server;
    if (mover.game.GameResult() != Result::InPlay) break;
    mover.time.Advance(2 + turn % 3);
    sawMultiJump |= PlayTurn(mover);
    if (mover.game.GameResult() != Result::InPlay) {
      // The last turn ended it here; the other copy sees the same end.
      ASSERT_TRUE(m.Deliver(other));
      break;
    }
    ASSERT_TRUE(m.Deliver(other)) << "turn " << turn;
    m.ExpectInStep();
    if (turn == 3) {
      // The mover's thinking time arrived with its leg.
      EXPECT_EQ(game::TimeText(other.game.OpponentTime().total), game::TimeText(mover.game.PlayerTime().total));
      EXPECT_GT(other.game.OpponentTime().total, 0);
    }
    if (turn == 4 && !chatted) {
      m.server.game.Chat("hello & #1");
      m.client.game.Chat("hi");
      // Each copy shows its own line as side 2's and the other's as side 1's.
      using Lines = std::vector<std::pair<int, std::string>>;
      ASSERT_TRUE(
          QTest::qWaitFor([&] { return m.client.view.chat.size() == 2 && m.server.view.chat.size() == 2; }, 5000));
      EXPECT_EQ(m.server.view.chat, (Lines{{2, "hello & #1"}, {1, "hi"}}));
      EXPECT_EQ(m.client.view.chat, (Lines{{2, "hi"}, {1, "hello & #1"}}));
      chatted = true;
    }
    if (turn == 6 && !drawRefused) {
      // The copy to move offers; the other refuses.
      other.view.answers = {1};     // "You wish to offer a drawn game?" yes
      mover.view.answers = {2, 1};  // "You agree a drawn game?" no; then the refusal's message
      other.game.Draw();
      ASSERT_TRUE(other.game.DrawOfferPending());
      ASSERT_TRUE(QTest::qWaitFor([&] { return !other.game.DrawOfferPending(); }, 5000));
      EXPECT_EQ(mover.game.GameResult(), Result::InPlay);
      EXPECT_EQ(other.view.asked.back(), game::msg::OpponentRefused);
      drawRefused = true;
    }
  }
  EXPECT_TRUE(sawMultiJump);
  EXPECT_TRUE(chatted && drawRefused);
  const Result s = m.server.game.GameResult(), c = m.client.game.GameResult();
  ASSERT_NE(s, Result::InPlay);
  EXPECT_TRUE((s == Result::Won && c == Result::Lost) || (s == Result::Lost && c == Result::Won)) << s << " " << c;
  // Both histories hold the same pair with the same score, each from its own side.
  const auto serverLog = files::ReadNetLog(m.server.netPath);
  const auto clientLog = files::ReadNetLog(m.client.netPath);
  ASSERT_TRUE(serverLog && clientLog);
  const files::NetEntry& a = serverLog->entries[0];
  const files::NetEntry& b = clientLog->entries[0];
  EXPECT_EQ(files::TrimRight(a.firstName), "Sam");
  EXPECT_EQ(files::TrimRight(a.secondName), "Cleo");
  EXPECT_EQ(files::TrimRight(b.firstName), "Cleo");
  EXPECT_EQ(a.firstWins, b.secondWins);
  EXPECT_EQ(a.secondWins, b.firstWins);
  EXPECT_EQ(a.gamesPlayed, 1);
}

TEST(NetworkGame, ADrawAgreedASurrenderAndALostConnection) {
  {
    Match m;
    m.Start();
    PlayTurn(m.server);
    ASSERT_TRUE(m.Deliver(m.client));
    m.client.view.answers = {1, 1};  // offer; then "Your opponent has agreed"
    m.server.view.answers = {1, 1};  // agree; then the result
    m.client.game.Draw();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m.client.game.GameResult() != Result::InPlay; }, 5000));
    EXPECT_EQ(m.server.game.GameResult(), Result::Drawn);
    EXPECT_EQ(m.client.game.GameResult(), Result::Drawn);
    EXPECT_EQ(files::ReadNetLog(m.client.netPath)->entries[0].Draws(), 1);
  }
  {
    Match m;
    m.Start(game::Mode::Single);
    m.server.view.answers = {1, 1};
    m.server.game.Surrender();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m.client.game.GameResult() != Result::InPlay; }, 5000));
    EXPECT_EQ(m.server.game.GameResult(), Result::Lost);
    EXPECT_EQ(m.client.game.GameResult(), Result::Won);
    EXPECT_EQ(m.client.view.asked.front(), game::msg::OpponentSurrendered);
    EXPECT_TRUE(files::ReadNetLog(m.client.netPath)->entries[0].IsFree());  // a single game leaves no history
  }
  {
    Match m;
    m.Start();
    PlayTurn(m.server);
    ASSERT_TRUE(m.Deliver(m.client));
    m.client.view.answers = {1};
    m.client.game.ReturnToMenu();  // the client leaves: it says so, and the connection goes
    ASSERT_TRUE(QTest::qWaitFor([&] { return m.server.game.GameResult() != Result::InPlay; }, 5000));
    EXPECT_EQ(m.server.game.GameResult(), Result::Won);
    ASSERT_FALSE(m.server.view.asked.empty());
    EXPECT_EQ(m.server.view.asked.front(), game::msg::OpponentSurrendered);
    EXPECT_TRUE(m.server.view.gone.empty());
    EXPECT_EQ(files::ReadNetLog(m.server.netPath)->entries[0].firstWins, 1);
    // The client counts the game it left as lost.
    EXPECT_EQ(files::ReadNetLog(m.client.netPath)->entries[0].secondWins, 1);
  }
}

// A program that speaks the protocol badly never reaches the board.
struct HostileCase {
  const char* name;
  std::string sent;  // after the handshake, on the server's player's turn or the client's
  bool afterServersLeg;
};

class HostilePeer : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostilePeer, NothingReachesTheBoardAndTheGameEnds) {
  const HostileCase& c = GetParam();
  Copy server("Sam");
  QTcpSocket evil;
  ASSERT_TRUE(RawPeerInGame(server, evil, "Evil"));

  // A second program trying to join is turned away and changes nothing.
  QTcpSocket second;
  second.connectToHost("127.0.0.1", server.connection.Port());
  ASSERT_TRUE(QTest::qWaitFor([&] { return second.state() == QAbstractSocket::UnconnectedState; }, 5000));
  EXPECT_TRUE(server.connection.Connected());

  if (c.afterServersLeg) {
    ASSERT_EQ(server.game.DropPiece(8, 3, 7, 4), GameController::Drop::TurnOver);
  }
  const rules::Board before = server.game.Board();
  evil.write(c.sent.data(), static_cast<qint64>(c.sent.size()));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        server.game.OpponentTick();
        return server.game.GameResult() != Result::InPlay;
      },
      5000))
      << c.name;
  EXPECT_EQ(server.game.Board(), before) << c.name;
  EXPECT_EQ(server.game.GameResult(), Result::Won) << c.name;
  EXPECT_EQ(server.view.gone, std::vector<game::GoneReason>{game::GoneReason::InvalidMessage}) << c.name;
  EXPECT_FALSE(server.connection.Connected());
  ASSERT_TRUE(QTest::qWaitFor([&] { return evil.state() == QAbstractSocket::UnconnectedState; }, 5000));
}

INSTANTIATE_TEST_SUITE_P(Messages, HostilePeer,
                         ::testing::Values(HostileCase{"IllegalLeg", "hh3546#### #### ####",
                                                       true},  // (10,5)->(9,6) turned: not a legal leg
                                           HostileCase{"LegOutOfTurn", "hh3647#### #### ####", false},
                                           HostileCase{"Garbage", "hq\x01\x02zzzzzzzzzzzzzzzz", true},
                                           HostileCase{"NotDigits", "hhab12#### #### ####", true},
                                           HostileCase{"ChatFlood", "s" + std::string(200, 'x'), true},
                                           HostileCase{"Oversize", std::string(70000, 'h'), true}),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

}  // namespace

namespace {

// World tournament connections: the client's request carries its rating,
// the server reads it with "." or ",", and a request whose rating is not a
// number is refused before any game starts.
TEST(WorldTournamentConnection, TheClientsRatingReachesTheServer) {
  {
    net::PeerConnection server, client;
    server.SetWorldTournament(1000.0);
    client.SetWorldTournament(1015.5);
    ASSERT_TRUE(server.Listen(0, "Sam"));
    QSignalSpy serverReady(&server, &net::PeerConnection::HandshakeDone);
    QSignalSpy clientReady(&client, &net::PeerConnection::HandshakeDone);
    client.Connect("127.0.0.1", server.Port(), "Cleo");
    ASSERT_TRUE(QTest::qWaitFor([&] { return serverReady.count() == 1 && clientReady.count() == 1; }, 5000));
    EXPECT_EQ(serverReady.at(0).at(0).toString(), "Cleo");
    ASSERT_TRUE(server.OpponentRating());
    EXPECT_DOUBLE_EQ(*server.OpponentRating(), 1015.5);
  }
  struct Case {
    const char* name;
    std::string request;
    std::optional<double> rating;  // nothing: refused
  };
  const Case cases[] = {
      {"a point", "nuv2315connect1Evil$985.25", 985.25},
      {"a comma, another data version", "nuv2399connect1Evil$1012,5", 1012.5},
      {"letters", "nuv2315connect1Evil$abc", std::nullopt},
      {"no rating", "nuv2315connect1Evil", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    net::PeerConnection server;
    server.SetWorldTournament(1000.0);
    ASSERT_TRUE(server.Listen(0, "Sam"));
    QSignalSpy ready(&server, &net::PeerConnection::HandshakeDone);
    QTcpSocket other;
    other.connectToHost("127.0.0.1", server.Port());
    ASSERT_TRUE(other.waitForConnected(5000));
    other.write(c.request.data(), static_cast<qint64>(c.request.size()));
    if (c.rating) {
      ASSERT_TRUE(QTest::qWaitFor([&] { return ready.count() == 1; }, 5000));
      ASSERT_TRUE(server.OpponentRating());
      EXPECT_DOUBLE_EQ(*server.OpponentRating(), *c.rating);
      EXPECT_TRUE(server.Connected());
    } else {
      // The connection is dropped; the server goes on listening.
      ASSERT_TRUE(QTest::qWaitFor([&] { return other.state() == QAbstractSocket::UnconnectedState; }, 5000));
      EXPECT_EQ(ready.count(), 0);
      EXPECT_FALSE(server.Connected());
      EXPECT_FALSE(server.OpponentRating());
      EXPECT_NE(server.Port(), 0);
    }
  }
}

}  // namespace

namespace {

// The resident memory of this process, in KiB (0 where it cannot be read).
long ResidentKiB() {
  QFile status("/proc/self/status");
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').front().toLong();
  return 0;
}

// Names of 11 and 12 characters (tournament nicks may have 12) are taken
// and cut to 10, by a client reading the answer and by a server reading the
// request.
TEST(PeerHandshakeOverTcp, LongNamesAreCutNotRefused) {
  for (const std::string name : {"ABCDEFGHIJK", "Nightingale1"}) {
    SCOPED_TRACE(name);
    QTcpServer table;
    ASSERT_TRUE(table.listen(QHostAddress::LocalHost));
    net::PeerConnection client;
    QSignalSpy ready(&client, &net::PeerConnection::HandshakeDone);
    QSignalSpy failed(&client, &net::PeerConnection::ConnectFailed);
    client.Connect("127.0.0.1", table.serverPort(), "Cleo");
    ASSERT_TRUE(QTest::qWaitFor([&] { return table.hasPendingConnections(); }, 5000));
    QTcpSocket* owner = table.nextPendingConnection();
    ASSERT_TRUE(QTest::qWaitFor([&] { return owner->bytesAvailable() > 0; }, 5000));
    const std::string answer = "connect2" + name;
    owner->write(answer.data(), static_cast<qint64>(answer.size()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ready.count() == 1 || failed.count() > 0; }, 5000));
    ASSERT_EQ(ready.count(), 1);
    EXPECT_EQ(ready.at(0).at(0).toString().toStdString(), name.substr(0, 10));
    EXPECT_TRUE(client.Connected());

    net::PeerConnection server;
    ASSERT_TRUE(server.Listen(0, "Sam"));
    QSignalSpy serverReady(&server, &net::PeerConnection::HandshakeDone);
    QTcpSocket joiner;
    joiner.connectToHost("127.0.0.1", server.Port());
    ASSERT_TRUE(joiner.waitForConnected(5000));
    const std::string request = "nuv2315connect1" + name;
    joiner.write(request.data(), static_cast<qint64>(request.size()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return serverReady.count() == 1; }, 5000));
    EXPECT_EQ(server.OpponentName(), name.substr(0, 10));
  }
}

// A client's wait always ends: a table that accepts the connection and
// never answers, and one that answers "abort", both end it as a failed
// connection (which the windows turn into "There are no accessible games").
TEST(PeerHandshakeOverTcp, AClientsWaitEndsWithoutAnAnswerOrWithAnInvalidOne) {
  struct Case {
    const char* name;
    std::string answer;  // empty: none
  };
  for (const Case& c : {Case{"silent", ""}, Case{"abort", "abort"}}) {
    SCOPED_TRACE(c.name);
    QTcpServer table;
    ASSERT_TRUE(table.listen(QHostAddress::LocalHost));
    net::PeerConnection client;
    client.SetHandshakeTimeout(500);
    QSignalSpy ready(&client, &net::PeerConnection::HandshakeDone);
    QSignalSpy failed(&client, &net::PeerConnection::ConnectFailed);
    client.Connect("127.0.0.1", table.serverPort(), "Cleo");
    ASSERT_TRUE(QTest::qWaitFor([&] { return table.hasPendingConnections(); }, 5000));
    QTcpSocket* owner = table.nextPendingConnection();
    if (!c.answer.empty()) owner->write(c.answer.data(), static_cast<qint64>(c.answer.size()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return failed.count() > 0; }, 10000));
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(ready.count(), 0);
    EXPECT_FALSE(client.Connected());
  }
  // Connecting counts against the same limit: the wait ends even when the
  // connection itself never comes (a listening socket whose backlog is
  // never taken still completes; so a port nobody listens on stands in
  // for an unanswered address, and must fail fast).
  net::PeerConnection client;
  QSignalSpy failed(&client, &net::PeerConnection::ConnectFailed);
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  const quint16 port = closed.serverPort();
  closed.close();
  client.Connect("127.0.0.1", port, "Cleo");
  ASSERT_TRUE(QTest::qWaitFor([&] { return failed.count() > 0; }, 10000));
  EXPECT_EQ(failed.count(), 1);
}

// A peer surrenders, and while the announcement is open streams chat as
// fast as it can: the connection ends as flooded, the memory stays flat and
// the program goes on.
TEST(PeerFlood, ChatStreamedWhileTheMessageBoxIsOpenEndsTheConnection) {
  Copy server("Sam");
  QTcpSocket evil;
  ASSERT_TRUE(RawPeerInGame(server, evil, "Evil"));

  const long before = ResidentKiB();
  constexpr qint64 kMaxFlood = 64LL * 1024 * 1024;
  qint64 flooded = 0;
  bool ended = false;
  long during = 0;
  QByteArray chunk;
  for (int i = 0; i < 3000; ++i) chunk += "sxxxxxxxxxxxxxxxxxxx";  // 60 000 bytes of chat lines
  server.view.duringQuestion = [&] {
    // The announcement is up; a real box would run the loop like this.
    ended = QTest::qWaitFor(
        [&] {
          while (evil.state() == QAbstractSocket::ConnectedState && evil.bytesToWrite() < 256 * 1024 &&
                 flooded < kMaxFlood) {
            evil.write(chunk);
            flooded += chunk.size();
          }
          return !server.connection.Connected();
        },
        20000);
    during = ResidentKiB();
  };
  evil.write(net::kSurrenderMessage.data(), static_cast<qint64>(net::kSurrenderMessage.size()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !server.view.asked.empty(); }, 5000));
  EXPECT_TRUE(ended) << "after " << flooded << " bytes";
  EXPECT_GT(flooded, net::PeerConnection::kMaxWaiting) << "the flood really came";
  EXPECT_LT(flooded, kMaxFlood);
  if (before > 0) {
    EXPECT_LT(during - before, 16 * 1024) << "KiB grown while the box was open";
  }
  // The game was won by the surrender and the program carries on.
  EXPECT_EQ(server.game.GameResult(), Result::Won);
  EXPECT_EQ(server.view.asked.front(), game::msg::OpponentSurrendered);
  EXPECT_LT(server.view.chat.size(), static_cast<std::size_t>(flooded / 21));
  ASSERT_TRUE(QTest::qWaitFor([&] { return evil.state() == QAbstractSocket::UnconnectedState; }, 5000));
  server.game.Chat("still here");
  EXPECT_EQ(server.view.chatNotDelivered, 1);
}

// A peer whose program stops (the process halted, the line dead without a
// word): the controller hears nothing, and after a minute of it the player
// is told; the connection reports every byte as a sign of life.
TEST(PeerSilence, EveryByteAfterTheHandshakeIsASignOfLife) {
  Copy server("Sam");
  ASSERT_TRUE(server.connection.Listen(0, "Sam"));
  QSignalSpy ready(&server.connection, &net::PeerConnection::HandshakeDone);
  QSignalSpy alive(&server.connection, &net::PeerConnection::DataArrived);
  QTcpSocket other;
  other.connectToHost("127.0.0.1", server.connection.Port());
  ASSERT_TRUE(other.waitForConnected(5000));
  other.write("nuv2315connect1Cleo");
  ASSERT_TRUE(QTest::qWaitFor([&] { return ready.count() == 1; }, 5000));
  EXPECT_EQ(alive.count(), 0) << "the handshake itself is not counted";
  server.game.StartNetworkGame(game::Mode::Single, server.peer, Side::Player);
  ASSERT_EQ(server.game.DropPiece(8, 3, 7, 4), GameController::Drop::TurnOver);
  for (int i = 0; i < 60; ++i) {
    server.time.Advance(1);
    server.game.OpponentTick();
  }
  EXPECT_EQ(server.view.silent, std::vector<bool>{true});
  // Half a message is still a sign of life.
  other.write("hh36");
  ASSERT_TRUE(QTest::qWaitFor([&] { return alive.count() > 0; }, 5000));
  EXPECT_EQ(server.view.silent, (std::vector<bool>{true, false}));
  EXPECT_EQ(server.game.GameResult(), Result::InPlay);
}

}  // namespace

namespace {

// A peer that surrenders and closes at once: the surrender is read before
// the end of the connection is, so the game ends as a surrender.
TEST(PeerLastWord, AMessageSentJustBeforeClosingIsRead) {
  Copy server("Sam");
  QTcpSocket other;
  ASSERT_TRUE(RawPeerInGame(server, other, "Cleo"));
  other.write(net::kSurrenderMessage.data(), static_cast<qint64>(net::kSurrenderMessage.size()));
  other.disconnectFromHost();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        server.game.OpponentTick();
        return server.game.GameResult() != Result::InPlay;
      },
      5000));
  EXPECT_EQ(server.game.GameResult(), Result::Won);
  ASSERT_FALSE(server.view.asked.empty());
  EXPECT_EQ(server.view.asked.front(), game::msg::OpponentSurrendered);
}

}  // namespace

namespace {

// `server` listens, a raw socket speaking the protocol by hand as an older
// copy joins it, and a network tournament game begins with the server's
// player to move.
bool RawPeerInTournamentGame(Copy& server, QTcpSocket& raw) {
  if (!RawPeerInGame(server, raw, "Cleo")) return false;
  server.game.StartNetworkGame(game::Mode::NewPlayer, server.peer, Side::Player);
  return server.game.DropPiece(8, 3, 7, 4) == GameController::Drop::TurnOver;
}

// A connection that ends without a word (a copy killed, an older copy
// closing, a line cut) cannot tell who went: the game ends with no winner
// and nothing is counted, rather than as a win the other side may claim too.
TEST(GameEnd, ALineCutWithoutAWordCountsForNobody) {
  for (const bool abort : {false, true}) {
    SCOPED_TRACE(abort ? "cut off" : "closed");
    Copy server("Sam");
    int counted = 0;
    server.game.GameHooks().statistics = [&](int, bool) { ++counted; };
    QTcpSocket other;
    ASSERT_TRUE(RawPeerInTournamentGame(server, other));
    if (abort)
      other.abort();
    else
      other.disconnectFromHost();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          server.game.OpponentTick();
          return server.game.GameResult() != Result::InPlay;
        },
        5000));
    EXPECT_EQ(server.game.GameResult(), Result::Interrupted);
    EXPECT_EQ(server.view.asked, std::vector<int>{game::msg::Interrupted});
    EXPECT_TRUE(server.view.gone.empty());
    EXPECT_EQ(counted, 0);
    EXPECT_TRUE(files::ReadNetLog(server.netPath)->entries[0].IsFree());
  }
}

// Two copies meeting through the club service's relay by a game code.
struct RelayMatch {
  std::unique_ptr<quarnel::testing::LocalClub> club = std::make_unique<quarnel::testing::LocalClub>();
  std::unique_ptr<Copy> server = std::make_unique<Copy>("Sam"), client = std::make_unique<Copy>("Cleo");

  void Start(game::Mode mode = game::Mode::NewPlayer) {
    ASSERT_TRUE(club->Listening()) << club->Error();
    const QUrl relay(QStringLiteral("ws://127.0.0.1:%1/relay").arg(club->Port()));
    QSignalSpy code(&server->connection, &net::PeerConnection::RelayCode);
    ASSERT_TRUE(server->connection.Listen(0, server->name));
    QUrlQuery host;
    host.addQueryItem("host", "code");
    server->connection.ListenRelay(relay, host);
    ASSERT_TRUE(QTest::qWaitFor([&] { return code.count() == 1; }, 10000));
    QUrlQuery guest;
    guest.addQueryItem("code", code.at(0).at(0).toString());
    client->connection.ConnectRelay(relay, guest, client->name);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return server->connection.Connected() && client->connection.Connected(); }, 10000));
    ASSERT_EQ(server->connection.Through(), net::Way::Club);
    server->game.SetNames(server->name, server->connection.OpponentName());
    client->game.SetNames(client->name, client->connection.OpponentName());
    server->game.StartNetworkGame(mode, server->peer, Side::Player);
    client->game.StartNetworkGame(mode, client->peer, Side::Opponent);
    // The server's player moves; the client's thinks.
    PlayTurn(*server);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          client->game.OpponentTick();
          return client->game.SideToMove() == Side::Player;
        },
        10000));
  }

  static bool Ended(Copy& copy) {
    return QTest::qWaitFor(
        [&] {
          copy.game.OpponentTick();
          return copy.game.GameResult() != Result::InPlay;
        },
        10000);
  }

  static bool Counted(const Copy& copy) { return !files::ReadNetLog(copy.netPath)->entries[0].IsFree(); }
};

// The relay goes in the middle of a game: both ends are cut at once and
// neither knows more than the other. Both boards say the same, and neither
// history counts the game.
TEST(GameEndThroughTheClub, TheRelayGoingInterruptsTheGameOnBothBoards) {
  RelayMatch m;
  m.Start();
  m.club.reset();
  ASSERT_TRUE(RelayMatch::Ended(*m.server));
  ASSERT_TRUE(RelayMatch::Ended(*m.client));
  EXPECT_EQ(m.server->game.GameResult(), Result::Interrupted);
  EXPECT_EQ(m.client->game.GameResult(), Result::Interrupted);
  EXPECT_EQ(m.server->view.asked, std::vector<int>{game::msg::Interrupted});
  EXPECT_EQ(m.client->view.asked, std::vector<int>{game::msg::Interrupted});
  EXPECT_FALSE(RelayMatch::Counted(*m.server));
  EXPECT_FALSE(RelayMatch::Counted(*m.client));
}

// A copy killed in the middle of a game: the relay, still there, tells the
// other end that this end closed, and the copy left behind wins. The killed
// copy counts nothing (for the club, its provisional loss stands).
TEST(GameEndThroughTheClub, ACopyKilledLosesToTheOneTheRelayTold) {
  RelayMatch m;
  m.Start();
  m.client.reset();
  ASSERT_TRUE(RelayMatch::Ended(*m.server));
  EXPECT_EQ(m.server->game.GameResult(), Result::Won);
  EXPECT_EQ(m.server->view.gone, std::vector<game::GoneReason>{game::GoneReason::PeerClosed});
  EXPECT_EQ(files::ReadNetLog(m.server->netPath)->entries[0].firstWins, 1);
}

// A copy stopped in its own turn (its process halted) and
// woken after the other player left during its silence: the one who left
// counted no result, and the woken copy, which could not see who went
// first, shows the same. With a copy that speaks the additions it hears
// why the game ended; an older one only sees the relay close, and its own
// stop tells it that it cannot claim the game.
TEST(GameEndThroughTheClub, ACopyFrozenAndWokenShowsWhatTheOtherShows) {
  for (const bool olderLeaver : {false, true}) {
    SCOPED_TRACE(olderLeaver ? "the one who leaves is an older copy" : "both speak the additions");
    RelayMatch m;
    // The frozen copy sends nothing, signs of life included.
    m.client->connection.SetAliveInterval(3600 * 1000);
    m.server->connection.SetAnnounceAdditions(!olderLeaver);
    m.Start();
    // From here on it runs no tick; whatever it hears, it hears when it
    // wakes, its clock 90 s on.
    m.client->time.Advance(90);
    for (int i = 0; i < 61; ++i) {
      m.server->time.Advance(1);
      m.server->game.OpponentTick();
    }
    ASSERT_EQ(m.server->view.silent, std::vector<bool>{true});
    m.server->game.ReturnToMenu();
    EXPECT_EQ(m.server->game.GameResult(), Result::LeftForMenu);
    EXPECT_EQ(m.server->view.menuShown, 1);
    ASSERT_TRUE(RelayMatch::Ended(*m.client));
    EXPECT_EQ(m.client->game.GameResult(), Result::Interrupted);
    EXPECT_EQ(m.client->view.asked, std::vector<int>{game::msg::Interrupted});
    EXPECT_TRUE(m.client->view.gone.empty());
    EXPECT_FALSE(RelayMatch::Counted(*m.server));
    EXPECT_FALSE(RelayMatch::Counted(*m.client));
  }
}

// A copy frozen in the middle of a relayed game, as a halted process is:
// its whole event loop stops (here its thread is held), so it neither reads
// nor answers the relay's pings. The relay cuts it off and tells the other
// end it was lost, not that it left: that board says the game was
// interrupted; woken, the frozen copy finds its connection gone and says
// the same. Neither history counts the game.
TEST(GameEndThroughTheClub, AFrozenCopyIsCutOffByTheRelayAndBothBoardsSayInterrupted) {
  quarnel::testing::LocalClub club;
  ASSERT_TRUE(club.Listening()) << club.Error();
  server::RelayLimits limits;
  limits.pingMs = 100;
  limits.silentMs = 400;
  club.Relaying().SetLimits(limits);
  Copy host("Sam");
  // The guest copy lives on a thread of its own, which can be held; it is
  // woken and ends there whatever the test's outcome.
  struct FrozenSide {
    QThread thread;
    QObject context;
    QSemaphore wake;
    bool frozen = false;
    std::unique_ptr<Copy> copy;
    FrozenSide() {
      thread.start();
      context.moveToThread(&thread);
    }
    void Run(const std::function<void()>& work) {
      QMetaObject::invokeMethod(&context, work, Qt::BlockingQueuedConnection);
    }
    void Freeze() {
      frozen = true;
      QMetaObject::invokeMethod(
          &context, [this] { wake.acquire(); }, Qt::QueuedConnection);
    }
    void Wake() {
      if (std::exchange(frozen, false)) wake.release();
    }
    ~FrozenSide() {
      Wake();
      Run([this] { copy.reset(); });
      thread.quit();
      thread.wait();
    }
  } side;
  const auto there = [&](const std::function<void()>& work) { side.Run(work); };
  std::unique_ptr<Copy>& guest = side.copy;
  there([&] { guest = std::make_unique<Copy>("Cleo"); });
  const auto guestEnded = [&] {
    return QTest::qWaitFor(
        [&] {
          bool ended = false;
          there([&] {
            guest->game.OpponentTick();
            ended = guest->game.GameResult() != Result::InPlay;
          });
          return ended;
        },
        10000);
  };

  const QUrl relay(QStringLiteral("ws://127.0.0.1:%1/relay").arg(club.Port()));
  QSignalSpy code(&host.connection, &net::PeerConnection::RelayCode);
  ASSERT_TRUE(host.connection.Listen(0, host.name));
  host.connection.ListenRelay(relay, QUrlQuery(QStringLiteral("host=code")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return code.count() == 1; }, 10000));
  const QUrlQuery byCode(QStringLiteral("code=") + code.at(0).at(0).toString());
  there([&] { guest->connection.ConnectRelay(relay, byCode, guest->name); });
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        bool met = false;
        there([&] { met = guest->connection.Connected(); });
        return met && host.connection.Connected();
      },
      10000));
  ASSERT_EQ(host.connection.Through(), net::Way::Club);
  host.game.SetNames(host.name, host.connection.OpponentName());
  host.game.StartNetworkGame(game::Mode::NewPlayer, host.peer, Side::Player);
  there([&] {
    guest->game.SetNames(guest->name, guest->connection.OpponentName());
    guest->game.StartNetworkGame(game::Mode::NewPlayer, guest->peer, Side::Opponent);
  });
  PlayTurn(host);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        bool toMove = false;
        there([&] {
          guest->game.OpponentTick();
          toMove = guest->game.SideToMove() == Side::Player;
        });
        return toMove;
      },
      10000));

  // Frozen in its turn.
  side.Freeze();
  ASSERT_TRUE(RelayMatch::Ended(host));
  EXPECT_EQ(host.game.GameResult(), Result::Interrupted);
  EXPECT_EQ(host.view.asked, std::vector<int>{game::msg::Interrupted});
  EXPECT_TRUE(host.view.gone.empty());
  EXPECT_FALSE(host.connection.PeerClosedItsEnd());

  side.Wake();
  ASSERT_TRUE(guestEnded());
  there([&] {
    EXPECT_EQ(guest->game.GameResult(), Result::Interrupted);
    EXPECT_EQ(guest->view.asked, std::vector<int>{game::msg::Interrupted});
    EXPECT_TRUE(guest->view.gone.empty());
    EXPECT_FALSE(RelayMatch::Counted(*guest));
  });
  EXPECT_FALSE(RelayMatch::Counted(host));
}

// Copies that both speak the additions send a sign of life while their
// player thinks: five minutes without a move are never taken for silence.
// An older copy sends none, so its silence is still noticed; leaving
// during it counts no result on either side.
TEST(PeerSilence, AThinkerWhoseCopySignsLifeIsNeverTakenForSilent) {
  for (const bool older : {false, true}) {
    SCOPED_TRACE(older ? "an older copy thinks" : "a copy that signs life thinks");
    Match m;
    m.client.connection.SetAnnounceAdditions(!older);
    m.client.connection.SetAliveInterval(20);
    m.Start();
    EXPECT_EQ(m.server.connection.PeerSignsLife(), !older);
    PlayTurn(m.server);
    ASSERT_TRUE(m.Deliver(m.client));
    QSignalSpy alive(&m.server.connection, &net::PeerConnection::DataArrived);
    if (!older) {
      for (int step = 0; step < 20; ++step) {  // 20 x 15 s: five minutes
        const qsizetype before = alive.count();
        m.server.time.Advance(15);
        ASSERT_TRUE(QTest::qWaitFor([&] { return alive.count() > before; }, 5000)) << step;
        m.server.game.OpponentTick();
      }
      EXPECT_TRUE(m.server.view.silent.empty());
      EXPECT_EQ(m.server.game.GameResult(), Result::InPlay);
      continue;
    }
    m.server.time.Advance(61);
    m.server.game.OpponentTick();
    ASSERT_EQ(m.server.view.silent, std::vector<bool>{true});
    m.server.game.ReturnToMenu();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          m.client.game.OpponentTick();
          return m.client.game.GameResult() != Result::InPlay;
        },
        5000));
    EXPECT_EQ(m.client.game.GameResult(), Result::Interrupted);
    EXPECT_TRUE(files::ReadNetLog(m.server.netPath)->entries[0].IsFree());
    EXPECT_TRUE(files::ReadNetLog(m.client.netPath)->entries[0].IsFree());
  }
}

// World tournament copies that both speak the additions agree on the game's
// id, which the host makes; with an older copy there is none, and the
// rating still arrives.
TEST(WorldTournamentConnection, BothCopiesAgreeOnTheGamesIdWhenBothCan) {
  for (const bool older : {false, true}) {
    SCOPED_TRACE(older ? "an older guest" : "both speak the additions");
    net::PeerConnection server, client;
    server.SetWorldTournament(1000.0);
    client.SetWorldTournament(1015.5);
    client.SetAnnounceAdditions(!older);
    ASSERT_TRUE(server.Listen(0, "Sam"));
    client.Connect("127.0.0.1", server.Port(), "Cleo");
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.Connected() && client.Connected(); }, 5000));
    EXPECT_EQ(server.OpponentName(), "Cleo");
    EXPECT_EQ(client.OpponentName(), "Sam");
    ASSERT_TRUE(server.OpponentRating());
    EXPECT_DOUBLE_EQ(*server.OpponentRating(), 1015.5);
    EXPECT_EQ(server.GameId(), client.GameId());
    EXPECT_EQ(net::IsGameId(server.GameId()), !older);
  }
}

}  // namespace
