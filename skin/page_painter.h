// Composing one page of the main window from the skin: the page's resting
// image with the skin's captions, the page overlay, the frame buttons 0..16 in their slot, hover,
// pressed and tab looks, and the texts. A function of the state and the
// decoded images, so that what the window shows can be checked by pixels
// without a window.
#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QString>
#include <array>
#include <cstdint>
#include <thread>

#include "config/mouse_config.h"
#include "skin/pages.h"
#include "skin/skin_layout.h"

namespace velmora::skin {

// The value of every hover and row index that names nothing.
inline constexpr int kNoButton = 255;

// Frame buttons shared by the three pages.
inline constexpr int kFrameButtonLast = 16;
inline constexpr int kStatusButton = 1;
inline constexpr int kSlotButtonBase = 3;  // button 3 + n is slot n
inline constexpr int kTabMain = 9;
inline constexpr int kTabAdvanced = 10;
inline constexpr int kTabColor = 11;
// The six function fields of the main page.
inline constexpr int kFirstFunctionField = 17;
inline constexpr int kLastFunctionField = 22;
inline constexpr int kFunctionTextIndent = 5;
// Buttons of the other pages: the advanced page's (pressed, or written on by
// painting) and the color page's resolution text.
inline constexpr int kColorDpiValue = 9;
inline constexpr int kAdvancedImportMacros = 0;
inline constexpr int kAdvancedExportMacros = 1;
inline constexpr int kAdvancedAddMacro = 2;
inline constexpr int kAdvancedDeleteMacro = 3;
inline constexpr int kAdvancedRecord = 4;
inline constexpr int kAdvancedSaveCount = 5;
inline constexpr int kAdvancedRepeatMode = 6;
inline constexpr int kAdvancedMacroMode = 7;
inline constexpr int kAdvancedPressCount = 14;
inline constexpr int kAdvancedReleaseCount = 15;

// The tab drawn pressed on a page, and how many texts the page writes.
int PageTab(int page);
int PageTextCount(int page);

// The three looks of a page: resting, under the pointer, pressed or selected.
struct PageImages {
  QImage normal;
  QImage over;
  QImage down;
};

// The page's three images from the shared image cache (decoded once, and
// again when a file changes: a replaced image shows at the next paint).
// Missing images stay null and their layers draw nothing.
PageImages LoadPageImages(const SkinLayout& layout, int page);

// Everything a paint shows, read once at its start.
struct PageView {
  int page = kPageMain;
  int hoverMain = kNoButton;
  int hoverColor = kNoButton;
  int hoverAdvanced = kNoButton;
  bool pointerPressed = false;
  int32_t currentSlot = 0;
  bool driverRunning = true;
  int32_t buttonToClick = 0;
  bool promptVisible = true;
  // Function codes of mouse buttons 1..6.
  std::array<int32_t, kProgrammableButtons> buttonCodes{};
  // Names of the macros in use (macroNum of them), for codes 41 and up.
  std::array<QString, kMaxMacros> macroNames{};
  int macroNum = 0;
  int32_t dpiLevel = 0;
  std::array<uint8_t, kDpiLevels> dpiStepsInEffect{};
  bool recording = false;
  int pressLines = 0;
  int releaseLines = 0;
  // A short notice shown in the status line in place of its own text;
  // empty when there is none.
  QString notice;
  // The slot being edited or the macros have changes not saved yet.
  bool unsaved = false;

  bool operator==(const PageView&) const = default;
};

// The status line's text in the user's language: the notice when there is
// one; else "驱动运行中..." (in Chinese) while the driver runs, with a word on
// changes not saved where there are any, else the
// prompt naming the button to click (a space in its place in the blink's off
// phase).
QString StatusText(const PageView& view);

// The skin's name of a function code, empty outside 0..54.
QString FunctionName(const SkinLayout& layout, int32_t code);

// The text of a function field for a function code: its function name, or
// for macro codes the macro's name (empty for a code outside both tables).
QString FunctionText(const SkinLayout& layout, const PageView& view, int32_t code);

// Step 5 of a paint, drawn after the resting image and before the frame
// buttons. The hovered button's copy is fixed here; the page's own state
// markers (level boxes, slider knobs, the wheel and click markers, the
// advanced page's modes, the light choice and preview) are drawn by
// DrawStateMarkers.
class PageOverlay {
 public:
  virtual ~PageOverlay() = default;

