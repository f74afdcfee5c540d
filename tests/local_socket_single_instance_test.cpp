#include "platform/linux/local_socket_single_instance.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>


#include <QFile>
#include <QLockFile>
#include <QSignalSpy>
#include <cstring>
#include <filesystem>
#include <string>

#include "tests/test_support.h"
#include "tests/warning_log.h"

namespace velmora {
namespace {

QString Folder(const testing::TempDir& dir) {
  return QString::fromStdString(dir.path().string());
}

TEST(LocalSocketSingleInstance, ASecondStartAsksTheFirstToShowItsWindow) {
  testing::TempDir dir;
  LocalSocketSingleInstance first(QStringLiteral("CVelmoraApp"), Folder(dir));
  ASSERT_TRUE(first.Acquire());
  QSignalSpy shown(&first, &LocalSocketSingleInstance::showRequested);

  LocalSocketSingleInstance second(QStringLiteral("CVelmoraApp"), Folder(dir));
  EXPECT_FALSE(second.Acquire());
  ASSERT_TRUE(shown.wait(2000));
  EXPECT_EQ(shown.count(), 1);
}

// Whatever else reaches the socket asks for nothing; the socket goes with
// the instance.
TEST(LocalSocketSingleInstance, OtherTextOnTheSocketIsIgnoredAndTheSocketGoesWithTheInstance) {
  testing::TempDir dir;
  const std::string socketPath = (dir / "CVelmoraApp.socket").string();
  // The peer below connects by path; the scratch folder's own path may be
  // longer than a socket address holds, so the peer goes in by a link.
  char shortName[] = "/tmp/velmora-peer-XXXXXX";
  ASSERT_NE(mkdtemp(shortName), nullptr);
  const std::filesystem::path link = std::filesystem::path(shortName) / "s";
  std::filesystem::create_symlink(socketPath, link);
  {
    LocalSocketSingleInstance first(QStringLiteral("CVelmoraApp"), Folder(dir));
    ASSERT_TRUE(first.Acquire());
    QSignalSpy shown(&first, &LocalSocketSingleInstance::showRequested);
    for (const std::string& junk : {std::string("hello\nshow \n"), std::string(500, 'x')}) {
      const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::strncpy(address.sun_path, link.c_str(), sizeof address.sun_path - 1);
      ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
      ASSERT_EQ(send(fd, junk.data(), junk.size(), 0), static_cast<ssize_t>(junk.size()));
      close(fd);
    }
    EXPECT_FALSE(shown.wait(300));

    LocalSocketSingleInstance second(QStringLiteral("CVelmoraApp"), Folder(dir));
    EXPECT_FALSE(second.Acquire());
    ASSERT_TRUE(shown.wait(2000));
    EXPECT_EQ(shown.count(), 1);
  }
  EXPECT_FALSE(std::filesystem::exists(socketPath));
  std::filesystem::remove_all(shortName);
}

TEST(LocalSocketSingleInstance, ALockLeftByADeadProcessIsTakenOver) {
  testing::TempDir dir;
  // A lock file as a crashed run leaves it: its process no longer exists.
  const pid_t child = fork();
  if (child == 0) _exit(0);
  ASSERT_GT(child, 0);
  waitpid(child, nullptr, 0);
  QFile stale(QString::fromStdString((dir / "CVelmoraApp.lock").string()));
  ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
  stale.write(QByteArray::number(child) + "\nvelmora\n" + QSysInfo::machineHostName().toUtf8() + "\n");
  stale.close();

  LocalSocketSingleInstance instance(QStringLiteral("CVelmoraApp"), Folder(dir));
  EXPECT_TRUE(instance.Acquire());
}

TEST(LocalSocketSingleInstance, UsersWithDifferentFoldersDoNotMeet) {
  testing::TempDir a, b;
  LocalSocketSingleInstance first(QStringLiteral("CVelmoraApp"), Folder(a));
  LocalSocketSingleInstance other(QStringLiteral("CVelmoraApp"), Folder(b));
  EXPECT_TRUE(first.Acquire());
  EXPECT_TRUE(other.Acquire());
}

// A lock held by a driver that does not answer (another session's, a hung
// one): the later start says so instead of ending without a word.
TEST(LocalSocketSingleInstance, ALockWhoseHolderDoesNotAnswerIsReported) {
  testing::TempDir dir;
  QLockFile held(Folder(dir) + QStringLiteral("/CVelmoraApp.lock"));
  ASSERT_TRUE(held.tryLock(0));
  testing::WarningLog log;
  SetLogSink(&log);
  LocalSocketSingleInstance second(QStringLiteral("CVelmoraApp"), Folder(dir));
  const bool acquired = second.Acquire();
  SetLogSink(nullptr);
  EXPECT_FALSE(acquired);
  ASSERT_EQ(log.warnings.size(), 1u);
  EXPECT_NE(log.warnings[0].find("CVelmoraApp.lock"), std::string::npos) << log.warnings[0];
  EXPECT_NE(log.warnings[0].find("does not answer"), std::string::npos) << log.warnings[0];
}

}  // namespace
}  // namespace velmora
