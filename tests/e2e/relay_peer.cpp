// SPDX-License-Identifier: GPL-3.0-or-later
// One copy of the program without its window, for the test across two
// networks: it does what the welcome dialog or the tournament window does
// (through the real club client and the real peer connection), then plays
// a short scripted game with the copy at the other end and prints what it
// saw, one fact a line, for the script to compare with the other copy's.
//
//   relay_peer --club URL --mode code  --role host  --name NAME
//   relay_peer --club URL --mode code  --role guest --name NAME --code CODE|LINK
//   relay_peer --club URL --mode table --role host|guest --name NICK [--port N]
//   relay_peer --club URL --ratings    (the world tournament's Top Ten)
//
// Both meet as the program does, through its rendezvous; a guest's CODE may
// be an invite link to the game instead.
//
// Printed lines: "CODE <sixteen digits>" (the host of a game by code), "LINK
// <invite link>" (the same game as a link to this club), "WAY
// direct" or "WAY through the club", "OPPONENT <name>", "CONNECTED after
// <ms> ms" (a guest, from its first attempt), "SENT legs <n>", "RECEIVED
// legs <n>", "CHAT <line>" for each line the other copy sent, "RESULT
// Won|Lost|...", "RATING <n>" (the rating this copy reported after a
// tournament game), "PLAYER <nick> <rating> <sessions>" (--ratings), and
// "DONE" last; "FAILED <why>" ends it with exit status 1.
//
// The game: the host moves first; each copy plays the first legal leg (a
// capture that goes on before others), says one chat line on its second
// turn, and the guest gives up on its sixth, so that the result is known:
// the host wins.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QTimer>
#include <QUrl>
#include <cstdio>
#include <optional>
#include <string>

#include "club/club_client.h"
#include "club_endpoints.h"
#include "club_wire/invite_link.h"
#include "club_wire/operations.h"
#include "dialogs/welcome_checks.h"
#include "dialogs/world_tournament.h"
#include "files/cipher.h"
#include "files/club.h"
#include "files/constants.h"
#include "game/game_controller.h"
#include "game_fakes.h"
#include "net/peer_connection.h"
#include "net/relay_link.h"
#include "net/remote_peer.h"
#include "net/rendezvous.h"
#include "rules/movegen.h"
#include "scripted_legs.h"

namespace {

using namespace quarnel;
using game::GameController;
using game::Result;
using game::Side;

constexpr int kGuestGivesUpOnTurn = 6;
constexpr int kChatOnTurn = 2;
constexpr int kTickMs = 20;
// The whole run, the direct attempt and the relay included.
constexpr int kDeadlineMs = 120000;

void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

[[noreturn]] void Fail(const std::string& why) {
  Say("FAILED " + why);
  std::_Exit(1);
}

std::string ResultName(Result r) {
  switch (r) {
    case Result::Won:
      return "Won";
    case Result::Lost:
      return "Lost";
    case Result::Drawn:
      return "Drawn";
    case Result::InPlay:
      return "InPlay";
    default:
      return "Other" + std::to_string(static_cast<int>(r));
  }
}

class Peer : public QObject {
 public:
  Peer(std::string base, std::string mode, bool host, std::string name, QString code, quint16 port)
      : m_base(std::move(base)),
        m_mode(std::move(mode)),
        m_host(host),
        m_name(std::move(name)),
        m_code(std::move(code)),
        m_port(port),
        m_client(club::EndpointsAt(m_base)) {
    connect(&m_rendezvous, &net::Rendezvous::Met, this, [this] { Connected(); });
    connect(&m_rendezvous, &net::Rendezvous::Failed, this, [] { Fail("could not connect"); });
    connect(&m_rendezvous, &net::Rendezvous::CodeChanged, this, [this](const QString& given) {
      if (given.isEmpty()) return;
      Say("CODE " + given.toStdString());
      Say("LINK " + InviteLink(given));
    });
    connect(&m_rendezvous, &net::Rendezvous::RelayHoldChanged, this, [](bool holds, const QString& why) {
      if (!holds) Fail("the relay refused the host: " + why.toStdString());
    });
    connect(&m_connection, &net::PeerConnection::EventReceived, this, [this](const net::PeerEvent& e) {
      if (e.kind == net::PeerEventKind::Leg) ++m_legsReceived;
    });
    connect(&m_connection, &net::PeerConnection::Disconnected, this, [this] { m_gone = true; });
    connect(&m_connection, &net::PeerConnection::InvalidMessage, this,
            [](const QString& why) { Fail("invalid message: " + why.toStdString()); });
    m_game.GameHooks().worldTournamentResult = [this](Result r) { ReportResult(r); };
    m_tick.setInterval(kTickMs);
    connect(&m_tick, &QTimer::timeout, this, [this] { Tick(); });
  }

