// The macro editor in the real window on the simulated mouse: the advanced
// page's buttons, the event list's context menu and the macro list's limit,
// seen in the window's own controls.
#include "app/advanced_page.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <tuple>

#include "app/velmora_dlg.h"
#include "app/window_key_capture.h"
#include "tests/macro_names.h"
#include "tests/window_rig.h"

namespace velmora {
namespace {

class AdvancedPageTest : public ::testing::Test, public testing::WindowRig {
 protected:
  // No desktop keyboard is taken in these tests; makeCapture may give the
  // capture of the window's own keys.
  void Run(KeyCaptureFactory makeCapture = [] { return nullptr; }) {
    Make(testing::MouseKind::kPresent, std::move(makeCapture));
    ASSERT_TRUE(window->Start());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    Click(Main(skin::kTabAdvanced));
    ASSERT_EQ(context->pointer.currentPage.load(), skin::kPageAdvanced);
    ASSERT_NE(window->eventListBox(), nullptr);
  }

  const skin::SkinButton& Advanced(int i) const {
    return context->layout.advancedButtons[static_cast<std::size_t>(i)];
  }

  void AddMacro(const QString& name) {
    window->macroNameEdit()->setText(name);
    Click(Advanced(skin::kAdvancedAddMacro));
  }

  QStringList MacroLines() const {
    QStringList lines;
    for (int i = 0; i < window->macroListBox()->count(); ++i)
      lines << window->macroListBox()->item(i)->text();
    return lines;
  }
  QStringList EventLines() const {
    QStringList lines;
    for (int i = 0; i < window->eventListBox()->count(); ++i)
      lines << window->eventListBox()->item(i)->text();
    return lines;
  }

