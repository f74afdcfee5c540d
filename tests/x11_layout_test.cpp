// Keys by the layout in use on an X server: Xvfb's keymap is changed with
// xmodmap (Xvfb keeps its US keymap whatever setxkbmap says) to the letters
// and digits of a French, German and Russian keyboard while the driver's
// layout follows the server; then the shortcut functions and a macro go out
// through the XTEST sink and the test reads back the keysyms that arrive at
// its focused window, and keys typed while recording are read back as the
// virtual keys Windows would record. Runs on an Xvfb server of its own per
// case (see tests/CMakeLists.txt).
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/active_layout.h"
#include "platform/linux/x11_key_capture.h"
#include "platform/linux/x11_layout_source.h"
#include "platform/linux/xtest_input_sink.h"

// The X headers last, whose macros (None, Bool) would break GoogleTest.
#include "tests/x_client.h"
// clang-format off
#include <X11/XKBlib.h>
#include <X11/keysym.h>
// clang-format on

namespace velmora {
namespace {

using namespace std::chrono_literals;

constexpr uint8_t kVkControl = 0x11, kVkA = 0x41, kVkC = 0x43, kVkM = 0x4D, kVkQ = 0x51, kVkW = 0x57,
                  kVkZ = 0x5A, kVk1 = 0x31, kVkOem1 = 0xBA;

struct LayoutCase {
  const char* name;
  // xmodmap expressions turning Xvfb's US keymap into the layout's letters
  // and digits (the keys the cases use).
  std::vector<std::string> xmodmap;
  // What arrives for A (Select all) and Z (Undo) with Ctrl held.
  KeySym selectAll, undo;
  // What the macro A Z Q W M 1 types.
  std::vector<KeySym> macro;
  // Recording: the keycode the user types, and the virtual key stored.
  std::vector<std::pair<unsigned, uint8_t>> recorded;
};

// Test names and failure messages show the layout's name alone.
void PrintTo(const LayoutCase& c, std::ostream* out) {
  *out << c.name;
}

std::vector<std::string> RussianLetters() {
  // ЙЦУКЕН on the 26 Latin letter keys: no Latin letter is left.
  const std::pair<unsigned, const char*> keys[] = {
      {24, "Cyrillic_shorti"}, {25, "Cyrillic_tse"},     {26, "Cyrillic_u"},   {27, "Cyrillic_ka"},
      {28, "Cyrillic_ie"},     {29, "Cyrillic_en"},      {30, "Cyrillic_ghe"}, {31, "Cyrillic_sha"},
      {32, "Cyrillic_shcha"},  {33, "Cyrillic_ze"},      {38, "Cyrillic_ef"},  {39, "Cyrillic_yeru"},
      {40, "Cyrillic_ve"},     {41, "Cyrillic_a"},       {42, "Cyrillic_pe"},  {43, "Cyrillic_er"},
      {44, "Cyrillic_o"},      {45, "Cyrillic_el"},      {46, "Cyrillic_de"},  {52, "Cyrillic_ya"},
      {53, "Cyrillic_che"},    {54, "Cyrillic_es"},      {55, "Cyrillic_em"},  {56, "Cyrillic_i"},
      {57, "Cyrillic_te"},     {58, "Cyrillic_softsign"}};
  std::vector<std::string> expressions;
  for (const auto& [keycode, symbol] : keys)
    expressions.push_back("keycode " + std::to_string(keycode) + " = " + symbol);
  return expressions;
}

const LayoutCase kCases[] = {
    {"us",
     {},
     XK_a,
     XK_z,
     {XK_a, XK_z, XK_q, XK_w, XK_m, XK_1},
     {{38, kVkA}, {24, kVkQ}, {10, kVk1}, {58, kVkM}}},
    {"fr",
     {"keycode 24 = a A", "keycode 38 = q Q", "keycode 25 = z Z", "keycode 52 = w W", "keycode 47 = m M",
      "keycode 58 = comma question", "keycode 10 = ampersand 1", "keycode 11 = eacute 2"},
     XK_a,
     XK_z,
     {XK_a, XK_z, XK_q, XK_w, XK_m, XK_ampersand},
     // "m" where US has ";", and the key US has "m" on takes ";"'s code.
     {{24, kVkA}, {38, kVkQ}, {10, kVk1}, {47, kVkM}, {58, kVkOem1}}},
    {"de",
     {"keycode 29 = z Z", "keycode 52 = y Y"},
     XK_a,
     XK_z,
     {XK_a, XK_z, XK_q, XK_w, XK_m, XK_1},
     {{29, kVkZ}, {52, 0x59}, {38, kVkA}}},
    {"ru",
     RussianLetters(),
     XK_Cyrillic_ef,
     XK_Cyrillic_ya,
     {XK_Cyrillic_ef, XK_Cyrillic_ya, XK_Cyrillic_shorti, XK_Cyrillic_tse, XK_Cyrillic_softsign, XK_1},
     {{38, kVkA}, {52, kVkZ}, {10, kVk1}}},
};

class X11LayoutTest : public ::testing::TestWithParam<LayoutCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(user_.ok()) << "no X display; run through ctest (with-xvfb)";
    if (std::system("command -v xmodmap >/dev/null") != 0)
      GTEST_SKIP() << "xmodmap (x11-xserver-utils) missing";
    user_.OpenFocusWindow();
    display_ = user_.display();
    XDisplayKeycodes(display_, &minKeycode_, &maxKeycode_);
    saved_ = XGetKeyboardMapping(display_, static_cast<KeyCode>(minKeycode_), maxKeycode_ - minKeycode_ + 1,
                                 &perKeycode_);
    // The driver is running when the user switches the layout.
    std::vector<std::unique_ptr<LayoutSource>> sources;
    sources.push_back(std::make_unique<X11LayoutSource>());
    layout_->Follow(std::move(sources));
    ASSERT_EQ(layout_->EvdevKey(kVkA, false), KEY_A) << "Xvfb starts with a US keymap";
  }

