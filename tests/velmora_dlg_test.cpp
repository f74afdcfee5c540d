// The real main window on the offscreen platform with the shipped skin and
// the simulated mouse: start-up and its two early ends, pointer input and
// what the window then shows by pixels, page switching with the advanced
// page's controls, the close sequence's order and the mouse's removal.
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/about_dlg.h"
#include "app/app_context.h"
#include "app/core_texts.h"
#include "app/menu_resources.h"
#include "app/velmora_dlg.h"
#include "config/file_messages.h"
#include "config/ini_file.h"
#include "sim/simulated_mouse.h"
#include "skin/function_menu.h"
#include "skin/skin_images.h"
#include "tests/recording_platform.h"
#include "tests/test_support.h"
#include "tests/warning_log.h"
#include "tests/window_rig.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::InputEvent;
using testing::WaitUntil;

using testing::MouseKind;

class WindowTest : public ::testing::Test, public testing::WindowRig {
 protected:
  // Makes, starts and shows the window.
  void Run(MouseKind kind = MouseKind::kPresent) {
    Make(kind);
    ASSERT_TRUE(window->Start());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }

  // Runs the window with a quick blink period, then lets the driver run so
  // that no blinking prompt changes the page meanwhile.
  void RunWithThePromptStill() {
    Make();
    window->SetBlinkPeriod(std::chrono::milliseconds(20));
    ASSERT_TRUE(window->Start());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    context->flags.driverRunning.store(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->statusBlinking(); }, 5000));
  }

  const skin::SkinLayout& Layout() const { return context->layout; }

  QImage Shown() {
    QApplication::processEvents();
    return window->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }
  QImage SkinImage(std::string_view name) const {
    return skin::LoadSkinImage(dir / "skins" / name).convertToFormat(QImage::Format_RGB32);
  }
  // A patch near the top-left corner of b, clear of its text.
  static bool CornerMatches(const QImage& shown, const QImage& look, const skin::SkinButton& b) {
    for (int y = b.y + 2; y < b.y + 6; ++y) {
      for (int x = b.x + 2; x < b.x + 6; ++x) {
        if (shown.pixel(x, y) != look.pixel(x, y)) return false;
      }
    }
    return true;
  }
  static int Count(const skin::SkinButton& area, const std::function<bool(int, int)>& at) {
    int n = 0;
    for (int y = area.y; y < area.y + area.height; ++y) {
      for (int x = area.x; x < area.x + area.width; ++x) n += at(x, y);
    }
    return n;
  }

  std::vector<InputEvent> AltReleases(int count) const {
    return std::vector<InputEvent>(static_cast<std::size_t>(count), InputEvent::Key(0x12, 0, kKeyEventKeyUp));
  }
};

TEST_F(WindowTest, StartUpLoadsTheSlotShapesTheWindowAndApplies) {
  ini::WriteString(dir / "config.ini", "Init", "CurConfig", "3", velmora::testing::TestFiles());
  Run();
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(window->windowTitle(), QStringLiteral("ZarvokRT-537游戏鼠标驱动"));
  EXPECT_FALSE(window->windowIcon().isNull());
  EXPECT_EQ(window->size(), QSize(840, 560));
  EXPECT_EQ(window->mask(), context->windowRegion);
  EXPECT_NE(window->mask(), QRegion(0, 0, 840, 560));  // the mask cuts something away
  const ConfigState state = context->config.Snapshot();
  EXPECT_EQ(state.currentSlot, 3);
  EXPECT_EQ(state.config.buttonCodes[5], 18);
  // Applied: the mouse has the slot's buttons, and slot 3's PC-side button
  // waits for its first click.
  EXPECT_GT(mouse->state().commandsReceived, 0u);
  EXPECT_FALSE(context->flags.driverRunning.load());
  EXPECT_EQ(context->prompt.buttonToClick.load(), 6);
  EXPECT_EQ(pointer->current.load(), SystemPointerSpeed(state.config.pointerSpeed));
}

TEST_F(WindowTest, WithoutTheMouseOnlyTheMessageShowsAndTheCloseSequenceRuns) {
  Make(MouseKind::kAbsent);
  EXPECT_FALSE(window->Start());
  EXPECT_EQ(messages, std::vector<QString>{QStringLiteral("请插入【ZarvokRT-537】USB鼠标")});
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(finished->count(), 1);
  EXPECT_EQ(input->events(), AltReleases(6));
  EXPECT_EQ(pointer->current.load(), 10);
  EXPECT_EQ(pointer->sets.load(), 1);  // only the close sequence's: nothing was applied
}

