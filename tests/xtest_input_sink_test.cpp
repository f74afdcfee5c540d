// Runs on an Xvfb server of its own (see tests/CMakeLists.txt). The test is a
// second client: it owns a focused window and reads what the sink's events
// become there.
#include "platform/linux/xtest_input_sink.h"
#include "platform/linux/x11_key_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bitset>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// The X headers last, whose macros (None, Bool) would break GoogleTest.
#include "tests/x_client.h"
// clang-format off
#include <X11/XF86keysym.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/record.h>
// clang-format on

namespace velmora {
namespace {

using Seen = testing::XInputSeen;

// The XTEST key events every client asks the server for, seen through the
// RECORD extension: unlike the events at a window, these include what the
// server then drops, such as the release of a key that is not down.
class FakeKeyRequests {
 public:
  FakeKeyRequests() : control_(XOpenDisplay(nullptr)), data_(XOpenDisplay(nullptr)) {
    int opcode = 0, event = 0, error = 0;
    if (!control_ || !data_ || !XQueryExtension(control_, "XTEST", &opcode, &event, &error)) return;
    XRecordRange* range = XRecordAllocRange();
    range->ext_requests.ext_major.first = range->ext_requests.ext_major.last =
        static_cast<unsigned char>(opcode);
    range->ext_requests.ext_minor.first = range->ext_requests.ext_minor.last = 2;  // X_XTestFakeInput
    XRecordClientSpec clients = XRecordAllClients;
    context_ = XRecordCreateContext(control_, 0, &clients, 1, &range, 1);
    XFree(range);
    XSync(control_, False);
    if (context_ != 0)
      XRecordEnableContextAsync(data_, context_, &FakeKeyRequests::Take, reinterpret_cast<XPointer>(this));
  }
  ~FakeKeyRequests() {
    if (context_ != 0) {
      // The data connection stays busy until it has read the end of the
      // recording; closed before that, it would wait for ever.
      XRecordDisableContext(control_, context_);
      XSync(control_, False);
      for (int i = 0; i < 500 && !ended_; ++i) {
        XRecordProcessReplies(data_);
        if (!ended_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      XRecordFreeContext(control_, context_);
    }
    if (data_) XCloseDisplay(data_);
    if (control_) XCloseDisplay(control_);
  }
  bool ok() const { return context_ != 0; }

  // Releases of `keycode` asked for so far.
  int Releases(unsigned int keycode) {
    XSync(control_, False);
    for (int i = 0; i < 20; ++i) {
      XRecordProcessReplies(data_);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return static_cast<int>(std::ranges::count(releases_, keycode));
  }

 private:
  static void Take(XPointer self, XRecordInterceptData* data) {
    if (data->category == XRecordEndOfData) reinterpret_cast<FakeKeyRequests*>(self)->ended_ = true;
    if (data->category == XRecordFromClient && data->data_len * 4 >= 8 && data->data[4] == KeyRelease) {
      reinterpret_cast<FakeKeyRequests*>(self)->releases_.push_back(data->data[5]);
    }
    XRecordFreeData(data);
  }

  Display* control_;
  Display* data_;
  XRecordContext context_ = 0;
  bool ended_ = false;
  std::vector<unsigned int> releases_;
};

class XTestInputSinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(user_.ok()) << "no X display; run through ctest (with-xvfb)";
    user_.OpenFocusWindow();
    display_ = user_.display();
    sink_ = XTestInputSink::Open();
    ASSERT_NE(sink_, nullptr);
  }

  void TearDown() override { sink_.reset(); }

  unsigned int Key(unsigned long keysym) const { return XKeysymToKeycode(display_, keysym); }

  // The first keysym of keycode in the server's keymap as it is now.
  unsigned long ServerKeysym(unsigned int keycode) const {
    XkbDescPtr keyboard = XkbGetMap(display_, XkbAllClientInfoMask, XkbUseCoreKbd);
    if (keyboard == nullptr) return NoSymbol;
    const unsigned long keysym =
        XkbKeyNumSyms(keyboard, keycode) > 0 ? XkbKeySymEntry(keyboard, keycode, 0, 0) : NoSymbol;
    XkbFreeKeyboard(keyboard, 0, True);
    return keysym;
  }
  // The levels of keycode's first group in the server's keymap.
  int ServerLevels(unsigned int keycode) const {
    XkbDescPtr keyboard = XkbGetMap(display_, XkbAllClientInfoMask, XkbUseCoreKbd);
    if (keyboard == nullptr) return 0;
    const int levels = XkbKeyGroupWidth(keyboard, keycode, 0);
    XkbFreeKeyboard(keyboard, 0, True);
    return levels;
  }

  // The next key or button event at the window, waiting up to `timeoutMs`.
  std::optional<Seen> Next(int timeoutMs = 5000) {
    std::optional<Seen> seen = user_.NextInput(std::chrono::milliseconds(timeoutMs));
    if (seen && (seen->type == KeyPress || seen->type == KeyRelease)) lastState_ = seen->state;
    return seen;
  }

  std::vector<Seen> NextN(std::size_t n) {
    std::vector<Seen> seen;
    while (seen.size() < n) {
      std::optional<Seen> event = Next();
      if (!event) break;
      seen.push_back(*event);
    }
    return seen;
  }

  // Whether the keyboard `deviceSpec` autorepeats.
  std::optional<bool> Repeats(unsigned int deviceSpec) {
    XkbDescPtr keyboard = XkbAllocKeyboard();
    keyboard->device_spec = static_cast<unsigned short>(deviceSpec);
    std::optional<bool> repeats;
    if (XkbGetControls(display_, XkbControlsEnabledMask, keyboard) == Success) {
      repeats = (keyboard->ctrls->enabled_ctrls & XkbRepeatKeysMask) != 0;
    }
    XkbFreeKeyboard(keyboard, 0, True);
    return repeats;
  }

  // Whether the server's XTEST keyboard autorepeats; nullopt when it cannot
  // be found.
  std::optional<bool> XTestKeyboardRepeats() {
    int major = 2;
    int minor = 0;
    if (XIQueryVersion(display_, &major, &minor) != Success) return std::nullopt;
    int count = 0;
    XIDeviceInfo* devices = XIQueryDevice(display_, XIAllDevices, &count);
    std::optional<bool> repeats;
    for (int i = 0; i < count && !repeats; ++i) {
      if (devices[i].use == XISlaveKeyboard &&
          std::string(devices[i].name).find("XTEST") != std::string::npos) {
        repeats = Repeats(static_cast<unsigned int>(devices[i].deviceid));
      }
    }
    XIFreeDeviceInfo(devices);
    return repeats;
  }

  testing::XClient user_;
  Display* display_ = nullptr;
  unsigned int lastState_ = 0;
  std::unique_ptr<XTestInputSink> sink_;
};

TEST_F(XTestInputSinkTest, CtrlCArrivesAsControlAndC) {
  // What the executor sends for Ctrl+C: Ctrl with scan 0, C with its own.
  sink_->KeyEvent(0x11, 0, 0);
  sink_->KeyEvent(0x43, 0x2E, 0);
  ASSERT_EQ(Next(), (Seen{KeyPress, Key(XK_Control_L)}));
  ASSERT_EQ(Next(), (Seen{KeyPress, Key(XK_c)}));
  EXPECT_TRUE(lastState_ & ControlMask) << "C must arrive with Ctrl held";
  sink_->KeyEvent(0x43, 0x2E, kKeyEventKeyUp);
  sink_->KeyEvent(0x11, 0, kKeyEventKeyUp);
  EXPECT_EQ(NextN(2), (std::vector<Seen>{{KeyRelease, Key(XK_c)}, {KeyRelease, Key(XK_Control_L)}}));
}

TEST_F(XTestInputSinkTest, MacroSequenceArrivesInOrderWithLeftAndRightShiftApart) {
  ASSERT_NE(Key(XK_Shift_L), Key(XK_Shift_R));
  struct Step {
    uint8_t vk;
    uint32_t flags;
    unsigned long keysym;
  };
  // A recorded macro: Shift+A with the left Shift, Shift+1 with the right one
  // (sent extended, as the executor sends 0xA1), Home (extended), a
  // semicolon, F4, volume mute, and a code that names no key. (Keys the
  // keymap lacks and the keypad digits have tests of their own.)
  const std::vector<Step> steps = {
      {0xA0, 0, XK_Shift_L},
      {0x41, 0, XK_a},
      {0x41, kKeyEventKeyUp, XK_a},
      {0xA0, kKeyEventKeyUp, XK_Shift_L},
      {0xA1, kKeyEventExtended, XK_Shift_R},
      {0x31, 0, XK_1},
      {0x31, kKeyEventKeyUp, XK_1},
      {0xA1, kKeyEventExtended | kKeyEventKeyUp, XK_Shift_R},
      {0x00, 0, NoSymbol},  // no key at all
      {0x24, kKeyEventExtended, XK_Home},
      {0x24, kKeyEventExtended | kKeyEventKeyUp, XK_Home},
      {0xBA, 0, XK_semicolon},
      {0xBA, kKeyEventKeyUp, XK_semicolon},
      {0x73, 0, XK_F4},
      {0x73, kKeyEventKeyUp, XK_F4},
      {0xAD, 0, XF86XK_AudioMute},
  };
  std::vector<Seen> expected;
  for (const Step& step : steps) {
    sink_->KeyEvent(step.vk, 0, step.flags);
    if (step.keysym == NoSymbol) continue;
    ASSERT_NE(Key(step.keysym), 0u) << "keysym " << step.keysym << " missing from the test server's keymap";
    expected.push_back({(step.flags & kKeyEventKeyUp) ? KeyRelease : KeyPress, Key(step.keysym)});
  }
  EXPECT_EQ(NextN(expected.size()), expected);
  EXPECT_EQ(Next(300), std::nullopt) << "an event more than the macro sent";
}

TEST_F(XTestInputSinkTest, MouseButtonsArriveAsButtonEvents) {
  sink_->MouseButton(MouseButtonEvent::kLeftDown);
  sink_->MouseButton(MouseButtonEvent::kLeftUp);
  sink_->MouseButton(MouseButtonEvent::kRightDown);
  sink_->MouseButton(MouseButtonEvent::kRightUp);
  sink_->MouseButton(MouseButtonEvent::kMiddleDown);
  sink_->MouseButton(MouseButtonEvent::kMiddleUp);
  sink_->MouseButton(static_cast<MouseButtonEvent>(0x80));  // not a button event: nothing
  const std::vector<Seen> expected = {{ButtonPress, 1},   {ButtonRelease, 1}, {ButtonPress, 3},
                                      {ButtonRelease, 3}, {ButtonPress, 2},   {ButtonRelease, 2}};
  EXPECT_EQ(NextN(expected.size()), expected);
  EXPECT_EQ(Next(300), std::nullopt);
}

// A keymap change (a layout switch, xmodmap) moves keysyms to other keys; the
// sink must look keys up in the keymap in force, not the one it first saw.
TEST_F(XTestInputSinkTest, FollowsAKeymapChange) {
  ASSERT_EQ(Key(XK_F13), 0u) << "the test needs a keysym Xvfb's keymap lacks";
  int minKeycode = 0;
  int maxKeycode = 0;
  XDisplayKeycodes(display_, &minKeycode, &maxKeycode);
  int perKeycode = 0;
  KeySym* map = XGetKeyboardMapping(display_, static_cast<KeyCode>(minKeycode), maxKeycode - minKeycode + 1,
                                    &perKeycode);
  unsigned int spare = 0;
  for (int keycode = maxKeycode; keycode >= minKeycode && spare == 0; --keycode) {
    const KeySym* syms = map + (keycode - minKeycode) * perKeycode;
    if (std::all_of(syms, syms + perKeycode, [](KeySym sym) { return sym == NoSymbol; })) spare = keycode;
  }
  XFree(map);
  ASSERT_NE(spare, 0u);

  sink_->KeyEvent(0x7C, 0, 0);  // F13 before the change: no key, nothing sent
  sink_->KeyEvent(0x7C, 0, kKeyEventKeyUp);
  KeySym f13 = XK_F13;
  XChangeKeyboardMapping(display_, static_cast<int>(spare), 1, &f13, 1);
  XSync(display_, False);
  // The server writes the MappingNotify to each client in turn: let it reach
  // the sink's connection before the sink looks the key up.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  sink_->KeyEvent(0x7C, 0, 0);
  sink_->KeyEvent(0x7C, 0, kKeyEventKeyUp);
  EXPECT_EQ(NextN(2), (std::vector<Seen>{{KeyPress, spare}, {KeyRelease, spare}}));
  KeySym none = NoSymbol;
  XChangeKeyboardMapping(display_, static_cast<int>(spare), 1, &none, 1);
  XSync(display_, False);
}

// Mute is sent as a key-down alone, and a stopped macro leaves its keys down:
// the X server would repeat such a key from the XTEST keyboard for as long
// as it is down, where Windows never repeats an injected key.
TEST_F(XTestInputSinkTest, AHeldKeyIsNotRepeated) {
  // A short repeat delay, so that a repeat would show within the test.
  XkbSetAutoRepeatRate(display_, XkbUseCoreKbd, 50, 20);
  XSync(display_, False);
  EXPECT_EQ(XTestKeyboardRepeats(), false);
  // A held for several repeat intervals, then B: only the two presses.
  sink_->KeyEvent(0x41, 0, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  sink_->KeyEvent(0x42, 0, 0);
  EXPECT_EQ(NextN(2), (std::vector<Seen>{{KeyPress, Key(XK_a)}, {KeyPress, Key(XK_b)}}));
  sink_->KeyEvent(0x42, 0, kKeyEventKeyUp);
  sink_->KeyEvent(0x41, 0, kKeyEventKeyUp);
  EXPECT_EQ(NextN(2), (std::vector<Seen>{{KeyRelease, Key(XK_b)}, {KeyRelease, Key(XK_a)}}));
}

// A settings daemon applying the user's repeat setting turns repeat on for
// every keyboard, the XTEST one included; the sink turns it off again before
// it sends. The server repeats from the master keyboard's copy of the
// controls of the keyboard used last, taken when another keyboard is used:
// after this test, a key held from the XTEST keyboard would repeat until then,
// so AHeldKeyIsNotRepeated needs a server of its own (as ctest runs it).
TEST_F(XTestInputSinkTest, RepeatTurnedBackOnIsTurnedOffAgain) {
  const std::optional<bool> coreRepeated = Repeats(XkbUseCoreKbd);
  ASSERT_TRUE(coreRepeated);
  XkbChangeEnabledControls(display_, XkbUseCoreKbd, XkbRepeatKeysMask, XkbRepeatKeysMask);
  XSync(display_, False);
  ASSERT_EQ(XTestKeyboardRepeats(), true);
  // The server writes the notification to each client in turn: let it reach
  // the sink's connection before the sink sends.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  sink_->KeyEvent(0x41, 0, 0);
  sink_->KeyEvent(0x41, 0, kKeyEventKeyUp);
  ASSERT_EQ(NextN(2).size(), 2u);
  EXPECT_EQ(XTestKeyboardRepeats(), false);
  // Leave the core keyboard as it was.
  XkbChangeEnabledControls(display_, XkbUseCoreKbd, XkbRepeatKeysMask, *coreRepeated ? XkbRepeatKeysMask : 0);
  XSync(display_, False);
}

// Two key-downs in a row (mute pressed twice, or a key held by a stopped
// macro pressed again) are two presses, not a press and its repeat.
TEST_F(XTestInputSinkTest, PressingAHeldKeyAgainIsANewPress) {
  sink_->KeyEvent(0xAD, 0, 0);
  sink_->KeyEvent(0xAD, 0, 0);
  sink_->KeyEvent(0xAD, 0, kKeyEventKeyUp);
  const unsigned int mute = Key(XF86XK_AudioMute);
  EXPECT_EQ(NextN(4),
            (std::vector<Seen>{{KeyPress, mute}, {KeyRelease, mute}, {KeyPress, mute}, {KeyRelease, mute}}));
}

// The close sequence's Alt releases: on X they cannot lift a key of the
// user's keyboard (each keyboard has its own keys), so a release of a key the
// sink does not hold is not sent; one it holds still goes up.
TEST_F(XTestInputSinkTest, AReleaseOfAKeyTheSinkDoesNotHoldIsNotSent) {
  FakeKeyRequests requests;
  ASSERT_TRUE(requests.ok()) << "no RECORD extension";
  for (int i = 0; i < 6; ++i) sink_->KeyEvent(0x12, 0, kKeyEventKeyUp);
  EXPECT_EQ(requests.Releases(Key(XK_Alt_L)), 0);
  sink_->KeyEvent(0x12, 0, 0);
  for (int i = 0; i < 6; ++i) sink_->KeyEvent(0x12, 0, kKeyEventKeyUp);
  const unsigned int alt = Key(XK_Alt_L);
  EXPECT_EQ(NextN(2), (std::vector<Seen>{{KeyPress, alt}, {KeyRelease, alt}}));
  EXPECT_EQ(requests.Releases(alt), 1);
}

// Keys a US keymap may lack (F13..F24, the IME keys, the old Select,
// Execute, Print and Help keys, the browser and media keys) still reach the
// focus: while down, the key's keycode has the key's keysym in the server's
// keymap (bound to a spare keycode where the keymap had none), and after the
// release the keymap is as it was.
TEST_F(XTestInputSinkTest, KeysTheKeymapLacksArriveAsTheirKeysyms) {
  const uint8_t keys[] = {0x7C, 0x87, 0x15, 0x19, 0x1C, 0x1D, 0x1F, 0x0C, 0x29, 0x2A, 0x2B, 0x2F,
                          0x6C, 0x5F, 0xA6, 0xA7, 0xAB, 0xAC, 0xB0, 0xB3, 0xB5, 0xB6, 0xB7};
  std::bitset<256> hadKey;
  for (const uint8_t vk : keys) hadKey[vk] = Key(KeysymForVirtualKey(vk, false)) != 0;
  ASSERT_GT(std::size(keys) - hadKey.count(), 5u) << "the test server's keymap has nearly all of them";
  for (const uint8_t vk : keys) {
    const unsigned long keysym = KeysymForVirtualKey(vk, false);
    sink_->KeyEvent(vk, 0, 0);
    const std::optional<Seen> press = Next();
    ASSERT_TRUE(press && press->type == KeyPress) << "vk " << int{vk};
    EXPECT_EQ(ServerKeysym(press->code), keysym) << "vk " << int{vk};
    sink_->KeyEvent(vk, 0, kKeyEventKeyUp);
    EXPECT_EQ(Next(), (Seen{KeyRelease, press->code})) << "vk " << int{vk};
  }
  // Every binding was undone: the keymap is as it was.
  XSync(display_, False);
  for (const uint8_t vk : keys) {
    const unsigned long keysym = KeysymForVirtualKey(vk, false);
    EXPECT_EQ(Key(keysym) != 0, hadKey[vk]) << "vk " << int{vk};
  }
}

// A recorded numeric-pad digit types the digit whatever the Num Lock state:
// the keypad keycode would give an arrow or Home with Num Lock off, so the
// digit goes out on a keycode whose only symbol it is.
TEST_F(XTestInputSinkTest, NumericPadDigitsAreDigitsWithNumLockOff) {
  const unsigned int numLock = XkbKeysymToModifiers(display_, XK_Num_Lock);
  XkbLockModifiers(display_, XkbUseCoreKbd, numLock, 0);
  XSync(display_, False);
  const std::pair<uint8_t, unsigned long> keys[] = {
      {0x60, XK_KP_0}, {0x64, XK_KP_4}, {0x65, XK_KP_5}, {0x69, XK_KP_9}, {0x6E, XK_KP_Decimal}};
  for (const auto& [vk, keysym] : keys) {
    sink_->KeyEvent(vk, 0, 0);
    const std::optional<Seen> press = Next();
    ASSERT_TRUE(press && press->type == KeyPress) << "vk " << int{vk};
    EXPECT_EQ(press->state & numLock, 0u);
    EXPECT_EQ(ServerKeysym(press->code), keysym) << "vk " << int{vk};
    EXPECT_EQ(ServerLevels(press->code), 1) << "vk " << int{vk};
    sink_->KeyEvent(vk, 0, kKeyEventKeyUp);
    EXPECT_EQ(Next(), (Seen{KeyRelease, press->code})) << "vk " << int{vk};
  }
}

TEST_F(XTestInputSinkTest, ClosingReleasesHeldKeysAndGivesRepeatBack) {
  EXPECT_EQ(XTestKeyboardRepeats(), false);
  sink_->KeyEvent(0xA2, 0, 0);
  sink_->KeyEvent(0x43, 0, 0);
  sink_->KeyEvent(0x43, 0, kKeyEventKeyUp);
  ASSERT_EQ(NextN(3).size(), 3u);
  sink_.reset();
  EXPECT_EQ(Next(), (Seen{KeyRelease, Key(XK_Control_L)}));
  EXPECT_EQ(Next(300), std::nullopt);
  EXPECT_EQ(XTestKeyboardRepeats(), true);
}

// The executor and the user-interface thread (the Alt releases of the close
// sequence) may send at the same time; every event must still go out whole.
TEST_F(XTestInputSinkTest, EventsFromTwoThreadsAllArrive) {
  constexpr int kPresses = 100;
  auto type = [this](uint8_t vk) {
    for (int i = 0; i < kPresses; ++i) {
      sink_->KeyEvent(vk, 0, 0);
      sink_->KeyEvent(vk, 0, kKeyEventKeyUp);
    }
  };
  std::thread a(type, 0x41);
  std::thread b(type, 0x42);
  a.join();
  b.join();
  const std::vector<Seen> seen = NextN(4 * kPresses);
  ASSERT_EQ(seen.size(), 4u * kPresses);
  int perKey[2][2] = {};
  for (const Seen& s : seen) {
    ASSERT_TRUE(s.code == Key(XK_a) || s.code == Key(XK_b));
    ++perKey[s.code == Key(XK_b)][s.type == KeyRelease];
  }
  EXPECT_EQ(perKey[0][0], kPresses);
  EXPECT_EQ(perKey[0][1], kPresses);
  EXPECT_EQ(perKey[1][0], kPresses);
  EXPECT_EQ(perKey[1][1], kPresses);
}

TEST(XTestInputSinkOpenTest, NoDisplayGivesNoSink) {
  EXPECT_EQ(XTestInputSink::Open(":65000"), nullptr);
}

}  // namespace
}  // namespace velmora