  void TearDown() override {
    capture_.reset();
    sink_.reset();
    if (saved_ != nullptr) {
      XChangeKeyboardMapping(display_, minKeycode_, perKeycode_, saved_, maxKeycode_ - minKeycode_ + 1);
      XSync(display_, False);
      XFree(saved_);
    }
  }

  void SwitchLayout(const std::vector<std::string>& expressions) {
    if (expressions.empty()) return;
    std::string command = "xmodmap";
    for (const std::string& expression : expressions) command += " -e '" + expression + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    // The layout follows the server's notifications on a thread of its own;
    // a layout without Latin letters leaves every key at its US place, so
    // there is nothing to wait for but the notifications themselves.
    for (auto deadline = std::chrono::steady_clock::now() + 5s;
         layout_->keys() == LayoutKeyMap() && std::chrono::steady_clock::now() < deadline;) {
      std::this_thread::sleep_for(10ms);
    }
    std::this_thread::sleep_for(200ms);
  }

  // The keysyms of the next `n` key presses at the window.
  std::vector<KeySym> Presses(std::size_t n, unsigned* state = nullptr) {
    std::vector<KeySym> keysyms;
    while (keysyms.size() < n) {
      const std::optional<testing::XInputSeen> seen = user_.NextInput(3s);
      if (!seen) break;
      if (seen->type != KeyPress) continue;
      // The symbol of the key's first level, as the server's keymap has it
      // now (XLookupString would apply Ctrl).
      keysyms.push_back(XkbKeycodeToKeysym(display_, static_cast<KeyCode>(seen->code), 0, 0));
      if (state != nullptr) *state = seen->state;
    }
    return keysyms;
  }

  void Shortcut(uint8_t letter) {
    // As the action executor sends Ctrl+letter.
    sink_->KeyEvent(kVkControl, 0, 0);
    sink_->KeyEvent(letter, 0, 0);
    sink_->KeyEvent(letter, 0, kKeyEventKeyUp);
    sink_->KeyEvent(kVkControl, 0, kKeyEventKeyUp);
  }

  bool AnyKeyDown() {
    char keys[32];
    XQueryKeymap(display_, keys);
    for (char byte : keys) {
      if (byte != 0) return true;
    }
    return false;
  }

