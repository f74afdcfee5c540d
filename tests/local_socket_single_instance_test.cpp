#include "platform/linux/local_socket_single_instance.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>


#include <QFile>
#include <QLockFile>
#include <QSignalSpy>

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
