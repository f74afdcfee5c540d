#include "platform/linux/durable_file_replacer.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/test_support.h"
#include "tests/unwritable_folder.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

TEST(DurableFileReplacer, AFileInAFolderItCannotWriteIsSavedInPlace) {
  TempDir dir;
  const fs::path folder = dir / "app";
  const fs::path state = dir / "state";
  fs::create_directories(folder);
  fs::create_directories(state);
  fs::permissions(dir.path(), fs::perms::all, fs::perm_options::add);
  const fs::path file = folder / "config.ini";
  WriteFile(file, "[Init]\r\nCurConfig=1\r\n");
  fs::permissions(
      file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  struct stat before {};
  ASSERT_EQ(::stat(file.c_str(), &before), 0);

  DurableFileReplacer files(state);
  const pid_t child = testing::StartWithoutWriteAccessTo(folder, {file, state}, [&] {
    const SaveResult saved = files.Replace(file, "[Init]\r\nCurConfig=4\r\n");
    return saved ? 0 : 1;
  });
  ASSERT_GT(child, 0);
  int status = 0;
  ::waitpid(child, &status, 0);
  testing::RestoreWriteAccess(folder);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(ReadFile(file), "[Init]\r\nCurConfig=4\r\n");
  struct stat after {};
  ASSERT_EQ(::stat(file.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);  // the same file, written over
  EXPECT_FALSE(fs::exists(files.BackupPath(file)));
}

TEST(DurableFileReplacer, AnInterruptedInPlaceSaveIsUndoneAtTheNextStart) {
  TempDir dir;
  DurableFileReplacer files(dir / "state");
  const fs::path file = dir / "config.ini";
  WriteFile(file, "[Init]\r\nCurC");  // what a crash mid-write leaves
  fs::create_directories(dir / "state");
  WriteFile(files.BackupPath(file), "[Init]\r\nCurConfig=2\r\n");

  files.RecoverInterruptedSave(file);
  EXPECT_EQ(ReadFile(file), "[Init]\r\nCurConfig=2\r\n");
  EXPECT_FALSE(fs::exists(files.BackupPath(file)));
  files.RecoverInterruptedSave(file);  // nothing left to do
  EXPECT_EQ(ReadFile(file), "[Init]\r\nCurConfig=2\r\n");
}

TEST(DurableFileReplacer, EachFailureNamesTheFileAndTheStep) {
  TempDir dir;
  DurableFileReplacer files(dir / "state");
  const struct {
    fs::path path;
    std::string step;
  } cases[] = {
      {dir / "missing-folder" / "config.ini",
       "creating a temporary file beside it failed: No such file or directory"},
      {dir / "loop.ini", "following the link failed"},
  };
  fs::create_symlink("loop.ini", dir / "loop.ini");
  for (const auto& c : cases) {
    const SaveResult saved = files.Replace(c.path, "x");
    EXPECT_FALSE(saved);
    EXPECT_NE(saved.error().find(c.step), std::string::npos) << saved.error();
  }
}

TEST(DurableFileReplacer, KeepsTheModeOfTheFileItReplaces) {
  TempDir dir;
  DurableFileReplacer files(dir / "state");
  const fs::path file = dir / "Macro.dat";
  WriteFile(file, "old");
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(files.Replace(file, "new"));
  EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(ReadFile(file), "new");
}

}  // namespace
}  // namespace velmora
