// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/club_session.h"

#include <QDateTime>
#include <QDir>
#include <QScopeGuard>
#include <QTimer>

#include "app/program_state.h"
#include "club/account.h"
#include "club/club_client.h"
#include "club/outbox_sender.h"
#include "files/constants.h"
#include "words/qt_words.h"

namespace quarnel::app {

namespace {

constexpr int kOutboxDamagedEntry = words::Entry::ResultsWaitingDamaged;

}  // namespace

ClubSession::ClubSession(ProgramState& state, QObject* parent)
    : QObject(parent),
      m_state(state),
      m_client(std::make_unique<club::ClubClient>(
          club::BuiltInEndpoints(state.Settings().RecordsService, state.Settings().StatsService))),
      m_account(std::make_unique<club::Account>(*m_client, state.DataFolder().toStdString())) {
  // Something else held the local address: the player hears that their
  // club now runs on a port of its own.
  connect(m_client.get(), &club::ClubClient::LocalAddressTaken, this, [this](const QUrl& from, const QUrl& to) {
    if (!m_closing)
      m_state.ShowMessage(Word(words::Entry::ClubLocalAddressTaken).arg(from.authority(), QString::number(to.port())));
  });
}

// The outbox and the account go before the client they send through.
ClubSession::~ClubSession() = default;

void ClubSession::UseClubForRun(const club::ClubAddress& address) {
  m_runClub = true;
  m_chosen = address;
  m_client->SetLocalInUse(false);
  m_client->endpoints() = club::ClubEndpoints(address);
  m_account->SetFolder(ClubFolder().toStdString());
}

bool ClubSession::ChooseClub(const std::optional<club::ClubAddress>& address) {
  if (m_account->RatedGameInProgress() || m_account->RatedStartPending() || m_account->Busy()) return false;
  files::Settings& settings = m_state.Settings();
  const std::string base = address ? address->Base() : std::string();
  if (settings.clubBase != base) {
    settings.clubBase = base;
    m_state.WriteSettingsFile();
  }
  m_runClub = false;
  if (address != m_chosen) SwitchTo(address);
  return true;
}

void ClubSession::SwitchTo(const std::optional<club::ClubAddress>& address) {
  // The account belongs to the old club: it logs out there, and answers
  // still on their way from there change nothing.
  if (m_account->LoggedIn()) m_account->SignOut();
  m_chosen = address;
  m_client->SetLocalInUse(!address);
  ++m_clubGeneration;
  m_client->endpoints() =
      address ? club::ClubEndpoints(*address)
              : club::BuiltInEndpoints(m_state.Settings().RecordsService, m_state.Settings().StatsService);
  m_account->SetFolder(ClubFolder().toStdString());
  m_directory = {};
  // The results waiting for the new club are its own.
  if (m_outbox) OpenOutbox();
  emit ClubChanged();
  emit AccountChanged();
  // The new club's directory names it, then the login kept for it is tried.
  m_autoLoginDue = m_outbox != nullptr;
  FetchDirectory();
}

QString ClubSession::ClubName() const {
  if (!m_directory.clubName.empty()) return QString::fromStdString(m_directory.clubName);
  return m_chosen ? QString::fromStdString(m_chosen->Shown()) : QString();
}

QString ClubSession::ClubFolder() const {
  if (!m_chosen) return m_state.DataFolder();
  // One folder name per scheme, host and port, of characters any file
  // system takes (an IPv6 address's colons become underscores).
  QString name = QString::fromStdString((m_chosen->secure ? "https_" : "http_") + m_chosen->host + "_" +
                                        std::to_string(m_chosen->port));
  for (QChar& c : name)
    if (!c.isLetterOrNumber() && c != '.' && c != '-' && c != '_') c = '_';
  return QDir(m_state.DataFolder()).filePath(QStringLiteral("Clubs/") + name);
}

void ClubSession::SettingsRead(bool directoryDue) {
  // The club chosen in the options, unless the command line named one.
  const std::string& base = m_state.Settings().clubBase;
  if (!m_runClub && !base.empty()) {
    if (const auto chosen = club::ReadClubAddress(base).address) {
      m_chosen = chosen;
      m_client->SetLocalInUse(false);
      m_client->endpoints() = club::ClubEndpoints(*chosen);
      m_account->SetFolder(ClubFolder().toStdString());
    }
  }
  // The World Top Ten goes to the address the file keeps until the
  // directory names another; a chosen club's addresses are its own.
  if (!m_chosen) {
    m_client->endpoints().records = {m_state.Settings().RecordsService, files::CipherKey::Addresses};
    m_client->AimAtLocal();
  }
  // A chosen club is asked for its name whatever the settings hold.
  if (directoryDue || m_chosen) FetchDirectory();
}

// Asks the club's service directory once for every address it may name;
// the answer comes later, so the program starts at once even when the club
// is out of reach. A failed fetch changes nothing.
void ClubSession::FetchDirectory() {
  m_directoryPending = true;
  m_client->FetchDirectory([this, generation = m_clubGeneration](std::optional<std::string> text) {
    // The answer of a club no longer in use changes nothing.
    if (generation != m_clubGeneration) return;
    m_directoryPending = false;
    if (m_closing) return;
    // The account service's address is settled now.
    const auto loginAfterwards = qScopeGuard([this] {
      if (m_autoLoginDue) AutoLogin();
    });
    if (m_chosen) {
      // A chosen club's directory renames its addresses for this run only.
      const club::ProtectedAddress account = club::ClubEndpoints(*m_chosen).account;
      m_directory = club::ApplyDirectory(m_client->endpoints(), text, &account);
      emit ClubChanged();
      if (m_startReportDue) SendStartReport();
      if (m_outbox) m_outbox->SendWaiting();
      return;
    }
    m_directory = club::ApplyDirectory(m_client->endpoints(), text);
    if (!m_directory.clubName.empty()) emit ClubChanged();
    files::Settings& settings = m_state.Settings();
    bool changed = false;
    if (m_directory.storedRecords && *m_directory.storedRecords != settings.RecordsService) {
      settings.RecordsService = *m_directory.storedRecords;
      changed = true;
    }
    if (m_directory.storedStats && *m_directory.storedStats != settings.StatsService) {
      settings.StatsService = *m_directory.storedStats;
      changed = true;
    }
    if (changed) m_state.WriteSettingsFile();
    if (m_startReportDue) SendStartReport();
    if (m_outbox) m_outbox->SendWaiting();
  });
}

void ClubSession::Start() {
  OpenOutbox();
  ReportStartUp();
  m_autoLoginDue = true;
  if (!m_directoryPending) AutoLogin();
}

void ClubSession::ReportStartUp() {
  if (files::StatisticsMarker(m_state.ClubLog()) == "zur") return;
  m_startReportDue = true;
  // Sent once the window is up; the directory's answer sends it otherwise.
  if (!m_directoryPending)
    QTimer::singleShot(0, this, [this] {
      if (!m_closing && m_startReportDue && !m_directoryPending) SendStartReport();
    });
}

// A unique start counts as reported only once the service has acknowledged
// it; a failed report leaves the flag for the next start to try again (so
// it needs no place in the outbox).
void ClubSession::SendStartReport() {
  m_startReportDue = false;
  const bool unique = !m_state.Settings().startReported;
  m_client->ReportStart(files::GameCode, 1, unique ? 1 : 0, [this, unique](bool acknowledged) {
    if (m_closing || !acknowledged || !unique) return;
    m_state.Settings().startReported = true;
    m_state.WriteSettingsFile();
  });
}

void ClubSession::ReportGameStatistics(const std::array<int, 12>& counters) {
  std::string kept;
  club::SendResult(*m_client, m_outbox.get(), club::OutboxKind::GameStats,
                   club::ReportGameStatsRequest(files::GameCode, counters), kept, {});
}

// The outbox of results lives in the data folder; what it could not read
// stays beside it and the player hears where.
void ClubSession::OpenOutbox() {
  QDir().mkpath(ClubFolder());
  m_outbox =
      std::make_unique<club::Outbox>(*m_client, QDir(ClubFolder()).filePath(club::kOutboxFileName).toStdString());
  m_account->SetOutbox(m_outbox.get());
  connect(m_outbox.get(), &club::Outbox::WaitingChanged, this, [this] { emit OutboxChanged(); });
  // A result the club refused for good is not kept: the player hears which
  // game's it was. The statistics go unnoticed.
  connect(m_outbox.get(), &club::Outbox::Refused, this, [this](club::OutboxKind kind, std::int64_t keptAt) {
    if (m_closing || club::IsStatistics(kind)) return;
    const QString day =
        keptAt > 0 ? QDateTime::fromSecsSinceEpoch(keptAt).toString(QStringLiteral("dd.MM.yyyy")) : QStringLiteral("?");
    m_state.ShowMessage(Word(words::Entry::ResultRefusedByClub).arg(day));
  });
  if (m_outbox->DamagedLines() > 0)
    m_state.ShowMessage(Word(kOutboxDamagedEntry),
                        QDir::toNativeSeparators(QString::fromStdString(m_outbox->Path() + ".damaged")));
  emit OutboxChanged();
  if (!m_directoryPending) m_outbox->SendWaiting();
}

// Logs in with the stored login once the service addresses are settled.
void ClubSession::AutoLogin() {
  m_autoLoginDue = false;
  m_account->AutoLogin([this](bool) {
    if (!m_closing) emit AccountChanged();
  });
}

std::optional<dialogs::ClubAccountView> ClubSession::ClubIdentity() const {
  if (m_accountSource) return m_accountSource();
  if (!m_account->LoggedIn()) return std::nullopt;
  const club::TNuvUser& user = m_account->User();
  return dialogs::ClubAccountView{user.Nick, user.City, user.Country2, user.Sex};
}

}  // namespace quarnel::app
