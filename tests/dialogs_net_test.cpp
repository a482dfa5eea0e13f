// SPDX-License-Identifier: GPL-3.0-or-later
// The welcome dialog for a network game, driven by typing and clicks against
// a fake network: the field filters, the checks of Ok, listening and
// connecting, the handshake that confirms the start, Cancel and closing
// while waiting, a client's failed connection, and this machine's addresses.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "board_view/color_scheme.h"
#include "board_view/controls/animated_picture.h"
#include "board_view/controls/styled_button.h"
#include "dialogs/form_pw.h"
#include "dialogs/network_setup.h"
#include "dialogs/welcome_checks.h"
#include "files/club.h"
#include "game/club_tournament.h"
#include "qt_environment.h"
#include "qt_test_helpers.h"
#include "temp_dir.h"
#include "text_fit.h"
#include "words/qt_words.h"
#include "words/words.h"

namespace {

using quarnel::testing::PointAndClick;
using quarnel::testing::WhenShown;

using namespace quarnel;
using namespace quarnel::dialogs;

// Records what the dialog asks of the network; the test plays the other
// copy by calling the callbacks.
struct FakeNetwork : NetworkSetup {
  struct Call {
    std::string what;  // "listen" or "connect"
    QString address;
    quint16 port = 0;
    QString ownName;
  };
  ListenResult Listen(quint16 port, const QString& ownName) override {
    calls.push_back({"listen", {}, port, ownName});
    if (duringListen) duringListen();
    return listenResult;
  }
  void Connect(const QString& address, quint16 port, const QString& ownName) override {
    calls.push_back({"connect", address, port, ownName});
  }
  void ConnectByCode(const QString& code, const QString& ownName) override {
    calls.push_back({"code", code, 0, ownName});
  }
  // The outside address answers on a later turn of the loop, as the club
  // service's would.
  void AskOutsideAddress(std::function<void(const QString&, const QString&)> done) override {
    QTimer::singleShot(0, [done = std::move(done), this] { done(outsideAddress, "http://club.example/"); });
  }
  void Stop() override { ++stops; }
  QString InviteLink(const QString& code) const override {
    return club.isEmpty() ? QString() : "quarnel://" + club + "/play/" + code;
  }

  QString club;  // the club in use, none when empty
  QString outsideAddress;
  std::vector<Call> calls;
  int stops = 0;
  ListenResult listenResult = ListenResult::Listening;
  std::function<void()> duringListen;
};

const QString kWaiting = "Expectation of connection of the contender...";

class NetDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    words::ProgramWords().SetLanguage(words::LanguageEnglish);
    board_view::SetActiveColorScheme(0);
    static const QByteArray frames = quarnel::testing::SixteenFrames();
    board_view::SetResourceResolver([](const QString&) { return frames; });
  }
  void TearDown() override {
    board_view::SetResourceResolver(nullptr);
    words::ProgramWords().SetLanguage(words::LanguageEnglish);
  }

  // Shows the dialog without a modal loop, for a network game of `gameMode`.
  void ShowNetwork(int gameMode = 7) {
    m_form.SetGameMode(gameMode);
    m_form.SetNetwork(&m_net);
    m_form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_form));
  }
  // Chooses the client's role by clicking its radio item.
  void ChooseClient() {
    QTest::mouseClick(m_form.RadioClient, Qt::LeftButton, {}, QPoint(6, m_form.RadioClient->height() / 2));
    ASSERT_TRUE(m_form.RadioClient->isChecked());
  }
  void TypeInto(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
  }

  quarnel::testing::TempDir m_dir;
  files::ClubLog m_log;
  game::ClubTournament m_club{m_dir.File("Quarnel.clb"), m_log};
  FakeNetwork m_net;
  TFormPw m_form{m_club};
};

// ---- What the dialog shows ----------------------------------------------------

