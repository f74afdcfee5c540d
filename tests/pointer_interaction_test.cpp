// The pointer rules of the main window on the shipped skin's layout: hit
// ranges per page, press versus release actions, page switching.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "skin/pointer_interaction.h"
#include "tests/test_support.h"

namespace velmora::skin {
namespace {

// Each override appends one string in call order, with numeric arguments written into it, so
// SetLevelStep(1, 3) becomes "step1.3". Tests compare whole vectors and so check the order as well
// as the calls. The recorder changes no PointerState, so a flag or page that changes during a test
// was changed by the controller or by the test itself.
class RecordingActions : public WindowActions {
 public:
  std::vector<std::string> calls;

  void InvalidateWindow() override { calls.push_back("invalidate"); }
  void InvalidateRepaintRegion() override { calls.push_back("invalidateRegion"); }
  void InvalidateChanges() override { calls.push_back("invalidateChanges"); }
  void UpdateNow() override { calls.push_back("update"); }
  void DragWindow(int, int) override { calls.push_back("drag"); }
  void SaveCurrentSlot() override { calls.push_back("save"); }
  void ImportSettings() override { calls.push_back("importSettings"); }
  void ExportSettings() override { calls.push_back("exportSettings"); }
  void SetWheel(int32_t s) override { calls.push_back("wheel" + std::to_string(s)); }
  void ToggleMacroMode() override { calls.push_back("macroMode"); }
  void SetPointerSpeedChoice(int c) override { calls.push_back("speed" + std::to_string(c)); }
  void SetLedStatus(int m) override { calls.push_back("led" + std::to_string(m)); }
  void RevertToApplied() override { calls.push_back("revert"); }
  void HideToTray() override { calls.push_back("tray"); }
  void Apply() override { calls.push_back("apply"); }
  void SelectSlot(int32_t s) override { calls.push_back("slot" + std::to_string(s)); }
  void Minimise() override { calls.push_back("minimise"); }
  void ResetToDefaults() override { calls.push_back("reset"); }
  void EnsureStatusBlinker() override { calls.push_back("blinker"); }
  void EnsureLedPreview() override { calls.push_back("ledPreview"); }
  void CreateAdvancedControls() override { calls.push_back("createControls"); }
  void DestroyAdvancedControls() override { calls.push_back("destroyControls"); }
  void OpenFunctionMenu(int k) override { calls.push_back("menu" + std::to_string(k)); }
  void CloseFunctionMenu() override { calls.push_back("closeMenu"); }
  void ToggleLevelEnable(int l) override { calls.push_back("levelOn" + std::to_string(l)); }
  void SelectLevel(int l) override { calls.push_back("level" + std::to_string(l)); }
  void SetLevelStep(int l, int s) override {
    calls.push_back("step" + std::to_string(l) + "." + std::to_string(s));
  }
  void ImportMacros() override { calls.push_back("importMacros"); }
  void ExportMacros() override { calls.push_back("exportMacros"); }
  void AddMacro() override { calls.push_back("addMacro"); }
  void DeleteMacro() override { calls.push_back("deleteMacro"); }
  void ToggleRecording() override { calls.push_back("record"); }
  void SaveRepeatCount() override { calls.push_back("saveCount"); }
  void ToggleRepeatMode() override { calls.push_back("repeatMode"); }
  void FillMacroList() override { calls.push_back("fillList"); }

  // The calls other than repaint requests.
  std::vector<std::string> Actions() const {
    std::vector<std::string> out;
    for (const std::string& c : calls) {
      // The match is on the whole string, so a repaint request added to the recorder has to be
      // named here too, or it turns up in every comparison of Actions().
      if (c != "invalidate" && c != "invalidateRegion" && c != "invalidateChanges" && c != "update")
        out.push_back(c);
    }
    return out;
  }
};

using Calls = std::vector<std::string>;

// The layout is loaded once and shared by the suite, while the state, the recorder and the
// controller are new for each test, so no hover, page or recorded call carries over.
class PointerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // This has to run before a fixture is built, because the initializer of controller
    // dereferences layout_. GoogleTest calls it ahead of the first test of the suite.
    layout_ = new SkinLayout;
    ASSERT_TRUE(LoadPageLayout(testing::SourcePath("skins"), *layout_, [](std::string_view) {}));
  }
  static void TearDownTestSuite() { delete layout_; }

