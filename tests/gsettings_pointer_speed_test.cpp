// GNOME's pointer speed through GSettings, on GLib's memory backend (no
// dconf, nothing of the developer's desktop touched), with the schema of
// gsettings-desktop-schemas.
#include "platform/linux/gsettings_pointer_speed.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace velmora {
namespace {

struct ScaleCase {
  int speed;
  double accelSpeed;
};

constexpr ScaleCase kScale[] = {
    {1, -1.0}, {4, -6.0 / 9}, {9, -1.0 / 9}, {10, 0.0}, {11, 0.1}, {15, 0.5}, {19, 0.9}, {20, 1.0},
};

TEST(DesktopAccelSpeed, TheEndsAndTheMiddleMeet) {
  for (const ScaleCase& c : kScale) {
    EXPECT_DOUBLE_EQ(DesktopAccelSpeedFor(c.speed), c.accelSpeed) << c.speed;
    EXPECT_EQ(SpeedOfDesktopAccelSpeed(c.accelSpeed), c.speed) << c.accelSpeed;
  }
  // Outside the ranges: clamped; a NaN from a broken setting is the default.
  EXPECT_DOUBLE_EQ(DesktopAccelSpeedFor(0), -1.0);
  EXPECT_DOUBLE_EQ(DesktopAccelSpeedFor(25), 1.0);
  EXPECT_EQ(SpeedOfDesktopAccelSpeed(-3.0), 1);
  EXPECT_EQ(SpeedOfDesktopAccelSpeed(1.5), 20);
  EXPECT_EQ(SpeedOfDesktopAccelSpeed(std::nan("")), 10);
}

TEST(DesktopAccelSpeed, MonotonicBothWaysAndEverySpeedReadsBack) {
  for (int speed = 1; speed <= 20; ++speed) {
    EXPECT_EQ(SpeedOfDesktopAccelSpeed(DesktopAccelSpeedFor(speed)), speed);
    if (speed > 1) {
      EXPECT_GT(DesktopAccelSpeedFor(speed), DesktopAccelSpeedFor(speed - 1)) << speed;
    }
  }
  int previous = SpeedOfDesktopAccelSpeed(-1.0);
  for (int i = -1000; i <= 1000; ++i) {
    const int speed = SpeedOfDesktopAccelSpeed(i / 1000.0);
    EXPECT_GE(speed, previous) << i / 1000.0;
    previous = speed;
  }
}

class GSettingsPointerSpeedTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { setenv("GSETTINGS_BACKEND", "memory", 1); }

  void SetUp() override {
    speed_ = GSettingsPointerSpeed::Open();
    if (!speed_) GTEST_SKIP() << "the schema " << GSettingsPointerSpeed::kSchema << " is not installed";
    settings_ = g_settings_new(GSettingsPointerSpeed::kSchema);
    SetDesktop(0.3);  // the user's own choice in the desktop's settings
  }
  void TearDown() override {
    if (settings_ != nullptr) g_object_unref(settings_);
  }

  void SetDesktop(double value) { g_settings_set_double(settings_, GSettingsPointerSpeed::kKey, value); }
  double Desktop() const { return g_settings_get_double(settings_, GSettingsPointerSpeed::kKey); }

  std::unique_ptr<GSettingsPointerSpeed> speed_;
  GSettings* settings_ = nullptr;
};

TEST_F(GSettingsPointerSpeedTest, SetsTheKeyAndReadsItBack) {
  EXPECT_EQ(speed_->Read(), 13);
  EXPECT_TRUE(speed_->Set(15));
  EXPECT_DOUBLE_EQ(Desktop(), 0.5);
  EXPECT_EQ(speed_->Read(), 15);
  EXPECT_TRUE(speed_->Set(1));
  EXPECT_DOUBLE_EQ(Desktop(), -1.0);
  EXPECT_EQ(speed_->Read(), 1);
  // A slot without its speed holds 0: nothing is changed.
  EXPECT_FALSE(speed_->Set(0));
  EXPECT_FALSE(speed_->Set(21));
  EXPECT_DOUBLE_EQ(Desktop(), -1.0);
}

TEST_F(GSettingsPointerSpeedTest, TheDefaultRestoresOnlyWhatTheDriverChanged) {
  // Never changed: the close's 10 leaves the user's setting alone.
  EXPECT_TRUE(speed_->Set(10));
  EXPECT_DOUBLE_EQ(Desktop(), 0.3);
  // Changed twice, then 10: the user's own value comes back.
  EXPECT_TRUE(speed_->Set(17));
  EXPECT_TRUE(speed_->Set(6));
  EXPECT_TRUE(speed_->Set(10));
  EXPECT_DOUBLE_EQ(Desktop(), 0.3);
  // The user changes it in the desktop afterwards: a further 10 keeps that.
  SetDesktop(-0.4);
  EXPECT_TRUE(speed_->Set(10));
  EXPECT_DOUBLE_EQ(Desktop(), -0.4);
}

}  // namespace
}  // namespace velmora
