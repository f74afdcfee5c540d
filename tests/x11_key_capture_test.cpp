// Runs on an Xvfb server of its own (see tests/CMakeLists.txt). The test is another
// client: it types with XTEST and owns a focused window that must not see
// the keys while the capture holds the keyboard.
#include "platform/linux/x11_key_capture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "macros/macro_recorder.h"
#include "tests/fake_macro_controls.h"
#include "tests/test_support.h"
#include "tests/x_client.h"

namespace velmora {

std::ostream& operator<<(std::ostream& out, const CapturedKey& key) {
  return out << (key.pressed ? "down " : "up ") << int{key.virtualKey};
}

namespace {

using namespace std::chrono_literals;

constexpr uint8_t kVkA = 65;
constexpr uint8_t kVkB = 66;
constexpr uint8_t kVkC = 67;
constexpr uint8_t kVkDigit1 = 0x31;
constexpr uint8_t kVkDigit8 = 0x38;
constexpr uint8_t kVkLShift = 160;
constexpr uint8_t kVkRControl = 163;

class X11KeyCaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(user_.ok()) << "no X display; run through ctest (with-xvfb)";
    user_.OpenFocusWindow();
    display_ = user_.display();
  }
  void TearDown() override { capture_.Stop(); }

  bool StartCapture() {
    return capture_.Start([this](const CapturedKey& key) {
      std::lock_guard lock(mutex_);
      keys_.push_back(key);
    });
  }
  void Key(KeySym keysym, bool press) { user_.Key(keysym, press); }
  // The captured keys once `count` have come, or after two seconds.
  std::vector<CapturedKey> WaitForKeys(std::size_t count) {
    return WaitForKeysUntil([count](const std::vector<CapturedKey>& keys) { return keys.size() >= count; });
  }
  template <typename Done>
  std::vector<CapturedKey> WaitForKeysUntil(Done done) {
    for (auto deadline = std::chrono::steady_clock::now() + 2s;
         std::chrono::steady_clock::now() < deadline;) {
      {
        std::lock_guard lock(mutex_);
        if (done(keys_)) break;
      }
      std::this_thread::sleep_for(5ms);
    }
    std::lock_guard lock(mutex_);
    return keys_;
  }
  int WindowKeyPresses(std::chrono::milliseconds wait) { return user_.KeyPressesWithin(wait); }

  testing::XClient user_;
  Display* display_ = nullptr;
  X11KeyCapture capture_;
  std::mutex mutex_;
  std::vector<CapturedKey> keys_;
};

TEST_F(X11KeyCaptureTest, ShiftAArrivesAsLeftShiftAndA) {
  ASSERT_TRUE(StartCapture());
  EXPECT_TRUE(capture_.running());
  Key(XK_Shift_L, true);
  Key(XK_a, true);
  Key(XK_a, false);
  Key(XK_Shift_L, false);
  Key(XK_Control_R, true);
  Key(XK_Control_R, false);
  EXPECT_EQ(WaitForKeys(6), (std::vector<CapturedKey>{{kVkLShift, true},
                                                      {kVkA, true},
                                                      {kVkA, false},
                                                      {kVkLShift, false},
                                                      {kVkRControl, true},
                                                      {kVkRControl, false}}));
}