TEST_F(WindowTest, AMouseThatCannotBeOpenedIsExplainedWithItsFix) {
  Make(MouseKind::kNoAccess);
  EXPECT_FALSE(window->Start());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], NoAccessMessage());
  EXPECT_TRUE(messages[0].contains(QStringLiteral("packaging/70-velmora.rules /etc/udev/rules.d/")));
  EXPECT_EQ(finished->count(), 1);
}

// The executor found no way to lock the session: the user is told, on the
// window's thread (here without a tray, by a message).
TEST_F(WindowTest, ASessionThatCouldNotBeLockedIsToldToTheUser) {
  Run();
  std::thread([&] { window->SessionNotLocked(); }).join();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.empty(); }, 5000));
  EXPECT_EQ(messages, std::vector<QString>{SessionNotLockedMessage()});
}

TEST_F(WindowTest, AMissingSkinFileIsReportedOnceAndEndsTheProgram) {
  fs::remove(dir / "skins" / "skin_color.ini");
  Make();
  EXPECT_FALSE(window->Start());
  EXPECT_EQ(messages, std::vector<QString>{QStringLiteral("找不到配置文件\nskin_color.ini\n") +
                                           QString::fromStdString((dir / "skins").string())});
  EXPECT_EQ(finished->count(), 1);
  EXPECT_EQ(input->events(), AltReleases(6));
  EXPECT_EQ(mouse, nullptr);  // the mouse was never searched
  window->CloseSequence();    // a second close does nothing
  EXPECT_EQ(input->count(), 6u);
  EXPECT_EQ(finished->count(), 1);
}

// A close request (a termination signal) while start-up shows a message ends
// start-up there: no message after it, nothing more loaded.
TEST_F(WindowTest, ACloseDuringAStartUpMessageEndsStartUp) {
  ini::WriteString(dir / "skins" / "skin_main.ini", "BUTTONPOS", "0", "a,1,2,3,4,t,u,v",
                   velmora::testing::TestFiles());
  fs::remove(dir / "skins" / "skin_color.ini");
  Make();
  onMessage = [this] { window->CloseSequence(); };
  EXPECT_FALSE(window->Start());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].startsWith(QStringLiteral("加载ini错误！")));
  EXPECT_EQ(finished->count(), 1);
  EXPECT_EQ(mouse, nullptr);
}

TEST_F(WindowTest, PointerShowsHoverAndPressedLooks) {
  Run();
  const QImage normal = SkinImage("main_normal.jpg");
  const QImage over = SkinImage("main_over.jpg");
  const QImage down = SkinImage("main_down.jpg");
  QImage shown = Shown();
  EXPECT_TRUE(CornerMatches(shown, down, Main(4)));  // slot 1
  EXPECT_TRUE(CornerMatches(shown, down, Main(9)));  // main tab
  EXPECT_TRUE(CornerMatches(shown, normal, Main(6)));

  MoveTo(Centre(Main(6)));
  EXPECT_TRUE(CornerMatches(Shown(), over, Main(6)));
  Press(Centre(Main(6)));
  EXPECT_TRUE(CornerMatches(Shown(), down, Main(6)));
  // Slot buttons act on release: until then slot 1 stays current.
  EXPECT_EQ(context->config.Snapshot().currentSlot, 1);
  Release(Centre(Main(6)));
  shown = Shown();
  EXPECT_EQ(context->config.Snapshot().currentSlot, 3);
  EXPECT_TRUE(CornerMatches(shown, down, Main(6)));  // now the current slot
  EXPECT_TRUE(CornerMatches(shown, normal, Main(4)));
}

// The regions of the paints the window receives.
class PaintLog : public QObject {
 public:
  std::vector<QRegion> regions;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) regions.push_back(static_cast<QPaintEvent*>(event)->region());
    return false;
  }
};

