// The evdev key capture on a real kernel: run by tools/in-kernel-test inside
// a booted guest, where the test makes its own keyboards through uinput,
// types on them, and reads what the capture passes on and what another
// reader of the same node (the desktop) still sees.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>
#include <linux/input-event-codes.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <mutex>
#include <ostream>
#include <thread>
#include <utility>
#include <vector>

#include "platform/linux/evdev_key_capture.h"
#include "platform/linux/evdev_key_table.h"
#include "platform/linux/uinput_input_sink.h"
#include "platform/platform_bindings.h"
#include "tests/evdev_event_node.h"

namespace velmora {

void PrintTo(const CapturedKey& key, std::ostream* out) {
  *out << "{vk " << int{key.virtualKey} << (key.pressed ? " down}" : " up}");
}

namespace {

using namespace std::chrono_literals;
using testing::ElementsAreArray;
using testing::IsEmpty;

// A keyboard of the test's own: every key of the driver's table, and the
// left button too for a keyboard that is also a pointer.
class TestKeyboard {
 public:
  explicit TestKeyboard(const char* name, bool pointer = false) {
    device_ = libevdev_new();
    libevdev_set_name(device_, name);
    libevdev_enable_event_type(device_, EV_KEY);
    for (const EvdevKeyMapping& mapping : EvdevKeyMappings()) {
      libevdev_enable_event_code(device_, EV_KEY, mapping.code, nullptr);
    }
    if (pointer) {
      libevdev_enable_event_code(device_, EV_KEY, BTN_LEFT, nullptr);
      libevdev_enable_event_type(device_, EV_REL);
      libevdev_enable_event_code(device_, EV_REL, REL_X, nullptr);
      libevdev_enable_event_code(device_, EV_REL, REL_Y, nullptr);
    }
    if (libevdev_uinput_create_from_device(device_, LIBEVDEV_UINPUT_OPEN_MANAGED, &uinput_) != 0)
      uinput_ = nullptr;
    // devtmpfs makes the node a moment after the device appears; the
    // capture looks for it once, at its start.
    WaitForNode(devnode());
  }
  ~TestKeyboard() { Unplug(); }
  TestKeyboard(const TestKeyboard&) = delete;
  TestKeyboard& operator=(const TestKeyboard&) = delete;

  bool created() const { return uinput_ != nullptr; }
  std::string devnode() const {
    const char* node = uinput_ ? libevdev_uinput_get_devnode(uinput_) : nullptr;
    return node ? node : "";
  }
  void Key(unsigned int code, int value) {
    libevdev_uinput_write_event(uinput_, EV_KEY, code, value);
    libevdev_uinput_write_event(uinput_, EV_SYN, SYN_REPORT, 0);
  }
  // Several key changes in one report: a reader gets them together.
  void Report(std::initializer_list<std::pair<unsigned int, int>> keys) {
    for (const auto& [code, value] : keys) libevdev_uinput_write_event(uinput_, EV_KEY, code, value);
    libevdev_uinput_write_event(uinput_, EV_SYN, SYN_REPORT, 0);
  }
  void Tap(unsigned int code) {
    Key(code, 1);
    Key(code, 0);
  }
  void Unplug() {
    if (uinput_) libevdev_uinput_destroy(uinput_);
    uinput_ = nullptr;
    libevdev_free(device_);
    device_ = nullptr;
  }

  static void WaitForNode(const std::string& node) {
    for (int attempt = 0; attempt < 200 && !node.empty() && !std::filesystem::exists(node); ++attempt) {
      std::this_thread::sleep_for(10ms);
    }
  }

