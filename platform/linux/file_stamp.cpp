/*
 * Reduces one stat() call to device, inode, size and two times; a failed call gives a
 * value-initialized stamp.
 */
#include "platform/file_stamp.h"

#include <sys/stat.h>

namespace velmora {
namespace {

std::int64_t Nanoseconds(const timespec& time) {
  // Widened before the multiplication: 2 s and 5 ns give 2'000'000'005.
  return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

}  // namespace

FileStamp StampOfFile(const std::filesystem::path& file) {
  struct stat status {};
  if (::stat(file.c_str(), &status) != 0) return {};
  return {true,
          static_cast<std::uint64_t>(status.st_dev),
          static_cast<std::uint64_t>(status.st_ino),
          static_cast<std::uint64_t>(status.st_size),
          Nanoseconds(status.st_mtim),
          Nanoseconds(status.st_ctim)};
}

}  // namespace velmora