  // Integer division picks the middle pixel: x 10 with width 5 gives 12. The move hits the
  // intended button only if no button of a lower index in the same table covers that pixel.
  void MoveTo(const SkinButton& b) { controller.Move(b.x + b.width / 2, b.y + b.height / 2); }
  void MoveToMain(int i) { MoveTo(layout_->mainButtons[static_cast<std::size_t>(i)]); }
  // A click on the main button i: move, press, release.
  void Click(const SkinButton& b) {
    // The move comes first because a press acts on the hover that Move stored; other tests press
    // at (0, 0) and still reach the hovered button.
    MoveTo(b);
    controller.Press(b.x + b.width / 2, b.y + b.height / 2);
    controller.Release();
  }
  void ClickMain(int i) { Click(layout_->mainButtons[static_cast<std::size_t>(i)]); }
  // A press on an empty spot of the window (no button of any table).
  void PressEmpty() {
    controller.Move(830, 300);
    // These checks guard the chosen spot against a changed skin. A failing ASSERT returns from
    // this helper only, so the press is then not sent and the calling test goes on to its own
    // expectations.
    ASSERT_EQ(state.hoverMain.load(), kNoButton);
    ASSERT_EQ(state.hoverColor.load(), kNoButton);
    ASSERT_EQ(state.hoverAdvanced.load(), kNoButton);
    controller.Press(830, 300);
  }
  // Switches directly instead of clicking a tab, then drops the entry and exit calls this
  // recorded, so that a test sees only what it does afterwards.
  void GoTo(int page) {
    controller.SwitchPage(page);
    actions.calls.clear();
  }

  static SkinLayout* layout_;
  PointerState state;
  RecordingActions actions;
  // Members are initialized in the order they are declared, so state and actions must stay above
  // the controller that is built from them.
  PointerController controller{*layout_, state, actions};
};

SkinLayout* PointerTest::layout_ = nullptr;

TEST(FindButtonAt, CoversXToXPlusWidthMinusOneAndLowerIndicesWin) {
  // Entry 0 covers 10 to 14 on both axes, entry 1 covers 12 to 21, and entry 2 covers 0 to 99 and
  // so encloses the other two. The last argument of FindButtonAt is the highest index searched,
  // itself included: 2 takes in the whole table, 1 leaves out entry 2.
  const std::vector<SkinButton> table = {{10, 10, 5, 5, ""}, {12, 12, 10, 10, ""}, {0, 0, 100, 100, ""}};
  EXPECT_EQ(FindButtonAt(10, 10, table, 2), 0);
  EXPECT_EQ(FindButtonAt(14, 14, table, 2), 0);  // overlap of 0 and 1: 0 wins
  EXPECT_EQ(FindButtonAt(15, 14, table, 2), 1);  // the column x + width is outside 0
  EXPECT_EQ(FindButtonAt(14, 15, table, 2), 1);  // the row y + height too
  EXPECT_EQ(FindButtonAt(50, 50, table, 2), 2);
  EXPECT_EQ(FindButtonAt(50, 50, table, 1), kNoButton);  // past the searched range
  EXPECT_EQ(FindButtonAt(200, 200, table, 2), kNoButton);
  EXPECT_EQ(FindButtonAt(50, 50, table, 99), 2);  // a range past the table is bounded
}

TEST_F(PointerTest, HitRangesDependOnThePage) {
  const SkinButton& stop = layout_->mainButtons[47];  // a slider stop: main page only
  controller.Move(stop.x + 1, stop.y + 1);
  EXPECT_EQ(state.hoverMain.load(), 47);
  GoTo(kPageColor);
  // The point is the same as before, so only the page can account for the lost hit.
  controller.Move(stop.x + 1, stop.y + 1);
  EXPECT_EQ(state.hoverMain.load(), kNoButton);
  // Color and advanced hover indices are computed on every page, within their ranges.
  MoveTo(layout_->colorButtons[3]);
  EXPECT_EQ(state.hoverColor.load(), 3);
  MoveTo(layout_->advancedButtons[10]);
  EXPECT_EQ(state.hoverAdvanced.load(), 10);
  // Not hit-tested: color 5..11, advanced 12..19.
  MoveTo(layout_->colorButtons[11]);
  EXPECT_EQ(state.hoverColor.load(), kNoButton);
  MoveTo(layout_->advancedButtons[16]);
  EXPECT_EQ(state.hoverAdvanced.load(), kNoButton);
}

