#include "platform/linux/durable_file_replacer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <filesystem>
#include <iterator>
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

// From now on in the calling process, removing a file fails with EIO, as on
// a failing disk (a seccomp filter on unlink and unlinkat).
bool FailRemovals() {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
#ifdef __NR_unlink
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_unlink, 2, 0),
#endif
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_unlinkat, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EIO & SECCOMP_RET_DATA)),
  };
  const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// An in-place save whose copy of the old contents cannot be removed has not
// succeeded: the next start would put the old contents back over it. Before,
// it reported success and the next start undid it. (That the removal is
// then made durable, the state folder fsync'ed after the unlink, was seen with
// strace: only a power cut would show it.)
TEST(DurableFileReplacer, AnInPlaceSaveWhoseCopyStaysIsAFailedSave) {
  if (::geteuid() == 0 && ::getpwnam("nobody") == nullptr) GTEST_SKIP() << "no user nobody";
  TempDir dir;
  const fs::path folder = dir / "app";
  const fs::path state = dir / "state";
  fs::create_directories(folder);
  fs::create_directories(state);
  fs::permissions(dir.path(), fs::perms::all, fs::perm_options::add);
  const fs::path file = folder / "config.ini";
  WriteFile(file, "[Init]\r\nCurConfig=1\r\n");
  DurableFileReplacer files(state);

  int channel[2];
  ASSERT_EQ(::pipe(channel), 0);
  const pid_t child = testing::StartWithoutWriteAccessTo(folder, {file, state}, [&] {
    if (!FailRemovals()) return 2;
    const SaveResult saved = files.Replace(file, "[Init]\r\nCurConfig=4\r\n");
    const std::string error = saved.error();
    if (::write(channel[1], error.data(), error.size()) != static_cast<ssize_t>(error.size())) return 3;
    return saved ? 0 : 1;
  });
  ASSERT_GT(child, 0);
  ::close(channel[1]);
  std::string error(512, '\0');
  const ssize_t length = ::read(channel[0], error.data(), error.size());
  error.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  testing::RestoreWriteAccess(folder);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 2) << "no seccomp filter here: " << status;
  EXPECT_EQ(WEXITSTATUS(status), 1) << "the save reported success";
  EXPECT_NE(error.find("removing the copy of its old contents"), std::string::npos) << error;
  EXPECT_NE(error.find("Input/output error"), std::string::npos) << error;

  // What the next start does: a save reported done is never undone.
  files.RecoverInterruptedSave(file);
  if (WEXITSTATUS(status) == 0) {
    EXPECT_EQ(ReadFile(file), "[Init]\r\nCurConfig=4\r\n");
  }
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

// The group and other permission bits of the regular files the saving
// process opened, seen at the moment the first byte goes into one of them: a
// file size limit of 0 stops that write with SIGXFSZ, whose handler looks at
// every descriptor that was not open before the save.
constexpr int kWatchedDescriptors = 256;
std::array<bool, kWatchedDescriptors> openBeforeSave{};
volatile std::sig_atomic_t exposedBits = 0;
volatile std::sig_atomic_t writeSeen = 0;

void OnFirstWrite(int) {
  // The fstat calls below fail on the unopened descriptors: the errno of the
  // interrupted write, which the save reports, must be the write's own.
  const int savedErrno = errno;
  writeSeen = 1;
  for (int fd = 0; fd < kWatchedDescriptors; ++fd) {
    struct stat st {};
    if (openBeforeSave[static_cast<std::size_t>(fd)] || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
      continue;
    exposedBits = exposedBits | static_cast<int>(st.st_mode & 077);
  }
  errno = savedErrno;
}

// In the calling (child) process: saves with writes stopped at once and
// returns what OnFirstWrite saw, -1 when no write was tried.
int ExposedBitsAtFirstWrite(FileReplacer& files, const fs::path& file) {
  for (int fd = 0; fd < kWatchedDescriptors; ++fd)
    openBeforeSave[static_cast<std::size_t>(fd)] = ::fcntl(fd, F_GETFD) != -1;
  std::signal(SIGXFSZ, OnFirstWrite);
  const rlimit none{0, RLIM_INFINITY};
  if (::setrlimit(RLIMIT_FSIZE, &none) != 0) return -2;
  (void)files.Replace(file, "[Macros]\r\nCount=1\r\n");  // fails: nothing may be written
  return writeSeen ? exposedBits : -1;
}

// A Macro.dat the user made private (it may hold recorded keystrokes) is
// never readable by others through the file its new contents are written
// into, on either way of saving.
TEST(DurableFileReplacer, APrivateFilesContentsAreNeverWrittenIntoAFileOthersMayRead) {
  for (const bool inPlace : {false, true}) {
    SCOPED_TRACE(inPlace ? "in place" : "temporary file and rename");
    if (inPlace && ::geteuid() == 0 && ::getpwnam("nobody") == nullptr) GTEST_SKIP() << "no user nobody";
    TempDir dir;
    const fs::path folder = dir / "app";
    const fs::path state = dir / "state";
    fs::create_directories(folder);
    fs::create_directories(state);
    fs::permissions(dir.path(), fs::perms::all, fs::perm_options::add);
    const fs::path file = folder / "Macro.dat";
    WriteFile(file, "[Macros]\r\nCount=0\r\n");
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    DurableFileReplacer files(state);

    int channel[2];
    ASSERT_EQ(::pipe(channel), 0);
    const auto save = [&] {
      ::umask(022);
      const int bits = ExposedBitsAtFirstWrite(files, file);
      return ::write(channel[1], &bits, sizeof bits) == sizeof bits ? 0 : 1;
    };
    pid_t child = -1;
    if (inPlace) {
      child = testing::StartWithoutWriteAccessTo(folder, {file, state}, save);
    } else {
      child = ::fork();
      if (child == 0) ::_exit(save());
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ::waitpid(child, &status, 0);
    testing::RestoreWriteAccess(folder);
    int bits = -3;
    ::close(channel[1]);
    ASSERT_EQ(::read(channel[0], &bits, sizeof bits), static_cast<ssize_t>(sizeof bits)) << status;
    ::close(channel[0]);
    EXPECT_NE(bits, -1) << "the save wrote nothing";
    EXPECT_EQ(bits, 0) << "group and other bits 0" << std::oct << bits << " while writing";
    EXPECT_EQ(ReadFile(file), "[Macros]\r\nCount=0\r\n");
  }
}

}  // namespace
}  // namespace velmora
