// Which key a virtual key goes out as, and what a key records as, on layouts
// compiled by libxkbcommon from xkeyboard-config, as Windows numbers them.
#include "platform/linux/layout_key_map.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "platform/linux/evdev_key_table.h"
#include "platform/linux/xkb_layout_letters.h"

namespace velmora {
namespace {

// Windows virtual-key codes. Letters and digits equal their upper-case ASCII codes, so A is 0x41
// and 1 is 0x31, while the OEM codes stand for punctuation keys whose character depends on the
// layout.
constexpr uint8_t kVkA = 0x41, kVkC = 0x43, kVkM = 0x4D, kVkQ = 0x51, kVkV = 0x56, kVkW = 0x57, kVkY = 0x59,
                  kVkZ = 0x5A, kVk1 = 0x31, kVk0 = 0x30, kVkOem1 = 0xBA, kVkOemComma = 0xBC,
                  kVkOemMinus = 0xBD, kVkOem102 = 0xE2, kVkNumpad1 = 0x61, kVkDecimal = 0x6E, kVkF4 = 0x73,
                  kVkControl = 0x11, kVkReturn = 0x0D, kVkHome = 0x24, kVkMute = 0xAD;

// Takes the evdev rules file as the sign that the layout data is installed. Tests that compile
// layouts skip without it instead of failing.
bool HaveXkeyboardConfig() {
  return std::filesystem::exists("/usr/share/X11/xkb/rules/evdev");
}

// Compiles each layout once per program and shares it between the tests. The returned reference
// stays valid as more layouts are added, because std::map does not move its elements.
const LayoutKeyMap& Layout(const std::string& name) {
  static std::map<std::string, LayoutKeyMap> compiled;
  if (auto found = compiled.find(name); found != compiled.end()) return found->second;
  const std::optional<KeyboardLayout> layout = CompileXkbLayout(ParseXkbLayoutName(name));
  EXPECT_TRUE(layout.has_value()) << name;
  // A layout that does not compile is recorded as a failure above, and a default map is stored in
  // its place, so the caller still gets a usable reference.
  return compiled.emplace(name, layout ? LayoutKeyMap(layout->letters) : LayoutKeyMap()).first->second;
}

struct KeyCase {
  const char* what;
  uint8_t virtualKey;
  bool extended;
  // The expected evdev code per layout, 0 where the virtual key has no key. KEY_ names mean places
  // on a US keyboard, not what is printed there: fr types "a" on KEY_Q, so A expects KEY_Q in that
  // column.
  uint16_t us, fr, de, ru;
};

// What each virtual key goes out as per layout.
constexpr KeyCase kCases[] = {
    {"letter at its place", kVkC, false, KEY_C, KEY_C, KEY_C, KEY_C},
    {"A", kVkA, false, KEY_A, KEY_Q, KEY_A, KEY_A},
    {"Q", kVkQ, false, KEY_Q, KEY_A, KEY_Q, KEY_Q},
    {"W", kVkW, false, KEY_W, KEY_Z, KEY_W, KEY_W},
    {"Z", kVkZ, false, KEY_Z, KEY_W, KEY_Y, KEY_Z},
    {"Y", kVkY, false, KEY_Y, KEY_Y, KEY_Z, KEY_Y},
    {"M off the letter row", kVkM, false, KEY_M, KEY_SEMICOLON, KEY_M, KEY_M},
    {"V", kVkV, false, KEY_V, KEY_V, KEY_V, KEY_V},
    {"digit 1", kVk1, false, KEY_1, KEY_1, KEY_1, KEY_1},
    {"digit 0", kVk0, false, KEY_0, KEY_0, KEY_0, KEY_0},
    // The place "m" left on AZERTY: the only key without a virtual key else.
    {"OEM_1 displaced by a letter", kVkOem1, false, KEY_SEMICOLON, KEY_M, KEY_SEMICOLON, KEY_SEMICOLON},
    {"OEM comma", kVkOemComma, false, KEY_COMMA, KEY_COMMA, KEY_COMMA, KEY_COMMA},
    {"OEM minus", kVkOemMinus, false, KEY_MINUS, KEY_MINUS, KEY_MINUS, KEY_MINUS},
    {"OEM 102", kVkOem102, false, KEY_102ND, KEY_102ND, KEY_102ND, KEY_102ND},
    {"numpad 1", kVkNumpad1, false, KEY_KP1, KEY_KP1, KEY_KP1, KEY_KP1},
    {"numpad decimal", kVkDecimal, false, KEY_KPDOT, KEY_KPDOT, KEY_KPDOT, KEY_KPDOT},
    {"F4", kVkF4, false, KEY_F4, KEY_F4, KEY_F4, KEY_F4},
    {"Ctrl", kVkControl, false, KEY_LEFTCTRL, KEY_LEFTCTRL, KEY_LEFTCTRL, KEY_LEFTCTRL},
    {"extended Ctrl", kVkControl, true, KEY_RIGHTCTRL, KEY_RIGHTCTRL, KEY_RIGHTCTRL, KEY_RIGHTCTRL},
    {"extended Return", kVkReturn, true, KEY_KPENTER, KEY_KPENTER, KEY_KPENTER, KEY_KPENTER},
    {"Home", kVkHome, true, KEY_HOME, KEY_HOME, KEY_HOME, KEY_HOME},
    {"mute", kVkMute, false, KEY_MUTE, KEY_MUTE, KEY_MUTE, KEY_MUTE},
    {"no key", 0xFF, false, 0, 0, 0, 0},
};

TEST(LayoutKeyMapTest, VirtualKeysGoOutAsWindowsPlacesThemOnUsFrenchGermanAndRussian) {
  if (!HaveXkeyboardConfig()) GTEST_SKIP() << "xkeyboard-config (xkb-data) is not installed";
  for (const KeyCase& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Layout("us").EvdevKey(c.virtualKey, c.extended), c.us);
    EXPECT_EQ(Layout("fr").EvdevKey(c.virtualKey, c.extended), c.fr);
    EXPECT_EQ(Layout("de").EvdevKey(c.virtualKey, c.extended), c.de);
    EXPECT_EQ(Layout("ru").EvdevKey(c.virtualKey, c.extended), c.ru);
  }
  // A map built without letters is the plain US arrangement, and a layout that moves no letter
  // compares equal to it.
  EXPECT_EQ(Layout("us"), LayoutKeyMap());
  EXPECT_EQ(Layout("ru"), LayoutKeyMap()) << "no Latin letter: every key at its US place";
  // Each pair gives a letter and the US name of the key it moved to, in alphabetical order. Only
  // letters are listed, so the OEM_1 key that "m" displaces on AZERTY does not appear.
  EXPECT_EQ(Layout("fr").MovedLetters(), "a→q m→; q→a w→z z→w");
  EXPECT_EQ(Layout("de").MovedLetters(), "y→z z→y");
}

// Checks the round trip from key to virtual key and back, on layouts that move a few letters and
// on ones that move many.
TEST(LayoutKeyMapTest, RecordingGivesTheVirtualKeyThatPlaysTheSameKeyOnEveryLayout) {
  if (!HaveXkeyboardConfig()) GTEST_SKIP() << "xkeyboard-config (xkb-data) is not installed";
  for (const char* name : {"us", "fr", "de", "ru", "fr(bepo)", "us(dvorak)", "de(neo)"}) {
    SCOPED_TRACE(name);
    const LayoutKeyMap& layout = Layout(name);
    // Every key of the keyboard records as a virtual key that plays it
    // again: none is lost to a letter that moved onto its place.
    for (const EvdevKeyMapping& mapping : EvdevKeyMappings()) {
      const uint8_t recorded = layout.VirtualKey(mapping.code);
      // The mapping's own extended flag is passed back, because keys such as the two Ctrls can
      // share a virtual key and differ only in it.
      EXPECT_EQ(layout.EvdevKey(recorded, mapping.extended), mapping.code) << "key " << mapping.code;
    }
  }
  // What Windows records for the key that types "a", and the rest of the
  // moved keys.
  EXPECT_EQ(Layout("fr").VirtualKey(KEY_Q), kVkA);
  EXPECT_EQ(Layout("fr").VirtualKey(KEY_A), kVkQ);
  EXPECT_EQ(Layout("fr").VirtualKey(KEY_SEMICOLON), kVkM);
  // "m" now lives on KEY_SEMICOLON and has taken OEM_1's place, so the vacated KEY_M records as
  // OEM_1. Without this, the key would have no virtual key at all.
  EXPECT_EQ(Layout("fr").VirtualKey(KEY_M), kVkOem1);
  EXPECT_EQ(Layout("fr").VirtualKey(KEY_1), kVk1);
  EXPECT_EQ(Layout("de").VirtualKey(KEY_Z), kVkY);
  EXPECT_EQ(Layout("de").VirtualKey(KEY_Y), kVkZ);
  EXPECT_EQ(Layout("ru").VirtualKey(KEY_A), kVkA);
  // Recording gives the code of the right Ctrl itself, not the generic Ctrl plus an extended flag
  // that the table above sends.
  EXPECT_EQ(Layout("us").VirtualKey(KEY_RIGHTCTRL), 0xA3);
  EXPECT_EQ(Layout("fr").VirtualKey(KEY_KP1), kVkNumpad1);
  // A code outside the key table gives 0, meaning no virtual key.
  EXPECT_EQ(Layout("fr").VirtualKey(KEY_MAX), 0);
}

TEST(LayoutKeyMapTest, LettersOnTheDigitRowOrTwiceOnTheKeyboardStayPut) {
  // A hand-made table indexed by evdev code, where 0 means that the key types no letter. It needs
  // no installed layout data, so this test never skips.
  KeyLetters letters{};
  letters[KEY_1] = 'q';  // the digit row keeps its digits
  letters[KEY_B] = 'b';
  letters[KEY_N] = 'b';  // a second "b": the US place wins
  letters[KEY_X] = 'c';
  letters[KEY_V] = 'c';  // two keys elsewhere: the lower code
  const LayoutKeyMap layout(letters);
  // The only "q" sits on the digit row and does not count, so Q keeps its US place and KEY_1 still
  // goes out for the digit.
  EXPECT_EQ(layout.EvdevKey(kVkQ, false), KEY_Q);
  EXPECT_EQ(layout.EvdevKey(kVk1, false), KEY_1);
  EXPECT_EQ(layout.EvdevKey(0x42, false), KEY_B);
  // 0x4E is N. The second "b" on KEY_N is ignored and no key types "n", so N stays where a US
  // keyboard has it.
  EXPECT_EQ(layout.EvdevKey(0x4E, false), KEY_N);
  // Neither key typing "c" is at its US place, so the lower code wins: KEY_X is 45, KEY_V is 47.
  EXPECT_EQ(layout.EvdevKey(kVkC, false), KEY_X);
  // C moved onto KEY_X and pushed X out, which leaves KEY_C free. That key therefore records as X,
  // 0x58.
  EXPECT_EQ(layout.VirtualKey(KEY_C), 0x58) << "X takes the place C left";
}

TEST(XkbLayoutLettersTest, NamesParseAndDescriptionsFindTheirLayouts) {
  EXPECT_EQ(ParseXkbLayoutName("fr+azerty"), (XkbLayoutName{"fr", "azerty"}));
  // Both the plus sign and parentheses separate a variant from its layout, and surrounding blanks
  // are dropped. ToString writes the form with parentheses.
  EXPECT_EQ(ParseXkbLayoutName(" fr(bepo) "), (XkbLayoutName{"fr", "bepo"}));
  EXPECT_EQ(ParseXkbLayoutName("de"), (XkbLayoutName{"de", ""}));
  EXPECT_EQ(ToString(XkbLayoutName{"fr", "azerty"}), "fr(azerty)");
  // The skip comes after the parsing checks, which need no layout data and so run on every
  // machine.
  if (!HaveXkeyboardConfig()) GTEST_SKIP() << "xkeyboard-config (xkb-data) is not installed";
  EXPECT_EQ(XkbLayoutOfDescription("French"), (XkbLayoutName{"fr", ""}));
  EXPECT_EQ(XkbLayoutOfDescription("French (AZERTY)"), (XkbLayoutName{"fr", "azerty"}));
  EXPECT_EQ(XkbLayoutOfDescription("German"), (XkbLayoutName{"de", ""}));
  EXPECT_EQ(XkbLayoutOfDescription("Russian"), (XkbLayoutName{"ru", ""}));
  EXPECT_EQ(XkbLayoutOfDescription("English (US)"), (XkbLayoutName{"us", ""}));
  // An unknown description and a layout that cannot be compiled both give nullopt rather than
  // falling back to US.
  EXPECT_EQ(XkbLayoutOfDescription("Klingon"), std::nullopt);
  EXPECT_EQ(CompileXkbLayout({"no-such-layout", ""}), std::nullopt);
  const std::optional<KeyboardLayout> french = CompileXkbLayout({"fr", ""});
  ASSERT_TRUE(french.has_value());
  EXPECT_EQ(french->name, "fr");
  // The table is indexed by the key's US place and holds the letter the layout types there. This
  // entry is what makes A go out as KEY_Q in the first test.
  EXPECT_EQ(french->letters[KEY_Q], 'a');
  EXPECT_EQ(french->letters[KEY_1], 0) << "AZERTY's digit row types &";
}

}  // namespace
}  // namespace velmora