TEST_F(PointerTest, HoverChangesRepaintWhatChangedAtOnce) {
  EXPECT_EQ(state.hoverMain.load(), kNoButton);  // nothing hovered before the first move
  MoveToMain(3);
  EXPECT_EQ(actions.calls, (Calls{"invalidateChanges", "update"}));
  actions.calls.clear();
  // The same point again must stay silent: a repaint follows a change of hover, not each move.
  MoveToMain(3);  // no change, no repaint
  EXPECT_TRUE(actions.calls.empty());

  // Where buttons of two tables overlap, both hovers change with one paint.
  const SkinButton& field = layout_->mainButtons[17];
  const SkinButton& led = layout_->colorButtons[0];
  // The larger of the two left edges and of the two top edges is the top left corner of the
  // overlap, if there is one. Edges at 10 and 14 give 14. The ASSERT below confirms that the point
  // is still short of both right and bottom edges.
  const int x = std::max(field.x, led.x), y = std::max(field.y, led.y);
  ASSERT_TRUE(x < field.x + field.width && x < led.x + led.width && y < field.y + field.height &&
              y < led.y + led.height)
      << "the shipped skin's function field 1 and LED button 1 overlap";
  controller.Move(x, y);
  EXPECT_EQ(state.hoverMain.load(), 17);
  EXPECT_EQ(state.hoverColor.load(), 0);
  EXPECT_EQ(actions.calls, (Calls{"invalidateChanges", "update"}));
  actions.calls.clear();

  GoTo(kPageAdvanced);
  controller.Move(830, 300);  // off every button
  // Leaving a button may itself ask for a repaint, so those calls are dropped and the check below
  // sees only the entry into advanced button 2.
  actions.calls.clear();
  MoveTo(layout_->advancedButtons[2]);
  EXPECT_EQ(actions.calls, (Calls{"invalidateChanges", "update"}));
}

TEST_F(PointerTest, MainPagePressActions) {
  struct Case {
    int button;
    Calls expected;
  };
  // Most arguments are the button's offset in its group: 17 to 22 give menu1 to menu6, 27 gives
  // levelOn0 and 41 gives level0. Slider stops start at 45 with five to a level, so 53 is offset
  // 8, which is level 1, stop 3, and 64 is offset 19, level 3, stop 4. All cases share one
  // controller; the recorder never sets functionMenuOpen, so a menu click adds no closeMenu to the
  // next case.
  const std::vector<Case> cases = {
      {0, {"save"}},
      {14, {"importSettings"}},
      {15, {"exportSettings"}},
      {17, {"menu1"}},
      {22, {"menu6"}},
      {27, {"levelOn0"}},
      {30, {"levelOn3"}},
      {32, {"wheel0"}},
      {33, {"wheel1"}},
      {41, {"level0"}},
      {44, {"level3"}},
      {45, {"step0.0"}},
      {53, {"step1.3"}},
      {64, {"step3.4"}},
      {9, {}},
      {3, {"apply"}},
      {1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    actions.calls.clear();
    ClickMain(c.button);
    EXPECT_EQ(actions.Actions(), c.expected);
  }
}

TEST_F(PointerTest, PressOnNothingDragsButAButtonOutsideTheRangeCountsAsNothing) {
  PressEmpty();
  EXPECT_EQ(actions.Actions(), Calls{"drag"});
  EXPECT_FALSE(state.pointerPressed.load());  // no button: the flag stays clear
  controller.Release();

  // The click marker 69 is only drawn, never hit-tested.
  actions.calls.clear();
  const SkinButton& marker = layout_->mainButtons[69];
  // One pixel inside the marker's corner. The ASSERT that follows also rules out that another main
  // button covers this point, which would make the press act on that button instead of dragging.
  controller.Move(marker.x + 1, marker.y + 1);
  ASSERT_EQ(state.hoverMain.load(), kNoButton);
  controller.Press(marker.x + 1, marker.y + 1);
  EXPECT_EQ(actions.Actions(), Calls{"drag"});
}

TEST_F(PointerTest, PressSetsTheFlagAndReleaseClearsIt) {
  MoveToMain(5);
  // The press is given (0, 0), not the centre of button 5: the flag follows the stored hover, not
  // the coordinates passed in.
  controller.Press(0, 0);
  EXPECT_TRUE(state.pointerPressed.load());
  controller.Release();
  EXPECT_FALSE(state.pointerPressed.load());
}

TEST_F(PointerTest, ReleaseDecidesByTheButtonUnderThePointer) {
  MoveToMain(5);
  controller.Press(0, 0);
  EXPECT_TRUE(actions.Actions().empty());  // slots act on release
  // The pointer changes buttons while pressed. A release that remembered the pressed button would
  // record slot2 here, since slot buttons count from 4 as slot1.
  MoveToMain(3);
  controller.Release();
  EXPECT_EQ(actions.Actions(), Calls{"apply"});  // applies; slot 2 is not chosen
}

TEST_F(PointerTest, ReleaseActionsWorkOnEveryPage) {
  struct Case {
    int button;
    Calls expected;
    // True for 2, 12 and 13, the buttons that hide or minimise the window. A hover kept there
    // would still name the button when the window comes back.
    bool clearsHover;
  };
  const std::vector<Case> cases = {
      {2, {"revert", "tray"}, true}, {3, {"apply"}, false}, {4, {"slot1"}, false},  {8, {"slot5"}, false},
      {12, {"minimise"}, true},      {13, {"tray"}, true},  {16, {"reset"}, false},
  };
  for (const int page : {kPageMain, kPageAdvanced, kPageColor}) {
    GoTo(page);
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << "page " << page << " button " << c.button);
      actions.calls.clear();
      ClickMain(c.button);
      EXPECT_EQ(actions.Actions(), c.expected);
      EXPECT_EQ(state.hoverMain.load() == kNoButton, c.clearsHover);
      // Works the hover out again at the corner, so that no case starts with the hover left by the
      // last click.
      controller.Move(0, 0);
    }
  }
}

