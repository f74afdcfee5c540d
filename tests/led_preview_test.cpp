// The light preview's sequence by the mode in effect, and its worker on a
// clock of the test's own: it ends by itself once the color page is left and
// asks for repaints only through its callback.
#include "skin/led_preview.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace velmora::skin {
namespace {

using std::chrono::milliseconds;

TEST(LedPreviewModelTest, CycleOfModeZeroAndOne) {
  for (int mode : {0, 1}) {
    LedPreviewModel model(0);
    ASSERT_EQ(model.look(), (LedLook{0, false}));
    // blue lit -> dark, pink, dark, red, dark, purple, dark, blue
    const LedLook expected[] = {{1, true}, {1, false}, {2, true}, {2, false},
                                {3, true}, {3, false}, {0, true}, {0, false}};
    for (const LedLook& look : expected) {
      const LedStepTiming t = model.Step(mode, 0);
      EXPECT_EQ(model.look(), look) << "mode " << mode;
      EXPECT_EQ(t.hold, milliseconds(0));
      EXPECT_EQ(t.period, mode == 1 ? milliseconds(800) : milliseconds(1200));
    }
  }
}

TEST(LedPreviewModelTest, SteadyAndOffFollowTheCurrentLevel) {
  LedPreviewModel model(3);
  model.Step(kLedModeSteady, 3);
  EXPECT_EQ(model.look(), (LedLook{3, false}));  // purple, lit
  model.Step(kLedModeSteady, 3);
  EXPECT_EQ(model.look(), (LedLook{3, false}));
  model.Step(kLedModeSteady, 0);
  EXPECT_EQ(model.look(), (LedLook{0, false}));  // blue at the next step
  const LedStepTiming t = model.Step(kLedModeOff, 2);
  EXPECT_TRUE(model.look().dark);
  EXPECT_EQ(t.period, milliseconds(1200));
}

TEST(LedPreviewModelTest, LevelChangeHoldsItsColourThenCyclesOnFromIt) {
  LedPreviewModel model(0);
  model.Step(0, 0);  // dark
  LedStepTiming t = model.Step(0, 2);
  EXPECT_EQ(model.look(), (LedLook{2, false}));
  EXPECT_EQ(t.hold, milliseconds(2000));
  EXPECT_EQ(t.period, milliseconds(1200));
  t = model.Step(0, 2);
  EXPECT_EQ(model.look(), (LedLook{3, true}));
  EXPECT_EQ(t.hold, milliseconds(0));
}

TEST(LedPreviewModelTest, LevelsOutsideTheTableAreClamped) {
  LedPreviewModel model(9);
  EXPECT_EQ(model.look().colour, 3);
  model.Step(kLedModeSteady, -4);
  EXPECT_EQ(model.look(), (LedLook{0, false}));
  for (int i = 0; i < 10; ++i) {
    model.Step(0, 200);
    EXPECT_GE(model.look().colour, 0);
    EXPECT_LT(model.look().colour, 4);
  }
}

// The page is left after a number of checks; the clock records the waits.
struct Rig {
  std::atomic<int> checksLeft{0};
  std::atomic<int> repaints{0};
  std::mutex mutex;
  std::vector<milliseconds> sleeps;
  std::vector<LedLook> looksAtSleep;
  std::atomic<int> level{0};
  LedPreview* preview = nullptr;

