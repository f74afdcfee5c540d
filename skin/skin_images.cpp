#include "skin/skin_images.h"

#include <QImageReader>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/log.h"

namespace velmora::skin {
namespace {

struct Run {
  int left;
  int right;  // exclusive
  bool operator==(const Run&) const = default;
};

bool IsLight(QRgb pixel) {
  return qRed(pixel) > kMaskLightThreshold && qGreen(pixel) > kMaskLightThreshold &&
         qBlue(pixel) > kMaskLightThreshold;
}

void DarkRuns(const QRgb* row, int width, std::vector<Run>& runs) {
  runs.clear();
  int x = 0;
  while (x < width) {
    while (x < width && IsLight(row[x])) ++x;
    if (x == width) break;
    const int left = x;
    while (x < width && !IsLight(row[x])) ++x;
    runs.push_back({left, x});
  }
}

QRegion RegionOf(const QRect& rect) {
  return rect.isEmpty() ? QRegion() : QRegion(rect);
}

}  // namespace

QImage LoadSkinImage(const std::filesystem::path& file) {
  QImageReader reader(QString::fromStdString(file.string()));
  reader.setDecideFormatFromContent(true);
  QImage image = reader.read();
  if (image.isNull())
    LogWarning(LogCategory::Ui,
               "cannot read skin image " + file.string() + ": " + reader.errorString().toStdString());
  return image;
}

QRegion MaskRegion(const QImage& mask) {
  if (mask.isNull()) return {};
  const QImage image = mask.convertToFormat(QImage::Format_RGB32);
  const int width = image.width();
  const int height = image.height();

  // Rows with the same runs are merged into one band: setRects needs
  // y-x sorted, non-overlapping rectangles that share top and height within
  // a band and do not touch horizontally, which bands of runs are.
  std::vector<QRect> rects;
  std::vector<Run> band;
  std::vector<Run> runs;
  int bandTop = 0;
  auto closeBand = [&](int bandBottom) {
    for (const Run& run : band)
      rects.emplace_back(run.left, bandTop, run.right - run.left, bandBottom - bandTop);
  };
  for (int y = 0; y < height; ++y) {
    DarkRuns(reinterpret_cast<const QRgb*>(image.constScanLine(y)), width, runs);
    if (y > 0 && runs == band) continue;
    closeBand(y);
    band.swap(runs);
    bandTop = y;
  }
  closeBand(height);

  QRegion region;
  region.setRects(rects.data(), static_cast<int>(rects.size()));
  return region;
}

std::optional<WindowShape> BuildWindowShape(const QImage& mask, const SkinLayout& layout) {
  if (mask.isNull()) return std::nullopt;
  WindowShape shape;
  shape.width = mask.width();
  shape.height = mask.height();
  shape.windowRegion = MaskRegion(mask);
  shape.repaintRegion = shape.windowRegion.xored(RegionOf(ToQRect(layout.macroNameRect)))
                            .xored(RegionOf(ToQRect(layout.eventListRect)))
                            .xored(RegionOf(ToQRect(layout.macroListRect)));
  return shape;
}

std::optional<WindowShape> LoadWindowShape(SkinLayout& layout) {
  auto shape = BuildWindowShape(LoadSkinImage(layout.File(files::kMainMask)), layout);
  if (shape) {
    layout.windowWidth = shape->width;
    layout.windowHeight = shape->height;
  }
  return shape;
}

QRect ToQRect(const SkinButton& button) {
  if (button.IsEmpty()) return {};
  // An edited skin may hold any 32-bit numbers: the far edge is clamped
  // rather than left to overflow.
  const auto farEdge = [](int32_t from, int32_t size) {
    return static_cast<int>(std::min<int64_t>(int64_t{from} + size - 1, std::numeric_limits<int>::max()));
  };
  return QRect(QPoint(button.x, button.y),
               QPoint(farEdge(button.x, button.width), farEdge(button.y, button.height)));
}

QRect ToQRect(const CornerRect& rect) {
  if (rect.right <= rect.left || rect.bottom <= rect.top) return {};
  return QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1));
}

}  // namespace velmora::skin