// A pointer move or a blink of the prompt paints only the buttons and texts
// it changed, and the screen still shows exactly the page painted whole.
TEST_F(WindowTest, HoverAndBlinkRepaintOnlyWhatChangedAndTheScreenShowsTheWholePage) {
  // The pointer first, with the page still: the driver runs, nothing blinks.
  RunWithThePromptStill();
  window->update();
  PaintLog log;
  window->installEventFilter(&log);
  const auto screen = [&] {
    QApplication::processEvents();
    return window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
  };
  ASSERT_EQ(screen(), window->Compose());

  // From one button to the next, each paint holds the two.
  for (const int button : {6, 17, 18, 45}) {
    log.regions.clear();
    MoveTo(Centre(Main(button)));
    ASSERT_EQ(context->pointer.hoverMain.load(), button);
    ASSERT_EQ(log.regions.size(), 1u) << button;
    const QRegion& painted = log.regions[0];
    EXPECT_TRUE(painted.intersects(skin::ToQRect(Main(button)))) << button;
    int64_t pixels = 0;
    for (const QRect& r : painted) pixels += int64_t{r.width()} * r.height();
    EXPECT_LT(pixels * 20, int64_t{window->width()} * window->height()) << button;
    EXPECT_EQ(screen(), window->Compose()) << button;
  }
  // Off every button: the last one goes back to its resting look.
  MoveTo(QPoint(window->width() - 2, window->height() / 2));
  EXPECT_EQ(screen(), window->Compose());

  // The blink: only the status line (its text may be wider than the line's
  // button) and the click marker of button 6.
  context->flags.driverRunning.store(false);
  window->update();
  screen();
  window->StartStatusBlinker();
  log.regions.clear();
  ASSERT_TRUE(QTest::qWaitFor([&] { return log.regions.size() >= 4; }, 5000));
  for (const QRegion& region : log.regions) {
    EXPECT_TRUE(region.intersects(skin::ToQRect(Main(1))));
    EXPECT_TRUE(
        (region - skin::ToQRect(Main(1)).adjusted(-200, -8, 200, 8) - skin::ToQRect(Main(74))).isEmpty());
  }
  window->removeEventFilter(&log);
  // The driver resumes as the listener resumes it: the flag, then a repaint
  // request (the blinker may already have made its last one).
  context->flags.driverRunning.store(true);
  window->Invalidate();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window->statusBlinking(); }, 5000));
  QTest::qWait(50);
  EXPECT_EQ(screen(), window->Compose());
}

// Cancel brings back the settings last applied (slot 6): the slot shown
// current is then the slot they were applied from, not the one chosen since.
TEST_F(WindowTest, CancelShowsTheAppliedSlotCurrentWithItsSettings) {
  Run();
  const MouseConfig applied = context->config.Snapshot().config;
  Click(Main(6));  // slot 3, not applied
  ASSERT_EQ(context->config.Snapshot().currentSlot, 3);
  ASSERT_NE(context->config.Snapshot().config.buttonCodes, applied.buttonCodes);
  Click(Main(2));
  const ConfigState state = context->config.Snapshot();
  EXPECT_EQ(state.config.buttonCodes, applied.buttonCodes);
  EXPECT_EQ(state.currentSlot, 1);
  window->showNormal();
  MoveTo({2, window->height() - 2});
  const QImage shown = Shown();
  EXPECT_TRUE(CornerMatches(shown, SkinImage("main_down.jpg"), Main(4)));
  EXPECT_TRUE(CornerMatches(shown, SkinImage("main_normal.jpg"), Main(6)));
  // A save now writes the settings back where they came from.
  Click(Main(0));
  EXPECT_EQ(ini::ReadString(dir / "config.ini", "Config3", "K6", 8), "18");
}

// Restore defaults throws away every slot and the macros: only after a yes.
TEST_F(WindowTest, RestoreDefaultsAsksFirstAndAGoBackChangesNoFile) {
  Run();
  Click(Main(33));  // the wheel reversed in slot 1, saved
  Click(Main(0));
  ASSERT_EQ(ini::ReadString(dir / "config.ini", "Config1", "WHEEL_STATUS", 8), "1");
  const std::string config = testing::ReadFile(dir / "config.ini");
  const std::string macros = testing::ReadFile(dir / "Macro.dat");
  answer = CVelmoraDlg::Answer::kGoBack;
  Click(Main(16));
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(testing::ReadFile(dir / "config.ini"), config);
  EXPECT_EQ(testing::ReadFile(dir / "Macro.dat"), macros);
  EXPECT_EQ(context->config.Snapshot().config.wheelStatus, 1);
  answer = CVelmoraDlg::Answer::kGoOn;
  Click(Main(16));
  EXPECT_EQ(ini::ReadString(dir / "config.ini", "Config1", "WHEEL_STATUS", 8), "0");
  EXPECT_EQ(context->config.Snapshot().config.wheelStatus, 0);
}