  void Draw(QPainter& painter, const SkinLayout& layout, const PageView& view,
            const PageImages& images) const;

  // Where what the overlay draws differs between two views of the same page
  // that differ only in the hover indices, the pressed flag and the prompt's
  // phase: the hovered button, and what an override draws by those.
  virtual QRegion ChangedArea(const SkinLayout& layout, const PageView& before, const PageView& after) const;

 protected:
  // The state markers of view.page over the hovered button. The base draws
  // none; MarkerOverlay (page_overlays.h) draws the window's.
  virtual void DrawStateMarkers(QPainter& painter, const SkinLayout& layout, const PageView& view,
                                const PageImages& images) const;
};

// Copies button's area of source to the same place (no scaling); a null
// source or an empty button draws nothing.
void CopyButton(QPainter& painter, const QImage& source, const SkinButton& button);

// text centred in button as its extent gives it; an empty text draws nothing.
void DrawCentred(QPainter& painter, const QFontMetrics& metrics, const SkinButton& button,
                 const QString& text, QRgb colour);

// The face of every skin text, 10 point: "宋体" for the Chinese texts, the
// desktop's face for English. RegisterSkinFonts makes "宋体" resolve to an
// installed Song or Ming face where there is no face of that name.
QFont SkinFont();

// The face of a caption's text: where the program speaks Chinese, or the
// text holds Chinese (a skin's own text where a text set leaves it out), the
// skin's face at kCaptionCjkPixels; else a sans face at kCaptionLatinPixels,
// which the skin's captions write in capitals. Size (where the caption gives
// one), bold and letter spacing as the caption gives them.
inline constexpr int kCaptionCjkPixels = 12;
inline constexpr int kCaptionLatinPixels = 9;
QFont CaptionFont(const SkinCaption& caption);

// The Qt alignment and wrapping flags a caption's text is drawn with in its
// box.
int CaptionFlags(const SkinCaption& caption);

// One caption, inside its box only; an empty one draws nothing.
void DrawCaption(QPainter& painter, const SkinCaption& caption);

// The captions page shows: skin_main.ini's "frame" captions on every page,
// then the page's own, each drawn inside its box. Only those whose box meets
// area are drawn.
void DrawCaptions(QPainter& painter, const QRegion& area, const SkinLayout& layout, int page);

// text as it is drawn in a field width pixels wide: the Chinese texts as the
// skin gives them (a wider one overflows as it always has); the English ones
// cut with "…" when they do not fit.
QString FitText(const QFontMetrics& metrics, const QString& text, int width);
void RegisterSkinFonts();

// Reads the desktop's font list (fontconfig's caches, about 10 ms) on a
// thread of its own while start-up's other steps run, so that the first
// paint does not wait for it. Only the list is shared between threads: the
// faces and glyphs a thread loads are its own, so nothing else is done here.
std::jthread LoadFontList();

// A macro's name as it is drawn where room pixels are free, in every
// language: whole when it fits, else cut at the right with "…". Only the
// drawing is cut; the stored name stays as it is.
QString ElideName(const QFontMetrics& metrics, const QString& name, int room);

// The whole page, windowWidth x windowHeight, as it goes to the window in
// one copy.
QImage PaintPage(const SkinLayout& layout, const PageView& view, const PageImages& images,
                 const PageOverlay& overlay);

// The same page painted on painter's device within area only; the pixels
// outside area are left as they are. Within area the pixels equal those of
// the whole page.
void PaintPage(QPainter& painter, const QRegion& area, const SkinLayout& layout, const PageView& view,
               const PageImages& images, const PageOverlay& overlay);

// The part of the page whose pixels can differ between the pages painted for
// before and after: where only the hover indices, the pressed flag or the
// prompt's phase differ, the buttons and texts whose look those change (a
// hover change is two buttons, a blink the status text and the click marker);
// for any other difference the whole window.
QRegion ChangedArea(const SkinLayout& layout, const PageView& before, const PageView& after,
                    const PageOverlay& overlay);

// The whole window's rectangle; without a window size in the layout, one
// larger than any skin.
QRect WholeWindow(const SkinLayout& layout);

}  // namespace velmora::skin