 private:
  libevdev* device_ = nullptr;
  libevdev_uinput* uinput_ = nullptr;
};

// What the capture passed on, from its thread.
class Captured {
 public:
  KeyCapture::Callback callback() {
    return [this](const CapturedKey& key) {
      std::lock_guard lock(mutex_);
      keys_.push_back(key);
      changed_.notify_all();
    };
  }
  // The keys once `count` have come, or after five seconds.
  std::vector<CapturedKey> WaitFor(std::size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, 5s, [&] { return keys_.size() >= count; });
    return keys_;
  }
  std::vector<CapturedKey> keys() {
    std::lock_guard lock(mutex_);
    return keys_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<CapturedKey> keys_;
};

constexpr CapturedKey Down(uint8_t vk) {
  return {vk, true};
}
constexpr CapturedKey Up(uint8_t vk) {
  return {vk, false};
}

TEST(EvdevKeyCaptureKernelTest, KeysTypedOnAKeyboardRecordAsVirtualKeysAndTheDriversOwnDeviceIsNotRead) {
  int error = 0;
  const std::unique_ptr<UinputInputSink> sink = UinputInputSink::Open(&error);
  ASSERT_NE(sink, nullptr) << "uinput: " << strerror(error);
  TestKeyboard::WaitForNode(sink->devnode());
  TestKeyboard keyboard("Test keyboard");
  ASSERT_TRUE(keyboard.created());

  EvdevKeyCapture capture;
  Captured captured;
  ASSERT_TRUE(capture.Start(captured.callback()));
  EXPECT_TRUE(capture.running());
  EXPECT_TRUE(capture.systemWide());

  // A macro playing while recording: had the capture read the driver's own
  // device, these would come first.
  sink->KeyEvent(0x42, 0, 0);
  sink->KeyEvent(0x42, 0, kKeyEventKeyUp);
  // Shift+a held long enough to repeat, a keypad digit, the right-hand Ctrl,
  // keypad Enter; Escape last.
  keyboard.Key(KEY_LEFTSHIFT, 1);
  keyboard.Key(KEY_A, 1);
  keyboard.Key(KEY_A, 2);
  keyboard.Key(KEY_A, 2);
  keyboard.Key(KEY_A, 0);
  keyboard.Key(KEY_LEFTSHIFT, 0);
  keyboard.Tap(KEY_KP1);
  keyboard.Tap(KEY_RIGHTCTRL);
  keyboard.Tap(KEY_KPENTER);
  keyboard.Tap(KEY_ESC);

  const std::vector<CapturedKey> expected = {Down(0xA0), Down(0x41), Up(0x41),   Up(0xA0),
                                             Down(0x61), Up(0x61),   Down(0xA3), Up(0xA3),
                                             Down(0x0D), Up(0x0D),   Down(0x1B), Up(0x1B)};
  captured.WaitFor(expected.size());
  // Once stopped, every node the capture found ready has been read: the
  // macro's keys, written first, would be among them.
  capture.Stop();
  EXPECT_FALSE(capture.running());
  EXPECT_THAT(captured.keys(), ElementsAreArray(expected));
}

TEST(EvdevKeyCaptureKernelTest, TheKeysTypedWhileRecordingReachNoOtherReaderAndNoneSticks) {
  TestKeyboard keyboard("Test keyboard");
  TestKeyboard combo("Test keyboard and pointer", true);
  ASSERT_TRUE(keyboard.created() && combo.created());
  // The desktop's view of both.
  EventNode desktop(keyboard.devnode());
  EventNode comboDesktop(combo.devnode());
  ASSERT_NE(desktop.device(), nullptr);

  // X is held when the recording starts: its release must still reach the
  // desktop, or the desktop would repeat it until the recording ends.
  keyboard.Key(KEY_X, 1);
  EvdevKeyCapture capture;
  Captured captured;
  ASSERT_TRUE(capture.Start(captured.callback()));
  keyboard.Key(KEY_X, 0);
  EXPECT_THAT(captured.WaitFor(1), ElementsAreArray({Up(0x58)}));
  keyboard.Tap(KEY_Y);
  captured.WaitFor(3);
  combo.Tap(KEY_C);
  EXPECT_THAT(captured.WaitFor(5), ElementsAreArray({Up(0x58), Down(0x59), Up(0x59), Down(0x43), Up(0x43)}));
  capture.Stop();
  keyboard.Tap(KEY_Z);

  EXPECT_THAT(desktop.ReadKeys(4),
              ElementsAreArray(std::vector<KeyEventSeen>{{KEY_X, 1}, {KEY_X, 0}, {KEY_Z, 1}, {KEY_Z, 0}}));
  EXPECT_THAT(desktop.ReadKeys(1, 300ms), IsEmpty());
  // A keyboard that is also a pointer stays the desktop's: the Record button
  // must remain clickable.
  EXPECT_THAT(comboDesktop.ReadKeys(2), ElementsAreArray(std::vector<KeyEventSeen>{{KEY_C, 1}, {KEY_C, 0}}));
}

// The release of the key held at the start and the press of the next one,
// read together: the press reached the desktop before any grab, so its
// release must reach it too, or the desktop repeats the key until the
// recording ends. The grab waits until the kernel has no key down.
TEST(EvdevKeyCaptureKernelTest, AKeyPressedBeforeTheGrabIsReleasedOnTheDesktopToo) {
  TestKeyboard keyboard("Test keyboard");
  ASSERT_TRUE(keyboard.created());
  EventNode desktop(keyboard.devnode());
  ASSERT_NE(desktop.device(), nullptr);
  keyboard.Key(KEY_X, 1);
  EvdevKeyCapture capture;
  Captured captured;
  ASSERT_TRUE(capture.Start(captured.callback()));
  keyboard.Report({{KEY_X, 0}, {KEY_Y, 1}});
  captured.WaitFor(2);
  keyboard.Key(KEY_Y, 0);
  captured.WaitFor(3);
  keyboard.Tap(KEY_Z);  // typed once nothing is down: the recording's alone
  EXPECT_THAT(captured.WaitFor(5), ElementsAreArray({Up(0x58), Down(0x59), Up(0x59), Down(0x5A), Up(0x5A)}));
  capture.Stop();

  EXPECT_THAT(desktop.ReadKeys(4),
              ElementsAreArray(std::vector<KeyEventSeen>{{KEY_X, 1}, {KEY_X, 0}, {KEY_Y, 1}, {KEY_Y, 0}}));
  EXPECT_THAT(desktop.ReadKeys(1, 300ms), IsEmpty());
}

// The threads of this process, from /proc without a descriptor.
std::size_t ThreadCount() {
  struct stat status {};
  return ::stat("/proc/self/task", &status) == 0 ? status.st_nlink - 2 : 0;
}

// The capture's loop ending on an error (here poll's EINVAL, more
// descriptors than the process may have open) gives the keyboards back: what
// is typed then reaches the desktop again, not a grab that nobody reads.
TEST(EvdevKeyCaptureKernelTest, ALoopEndedByAnErrorGivesTheKeyboardsBack) {
  TestKeyboard keyboard("Test keyboard");
  ASSERT_TRUE(keyboard.created());
  EventNode desktop(keyboard.devnode());
  ASSERT_NE(desktop.device(), nullptr);
  EvdevKeyCapture capture;
  Captured captured;
  ASSERT_TRUE(capture.Start(captured.callback()));
  keyboard.Tap(KEY_A);
  ASSERT_EQ(captured.WaitFor(2).size(), 2u);
  const std::size_t threads = ThreadCount();

  rlimit allowed{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &allowed), 0);
  const rlimit one{1, allowed.rlim_max};
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &one), 0);
  keyboard.Tap(KEY_B);  // wakes the loop if it waits in poll: its next poll fails
  for (int i = 0; i < 500 && ThreadCount() >= threads; ++i) std::this_thread::sleep_for(10ms);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &allowed), 0);
  ASSERT_LT(ThreadCount(), threads) << "the capture's loop did not end";

  keyboard.Tap(KEY_C);
  EXPECT_THAT(desktop.ReadKeys(2), ElementsAreArray(std::vector<KeyEventSeen>{{KEY_C, 1}, {KEY_C, 0}}));
  capture.Stop();
}