// A change not saved shows in the status line, and a tab or a quit that
// would throw it away asks first: go back keeps it, save writes it,
// discard drops it.
TEST_F(WindowTest, ChangesNotSavedAreShownAndAskedAboutBeforeTheyAreThrownAway) {
  Run();
  context->flags.driverRunning.store(true);
  EXPECT_FALSE(window->CurrentView().unsaved);
  Click(Main(33));
  EXPECT_TRUE(window->CurrentView().unsaved);
  EXPECT_NE(skin::StatusText(window->CurrentView()), skin::StatusText(skin::PageView{}));

  answer = CVelmoraDlg::Answer::kGoBack;
  Click(Main(5));  // slot 2
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(context->config.Snapshot().currentSlot, 1);
  EXPECT_EQ(context->config.Snapshot().config.wheelStatus, 1);

  answer = CVelmoraDlg::Answer::kSave;
  Click(Main(5));
  EXPECT_EQ(context->config.Snapshot().currentSlot, 2);
  EXPECT_EQ(ini::ReadString(dir / "config.ini", "Config1", "WHEEL_STATUS", 8), "1");
  EXPECT_FALSE(window->CurrentView().unsaved);

  Click(Main(33));
  answer = CVelmoraDlg::Answer::kGoBack;
  window->close();  // Alt+F4
  EXPECT_EQ(finished->count(), 0);
  answer = CVelmoraDlg::Answer::kDiscard;
  window->close();
  EXPECT_EQ(finished->count(), 1);
  EXPECT_EQ(questions.size(), 4u);
  EXPECT_EQ(ini::ReadString(dir / "config.ini", "Config2", "WHEEL_STATUS", 8), "0");
}

// Dragging a slider's knob moves it to the stop where the button goes up,
// drawn there, and leaves nothing where it started.
TEST_F(WindowTest, ADraggedSliderKnobStaysWhereItIsDropped) {
  Run();
  const int from = kFirstSliderStop + kDpiStepsPerLevel;  // level 1, stop 0
  const int to = from + 3;
  MoveTo(Centre(Main(from)));
  Press(Centre(Main(from)));
  MoveTo(Centre(Main(from + 1)));
  MoveTo(Centre(Main(to)));
  Release(Centre(Main(to)));
  EXPECT_EQ(context->config.Snapshot().config.dpiSteps[1], 3);
  MoveTo({2, window->height() - 2});
  const QImage shown = Shown();
  const QImage knob = SkinImage("dpi_slider.jpg");
  const skin::SkinButton& drop = Main(to);
  EXPECT_EQ(shown.pixel(drop.x + 2, drop.y + 2), knob.pixel(2, 2));
  EXPECT_TRUE(CornerMatches(shown, SkinImage("main_normal.jpg"), Main(from)));
}

TEST_F(WindowTest, PressOnASlotAndReleaseOnApplyAppliesAndKeepsTheSlot) {
  Run();
  mouse->ClearFeatureReports();
  MoveTo(Centre(Main(5)));
  Press(Centre(Main(5)));
  MoveTo(Centre(Main(3)));
  Release(Centre(Main(3)));
  EXPECT_EQ(context->config.Snapshot().currentSlot, 1);
  EXPECT_FALSE(mouse->featureReports().empty());
}

