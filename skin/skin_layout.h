// The skin's layout: every button rectangle and text, the function names and
// the places of the macro editing controls, read from the INI files of the
// skins folder. Pure code over our INI reader: no Qt, no images (the window
// shape is built by skin_images.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::skin {

inline constexpr int kMainButtonCount = 80;
inline constexpr int kFunctionNameCount = 55;  // codes 0..54; entry 0 stays empty
inline constexpr int kColorButtonCount = 12;
inline constexpr int kAdvancedButtonCount = 20;
inline constexpr int kWarningButtonCount = 3;

// A list value holds seven fields separated by six commas.
inline constexpr std::size_t kListFieldCount = 7;
inline constexpr std::size_t kListCommas = kListFieldCount - 1;
// Buffer of the profile read of one value: at most 259 characters are read.
inline constexpr std::size_t kListBufferChars = 260;

// Messages shown to the user (modal, OK only).
inline constexpr std::string_view kMessageNoConfigFile = "找不到配置文件";
inline constexpr std::string_view kMessageBadIniValue = "加载ini错误！";

// Shows a message box to the user and returns when it is closed. Called on the
// thread that loads the skin (the user-interface thread at start-up).
using MessageSink = std::function<void(std::string_view text)>;

// A button: covers x .. x + width - 1 and y .. y + height - 1 in window pixels.
struct SkinButton {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  std::string text;  // UTF-8; leading and trailing spaces are part of it

  // Whether the pixel (px, py) lies inside; an empty or negative size
  // contains nothing. Computed in 64 bits so that no value overflows.
  bool Contains(int32_t px, int32_t py) const {
    return px >= x && py >= y && int64_t{px} < int64_t{x} + width && int64_t{py} < int64_t{y} + height;
  }
  bool IsEmpty() const { return width <= 0 || height <= 0; }

  bool operator==(const SkinButton&) const = default;
};

// A rectangle by its corners: right and bottom exclusive. The same four numbers
// mean a different rectangle than in a SkinButton.
struct CornerRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  int64_t width() const { return int64_t{right} - left; }
  int64_t height() const { return int64_t{bottom} - top; }
  bool operator==(const CornerRect&) const = default;
};

using SkinList = std::array<std::string, kListFieldCount>;

// Splits a list value into its seven fields. Once a comma is missing the
// search for the next one starts again at the beginning of the value, so a
// value with fewer than six commas repeats text in its later fields; with more
// than six, field 6 is the rest of the value, commas included.
SkinList SplitSkinList(std::string_view value);

// Reads key `index` of `section` in `file` (at most 259 characters) and splits
// it. A missing file shows kMessageNoConfigFile and gives nullopt: the caller
// stops loading there. A value with more than six commas shows
// kMessageBadIniValue and is still split. A missing key or section gives seven
// empty fields.
std::optional<SkinList> LoadSkinList(const std::filesystem::path& file, std::string_view section, int index,
                                     const MessageSink& show);

// x, y, width, height from fields 1 to 4 (lenient decimals), text from field 5.
SkinButton ButtonFromList(const SkinList& list);
// left, top, right, bottom from fields 1 to 4.
CornerRect CornerFromList(const SkinList& list);

