// SPDX-License-Identifier: GPL-3.0-or-later
// Endgame databases: won, lost or drawn for the side to move in every
// position with up to a few pieces, computed here by retrograde analysis and
// kept compressed in one file. Positions are stored with side 1 to move; a
// position with side 2 to move is looked up turned by half a turn with the
// colours swapped, which is the same position from the other chair.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/bitboard.h"

namespace quarnel::engine::egdb {

enum class Wdl : std::uint8_t { Draw = 0, Win = 1, Loss = 2 };

// How many men and kings each side has; side 1 is the side to move.
struct Material {
  int men1 = 0, kings1 = 0, men2 = 0, kings2 = 0;
  int Pieces() const { return men1 + kings1 + men2 + kings2; }
  friend bool operator==(const Material&, const Material&) = default;
};

// The same position turned by half a turn with the colours swapped.
BitPosition Flipped(const BitPosition& p);

class Database {
 public:
  // Every position of up to `maxPieces` pieces (both sides with at least
  // one), solved. `progress` hears the share done, 0..100. A `stop` set from
  // another thread ends the work within a fraction of a second: null then.
  static std::unique_ptr<Database> Build(int maxPieces, const std::function<void(int)>& progress = {},
                                         const std::atomic<bool>* stop = nullptr);

  // Reads a file `Save` wrote; nullopt with `error` set when it is not one
  // (any damage is found: sizes, checksum, values out of range).
  static std::unique_ptr<Database> Load(const std::string& path, std::string& error);
  static std::unique_ptr<Database> FromBytes(const std::string& bytes, std::string& error);
  // Written to a temporary file and renamed into place.
  bool Save(const std::string& path, std::string& error) const;
  std::string Bytes() const;

  int MaxPieces() const { return m_maxPieces; }
  // The value for `side` to move, when the position is in the database.
  std::optional<Wdl> Probe(const BitPosition& p, int side) const;
  // Positions stored (valid or not) and bytes in memory.
  std::uint64_t Entries() const;

 private:
  struct Table {
    Material material;
    std::vector<std::uint8_t> values;  // two bits a position
  };
  const Table* Find(const Material& m) const;

  int m_maxPieces = 0;
  std::vector<Table> m_tables;
};

// The name of the database file for `maxPieces`.
std::string FileName(int maxPieces);

// The database the program's searches use, once one is loaded or built;
// set from any thread, read by every search.
void SetShared(std::shared_ptr<const Database> db);
std::shared_ptr<const Database> Shared();

// The database of `pieces` pieces kept in a folder of its own, made at its
// first use: read from the folder when it is there and sound, otherwise
// solved on a worker thread of its own and written there (a damaged file is
// replaced). Whatever it reads or builds becomes the shared database when it
// knows more than the one in use; the searches play with what they have
// until then. Nothing here blocks the caller but `Stop` and `WaitUntilDone`.
class Builder {
 public:
  enum class State { Idle, Working, Ready, Failed };

  Builder(std::string folder, int pieces);
  ~Builder();  // stops a build in progress; nothing half-made is left
  Builder(const Builder&) = delete;
  Builder& operator=(const Builder&) = delete;

  // Starts the work once; later calls do nothing.
  void Start();
  // Ends the work at once and waits for the worker.
  void Stop();
  // True when the work ended within `timeout`.
  bool WaitUntilDone(std::chrono::milliseconds timeout);

  State CurrentState() const { return m_state.load(); }
  int Progress() const { return m_progress.load(); }  // 0..100 while working
  bool Built() const { return m_built.load(); }       // solved here, not read
  int Pieces() const { return m_pieces; }
  std::string Path() const;
  std::string Error() const;  // why the work failed (or the file was not kept)

 private:
  void Work();

  const std::string m_folder;
  const int m_pieces;
  std::atomic<State> m_state{State::Idle};
  std::atomic<int> m_progress{0};
  std::atomic<bool> m_built{false};
  std::atomic<bool> m_stop{false};
  mutable std::mutex m_mutex;
  std::condition_variable m_done;
  std::string m_error;
  std::thread m_worker;
};

}  // namespace quarnel::engine::egdb