TEST_F(WindowTest, StatusLineShowsTheWaitingPromptInYellowUntilTheFirstClick) {
  Run();
  // Slot 1 gives button 6 the PC-side resolution cycle: after apply the
  // prompt waits for its click.
  ASSERT_FALSE(context->flags.driverRunning.load());
  ASSERT_EQ(context->prompt.buttonToClick.load(), 6);
  const QImage normal = SkinImage("main_normal.jpg");
  const QImage waiting = Shown();
  EXPECT_GT(Count(Main(1), [&](int x, int y) { return waiting.pixel(x, y) != normal.pixel(x, y); }), 50);
  EXPECT_GT(Count(Main(1),
                  [&](int x, int y) {
                    const QRgb p = waiting.pixel(x, y);
                    return qRed(p) > 140 && qGreen(p) > 140 && qBlue(p) < 90;
                  }),
            20);

  mouse->Press(MouseButtonIndex(6));
  mouse->Release(MouseButtonIndex(6));
  ASSERT_TRUE(WaitUntil([&] { return context->flags.driverRunning.load(); }));
  const QImage running = Shown();
  EXPECT_GT(Count(Main(1), [&](int x, int y) { return waiting.pixel(x, y) != running.pixel(x, y); }), 50);
}

TEST_F(WindowTest, ThePromptBlinksOnTheMainPageOnly) {
  Make();
  window->SetBlinkPeriod(std::chrono::milliseconds(5));
  ASSERT_TRUE(window->Start());
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  ASSERT_FALSE(context->flags.driverRunning.load());
  const QRect status = skin::ToQRect(Main(1));
  const auto statusShown = [&] { return Shown().copy(status); };
  const QImage first = statusShown();
  EXPECT_TRUE(QTest::qWaitFor([&] { return statusShown() != first; }, 2000));
  EXPECT_TRUE(window->statusBlinking());

  Click(Main(11));  // the color page: the blinker ends by itself
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window->statusBlinking(); }, 2000));
  EXPECT_TRUE(context->prompt.numberShown.load());
  Click(Main(9));  // back on the main page it blinks again
  EXPECT_TRUE(window->statusBlinking());
  const QImage again = statusShown();
  EXPECT_TRUE(QTest::qWaitFor([&] { return statusShown() != again; }, 2000));
}

TEST_F(WindowTest, OwnTabNeitherSwitchesNorDragsAndAdvancedIgnoresSave) {
  Run();
  const QPoint before = window->pos();
  Click(Main(9));
  EXPECT_EQ(context->pointer.currentPage.load(), skin::kPageMain);
  EXPECT_EQ(window->pos(), before);

  Click(Main(10));
  ASSERT_EQ(context->pointer.currentPage.load(), skin::kPageAdvanced);
  int chooserCalls = 0;
  window->SetFileChooser([&](CVelmoraDlg::FileDialog) {
    ++chooserCalls;
    return QString();
  });
  Click(Main(0));  // save: main page only
  EXPECT_EQ(chooserCalls, 0);
  EXPECT_EQ(context->pointer.currentPage.load(), skin::kPageAdvanced);
  EXPECT_TRUE(CornerMatches(Shown(), SkinImage("advanced_down.jpg"), Main(10)));
}

// The frame's Import and Export act on every page that draws them.
TEST_F(WindowTest, SettingsImportAndExportActOnEveryPage) {
  Run();
  std::vector<CVelmoraDlg::FileDialog> asked;
  window->SetFileChooser([&](CVelmoraDlg::FileDialog kind) {
    asked.push_back(kind);
    return QString();
  });
  for (const int tab : {9, 10, 11}) {  // main, advanced, light
    Click(Main(tab));
    Click(Main(14));
    Click(Main(15));
  }
  using Kind = CVelmoraDlg::FileDialog;
  EXPECT_EQ(asked, (std::vector<Kind>{Kind::kImportSettings, Kind::kExportSettings, Kind::kImportSettings,
                                      Kind::kExportSettings, Kind::kImportSettings, Kind::kExportSettings}));
}

TEST_F(WindowTest, AdvancedPageControlsAreRecreatedOnEachVisit) {
  Run();
  Click(Main(10));
  QPointer<QLineEdit> repeat = window->findChild<QLineEdit*>(QStringLiteral("control10004"));
  ASSERT_TRUE(repeat);
  EXPECT_TRUE(repeat->isVisible());
  EXPECT_EQ(repeat->geometry(), skin::ToQRect(Layout().repeatCountRect));
  EXPECT_TRUE(window->findChild<QLineEdit*>(QStringLiteral("control10000")));
  EXPECT_TRUE(window->findChild<QListWidget*>(QStringLiteral("control10001")));
  EXPECT_EQ(window->findChild<QListWidget*>(QStringLiteral("control10002"))->geometry(),
            skin::ToQRect(Layout().eventListRect));

  Click(Main(11));
  EXPECT_EQ(context->pointer.currentPage.load(), skin::kPageColor);
  EXPECT_FALSE(repeat);  // destroyed with the page
  EXPECT_EQ(window->findChildren<QListWidget*>().size(), 0);

  Click(Main(10));
  QLineEdit* again = window->findChild<QLineEdit*>(QStringLiteral("control10004"));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(window->findChildren<QListWidget*>().size(), 2);
}