TEST_F(PointerTest, CancelRevertsBeforeHidingAndRepaintsLast) {
  ClickMain(2);
  ASSERT_GE(actions.calls.size(), 3u);
  // Only the last three calls are compared, because the move onto the button records repaints
  // before them. The size check above keeps end() - 3 from reaching before the start of the
  // vector.
  EXPECT_EQ((Calls{actions.calls.end() - 3, actions.calls.end()}), (Calls{"revert", "tray", "invalidate"}));
}

TEST_F(PointerTest, OwnTabNeitherSwitchesNorDrags) {
  for (const auto& [page, tab] : {std::pair{kPageMain, kTabMain}, std::pair{kPageAdvanced, kTabAdvanced},
                                  std::pair{kPageColor, kTabColor}}) {
    GoTo(page);
    ClickMain(tab);
    // An empty list means two things: no entry or exit work was done, and the press was not taken
    // for one on an empty spot, which would record a drag.
    EXPECT_TRUE(actions.Actions().empty()) << "page " << page;
    EXPECT_EQ(state.currentPage.load(), page);
  }
}

// Save is the main page's; the settings' import and export act on every page.
TEST_F(PointerTest, OtherPagesIgnoreSaveAndTakeImportAndExport) {
  for (const int page : {kPageAdvanced, kPageColor}) {
    GoTo(page);
    // For button 0 the empty list rules out a drag as well as a save.
    const std::vector<std::pair<int, Calls>> cases = {
        {0, {}}, {14, {"importSettings"}}, {15, {"exportSettings"}}};
    for (const auto& [button, expected] : cases) {
      actions.calls.clear();
      ClickMain(button);
      EXPECT_EQ(actions.Actions(), expected) << "page " << page << ", button " << button;
    }
  }
}

TEST_F(PointerTest, AdvancedPagePressActions) {
  GoTo(kPageAdvanced);
  // These are indices into the advanced table, not the main one. The speed buttons pass their own
  // index as the choice, so button 8 records speed8, with no base taken off.
  const std::vector<std::pair<int, Calls>> cases = {
      {0, {"importMacros"}}, {1, {"exportMacros"}}, {2, {"addMacro"}},   {3, {"deleteMacro"}},
      {4, {"record"}},       {5, {"saveCount"}},    {6, {"repeatMode"}}, {7, {"macroMode"}},
      {8, {"speed8"}},       {9, {"speed9"}},       {10, {"speed10"}},
  };
  for (const auto& [button, expected] : cases) {
    actions.calls.clear();
    Click(layout_->advancedButtons[static_cast<std::size_t>(button)]);
    EXPECT_EQ(actions.Actions(), expected) << button;
  }
  actions.calls.clear();
  PressEmpty();
  EXPECT_EQ(actions.Actions(), Calls{"drag"});
  controller.Release();
  // A frame button without a press action on this page: no drag either.
  actions.calls.clear();
  MoveToMain(0);
  controller.Press(0, 0);
  EXPECT_TRUE(actions.Actions().empty());
}

