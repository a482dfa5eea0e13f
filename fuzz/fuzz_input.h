// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers shared by the fuzz targets. The readers take file paths, so each
// input is written to a scratch file first; the folder is in memory where
// the system offers one (/dev/shm), which keeps an iteration cheap even
// though every write of the program syncs its file.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace quarnel::fuzz {

// A broken promise of a reader or writer: reported like a crash, so the
// input is kept and the run fails.
[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

inline void Check(bool ok, const char* what) {
  if (!ok) Fail(what);
}

// A scratch file of this process, removed when the process ends.
class ScratchFile {
 public:
  explicit ScratchFile(std::string_view name) {
    std::error_code ec;
    std::filesystem::path folder = "/dev/shm";
    if (!std::filesystem::is_directory(folder, ec) || ::access(folder.c_str(), W_OK) != 0)
      folder = std::filesystem::temp_directory_path();
    m_path = (folder / ("quarnel-fuzz-" + std::to_string(::getpid()) + "-" + std::string(name))).string();
  }
  ~ScratchFile() { std::remove(m_path.c_str()); }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  const std::string& path() const { return m_path; }

  // Replaces the file's contents with the bytes.
  const std::string& Write(const std::uint8_t* data, std::size_t size) const {
    std::FILE* f = std::fopen(m_path.c_str(), "wb");
    if (!f) Fail("cannot write the scratch file");
    if (size > 0 && std::fwrite(data, 1, size, f) != size) Fail("cannot write the scratch file");
    std::fclose(f);
    return m_path;
  }

 private:
  std::string m_path;
};

}  // namespace quarnel::fuzz