TEST_F(WindowTest, SettingsExportAndImportGoThroughSectionConfig7) {
  Run();
  const fs::path file = dir / "mine.ini";
  window->SetFileChooser([&](CVelmoraDlg::FileDialog kind) {
    EXPECT_TRUE(kind == CVelmoraDlg::FileDialog::kExportSettings ||
                kind == CVelmoraDlg::FileDialog::kImportSettings);
    return QString::fromStdString(file.string());
  });
  Click(Main(15));
  EXPECT_EQ(ini::ReadString(file, "Config7", "K6", 8), "6");
  ini::WriteString(file, "Config7", "K6", "19", velmora::testing::TestFiles());
  Click(Main(14));
  EXPECT_EQ(context->config.Snapshot().config.buttonCodes[5], 19);
  EXPECT_TRUE(messages.empty());

  // A file that is no export is refused with a message, and nothing changes.
  testing::WriteFile(file, "[Config3]\r\nK1=0\r\n");
  const ConfigState before = context->config.Snapshot();
  Click(Main(14));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].startsWith(TranslateCoreMessage(kMessageNotSettingsFileText) + '\n'))
      << messages[0].toStdString();
  EXPECT_EQ(context->config.Snapshot().config, before.config);
}

TEST_F(WindowTest, CloseSequenceRunsInOrder) {
  Run();
  mouse->ClearFeatureReports();
  std::atomic<std::size_t> inputAtClose{99};
  std::atomic<int> speedSetsAtClose{99};
  const int setsBefore = pointer->sets.load();
  mouse->SetFeatureObserver([&](std::span<const uint8_t> report) {
    if (report.size() > 1 && report[1] == 0x20) {
      inputAtClose = input->count();
      speedSetsAtClose = pointer->sets.load();
    }
  });
  pointer->current.store(3);
  input->Clear();
  window->RequestClose();
  ASSERT_TRUE(QTest::qWaitFor([&] { return finished->count() == 1; }));
  EXPECT_EQ(input->events(), AltReleases(6));
  EXPECT_EQ(inputAtClose.load(), 6u);              // the releases come first
  EXPECT_EQ(speedSetsAtClose.load(), setsBefore);  // the speed after the report
  EXPECT_TRUE(mouse->state().closed);
  EXPECT_EQ(pointer->current.load(), 10);
  EXPECT_FALSE(window->isVisible());
}

TEST_F(WindowTest, PointerSpeedIsLeftAloneWhenItCannotBeRead) {
  Run();
  const int sets = pointer->sets.load();
  pointer->readable.store(false);
  window->CloseSequence();
  EXPECT_EQ(pointer->sets.load(), sets);
  EXPECT_TRUE(mouse->state().closed);
}

TEST_F(WindowTest, RemovalOfTheMouseEndsWithoutTheCloseSteps) {
  Run();
  const int sets = pointer->sets.load();
  input->Clear();
  mouse->Unplug();
  ASSERT_TRUE(QTest::qWaitFor([&] { return finished->count() == 1; }));
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(mouse->state().closed);
  EXPECT_EQ(pointer->sets.load(), sets);
  EXPECT_EQ(input->count(), 0u);
  window->CloseSequence();  // the window has gone already
  EXPECT_EQ(input->count(), 0u);
}

TEST_F(WindowTest, WithoutANotificationAreaHidingMinimises) {
  Run();
  ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
  Click(Main(13));
  EXPECT_TRUE(window->isMinimized());
  EXPECT_EQ(context->pointer.hoverMain.load(), skin::kNoButton);
  EXPECT_FALSE(window->trayIcon()->isVisible());
}