TEST_F(NetDialogTest, ShowsTheNetworkFieldsAsServer) {
  m_form.SetLastPlayerName("Zed");
  m_form.SetLastPort("5000");
  m_form.SetLastAddress("10.0.0.2");
  ShowNetwork(6);
  EXPECT_EQ(m_form.windowTitle(), "Welcome!");
  EXPECT_EQ(m_form.height(), 240);
  EXPECT_EQ(m_form.Label2->text(), "Enter IP of server:");
  EXPECT_EQ(m_form.Label3->text(), "Enter port of a server:");
  EXPECT_EQ(m_form.Label5->text(), "Server / Client");
  EXPECT_EQ(m_form.RadioServer->text(), "The server creates game");
  EXPECT_EQ(m_form.RadioClient->text(), "The client enters game");
  EXPECT_EQ(m_form.CButton3->text(), "My IP-addresses");
  for (QWidget* shown : std::initializer_list<QWidget*>{m_form.Label5, m_form.RadioGroup1, m_form.CButton3}) {
    EXPECT_TRUE(shown->isVisible());
  }
  for (QLineEdit* field : m_form.EditIP) EXPECT_FALSE(field->isVisible());
  EXPECT_FALSE(m_form.Label4->isVisible());
  EXPECT_EQ(m_form.Edit1->text(), "Zed");
  EXPECT_EQ(m_form.focusWidget(), m_form.Edit1);
  // The server needs no address; the port is the one typed last.
  EXPECT_TRUE(m_form.RadioServer->isChecked());
  EXPECT_EQ(m_form.NetRole(), 1);
  EXPECT_FALSE(m_form.Edit2->isEnabled());
  EXPECT_FALSE(m_form.Label2->isEnabled());
  EXPECT_TRUE(m_form.Edit2->text().isEmpty());
  EXPECT_EQ(m_form.Edit3->text(), "5000");
  EXPECT_EQ(m_form.Edit3->echoMode(), QLineEdit::Normal);

  // The client types the address, starting from the last one.
  ChooseClient();
  EXPECT_EQ(m_form.NetRole(), 2);
  EXPECT_TRUE(m_form.Edit2->isEnabled());
  EXPECT_EQ(m_form.Edit2->text(), "10.0.0.2");
  QTest::keyClicks(m_form.Edit2, "000000000000");
  EXPECT_EQ(m_form.Edit2->text(), "10.0.0.200000000000") << "nineteen characters at most: a code in four groups";
  EXPECT_EQ(m_form.LastAddress(), "10.0.0.200000000000");
  QTest::mouseClick(m_form.RadioServer, Qt::LeftButton, {}, QPoint(6, m_form.RadioServer->height() / 2));
  EXPECT_TRUE(m_form.Edit2->text().isEmpty());
  EXPECT_FALSE(m_form.Edit2->isEnabled());
  EXPECT_EQ(m_form.LastAddress(), "10.0.0.200000000000") << "the server's empty field forgets nothing";

  // Against the computer again, the network's controls go.
  m_form.hide();
  m_form.SetNetwork(nullptr);
  m_form.SetGameMode(6);
  m_form.show();
  EXPECT_EQ(m_form.height(), 175);
  EXPECT_FALSE(m_form.RadioGroup1->isVisible());
  EXPECT_FALSE(m_form.CButton3->isVisible());
  EXPECT_EQ(m_form.Edit2->echoMode(), QLineEdit::Password);
  EXPECT_TRUE(m_form.Edit2->text().isEmpty());
}

// ---- The field filters ----------------------------------------------------------

TEST_F(NetDialogTest, LetterInThePortRestoresThePreviousText) {
  m_form.SetLastPort("5000");
  ShowNetwork();
  m_form.Edit3->setFocus();
  m_form.Edit3->end(false);
  QTest::keyClicks(m_form.Edit3, "1");
  EXPECT_EQ(m_form.Edit3->text(), "50001");
  QTest::keyClicks(m_form.Edit3, "x");
  EXPECT_EQ(m_form.Edit3->text(), "50001");
  QTest::keyClicks(m_form.Edit3, ".");
  EXPECT_EQ(m_form.Edit3->text(), "50001");
  EXPECT_EQ(m_form.LastPort(), "50001");
  QTest::keyClicks(m_form.Edit3, "23456");
  EXPECT_EQ(m_form.Edit3->text(), "500012345") << "nine characters at most";
}

TEST_F(NetDialogTest, LetterInTheAddressRestoresTheLastAddress) {
  ShowNetwork();
  ChooseClient();
  QTest::keyClicks(m_form.Edit2, "10.1");
  QTest::keyClicks(m_form.Edit2, "a");
  EXPECT_EQ(m_form.Edit2->text(), "10.1");
  QTest::keyClicks(m_form.Edit2, "/");
  EXPECT_EQ(m_form.Edit2->text(), "10.1");
  QTest::keyClicks(m_form.Edit2, ".2");
  EXPECT_EQ(m_form.Edit2->text(), "10.1.2");
  EXPECT_EQ(m_form.LastAddress(), "10.1.2");
}

// The settings file may hold anything in these lines: a remembered text the
// field would refuse is not shown (and does not bounce between the filter
// and itself).
TEST_F(NetDialogTest, RememberedTextsTheFieldsRefuseAreDropped) {
  m_form.SetLastPort("80a");
  m_form.SetLastAddress("host.example");
  ShowNetwork();
  EXPECT_TRUE(m_form.Edit3->text().isEmpty());
  ChooseClient();
  EXPECT_TRUE(m_form.Edit2->text().isEmpty());
  QTest::keyClicks(m_form.Edit2, "x");
  EXPECT_TRUE(m_form.Edit2->text().isEmpty());
}

// A field the player has emptied holds nothing: a slip of the finger does not
// bring back the address of the last game in front of what is typed next.
TEST_F(NetDialogTest, AnEmptiedAddressFieldHasNothingHidden) {
  m_form.SetLastPlayerName("Anna");
  m_form.SetLastPort("5000");
  m_form.SetLastAddress("127.0.0.1");
  ShowNetwork();
  ChooseClient();
  ASSERT_EQ(m_form.Edit2->text(), "127.0.0.1");
  m_form.Edit2->setFocus();
  m_form.Edit2->end(false);
  for (int i = 0; i < 9; ++i) QTest::keyClick(m_form.Edit2, Qt::Key_Backspace);
  ASSERT_EQ(m_form.Edit2->text(), "");
  QTest::keyClicks(m_form.Edit2, "x127.0.0.1");
  EXPECT_EQ(m_form.Edit2->text(), "127.0.0.1");
  PointAndClick(m_form.CButton1);
  EXPECT_NE(m_form.Label4->text(), "The incorrect IP-address!");
  ASSERT_EQ(m_net.calls.size(), 1u);
  EXPECT_EQ(m_net.calls[0].address, "127.0.0.1");
}

