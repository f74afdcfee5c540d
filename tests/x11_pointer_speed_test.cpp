// Runs on an Xvfb server of its own (see tests/CMakeLists.txt), which starts with
// the X server's default pointer control. Xvfb's mouse is accelerated by the
// server itself (it has the constant-deceleration property); no device has a
// libinput driver, so the test gives one the driver's "libinput Accel Speed"
// property to see it set and read.
#include "platform/linux/x11_pointer_speed.h"

// Before the X headers, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <cmath>
#include <cstring>
#include <tuple>

namespace velmora {
namespace {

// Each step of the scale is faster than the one before, and Read's inverse
// of each of the three mappings gives the speed back.
TEST(PointerSpeedMappingTest, EverySpeedMapsAndMapsBack) {
  double previous = 0;
  for (int speed = 1; speed <= 20; ++speed) {
    SCOPED_TRACE(speed);
    const float deceleration = ConstantDecelerationFor(speed);
    const std::optional<CoreAcceleration> acceleration = CoreAccelerationFor(speed);
    // Below 10 all motion is slowed; above, fast motion is accelerated.
    const double effect =
        acceleration ? double(acceleration->numerator) / acceleration->denominator : 1.0 / deceleration;
    EXPECT_GT(effect, previous);
    previous = effect;
    EXPECT_EQ(acceleration.has_value(), speed > 10);
    EXPECT_EQ(deceleration > 1.0f, speed < 10);
    EXPECT_EQ(SpeedOfConstantDeceleration(deceleration), speed <= 10 ? speed : 10);
    if (acceleration) {
      EXPECT_EQ(SpeedOfCoreAcceleration(acceleration->numerator, acceleration->denominator), speed);
    }
    EXPECT_EQ(SpeedOfLibinputAccelSpeed(LibinputAccelSpeedFor(speed)), speed);
  }
}

TEST(PointerSpeedMappingTest, EndsAndForeignValues) {
  // 1 slows to 1/32 as on Windows; 20 accelerates 3.5 times the server's 2.
  EXPECT_FLOAT_EQ(ConstantDecelerationFor(1), 32.0f);
  EXPECT_FLOAT_EQ(ConstantDecelerationFor(7), 1.6f);
  EXPECT_EQ(CoreAccelerationFor(20)->numerator, 224);
  EXPECT_EQ(CoreAccelerationFor(20)->denominator, 32);
  EXPECT_FLOAT_EQ(LibinputAccelSpeedFor(1), -0.9f);
  EXPECT_FLOAT_EQ(LibinputAccelSpeedFor(10), 0.0f);
  EXPECT_FLOAT_EQ(LibinputAccelSpeedFor(20), 1.0f);
  // What the server or a desktop may have set instead.
  EXPECT_EQ(SpeedOfCoreAcceleration(2, 1), 10);
  EXPECT_EQ(SpeedOfCoreAcceleration(0, 0), 10);
  EXPECT_EQ(SpeedOfConstantDeceleration(1.0f), 10);
  EXPECT_EQ(SpeedOfConstantDeceleration(0.5f), 10);
  EXPECT_EQ(SpeedOfConstantDeceleration(2.1f), 6);
  EXPECT_EQ(SpeedOfConstantDeceleration(1000.0f), 1);
  EXPECT_EQ(SpeedOfConstantDeceleration(std::nanf("")), 10);
  EXPECT_EQ(SpeedOfLibinputAccelSpeed(-1.0f), 1);
  EXPECT_EQ(SpeedOfLibinputAccelSpeed(0.26f), 13);
  EXPECT_EQ(SpeedOfLibinputAccelSpeed(std::nanf("")), 10);
}

class X11PointerSpeedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr) << "no X display; run through ctest (xvfb-run)";
    int major = 2;
    int minor = 0;
    ASSERT_EQ(XIQueryVersion(display_, &major, &minor), Success);
    floatType_ = XInternAtom(display_, "FLOAT", False);
    // The server outlives a test when the tests run in one process: start
    // each from the server's defaults.
    XChangePointerControl(display_, True, True, -1, -1, -1);
    if (const int mouse = Pointer(kDeceleration); mouse >= 0) SetProperty(mouse, kDeceleration, 1.0f);
    if (const int device = Pointer(kLibinput); device >= 0) {
      XIDeleteProperty(display_, device, XInternAtom(display_, kLibinput, False));
    }
    XSync(display_, False);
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

  // The first slave pointer with the property `name`, or the first slave
  // pointer at all; -1 when there is none.
  int Pointer(const char* name) {
    const Atom property = XInternAtom(display_, name, False);
    int count = 0;
    XIDeviceInfo* devices = XIQueryDevice(display_, XIAllDevices, &count);
    int found = -1;
    for (int i = 0; i < count && found < 0; ++i) {
      if (devices[i].use != XISlavePointer) continue;
      int propertyCount = 0;
      Atom* properties = XIListProperties(display_, devices[i].deviceid, &propertyCount);
      for (int j = 0; j < propertyCount; ++j) {
        if (properties[j] == property) found = devices[i].deviceid;
      }
      if (properties != nullptr) XFree(properties);
    }
    for (int i = 0; i < count && found < 0; ++i) {
      if (devices[i].use == XISlavePointer) found = devices[i].deviceid;
    }
    XIFreeDeviceInfo(devices);
    return found;
  }

