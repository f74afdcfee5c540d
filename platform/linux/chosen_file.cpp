#include "platform/chosen_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace velmora {
namespace {

using Outcome = ChosenFileRead::Outcome;

ChosenFileRead Failed(int error) {
  ChosenFileRead result;
  result.outcome = error == ENOENT || error == ENOTDIR ? Outcome::kMissing : Outcome::kUnreadable;
  result.error = std::strerror(error);
  return result;
}

ChosenFileRead Refused(Outcome outcome, std::uint64_t size = 0) {
  ChosenFileRead result;
  result.outcome = outcome;
  result.size = size;
  return result;
}

}  // namespace

ChosenFileRead ReadChosenFile(const std::filesystem::path& file, std::uint64_t maxBytes) {
  // Looked at before it is opened, so that no device is ever opened (opening
  // some has effects of its own).
  struct stat status {};
  if (::stat(file.c_str(), &status) != 0) return Failed(errno);
  if (!S_ISREG(status.st_mode)) return Refused(Outcome::kNotAFile);
  // Without blocking, and looked at again once open: a FIFO put in its place
  // meanwhile is not waited on.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return Failed(errno);
  ChosenFileRead result;
  if (::fstat(fd, &status) != 0) {
    result = Failed(errno);
  } else if (!S_ISREG(status.st_mode)) {
    result = Refused(Outcome::kNotAFile);
  } else if (static_cast<std::uint64_t>(status.st_size) > maxBytes) {
    result = Refused(Outcome::kTooLarge, static_cast<std::uint64_t>(status.st_size));
  } else {
    // A file that grows while read is cut off at the cap plus one byte,
    // which makes it too large.
    result.outcome = Outcome::kRead;
    char buffer[65536];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        result = Failed(errno);
        break;
      }
      if (n == 0) break;
      result.bytes.append(buffer, static_cast<std::size_t>(n));
      if (result.bytes.size() > maxBytes) {
        result = Refused(Outcome::kTooLarge, result.bytes.size());
        break;
      }
    }
    if (result.outcome == Outcome::kRead) result.size = result.bytes.size();
  }
  ::close(fd);
  return result;
}

}  // namespace velmora