// ---- The checks of Ok -------------------------------------------------------------

struct AddressCase {
  const char* label;
  const char* address;
  bool accepted;
  const char* via = "connect";  // an address, or "code" through the club
};

class AddressCheckTest : public NetDialogTest, public ::testing::WithParamInterface<AddressCase> {};

TEST_P(AddressCheckTest, ClientOkChecksTheAddress) {
  const AddressCase& c = GetParam();
  EXPECT_EQ(IsServerAddress(c.address) || IsGameCode(c.address), c.accepted);
  m_form.SetLastPlayerName("Anna");
  m_form.SetLastPort("5000");
  ShowNetwork();
  ChooseClient();
  TypeInto(m_form.Edit2, c.address);
  ASSERT_EQ(m_form.Edit2->text(), c.address);
  PointAndClick(m_form.CButton1);
  if (c.accepted) {
    ASSERT_EQ(m_net.calls.size(), 1u);
    EXPECT_EQ(m_net.calls[0].what, c.via);
    const bool byCode = std::string(c.via) == "code";
    // A code goes as its sixteen digits, however it was typed.
    EXPECT_EQ(m_net.calls[0].address, byCode ? QString::fromStdString(GameCodeDigits(c.address)) : c.address);
    EXPECT_EQ(m_net.calls[0].port, byCode ? 0 : 5000);
    EXPECT_EQ(m_form.Label4->text(), kWaiting);
  } else {
    EXPECT_TRUE(m_net.calls.empty());
    EXPECT_TRUE(m_form.Label4->isVisible());
    EXPECT_EQ(m_form.Label4->text(), "The incorrect IP-address!");
    EXPECT_EQ(m_form.focusWidget(), m_form.Edit2);
    EXPECT_TRUE(m_form.CButton1->isEnabled());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AddressCheckTest,
    ::testing::Values(
        AddressCase{"FourGroups", "192.168.0.1", true}, AddressCase{"ThreeDigitGroups", "255.255.255.255", true},
        AddressCase{"ValuesAreNotChecked", "999.0.0.1", true}, AddressCase{"ThreeGroups", "192.168.0", false},
        AddressCase{"FinalDot", "192.168.0.1.", false}, AddressCase{"FourDigitGroup", "1922.1.1.1", false},
        AddressCase{"EmptyGroup", "192..0.1", false}, AddressCase{"LeadingDot", ".192.168.1", false},
        AddressCase{"Empty", "", false}, AddressCase{"GameCode", "0429170000000001", true, "code"},
        AddressCase{"GameCodeInGroups", "0429 1700 0000 0001", true, "code"},
        AddressCase{"GameCodeWithDashes", "0429-1700-0000-0001", true, "code"},
        AddressCase{"MixedSeparators", "0429 1700-0000 0001", false}, AddressCase{"OldSixDigits", "042917", false},
        AddressCase{"FifteenDigits", "042917000000000", false},
        AddressCase{"SeventeenDigits", "04291700000000012", false},
        AddressCase{"GroupsOfFive", "04291 70000 00000 1", false}, AddressCase{"BlankInAddress", "192.168.0. 1", false},
        AddressCase{"DigitsAndDot", "123456.", false}),
    [](const ::testing::TestParamInfo<AddressCase>& paramInfo) { return std::string(paramInfo.param.label); });

struct PortCase {
  const char* label;
  const char* port;
  int listened;  // the port Listen gets, or 0 when refused
};

class PortCheckTest : public NetDialogTest, public ::testing::WithParamInterface<PortCase> {};

TEST_P(PortCheckTest, ServerOkChecksThePort) {
  const PortCase& c = GetParam();
  m_form.SetLastPlayerName("Anna");
  ShowNetwork();
  TypeInto(m_form.Edit3, c.port);
  PointAndClick(m_form.CButton1);
  if (c.listened) {
    ASSERT_EQ(m_net.calls.size(), 1u);
    EXPECT_EQ(m_net.calls[0].what, "listen");
    EXPECT_EQ(m_net.calls[0].port, c.listened);
  } else {
    EXPECT_TRUE(m_net.calls.empty());
    EXPECT_EQ(m_form.Label4->text(), "Incorrect port!");
    EXPECT_EQ(m_form.focusWidget(), m_form.Edit3);
    EXPECT_FALSE(m_form.IsConnecting());
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PortCheckTest,
                         ::testing::Values(PortCase{"Empty", "", 0}, PortCase{"Zero", "0", 0},
                                           PortCase{"AboveTheLargest", "65536", 0},
                                           PortCase{"NineDigits", "999999999", 0}, PortCase{"One", "1", 1},
                                           PortCase{"Largest", "65535", 65535}, PortCase{"LeadingZero", "08080", 8080}),
                         [](const ::testing::TestParamInfo<PortCase>& paramInfo) {
                           return std::string(paramInfo.param.label);
                         });

TEST_F(NetDialogTest, EmptyNameIsRefused) {
  m_form.SetLastPort("5000");
  ShowNetwork();
  for (const QString& name : {QString(), QString("   ")}) {
    TypeInto(m_form.Edit1, name);
    m_form.Edit3->setFocus();
    PointAndClick(m_form.CButton1);
    EXPECT_EQ(m_form.Label4->text(), "Incorrect name!");
    EXPECT_TRUE(m_form.Label4->isVisible());
    EXPECT_EQ(m_form.focusWidget(), m_form.Edit1);
    EXPECT_TRUE(m_net.calls.empty());
  }
}

// A port that cannot be listened on is refused like a wrong one, and Ok may
// be pressed again.
TEST_F(NetDialogTest, PortThatCannotBeListenedOnIsRefused) {
  m_net.listenResult = ListenResult::Refused;
  m_form.SetLastPlayerName("Anna");
  m_form.SetLastPort("80");
  ShowNetwork();
  PointAndClick(m_form.CButton1);
  ASSERT_EQ(m_net.calls.size(), 1u);
  EXPECT_EQ(m_form.Label4->text(), "Incorrect port!");
  EXPECT_EQ(m_form.focusWidget(), m_form.Edit3);
  EXPECT_TRUE(m_form.CButton1->isEnabled());
  EXPECT_FALSE(m_form.IsConnecting());
  m_net.listenResult = ListenResult::Listening;
  TypeInto(m_form.Edit3, "5000");
  QTest::keyClick(m_form.Edit3, Qt::Key_Return);
  ASSERT_EQ(m_net.calls.size(), 2u);
  EXPECT_EQ(m_net.calls[1].port, 5000);
  EXPECT_TRUE(m_form.IsConnecting());
}

// A port another program holds is named as such, not as a wrong port.
TEST_F(NetDialogTest, BusyPortSaysItIsInUse) {
  m_net.listenResult = ListenResult::PortInUse;
  m_form.SetLastPlayerName("Anna");
  m_form.SetLastPort("5000");
  ShowNetwork();
  PointAndClick(m_form.CButton1);
  ASSERT_EQ(m_net.calls.size(), 1u);
  EXPECT_EQ(m_form.Label4->text(), "The port is already in use!");
  EXPECT_TRUE(m_form.Label4->isVisible());
  EXPECT_EQ(m_form.focusWidget(), m_form.Edit3);
  EXPECT_TRUE(m_form.CButton1->isEnabled());
  EXPECT_TRUE(m_form.RadioGroup1->isEnabled());
  EXPECT_FALSE(m_form.IsConnecting());
}

// The second game: the dialog comes back as the client it was, with the
// address typed last, and what is typed there is what is checked.
TEST_F(NetDialogTest, SecondGameKeepsTheRoleAndNoHiddenAddress) {
  m_form.SetLastPlayerName("Anna");
  m_form.SetLastPort("5000");
  WhenShown<TFormPw>([this](TFormPw* pw) {
    QTest::mouseClick(pw->RadioClient, Qt::LeftButton, {}, QPoint(6, pw->RadioClient->height() / 2));
    TypeInto(pw->Edit2, "127.0.0.1");
    PointAndClick(pw->CButton1);
    m_net.handshakeDone(QString("Bob"));
  });
  ASSERT_TRUE(m_form.AskNetwork(7, m_net));
  EXPECT_FALSE(m_form.IsServer());

  WhenShown<TFormPw>([this](TFormPw* pw) {
    EXPECT_TRUE(pw->RadioClient->isChecked());
    EXPECT_TRUE(pw->Edit2->isEnabled());
    EXPECT_EQ(pw->Edit2->text(), "127.0.0.1");
    // Back to the server: the address field is empty and stays so.
    QTest::mouseClick(pw->RadioServer, Qt::LeftButton, {}, QPoint(6, pw->RadioServer->height() / 2));
    EXPECT_FALSE(pw->Edit2->isEnabled());
    EXPECT_EQ(pw->Edit2->text(), "");
    // And as the client again, the address typed over the field is all it holds.
    QTest::mouseClick(pw->RadioClient, Qt::LeftButton, {}, QPoint(6, pw->RadioClient->height() / 2));
    TypeInto(pw->Edit2, "127.0.0.1");
    EXPECT_EQ(pw->Edit2->text(), "127.0.0.1");
    PointAndClick(pw->CButton1);
    EXPECT_NE(pw->Label4->text(), "The incorrect IP-address!");
    ASSERT_EQ(m_net.calls.size(), 2u);
    EXPECT_EQ(m_net.calls[1].what, "connect");
    EXPECT_EQ(m_net.calls[1].address, "127.0.0.1");
    m_net.handshakeDone(QString("Bob"));
  });
  ASSERT_TRUE(m_form.AskNetwork(7, m_net));
  EXPECT_FALSE(m_form.IsServer());
  EXPECT_EQ(m_form.LastRole(), 2);
}

// ---- Waiting and the handshake -----------------------------------------------------

TEST_F(NetDialogTest, ServerListensUntilTheHandshakeConfirms) {
  m_form.SetLastPort("5000");
  WhenShown<TFormPw>([this](TFormPw* pw) {
    TypeInto(pw->Edit1, "Vasilisa the Wise");
    TypeInto(pw->Edit3, "6112");
    PointAndClick(pw->CButton1);
    ASSERT_EQ(m_net.calls.size(), 1u);
    EXPECT_EQ(m_net.calls[0].what, "listen");
    EXPECT_EQ(m_net.calls[0].port, 6112);
    EXPECT_EQ(m_net.calls[0].ownName, "Vasilisa t");
    EXPECT_FALSE(pw->CButton1->isEnabled());
    EXPECT_TRUE(pw->Label4->isVisible());
    EXPECT_EQ(pw->Label4->text(), kWaiting);
    EXPECT_EQ(pw->OpponentName(), "Unknown");
    // Enter in a field does not start a second time.
    QTest::keyClick(pw->Edit3, Qt::Key_Return);
    EXPECT_EQ(m_net.calls.size(), 1u);
    EXPECT_TRUE(pw->isVisible());
    // The other copy answers, with a name it should not have sent.
    ASSERT_TRUE(m_net.handshakeDone);
    m_net.handshakeDone(QString("Bob\tthe Great"));
  });
  EXPECT_TRUE(m_form.AskNetwork(7, m_net));
  EXPECT_FALSE(m_form.isVisible());
  EXPECT_TRUE(m_form.StartConfirmed());
  EXPECT_TRUE(m_form.IsServer());
  EXPECT_EQ(m_form.OwnName(), "Vasilisa t");
  EXPECT_EQ(m_form.OpponentName(), "Bob?the Gr");
  EXPECT_EQ(m_form.LastPlayerName(), "Vasilisa t");
  EXPECT_EQ(m_form.LastPort(), "6112");
  EXPECT_EQ(m_net.stops, 0) << "the connection stays up for the game";
}

// The relay's game code joins the waiting text, whole in every language;
// Cancel takes it away, and a code for a wait already given up is ignored.
TEST_F(NetDialogTest, TheServerShowsTheGameCodeTheRelayGave) {
  m_form.SetLastPlayerName("Anna");
  m_form.SetLastPort("5000");
  ShowNetwork();
  for (const int language :
       {words::LanguageEnglish, words::LanguageRussian, words::LanguageGerman, words::LanguageFrench}) {
    SCOPED_TRACE(language);
    words::ProgramWords().SetLanguage(language);
    PointAndClick(m_form.CButton1);
    ASSERT_TRUE(m_form.IsConnecting());
    ASSERT_TRUE(m_net.codeGiven);
    m_net.codeGiven("0429170000000001");
    EXPECT_EQ(m_form.GameCode(), "0429 1700 0000 0001") << "read aloud in groups";
    EXPECT_TRUE(m_form.Label4->text().contains(Word(words::Entry::GameCode) + " 0429 1700 0000 0001"))
        << m_form.Label4->text().toStdString();
    EXPECT_TRUE(m_form.Label4->text().contains(Word(words::Entry::WaitingForOpponent)));
    for (const std::string& misfit : quarnel::testing::Misfits(&m_form)) ADD_FAILURE() << misfit;
    // The relay let the code go: the port still waits, without a code.
    m_net.codeGiven(QString());
    EXPECT_TRUE(m_form.GameCode().isEmpty());
    EXPECT_EQ(m_form.Label4->text(), Word(words::Entry::WaitingForOpponent));
    m_net.codeGiven("0429170000000001");
    PointAndClick(m_form.CButton2);
    EXPECT_TRUE(m_form.GameCode().isEmpty());
    m_net.codeGiven("1111111111111111");
    EXPECT_TRUE(m_form.GameCode().isEmpty());
    EXPECT_FALSE(m_form.Label4->isVisible());
  }
}

// The code the relay gave goes to the clipboard as an invite link at the
// club in use; without a club there is no link to offer, and a code that
// is no longer good takes its link with it.
TEST_F(NetDialogTest, TheCodeLineOffersItsInviteLink) {
  m_form.SetLastPlayerName("Anna");
  m_form.SetLastPort("5000");
  for (const QString& club : {QString("club.example.org"), QString()}) {
    SCOPED_TRACE(club.toStdString());
    m_net.club = club;
    ShowNetwork();
    EXPECT_FALSE(m_form.CButton4->isVisible());
    PointAndClick(m_form.CButton1);
    ASSERT_TRUE(m_net.codeGiven);
    const int before = m_form.height();
    m_net.codeGiven("0429170000000001");
    if (club.isEmpty()) {
      EXPECT_FALSE(m_form.CButton4->isVisible());
      EXPECT_TRUE(m_form.InviteLink().isEmpty());
    } else {
      ASSERT_TRUE(m_form.CButton4->isVisible());
      EXPECT_GT(m_form.height(), before) << "the row of the link is added below";
      EXPECT_EQ(m_form.CButton4->text(), Word(words::Entry::CopyInviteLink));
      for (const std::string& misfit : quarnel::testing::Misfits(&m_form)) ADD_FAILURE() << misfit;
      QGuiApplication::clipboard()->clear();
      PointAndClick(m_form.CButton4);
      EXPECT_EQ(QGuiApplication::clipboard()->text(), "quarnel://club.example.org/play/0429170000000001");
      m_net.codeGiven(QString());
      EXPECT_FALSE(m_form.CButton4->isVisible());
      EXPECT_EQ(m_form.height(), before);
    }
    m_form.reject();
  }
}

// An invite link opened fills the join in: the client's role and the code
// in groups; the player's Ok joins by the code.
TEST_F(NetDialogTest, AnInviteLinkFillsTheJoinIn) {
  m_form.SetLastPlayerName("Anna");
  m_form.SetLastAddress("10.0.0.2");
  m_form.SetJoinCode("4821093755612208");
  ShowNetwork();
  EXPECT_TRUE(m_form.RadioClient->isChecked());
  EXPECT_EQ(m_form.Edit2->text(), "4821 0937 5561 2208");
  PointAndClick(m_form.CButton1);
  ASSERT_EQ(m_net.calls.size(), 1u) << m_form.Label4->text().toStdString();
  EXPECT_EQ(m_net.calls[0].what, "code");
  EXPECT_EQ(m_net.calls[0].address, "4821093755612208");
  EXPECT_EQ(m_form.LastAddress(), "10.0.0.2") << "a code from a link is not remembered as an address";
  m_form.reject();
  // The next show is as the player left it, not the link's.
  ShowNetwork();
  EXPECT_NE(m_form.Edit2->text(), "4821 0937 5561 2208");
}

// The other copy may answer before Listen returns.
TEST_F(NetDialogTest, AnswerDuringListenClosesTheDialog) {
  m_form.SetLastPlayerName("Anna");
  m_form.SetLastPort("5000");
  m_net.duringListen = [this] { m_net.handshakeDone(QString("Boris")); };
  WhenShown<TFormPw>([](TFormPw* pw) { QTest::keyClick(pw->Edit1, Qt::Key_Return); });
  EXPECT_TRUE(m_form.AskNetwork(6, m_net));
  EXPECT_EQ(m_form.OpponentName(), "Boris");
  EXPECT_FALSE(m_form.IsConnecting());
}

TEST_F(NetDialogTest, CancelWhileListeningStopsAndSecondCancelCloses) {
  m_form.SetLastPlayerName("Anna");
  m_form.SetLastPort("5000");
  WhenShown<TFormPw>([this](TFormPw* pw) {
    PointAndClick(pw->CButton1);
    ASSERT_TRUE(pw->IsConnecting());
    EXPECT_FALSE(pw->RadioGroup1->isEnabled()) << "the role stays while waiting";
    PointAndClick(pw->CButton2);
    EXPECT_EQ(m_net.stops, 1);
    EXPECT_TRUE(pw->isVisible());
    EXPECT_TRUE(pw->CButton1->isEnabled());
    EXPECT_TRUE(pw->RadioGroup1->isEnabled());
    EXPECT_FALSE(pw->Label4->isVisible());
    EXPECT_FALSE(pw->IsConnecting());
    // A late answer after Cancel starts nothing.
    m_net.handshakeDone(QString("Late"));
    EXPECT_TRUE(pw->isVisible());
    EXPECT_FALSE(pw->StartConfirmed());
    PointAndClick(pw->CButton2);
  });
  EXPECT_FALSE(m_form.AskNetwork(7, m_net));
  EXPECT_EQ(m_net.stops, 1) << "closing when not waiting stops nothing more";
}

TEST_F(NetDialogTest, ClosingWhileConnectingStops) {
  m_form.SetLastPlayerName("Anna");
  m_form.SetLastPort("5000");
  m_form.SetLastAddress("10.0.0.2");
  WhenShown<TFormPw>([this](TFormPw* pw) {
    QTest::mouseClick(pw->RadioClient, Qt::LeftButton, {}, QPoint(6, pw->RadioClient->height() / 2));
    PointAndClick(pw->CButton1);
    ASSERT_EQ(m_net.calls.size(), 1u);
    ASSERT_TRUE(pw->IsConnecting());
    QTest::keyClick(pw, Qt::Key_Escape);
  });
  EXPECT_FALSE(m_form.AskNetwork(7, m_net));
  EXPECT_EQ(m_net.stops, 1);
  EXPECT_FALSE(m_form.IsConnecting());
  EXPECT_FALSE(m_form.Timer1->isActive());
  m_net.handshakeDone(QString("Late"));
  EXPECT_FALSE(m_form.StartConfirmed());
}

TEST_F(NetDialogTest, ClientThatCannotConnectIsTold) {
  m_form.SetLastPlayerName("Anna");
  m_form.SetLastPort("5000");
  ShowNetwork();
  ChooseClient();
  QTest::keyClicks(m_form.Edit2, "10.0.0.2");
  PointAndClick(m_form.CButton1);
  ASSERT_EQ(m_net.calls.size(), 1u);
  EXPECT_EQ(m_net.calls[0].what, "connect");
  EXPECT_EQ(m_net.calls[0].address, "10.0.0.2");
  EXPECT_EQ(m_net.calls[0].port, 5000);
  EXPECT_EQ(m_net.calls[0].ownName, "Anna");
  EXPECT_EQ(m_form.LastAddress(), "10.0.0.2");
  EXPECT_EQ(m_form.Label4->text(), kWaiting);
  EXPECT_TRUE(m_form.Timer1->isActive());
  EXPECT_EQ(m_form.Timer1->interval(), 1000);

  ASSERT_TRUE(m_net.connectFailed);
  m_net.connectFailed();
  QTRY_COMPARE_WITH_TIMEOUT(m_form.Label4->text(), QString("There are no accessible games"), 3000);
  EXPECT_TRUE(m_form.Label4->isVisible());
  EXPECT_EQ(m_net.stops, 1);
  EXPECT_FALSE(m_form.Timer1->isActive());
  // As fresh as before Ok: no Cancel needed to try again, and the address
  // is still there to try.
  EXPECT_FALSE(m_form.IsConnecting());
  EXPECT_TRUE(m_form.CButton1->isEnabled());
  EXPECT_TRUE(m_form.RadioGroup1->isEnabled());
  EXPECT_EQ(m_form.Edit2->text(), "10.0.0.2");
  EXPECT_TRUE(m_form.isVisible());

  // The second try gets through.
  PointAndClick(m_form.CButton1);
  ASSERT_EQ(m_net.calls.size(), 2u);
  m_net.handshakeDone(QString("Вера"));
  EXPECT_FALSE(m_form.isVisible());
  EXPECT_TRUE(m_form.StartConfirmed());
  EXPECT_FALSE(m_form.IsServer());
  EXPECT_EQ(m_form.OpponentName(), "Вера");
}

// A game code needs no port; a code that found no game is not offered
// again, and the dialog is ready for the right one at once. A code is never
// remembered as the last address.
TEST_F(NetDialogTest, AJoinByCodeAsksNoPortAndForgetsAFailedCode) {
  m_form.SetLastPlayerName("Anna");
  m_form.SetLastAddress("10.0.0.2");
  ShowNetwork();
  ChooseClient();
  m_form.Edit3->clear();
  ASSERT_TRUE(m_form.Edit3->text().isEmpty());
  m_form.Edit2->clear();
  TypeInto(m_form.Edit2, "4821 0937 5561 2208");
  PointAndClick(m_form.CButton1);
  ASSERT_EQ(m_net.calls.size(), 1u) << m_form.Label4->text().toStdString();
  EXPECT_EQ(m_net.calls[0].what, "code");
  EXPECT_EQ(m_net.calls[0].address, "4821093755612208");
  EXPECT_EQ(m_form.LastAddress(), "10.0.0.2") << "a code is used once";

  ASSERT_TRUE(m_net.connectFailed);
  m_net.connectFailed();
  QTRY_COMPARE_WITH_TIMEOUT(m_form.Label4->text(), QString("There are no accessible games"), 3000);
  EXPECT_TRUE(m_form.Edit2->text().isEmpty()) << "the used code is not offered again";
  EXPECT_TRUE(m_form.CButton1->isEnabled());
  EXPECT_EQ(m_form.focusWidget(), m_form.Edit2);

  // The friend reads the code again; this time it joins.
  TypeInto(m_form.Edit2, "4821-0937-5561-2209");
  PointAndClick(m_form.CButton1);
  ASSERT_EQ(m_net.calls.size(), 2u);
  EXPECT_EQ(m_net.calls[1].address, "4821093755612209");
  m_net.handshakeDone(QString("Host"));
  EXPECT_TRUE(m_form.StartConfirmed());
  EXPECT_EQ(m_form.LastAddress(), "10.0.0.2");
}

// The name the other copy sends is shown and kept: ten characters at most,
// nothing that moves the cursor or rings a bell.
TEST(OpponentNameTest, CutAndCleaned) {
  EXPECT_EQ(OpponentNameFromPeer("Bob"), "Bob");
  EXPECT_EQ(OpponentNameFromPeer("Bob\tthe Great"), "Bob?the Gr");
  EXPECT_EQ(OpponentNameFromPeer(QString::fromUtf8("\x1b[2JX\r\n")), "?[2JX??");
  EXPECT_EQ(OpponentNameFromPeer(QString::fromUtf8("Вера Ёжикова")), "Вера Ёжико");
  EXPECT_EQ(OpponentNameFromPeer(QString::fromUtf8("a\xE2\x80\xA8"
                                                   "b")),
            "a?b");  // a line separator
  EXPECT_EQ(OpponentNameFromPeer(QString::fromUtf8("\xF0\x9F\x98\x80"
                                                   "123456789ab")),
            "\xF0\x9F\x98\x80"
            "123456789")
      << "a character outside the basic plane counts once";
  EXPECT_EQ(OpponentNameFromPeer(QString()), "");
}

// ---- My IP-addresses ---------------------------------------------------------------

TEST_F(NetDialogTest, MyAddressesFillTheFields) {
  m_form.SetAddressSource([] { return QStringList{"192.168.1.5", "10.0.0.7"}; });
  m_net.outsideAddress = "203.0.113.7";
  ShowNetwork();
  PointAndClick(m_form.CButton3);
  EXPECT_EQ(m_form.EditIP[0]->text(), "192.168.1.5");
  EXPECT_EQ(m_form.EditIP[1]->text(), "10.0.0.7");
  // The outside address comes when the club service has answered.
  EXPECT_TRUE(m_form.EditIP[2]->isVisible());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !m_form.EditIP[2]->text().isEmpty(); }, 5000));
  EXPECT_EQ(m_form.EditIP[2]->text(), "203.0.113.7");
  EXPECT_EQ(m_form.EditIP[2]->toolTip(), "http://club.example/");
  EXPECT_EQ(m_form.EditIP[3]->text(), "127.0.0.1");
  EXPECT_EQ(m_form.EditIP[3]->toolTip(), "Loop");
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(m_form.EditIP[i]->isVisible()) << i;
    EXPECT_TRUE(m_form.EditIP[i]->isReadOnly()) << i;
  }
  EXPECT_FALSE(m_form.EditIP[4]->isVisible());
  EXPECT_FALSE(m_form.EditIP[5]->isVisible());
  // The longest address fits its field.
  const QLineEdit* field = m_form.EditIP[0];
  EXPECT_LE(QFontMetrics(field->font()).horizontalAdvance("255.255.255.255"), field->contentsRect().width() - 4);

  // Shown again, the fields start hidden and empty.
  m_form.hide();
  m_form.show();
  for (QLineEdit* f : m_form.EditIP) EXPECT_FALSE(f->isVisible());
}