  void Start() {
    if (m_mode == "code")
      StartByCode();
    else
      StartAtTable();
  }

 private:
  // The club's relay, at the service's own address.
  QUrl Relay() const { return m_client.ServiceUrl(QStringLiteral("/relay"), true); }

  // The game by code as a link to this club.
  std::string InviteLink(const QString& code) const {
    const QUrl at(QString::fromStdString(m_base));
    club::InviteLink link;
    link.secure = at.scheme() == QStringLiteral("https");
    link.host = at.host().toStdString();
    if (at.port() > 0) link.port = at.port();
    link.code = code.toStdString();
    return club::InviteLinkText(link);
  }

  // The welcome dialog: the host listens and waits at the relay for a
  // code; the guest types the code, or follows a link.
  void StartByCode() {
    m_rendezvous.SetRelay(Relay());
    if (m_host) {
      if (m_rendezvous.HostGame(m_port, m_name) != net::Rendezvous::HostResult::Listening) Fail("cannot listen");
      return;
    }
    m_connecting.start();
    if (club::LooksLikeInviteLink(m_code.toStdString())) {
      const club::InviteRead read = club::ReadInviteLink(m_code.toStdString());
      if (!read.link || read.link->kind != club::InviteKind::Play) Fail("the link is no game's link");
      m_rendezvous.JoinLink(*read.link, m_name);
      return;
    }
    // The address field takes sixteen digits as a game code.
    if (!dialogs::IsGameCode(m_code.toStdString())) Fail("the code is not sixteen digits");
    m_rendezvous.JoinCode(QString::fromStdString(dialogs::GameCodeDigits(m_code.toStdString())), m_name);
  }

  // The tournament window: a new account, then a table (host) or a seat at
  // the first table (guest).
  void StartAtTable() {
    club::TNuvTour& a = m_world.account;
    a = dialogs::PresetTourAccount();
    a.Nick = m_name;
    a.City = "Omsk";
    a.Email = m_name + "@example.org";
    a.Key = dialogs::NewTourKey();
    a.Date1 = a.Date2 = dialogs::TodayText();
    m_client.TourRegister(a, [this](bool accepted) {
      if (!accepted) Fail("the club refused the tournament account");
      if (m_host)
        AskOutsideAddress();
      else
        ReadTables();
    });
  }

  // The table's address is chosen as the tournament window chooses it:
  // a public interface address, else the one the club sees this copy at.
  void AskOutsideAddress() {
    m_client.FetchOutsideAddress([this](const QString& outside) {
      if (outside.isEmpty()) Fail("the echo gave no address");
      Say("OUTSIDE " + outside.toStdString());
      QStringList local;
      for (const QHostAddress& a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) local << a.toString();
      const QStringList addresses = dialogs::TourAddresses(local, outside);
      const int chosen = dialogs::PreferredTourAddress(addresses, outside);
      if (chosen < 0 || chosen >= addresses.size()) Fail("no address to publish the table with");
      const std::string ip = addresses[chosen].toStdString();
      if (!dialogs::IsTableAddress(ip)) Fail("the table's own address is not one to publish");
      CreateTable(ip);
    });
  }

  void CreateTable(const std::string& ip) {
    const club::TNuvTour& a = m_world.account;
    club::TNuvTable table = club::PresetTable(files::GameCode);
    table.Nick = a.Nick;
    table.Rating = a.Rating;
    table.Ip = ip;
    table.Port = m_port;
    table.Key = a.Key;
    table.R1 = table.R2 = 0;
    table.R3 = "#";
    m_client.TourCreateTable(table, [this](bool created) {
      if (!created) Fail("the club refused the table");
      const club::TNuvTour& account = m_world.account;
      m_connection.SetWorldTournament(account.Rating);
      m_rendezvous.SetRelay(Relay());
      if (m_rendezvous.HostTable(m_port, files::FirstChars(account.Nick, 10), files::GameCode,
                                 QString::fromStdString(account.Nick),
                                 QString::fromStdString(account.Key)) != net::Rendezvous::HostResult::Listening)
        Fail("cannot listen");
      m_world.server = true;
    });
  }

