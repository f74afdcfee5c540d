// Where everything of the default skin sits. The window is 840 x 560: a title
// bar, a sidebar with the page tabs and the five slots, the page's content
// panel, and a bottom bar with the status line and the slot actions. The
// frame (main buttons 0 to 16) is the same on every page.
#include <string>

#include "config/text_encoding.h"
#include "tools/skin_generator/skin_design.h"
#include "tools/skin_generator/skin_geometry.h"

namespace velmora::skin::design {
namespace {

// The INI key labels and the English texts of one table.
template <std::size_t N>
struct TableLabels {
  // Indexed like the button table they describe. ButtonLine writes the label right after the
  // index, and Unused where it is empty.
  std::array<std::string, N> keys;
  // An empty text means that the button gets no line in the English text set.
  std::array<std::string, N> english;
};

// Button index of table at x, y, w, h, with its Chinese text (the skin's own)
// and its English one (the text set skin_text_en.ini).
template <std::size_t N>
void Put(std::array<SkinButton, N>& table, TableLabels<N>& labels, int index, std::string label, int x, int y,
         int w, int h, std::string text = {}, std::string english = {}) {
  // The button and its two labels go to the same index, which keeps the three arrays parallel.
  // index must be below N, and a second Put at one index replaces the first.
  table[static_cast<std::size_t>(index)] = SkinButton{x, y, w, h, std::move(text)};
  labels.keys[static_cast<std::size_t>(index)] = std::move(label);
  labels.english[static_cast<std::size_t>(index)] = std::move(english);
}

// A caption's INI label and style words, and its English text.
struct CaptionLabels {
  // The name written first on the caption's line, at the caption's index in its table.
  std::array<std::string, kCaptionCount> keys;
  // Kept as the original words because CaptionSection writes them out as they stand instead of
  // rebuilding them from the caption's fields.
  std::array<std::string, kCaptionCount> styles;
  // As with the buttons, an empty text is left out of the English set.
  std::array<std::string, kCaptionCount> english;
};

// What Build produces beside the layout: the names, style words and English texts that only the
// INI files need. DefaultLayout drops it; IniFiles pairs it by index with the layout it was given.
struct Labels {
  TableLabels<kMainButtonCount> main;
  TableLabels<kColorButtonCount> color;
  TableLabels<kAdvancedButtonCount> advanced;
  TableLabels<kWarningButtonCount> warning;
  CaptionLabels mainCaptions;
  CaptionLabels colorCaptions;
  CaptionLabels advancedCaptions;
  CaptionLabels warningCaptions;
};

// The design's captions: small, faint, the Latin ones in capitals.
constexpr uint32_t kCaptionColour = 0x465260;
// The line under the logo's name, brighter than the captions.
constexpr uint32_t kTaglineColour = 0x707E8E;
// The warning window's: its title warm on the amber band, the subject dim.
constexpr uint32_t kWarningTitleColour = 0xFFD696;
// Equal in value to kTaglineColour but a constant of its own, so a change to one leaves the other
// alone.
constexpr uint32_t kWarningSubjectColour = 0x707E8E;

// Caption index of table in box b with its style words, its Chinese text
// (the skin's own) and its English one. style must say what the caption's
// fields hold (CaptionFromValue reads them back).
void PutCaption(CaptionTable& table, CaptionLabels& labels, int index, std::string label, const Box& b,
                std::string style, std::string text, std::string english, uint32_t rgb = kCaptionColour) {
  // Goes through the skin reader's own parser, so that the fields hold what loading the written
  // file would give. The line has the field order of CaptionSection with label, colour and text
  // empty; the sidebar caption becomes ",30,219,84,15,,frame bold spacing=3,".
  SkinCaption caption =
      CaptionFromValue("," + std::to_string(b.x) + "," + std::to_string(b.y) + "," + std::to_string(b.w) +
                       "," + std::to_string(b.h) + ",," + style + ",");
  // The parsed line carried neither colour nor text, so both must be set after the parse, which
  // replaces the whole caption.
  caption.rgb = rgb;
  caption.text = std::move(text);
  const auto i = static_cast<std::size_t>(index);
  table[i] = std::move(caption);
  labels.keys[i] = std::move(label);
  labels.styles[i] = std::move(style);
  labels.english[i] = std::move(english);
}

// The position in this table is the function code, so an entry cannot be moved or inserted without
// shifting the ones after it. Codes 1 to 10 are the main menu, 11 to 20 row 7, 21 to 30 row 8, 31
// to 40 row 10, and 41 onwards the macros. The English table must keep the same order: code 11 is
// 双击 here and "Double click" there. Code 0 is empty, and IniFiles starts its loops at 1 to pass
// over it.
const char* const kFunctionNames[kFunctionNameCount] = {
    "",
    // Main menu rows 1 to 10; rows 7 to 10 open the sub-menus.
    "左键", "右键", "中键", "前进", "后退", "DPI循环", "鼠标功能", "多媒体", "宏", "快捷功能",
    // Row 7: the mouse's own functions, then the computer-side DPI and light.
    "双击", "三连击", "左键连发", "向左滚动", "向右滚动", "禁用按键", "DPI+", "DPI-", "灯光开关", "未定义",
    // Row 8: the mouse's own media keys, then mute.
    "音量+", "音量-", "播放/暂停", "上一曲", "下一曲", "静音", "未定义", "未定义", "未定义", "未定义",
    // Row 10: shortcuts performed on the computer.
    "复制", "粘贴", "全选", "撤销", "关闭窗口", "我的电脑", "锁定电脑", "计算器", "命令提示符", "切换配置",
    // Macro codes show the macro's own name; these are never seen in use.
    "宏1", "宏2", "宏3", "宏4", "宏5", "宏6", "宏7", "宏8", "宏9", "宏10", "宏11", "宏12", "未定义",
    "未定义"};

// The same names in English, short enough for the menu rows and the function
// fields.
const char* const kEnglishFunctionNames[kFunctionNameCount] = {"",
                                                               "Left click",
                                                               "Right click",
                                                               "Middle click",
                                                               "Forward",
                                                               "Back",
                                                               "DPI cycle",
                                                               "Mouse functions",
                                                               "Media",
                                                               "Macro",
                                                               "Shortcuts",
                                                               "Double click",
                                                               "Triple click",
                                                               "Rapid left click",
                                                               "Scroll left",
                                                               "Scroll right",
                                                               "Disable button",
                                                               "DPI up",
                                                               "DPI down",
                                                               "Light on/off",
                                                               "None",
                                                               "Volume up",
                                                               "Volume down",
                                                               "Play/pause",
                                                               "Previous track",
                                                               "Next track",
                                                               "Mute",
                                                               "None",
                                                               "None",
                                                               "None",
                                                               "None",
                                                               "Copy",
                                                               "Paste",
                                                               "Select all",
                                                               "Undo",
                                                               "Close window",
                                                               "File manager",
                                                               "Lock screen",
                                                               "Calculator",
                                                               "Terminal",
                                                               "Next profile",
                                                               "Macro 1",
                                                               "Macro 2",
                                                               "Macro 3",
                                                               "Macro 4",
                                                               "Macro 5",
                                                               "Macro 6",
                                                               "Macro 7",
                                                               "Macro 8",
                                                               "Macro 9",
                                                               "Macro 10",
                                                               "Macro 11",
                                                               "Macro 12",
                                                               "None",
                                                               "None"};

// Fills the layout and its labels side by side, page by page, from the boxes in skin_geometry.h.
// It takes no other input, so each call gives the same result, which lets IniFiles call it again
// just for the labels. The index given to Put is also the key of the button's INI line, so
// renumbering a button changes the written files and must agree with whatever reads the table by
// number.
void Build(SkinLayout& layout, Labels& labels) {
  auto& m = layout.mainButtons;
  auto& ml = labels.main;
  // Frame. Title bar buttons carry icons, no text.
  Put(m, ml, 12, "Minimise", kMinimise.x, kMinimise.y, kMinimise.w, kMinimise.h);
  Put(m, ml, 13, "ToTray", kToTray.x, kToTray.y, kToTray.w, kToTray.h);
  const char* const tabs[] = {"基本设置", "高级设置", "灯光设置"};
  const char* const englishTabs[] = {"Basic", "Advanced", "Lighting"};
  const char* const tabLabels[] = {"TabMain", "TabAdvanced", "TabColor"};
  // The tabs take indices 9 to 11 in the order of the page numbers 0 main, 1 advanced, 2 color.
  // TabBox steps down by 46, so the second tab is at y 74 + 46 = 120.
  for (int t = 0; t < 3; ++t) {
    const Box b = TabBox(t);
    Put(m, ml, 9 + t, tabLabels[t], b.x, b.y, b.w, b.h, tabs[t], englishTabs[t]);
  }
  // Indices 4 to 8. Labels and texts count from one while the index counts from s: s = 0 gives key
  // 4, label Slot1 and the text "配置 1".
  for (int s = 0; s < 5; ++s) {
    const Box b = SlotBox(s);
    Put(m, ml, 4 + s, "Slot" + std::to_string(s + 1), b.x, b.y, b.w, b.h, "配置 " + std::to_string(s + 1),
        "Profile " + std::to_string(s + 1));
  }
  PutCaption(layout.mainCaptions, labels.mainCaptions, 0, "Profiles", kProfilesCaption,
             "frame bold spacing=3", "配置文件", "PROFILES");
  PutCaption(layout.mainCaptions, labels.mainCaptions, 1, "Tagline", kTagline, "frame spacing=3",
             "游戏鼠标驱动", "GAMING MOUSE DRIVER", kTaglineColour);
  Put(m, ml, 14, "ImportSettings", kImport.x, kImport.y, kImport.w, kImport.h, "导入配置", "Import");
  Put(m, ml, 15, "ExportSettings", kExport.x, kExport.y, kExport.w, kExport.h, "导出配置", "Export");
  // A box without text: its INI line ends in an empty text field and the English set has no entry
  // for it.
  Put(m, ml, 1, "Status", kStatus.x, kStatus.y, kStatus.w, kStatus.h);
  // Indices do not follow the position in the bottom bar: from left to right the buttons are 16,
  // 0, 3 and 2.
  Put(m, ml, 16, "Reset", kReset.x, kReset.y, kReset.w, kReset.h, "恢复默认", "Defaults");
  Put(m, ml, 0, "Save", kSave.x, kSave.y, kSave.w, kSave.h, "保存", "Save");
  Put(m, ml, 3, "Apply", kApply.x, kApply.y, kApply.w, kApply.h, "应用", "Apply");
  Put(m, ml, 2, "Cancel", kCancel.x, kCancel.y, kCancel.w, kCancel.h, "取消", "Cancel");

  // Main page: function fields, headings, wheel, levels and sliders.
  Put(m, ml, 35, "KeysHeading", kKeysHeading.x, kKeysHeading.y, kKeysHeading.w, kKeysHeading.h, "按键功能",
      "Buttons");
  // Each mouse button has two entries with the same k: its function field at 17 + k and its badge
  // on the mouse drawing at 69 + k. For k = 2 these are 19 (Button3, at y 108 + 66 = 174) and 71
  // (ClickMarker3, at 552, 98). Changing the order of one group without the other would pair a
  // field with the wrong badge.
  for (int k = 0; k < 6; ++k) {
    const Box b = FunctionField(k);
    Put(m, ml, 17 + k, "Button" + std::to_string(k + 1), b.x, b.y, b.w, b.h);
    const Box marker = ClickMarker(k);
    Put(m, ml, 69 + k, "ClickMarker" + std::to_string(k + 1), marker.x, marker.y, marker.w, marker.h);
  }
  Put(m, ml, 31, "WheelHeading", kWheelHeading.x, kWheelHeading.y, kWheelHeading.w, kWheelHeading.h,
      "滚轮方向", "Wheel");
  Put(m, ml, 32, "WheelNormal", kWheel0.x, kWheel0.y, kWheel0.w, kWheel0.h, "标准", "Normal");
  Put(m, ml, 33, "WheelReversed", kWheel1.x, kWheel1.y, kWheel1.w, kWheel1.h, "反向", "Reversed");
  Put(m, ml, 36, "DpiHeading", kDpiHeading.x, kDpiHeading.y, kDpiHeading.w, kDpiHeading.h, "DPI 设置", "DPI");
  // One DPI level is spread over four blocks of the table: its box at 27 + level, its select
  // button at 41 + level, five slider stops from 45 on, and its current-level marker at 65 +
  // level. Labels count levels from one, the indices from zero.
  for (int level = 0; level < 4; ++level) {
    const std::string n = std::to_string(level + 1);
    const Box box = LevelBox(level);
    Put(m, ml, 27 + level, "LevelOn" + n, box.x, box.y, box.w, box.h);
    const Box select = LevelSelect(level);
    Put(m, ml, 41 + level, "LevelSelect" + n, select.x, select.y, select.w, select.h);
    // The current-level marker is the select button drawn pressed.
    Put(m, ml, 65 + level, "CurrentLevel" + n, select.x, select.y, select.w, select.h);
    // Stops are numbered by step code, not by place on the screen. Level 2, step 3 gets index 45 +
    // 10 + 3 = 58 and label Level3Step3; StopColumn gives (3 + 4) % 5 = 2, so its x is 352 + 2 *
    // 92 = 536. Step 0 goes to column 4, at x 720. The last stop has index 45 + 15 + 4 = 64, just
    // below the markers that begin at 65.
    for (int step = 0; step < 5; ++step) {
      const Box stop = SliderStop(level, step);
      Put(m, ml, 45 + 5 * level + step, "Level" + n + "Step" + std::to_string(step), stop.x, stop.y, stop.w,
          stop.h);
    }
  }
  // With the indices used above, these account for each number from 0 to 79. To put a button at
  // one of them, take it off this list as well: the loop runs after the Puts and would replace the
  // new button's label with Unused.
  for (int unused : {23, 24, 25, 26, 34, 37, 38, 39, 40, 75, 76, 77, 78, 79}) {
    ml.keys[static_cast<std::size_t>(unused)] = "Unused";
  }

  // Only the Chinese names become part of the layout. The English ones go from their table
  // straight into the text set in IniFiles.
  for (int code = 0; code < kFunctionNameCount; ++code) {
    layout.functionNames[static_cast<std::size_t>(code)] = kFunctionNames[code];
  }

  // Color page.
  auto& c = layout.colorButtons;
  auto& cl = labels.color;
  const char* const modes[] = {"慢速循环", "快速循环", "常亮", "关闭"};
  const char* const englishModes[] = {"Slow cycle", "Fast cycle", "Steady", "Off"};
  // The button index equals the mode number, 0 to 3, and so does the number in the label, unlike
  // the slots and levels, whose labels count from one. LedMode steps down by 44, which puts mode 3
  // at y 106 + 132 = 238.
  for (int mode = 0; mode < 4; ++mode) {
    const Box b = LedMode(mode);
    Put(c, cl, mode, "LedMode" + std::to_string(mode), b.x, b.y, b.w, b.h, modes[mode], englishModes[mode]);
  }
  // No button uses 4; the headings and readouts of this page begin at 5.
  cl.keys[4] = "Unused";
  Put(c, cl, 5, "ModeHeading", kModeHeading.x, kModeHeading.y, kModeHeading.w, kModeHeading.h, "灯光模式",
      "Mode");
  Put(c, cl, 6, "DpiHeading", kDpiValueHeading.x, kDpiValueHeading.y, kDpiValueHeading.w, kDpiValueHeading.h,
      "当前分辨率", "Current DPI");
  Put(c, cl, 7, "PreviewHeading", kPreviewHeading.x, kPreviewHeading.y, kPreviewHeading.w, kPreviewHeading.h,
      "灯光预览", "Preview");
  Put(c, cl, 8, "PreviewNote", kPreviewNote.x, kPreviewNote.y, kPreviewNote.w, kPreviewNote.h,
      "预览显示已应用的模式", "The preview shows the applied mode");
  // This box and the preview's at 11 have a place but no text, so they appear in [BUTTONPOS] and
  // not in the English set.
  Put(c, cl, 9, "DpiValue", kDpiValue.x, kDpiValue.y, kDpiValue.w, kDpiValue.h);
  // The same in both languages, yet given twice: with an empty English text the unit would have no
  // line in the text set.
  Put(c, cl, 10, "DpiUnit", kDpiUnit.x, kDpiUnit.y, kDpiUnit.w, kDpiUnit.h, "DPI", "DPI");
  Put(c, cl, 11, "Preview", kPreview.x, kPreview.y, kPreview.w, kPreview.h);
  PutCaption(layout.colorCaptions, labels.colorCaptions, 0, "LevelColours", kLevelColoursCaption,
             "bold spacing=2", "档位颜色", "LEVEL COLOURS");

  // Advanced page.
  auto& a = layout.advancedButtons;
  auto& al = labels.advanced;
  Put(a, al, 0, "ImportMacros", kMacroImport.x, kMacroImport.y, kMacroImport.w, kMacroImport.h, "导入宏",
      "Import");
  Put(a, al, 1, "ExportMacros", kMacroExport.x, kMacroExport.y, kMacroExport.w, kMacroExport.h, "导出宏",
      "Export");
  Put(a, al, 2, "AddMacro", kMacroAdd.x, kMacroAdd.y, kMacroAdd.w, kMacroAdd.h, "添加", "Add");
  Put(a, al, 3, "DeleteMacro", kMacroDelete.x, kMacroDelete.y, kMacroDelete.w, kMacroDelete.h, "删除",
      "Delete");
  Put(a, al, 4, "Record", kRecord.x, kRecord.y, kRecord.w, kRecord.h, "录制", "Record");
  Put(a, al, 5, "SaveCount", kSaveCount.x, kSaveCount.y, kSaveCount.w, kSaveCount.h, "保存", "Save");
  Put(a, al, 6, "RepeatMode", kRepeatMode.x, kRepeatMode.y, kRepeatMode.w, kRepeatMode.h, "按次数循环",
      "By count");
  Put(a, al, 7, "MacroMode", kMacroMode.x, kMacroMode.y, kMacroMode.w, kMacroMode.h, "按住连发",
      "While held");
  const char* const speeds[] = {"慢", "中", "快"};
  const char* const englishSpeeds[] = {"Slow", "Medium", "Fast"};
  // Indices 8 to 10, and here the label carries the table index itself: the first choice is
  // PointerSpeed8. SpeedBox steps right by 58, so the third starts at 648 + 116 = 764 and ends at
  // 816, the right edge of the column.
  for (int s = 0; s < 3; ++s) {
    const Box b = SpeedBox(s);
    Put(a, al, 8 + s, "PointerSpeed" + std::to_string(8 + s), b.x, b.y, b.w, b.h, speeds[s],
        englishSpeeds[s]);
  }
  // The gap between the three speed choices and the headings, which start at 12.
  al.keys[11] = "Unused";
  Put(a, al, 12, "ListHeading", kListHeading.x, kListHeading.y, kListHeading.w, kListHeading.h, "宏列表",
      "Macros");
  Put(a, al, 13, "NameHeading", kNameHeading.x, kNameHeading.y, kNameHeading.w, kNameHeading.h, "宏名称",
      "Name");
  // The two counters get only a box; no text is given for them in either language.
  Put(a, al, 14, "PressCount", kPressCount.x, kPressCount.y, kPressCount.w, kPressCount.h);
  Put(a, al, 15, "ReleaseCount", kReleaseCount.x, kReleaseCount.y, kReleaseCount.w, kReleaseCount.h);
  Put(a, al, 16, "EventsHeading", kEventsHeading.x, kEventsHeading.y, kEventsHeading.w, kEventsHeading.h,
      "事件列表", "Events");
  Put(a, al, 17, "RepeatHeading", kRepeatHeading.x, kRepeatHeading.y, kRepeatHeading.w, kRepeatHeading.h,
      "循环次数", "Repeats");
  Put(a, al, 18, "ModeHeading", kMacroModeHeading.x, kMacroModeHeading.y, kMacroModeHeading.w,
      kMacroModeHeading.h, "宏按键模式", "Key mode");
  Put(a, al, 19, "SpeedHeading", kSpeedHeading.x, kSpeedHeading.y, kSpeedHeading.w, kSpeedHeading.h,
      "指针速度", "Pointer");
  auto& ac = layout.advancedCaptions;
  auto& acl = labels.advancedCaptions;
  // The two scale captions share a row: this box runs from 648 to 758, where the next one starts,
  // and that one ends at 816, level with the end of kSpeedScaleBar below them.
  PutCaption(ac, acl, 0, "SpeedScaleLow", kSpeedScaleLow, "spacing=1", "指针 7", "POINTER  7");
  PutCaption(ac, acl, 1, "SpeedScaleHigh", kSpeedScaleHigh, "right spacing=1", "10", "10");
  // The Chinese note has a full-width comma, which is not the separator of the caption line it is
  // written into. The English note has a plain comma, but it goes to the text set, where a line is
  // just index=text.
  PutCaption(ac, acl, 2, "MacroNote", kMacroNote, "wrap spacing=1",
             "录制宏，然后在主页面的宏菜单中把它分配给按键。",
             "RECORD A MACRO, THEN ASSIGN IT TO A BUTTON FROM THE MACRO MENU ON THE MAIN PAGE.");
  // These four are corner rectangles (left, top, right, bottom), not x, y, width, height: 648,
  // 106, 732, 132 is a field 84 wide and 26 high. They are no buttons either, so IniFiles writes
  // them to [EDIT] and [MACRODISPLAY].
  layout.repeatCountRect = kRepeatCountRect;
  layout.macroNameRect = kMacroNameRect;
  layout.macroListRect = kMacroListRect;
  layout.eventListRect = kEventListRect;

  // Warning window.
  auto& w = layout.warningButtons;
  auto& wl = labels.warning;
  Put(w, wl, 0, "GoOn", kWarnGoOn.x, kWarnGoOn.y, kWarnGoOn.w, kWarnGoOn.h, "继续", "Continue");
  Put(w, wl, 1, "Cancel", kWarnCancel.x, kWarnCancel.y, kWarnCancel.w, kWarnCancel.h, "取消", "Cancel");
  // The question is an entry of the button table too, so its box and text are written by the same
  // code as those of the two real buttons.
  Put(w, wl, 2, "Message", kWarnMessage.x, kWarnMessage.y, kWarnMessage.w, kWarnMessage.h,
      "此更改将使鼠标失去左键功能，是否继续？", "The mouse will lose its left click. Continue?");
  PutCaption(layout.warningCaptions, labels.warningCaptions, 0, "Title", kWarnTitle,
             "frame bold size=12 spacing=3", "警告", "WARNING", kWarningTitleColour);
  PutCaption(layout.warningCaptions, labels.warningCaptions, 1, "Subject", kWarnSubject, "spacing=2", "左键",
             "LEFT CLICK", kWarningSubjectColour);

  // Set in the layout alone: IniFiles writes no line for the window size.
  layout.windowWidth = kWindowWidth;
  layout.windowHeight = kWindowHeight;
}

// Formats one [BUTTONPOS] line without its line end. The Save button becomes
// "0=Save,536,506,88,32,保存,", where the last comma closes the text. Since commas part the fields,
// a text with a plain comma would be split; the warning's question has a full-width one.
std::string ButtonLine(int key, const std::string& label, const SkinButton& b) {
  return std::to_string(key) + "=" + (label.empty() ? "Unused" : label) + "," + std::to_string(b.x) + "," +
         std::to_string(b.y) + "," + std::to_string(b.width) + "," + std::to_string(b.height) + "," + b.text +
         ",";
}

// Here the four numbers are left, top, right and bottom, where ButtonLine has a width and a
// height. The repeat count gives "RepeatCount,648,106,732,132,," after its key; the text field
// stays empty. The caller adds the line end.
std::string CornerLine(int key, const std::string& label, const CornerRect& r) {
  return std::to_string(key) + "=" + label + "," + std::to_string(r.left) + "," + std::to_string(r.top) +
         "," + std::to_string(r.right) + "," + std::to_string(r.bottom) + ",,";
}

// Writes a line for each index, used or not, so that the keys run from 0 to N - 1 without gaps. It
// comes first in its file, right under the opening comment, which is why it has no blank line in
// front as the other sections do.
template <std::size_t N>
void ButtonSection(std::string& out, const std::array<SkinButton, N>& table, const TableLabels<N>& labels) {
  out += "[BUTTONPOS]\r\n";
  for (std::size_t i = 0; i < N; ++i)
    out += ButtonLine(static_cast<int>(i), labels.keys[i], table[i]) + "\r\n";
}

// A section of the English text set: the buttons that have a text.
template <std::size_t N>
void TextSection(std::string& out, std::string_view section, const TableLabels<N>& labels) {
  out += "\r\n[" + std::string(section) + "]\r\n";
  for (std::size_t i = 0; i < N; ++i) {
    // Skipping leaves gaps in the numbering, so the index has to be written out: in the main
    // section 0 (Save) is followed by 2 (Cancel), because 1, the status line, has no text.
    if (!labels.english[i].empty()) out += std::to_string(i) + "=" + labels.english[i] + "\r\n";
  }
}

// Fills the six digits from the right, taking the lowest four bits each time, so leading zeros
// stay: 0xFF gives "0000FF" and 0x465260 gives "465260". Bits above the lowest 24 are dropped.
std::string Hex6(uint32_t rgb) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex(6, '0');
  for (int i = 5; i >= 0; --i, rgb >>= 4) hex[static_cast<std::size_t>(i)] = kDigits[rgb & 0xF];
  return hex;
}

// Writes the captions in the field order named in the comment line it puts under the section
// header. The first one of the main page becomes "0=Profiles,30,219,84,15,465260,frame bold
// spacing=3,配置文件". Box, colour and text come from the table, label and style words from labels at
// the same index.
void CaptionSection(std::string& out, const CaptionTable& table, const CaptionLabels& labels) {
  out += "\r\n[" + std::string(kSectionCaptions) + "]\r\n; label,x,y,width,height,colour,style,text\r\n";
  for (std::size_t i = 0; i < table.size(); ++i) {
    const SkinCaption& c = table[i];
    // Unlike the buttons, caption places that hold nothing get no line at all, so their missing
    // labels are never written.
    if (c.IsEmpty()) continue;
    out += std::to_string(i) + "=" + labels.keys[i] + "," + std::to_string(c.x) + "," + std::to_string(c.y) +
           "," + std::to_string(c.width) + "," + std::to_string(c.height) + "," + Hex6(c.rgb) + "," +
           labels.styles[i] + "," + c.text + "\r\n";
  }
}

// Carries the texts alone. Box, colour and style of a caption are written once, in its page's own
// INI file, and the index ties the two lines together.
void CaptionTextSection(std::string& out, std::string_view section, const CaptionLabels& labels) {
  out += "\r\n[" + std::string(section) + "]\r\n";
  for (std::size_t i = 0; i < labels.english.size(); ++i) {
    if (!labels.english[i].empty()) out += std::to_string(i) + "=" + labels.english[i] + "\r\n";
  }
}

// Turns the UTF-8 text the sections are built in into the bytes of the file: FF FE, the
// little-endian byte order mark, then two bytes for each unit, so "[" becomes 5B 00. Text that
// does not decode as UTF-8 leaves a file of just the mark.
std::string Utf16File(const std::string& utf8) {
  const auto units = text::DecodeUtf8(utf8);
  return "\xFF\xFE" + text::EncodeUtf16Le(units.value_or(std::u16string{}));
}

}  // namespace

