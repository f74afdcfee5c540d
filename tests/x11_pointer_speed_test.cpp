// Runs on an Xvfb server of its own (see platform.cmake), which starts with
// the X server's default pointer control. Xvfb's devices have no libinput
// driver; the test gives one of them the driver's "libinput Accel Speed"
// property to see it set and read.
#include "platform/linux/x11_pointer_speed.h"

// Before the X headers, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <cmath>
#include <cstring>
#include <set>
#include <tuple>

namespace velmora {
namespace {

TEST(PointerSpeedMappingTest, CoreControlRoundTripsAndTenIsTheServerDefault) {
  EXPECT_EQ(CorePointerControlFor(10), std::nullopt);
  std::set<std::tuple<int, int, int>> written;
  double previousFactor = 0;
  for (int speed = 1; speed <= 20; ++speed) {
    if (speed == 10) continue;
    const std::optional<CorePointerControl> control = CorePointerControlFor(speed);
    ASSERT_TRUE(control) << speed;
    EXPECT_GT(control->numerator, 0);
    EXPECT_GT(control->denominator, 0);
    EXPECT_TRUE(written.insert({control->numerator, control->denominator, control->threshold}).second);
    // Every step is faster than the one before.
    const double factor = double(control->numerator) / control->denominator;
    EXPECT_GT(factor, previousFactor) << speed;
    previousFactor = factor;
    const int thresholdOnServer = control->threshold == -1 ? 4 : control->threshold;
    EXPECT_EQ(SpeedOfCorePointerControl(control->numerator, control->denominator, thresholdOnServer), speed);
  }
  // The ends: 1 slows all motion to 1/32, 20 accelerates 3.5 times the default.
  EXPECT_EQ(CorePointerControlFor(1)->numerator, 1);
  EXPECT_EQ(CorePointerControlFor(1)->threshold, 0);
  EXPECT_EQ(CorePointerControlFor(20)->numerator, 224);
  EXPECT_EQ(CorePointerControlFor(0), std::nullopt);
  EXPECT_EQ(CorePointerControlFor(21), std::nullopt);
  // Controls Set never writes are the default.
  EXPECT_EQ(SpeedOfCorePointerControl(2, 1, 4), 10);
  EXPECT_EQ(SpeedOfCorePointerControl(20, 32, 4), 10);  // speed 7's fraction, other threshold
  EXPECT_EQ(SpeedOfCorePointerControl(0, 0, 0), 10);
}

TEST(PointerSpeedMappingTest, LibinputAccelSpeedRoundTrips) {
  EXPECT_FLOAT_EQ(LibinputAccelSpeedFor(10), 0.0f);
  EXPECT_FLOAT_EQ(LibinputAccelSpeedFor(1), -0.9f);
  EXPECT_FLOAT_EQ(LibinputAccelSpeedFor(20), 1.0f);
  EXPECT_FLOAT_EQ(LibinputAccelSpeedFor(7), -0.3f);
  for (int speed = 1; speed <= 20; ++speed) {
    EXPECT_EQ(SpeedOfLibinputAccelSpeed(LibinputAccelSpeedFor(speed)), speed);
  }
  // What a desktop may have set: nearest speed, within the scale.
  EXPECT_EQ(SpeedOfLibinputAccelSpeed(-1.0f), 1);
  EXPECT_EQ(SpeedOfLibinputAccelSpeed(0.26f), 13);
  EXPECT_EQ(SpeedOfLibinputAccelSpeed(std::nanf("")), 10);
}

class X11PointerSpeedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr) << "no X display; run through ctest (xvfb-run)";
    defaults_ = Control();
    speed_ = X11PointerSpeed::Open();
    ASSERT_NE(speed_, nullptr);
  }
  void TearDown() override {
    speed_.reset();
    if (display_ != nullptr) XCloseDisplay(display_);
  }

  // The pointer control as another client sees it.
  std::tuple<int, int, int> Control() {
    int numerator = 0;
    int denominator = 0;
    int threshold = 0;
    XGetPointerControl(display_, &numerator, &denominator, &threshold);
    return {numerator, denominator, threshold};
  }

  Display* display_ = nullptr;
  std::tuple<int, int, int> defaults_;
  std::unique_ptr<X11PointerSpeed> speed_;
};