// Given no layout (the US places; x11_layout_test gives it the server's),
// a key records as the key it is, whatever its symbols at other levels: a
// Cyrillic letter, AltGr (ISO_Level3_Shift), a keypad digit with Num Lock
// off (KP_Begin) all give the virtual key of their position.
TEST_F(X11KeyCaptureTest, KeysRecordAsTheirPositionWhateverTheLayout) {
  const struct {
    KeyCode keycode;
    std::vector<KeySym> symbols;
    uint8_t virtualKey;
  } cases[] = {
      {38, {XK_Cyrillic_ef, XK_Cyrillic_EF}, kVkA},                      // a
      {24, {XK_Cyrillic_shorti, XK_Cyrillic_SHORTI, XK_q, XK_Q}, 0x51},  // q, Latin in a second group
      {108, {XK_ISO_Level3_Shift}, 0xA5},                                // right Alt as AltGr
      {84, {XK_KP_Begin, XK_KP_5}, 0x65},                                // keypad 5
      {51, {XK_numbersign, XK_apostrophe}, 0xDC},                        // backslash key, UK symbols
  };
  for (const auto& c : cases) {
    std::vector<KeySym> symbols = c.symbols;
    XChangeKeyboardMapping(display_, c.keycode, static_cast<int>(symbols.size()), symbols.data(), 1);
  }
  XSync(display_, False);
  ASSERT_TRUE(StartCapture());
  for (const auto& c : cases) {
    XTestFakeKeyEvent(display_, c.keycode, True, CurrentTime);
    XTestFakeKeyEvent(display_, c.keycode, False, CurrentTime);
  }
  XSync(display_, False);
  std::vector<CapturedKey> expected;
  for (const auto& c : cases) {
    expected.push_back({c.virtualKey, true});
    expected.push_back({c.virtualKey, false});
  }
  EXPECT_EQ(WaitForKeys(expected.size()), expected);
}

TEST_F(X11KeyCaptureTest, AHeldKeyRepeatsItsPressAndTheRecorderKeepsOne) {
  XKeyboardControl control{};
  control.auto_repeat_mode = AutoRepeatModeOn;
  XChangeKeyboardControl(display_, KBAutoRepeatMode, &control);
  ASSERT_TRUE(StartCapture());
  Key(XK_a, true);
  std::this_thread::sleep_for(1200ms);  // past the server's repeat delay
  Key(XK_a, false);
  const std::vector<CapturedKey> keys = WaitForKeysUntil(
      [](const std::vector<CapturedKey>& seen) { return !seen.empty() && !seen.back().pressed; });
  ASSERT_GE(keys.size(), 4u);
  for (std::size_t i = 0; i + 1 < keys.size(); ++i) EXPECT_EQ(keys[i], (CapturedKey{kVkA, true})) << i;
  EXPECT_EQ(keys.back(), (CapturedKey{kVkA, false}));

  testing::TempDir dir;
  MacroModel shared;
  MacroStore store(dir / "Macro.dat", dir / "defMacro.dat", shared, testing::TestFiles());
  testing::FakeMacroControls controls;
  MacroEditor editor(shared, store, controls);
  MacroRecorder recorder(shared, editor, {});
  controls.nameText = "held";
  editor.AddMacro();
  recorder.ToggleRecording();
  for (const CapturedKey& key : keys)
    recorder.PreTranslateKey(key.virtualKey, key.pressed ? KeyDirection::kPress : KeyDirection::kRelease);
  recorder.ToggleRecording();
  EXPECT_EQ(shared.Snapshot().records[0].eventCount, 2);
}

TEST_F(X11KeyCaptureTest, KeysReachOtherWindowsOnlyWhenTheCaptureStops) {
  Key(XK_b, true);
  Key(XK_b, false);
  ASSERT_EQ(WindowKeyPresses(100ms), 1) << "the test window must have the focus";

  ASSERT_TRUE(StartCapture());
  Key(XK_b, true);
  Key(XK_b, false);
  EXPECT_EQ(WaitForKeys(2).size(), 2u);
  EXPECT_EQ(WindowKeyPresses(200ms), 0);

  capture_.Stop();
  EXPECT_FALSE(capture_.running());
  Key(XK_b, true);
  Key(XK_b, false);
  EXPECT_EQ(WindowKeyPresses(100ms), 1);
  EXPECT_EQ(WaitForKeys(3).size(), 2u);  // nothing more after the stop
}

TEST_F(X11KeyCaptureTest, DestroyingTheCaptureReleasesTheGrab) {
  {
    X11KeyCapture other;
    ASSERT_TRUE(other.Start([](const CapturedKey&) {}));
    EXPECT_FALSE(StartCapture()) << "a second grab while the first holds the keyboard";
  }
  ASSERT_TRUE(StartCapture());
  capture_.Stop();
  Key(XK_b, true);
  Key(XK_b, false);
  EXPECT_EQ(WindowKeyPresses(100ms), 1);
}

