// Recording a macro in the real window on a real X server (Xvfb): the record
// button takes the desktop's keyboard, keys typed by another client become
// the selected macro's events, and the keyboard is given back afterwards.
#include <gtest/gtest.h>

#include <QTest>

#include "app/skin_features.h"
#include "app/velmora_dlg.h"
#include "tests/window_rig.h"

// Last: Xlib defines macros (None, Bool, Status) that Qt and GoogleTest use
// as names.
// clang-format off
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>
// clang-format on

namespace velmora {
namespace {

constexpr int kAddMacroButton = 2;
constexpr int kRecordButton = 4;

class MacroFeaturesX11Test : public ::testing::Test, public testing::WindowRig {
 protected:
  void SetUp() override {
    typist_ = XOpenDisplay(nullptr);
    ASSERT_NE(typist_, nullptr) << "no X display; run through ctest (with-xvfb)";
  }
  void TearDown() override {
    if (typist_) XCloseDisplay(typist_);
  }

  const skin::SkinButton& Advanced(int i) const {
    return context->layout.advancedButtons[static_cast<std::size_t>(i)];
  }

  // Types on the server from a connection of its own, as another program's
  // keyboard would.
  void Key(KeySym keysym, bool press) {
    XTestFakeKeyEvent(typist_, XKeysymToKeycode(typist_, keysym), press ? True : False, CurrentTime);
    XSync(typist_, False);
  }

  QStringList EventLines() const {
    QStringList lines;
    for (int i = 0; i < window->eventListBox()->count(); ++i)
      lines << window->eventListBox()->item(i)->text();
    return lines;
  }

  // Whether another client can take the keyboard now (nobody holds it).
  bool KeyboardFree() {
    const int status =
        XGrabKeyboard(typist_, DefaultRootWindow(typist_), False, GrabModeAsync, GrabModeAsync, CurrentTime);
    if (status == GrabSuccess) XUngrabKeyboard(typist_, CurrentTime);
    XSync(typist_, False);
    return status == GrabSuccess;
  }

  Display* typist_ = nullptr;
};

TEST_F(MacroFeaturesX11Test, RecordedKeysFromAnotherClientFillTheEventList) {
  Make();
  auto owned = std::make_unique<SkinFeatures>(*context, *window);
  SkinFeatures* features = owned.get();
  window->SetFeatures(std::move(owned));
  ASSERT_TRUE(window->Start());
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  Click(Main(skin::kTabAdvanced));
  window->macroNameEdit()->setText(QStringLiteral("typed"));
  Click(Advanced(kAddMacroButton));
  ASSERT_TRUE(EventLines().isEmpty());

  Click(Advanced(kRecordButton));
  ASSERT_TRUE(features->macros().recorder().recording());
  EXPECT_TRUE(context->recording.load());  // the button shows 停止
  EXPECT_FALSE(KeyboardFree());

  Key(XK_a, true);
  Key(XK_a, false);
  Key(XK_Shift_L, true);
  Key(XK_b, true);
  Key(XK_b, false);
  Key(XK_Shift_L, false);
  ASSERT_TRUE(QTest::qWaitFor([this] { return EventLines().size() >= 11; }, 5000))
      << EventLines().join('|').toStdString();

  Click(Advanced(kRecordButton));
  EXPECT_FALSE(features->macros().recorder().recording());
  EXPECT_FALSE(context->recording.load());
  EXPECT_TRUE(KeyboardFree());

  const QStringList lines = EventLines();
  ASSERT_EQ(lines.size(), 11);
  const QStringList keys{lines[0], lines[2], lines[4], lines[6], lines[8], lines[10]};
  EXPECT_EQ(keys, (QStringList{"[↓]A", "[↑]A", "[↓]LSHIFT", "[↓]B", "[↑]B", "[↑]LSHIFT"}));
  for (int i = 1; i < lines.size(); i += 2) EXPECT_TRUE(lines[i].endsWith(QStringLiteral("ms"))) << i;

  std::lock_guard lock(context->macros.mutex);
  const MacroTable& table = context->macros.table;
  EXPECT_EQ(table.records[static_cast<std::size_t>(table.selectedMacro)].eventCount, 6);
}

}  // namespace
}  // namespace velmora