  void ReadTables() {
    m_client.TourReadTables(files::GameCode, [this](std::optional<club::List10<club::TNuvTable>> tables) {
      if (!tables) Fail("the club did not give its tables");
      const club::TNuvTable* open = nullptr;
      for (const club::TNuvTable& t : *tables)
        if (t.Nick != "#" && t.Nick != m_world.account.Nick) {
          open = &t;
          break;
        }
      if (!open) {
        // The host's table is not there yet: look again shortly.
        QTimer::singleShot(200, this, [this] { ReadTables(); });
        return;
      }
      if (!dialogs::IsTableAddress(open->Ip) || open->Port < 1 || open->Port > 65535)
        Fail("the table's address is not one to connect to");
      Say("TABLE " + open->Nick + " " + open->Ip + ":" + std::to_string(open->Port));
      m_world.server = false;
      m_world.opponentRating = static_cast<int>(files::RoundHalfEven(open->Rating));
      const club::TNuvTour& a = m_world.account;
      m_connection.SetWorldTournament(a.Rating);
      m_connecting.start();
      m_rendezvous.SetRelay(Relay());
      m_rendezvous.JoinTable(
          QString::fromStdString(open->Ip), static_cast<quint16>(open->Port),
          net::RelayLink::GuestAtTable(files::GameCode, QString::fromStdString(open->Nick),
                                       QString::fromStdString(a.Nick), QString::fromStdString(a.Key)),
          files::FirstChars(a.Nick, 10));
    });
  }

  void Connected() {
    Say(std::string("WAY ") + (m_connection.Through() == net::Way::Club ? "through the club" : "direct"));
    Say("OPPONENT " + m_connection.OpponentName());
    if (m_connecting.isValid()) Say("CONNECTED after " + std::to_string(m_connecting.elapsed()) + " ms");
    m_game.SetNames(m_name, m_connection.OpponentName());
    const Side first = m_host ? Side::Player : Side::Opponent;
    if (m_mode == "table") {
      if (m_host) {
        const auto rating = m_connection.OpponentRating();
        m_world.opponentRating = rating ? static_cast<int>(files::RoundHalfEven(*rating)) : 1000;
        // The table is taken: it goes from the list.
        const club::TNuvTour& a = m_world.account;
        m_client.TourRemoveTable(files::GameCode, a.Nick, a.Key, [](bool) {});
      }
      ReportProvisionalLoss();
      m_game.StartNetworkGame(game::Mode::WorldTournament, m_peer, first);
    } else {
      m_game.StartNetworkGame(game::Mode::Single, m_peer, first);
    }
    m_tick.start();
  }

  // Until the result arrives the game counts as lost, as in the program.
  void ReportProvisionalLoss() {
    club::TNuvTour& a = m_world.account;
    m_world.ratingBefore = static_cast<int>(files::RoundHalfEven(a.Rating));
    club::TNuvTour loss = a;
    loss.Rating = files::EloUpdate(m_world.ratingBefore, m_world.opponentRating, 0.0);
    loss.Sessions += 1;
    loss.Date2 = dialogs::TodayText();
    a.Sessions += 1;
    ++m_reports;
    // Both copies report under the id the host made for the game.
    m_world.gameId = m_connection.GameId();
    if (m_world.gameId.empty()) Fail("the copies agreed no game id");
    m_client.Send(club::TourReportResultRequest(loss, m_world.gameId, "start"),
                  [this](std::optional<std::string> reply) {
                    if (!reply || !club::ReplyAck(*reply)) Fail("the club refused the provisional loss");
                    --m_reports;
                  });
  }

  void ReportResult(Result r) {
    const club::TNuvTour rated = dialogs::RatedAccount(m_world, r);
    ++m_reports;
    m_client.Send(club::TourReportResultRequest(rated, m_world.gameId, dialogs::TourClaim(r)),
                  [this, rating = rated.Rating](std::optional<std::string> reply) {
                    if (!reply || !club::ReplyAck(*reply)) Fail("the club refused the result");
                    Say("RATING " + std::to_string(static_cast<int>(files::RoundHalfEven(rating))));
                    --m_reports;
                    m_resultReported = true;
                  });
  }

  void Tick() {
    if (m_game.GameResult() == Result::InPlay) {
      if (m_game.SideToMove() == Side::Player)
        PlayTurn();
      else
        m_game.OpponentTick();
      return;
    }
    // Over: finish once the other copy's chat line is here and the result
    // is on the service. The host leaves first; the guest, who gave up,
    // waits for the host to go, so that nothing it sent is cut off.
    const bool heard = m_view.chat.size() >= 2;
    const bool reported = m_mode != "table" || (m_resultReported && m_reports == 0);
    if (!heard || !reported || m_finished) return;
    if (!m_host && !m_gone) return;
    m_finished = true;
    m_tick.stop();
    Say("SENT legs " + std::to_string(m_legsSent));
    Say("RECEIVED legs " + std::to_string(m_legsReceived));
    for (const auto& [side, text] : m_view.chat)
      if (side == 1) Say("CHAT " + text);
    Say("RESULT " + ResultName(m_game.GameResult()));
    Say("DONE");
    m_connection.Close();
    QTimer::singleShot(200, qApp, [] { QCoreApplication::exit(0); });
  }

