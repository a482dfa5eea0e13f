// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>
#include <filesystem>

#include "cli.h"
#include "files/constants.h"
#include "files/history_logs.h"

namespace quarnel::cli {

namespace {

// check-log exits with this when the file was read but is not a sound log.
constexpr int kExitDamaged = 1;

}  // namespace

// Writes an empty, sealed club file and network history into a folder made
// by hand (the program writes the same ones when it first starts on an empty
// data folder). A file already there is kept as it is, whatever it holds, so
// the players' records are never lost.
int RunInitData(const Args& args) {
  if (args.size() != 1) return Fail("usage: quarnel-cli init-data DIR");
  const std::filesystem::path dir = args[0];
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) return Fail(args[0] + ": no such folder");

  struct Log {
    const char* name;
    files::LogKind kind;
  };
  for (const Log& log :
       {Log{files::kClubLogFileName, files::LogKind::Club}, Log{files::kNetLogFileName, files::LogKind::Net}}) {
    const std::string path = (dir / log.name).string();
    if (std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
      const files::LogCheck check = files::CheckLog(path, log.kind);
      std::printf("%s: exists, left alone (%d: %s)\n", path.c_str(), static_cast<int>(check), files::Describe(check));
      continue;
    }
    const auto error = log.kind == files::LogKind::Club ? files::WriteClubLog(files::ClubLog{}, path)
                                                        : files::SaveNetLog(files::NetLog{}, path);
    if (error) return Fail(error->Message());
    std::printf("%s: created\n", path.c_str());
  }
  return kExitOk;
}

// Prints the CheckLog result of a club file (.clb) or network history (.net)
// and what it means. Exit code 0 for a sound log, 1 for a damaged one (short
// line, seal mismatch, wrong tag), 2 for a bad argument or a file that cannot
// be opened.
int RunCheckLog(const Args& args) {
  if (args.size() != 1) return Fail("usage: quarnel-cli check-log FILE.clb|FILE.net");
  const auto kind = files::LogKindOf(args[0]);
  if (!kind) return Fail(args[0] + ": not a history log (the name must end in .clb or .net)");
  const files::LogCheck check = files::CheckLog(args[0], *kind);
  std::printf("%s: %d: %s\n", args[0].c_str(), static_cast<int>(check), files::Describe(check));
  if (check == files::LogCheck::Valid) return kExitOk;
  return check == files::LogCheck::Missing ? kExitUsage : kExitDamaged;
}

}  // namespace quarnel::cli