// File names inside the skins folder (case as written; the four sub-menu
// images hold a space after "advanced").
namespace files {
inline constexpr std::string_view kMainIni = "skin_main.ini";
inline constexpr std::string_view kColorIni = "skin_color.ini";
inline constexpr std::string_view kAdvanceIni = "skin_advance.ini";
inline constexpr std::string_view kWarningIni = "LBWarning.ini";
inline constexpr std::string_view kMainMask = "main_mask.jpg";
inline constexpr std::string_view kMainNormal = "main_normal.jpg";
inline constexpr std::string_view kMainOver = "main_over.jpg";
inline constexpr std::string_view kMainDown = "main_down.jpg";
inline constexpr std::string_view kAdvancedNormal = "advanced_normal.jpg";
inline constexpr std::string_view kAdvancedOver = "advanced_over.jpg";
inline constexpr std::string_view kAdvancedDown = "advanced_down.jpg";
inline constexpr std::string_view kColorNormal = "color_normal_pink.jpg";
inline constexpr std::string_view kColorOver = "color_over_red.jpg";
inline constexpr std::string_view kColorDown = "color_down_purple.jpg";
inline constexpr std::string_view kColorPreviewGray = "color_normal_gray.jpg";
inline constexpr std::string_view kColorPreviewBlue = "color_over_blue.jpg";
inline constexpr std::string_view kDpiSlider = "dpi_slider.jpg";
inline constexpr std::string_view kMenuMask = "menu_mask.jpg";
inline constexpr std::string_view kMenuNormal = "menu_normal.jpg";
inline constexpr std::string_view kMenuOver = "menu_over.jpg";
inline constexpr std::string_view kMenuDown = "menu_down.jpg";
inline constexpr std::string_view kSubMenuMask = "advanced menu_mask.jpg";
inline constexpr std::string_view kSubMenuNormal = "advanced menu_normal.jpg";
inline constexpr std::string_view kSubMenuOver = "advanced menu_over.jpg";
inline constexpr std::string_view kSubMenuDown = "advanced menu_down.jpg";
inline constexpr std::string_view kWarningMask = "warning_mask.bmp";
inline constexpr std::string_view kWarningNormal = "warning_normal.jpg";
inline constexpr std::string_view kWarningOver = "warning_over.jpg";
inline constexpr std::string_view kDefaultMacros = "defMacro.dat";
}  // namespace files

// Sections of the skin INI files.
inline constexpr std::string_view kSectionButtons = "BUTTONPOS";
inline constexpr std::string_view kSectionFunctionNames = "FUN_STRING";
inline constexpr std::string_view kSectionEdit = "EDIT";
inline constexpr std::string_view kSectionMacroDisplay = "MACRODISPLAY";

// Keys of the macro control rectangles.
inline constexpr int kEditKeyRepeatCount = 3;
inline constexpr int kEditKeyMacroName = 4;
inline constexpr int kDisplayKeyMacroList = 1;
inline constexpr int kDisplayKeyEventList = 2;

// Captions: static texts of a skin (a section's title, a note, the ends of a
// scale) that the window draws over a page's images, so that the images
// carry no language and a text set can give them in another. Optional: a
// skin without them shows its images alone, as skins always have.
//
// Section [CAPTION] of skin_main.ini (the main page; a caption with the
// style word "frame" shows on every page, as the frame does), skin_color.ini,
// skin_advance.ini and LBWarning.ini (the warning window; there "frame" marks
// the captions that stay when the window asks a question of the program's
// own in place of the skin's), keys 0 to kCaptionCount - 1:
//   label,x,y,width,height,colour,style,text
// colour as six hexadecimal digits RRGGBB (a leading '#' allowed; white when
// empty); style a list of words apart by spaces: "left" (the default),
// "centre", "right", "wrap" (lines wrap at the box's width and start at its
// top; else one line, centred in the box's height), "bold", "frame",
// "spacing=N" (N pixels after every character), "size=N" (the text's pixel
// size, at most 256; without it the window's caption size for the text). The
// text is the rest of the value, commas included. The text never leaves its
// box.
inline constexpr std::string_view kSectionCaptions = "CAPTION";
inline constexpr int kCaptionCount = 16;

enum class CaptionAlign : uint8_t { kLeft, kCentre, kRight };

struct SkinCaption {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  uint32_t rgb = 0xFFFFFF;  // 0xRRGGBB
  CaptionAlign align = CaptionAlign::kLeft;
  bool wrap = false;
  bool bold = false;
  bool frame = false;
  int32_t letterSpacing = 0;
  int32_t pixelSize = 0;  // 0: the window's size for the text
  std::string text;       // UTF-8

