#include "skin/page_painter.h"

#include <QColor>
#include <QFontMetrics>

#include "skin/skin_images.h"

namespace velmora::skin {
namespace {

constexpr QRgb kWhite = qRgb(255, 255, 255);
constexpr QRgb kYellow = qRgb(255, 255, 0);
constexpr QRgb kRed = qRgb(255, 0, 0);

constexpr int kFontPoints = 10;
constexpr char kFontFamily[] = "宋体";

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

void DrawLeft(QPainter& painter, const QFontMetrics& metrics, const SkinButton& button, const QString& text,
              QRgb colour) {
  if (text.isEmpty()) return;
  const int y = button.y + (button.height - metrics.height()) / 2;
  painter.setPen(QColor(colour));
  painter.drawText(QPoint(button.x + kFunctionTextIndent, y + metrics.ascent()), text);
}

void DrawTexts(QPainter& painter, const SkinLayout& layout, const PageView& view) {
  const QFont font = SkinFont();
  painter.setFont(font);
  const QFontMetrics metrics(font, painter.device());
  const int count = PageTextCount(view.page);
  const QString status = StatusText(view);

  for (int n = 0; n < count; ++n) {
    const QRgb plain = n == kStatusButton ? kYellow : kWhite;
    if (view.page == kPageMain || n <= kFrameButtonLast) {
      const SkinButton& b = layout.mainButtons[static_cast<std::size_t>(n)];
      if (view.page == kPageMain && n >= kFirstFunctionField && n <= kLastFunctionField) {
        const int32_t code = view.buttonCodes[static_cast<std::size_t>(n - kFirstFunctionField)];
        DrawLeft(painter, metrics, b, FunctionText(layout, view, code), n == view.hoverMain ? kRed : plain);
      } else {
        DrawCentred(painter, metrics, b, n == kStatusButton ? status : Utf8(b.text), plain);
      }
      continue;
    }
    const int j = n - kFirstFunctionField;
    if (view.page == kPageColor) {
      const SkinButton& b = layout.colorButtons[static_cast<std::size_t>(j)];
      if (j == kColorDpiValue) {
        const int level = LevelIndex(view.dpiLevel);
        const int dpi = StepToResolution(view.dpiStepsInEffect[static_cast<std::size_t>(level)]);
        DrawCentred(painter, metrics, b, QString::number(dpi), view.hoverColor == j ? kRed : kWhite);
      } else {
        DrawCentred(painter, metrics, b, Utf8(b.text), kWhite);
      }
      continue;
    }
    const SkinButton& b = layout.advancedButtons[static_cast<std::size_t>(j)];
    QString text = Utf8(b.text);
    if (j == kAdvancedRecord) text = view.recording ? QStringLiteral("停止") : QStringLiteral("录制");
    if (j == kAdvancedPressCount) text = QStringLiteral("↓") + QString::number(view.pressLines);
    if (j == kAdvancedReleaseCount) text = QStringLiteral("↑") + QString::number(view.releaseLines);
    DrawCentred(painter, metrics, b, text, j == view.hoverAdvanced ? kRed : kWhite);
  }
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
  return {LoadSkinImage(layout.File(f.normal)), LoadSkinImage(layout.File(f.over)),
          LoadSkinImage(layout.File(f.down))};
}

QString StatusText(const PageView& view) {
  if (view.driverRunning) return QStringLiteral("驱动运行中...");
  const QString number = view.promptVisible ? QString::number(view.buttonToClick) : QStringLiteral(" ");
  return QStringLiteral("配置完成，请点击鼠标第[") + number + QStringLiteral("]键运行驱动");
}

void DrawCentred(QPainter& painter, const QFontMetrics& metrics, const SkinButton& button,
                 const QString& text, QRgb colour) {
  if (text.isEmpty()) return;
  // The divisions truncate toward zero, so a text wider than its button
  // starts left of it.
  const int x = button.x + (button.width - metrics.horizontalAdvance(text)) / 2;
  const int y = button.y + (button.height - metrics.height()) / 2;
  painter.setPen(QColor(colour));
  painter.drawText(QPoint(x, y + metrics.ascent()), text);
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
  int hover = view.hoverMain;
  const SkinButton* button = nullptr;
  if (view.page == kPageAdvanced) {
    hover = view.hoverAdvanced;
    if (hover >= 0 && hover < kAdvancedButtonCount)
      button = &layout.advancedButtons[static_cast<std::size_t>(hover)];
  } else if (view.page == kPageColor) {
    hover = view.hoverColor;
    if (hover >= 0 && hover < kColorButtonCount)
      button = &layout.colorButtons[static_cast<std::size_t>(hover)];
  } else if (hover >= 0 && hover < kMainButtonCount) {
    button = &layout.mainButtons[static_cast<std::size_t>(hover)];
  }
  if (button) CopyButton(painter, view.pointerPressed ? images.down : images.over, *button);
  DrawStateMarkers(painter, layout, view, images);
}

// The place for the slider, the light preview and the advanced page's
// markers: their issue overrides this.
void PageOverlay::DrawStateMarkers(QPainter&, const SkinLayout&, const PageView&, const PageImages&) const {}

QFont SkinFont() {
  QFont font(QString::fromUtf8(kFontFamily));
  font.setPointSize(kFontPoints);
  return font;
}

void RegisterSkinFonts() {
  QFont::insertSubstitutions(QString::fromUtf8(kFontFamily), kFontStandIns);
}

QImage PaintPage(const SkinLayout& layout, const PageView& view, const PageImages& images,
                 const PageOverlay& overlay) {
  const int width = layout.windowWidth > 0 ? layout.windowWidth : images.normal.width();
  const int height = layout.windowHeight > 0 ? layout.windowHeight : images.normal.height();
  QImage buffer(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
  // What a missing resting image leaves: black, as an empty surface shows.
  buffer.fill(Qt::black);
  QPainter painter(&buffer);
  if (!images.normal.isNull()) painter.drawImage(QPoint(0, 0), images.normal);

  overlay.Draw(painter, layout, view, images);

  const int tab = PageTab(view.page);
  for (int i = 0; i <= kFrameButtonLast; ++i) {
    const SkinButton& b = layout.mainButtons[static_cast<std::size_t>(i)];
    if (int64_t{view.currentSlot} + kSlotButtonBase == i) {
      CopyButton(painter, images.down, b);
    } else if (i == view.hoverMain) {
      CopyButton(painter, view.pointerPressed ? images.down : images.over, b);
    } else if (i == tab) {
      CopyButton(painter, images.down, b);
    }
  }

  DrawTexts(painter, layout, view);
  painter.end();
  return buffer;
}

}  // namespace velmora::skin