// The recorder fed live by the capture, as the window feeds it: every key
// the capture takes goes to the capture step, and the record button starts
// and stops the capture.
class X11RecordingTest : public X11KeyCaptureTest {
 protected:
  X11RecordingTest()
      : store_(dir_ / "Macro.dat", dir_ / "defMacro.dat", shared_, testing::TestFiles()),
        editor_(shared_, store_, controls_),
        recorder_(shared_, editor_,
                  {[this] { started_ = StartFeedingRecorder(); }, [this] { capture_.Stop(); }, {}}) {
    controls_.nameText = "typed";
    editor_.AddMacro();
  }
  void SetUp() override {
    X11KeyCaptureTest::SetUp();
    if (HasFatalFailure()) return;
    // The server's repeat would add presses of the held keys on a slow run.
    XKeyboardControl control{};
    control.auto_repeat_mode = AutoRepeatModeOff;
    XChangeKeyboardControl(display_, KBAutoRepeatMode, &control);
    XSync(display_, False);
  }

  bool StartFeedingRecorder() {
    return capture_.Start([this](const CapturedKey& key) {
      std::lock_guard lock(mutex_);
      keys_.push_back(key);
      recorder_.PreTranslateKey(key.virtualKey, key.pressed ? KeyDirection::kPress : KeyDirection::kRelease);
    });
  }
  void Tap(KeySym keysym) { user_.Tap(keysym); }
  MacroRecord Record() const { return shared_.Snapshot().records[0]; }

  testing::TempDir dir_;
  MacroModel shared_;
  MacroStore store_;
  testing::FakeMacroControls controls_;
  MacroEditor editor_;
  bool started_ = false;
  MacroRecorder recorder_;
};

TEST_F(X11RecordingTest, AKeyHeldBeforeRecordingRecordsNothingOnRelease) {
  Key(XK_a, true);
  recorder_.ToggleRecording();
  ASSERT_TRUE(started_);
  Key(XK_a, false);
  Tap(XK_b);
  // All three reached the recorder (the wait takes its lock) before the stop.
  ASSERT_EQ(WaitForKeys(3).size(), 3u);
  recorder_.ToggleRecording();
  EXPECT_FALSE(capture_.running());
  ASSERT_EQ(Record().eventCount, 2);
  EXPECT_EQ(Record().events[0], (MacroEvent{kVkB, 1}));
  EXPECT_EQ(Record().events[1], (MacroEvent{kVkB, 2}));
}

TEST_F(X11RecordingTest, The109thPressIsIgnoredWhileReleasesStillCount) {
  recorder_.ToggleRecording();
  ASSERT_TRUE(started_);
  for (int i = 0; i < 50; ++i) {  // 100 presses
    Tap(XK_a);
    Tap(XK_b);
  }
  for (KeySym digit = XK_1; digit <= XK_8; ++digit) Key(digit, true);  // presses 101..108
  Tap(XK_c);  // the 109th press, and the release of a key never recorded
  for (KeySym digit = XK_1; digit <= XK_8; ++digit) Key(digit, false);
  ASSERT_EQ(WaitForKeys(218).size(), 218u);
  EXPECT_EQ(editor_.pressLines(), 108);
  EXPECT_EQ(editor_.releaseLines(), 108);
  recorder_.ToggleRecording();
  ASSERT_EQ(Record().eventCount, 216);
  EXPECT_EQ(Record().events[207], (MacroEvent{kVkDigit8, 1}));
  EXPECT_EQ(Record().events[208], (MacroEvent{kVkDigit1, 2}));
  EXPECT_EQ(Record().events[215], (MacroEvent{kVkDigit8, 2}));
  for (int i = 0; i < 216; ++i) EXPECT_NE(Record().events[static_cast<std::size_t>(i)].key, kVkC) << i;
}

TEST(X11KeyCaptureNoDisplay, StartFailsWithoutAServer) {
  X11KeyCapture capture(":99999");
  EXPECT_FALSE(capture.Start([](const CapturedKey&) {}));
  EXPECT_FALSE(capture.running());
}

}  // namespace
}  // namespace velmora