  LedPreview::Hooks Hooks() {
    return {[this] { return checksLeft.fetch_sub(1) > 0; },
            [this] {
              return LedPreview::Inputs{0, level.load()};
            },
            [this] { repaints.fetch_add(1); },
            [this](milliseconds ms) {
              std::lock_guard lock(mutex);
              sleeps.push_back(ms);
              looksAtSleep.push_back(preview->look());
            }};
  }
};

TEST(LedPreviewTest, StepsUntilThePageIsLeftThenEnds) {
  Rig rig;
  rig.checksLeft = 3;  // three checks pass: three steps
  LedPreview preview(rig.Hooks());
  rig.preview = &preview;
  ASSERT_TRUE(preview.Start());
  while (preview.running()) std::this_thread::yield();
  std::lock_guard lock(rig.mutex);
  EXPECT_EQ(rig.sleeps,
            (std::vector<milliseconds>{milliseconds(1200), milliseconds(1200), milliseconds(1200)}));
  EXPECT_EQ(rig.looksAtSleep, (std::vector<LedLook>{{1, true}, {1, false}, {2, true}}));
  EXPECT_EQ(rig.repaints.load(), 3);
}

TEST(LedPreviewTest, NotOnTheColorPageEndsAtOnceAndStartsAgainLater) {
  Rig rig;
  rig.checksLeft = 0;
  LedPreview preview(rig.Hooks());
  rig.preview = &preview;
  ASSERT_TRUE(preview.Start());
  while (preview.running()) std::this_thread::yield();
  EXPECT_EQ(rig.repaints.load(), 0);

  rig.checksLeft = 2;
  rig.level = 2;
  ASSERT_TRUE(preview.Start());
  while (preview.running()) std::this_thread::yield();
  EXPECT_EQ(preview.look(), (LedLook{3, false}));  // from red lit: purple dark, purple lit
}

TEST(LedPreviewTest, SecondStartWhileRunningStartsNoWorker) {
  std::atomic<bool> onPage{true};
  std::atomic<bool> release{false};
  std::atomic<int> starts{0};
  LedPreview preview({[&] { return onPage.load(); },
                      [&] {
                        return LedPreview::Inputs{kLedModeSteady, 1};
                      },
                      [] {},
                      [&](milliseconds) {
                        starts.fetch_add(1);
                        while (!release.load()) std::this_thread::yield();
                      }});
  ASSERT_TRUE(preview.Start());
  while (starts.load() == 0) std::this_thread::yield();
  EXPECT_FALSE(preview.Start());
  EXPECT_EQ(preview.look(), (LedLook{1, false}));
  onPage = false;
  release = true;
  while (preview.running()) std::this_thread::yield();
  EXPECT_EQ(starts.load(), 1);
}

// The user leaves the color page and comes back just as the worker sees it
// left: the Start() of the return finds the worker still running, so the
// worker itself must carry on.
TEST(LedPreviewTest, AReturnToThePageAsTheWorkerEndsKeepsThePreviewRunning) {
  std::atomic<bool> onPage{true};
  std::atomic<bool> returned{false};
  std::atomic<int> startResult{-1};
  std::atomic<int> sleeps{0};
  LedPreview* preview = nullptr;
  LedPreview owned({[&] {
                      if (onPage.load()) return true;
                      if (!returned.exchange(true)) {
                        onPage = true;
                        startResult = preview->Start() ? 1 : 0;
                      }
                      return false;
                    },
                    [] {
                      return LedPreview::Inputs{0, 0};
                    },
                    [] {},
                    [&](milliseconds) {
                      // Left after the first step, and for good after the second.
                      if (sleeps.fetch_add(1) < 2) onPage = false;
                    }});
  preview = &owned;
  ASSERT_TRUE(owned.Start());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (sleeps.load() < 2 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  EXPECT_EQ(startResult.load(), 0);
  EXPECT_GE(sleeps.load(), 2) << "the preview stopped on the color page";
}

TEST(LedPreviewTest, DestroyedOnTheColorPageEndsItsWorker) {
  std::atomic<int> repaints{0};
  {
    LedPreview preview({[] { return true; },
                        [] {
                          return LedPreview::Inputs{0, 0};
                        },
                        [&] { repaints.fetch_add(1); }, nullptr});
    ASSERT_TRUE(preview.Start());
    while (repaints.load() == 0) std::this_thread::yield();
  }
  // The worker has been joined and asks for nothing more.
  EXPECT_EQ(repaints.load(), 1);
}

}  // namespace
}  // namespace velmora::skin