  std::optional<float> Property(int device, const char* name) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::optional<float> value;
    if (XIGetProperty(display_, device, XInternAtom(display_, name, False), 0, 1, False, floatType_, &type,
                      &format, &items, &after, &data) == Success &&
        type == floatType_ && format == 32 && items == 1) {
      float v = 0;
      std::memcpy(&v, data, sizeof v);
      value = v;
    }
    if (data != nullptr) XFree(data);
    return value;
  }

  void SetProperty(int device, const char* name, float value) {
    unsigned char data[sizeof value];
    std::memcpy(data, &value, sizeof value);
    XIChangeProperty(display_, device, XInternAtom(display_, name, False), floatType_, 32, XIPropModeReplace,
                     data, 1);
    XSync(display_, False);
  }

  static constexpr char kDeceleration[] = "Device Accel Constant Deceleration";
  static constexpr char kLibinput[] = "libinput Accel Speed";

  Display* display_ = nullptr;
  Atom floatType_ = None;
  std::tuple<int, int, int> defaults_;
  std::unique_ptr<X11PointerSpeed> speed_;
};

TEST_F(X11PointerSpeedTest, SetSevenReadsSevenAndTenRestoresTheServerDefault) {
  const int mouse = Pointer(kDeceleration);
  ASSERT_EQ(Property(mouse, kDeceleration), 1.0f) << "Xvfb's mouse should be decelerated by the server";
  EXPECT_EQ(speed_->Read(), 10);
  ASSERT_TRUE(speed_->Set(7));
  EXPECT_EQ(speed_->Read(), 7);
  EXPECT_EQ(Property(mouse, kDeceleration), 1.6f);
  EXPECT_EQ(Control(), defaults_);
  ASSERT_TRUE(speed_->Set(13));
  EXPECT_EQ(speed_->Read(), 13);
  EXPECT_EQ(Property(mouse, kDeceleration), 1.0f);
  EXPECT_EQ(Control(), std::make_tuple(112, 32, std::get<2>(defaults_)));
  ASSERT_TRUE(speed_->Set(10));
  EXPECT_EQ(Control(), defaults_);
  EXPECT_EQ(Property(mouse, kDeceleration), 1.0f);
  EXPECT_EQ(speed_->Read(), 10);
}

TEST_F(X11PointerSpeedTest, EverySpeedRoundTrips) {
  for (int speed : {20, 1, 11, 9, 10, 5, 16, 2}) {
    ASSERT_TRUE(speed_->Set(speed));
    EXPECT_EQ(speed_->Read(), speed);
  }
  for (int speed = 1; speed <= 20; ++speed) {
    ASSERT_TRUE(speed_->Set(speed));
    EXPECT_EQ(speed_->Read(), speed);
  }
}

// A slot without the key holds 0: nothing is changed, and the caller hears
// that it was not set.
TEST_F(X11PointerSpeedTest, SpeedsOutsideTheScaleChangeNothing) {
  const int mouse = Pointer(kDeceleration);
  for (int set : {15, 4}) {
    ASSERT_TRUE(speed_->Set(set));
    const std::tuple<int, int, int> before = Control();
    const std::optional<float> deceleration = Property(mouse, kDeceleration);
    for (int speed : {0, 21, -1, 1000}) {
      EXPECT_FALSE(speed_->Set(speed)) << speed;
      EXPECT_EQ(Control(), before);
      EXPECT_EQ(Property(mouse, kDeceleration), deceleration);
      EXPECT_EQ(speed_->Read(), set);
    }
  }
}

TEST_F(X11PointerSpeedTest, AnAccelerationSetByAnotherClientReadsAsTheDefault) {
  ASSERT_TRUE(speed_->Set(12));
  XChangePointerControl(display_, True, True, 5, 1, 2);
  XSync(display_, False);
  EXPECT_EQ(speed_->Read(), 10);
}

// A device with the libinput driver's property: that one is set, and it is
// the one read, whatever the others say.
TEST_F(X11PointerSpeedTest, LibinputPropertyIsSetAndPreferredWhereADeviceHasIt) {
  const int device = Pointer(kLibinput);
  ASSERT_GE(device, 0);
  SetProperty(device, kLibinput, 0.0f);
  ASSERT_TRUE(speed_->Set(7));
  EXPECT_EQ(Property(device, kLibinput), -0.3f);
  EXPECT_EQ(Property(Pointer(kDeceleration), kDeceleration), 1.6f);  // the others as well
  EXPECT_EQ(speed_->Read(), 7);
  // The desktop changes libinput's speed: that is the one in effect.
  SetProperty(device, kLibinput, 0.5f);
  EXPECT_EQ(speed_->Read(), 15);
  ASSERT_TRUE(speed_->Set(10));
  EXPECT_EQ(Property(device, kLibinput), 0.0f);
  EXPECT_EQ(Control(), defaults_);
}

TEST(X11PointerSpeedOpenTest, NoDisplayGivesNoBinding) {
  EXPECT_EQ(X11PointerSpeed::Open(":65000"), nullptr);
}

}  // namespace
}  // namespace velmora
