// Replacing a data file durably (config.ini, Macro.dat, exported files).
// The core is given one FileReplacer and never touches the file system's
// write path itself, since fsync and the user's state folder are services of
// the operating system.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace velmora {

// The outcome of a save: true, or false with a sentence for the log and the
// user that names the file, the step that failed and the reason
// ("/home/u/velmora/config.ini: fsync of the temporary file failed: No space
// left on device").
class SaveResult {
 public:
  SaveResult() = default;
  static SaveResult Failure(std::string error) {
    SaveResult result;
    result.error_ = error.empty() ? std::string("unknown error") : std::move(error);
    return result;
  }
  explicit operator bool() const { return error_.empty(); }
  const std::string& error() const { return error_; }

 private:
  std::string error_;
};

class FileReplacer {
 public:
  virtual ~FileReplacer() = default;

  // Replaces the contents of the file at path with bytes, so that at every
  // moment, a crash or power cut included, the file holds either its old or
  // its new complete contents, and the new contents are on disk when this
  // returns true. A symbolic link is written through (the file it names is
  // replaced or created, the link stays). A file without write permission is
  // refused and left as it is. Any thread; calls on different files may run
  // at once, calls on one file are serialised by the caller.
  virtual SaveResult Replace(const std::filesystem::path& path, std::string_view bytes) = 0;

  // Completes a replacement of path that a crash interrupted, where the way
  // it was saved needs that (the old contents are put back). Called once
  // before the file is first read.
  virtual void RecoverInterruptedSave(const std::filesystem::path& path) = 0;
};

}  // namespace velmora
