// FileReplacer on POSIX file systems: a temporary file beside the target,
// fsync'ed, renamed over the target, then the folder fsync'ed.
//
// Where the folder cannot be written (a config.ini the user may write in a
// folder owned by root) no temporary file can be made there, so the file is
// rewritten in place; the old contents are first saved durably in the user's
// state folder and removed only once the new contents are on disk, so a
// crash mid-write is undone by RecoverInterruptedSave at the next start.
#pragma once

#include <filesystem>

#include "platform/file_replacer.h"

namespace velmora {

class DurableFileReplacer final : public FileReplacer {
 public:
  // stateFolder holds the copies of in-place saves; it is made on first use.
  explicit DurableFileReplacer(std::filesystem::path stateFolder);

  // $XDG_STATE_HOME/velmora, or ~/.local/state/velmora without it.
  static std::filesystem::path DefaultStateFolder();

  SaveResult Replace(const std::filesystem::path& path, std::string_view bytes) override;
  void RecoverInterruptedSave(const std::filesystem::path& path) override;

  // Where the copy of path's old contents is kept during an in-place save.
  std::filesystem::path BackupPath(const std::filesystem::path& path) const;

 private:
  // Replace, where a file that does not exist yet is made with newFileMode
  // (less the umask).
  SaveResult Replace(const std::filesystem::path& path, std::string_view bytes, unsigned newFileMode);
  SaveResult ReplaceInPlace(const std::filesystem::path& path, std::string_view bytes);

  std::filesystem::path stateFolder_;
};

}  // namespace velmora
