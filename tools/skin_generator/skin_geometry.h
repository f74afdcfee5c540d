// Geometry of the default skin, shared by the layout data and the drawing.
#pragma once

#include "skin/skin_layout.h"

namespace velmora::skin::design {

struct Box {
  int x, y, w, h;
  constexpr int right() const { return x + w; }
  constexpr int bottom() const { return y + h; }
};

// Window areas.
inline constexpr Box kTitleBar{0, 0, 840, 52};
inline constexpr Box kSidebar{16, 64, 188, 420};
inline constexpr Box kContent{216, 64, 608, 420};
inline constexpr Box kBottomBar{16, 496, 808, 52};
inline constexpr int kCorner = 16;  // chamfer of the window's corners

// Frame.
inline constexpr Box kTagline{61, 31, 200, 16};  // caption under the logo's name
inline constexpr Box kMinimise{748, 12, 36, 28};
inline constexpr Box kToTray{788, 12, 36, 28};
constexpr Box TabBox(int t) {
  return {24, 74 + 46 * t, 172, 40};
}
inline constexpr int kProfilesCaptionY = 226;
// The caption the window draws left of the rule at kProfilesCaptionY.
inline constexpr Box kProfilesCaption{30, 219, 84, 15};
constexpr Box SlotBox(int s) {
  return {24, 246 + 37 * s, 172, 31};
}
inline constexpr Box kImport{24, 440, 84, 30};
inline constexpr Box kExport{112, 440, 84, 30};
inline constexpr Box kStatus{28, 508, 384, 28};
inline constexpr Box kReset{432, 506, 96, 32};
inline constexpr Box kSave{536, 506, 88, 32};
inline constexpr Box kApply{632, 506, 88, 32};
inline constexpr Box kCancel{728, 506, 88, 32};

// Main page.
inline constexpr Box kKeysHeading{238, 76, 64, 22};
constexpr Box FunctionBadge(int k) {
  return {236, 108 + 33 * k, 24, 26};
}
constexpr Box FunctionField(int k) {
  return {266, 108 + 33 * k, 196, 26};
}
inline constexpr Box kMouseArea{478, 72, 170, 236};
// Badges on the mouse drawing for buttons 1 to 6: left, right, wheel,
// back (the rear side button), forward (the front one), DPI.
constexpr Box ClickMarker(int k) {
  constexpr Box markers[] = {{521, 124, 22, 22}, {583, 124, 22, 22}, {552, 98, 22, 22},
                             {486, 226, 22, 22}, {486, 192, 22, 22}, {552, 160, 22, 22}};
  return markers[k];
}
inline constexpr Box kWheelHeading{674, 76, 64, 22};
inline constexpr Box kWheel0{668, 108, 148, 30};
inline constexpr Box kWheel1{668, 146, 148, 30};
inline constexpr Box kDpiPanel{224, 318, 592, 158};
inline constexpr Box kDpiHeading{238, 324, 64, 22};
inline constexpr int kScaleY = 326;
constexpr int LevelRowY(int level) {
  return 352 + 31 * level;
}
constexpr Box LevelBox(int level) {
  return {236, LevelRowY(level), 26, 26};
}
constexpr Box LevelSelect(int level) {
  return {270, LevelRowY(level), 70, 26};
}
inline constexpr int kTrackLeft = 352;
inline constexpr int kStopWidth = 92;
// Stops sit by resolution, low to high: step codes 1, 2, 3, 4 (1200 to 2400)
// from the left, then code 0 (3200) at the right end.
constexpr int StopColumn(int step) {
  return (step + 4) % 5;
}
constexpr Box SliderStop(int level, int step) {
  return {kTrackLeft + kStopWidth * StopColumn(step), LevelRowY(level), kStopWidth, 26};
}

// Color page.
inline constexpr Box kModeHeading{238, 76, 64, 22};
constexpr Box LedMode(int m) {
  return {232, 106 + 44 * m, 212, 36};
}
inline constexpr Box kDpiValueHeading{238, 298, 78, 22};
inline constexpr Box kDpiValue{232, 326, 146, 44};
inline constexpr Box kDpiUnit{382, 326, 62, 44};
inline constexpr Box kPreviewHeading{478, 76, 64, 22};
inline constexpr Box kPreview{466, 104, 344, 336};
inline constexpr Box kPreviewNote{466, 446, 344, 22};
// Caption over the legend of the levels' colours.
inline constexpr Box kLevelColoursCaption{234, 389, 200, 15};

// Advanced page.
inline constexpr Box kListHeading{238, 76, 50, 22};
inline constexpr CornerRect kMacroListRect{232, 104, 392, 346};
inline constexpr Box kNameHeading{232, 356, 50, 26};
inline constexpr CornerRect kMacroNameRect{288, 356, 392, 382};
inline constexpr Box kMacroAdd{232, 392, 76, 30};
inline constexpr Box kMacroDelete{316, 392, 76, 30};
inline constexpr Box kMacroImport{232, 432, 76, 30};
inline constexpr Box kMacroExport{316, 432, 76, 30};
inline constexpr Box kEventsHeading{414, 76, 64, 22};
inline constexpr Box kPressCount{520, 76, 52, 22};
inline constexpr Box kReleaseCount{578, 76, 52, 22};
inline constexpr CornerRect kEventListRect{408, 104, 632, 422};
inline constexpr Box kRecord{408, 432, 224, 30};
inline constexpr Box kRepeatHeading{654, 76, 64, 22};
inline constexpr CornerRect kRepeatCountRect{648, 106, 732, 132};
inline constexpr Box kSaveCount{740, 104, 76, 30};
inline constexpr Box kRepeatMode{648, 142, 168, 30};
inline constexpr Box kMacroModeHeading{654, 194, 78, 22};
inline constexpr Box kMacroMode{648, 222, 168, 30};
inline constexpr Box kSpeedHeading{654, 274, 64, 22};
constexpr Box SpeedBox(int s) {
  return {648 + 58 * s, 302, 52, 30};
}
// The speed scale under the three choices: its two ends' captions over a bar,
// then a note on using macros.
inline constexpr Box kSpeedScaleLow{648, 336, 110, 16};
inline constexpr Box kSpeedScaleHigh{758, 336, 58, 16};
inline constexpr Box kSpeedScaleBar{648, 356, 168, 3};
inline constexpr Box kMacroNote{648, 380, 168, 80};

// Warning window.
inline constexpr int kWarningWidth = 380;
inline constexpr int kWarningHeight = 156;
inline constexpr Box kWarnMessage{20, 48, 340, 36};
// Captions in the band at the top: the window's title, and what the skin's
// question is about.
inline constexpr Box kWarnTitle{54, 12, 100, 18};
inline constexpr Box kWarnSubject{160, 14, 150, 14};
inline constexpr Box kWarnGoOn{64, 104, 110, 32};
inline constexpr Box kWarnCancel{206, 104, 110, 32};

// Function menus: ten rows, and twelve in the sub-menu image, one pixel line
// more at the bottom for the border.
inline constexpr int kMenuWidth = 168;
inline constexpr int kMenuRow = 26;
inline constexpr int kMenuRows = 10;
inline constexpr int kSubMenuRows = 12;

}  // namespace velmora::skin::design
