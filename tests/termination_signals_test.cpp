#include "platform/termination_signals.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace velmora {
namespace {

TEST(TerminationSignals, ArriveThroughThePipeAndABrokenPipeIsAnError) {
  const int fd = WatchTerminationSignals();
  ASSERT_GE(fd, 0);
  EXPECT_EQ(WatchTerminationSignals(), fd);  // once per process
  EXPECT_FALSE(TakeTerminationSignal(fd));

  ASSERT_EQ(std::raise(SIGTERM), 0);
  EXPECT_TRUE(TakeTerminationSignal(fd));
  ASSERT_EQ(std::raise(SIGINT), 0);
  EXPECT_TRUE(TakeTerminationSignal(fd));
  EXPECT_FALSE(TakeTerminationSignal(fd));

  // Our reader gone: the write fails, the process lives on.
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ::close(ends[0]);
  EXPECT_EQ(::write(ends[1], "x", 1), -1);
  EXPECT_EQ(errno, EPIPE);
  ::close(ends[1]);
}

}  // namespace
}  // namespace velmora