  // A caption with no box or no text draws nothing.
  bool IsEmpty() const { return width <= 0 || height <= 0 || text.empty(); }
  bool operator==(const SkinCaption&) const = default;
};

// A [CAPTION] value as above. Missing fields read as empty, numbers
// leniently; a colour or a style word it cannot read is logged and left at
// its default.
SkinCaption CaptionFromValue(std::string_view value);

using CaptionTable = std::array<SkinCaption, kCaptionCount>;

// Filled once at start-up and read-only afterwards.
struct SkinLayout {
  std::filesystem::path skinsFolder;
  std::array<SkinButton, kMainButtonCount> mainButtons{};
  std::array<std::string, kFunctionNameCount> functionNames{};
  std::array<SkinButton, kColorButtonCount> colorButtons{};
  std::array<SkinButton, kAdvancedButtonCount> advancedButtons{};
  CornerRect repeatCountRect;
  CornerRect macroNameRect;
  CornerRect macroListRect;
  CornerRect eventListRect;
  std::array<SkinButton, kWarningButtonCount> warningButtons{};
  CaptionTable mainCaptions{};
  CaptionTable colorCaptions{};
  CaptionTable advancedCaptions{};
  CaptionTable warningCaptions{};
  // Pixel size of main_mask.jpg, set with the window shape (skin_images.h).
  int32_t windowWidth = 0;
  int32_t windowHeight = 0;

  std::filesystem::path File(std::string_view name) const { return skinsFolder / name; }
};

// Start-up's first skin step: sets skinsFolder, then reads main buttons 0..79,
// function names 1..54, color buttons 0..11, advanced buttons 0..19 and the
// repeat-count, macro-name, macro-list and event-list rectangles, in this
// order, and each file's captions (a missing caption section is no fault). False at the first missing file
// (its message shown once; nothing after it is read).
bool LoadPageLayout(const std::filesystem::path& skinsFolder, SkinLayout& layout, const MessageSink& show);

// The warning window's buttons 0..2 and captions from LBWarning.ini; false
// when the file is missing (message shown).
bool LoadWarningLayout(SkinLayout& layout, const MessageSink& show);

// A skin's texts in another language than its own: the file
// skin_text_<language>.ini of the skins folder ("skin_text_en.ini"), with a
// section per table, keyed as the skin's own ([MAIN], [COLOR], [ADVANCE] and
// [WARNING] by button index, [FUN_STRING] by function code, [MAIN_CAPTION],
// [COLOR_CAPTION], [ADVANCE_CAPTION] and [WARNING_CAPTION] by caption key), whose values are the
// texts alone. Positions, sizes and looks stay the skin's.
inline constexpr std::string_view kTextSetPrefix = "skin_text_";
inline constexpr std::string_view kTextSetSectionMain = "MAIN";
inline constexpr std::string_view kTextSetSectionColor = "COLOR";
inline constexpr std::string_view kTextSetSectionAdvanced = "ADVANCE";
inline constexpr std::string_view kTextSetSectionWarning = "WARNING";
inline constexpr std::string_view kTextSetSectionMainCaptions = "MAIN_CAPTION";
inline constexpr std::string_view kTextSetSectionColorCaptions = "COLOR_CAPTION";
inline constexpr std::string_view kTextSetSectionAdvancedCaptions = "ADVANCE_CAPTION";
inline constexpr std::string_view kTextSetSectionWarningCaptions = "WARNING_CAPTION";
std::filesystem::path TextSetFile(const std::filesystem::path& skinsFolder, std::string_view language);

// After both loads: every button text, caption and function name the skin's
// text set for language gives replaces the skin's own; a skin without that set, and
// every text the set leaves out or leaves empty, keeps its own (a skin made
// with Chinese names only shows them in every language). Whether the skin
// has the set.
bool ApplyTextSet(SkinLayout& layout, std::string_view language);

}  // namespace velmora::skin