  testing::XClient user_;
  Display* display_ = nullptr;
  int minKeycode_ = 0, maxKeycode_ = 0, perKeycode_ = 0;
  KeySym* saved_ = nullptr;
  std::shared_ptr<ActiveLayout> layout_ = std::make_shared<ActiveLayout>();
  std::unique_ptr<XTestInputSink> sink_;
  std::unique_ptr<X11KeyCapture> capture_;
};

TEST_P(X11LayoutTest, ShortcutsMacrosAndRecordingFollowTheLayoutSwitchedTo) {
  const LayoutCase& c = GetParam();
  sink_ = XTestInputSink::Open(nullptr, layout_);
  ASSERT_NE(sink_, nullptr);
  SwitchLayout(c.xmodmap);

  unsigned state = 0;
  Shortcut(kVkA);
  EXPECT_EQ(Presses(2, &state), (std::vector<KeySym>{XK_Control_L, c.selectAll})) << "Select all";
  EXPECT_TRUE(state & ControlMask);
  Shortcut(kVkZ);
  EXPECT_EQ(Presses(2), (std::vector<KeySym>{XK_Control_L, c.undo})) << "Undo";
  // The shipped default macro: Ctrl, A, C.
  sink_->KeyEvent(kVkControl, 0, 0);
  for (uint8_t vk : {kVkA, kVkC}) {
    sink_->KeyEvent(vk, 0, 0);
    sink_->KeyEvent(vk, 0, kKeyEventKeyUp);
  }
  sink_->KeyEvent(kVkControl, 0, kKeyEventKeyUp);
  EXPECT_EQ(Presses(3)[1], c.selectAll) << "the default macro's A";

  for (uint8_t vk : {kVkA, kVkZ, kVkQ, kVkW, kVkM, kVk1}) {
    sink_->KeyEvent(vk, 0, 0);
    sink_->KeyEvent(vk, 0, kKeyEventKeyUp);
  }
  EXPECT_EQ(Presses(6), c.macro) << "the macro A Z Q W M 1";
  XSync(display_, False);
  EXPECT_FALSE(AnyKeyDown()) << "every press released";

  capture_ = std::make_unique<X11KeyCapture>(nullptr, layout_);
  std::mutex mutex;
  std::vector<CapturedKey> captured;
  ASSERT_TRUE(capture_->Start([&](const CapturedKey& key) {
    std::lock_guard lock(mutex);
    captured.push_back(key);
  }));
  std::vector<CapturedKey> expected;
  for (const auto& [keycode, virtualKey] : c.recorded) {
    XTestFakeKeyEvent(display_, keycode, True, CurrentTime);
    XTestFakeKeyEvent(display_, keycode, False, CurrentTime);
    expected.push_back({virtualKey, true});
    expected.push_back({virtualKey, false});
  }
  XSync(display_, False);
  for (auto deadline = std::chrono::steady_clock::now() + 3s; std::chrono::steady_clock::now() < deadline;) {
    {
      std::lock_guard lock(mutex);
      if (captured.size() >= expected.size()) break;
    }
    std::this_thread::sleep_for(5ms);
  }
  capture_->Stop();
  EXPECT_EQ(captured, expected) << "what recording stores";
}

// A key held down while the layout changes is released where it went down.
TEST_F(X11LayoutTest, AKeyHeldAcrossALayoutSwitchIsReleasedWhereItWentDown) {
  sink_ = XTestInputSink::Open(nullptr, layout_);
  ASSERT_NE(sink_, nullptr);
  sink_->KeyEvent(kVkA, 0, 0);
  SwitchLayout(kCases[1].xmodmap);
  ASSERT_EQ(layout_->EvdevKey(kVkA, false), KEY_Q);
  sink_->KeyEvent(kVkA, 0, kKeyEventKeyUp);
  std::vector<testing::XInputSeen> seen;
  while (std::optional<testing::XInputSeen> next = user_.NextInput(1s)) seen.push_back(*next);
  EXPECT_EQ(seen, (std::vector<testing::XInputSeen>{{KeyPress, 38}, {KeyRelease, 38}}));
  XSync(display_, False);
  EXPECT_FALSE(AnyKeyDown());
}

INSTANTIATE_TEST_SUITE_P(Layouts, X11LayoutTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace velmora
