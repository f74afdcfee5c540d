// The capture of Wayland sessions: key events of the application, by their
// native scan codes (xkb keycodes), to the recorder and to nothing else.
#include "app/window_key_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <vector>

namespace velmora {
namespace {

using testing::ElementsAre;

// xkb keycodes (evdev code + 8) of a PC keyboard.
constexpr quint32 kXkbEscape = 9;
constexpr quint32 kXkbTab = 23;
constexpr quint32 kXkbReturn = 36;
constexpr quint32 kXkbA = 38;
constexpr quint32 kXkbLeftShift = 50;
constexpr quint32 kXkbKeypadEnter = 104;
constexpr quint32 kXkbUp = 111;

// Delivers the event synchronously: sendEvent returns only after the event has been handled, so
// the tests check `keys` and the edit's text right after it, with no event loop or waiting. Only
// Key_A carries text, since text is what a line edit inserts; a press of it that gets past the
// capture therefore shows up as "a".
void Send(QWidget& target, QEvent::Type type, Qt::Key key, quint32 scanCode, bool autoRepeat = false) {
  const QString text = key == Qt::Key_A ? QStringLiteral("a") : QString();
  // The two zeros are the native virtual key and native modifiers, which leaves the scan code as
  // the only native hint to the key.
  QKeyEvent event(type, key, Qt::NoModifier, scanCode, 0, 0, text, autoRepeat);
  QCoreApplication::sendEvent(&target, &event);
}

// GoogleTest builds a new fixture for each test, so each starts with an empty edit, a capture not
// yet started and no recorded keys.
class WindowKeyCaptureTest : public testing::Test {
 protected:
  QLineEdit edit;  // a widget that would otherwise take the keys
  WindowKeyCapture capture;
  std::vector<CapturedKey> keys;
};

TEST_F(WindowKeyCaptureTest, RecordsKeysByTheirPlaceAndKeepsThemFromTheWindow) {
  ASSERT_TRUE(capture.Start([this](const CapturedKey& key) { keys.push_back(key); }));
  EXPECT_TRUE(capture.running());
  EXPECT_FALSE(capture.systemWide());
  Send(edit, QEvent::KeyPress, Qt::Key_Shift, kXkbLeftShift);
  Send(edit, QEvent::KeyPress, Qt::Key_A, kXkbA);
  Send(edit, QEvent::KeyRelease, Qt::Key_A, kXkbA);
  Send(edit, QEvent::KeyRelease, Qt::Key_Shift, kXkbLeftShift);
  // Key_unknown for all five keys means that the codes expected below can come only from the scan
  // codes.
  for (quint32 scan : {kXkbReturn, kXkbEscape, kXkbTab, kXkbUp, kXkbKeypadEnter}) {
    Send(edit, QEvent::KeyPress, Qt::Key_unknown, scan);
    Send(edit, QEvent::KeyRelease, Qt::Key_unknown, scan);
  }
  // Return (36) and keypad Enter (104) are both recorded as 0x0D, so that pair appears twice, in
  // the order sent.
  EXPECT_THAT(keys, ElementsAre(CapturedKey{0xA0, true}, CapturedKey{0x41, true}, CapturedKey{0x41, false},
                                CapturedKey{0xA0, false}, CapturedKey{0x0D, true}, CapturedKey{0x0D, false},
                                CapturedKey{0x1B, true}, CapturedKey{0x1B, false}, CapturedKey{0x09, true},
                                CapturedKey{0x09, false}, CapturedKey{0x26, true}, CapturedKey{0x26, false},
                                CapturedKey{0x0D, true}, CapturedKey{0x0D, false}));
  // The line edit saw none of it.
  EXPECT_EQ(edit.text(), QString());
}

TEST_F(WindowKeyCaptureTest, AHeldKeyRepeatsItsPressWithoutReleases) {
  capture.Start([this](const CapturedKey& key) { keys.push_back(key); });
  Send(edit, QEvent::KeyPress, Qt::Key_A, kXkbA);
  // A release flagged as auto-repeat is dropped while the repeated press after it is kept, so four
  // events give three entries: press, press, release.
  Send(edit, QEvent::KeyRelease, Qt::Key_A, kXkbA, true);
  Send(edit, QEvent::KeyPress, Qt::Key_A, kXkbA, true);
  Send(edit, QEvent::KeyRelease, Qt::Key_A, kXkbA);
  EXPECT_THAT(keys, ElementsAre(CapturedKey{0x41, true}, CapturedKey{0x41, true}, CapturedKey{0x41, false}));
}

TEST_F(WindowKeyCaptureTest, StoppedItLetsKeysThroughAndCallsNothing) {
  capture.Start([this](const CapturedKey& key) { keys.push_back(key); });
  capture.Stop();
  EXPECT_FALSE(capture.running());
  Send(edit, QEvent::KeyPress, Qt::Key_A, kXkbA);
  Send(edit, QEvent::KeyRelease, Qt::Key_A, kXkbA);
  EXPECT_TRUE(keys.empty());
  // The same press that left the edit empty during a capture now types, which shows that the
  // capture was what held it back.
  EXPECT_EQ(edit.text(), QStringLiteral("a"));
  // A key without a known place is swallowed unrecorded while running.
  capture.Start([this](const CapturedKey& key) { keys.push_back(key); });
  // Scan code 0 maps to no key, though the event still carries Key_A and its text; had it reached
  // the edit, the text would be "aa".
  Send(edit, QEvent::KeyPress, Qt::Key_A, 0);
  EXPECT_TRUE(keys.empty());
  EXPECT_EQ(edit.text(), QStringLiteral("a"));
}

}  // namespace
}  // namespace velmora