  // A right-button release over the event list at y pixels below its top.
  void RightClickEventList(int y) {
    QWidget* area = window->eventListBox()->viewport();
    const QPoint at(area->width() / 2, y);
    QMouseEvent press(QEvent::MouseButtonPress, at, area->mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(area, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, area->mapToGlobal(at), Qt::RightButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(area, &release);
  }

  QMenu* Popup() { return window->eventMenu().SubMenu(0); }

  QAction* Command(QMenu* menu, int id) {
    for (QAction* action : menu->actions()) {
      if (action->menu()) {
        if (QAction* inner = Command(action->menu(), id)) return inner;
      } else if (action->data().toInt() == id) {
        return action;
      }
    }
    return nullptr;
  }

  int MacroCount() {
    return context->macros.Read([](const MacroTable& table) { return int{table.macroNum}; });
  }
};

TEST_F(AdvancedPageTest, AddButtonPutsTheTypedNameIntoTheMacroList) {
  Run();
  const int before = window->macroListBox()->count();
  AddMacro(QStringLiteral("连发 A"));
  ASSERT_EQ(window->macroListBox()->count(), before + 1);
  EXPECT_EQ(MacroLines().back(), QStringLiteral("连发 A"));
  EXPECT_EQ(window->macroListBox()->currentRow(), before);
  EXPECT_TRUE(EventLines().isEmpty());  // the new macro is the one shown
  EXPECT_EQ(MacroCount(), before + 1);
}

TEST_F(AdvancedPageTest, InsertAfterIntoAnEmptyListGivesOneLeftPress) {
  Run();
  AddMacro(QStringLiteral("empty"));
  ASSERT_TRUE(EventLines().isEmpty());
  RightClickEventList(40);
  ASSERT_NE(Popup(), nullptr);
  EXPECT_TRUE(Popup()->isVisible());
  QAction* after = Command(Popup(), kCmdAfterLeftPress);
  ASSERT_NE(after, nullptr);
  after->trigger();
  Popup()->close();
  EXPECT_EQ(EventLines(), QStringList{QStringLiteral("[↓]Left_Key")});
  EXPECT_EQ(window->eventListBox()->currentRow(), 0);
  const auto added = static_cast<std::size_t>(MacroCount() - 1);
  const MacroRecord record = context->macros.Snapshot().records[added];
  ASSERT_EQ(record.eventCount, 1);
  EXPECT_EQ(record.events[0], (MacroEvent{240, 1}));
}

TEST_F(AdvancedPageTest, RightClickBelowTheLastEventLineShowsNoMenu) {
  Run();
  AddMacro(QStringLiteral("one"));
  RightClickEventList(5);
  Command(Popup(), kCmdAfterLeftPress)->trigger();
  Popup()->close();
  ASSERT_EQ(EventLines().size(), 1);

  const QRect lastLine = window->eventListBox()->visualItemRect(window->eventListBox()->item(0));
  RightClickEventList(lastLine.bottom() + 3 * lastLine.height());
  EXPECT_FALSE(Popup()->isVisible());
  RightClickEventList(lastLine.center().y());
  EXPECT_TRUE(Popup()->isVisible());
  Popup()->close();
}

// After an add the page shows the macro now selected, as the table holds it:
// its events, their press and release counters, its repeat count.
TEST_F(AdvancedPageTest, AfterAnAddTheEventsCountersAndRepeatBoxAreTheSelectedMacros) {
  Run();
  const auto shown = [&] {
    const skin::PageView view = window->CurrentView();
    return std::tuple{window->macroListBox()->currentRow(),
                      EventLines(),
                      view.pressLines,
                      view.releaseLines,
                      window->repeatCountEdit()->text(),
                      window->repeatCountEdit()->isEnabled()};
  };
  // What selecting the first macro shows, then back to the last one with
  // its repeat count on.
  window->macroListBox()->setCurrentRow(0);
  const auto first = shown();
  ASSERT_FALSE(std::get<1>(first).isEmpty());
  const int last = window->macroListBox()->count() - 1;
  window->macroListBox()->setCurrentRow(last);
  Click(Advanced(skin::kAdvancedRepeatMode));
  ASSERT_TRUE(window->repeatCountEdit()->isEnabled());
  ASSERT_GT(window->CurrentView().pressLines, 0);

  AddMacro(QStringLiteral("新宏"));
  EXPECT_EQ(shown(), std::tuple(last + 1, QStringList(), 0, 0, QStringLiteral("1"), false));

  AddMacro(MacroLines().front());
  EXPECT_EQ(shown(), first);
}

// A long name is cut with "…" inside the macro list instead of running past
// its edge (or widening it sideways); the line keeps the whole name, and
// shows it as its tool tip.
TEST_F(AdvancedPageTest, MacroNamesStayInsideTheListWithTheWholeNameAsToolTip) {
  Run();
  QListWidget* list = window->macroListBox();
  const int room = list->viewport()->width();
  for (const auto& [kind, name] : testing::MacroNamesFor(list->fontMetrics(), room)) {
    AddMacro(name);
    QListWidgetItem* line = list->item(list->count() - 1);
    ASSERT_EQ(line->text(), name) << kind;
    EXPECT_EQ(line->toolTip(), name) << kind;
    EXPECT_LE(list->visualItemRect(line).right(), room - 1) << kind;
    EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0) << kind;
    // No letter reaches the list's last columns.
    const QImage shown = list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect row = list->visualItemRect(line);
    int letters = 0;
    int atTheEdge = 0;
    for (int y = row.top(); y <= row.bottom(); ++y) {
      for (int x = 0; x < room; ++x) {
        const QRgb p = shown.pixel(x, y);
        const bool letter = qRed(p) > 160 && qGreen(p) > 160 && qBlue(p) > 160;
        letters += letter;
        atTheEdge += letter && x >= room - 2;
      }
    }
    EXPECT_GT(letters, 20) << kind;
    EXPECT_EQ(atTheEdge, 0) << kind;
  }
}

TEST_F(AdvancedPageTest, ThirteenthMacroIsRefused) {
  Run();
  for (int i = MacroCount(); i < kMaxMacros; ++i) AddMacro(QStringLiteral("m%1").arg(i));
  ASSERT_EQ(MacroCount(), kMaxMacros);
  const QStringList full = MacroLines();
  ASSERT_EQ(full.size(), kMaxMacros);
  AddMacro(QStringLiteral("thirteenth"));
  EXPECT_EQ(MacroCount(), kMaxMacros);
  EXPECT_EQ(MacroLines(), full);
}

TEST_F(AdvancedPageTest, DeletingAMacroAsksByItsNameFirst) {
  Run();
  AddMacro(QStringLiteral("burst"));
  const QStringList before = MacroLines();
  window->macroListBox()->setCurrentRow(static_cast<int>(before.indexOf(QStringLiteral("burst"))));
  answer = CVelmoraDlg::Answer::kGoBack;
  Click(Advanced(skin::kAdvancedDeleteMacro));
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_TRUE(questions[0].contains(QStringLiteral("burst"))) << questions[0].toStdString();
  EXPECT_EQ(MacroLines(), before);
  answer = CVelmoraDlg::Answer::kGoOn;
  Click(Advanced(skin::kAdvancedDeleteMacro));
  EXPECT_FALSE(MacroLines().contains(QStringLiteral("burst")));
  EXPECT_EQ(MacroLines().size(), before.size() - 1);
}

TEST_F(AdvancedPageTest, EscapeAndReturnOnTheWindowAreSwallowed) {
  Run();
  for (const int key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_F10}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &press);
    EXPECT_TRUE(press.isAccepted()) << key;
  }
  QApplication::processEvents();
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(window->ended());
}

// A key the capture took while recording reaches the recorder by a posted
// call; one still queued when the recording ends belongs to no recording,
// and never to the next one (Record clicked twice before the window thread
// took it).
TEST_F(AdvancedPageTest, AKeyOfAnEndedRecordingIsNotRecordedIntoTheNextOne) {
  Run([] { return std::make_unique<WindowKeyCapture>(); });
  AddMacro(QStringLiteral("typed"));
  const auto macro = static_cast<std::size_t>(MacroCount() - 1);
  const auto record = [&] { return context->macros.Snapshot().records[macro]; };
  constexpr quint32 kXkbA = 38;
  Click(Advanced(skin::kAdvancedRecord));
  for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
    QKeyEvent key(type, Qt::Key_A, Qt::NoModifier, kXkbA, 0, 0, QStringLiteral("a"));
    QApplication::sendEvent(window.get(), &key);
  }
  Click(Advanced(skin::kAdvancedRecord));  // stop, the two keys still queued
  Click(Advanced(skin::kAdvancedRecord));  // and record again
  QApplication::processEvents();
  Click(Advanced(skin::kAdvancedRecord));
  EXPECT_EQ(record().eventCount, 0);
  EXPECT_TRUE(EventLines().isEmpty()) << EventLines().join(' ').toStdString();

  // Keys that the window thread takes in time are recorded.
  Click(Advanced(skin::kAdvancedRecord));
  for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
    QKeyEvent key(type, Qt::Key_A, Qt::NoModifier, kXkbA, 0, 0, QStringLiteral("a"));
    QApplication::sendEvent(window.get(), &key);
  }
  QApplication::processEvents();
  Click(Advanced(skin::kAdvancedRecord));
  ASSERT_EQ(record().eventCount, 2);
  EXPECT_EQ(record().events[0], (MacroEvent{0x41, kActionPress}));
}

}  // namespace
}  // namespace velmora