// A hidden start where no notification area comes says once how to open
// the driver, instead of running unseen.
TEST_F(WindowTest, AHiddenStartWithoutANotificationAreaSaysHowToOpenTheDriver) {
  Make();
  ASSERT_TRUE(window->Start(CVelmoraDlg::StartMode::kHidden));
  ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
  window->SetTrayGrace(std::chrono::milliseconds(50));
  window->StartInTray();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.empty(); }, 3000));
  EXPECT_EQ(messages, std::vector<QString>{RunsWithoutTrayMessage()});
  EXPECT_TRUE(messages[0].contains(QStringLiteral("velmora --show")));
  QTest::qWait(100);
  EXPECT_EQ(messages.size(), 1u);
}

TEST_F(WindowTest, APowerEventAppliesAgain) {
  Run();
  mouse->ClearFeatureReports();
  window->OnPowerEvent();
  EXPECT_GE(mouse->featureReports().size(), 6u);
}

TEST_F(WindowTest, TheSystemsCloseRequestRunsTheCloseSequence) {
  Run();
  testing::WarningLog log;
  SetLogSink(&log);
  window->close();
  SetLogSink(nullptr);
  EXPECT_EQ(finished->count(), 1);
  EXPECT_TRUE(mouse->state().closed);
  // An orderly end says why in the log.
  const std::vector<std::string> lines = log.Lines();
  EXPECT_NE(
      std::find(lines.begin(), lines.end(), "the driver ends: the window was closed (Alt+F4 or its menu)"),
      lines.end());
}

// The window paints the pages' state markers over each page and hands a
// press on a function field to the main page.
TEST_F(WindowTest, ThePagesPaintTheirMarkersAndAFunctionFieldOpensItsMenu) {
  Run();
  MoveTo({2, window->height() - 2});
  // Level 1's slider knob at its step's stop (step 1: stop 46).
  ASSERT_EQ(context->config.Snapshot().config.dpiSteps[0], 1);
  const QImage shown = Shown();
  const QImage normal = SkinImage("main_normal.jpg");
  EXPECT_GT(Count(Main(46), [&](int x, int y) { return shown.pixel(x, y) != normal.pixel(x, y); }), 20);
  Click(Main(19));
  const skin::CMenuDlg* menu = window->mainPage().menus().menu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->target() - skin::kFirstFunctionField + 1, 3);
}

