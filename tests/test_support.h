// Helpers shared by the tests: a scratch folder per test and whole-file I/O.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_replacer.h"

namespace velmora::testing {

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, std::string_view bytes);

// The durable replacer the product uses, its in-place copies kept in a
// scratch folder of the test process (never the user's state folder).
FileReplacer& TestFiles();
// The same replacer, owned by the caller, its copies kept in stateFolder.
std::unique_ptr<FileReplacer> ScratchFiles(const std::filesystem::path& stateFolder);

// A path inside the source tree.
std::filesystem::path SourcePath(std::string_view relative);

}  // namespace velmora::testing
