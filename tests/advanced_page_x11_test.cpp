// Recording a macro in the real window on a real X server (Xvfb): the record
// button takes the desktop's keyboard, keys typed by another client become
// the selected macro's events, and the keyboard is given back afterwards.
#include <gtest/gtest.h>

#include <QTest>

#include "app/advanced_page.h"
#include "app/velmora_dlg.h"
#include "tests/window_rig.h"

#include "tests/x_client.h"  // last: Xlib's macros

namespace velmora {
namespace {

class AdvancedPageX11Test : public ::testing::Test, public testing::WindowRig {
 protected:
  void SetUp() override { ASSERT_TRUE(typist_.ok()) << "no X display; run through ctest (with-xvfb)"; }

  const skin::SkinButton& Advanced(int i) const {
    return context->layout.advancedButtons[static_cast<std::size_t>(i)];
  }

  QStringList EventLines() const {
    QStringList lines;
    for (int i = 0; i < window->eventListBox()->count(); ++i)
      lines << window->eventListBox()->item(i)->text();
    return lines;
  }

  // Types on the server from a connection of its own, as another program's
  // keyboard would.
  testing::XClient typist_;
};

TEST_F(AdvancedPageX11Test, RecordedKeysFromAnotherClientFillTheEventList) {
  Make(testing::MouseKind::kPresent, MakeDesktopKeyCapture);
  ASSERT_TRUE(window->Start());
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  Click(Main(skin::kTabAdvanced));
  window->macroNameEdit()->setText(QStringLiteral("typed"));
  Click(Advanced(skin::kAdvancedAddMacro));
  ASSERT_TRUE(EventLines().isEmpty());

  Click(Advanced(skin::kAdvancedRecord));
  ASSERT_TRUE(window->advancedPage().recorder().recording());
  EXPECT_TRUE(context->recording.load());  // the button shows 停止
  EXPECT_FALSE(typist_.KeyboardFree());

  typist_.Key(XK_a, true);
  typist_.Key(XK_a, false);
  typist_.Key(XK_Shift_L, true);
  typist_.Key(XK_b, true);
  typist_.Key(XK_b, false);
  typist_.Key(XK_Shift_L, false);
  ASSERT_TRUE(QTest::qWaitFor([this] { return EventLines().size() >= 11; }, 5000))
      << EventLines().join('|').toStdString();

  Click(Advanced(skin::kAdvancedRecord));
  EXPECT_FALSE(window->advancedPage().recorder().recording());
  EXPECT_FALSE(context->recording.load());
  EXPECT_TRUE(typist_.KeyboardFree());

  const QStringList lines = EventLines();
  ASSERT_EQ(lines.size(), 11);
  const QStringList keys{lines[0], lines[2], lines[4], lines[6], lines[8], lines[10]};
  EXPECT_EQ(keys, (QStringList{"[↓]A", "[↑]A", "[↓]LSHIFT", "[↓]B", "[↑]B", "[↑]LSHIFT"}));
  for (int i = 1; i < lines.size(); i += 2) EXPECT_TRUE(lines[i].endsWith(QStringLiteral("ms"))) << i;

  const MacroTable table = context->macros.Snapshot();
  EXPECT_EQ(table.records[static_cast<std::size_t>(table.selectedMacro)].eventCount, 6);
}

}  // namespace
}  // namespace velmora
