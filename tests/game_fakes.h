// SPDX-License-Identifier: GPL-3.0-or-later
// Stand-ins for the window, the clock and the computer, so that whole games
// can be driven by tests.
#pragma once

#include <array>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/computer_player.h"
#include "game/game_view.h"
#include "game/opponent.h"

namespace quarnel::testing {

// Records what the controller asks of the window; answers questions from a
// script (1 when the script is empty).
class RecordingView : public game::GameView {
 public:
  std::vector<int> asked;
  std::deque<int> answers;
  std::vector<std::string> sounds;
  game::Commands commands;
  int indicator = -1, leader = 99, boardChanges = 0, menuShown = 0, progressCalls = 0;
  std::vector<std::array<int, 3>> top10;  // in, score, place
  std::vector<std::string> failedWrites;
  std::vector<game::ClockDisplay> clocks;  // every clock display, in order
  std::vector<std::pair<int, std::string>> chat;
  std::vector<game::GoneReason> gone;
  std::vector<bool> silent;  // every silence notice: true not answering, false answering again
  int chatNotDelivered = 0;
  // Runs inside the next question, as events arriving while a real dialog
  // is open would.
  std::function<void()> duringQuestion;

  void BoardChanged() override { ++boardChanges; }
  void MaterialChanged() override {}
  void ClocksChanged(const game::ClockDisplay& c) override { clocks.push_back(c); }
  void MoveListChanged() override {}
  void NamesChanged() override {}
  void CommandsChanged(const game::Commands& c) override { commands = c; }
  void TurnIndicator(game::Side side) override { indicator = game::SideNumber(side); }
  void ThinkingStarted() override {}
  void ThinkingProgress(int) override { ++progressCalls; }
  void ThinkingFinished(double) override {}
  void PlaySound(game::Sound s, bool wait) override {
    static const char* names[] = {"WHod", "WRub", "WBad", "WWin", "STop10Y", "STop10N", "SMessage"};
    sounds.push_back(std::string(names[static_cast<int>(s)]) + (wait ? "!" : ""));
  }
  void SpeakSquare(game::SquareEvent event, int row, int col, bool wait) override {
    sounds.push_back(std::string("say") + static_cast<char>(event) + std::to_string(row) + std::to_string(col) +
                     (wait ? "!" : ""));
  }
  void LeaderFigures(int outcome) override { leader = outcome; }
  int Ask(int id) override {
    asked.push_back(id);
    if (auto during = std::exchange(duringQuestion, nullptr)) during();
    if (answers.empty()) return 1;
    const int a = answers.front();
    answers.pop_front();
    return a;
  }
  void AnnounceTop10(bool in, int score, int place) override { top10.push_back({in ? 1 : 0, score, place}); }
  void FileWriteFailed(const std::string& path) override { failedWrites.push_back(path); }
  void ShowMenu() override { ++menuShown; }
  void ShowGame(game::Mode, bool, game::Side) override {}
  std::string Word(int entry) const override { return entry == 161 ? "You" : entry == 127 ? "Computer" : "?"; }
  void ChatLine(game::Side side, const std::string& text) override { chat.emplace_back(game::SideNumber(side), text); }
  void OpponentGone(game::GoneReason reason) override { gone.push_back(reason); }
  void OpponentSilent(bool s) override { silent.push_back(s); }
  void ChatNotDelivered() override { ++chatNotDelivered; }
};

class FakeTime : public game::TimeSource {
 public:
  double now = 0.5;
  double Now() const override { return now; }
  void Advance(int seconds) { now += seconds * game::kSecond; }
};

// Plays the legs it is given, in order, or holds its answer until released.
class ScriptedComputer : public game::ComputerPlayer {
 public:
  std::deque<rules::Move> legs;
  bool hold = false;
  DoneFn pending;
  int cancels = 0;
  std::vector<engine::SearchRequest> requests;

  void Think(const engine::SearchRequest& request, ProgressFn, DoneFn done) override {
    requests.push_back(request);
    engine::SearchResult r;
    r.hasMove = !legs.empty();
    if (r.hasMove) {
      r.move = legs.front();
      legs.pop_front();
    }
    if (hold)
      pending = [done, r](const engine::SearchResult&) { done(r); };
    else
      done(r);
  }
  void Cancel() override { ++cancels; }
  void Release() {
    auto p = std::move(pending);
    pending = nullptr;
    if (p) p({});
  }
};

// An opponent that plays from a script through the same interface as the
// computer: asked for a leg, it answers with the next one of its script (at
// once, or when released), and it records what it was told.
class ScriptedOpponent : public game::Opponent {
 public:
  // What it tells the controller it may count on; all on for a person
  // elsewhere, as the program's remote peer is, all off for the computer.
  struct Capabilities {
    bool sharesTheGame = false;
    bool legsComeUnasked = false;
    bool speaksForItself = false;
    bool keepsOwnClock = false;
    bool playerMayLeaveAnyTime = false;
    bool leavingEndsConnection = false;
    bool mayFallSilent = false;
  };
  explicit ScriptedOpponent(bool remote = false) : can{remote, remote, remote, remote, remote, remote, remote} {}

  Capabilities can;

  std::deque<rules::Move> legs;
  bool hold = false;
  std::vector<game::TurnRequest> requests;
  std::vector<rules::Move> localLegs;
  std::vector<double> localTimes;
  std::vector<std::string> told;  // the other things it was told, by name
  int stops = 0;

  bool SharesTheGame() const override { return can.sharesTheGame; }
  bool LegsComeUnasked() const override { return can.legsComeUnasked; }
  bool SpeaksForItself() const override { return can.speaksForItself; }
  bool KeepsOwnClock() const override { return can.keepsOwnClock; }
  bool PlayerMayLeaveAnyTime() const override { return can.playerMayLeaveAnyTime; }
  bool LeavingEndsConnection() const override { return can.leavingEndsConnection; }
  bool MayFallSilent() const override { return can.mayFallSilent; }
  bool CanHear() const override { return hears; }
  bool hears = true;
  void GameStarted(game::Mode) override { told.push_back("started"); }
  void YourTurn(const game::TurnRequest& request) override {
    requests.push_back(request);
    if (!hold) Answer();
  }
  void LocalLeg(const rules::Move& leg, bool) override { localLegs.push_back(leg); }
  void LocalTime(double total) override { localTimes.push_back(total); }
  void LocalSurrendered() override { told.push_back("surrendered"); }
  void LocalTimeUp() override { told.push_back("time up"); }
  void LocalOffersDraw() override { told.push_back("draw?"); }
  void LocalAnswersDraw(bool accepted) override { told.push_back(accepted ? "draw yes" : "draw no"); }
  void LocalChat(const std::string& line) override { told.push_back("chat " + line); }
  void LocalEndsWithoutResult() override { told.push_back("no result"); }
  void Stop() override { ++stops; }
  void PlayerLeft() override { told.push_back("left"); }

  // Answers the last request with the next leg of the script, or with no
  // leg when the script is empty.
  void Answer() {
    if (legs.empty()) {
      Listener()->OpponentCannotMove();
      return;
    }
    const rules::Move leg = legs.front();
    legs.pop_front();
    Listener()->OpponentLeg(leg);
  }
  // The remote side of the conversation: what a person's program sends.
  game::OpponentListener& Says() { return *Listener(); }
};

}  // namespace quarnel::testing