TEST_F(NetDialogTest, TooManyLocalAddressesLeaveTheLoopInTheLastField) {
  m_form.SetAddressSource([] {
    QStringList seven;
    for (int i = 1; i <= 7; ++i) seven << QString("10.0.0.%1").arg(i);
    return seven;
  });
  ShowNetwork();
  PointAndClick(m_form.CButton3);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(m_form.EditIP[i]->text(), QString("10.0.0.%1").arg(i + 1));
  EXPECT_EQ(m_form.EditIP[5]->text(), "127.0.0.1");
  EXPECT_EQ(m_form.EditIP[5]->toolTip(), "Loop");
}

struct FieldsCase {
  int localCount;
  int loopField;  // where "127.0.0.1" ends up
  int externalField;
};

class AddressFieldsTest : public ::testing::TestWithParam<FieldsCase> {};

TEST_P(AddressFieldsTest, LaterItemsOverflowIntoTheLastField) {
  const FieldsCase& c = GetParam();
  QStringList local;
  for (int i = 0; i < c.localCount; ++i) local << QString("10.0.0.%1").arg(i + 1);
  const auto fields = AddressFields(local, "203.0.113.9", "echo");
  EXPECT_EQ(fields[c.loopField], (AddressField{"127.0.0.1", "Loop", true}));
  if (c.externalField >= 0) {
    EXPECT_EQ(fields[c.externalField], (AddressField{"203.0.113.9", "echo", true}));
  }
  for (int i = 0; i < std::min(c.localCount, 6); ++i) {
    if (i != c.loopField && i != c.externalField) {
      EXPECT_EQ(fields[i], (AddressField{QString("10.0.0.%1").arg(i + 1), "", true}));
    }
  }
  for (int i = c.loopField + 1; i < 6; ++i) EXPECT_FALSE(fields[i].shown) << i;
}

