#include "skin/page_painter.h"

#include <QColor>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QStaticText>
#include <algorithm>
#include <unordered_map>

#include "i18n/ui_language.h"
#include "skin/skin_image_cache.h"
#include "skin/skin_images.h"

namespace velmora::skin {
namespace {

constexpr QRgb kWhite = qRgb(255, 255, 255);
constexpr QRgb kYellow = qRgb(255, 255, 0);
constexpr QRgb kRed = qRgb(255, 0, 0);

constexpr int kFontPoints = 10;
constexpr char kFontFamily[] = "宋体";
// The face the default skin's design sets its small Latin capitals in;
// fontconfig finds a sans face where it is missing.
constexpr char kCaptionLatinFamily[] = "DejaVu Sans";

// Installed faces that stand in for 宋体, best first: a Ming face has the
// Song look; Zen Hei at least has every glyph.
const QStringList kFontStandIns = {QStringLiteral("AR PL UMing CN"), QStringLiteral("WenQuanYi Zen Hei")};

struct PageFiles {
  std::string_view normal;
  std::string_view over;
  std::string_view down;
};

PageFiles FilesOf(int page) {
  switch (page) {
    case kPageAdvanced: return {files::kAdvancedNormal, files::kAdvancedOver, files::kAdvancedDown};
    case kPageColor: return {files::kColorNormal, files::kColorOver, files::kColorDown};
    default: return {files::kMainNormal, files::kMainOver, files::kMainDown};
  }
}

QString Utf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// One text of the page as painting draws it.
struct PageText {
  const SkinButton* button = nullptr;  // nullptr: nothing drawn
  QString text;
  QRgb colour = kWhite;
  bool leftAligned = false;  // the function fields; the others are centred
  bool userName = false;     // a macro's name: cut to its field in every language
  bool operator==(const PageText&) const = default;
};

PageText TextAt(const SkinLayout& layout, const PageView& view, const QString& status, int n) {
  const QRgb plain = n == kStatusButton ? kYellow : kWhite;
  if (view.page == kPageMain || n <= kFrameButtonLast) {
    const SkinButton& b = layout.mainButtons[static_cast<std::size_t>(n)];
    if (view.page == kPageMain && n >= kFirstFunctionField && n <= kLastFunctionField) {
      const int32_t code = view.buttonCodes[static_cast<std::size_t>(n - kFirstFunctionField)];
      return {&b, FunctionText(layout, view, code), n == view.hoverMain ? kRed : plain, true,
              code >= kFirstMacroCode};
    }
    return {&b, n == kStatusButton ? status : Utf8(b.text), plain, false};
  }
  const int j = n - kFirstFunctionField;
  if (view.page == kPageColor) {
    const SkinButton& b = layout.colorButtons[static_cast<std::size_t>(j)];
    if (j == kColorDpiValue) {
      const int level = LevelIndex(view.dpiLevel);
      const int dpi = StepToResolution(view.dpiStepsInEffect[static_cast<std::size_t>(level)]);
      return {&b, QString::number(dpi), view.hoverColor == j ? kRed : kWhite, false};
    }
    return {&b, Utf8(b.text), kWhite, false};
  }
  const SkinButton& b = layout.advancedButtons[static_cast<std::size_t>(j)];
  QString text = Utf8(b.text);
  if (j == kAdvancedRecord) {
    text = view.recording ? QCoreApplication::translate("velmora::Pages", "Stop")
                          : QCoreApplication::translate("velmora::Pages", "Record");
  }
  if (j == kAdvancedPressCount) text = QStringLiteral("↓") + QString::number(view.pressLines);
  if (j == kAdvancedReleaseCount) text = QStringLiteral("↑") + QString::number(view.releaseLines);
  return {&b, text, j == view.hoverAdvanced ? kRed : kWhite, false};
}

// Top of the line a text is drawn on: centred in its button's height.
int TextTop(const QFontMetrics& metrics, const SkinButton& button) {
  return button.y + (button.height - metrics.height()) / 2;
}

// The text as it fits its button: see FitText.
// A text as it is laid out in its field: the text drawn (cut to the field
// where it must be), its advance and the box its ink may reach, from the
// baseline's left end.
struct LaidOut {
  QString text;
  int advance = 0;
  QRect ink;
  QStaticText glyphs;  // shaped once, drawn without shaping again
};

// Shaping a line of text is the costly part of measuring and cutting it, and
// the same few texts are measured at every blink of the prompt and every
// hover (each blink measured the status line 16 times). Each layout is kept
// for the font, device and room it was made for; per thread, as Qt's font
// engines are.
const LaidOut& LayOut(const QFont& font, const QFontMetrics& metrics, const PageText& item) {
  constexpr std::size_t kKeptLayouts = 512;
  thread_local std::unordered_map<QString, LaidOut> kept;
  const int room = item.button->width - (item.leftAligned ? kFunctionTextIndent : 0);
  const QString key = font.key() + QLatin1Char('|') + QString::number(metrics.fontDpi()) + QLatin1Char('|') +
                      QString::number(metrics.height()) + QLatin1Char('|') +
                      QString::number(static_cast<int>(i18n::CurrentLanguage())) + QLatin1Char('|') +
                      QString::number(room) + (item.userName ? QLatin1Char('n') : QLatin1Char('t')) +
                      item.text;
  if (const auto found = kept.find(key); found != kept.end()) return found->second;
  if (kept.size() >= kKeptLayouts) kept.clear();
  LaidOut laid;
  laid.text = item.userName ? ElideName(metrics, item.text, room) : FitText(metrics, item.text, room);
  laid.advance = metrics.horizontalAdvance(laid.text);
  laid.ink = metrics.boundingRect(laid.text);
  laid.glyphs.setText(laid.text);
  laid.glyphs.setTextFormat(Qt::PlainText);
  laid.glyphs.prepare(QTransform(), font);
  return kept.emplace(key, std::move(laid)).first->second;
}

// The baseline's left end of a text.
QPoint TextOrigin(const QFontMetrics& metrics, const PageText& item, const LaidOut& laid) {
  const SkinButton& b = *item.button;
  // The divisions truncate toward zero, so a text wider than its button
  // starts left of it.
  const int x = item.leftAligned ? b.x + kFunctionTextIndent : b.x + (b.width - laid.advance) / 2;
  return {x, TextTop(metrics, b) + metrics.ascent()};
}

void DrawText(QPainter& painter, const QFontMetrics& metrics, const PageText& item) {
  if (!item.button || item.text.isEmpty()) return;
  const LaidOut& laid = LayOut(painter.font(), metrics, item);
  painter.setPen(QColor(item.colour));
  const QPoint origin = TextOrigin(metrics, item, laid);
  painter.drawStaticText(QPoint(origin.x(), origin.y() - metrics.ascent()), laid.glyphs);
}

// Antialiasing and glyphs that overhang their advance may reach a little
// beyond a text's box.
constexpr int kTextInkMargin = 3;

// Every pixel a text may touch.
QRect TextArea(const QFont& font, const QFontMetrics& metrics, const PageText& item) {
  if (!item.button || item.text.isEmpty()) return {};
  const LaidOut& laid = LayOut(font, metrics, item);
  const QPoint origin = TextOrigin(metrics, item, laid);
  const QRect box(origin.x(), origin.y() - metrics.ascent(), laid.advance, metrics.height());
  return (box | laid.ink.translated(origin))
      .adjusted(-kTextInkMargin, -kTextInkMargin, kTextInkMargin, kTextInkMargin);
}

// Whether a text on button's line may touch area; needs no text measuring, so
// that the texts of other lines are passed over cheaply.
bool LineMeets(const QFontMetrics& metrics, const SkinButton& button, const QRegion& area) {
  const QRect bounds = area.boundingRect();
  const int top = TextTop(metrics, button) - kTextInkMargin;
  const int bottom = top + metrics.height() + 2 * kTextInkMargin;
  return top < bounds.bottom() + 1 && bottom > bounds.top() &&
         area.intersects(QRect(bounds.left(), top, bounds.width(), bottom - top));
}

void DrawTexts(QPainter& painter, const QRegion& area, const SkinLayout& layout, const PageView& view) {
  const QFont font = SkinFont();
  painter.setFont(font);
  const QFontMetrics metrics(font, painter.device());
  const int count = PageTextCount(view.page);
  const QString status = StatusText(view);
  for (int n = 0; n < count; ++n) {
    const PageText item = TextAt(layout, view, status, n);
    if (item.button && LineMeets(metrics, *item.button, area)) DrawText(painter, metrics, item);
  }
}

enum class Look { kResting, kOver, kDown };

// Frame button i's look: the first rule that applies decides.
Look FrameLook(const PageView& view, int i) {
  if (int64_t{view.currentSlot} + kSlotButtonBase == i) return Look::kDown;
  if (i == view.hoverMain) return view.pointerPressed ? Look::kDown : Look::kOver;
  if (i == PageTab(view.page)) return Look::kDown;
  return Look::kResting;
}

// The button the overlay copies for the hover, with the image it copies from.
struct HoverCopy {
  const SkinButton* button = nullptr;
  bool pressed = false;
  bool operator==(const HoverCopy&) const = default;
};

HoverCopy HoveredButton(const SkinLayout& layout, const PageView& view) {
  const SkinButton* button = nullptr;
  if (view.page == kPageAdvanced) {
    if (view.hoverAdvanced >= 0 && view.hoverAdvanced < kAdvancedButtonCount)
      button = &layout.advancedButtons[static_cast<std::size_t>(view.hoverAdvanced)];
  } else if (view.page == kPageColor) {
    if (view.hoverColor >= 0 && view.hoverColor < kColorButtonCount)
      button = &layout.colorButtons[static_cast<std::size_t>(view.hoverColor)];
  } else if (view.hoverMain >= 0 && view.hoverMain < kMainButtonCount) {
    button = &layout.mainButtons[static_cast<std::size_t>(view.hoverMain)];
  }
  return {button, button && view.pointerPressed};
}

// The fields a paint of the same page can change by without the whole page
// changing: the pointer's and the prompt's.
bool DiffersOnlyInPointerOrPrompt(const PageView& before, const PageView& after) {
  PageView same = before;
  same.hoverMain = after.hoverMain;
  same.hoverColor = after.hoverColor;
  same.hoverAdvanced = after.hoverAdvanced;
  same.pointerPressed = after.pointerPressed;
  same.promptVisible = after.promptVisible;
  return same == after;
}

}  // namespace

int PageTab(int page) {
  switch (page) {
    case kPageAdvanced: return kTabAdvanced;
    case kPageColor: return kTabColor;
    default: return kTabMain;
  }
}

int PageTextCount(int page) {
  return page == kPageColor ? 28 : 37;
}

PageImages LoadPageImages(const SkinLayout& layout, int page) {
  const PageFiles f = FilesOf(page);
  return {CachedSkinImage(layout.File(f.normal)), CachedSkinImage(layout.File(f.over)),
          CachedSkinImage(layout.File(f.down))};
}

QString StatusText(const PageView& view) {
  if (!view.notice.isEmpty()) return view.notice;
  if (view.driverRunning) {
    if (view.unsaved)
      return QCoreApplication::translate("velmora::Pages", "Driver running - changes not saved");
    return QCoreApplication::translate("velmora::Pages", "Driver running");
  }
  const QString number = view.promptVisible ? QString::number(view.buttonToClick) : QStringLiteral(" ");
  return QCoreApplication::translate("velmora::Pages",
                                     "Applied. Click mouse button [%1] to start the driver.")
      .arg(number);
}

QString FitText(const QFontMetrics& metrics, const QString& text, int width) {
  if (i18n::CurrentLanguage() == i18n::UiLanguage::kChinese || text.isEmpty()) return text;
  if (metrics.horizontalAdvance(text) <= width) return text;
  return metrics.elidedText(text, Qt::ElideRight, std::max(width, 0));
}

QString ElideName(const QFontMetrics& metrics, const QString& name, int room) {
  return metrics.elidedText(name, Qt::ElideRight, std::max(room, 0));
}

void DrawCentred(QPainter& painter, const QFontMetrics& metrics, const SkinButton& button,
                 const QString& text, QRgb colour) {
  DrawText(painter, metrics, {&button, text, colour, false});
}

QString FunctionName(const SkinLayout& layout, int32_t code) {
  if (code < 0 || code >= kFunctionNameCount) return {};
  return Utf8(layout.functionNames[static_cast<std::size_t>(code)]);
}

QString FunctionText(const SkinLayout& layout, const PageView& view, int32_t code) {
  if (code >= kFirstMacroCode) {
    // Only a macro in use has a name; a code past them (from an edited
    // file) shows nothing rather than a stale record's name.
    const int index = code - kFirstMacroCode;
    if (index < view.macroNum && index < kMaxMacros) return view.macroNames[static_cast<std::size_t>(index)];
    return {};
  }
  return FunctionName(layout, code);
}

void CopyButton(QPainter& painter, const QImage& source, const SkinButton& button) {
  if (source.isNull() || button.IsEmpty()) return;
  const QRect area = ToQRect(button);
  painter.drawImage(area.topLeft(), source, area);
}

void PageOverlay::Draw(QPainter& painter, const SkinLayout& layout, const PageView& view,
                       const PageImages& images) const {
  const HoverCopy hover = HoveredButton(layout, view);
  if (hover.button) CopyButton(painter, hover.pressed ? images.down : images.over, *hover.button);
  DrawStateMarkers(painter, layout, view, images);
}

QRegion PageOverlay::ChangedArea(const SkinLayout& layout, const PageView& before,
                                 const PageView& after) const {
  const HoverCopy was = HoveredButton(layout, before);
  const HoverCopy is = HoveredButton(layout, after);
  QRegion area;
  if (was == is) return area;
  if (was.button) area += ToQRect(*was.button);
  if (is.button) area += ToQRect(*is.button);
  return area;
}

// A plain page: the hovered button only (MarkerOverlay adds the state
// markers).
void PageOverlay::DrawStateMarkers(QPainter&, const SkinLayout&, const PageView&, const PageImages&) const {}

QFont SkinFont() {
  // The skin's own face is a Chinese one; English reads best in the
  // desktop's face, which falls back to a Chinese face for a skin's Chinese
  // names.
  QFont font = i18n::CurrentLanguage() == i18n::UiLanguage::kChinese ? QFont(QString::fromUtf8(kFontFamily))
                                                                     : QGuiApplication::font();
  font.setPointSize(kFontPoints);
  return font;
}

QFont CaptionFont(const SkinCaption& caption) {
  const QString text = Utf8(caption.text);
  const bool chinese =
      i18n::CurrentLanguage() == i18n::UiLanguage::kChinese ||
      std::any_of(text.begin(), text.end(), [](QChar c) { return c.script() == QChar::Script_Han; });
  QFont font =
      chinese ? QFont(QString::fromUtf8(kFontFamily)) : QFont(QString::fromLatin1(kCaptionLatinFamily));
  font.setPixelSize(caption.pixelSize > 0 ? caption.pixelSize
                    : chinese             ? kCaptionCjkPixels
                                          : kCaptionLatinPixels);
  font.setBold(caption.bold);
  if (caption.letterSpacing != 0) font.setLetterSpacing(QFont::AbsoluteSpacing, caption.letterSpacing);
  // Small Latin capitals stay crisp on the pixel grid only fully hinted.
  if (!chinese) font.setHintingPreference(QFont::PreferFullHinting);
  return font;
}

int CaptionFlags(const SkinCaption& caption) {
  int flags = caption.wrap ? Qt::AlignTop | Qt::TextWordWrap : Qt::AlignVCenter;
  switch (caption.align) {
    case CaptionAlign::kLeft: flags |= Qt::AlignLeft; break;
    case CaptionAlign::kCentre: flags |= Qt::AlignHCenter; break;
    case CaptionAlign::kRight: flags |= Qt::AlignRight; break;
  }
  return flags;
}

void DrawCaption(QPainter& painter, const SkinCaption& caption) {
  if (caption.IsEmpty()) return;
  painter.setFont(CaptionFont(caption));
  painter.setPen(QColor::fromRgb(static_cast<QRgb>(caption.rgb)));
  // Without Qt::TextDontClip the text is clipped to its box.
  painter.drawText(QRect(caption.x, caption.y, caption.width, caption.height), CaptionFlags(caption),
                   Utf8(caption.text));
}

void DrawCaptions(QPainter& painter, const QRegion& area, const SkinLayout& layout, int page) {
  const auto draw = [&](const SkinCaption& caption) {
    if (area.intersects(QRect(caption.x, caption.y, caption.width, caption.height)))
      DrawCaption(painter, caption);
  };
  for (const SkinCaption& caption : layout.mainCaptions) {
    if (caption.frame || page == kPageMain) draw(caption);
  }
  if (page == kPageColor) std::ranges::for_each(layout.colorCaptions, draw);
  if (page == kPageAdvanced) std::ranges::for_each(layout.advancedCaptions, draw);
}

void RegisterSkinFonts() {
  QFont::insertSubstitutions(QString::fromUtf8(kFontFamily), kFontStandIns);
}

std::jthread LoadFontList() {
  return std::jthread([font = SkinFont()] {
    (void)QFontDatabase::families();
    // The faces that stand in for the skin's face (fontconfig's sorted
    // match, a few milliseconds) are kept for every thread as well.
    (void)QFontMetrics(font).height();
  });
}

QImage PaintPage(const SkinLayout& layout, const PageView& view, const PageImages& images,
                 const PageOverlay& overlay) {
  const int width = layout.windowWidth > 0 ? layout.windowWidth : images.normal.width();
  const int height = layout.windowHeight > 0 ? layout.windowHeight : images.normal.height();
  QImage buffer(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
  QPainter painter(&buffer);
  PaintPage(painter, QRegion(buffer.rect()), layout, view, images, overlay);
  painter.end();
  return buffer;
}

void PaintPage(QPainter& painter, const QRegion& area, const SkinLayout& layout, const PageView& view,
               const PageImages& images, const PageOverlay& overlay) {
  if (area.isEmpty()) return;
  painter.save();
  painter.setClipRegion(area);
  // What a missing resting image leaves: black, as an empty surface shows.
  // Where an opaque resting image covers the area the black is never seen,
  // and a whole page is not filled twice.
  QRegion uncovered = area;
  if (!images.normal.isNull() && !images.normal.hasAlphaChannel())
    uncovered -= QRect(QPoint(0, 0), images.normal.size());
  for (const QRect& r : uncovered) painter.fillRect(r, Qt::black);
  if (!images.normal.isNull()) {
    // A rectangle at a time, clipped to itself: under the area's clip (a
    // region of hundreds of rectangles where the window is shaped) Qt's
    // raster engine blends the image span by span on its thread pool instead
    // of copying it, and the first paint waited for its threads.
    for (const QRect& r : area) {
      painter.setClipRect(r);
      painter.drawImage(r.topLeft(), images.normal, r);
    }
    painter.setClipRegion(area);
  }
  // Part of the page's background: what the overlay and the frame copy may
  // cover them, as they would a text drawn into the image.
  DrawCaptions(painter, area, layout, view.page);

  overlay.Draw(painter, layout, view, images);

  for (int i = 0; i <= kFrameButtonLast; ++i) {
    const SkinButton& b = layout.mainButtons[static_cast<std::size_t>(i)];
    switch (FrameLook(view, i)) {
      case Look::kDown: CopyButton(painter, images.down, b); break;
      case Look::kOver: CopyButton(painter, images.over, b); break;
      case Look::kResting: break;
    }
  }

  DrawTexts(painter, area, layout, view);
  painter.restore();
}

QRect WholeWindow(const SkinLayout& layout) {
  constexpr int kLargerThanAnySkin = 1 << 15;
  if (layout.windowWidth > 0 && layout.windowHeight > 0)
    return {0, 0, layout.windowWidth, layout.windowHeight};
  return {0, 0, kLargerThanAnySkin, kLargerThanAnySkin};
}

QRegion ChangedArea(const SkinLayout& layout, const PageView& before, const PageView& after,
                    const PageOverlay& overlay) {
  if (before.page != after.page || !DiffersOnlyInPointerOrPrompt(before, after)) return WholeWindow(layout);
  QRegion area = overlay.ChangedArea(layout, before, after);
  for (int i = 0; i <= kFrameButtonLast; ++i) {
    if (FrameLook(before, i) != FrameLook(after, i))
      area += ToQRect(layout.mainButtons[static_cast<std::size_t>(i)]);
  }
  // Measured as on the image the page is painted into, whose resolution may
  // differ from the screen's.
  static const QImage kPageDevice(1, 1, QImage::Format_RGB32);
  const QFont font = SkinFont();
  const QFontMetrics metrics(font, &kPageDevice);
  const QString statusBefore = StatusText(before);
  const QString statusAfter = StatusText(after);
  for (int n = 0; n < PageTextCount(after.page); ++n) {
    const PageText was = TextAt(layout, before, statusBefore, n);
    const PageText is = TextAt(layout, after, statusAfter, n);
    if (was == is) continue;
    area += TextArea(font, metrics, was);
    area += TextArea(font, metrics, is);
  }
  return area;
}

}  // namespace velmora::skin
