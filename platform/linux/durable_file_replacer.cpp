#include "platform/linux/durable_file_replacer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <string>

#include "platform/log.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Links are followed at most this deep, as the kernel follows them (ELOOP).
constexpr int kMaxLinkDepth = 40;

// A new file is as open as the user's umask makes it; a copy kept for
// recovery is the user's alone, whatever the original's mode.
constexpr mode_t kNewFileMode = 0666;
constexpr mode_t kPrivateMode = 0600;

std::string Reason(int error) {
  return std::strerror(error);
}

SaveResult Failed(const fs::path& path, std::string_view step, int error) {
  return SaveResult::Failure(path.string() + ": " + std::string(step) + " failed: " + Reason(error));
}

// Closes the descriptor when it goes out of scope; Close() reports the
// result where it matters (a write error may surface only there).
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int Close() {
    const int rc = ::close(fd_);
    fd_ = -1;
    return rc;
  }

 private:
  int fd_;
};

bool WriteAll(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool FsyncRetrying(int fd) {
  while (::fsync(fd) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

// The file a path finally names: links followed, also a last one that names
// a file not there yet (which is then created). Relative link targets are
// taken from the link's own folder.
std::optional<fs::path> FollowLinks(const fs::path& target, int& error) {
  fs::path path = target;
  for (int depth = 0; depth < kMaxLinkDepth; ++depth) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::error_code ec;
    const fs::path next = fs::read_symlink(path, ec);
    if (ec) {
      error = ec.value();
      return std::nullopt;
    }
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  error = ELOOP;
  return std::nullopt;
}

fs::path FolderOf(const fs::path& path) {
  return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

bool FsyncFolder(const fs::path& folder) {
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return dir.valid() && FsyncRetrying(dir.get());
}

std::optional<std::string> ReadAll(const fs::path& path) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return std::nullopt;
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (n == 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

// Writes bytes over the start of an open file and cuts it to their length,
// then forces it to disk.
int OverwriteOpenFile(int fd, std::string_view bytes) {
  if (::lseek(fd, 0, SEEK_SET) < 0) return errno;
  if (!WriteAll(fd, bytes)) return errno;
  if (::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) return errno;
  if (!FsyncRetrying(fd)) return errno;
  return 0;
}

// A temporary name beside path, unique per process and call; the random
// part keeps two processes (a second driver, a test) apart.
fs::path TemporaryName(const fs::path& path) {
  static std::atomic<unsigned> counter{0};
  thread_local std::mt19937 random{std::random_device{}()};
  fs::path temp = path;
  temp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)) + "-" +
          std::to_string(random() & 0xFFFFFF);
  return temp;
}

}  // namespace

DurableFileReplacer::DurableFileReplacer(fs::path stateFolder) : stateFolder_(std::move(stateFolder)) {}

fs::path DurableFileReplacer::DefaultStateFolder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/') return fs::path(state) / "velmora";
  const char* home = std::getenv("HOME");
  return fs::path(home != nullptr && home[0] != '\0' ? home : "/tmp") / ".local" / "state" / "velmora";
}

fs::path DurableFileReplacer::BackupPath(const fs::path& path) const {
  // The absolute path, escaped into one name, so that copies of two files
  // never meet and each file finds its own.
  std::error_code ec;
  const std::string full = fs::absolute(path, ec).lexically_normal().string();
  std::string name;
  for (const char c : full) {
    if (c == '/') {
      name += "%2F";
    } else if (c == '%') {
      name += "%25";
    } else {
      name += c;
    }
  }
  return stateFolder_ / (name + ".saving");
}

SaveResult DurableFileReplacer::Replace(const fs::path& target, std::string_view bytes) {
  return Replace(target, bytes, kNewFileMode);
}

SaveResult DurableFileReplacer::Replace(const fs::path& target, std::string_view bytes,
                                        unsigned newFileMode) {
  int error = 0;
  const std::optional<fs::path> followed = FollowLinks(target, error);
  if (!followed) return Failed(target, "following the link", error);
  const fs::path& path = *followed;

  struct stat old {};
  const bool exists = ::stat(path.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) return Failed(path, "reading the file's status", errno);
  // A read-only file is refused, as on Windows, although the rename below
  // would be allowed to replace it.
  if (exists && (old.st_mode & S_IWUSR) == 0) {
    return SaveResult::Failure(path.string() + ": the file is read-only");
  }

  const fs::path temp = TemporaryName(path);
  // Made private and given the file's owner and mode before a byte goes in:
  // made with the default mode, a Macro.dat the user keeps private (it may
  // hold recorded keystrokes) would be readable by others while written.
  Fd out(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                exists ? kPrivateMode : static_cast<mode_t>(newFileMode)));
  if (!out.valid()) {
    const int openError = errno;
    if (exists && (openError == EACCES || openError == EPERM)) return ReplaceInPlace(path, bytes);
    return Failed(path, "creating a temporary file beside it", openError);
  }
  const auto fail = [&](std::string_view step) {
    const int stepError = errno;
    ::unlink(temp.c_str());
    return Failed(path, step, stepError);
  };
  // A user's file keeps its owner (where we may) and its permissions across
  // the replacement; the mode comes last, as a change of owner may clear its
  // set-id bits.
  if (exists) {
    // Only root may give a file away; a failure leaves it ours.
    [[maybe_unused]] const int chowned = ::fchown(out.get(), old.st_uid, old.st_gid);
    if (::fchmod(out.get(), old.st_mode & 07777) != 0) return fail("setting the temporary file's mode");
  }
  if (!WriteAll(out.get(), bytes)) return fail("writing the temporary file");
  if (!FsyncRetrying(out.get())) return fail("fsync of the temporary file");
  if (out.Close() != 0) return fail("closing the temporary file");
  if (::rename(temp.c_str(), path.c_str()) != 0) return fail("renaming the temporary file over it");
  // Without this the rename itself may be lost in a power cut, leaving the
  // old file (or, for a new file, none).
  if (!FsyncFolder(FolderOf(path))) return Failed(path, "fsync of its folder", errno);
  return {};
}

