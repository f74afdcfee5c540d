// The crash test of durable saves: a process saving in a loop is killed with
// SIGKILL at random moments, a few hundred times.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "platform/linux/durable_file_replacer.h"
#include "tests/test_support.h"
#include "tests/unwritable_folder.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// A process saving in a loop is killed at random moments; every time, the
// file holds one of the two complete contents, never a mix, a part or
// nothing. In place (a folder the saver cannot write) the next start's
// recovery is run before the file is looked at, as the driver does.
class DurabilityTest : public ::testing::TestWithParam<bool> {};

TEST_P(DurabilityTest, AKilledSaveLeavesTheOldOrTheNewContents) {
  const bool inPlace = GetParam();
  TempDir dir;
  const fs::path folder = dir / "app";
  const fs::path state = dir / "state";
  fs::create_directories(folder);
  fs::create_directories(state);
  fs::permissions(dir.path(), fs::perms::all, fs::perm_options::add);
  const fs::path file = folder / "config.ini";
  // Large enough that a write takes several system calls' worth of time.
  const std::string a = "[Macros]\r\n0=" + std::string(200000, 'a') + "\r\n";
  const std::string b = "[Macros]\r\n0=" + std::string(150000, 'b') + "\r\n";
  WriteFile(file, a);
  fs::permissions(
      file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  DurableFileReplacer files(state);
  if (inPlace && ::geteuid() == 0 && ::getpwnam("nobody") == nullptr) GTEST_SKIP() << "no user nobody";

  std::mt19937 random(12345);
  constexpr int kKills = 300;
  for (int round = 0; round < kKills; ++round) {
    const auto saveForever = [&] {
      for (unsigned n = 0;; ++n) {
        if (!files.Replace(file, n % 2 == 0 ? b : a)) return 1;
      }
      return 0;
    };
    const std::chrono::microseconds delay(std::uniform_int_distribution<int>(0, 20000)(random));
    const pid_t child =
        inPlace ? testing::StartWithoutWriteAccessTo(folder, {file, state}, saveForever) : ::fork();
    if (child == 0) ::_exit(saveForever());
    ASSERT_GT(child, 0);
    std::this_thread::sleep_for(delay);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saver ended on its own: " << status;
    if (inPlace) {
      // What the next start does before it reads the file.
      testing::RestoreWriteAccess(folder);
      files.RecoverInterruptedSave(file);
    }
    const std::string now = ReadFile(file);
    ASSERT_TRUE(now == a || now == b) << "round " << round << ": " << now.size() << " bytes";
  }
  // Temporary files of killed saves may stay beside the file; the file itself
  // was never one of them.
  EXPECT_TRUE(fs::is_regular_file(file));
}

INSTANTIATE_TEST_SUITE_P(Saves, DurabilityTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "InPlace" : "TemporaryFileAndRename"; });

}  // namespace
}  // namespace velmora
