// SPDX-License-Identifier: GPL-3.0-or-later
// The club in use, chosen in the options with real widgets: "Check" takes a
// club into use only when a club answers; switching logs out of the old
// club, every address follows the new one (the relay included), and each
// club keeps its own stored login, so switching back logs in again. The
// choice is kept in the settings file.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTcpServer>
#include <QTest>

#include "account_waits.h"
#include "app_fixture.h"
#include "club/account.h"
#include "club/club_client.h"
#include "club_wire/club_address.h"
#include "dialogs/form_acc1.h"
#include "dialogs/form_opt.h"
#include "files/settings.h"
#include "local_club.h"
#include "words/qt_words.h"

namespace quarnel::testing {
namespace {

using club::AccountState;

// A member of the club at `port`, created through a client of its own.
void CreateMember(quint16 port, const std::string& nick, const std::string& pw) {
  TempDir dir;
  club::ClubClient client(club::ClubEndpoints(*club::ReadClubAddress(Base(port)).address));
  club::Account account(client, dir.path().string());
  Fill(account.EditUser(), nick, pw);
  ASSERT_EQ(CreateNow(account, false, "01.02.2024"), club::RegisterResult::Created) << nick;
}

struct OptionsOnTheRoom {
  InTheRoom room;
  dialogs::TFormOpt options{room.p.state.Settings(), room.p.form};
  OptionsOnTheRoom() {
    options.SetClubChoice({[this] { return room.p.club.ChosenClub(); },
                           [this](const std::optional<club::ClubAddress>& a) { return room.p.club.ChooseClub(a); }});
    options.setAttribute(Qt::WA_DontShowOnScreen);
    options.MarkForInitialisation({});
    options.show();
  }
  // Types `address` into the field and presses "Check"; the answer shown.
  QString Check(const std::string& address) {
    options.EditClub->selectAll();
    QTest::keyClicks(options.EditClub, QString::fromStdString(address));
    QTest::mouseClick(options.ButtonCheckClub, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return options.ButtonCheckClub->isEnabled(); }, 20000));
    return options.LabelClubAnswer->text();
  }
};

TEST(ClubChoice, SwitchingClubsWhileLoggedInLogsOutAndEachClubKeepsItsLogin) {
  LocalClub a, b;
  ASSERT_TRUE(a.Listening() && b.Listening());
  CreateMember(a.Port(), "Zoya", "pass66");
  CreateMember(b.Port(), "Yuri", "pass77");
  OptionsOnTheRoom o;
  ASSERT_TRUE(o.room.started);
  app::ClubSession& session = o.room.p.club;
  EXPECT_TRUE(o.options.RadioClubLocal->isChecked());

  // Club A: checked, in use, logged in with the login saved for it.
  const QString shownA = QStringLiteral("127.0.0.1:%1").arg(a.Port());
  EXPECT_TRUE(o.Check(Base(a.Port())).startsWith(shownA)) << o.options.LabelClubAnswer->text().toStdString();
  ASSERT_TRUE(session.ChosenClub());
  EXPECT_EQ(session.ChosenClub()->Base(), Base(a.Port()));
  ASSERT_TRUE(LogInNow(session.Account(), "Zoya", "pass66"));
  ASSERT_TRUE(session.Account().SaveLogin());

  // Club B names itself: the Check answer and the account window say so.
  b.Server().SetIdentity("Tver Evening Club", "Draughts after work");
  const QString answerB = o.Check(Base(b.Port()));
  EXPECT_TRUE(answerB.contains(QStringLiteral(": 1 "))) << answerB.toStdString();
  EXPECT_TRUE(answerB.startsWith(QStringLiteral("Tver Evening Club"))) << answerB.toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return session.ClubName() == QStringLiteral("Tver Evening Club"); }, 10000));
  // The room names the club in use.
  ASSERT_NE(o.room.p.form.ClubLine(), nullptr);
  EXPECT_TRUE(o.room.p.form.ClubLine()->isVisible());
  EXPECT_EQ(o.room.p.form.ClubLine()->text(), Word(words::Entry::ClubLine).arg(QStringLiteral("Tver Evening Club")));
  {
    dialogs::TFAcc1 window(session.Account(), false, &o.room.p.form);
    window.SetClubName(session.ClubName());
    EXPECT_EQ(window.windowTitle(), Word(words::Entry::ClubHeading) + QStringLiteral(" \u2014 Tver Evening Club"));
  }
  // The account logs out of A at once; every address is B's.
  EXPECT_EQ(session.Account().State(), AccountState::LoggedOut);
  EXPECT_EQ(*session.Client().endpoints().account.Plain(), Base(b.Port()) + "/account");
  EXPECT_EQ(*session.Client().endpoints().stats.Plain(), Base(b.Port()) + "/stats");
  EXPECT_EQ(session.Client().ServiceUrl(QStringLiteral("/relay"), true).toString().toStdString(),
            "ws://127.0.0.1:" + std::to_string(b.Port()) + "/relay");
  // A's stored login is not B's: once B's directory has answered and
  // nothing is under way, nobody is logged in.
  ASSERT_TRUE(QTest::qWaitFor([&] { return session.Client().Pending() == 0 && !session.Account().Busy(); }, 10000));
  EXPECT_FALSE(session.Account().LoggedIn());
  ASSERT_TRUE(LogInNow(session.Account(), "Yuri", "pass77"));
  ASSERT_TRUE(session.Account().SaveLogin());

  // A refused port changes nothing: B stays in use and logged in.
  QTcpServer probe;
  ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
  const quint16 closed = probe.serverPort();
  probe.close();
  EXPECT_EQ(o.Check(Base(closed)), Word(words::Entry::ClubRefused).arg(QStringLiteral("127.0.0.1:%1").arg(closed)));
  EXPECT_EQ(session.ChosenClub()->port, b.Port());
  EXPECT_TRUE(session.Account().LoggedIn());

  // The club on this computer, then back to A: logged in as Zoya again.
  QTest::mouseClick(o.options.RadioClubLocal, Qt::LeftButton);
  EXPECT_FALSE(session.ChosenClub());
  EXPECT_EQ(o.room.p.form.ClubLine()->text(), Word(words::Entry::ClubLine).arg(Word(words::Entry::ClubOnThisComputer)));
  EXPECT_EQ(session.Account().State(), AccountState::LoggedOut);
  EXPECT_EQ(*session.Client().endpoints().account.Plain(), "http://127.0.0.1:8080/account");
  o.Check(Base(a.Port()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return session.Account().LoggedIn(); }, 10000));
  EXPECT_EQ(session.Account().User().Nick, "Zoya");

  // The choice is in the settings file, and an older copy's lines stay.
  const files::SettingsReadResult read = files::ReadSettings(o.room.folder.File("Quarnel.cfg"));
  EXPECT_EQ(read.settings.clubBase, Base(a.Port()));
  EXPECT_EQ(read.settings.level, o.room.p.state.Settings().level);
}

}  // namespace
}  // namespace quarnel::testing
