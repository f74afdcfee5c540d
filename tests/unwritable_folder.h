// A child process for which a folder is not writable, for tests of saves
// into such a folder.
#pragma once

#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <vector>

namespace velmora::testing {

// Starts body in a child process that cannot write folder, and returns its
// process id (-1 when that cannot be arranged). As root the child becomes
// "nobody", since root may write any folder, and the paths in ownedByChild
// are given to it first; otherwise folder is made read-only. The child ends
// with body's result. The caller waits for the child (or kills it), then
// calls RestoreWriteAccess.
inline pid_t StartWithoutWriteAccessTo(const std::filesystem::path& folder,
                                       const std::vector<std::filesystem::path>& ownedByChild,
                                       const std::function<int()>& body) {
  namespace fs = std::filesystem;
  const passwd* nobody = ::getpwnam("nobody");
  const bool root = ::geteuid() == 0;
  if (root) {
    if (nobody == nullptr) return -1;
    for (const fs::path& p : ownedByChild) {
      if (::chown(p.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) return -1;
    }
  }
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (root && (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0)) ::_exit(99);
    ::_exit(body());
  }
  return pid;
}

inline void RestoreWriteAccess(const std::filesystem::path& folder) {
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
}

}  // namespace velmora::testing