TEST(EvdevKeyCaptureKernelTest, AKeyboardUnpluggedWhileRecordingLeavesTheOthersRecorded) {
  TestKeyboard first("First keyboard");
  TestKeyboard second("Second keyboard");
  ASSERT_TRUE(first.created() && second.created());
  EvdevKeyCapture capture;
  Captured captured;
  ASSERT_TRUE(capture.Start(captured.callback()));
  first.Tap(KEY_1);
  EXPECT_EQ(captured.WaitFor(2).size(), 2u);
  first.Unplug();
  second.Tap(KEY_2);
  EXPECT_THAT(captured.WaitFor(4), ElementsAreArray({Down(0x31), Up(0x31), Down(0x32), Up(0x32)}));
  capture.Stop();
}

TEST(EvdevKeyCaptureKernelTest, TheFactoryReadsTheKeyboardsOnWaylandWhereTheyMayBeRead) {
  TestKeyboard keyboard("Test keyboard");
  ASSERT_TRUE(keyboard.created());
  setenv("WAYLAND_DISPLAY", "wayland-velmora-test", 1);
  unsetenv("DISPLAY");

  const std::unique_ptr<KeyCapture> capture = CreateKeyCapture();
  ASSERT_NE(capture, nullptr);
  EXPECT_NE(dynamic_cast<EvdevKeyCapture*>(capture.get()), nullptr);
  EXPECT_TRUE(capture->systemWide());

  // A user outside the input group: the nodes are root's alone, and the
  // recorder falls back to the window (no capture from the factory).
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    constexpr uid_t kNobody = 65534;
    if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(2);
    _exit(CreateKeyCapture() == nullptr ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: a capture although no node may be read; 2: could not drop root";
  unsetenv("WAYLAND_DISPLAY");
}

}  // namespace
}  // namespace velmora