INSTANTIATE_TEST_SUITE_P(Counts, AddressFieldsTest,
                         ::testing::Values(FieldsCase{0, 1, 0}, FieldsCase{3, 4, 3}, FieldsCase{4, 5, 4},
                                           FieldsCase{5, 5, -1}, FieldsCase{6, 5, -1}, FieldsCase{9, 5, -1}));

TEST(LocalAddressesTest, AreIpv4WithoutTheLoop) {
  const QStringList addresses = LocalIpv4Addresses();
  EXPECT_LE(addresses.size(), 6);
  for (const QString& text : addresses) {
    const QHostAddress address(text);
    EXPECT_EQ(address.protocol(), QAbstractSocket::IPv4Protocol) << text.toStdString();
    EXPECT_FALSE(address.isLoopback()) << text.toStdString();
    EXPECT_TRUE(IsServerAddress(text.toStdString())) << "what one copy shows, the other can type";
  }
}

// ---- Every language fits -----------------------------------------------------------

class NetDialogFitTest : public NetDialogTest, public ::testing::WithParamInterface<int> {};

TEST_P(NetDialogFitTest, TextsFit) {
  words::ProgramWords().SetLanguage(GetParam());
  m_form.SetAddressSource([] { return QStringList{"192.168.100.200"}; });
  ShowNetwork();
  PointAndClick(m_form.CButton3);
  for (const int entry : {78, 79, 73, 74, 70}) {
    m_form.Label4->setText(Word(entry));
    m_form.Label4->show();
    for (const std::string& misfit : quarnel::testing::Misfits(&m_form)) ADD_FAILURE() << misfit;
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, NetDialogFitTest,
                         ::testing::Values(words::LanguageEnglish, words::LanguageRussian, words::LanguageGerman,
                                           words::LanguageFrench));

}  // namespace