// The frameless window's system menu: Alt+Space and a right click where a
// press would move the window open it; a right click on a button or on a
// control of the advanced page does not.
TEST_F(WindowTest, TheSystemMenuOpensOnAltSpaceAndOnARightClickOnTheDragAreaOnly) {
  Run();
  QMenu* menu = window->systemMenu();
  ASSERT_NE(menu, nullptr);
  std::vector<std::pair<QString, int>> items;
  for (const QAction* action : menu->actions())
    items.emplace_back(action->text(), action->isSeparator() ? 0 : action->data().toInt());
  EXPECT_EQ(items, (std::vector<std::pair<QString, int>>{{QStringLiteral("最小化(&N)"), 0xF020},
                                                         {QStringLiteral("关闭(&C)"), 0xF060},
                                                         {QString(), 0},
                                                         {QStringLiteral("关于 Velmora(&A)..."), 16}}));

  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  QTest::keyClick(window.get(), Qt::Key_Space, Qt::AltModifier);
  EXPECT_TRUE(menu->isVisible());
  // At the window's corner, as far as the menu's placement inside the
  // screen lets it.
  EXPECT_LE((menu->pos() - window->mapToGlobal(QPoint(0, 0))).manhattanLength(), 8);
  menu->close();

  const auto rightClick = [&](QPoint at) {
    Send(QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
    Send(QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::NoButton);
    const bool opened = menu->isVisible();
    menu->close();
    return opened;
  };
  const QPoint background(2, window->height() - 2);
  ASSERT_TRUE(context->pointer.currentPage.load() == skin::kPageMain);
  EXPECT_TRUE(rightClick(background));
  EXPECT_FALSE(rightClick(Centre(Main(18))));  // a function field
  EXPECT_FALSE(rightClick(Centre(Main(3))));   // apply
  EXPECT_EQ(window->mainPage().menus().menu(), nullptr);

  Click(Main(10));
  ASSERT_EQ(context->pointer.currentPage.load(), skin::kPageAdvanced);
  ASSERT_NE(window->macroListBox(), nullptr);
  EXPECT_FALSE(rightClick(window->macroListBox()->geometry().center()));
  EXPECT_TRUE(rightClick(background));
  EXPECT_EQ(finished->count(), 0);
}

TEST_F(WindowTest, AboutShowsTheVersionAndOkClosesIt) {
  Run();
  QString caption, version, second;
  QTimer::singleShot(0, [&] {
    auto* about = dynamic_cast<CAboutDlg*>(QApplication::activeModalWidget());
    if (about == nullptr) {
      ADD_FAILURE() << "no About box";
      if (QWidget* other = QApplication::activeModalWidget()) other->close();
      return;
    }
    caption = about->windowTitle();
    version = about->versionLine();
    second = about->secondLine();
    about->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  });
  window->systemMenu()->actions().at(3)->trigger();  // "&About Velmora..."
  EXPECT_EQ(caption, QStringLiteral("About Velmora"));
  EXPECT_EQ(version, QStringLiteral("Velmora Version " VELMORA_VERSION));
  EXPECT_EQ(second, QStringLiteral("ZarvokRT-537游戏鼠标驱动"));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(finished->count(), 0);
  EXPECT_TRUE(window->isVisible());
}

TEST_F(WindowTest, TheSystemMenusMinimiseMinimisesAndItsCloseRunsTheCloseSequence) {
  Run();
  window->systemMenu()->actions().at(0)->trigger();
  EXPECT_TRUE(window->isMinimized());
  EXPECT_EQ(finished->count(), 0);
  window->showNormal();

  input->Clear();
  window->systemMenu()->actions().at(1)->trigger();
  EXPECT_EQ(finished->count(), 1);
  EXPECT_EQ(input->events(), AltReleases(6));
  EXPECT_TRUE(mouse->state().closed);
  EXPECT_EQ(pointer->current.load(), 10);
  EXPECT_FALSE(window->isVisible());
}

// What the screen held when the window was asked for each frame of a paint
// burst: at each update request the screen still shows the frame before it.
class FrameLog : public QObject {
 public:
  explicit FrameLog(QWidget& window) : window_(window) { window_.installEventFilter(this); }
  ~FrameLog() override { window_.removeEventFilter(this); }
  std::vector<QImage> frames;

  QImage Screen() const {
    return window_.screen()->grabWindow(window_.winId()).toImage().convertToFormat(QImage::Format_RGB32);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::UpdateRequest) frames.push_back(Screen());
    return false;
  }

 private:
  QWidget& window_;
};

// Each frame shown while a tab's press switches the page is the new page as
// it settles: no pixel of the page left (around the lists) and no empty list
// or stale counter.
TEST_F(WindowTest, APageSwitchShowsTheWholeNewPageInItsFirstFrame) {
  // The driver runs: no blinking prompt changes the main page meanwhile.
  RunWithThePromptStill();
  // (The color page's light preview changes by itself: it is left out.)
  for (const auto& [tab, page] :
       {std::pair{skin::kTabAdvanced, skin::kPageAdvanced}, std::pair{skin::kTabMain, skin::kPageMain},
        std::pair{skin::kTabAdvanced, skin::kPageAdvanced}}) {
    MoveTo(Centre(Main(tab)));
    QApplication::processEvents();
    std::vector<QImage> frames;
    QImage settled;
    {
      FrameLog log(*window);
      Press(Centre(Main(tab)));
      ASSERT_EQ(context->pointer.currentPage.load(), page);
      QTest::qWait(100);
      settled = log.Screen();
      // Each request's screen is the frame before it: the first shows the
      // page left, the others each frame of the new page.
      ASSERT_FALSE(log.frames.empty());
      frames.assign(log.frames.begin() + 1, log.frames.end());
      frames.push_back(settled);
    }
    Release(Centre(Main(tab)));
    for (std::size_t i = 0; i < frames.size(); ++i) {
      ASSERT_EQ(frames[i].size(), settled.size());
      int differing = 0;
      for (int y = 0; y < settled.height(); ++y) {
        for (int x = 0; x < settled.width(); ++x) differing += frames[i].pixel(x, y) != settled.pixel(x, y);
      }

      EXPECT_EQ(differing, 0) << "page " << page << ", frame " << i << " of " << frames.size();
    }
  }
}

}  // namespace
}  // namespace velmora