TEST_F(PointerTest, ColorPagePressActions) {
  GoTo(kPageColor);
  // The index of the color button is passed on unchanged as the LED mode, so buttons 0 to 3 record
  // led0 to led3.
  for (int mode = 0; mode <= 3; ++mode) {
    actions.calls.clear();
    Click(layout_->colorButtons[static_cast<std::size_t>(mode)]);
    EXPECT_EQ(actions.Actions(), Calls{"led" + std::to_string(mode)});
  }
  actions.calls.clear();
  PressEmpty();
  EXPECT_EQ(actions.Actions(), Calls{"drag"});
}

TEST_F(PointerTest, PageSwitchesDoTheirEntryAndExitWork) {
  ClickMain(kTabAdvanced);
  EXPECT_EQ(state.currentPage.load(), kPageAdvanced);
  // The controls must exist before the list in them can be filled, so the order matters here.
  EXPECT_EQ(actions.Actions(), (Calls{"createControls", "fillList"}));

  actions.calls.clear();
  ClickMain(kTabColor);
  EXPECT_EQ(state.currentPage.load(), kPageColor);
  // The entry work of the new page comes before the exit work of the old one.
  EXPECT_EQ(actions.Actions(), (Calls{"ledPreview", "destroyControls"}));

  actions.calls.clear();
  ClickMain(kTabAdvanced);
  EXPECT_EQ(actions.Actions(), (Calls{"createControls", "fillList"}));

  actions.calls.clear();
  ClickMain(kTabMain);
  EXPECT_EQ(state.currentPage.load(), kPageMain);
  EXPECT_EQ(actions.Actions(), (Calls{"blinker", "destroyControls"}));

  actions.calls.clear();
  ClickMain(kTabColor);
  ClickMain(kTabMain);
  // Controls are destroyed only on leaving the advanced page, so a round trip between main and
  // color records just the two entry calls.
  EXPECT_EQ(actions.Actions(), (Calls{"ledPreview", "blinker"}));  // no controls to destroy
}

TEST_F(PointerTest, EnteringTheAdvancedPagePaintsOnceWithTheControlsFilled) {
  controller.SwitchPage(kPageAdvanced);
  // The full list is compared, repaints included. The region is only marked at first; the
  // immediate paint comes last, since one made before fillList would show the controls without
  // their entries.
  EXPECT_EQ(actions.calls, (Calls{"invalidateRegion", "createControls", "fillList", "update"}));
}

TEST_F(PointerTest, APressOnTheMainPageClosesAnOpenFunctionMenuFirst) {
  // Set by hand, because the recorder's OpenFunctionMenu only notes the call and leaves the flag
  // alone.
  state.functionMenuOpen = true;
  ClickMain(18);
  EXPECT_EQ(actions.Actions(), (Calls{"closeMenu", "menu2"}));
  // The recorder's CloseFunctionMenu does not touch the flag either, so it is the controller that
  // clears it.
  EXPECT_FALSE(state.functionMenuOpen);

  state.functionMenuOpen = true;
  actions.calls.clear();
  PressEmpty();
  EXPECT_EQ(actions.Actions(), (Calls{"closeMenu", "drag"}));
}

// A knob dragged along its slider follows the pointer to each stop of that
// slider, and no further once the button is up or past its own slider.
TEST_F(PointerTest, ADraggedSliderKnobFollowsThePointerAlongItsSlider) {
  GoTo(kPageMain);
  // In the numbering of MainPagePressActions, where 45 is step0.0 and 53 is step1.3, this is
  // button 50.
  const int level1 = kFirstSliderStop + kDpiStepsPerLevel;  // level 1, stop 0
  MoveToMain(level1);
  const SkinButton& first = layout_->mainButtons[static_cast<std::size_t>(level1)];
  controller.Press(first.x + first.width / 2, first.y + first.height / 2);
  // The pointer jumps over stop 1, so no step1.1 is recorded: only stops that a move lands on
  // count.
  MoveToMain(level1 + 2);
  MoveToMain(level1 + 3);
  MoveToMain(level1 + kDpiStepsPerLevel);  // level 2's first stop: not this slider
  controller.Release();
  MoveToMain(level1 + 1);  // the button is up
  // The press gives the first entry and the two moves within the slider give the others. The move
  // to level 2, the release and the move after it add nothing.
  EXPECT_EQ(actions.Actions(), (Calls{"step1.0", "step1.2", "step1.3"}));
}

}  // namespace
}  // namespace velmora::skin
