// What tells one version of a file from another without reading it, from a
// single look at the file system: which file the name leads to, its size and
// its times.
#pragma once

#include <cstdint>
#include <filesystem>

namespace velmora {

struct FileStamp {
  bool exists = false;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;  // a file renamed over the name is another file
  std::uint64_t size = 0;
  std::int64_t modifiedNs = 0;
  std::int64_t changedNs = 0;  // any write or rename; cannot be set back
  bool operator==(const FileStamp&) const = default;
};

// The stamp of file (following links); exists is false when there is no
// such file or it cannot be looked at. Any thread.
FileStamp StampOfFile(const std::filesystem::path& file);

}  // namespace velmora
