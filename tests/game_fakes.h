// Stand-ins for the window, the clock and the computer, so that whole games
// can be driven by tests.
#pragma once

#include <array>
#include <deque>
#include <string>
#include <vector>

#include "game/computer_player.h"
#include "game/game_view.h"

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

  void BoardChanged() override { ++boardChanges; }
  void MaterialChanged() override {}
  void ClocksChanged() override {}
  void MoveListChanged() override {}
  void NamesChanged() override {}
  void CommandsChanged(const game::Commands& c) override { commands = c; }
  void TurnIndicator(int side) override { indicator = side; }
  void ThinkingStarted() override {}
  void ThinkingProgress(int) override { ++progressCalls; }
  void ThinkingFinished(double) override {}
  void PlaySound(game::Sound s, bool wait) override {
    static const char* names[] = {"WHod", "WRub", "WBad", "WWin", "STop10Y", "STop10N", "SMessage"};
    sounds.push_back(std::string(names[static_cast<int>(s)]) + (wait ? "!" : ""));
  }
  void SpeakSquare(char c, int row, int col, bool wait) override {
    sounds.push_back(std::string("say") + c + std::to_string(row) + std::to_string(col) + (wait ? "!" : ""));
  }
  void LeaderFigures(int outcome) override { leader = outcome; }
  int Ask(int id) override {
    asked.push_back(id);
    if (answers.empty()) return 1;
    const int a = answers.front();
    answers.pop_front();
    return a;
  }
  void AnnounceTop10(bool in, int score, int place) override {
    top10.push_back({in ? 1 : 0, score, place});
  }
  void FileWriteFailed(const std::string& path) override { failedWrites.push_back(path); }
  void ShowMenu() override { ++menuShown; }
  void ShowGame(int, int) override {}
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
    if (hold) pending = [done, r](const engine::SearchResult&) { done(r); };
    else done(r);
  }
  void Cancel() override { ++cancels; }
  void Release() {
    auto p = std::move(pending);
    pending = nullptr;
    if (p) p({});
  }
};

}  // namespace quarnel::testing