TEST_F(X11PointerSpeedTest, SetSevenReadsSevenAndTenRestoresTheServerDefault) {
  EXPECT_EQ(speed_->Read(), 10);
  ASSERT_TRUE(speed_->Set(7));
  EXPECT_EQ(speed_->Read(), 7);
  EXPECT_EQ(Control(), std::make_tuple(20, 32, 0));
  ASSERT_TRUE(speed_->Set(10));
  EXPECT_EQ(Control(), defaults_);
  EXPECT_EQ(speed_->Read(), 10);
}

TEST_F(X11PointerSpeedTest, EverySpeedRoundTrips) {
  for (int speed = 20; speed >= 1; --speed) {
    ASSERT_TRUE(speed_->Set(speed));
    EXPECT_EQ(speed_->Read(), speed);
  }
}

// A slot without the key holds 0: nothing is changed, and the caller hears
// that it was not set.
TEST_F(X11PointerSpeedTest, SpeedsOutsideTheScaleChangeNothing) {
  ASSERT_TRUE(speed_->Set(15));
  const std::tuple<int, int, int> before = Control();
  for (int speed : {0, 21, -1, 1000}) {
    EXPECT_FALSE(speed_->Set(speed)) << speed;
    EXPECT_EQ(Control(), before);
    EXPECT_EQ(speed_->Read(), 15);
  }
}

TEST_F(X11PointerSpeedTest, AnAccelerationSetByAnotherClientReadsAsTheDefault) {
  ASSERT_TRUE(speed_->Set(3));
  XChangePointerControl(display_, True, True, 5, 1, 2);
  XSync(display_, False);
  EXPECT_EQ(speed_->Read(), 10);
}

class LibinputPropertyTest : public X11PointerSpeedTest {
 protected:
  void SetUp() override {
    X11PointerSpeedTest::SetUp();
    int major = 2;
    int minor = 0;
    ASSERT_EQ(XIQueryVersion(display_, &major, &minor), Success);
    int count = 0;
    XIDeviceInfo* devices = XIQueryDevice(display_, XIAllDevices, &count);
    for (int i = 0; i < count && device_ < 0; ++i) {
      if (devices[i].use == XISlavePointer) device_ = devices[i].deviceid;
    }
    XIFreeDeviceInfo(devices);
    ASSERT_GE(device_, 0);
    property_ = XInternAtom(display_, "libinput Accel Speed", False);
    floatType_ = XInternAtom(display_, "FLOAT", False);
    Write(0.0f);
  }

  void Write(float value) {
    unsigned char data[sizeof value];
    std::memcpy(data, &value, sizeof value);
    XIChangeProperty(display_, device_, property_, floatType_, 32, XIPropModeReplace, data, 1);
    XSync(display_, False);
  }

  std::optional<float> Value() {
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::optional<float> value;
    if (XIGetProperty(display_, device_, property_, 0, 1, False, floatType_, &type, &format, &items, &after,
                      &data) == Success &&
        format == 32 && items == 1) {
      float v = 0;
      std::memcpy(&v, data, sizeof v);
      value = v;
    }
    if (data != nullptr) XFree(data);
    return value;
  }

  int device_ = -1;
  Atom property_ = None;
  Atom floatType_ = None;
};

TEST_F(LibinputPropertyTest, IsSetAndPreferredWhereADeviceHasIt) {
  ASSERT_TRUE(speed_->Set(7));
  EXPECT_EQ(Value(), -0.3f);
  EXPECT_EQ(Control(), std::make_tuple(20, 32, 0));  // the core control as well
  EXPECT_EQ(speed_->Read(), 7);
  // The desktop changes libinput's speed: that is the one in effect.
  Write(0.5f);
  EXPECT_EQ(speed_->Read(), 15);
  ASSERT_TRUE(speed_->Set(10));
  EXPECT_EQ(Value(), 0.0f);
  EXPECT_EQ(Control(), defaults_);
}

TEST(X11PointerSpeedOpenTest, NoDisplayGivesNoBinding) {
  EXPECT_EQ(X11PointerSpeed::Open(":65000"), nullptr);
}

}  // namespace
}  // namespace velmora