// Labels are built along with the layout and dropped here, as a caller that draws or composes
// pages has no use for them.
SkinLayout DefaultLayout() {
  SkinLayout layout;
  Labels labels;
  Build(layout, labels);
  return layout;
}

// Rects, Chinese texts, caption colours and function names are taken from the caller's layout. INI
// labels, style words and English texts are not part of a SkinLayout, so they come from a fresh
// Build whose own layout is thrown away. A caller that moves a button therefore gets the new
// position in the file, but the default labels and English text with it.
std::vector<std::pair<std::string, std::string>> IniFiles(const SkinLayout& layout) {
  SkinLayout unused;
  Labels labels;
  Build(unused, labels);

  std::string main = "; Default skin of the Velmora driver, main page and frame.\r\n";
  ButtonSection(main, layout.mainButtons, labels.main);
  main += "\r\n[FUN_STRING]\r\n";
  // Starts at 1 because code 0 has no name. A line is code=name, such as "6=DPI循环".
  for (int code = 1; code < kFunctionNameCount; ++code) {
    main += std::to_string(code) + "=" + layout.functionNames[static_cast<std::size_t>(code)] + "\r\n";
  }
  CaptionSection(main, layout.mainCaptions, labels.mainCaptions);

  std::string color = "; Default skin of the Velmora driver, color page.\r\n";
  ButtonSection(color, layout.colorButtons, labels.color);
  CaptionSection(color, layout.colorCaptions, labels.colorCaptions);

  std::string advance = "; Default skin of the Velmora driver, advanced page.\r\n";
  ButtonSection(advance, layout.advancedButtons, labels.advanced);
  // The keys of this section and the next are named constants from skin_layout.h instead of table
  // positions. CornerLine adds no line end, hence the one after each call.
  advance += "\r\n[EDIT]\r\n" + CornerLine(kEditKeyRepeatCount, "RepeatCount", layout.repeatCountRect) +
             "\r\n" + CornerLine(kEditKeyMacroName, "MacroName", layout.macroNameRect) + "\r\n";
  advance += "\r\n[MACRODISPLAY]\r\n" + CornerLine(kDisplayKeyMacroList, "MacroList", layout.macroListRect) +
             "\r\n" + CornerLine(kDisplayKeyEventList, "EventList", layout.eventListRect) + "\r\n";
  CaptionSection(advance, layout.advancedCaptions, labels.advancedCaptions);

  std::string warning = "; Default skin of the Velmora driver, left-click warning.\r\n";
  ButtonSection(warning, layout.warningButtons, labels.warning);
  CaptionSection(warning, layout.warningCaptions, labels.warningCaptions);

  // One file holds the English texts of all pages, so each table needs a section name of its own,
  // whereas every page file can call its section [BUTTONPOS].
  std::string english = "; Default skin of the Velmora driver, its texts in English.\r\n";
  TextSection(english, kTextSetSectionMain, labels.main);
  TextSection(english, kTextSetSectionColor, labels.color);
  TextSection(english, kTextSetSectionAdvanced, labels.advanced);
  TextSection(english, kTextSetSectionWarning, labels.warning);
  english += "\r\n[" + std::string(kSectionFunctionNames) + "]\r\n";
  // Taken from the fixed table, not from layout, whose names are the Chinese ones; the keys match
  // those of [FUN_STRING] above.
  for (int code = 1; code < kFunctionNameCount; ++code)
    english += std::to_string(code) + "=" + kEnglishFunctionNames[code] + "\r\n";
  CaptionTextSection(english, kTextSetSectionMainCaptions, labels.mainCaptions);
  CaptionTextSection(english, kTextSetSectionColorCaptions, labels.colorCaptions);
  CaptionTextSection(english, kTextSetSectionAdvancedCaptions, labels.advancedCaptions);
  CaptionTextSection(english, kTextSetSectionWarningCaptions, labels.warningCaptions);

  // Encoding comes last, once each text is complete, so the byte order mark stands only at the
  // start of a file. The pairs hold bare file names, which is why TextSetFile is given an empty
  // folder.
  return {{std::string(files::kMainIni), Utf16File(main)},
          {std::string(files::kColorIni), Utf16File(color)},
          {std::string(files::kAdvanceIni), Utf16File(advance)},
          {std::string(files::kWarningIni), Utf16File(warning)},
          {TextSetFile({}, "en").string(), Utf16File(english)}};
}

}  // namespace velmora::skin::design
