#include "skin/skin_images.h"

#include <QImageReader>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/large_buffer.h"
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

// Below this, an image's pages are few and the usual allocator is as quick.
constexpr std::size_t kLargeImageBytes = std::size_t{512} << 10;

struct LargeBlock {
  void* buffer;
  std::size_t bytes;
};

void FreeLargeBlock(void* info) {
  auto* block = static_cast<LargeBlock*>(info);
  FreeLargeBuffer(block->buffer, block->bytes);
  delete block;
}

QRegion RegionOf(const QRect& rect) {
  return rect.isEmpty() ? QRegion() : QRegion(rect);
}

}  // namespace

QImage NewImage(QSize size, QImage::Format format) {
  if (size.isEmpty() || format == QImage::Format_Invalid) return QImage(size, format);
  const int depth = QImage::toPixelFormat(format).bitsPerPixel();
  // QImage's own scan-line padding: 32-bit aligned.
  const qsizetype bytesPerLine = (qsizetype{size.width()} * depth + 31) / 32 * 4;
  const auto bytes = static_cast<std::size_t>(bytesPerLine) * static_cast<std::size_t>(size.height());
  if (bytes < kLargeImageBytes) return QImage(size, format);
  void* buffer = AllocateLargeBuffer(bytes);
  if (buffer == nullptr) return QImage(size, format);
  return QImage(static_cast<uchar*>(buffer), size.width(), size.height(), bytesPerLine, format,
                FreeLargeBlock, new LargeBlock{buffer, bytes});
}

QImage LoadSkinImage(const std::filesystem::path& file) {
  QImageReader reader(QString::fromStdString(file.string()));
  reader.setDecideFormatFromContent(true);
  // A reader fills an image of the right size and format in place, so the
  // pixels go straight into the quick memory.
  QImage image;
  if (const QSize size = reader.size(); size.isValid()) image = NewImage(size, reader.imageFormat());
  if (!reader.read(&image)) {
    LogWarning(LogCategory::Ui,
               "cannot read skin image " + file.string() + ": " + reader.errorString().toStdString());
    return QImage();
  }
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
