/*
 * Gives the tests scratch folders, whole-file reads and writes, and file replacers whose state
 * stays away from the user's own. TempDir ties a folder to an object's lifetime. The replacer from
 * TestFiles is shared by the whole process, while ScratchFiles hands out a separate one for a
 * folder the caller picks.
 */
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <random>

#include "platform/linux/durable_file_replacer.h"

namespace velmora::testing {

TempDir::TempDir() {
  static std::atomic<unsigned> counter{0};
  std::random_device random;
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "velmora";
  // Names of parameterised tests contain slashes, which would otherwise split the folder name into
  // nested folders.
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  path_ = std::filesystem::temp_directory_path() /
          (name + "-" + std::to_string(random()) + "-" + std::to_string(counter++));
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  // A test may have taken rights away from its folder, so the owner's are added back before
  // removal. The error_code overloads keep the destructor from throwing.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                               ec);
  std::filesystem::remove_all(path_, ec);
}

FileReplacer& TestFiles() {
  static DurableFileReplacer files(std::filesystem::temp_directory_path() /
                                   ("velmora-test-state-" +
                                    std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                                    std::to_string(std::random_device{}())));
  return files;
}

std::unique_ptr<FileReplacer> ScratchFiles(const std::filesystem::path& stateFolder) {
  return std::make_unique<DurableFileReplacer>(stateFolder);
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::filesystem::path SourcePath(std::string_view relative) {
  return std::filesystem::path(VELMORA_SOURCE_DIR) / relative;
}

}  // namespace velmora::testing
