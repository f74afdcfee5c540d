// The StatusBlinker with a short half-period: it alternates the prompt's
// phase, completes its cycle of six, and ends by itself once the main page
// is left or the driver runs, leaving the number shown.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "skin/status_blinker.h"
#include "tests/recording_platform.h"

namespace velmora::skin {
namespace {

using namespace std::chrono_literals;
using testing::WaitUntil;

class BlinkerTest : public ::testing::Test {
 protected:
  BlinkerTest() {
    // Together with page 0 this is the state in which the blinker keeps going, so a test ends it
    // by changing a single value. With the number shown at first, the first flip hides it.
    flags.driverRunning.store(false);
    prompt.numberShown.store(true);
  }

  // Each repaint request records the phase it was asked for.
  void Repaint() {
    std::lock_guard lock(mutex);
    phases.push_back(prompt.numberShown.load());
  }
  // Hands out a copy made under the lock, so a test can index it while the blinker's repaints go
  // on appending.
  std::vector<bool> Phases() {
    std::lock_guard lock(mutex);
    return phases;
  }

  RuntimeFlags flags;
  ClickPrompt prompt;
  std::atomic<int> page{0};
  std::mutex mutex;
  std::vector<bool> phases;
};

TEST_F(BlinkerTest, AlternatesThePhaseAndRepaintsEachHalfPeriod) {
  StatusBlinker blinker(
      flags, prompt, page, [this] { Repaint(); }, 5ms);
  ASSERT_TRUE(blinker.Start());
  // Eight phases reach past one cycle of six, so this also shows that a second cycle follows when
  // nothing has changed.
  ASSERT_TRUE(WaitUntil([&] { return Phases().size() >= 8; }));
  const std::vector<bool> seen = Phases();
  for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(seen[i], i % 2 == 1) << i;  // starts by hiding
  EXPECT_TRUE(blinker.running());
  flags.driverRunning.store(true);
  ASSERT_TRUE(WaitUntil([&] { return !blinker.running(); }));
  EXPECT_TRUE(prompt.numberShown.load());
}

TEST_F(BlinkerTest, CompletesItsCycleOfSixBeforeNoticingTheChange) {
  StatusBlinker blinker(
      flags, prompt, page,
      [this] {
        Repaint();
        // Stored from within the first repaint, yet the other five half-periods still run: six
        // phases are recorded, and the sixth is a shown one.
        page.store(1);  // left at once, during the first half-period
      },
      2ms);
  ASSERT_TRUE(blinker.Start());
  ASSERT_TRUE(WaitUntil([&] { return !blinker.running(); }));
  EXPECT_EQ(blinker.halfPeriods(), StatusBlinker::kHalfPeriodsPerCycle);
  EXPECT_EQ(Phases().size(), 6u);
  EXPECT_TRUE(prompt.numberShown.load());
}

TEST_F(BlinkerTest, EndsAtOnceOffTheMainPageOrWhileTheDriverRuns) {
  // One cause at a time: the first pass has page 2 with the driver idle, the second page 0 with
  // the driver running.
  for (const bool offPage : {true, false}) {
    page.store(offPage ? 2 : 0);
    flags.driverRunning.store(!offPage);
    // Starts hidden, so the check at the end proves that the blinker itself brought the number
    // back, here without asking for a repaint.
    prompt.numberShown.store(false);
    StatusBlinker blinker(
        flags, prompt, page, [this] { Repaint(); }, 1h);
    ASSERT_TRUE(blinker.Start());
    ASSERT_TRUE(WaitUntil([&] { return !blinker.running(); }));
    EXPECT_TRUE(Phases().empty());
    EXPECT_TRUE(prompt.numberShown.load());
  }
}

TEST_F(BlinkerTest, ASecondStartWhileRunningIsRefusedAndOneAfterTheEndWorks) {
  StatusBlinker blinker(
      flags, prompt, page, [this] { Repaint(); }, 2ms);
  ASSERT_TRUE(blinker.Start());
  EXPECT_FALSE(blinker.Start());
  page.store(1);
  ASSERT_TRUE(WaitUntil([&] { return !blinker.running(); }));
  // Polled, so a refusal just after running() turns false is tolerated. The page is still 1, so
  // this run has a reason to end too.
  ASSERT_TRUE(WaitUntil([&] { return blinker.Start(); }));
}

TEST_F(BlinkerTest, DestructionEndsALongHalfPeriodEarly) {
  const auto start = std::chrono::steady_clock::now();
  {
    StatusBlinker blinker(
        flags, prompt, page, [this] { Repaint(); }, 1h);
    ASSERT_TRUE(blinker.Start());
    // The first repaint shows that blinking has begun, so the scope's end destroys the blinker
    // with an hour's half-period ahead of it.
    ASSERT_TRUE(WaitUntil([&] { return !Phases().empty(); }));
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

}  // namespace
}  // namespace velmora::skin