  void PlayTurn() {
    ++m_turns;
    m_time.Advance(2);
    if (!m_host && m_turns >= kGuestGivesUpOnTurn) {
      m_view.answers = {1, 1};  // "You really want to give up?" yes; then the result
      m_game.Surrender();
      return;
    }
    while (m_game.SideToMove() == Side::Player && m_game.GameResult() == Result::InPlay) {
      const std::optional<rules::Move> leg = testing::ScriptedLeg(m_game.Board(), m_game.Movable());
      if (!leg) Fail("no legal leg on a board still in play");
      if (m_game.DropPiece(leg->fromRow, leg->fromCol, leg->toRow, leg->toCol) == GameController::Drop::Illegal)
        Fail("the game refused its own legal leg");
      ++m_legsSent;
    }
    if (m_turns == kChatOnTurn) m_game.Chat(m_host ? "hello from the host" : "hello from the guest");
  }

  std::string m_base, m_mode;
  bool m_host;
  std::string m_name;
  QString m_code;
  quint16 m_port;
  club::ClubClient m_client;
  net::PeerConnection m_connection;
  net::Rendezvous m_rendezvous{m_connection};
  net::RemotePeer m_peer{m_connection};
  testing::RecordingView m_view;
  testing::FakeTime m_time;
  testing::ScriptedOpponent m_computer;
  GameController m_game{m_view, m_computer, m_time};
  dialogs::WorldGame m_world;
  QTimer m_tick;
  QElapsedTimer m_connecting;  // a guest's, from its first attempt
  int m_turns = 0, m_legsSent = 0, m_legsReceived = 0, m_reports = 0;
  bool m_gone = false, m_resultReported = false, m_finished = false;
};

// The world tournament's Top Ten as the service gives it.
void PrintRatings(club::ClubClient& client) {
  client.TourReadTop10(files::GameCode, [](std::optional<club::List10<club::TNuvTour>> top) {
    if (!top) Fail("the club did not give its Top Ten");
    for (const club::TNuvTour& t : *top)
      if (t.Nick != "#" && !t.Nick.empty())
        Say("PLAYER " + t.Nick + " " + std::to_string(static_cast<int>(files::RoundHalfEven(t.Rating))) + " " +
            std::to_string(t.Sessions));
    Say("DONE");
    QCoreApplication::exit(0);
  });
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  const QCommandLineOption club(QStringLiteral("club"), QStringLiteral("Base address of the club service."),
                                QStringLiteral("URL"));
  const QCommandLineOption mode(QStringLiteral("mode"), QStringLiteral("code or table."), QStringLiteral("MODE"));
  const QCommandLineOption role(QStringLiteral("role"), QStringLiteral("host or guest."), QStringLiteral("ROLE"));
  const QCommandLineOption name(QStringLiteral("name"), QStringLiteral("Player's name or tournament nick."),
                                QStringLiteral("NAME"));
  const QCommandLineOption code(QStringLiteral("code"), QStringLiteral("The host's game code (guest)."),
                                QStringLiteral("CODE"));
  const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port the host listens on (5001)."),
                                QStringLiteral("N"), QStringLiteral("5001"));
  const QCommandLineOption ratings(QStringLiteral("ratings"), QStringLiteral("Print the tournament's Top Ten."));
  parser.addHelpOption();
  parser.addOptions({club, mode, role, name, code, port, ratings});
  parser.process(app);
  const std::string base = parser.value(club).toStdString();
  if (base.empty()) Fail("--club is missing");

  QTimer deadline;
  deadline.setSingleShot(true);
  QObject::connect(&deadline, &QTimer::timeout, [] { Fail("no end within the time allowed"); });
  deadline.start(kDeadlineMs);

  if (parser.isSet(ratings)) {
    club::ClubClient client(club::EndpointsAt(base));
    PrintRatings(client);
    return app.exec();
  }
  const QString m = parser.value(mode), r = parser.value(role);
  if ((m != "code" && m != "table") || (r != "host" && r != "guest") || parser.value(name).isEmpty())
    Fail("usage: --club URL --mode code|table --role host|guest --name NAME [--code CODE] [--port N]");
  if (m == "code" && r == "guest" && parser.value(code).isEmpty()) Fail("a guest by code needs --code");
  bool portOk = false;
  const uint portNumber = parser.value(port).toUInt(&portOk);
  if (!portOk || portNumber < 1 || portNumber > 65535) Fail("--port must be 1 to 65535");

  Peer peer(base, m.toStdString(), r == "host", parser.value(name).toStdString(), parser.value(code),
            static_cast<quint16>(portNumber));
  peer.Start();
  return app.exec();
}