SaveResult DurableFileReplacer::ReplaceInPlace(const fs::path& path, std::string_view bytes) {
  Fd file(::open(path.c_str(), O_RDWR | O_CLOEXEC));
  if (!file.valid()) return Failed(path, "opening the file (its folder is not writable)", errno);
  const std::optional<std::string> oldBytes = ReadAll(path);
  if (!oldBytes) return Failed(path, "reading the old contents", errno);

  const fs::path backup = BackupPath(path);
  std::error_code ec;
  fs::create_directories(stateFolder_, ec);
  if (ec) {
    return SaveResult::Failure(path.string() + ": making the state folder " + stateFolder_.string() +
                               " failed: " + ec.message());
  }
  // The copy itself goes in by the temporary-file way: a crash leaves no
  // half copy that the next start would write over the file.
  if (const SaveResult saved = Replace(backup, *oldBytes, kPrivateMode); !saved) {
    return SaveResult::Failure(path.string() +
                               ": keeping a copy of the old contents failed: " + saved.error());
  }
  if (const int error = OverwriteOpenFile(file.get(), bytes); error != 0) {
    // The copy stays: the next start puts the old contents back.
    return Failed(path, "writing the file in place", error);
  }
  if (file.Close() != 0) return Failed(path, "closing the file", errno);
  // The save is done only once the copy is gone for good: a copy still
  // there, or brought back by a power cut before its folder reached the disk,
  // would be written over the new contents by the next start.
  if (::unlink(backup.c_str()) != 0) {
    return Failed(path, "removing the copy of its old contents " + backup.string(), errno);
  }
  if (!FsyncFolder(stateFolder_))
    return Failed(path, "fsync of the state folder " + stateFolder_.string(), errno);
  LogInfo(LogCategory::Platform, path.string() + " saved in place: its folder is not writable");
  return {};
}

void DurableFileReplacer::RecoverInterruptedSave(const fs::path& target) {
  int error = 0;
  const std::optional<fs::path> path = FollowLinks(target, error);
  if (!path) return;
  const fs::path backup = BackupPath(*path);
  const std::optional<std::string> oldBytes = ReadAll(backup);
  if (!oldBytes) return;  // no save was interrupted
  Fd file(::open(path->c_str(), O_RDWR | O_CLOEXEC));
  if (!file.valid()) {
    LogWarning(LogCategory::Platform, "cannot put back the contents of " + path->string() + " from " +
                                          backup.string() + ": " + Reason(errno));
    return;
  }
  if (const int rc = OverwriteOpenFile(file.get(), *oldBytes); rc != 0) {
    LogWarning(LogCategory::Platform, "cannot put back the contents of " + path->string() + " from " +
                                          backup.string() + ": " + Reason(rc));
    return;
  }
  ::unlink(backup.c_str());
  LogWarning(LogCategory::Platform, "a save of " + path->string() +
                                        " was interrupted; its previous contents were put back from " +
                                        backup.string());
}

}  // namespace velmora
