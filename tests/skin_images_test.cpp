// Decoding skin images and building window shapes from masks.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <cstring>

#include "skin/skin_images.h"
#include "tests/test_support.h"

namespace velmora::skin {
namespace {

using testing::TempDir;

// A mask that is cut away completely until something dark is drawn on it.
QImage WhiteImage(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

// The shape by the rule itself, pixel by pixel, as the reference.
QRegion PixelByPixel(const QImage& mask) {
  // Starts from the full rectangle; each pixel is visited once, so the xor can only take it out.
  // One region operation per light pixel is slow, which is bearable for the small masks used here.
  QRegion region(0, 0, mask.width(), mask.height());
  for (int x = 0; x < mask.width(); ++x) {
    for (int y = 0; y < mask.height(); ++y) {
      const QRgb p = mask.pixel(x, y);
      if (qRed(p) > 100 && qGreen(p) > 100 && qBlue(p) > 100) region = region.xored(QRegion(x, y, 1, 1));
    }
  }
  return region;
}

TEST(MaskRegion, CutsOutOnlyPixelsLightInAllThreeComponents) {
  QImage mask(4, 1, QImage::Format_RGB32);
  mask.setPixel(0, 0, qRgb(101, 101, 101));  // cut out
  mask.setPixel(1, 0, qRgb(100, 255, 255));  // stays
  mask.setPixel(2, 0, qRgb(255, 255, 100));  // stays
  mask.setPixel(3, 0, qRgb(255, 255, 255));  // cut out
  const QRegion region = MaskRegion(mask);
  EXPECT_FALSE(region.contains(QPoint(0, 0)));
  EXPECT_TRUE(region.contains(QPoint(1, 0)));
  EXPECT_TRUE(region.contains(QPoint(2, 0)));
  EXPECT_FALSE(region.contains(QPoint(3, 0)));
  // Compares the whole region, so that a stray pixel the single points miss would show as well.
  EXPECT_EQ(region, QRegion(1, 0, 2, 1));
}

TEST(MaskRegion, MatchesThePixelRuleOnShapesAndNoise) {
  QImage shapes = WhiteImage(64, 48);
  {
    QPainter p(&shapes);
    // Smoothed edges give greys between black and white, on both sides of the threshold.
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::black);
    p.drawEllipse(4, 4, 50, 36);
    // Red is 90, so the band stays in the shape although green and blue are light: one dark
    // component is enough.
    p.fillRect(30, 0, 10, 48, QColor(90, 200, 200));
  }
  QImage noise = WhiteImage(37, 29);
  QRandomGenerator random(7);
  for (int y = 0; y < noise.height(); ++y) {
    for (int x = 0; x < noise.width(); ++x) {
      // The upper bound is excluded, so the greys run from 95 to 106, close around the threshold
      // of 100. With the fixed seed the noise is the same in each run.
      const int v = static_cast<int>(random.bounded(95, 107));
      noise.setPixel(x, y, qRgb(v, v, v));
    }
  }
  // A one-bit image holds indexes into a colour table: 1 is white here and 0 is black, so only (4,
  // 1) stays in the shape. At nine pixels wide, a row does not fit into one byte.
  QImage mono(9, 3, QImage::Format_Mono);
  mono.fill(1);
  mono.setPixel(4, 1, 0);
  for (const QImage& mask : {shapes, noise, WhiteImage(5, 5), mono}) {
    EXPECT_EQ(MaskRegion(mask), PixelByPixel(mask));
  }
  EXPECT_TRUE(MaskRegion(QImage()).isEmpty());
}

TEST(WindowShape, RepaintRegionTogglesTheThreeMacroControls) {
  QImage mask(100, 80, QImage::Format_RGB32);
  mask.fill(Qt::black);
  // The temporary painter ends with this statement, so the painting is complete before the mask is
  // read.
  QPainter(&mask).fillRect(0, 0, 100, 10, Qt::white);  // the top band is cut away
  SkinLayout layout;
  // Corners, not a size: left 10, top 20, right 30, bottom 30 cover 20 by 10 pixels.
  layout.macroNameRect = {10, 20, 30, 30};
  layout.eventListRect = {40, 0, 60, 40};  // half over the cut-away band
  layout.macroListRect = {70, 20, 90, 70};
  layout.repeatCountRect = {10, 50, 30, 60};  // never cut out
  const auto shape = BuildWindowShape(mask, layout);
  ASSERT_TRUE(shape);
  EXPECT_EQ(shape->width, 100);
  EXPECT_EQ(shape->height, 80);
  EXPECT_EQ(shape->windowRegion, QRegion(0, 10, 100, 70));
  // The controls are toggled, not just removed. The event list covers x 40 to 59 and y 0 to 39:
  // its rows from 10 down were in the window and drop out, while its rows 0 to 9 lay in the
  // cut-away band and come in.
  const QRegion expected = QRegion(0, 10, 100, 70)
                               .subtracted(QRegion(10, 20, 20, 10))
                               .subtracted(QRegion(40, 10, 20, 30))
                               .united(QRegion(40, 0, 20, 10))
                               .subtracted(QRegion(70, 20, 20, 50));
  EXPECT_EQ(shape->repaintRegion, expected);
  // This point lies in the repeat count's rectangle, which has to stay in the region.
  EXPECT_TRUE(shape->repaintRegion.contains(QPoint(15, 55)));
}

TEST(WindowShape, LoadSetsTheWindowSizeFromTheMask) {
  TempDir dir;
  QImage mask(40, 30, QImage::Format_RGB32);
  mask.fill(Qt::black);
  // Plain black stays far below the threshold even after lossy JPEG compression, so the region can
  // be compared exactly.
  ASSERT_TRUE(mask.save(QString::fromStdString((dir / "main_mask.jpg").string()), "JPG", 95));
  SkinLayout layout;
  layout.skinsFolder = dir.path();
  const auto shape = LoadWindowShape(layout);
  ASSERT_TRUE(shape);
  EXPECT_EQ(layout.windowWidth, 40);
  EXPECT_EQ(layout.windowHeight, 30);
  EXPECT_EQ(shape->windowRegion, QRegion(0, 0, 40, 30));

  SkinLayout empty;
  empty.skinsFolder = dir / "nowhere";
  EXPECT_FALSE(LoadWindowShape(empty));
  // A failed load leaves the window width at its initial 0.
  EXPECT_EQ(empty.windowWidth, 0);
}

TEST(LoadSkinImage, FormatComesFromContentNotName) {
  TempDir dir;
  QImage image(8, 6, QImage::Format_RGB32);
  image.fill(QColor(200, 20, 20));
  const auto asBmp = dir / "really_a_jpeg.bmp";
  const auto asJpg = dir / "really_a_bmp.jpg";
  ASSERT_TRUE(image.save(QString::fromStdString(asBmp.string()), "JPG"));
  ASSERT_TRUE(image.save(QString::fromStdString(asJpg.string()), "BMP"));
  for (const auto& path : {asBmp, asJpg}) {
    const QImage loaded = LoadSkinImage(path);
    ASSERT_FALSE(loaded.isNull()) << path;
    EXPECT_EQ(loaded.size(), QSize(8, 6));
    // JPEG is lossy, so the red value may be a little off.
    EXPECT_NEAR(qRed(loaded.pixel(4, 3)), 200, 8);
  }
  testing::WriteFile(dir / "broken.jpg", "not an image");
  EXPECT_TRUE(LoadSkinImage(dir / "broken.jpg").isNull());
  EXPECT_TRUE(LoadSkinImage(dir / "missing.jpg").isNull());
}

// Large images are read into memory of their own (NewImage); what is read
// there is what a plain read gives, whatever the image's format.
TEST(LoadSkinImage, ALargeImageHasThePixelsOfAPlainRead) {
  TempDir dir;
  QImage withAlpha(900, 700, QImage::Format_ARGB32);
  withAlpha.fill(QColor(10, 200, 30, 90));
  QImage grey(1000, 800, QImage::Format_Grayscale8);
  // Filled row by row through scanLine, because rows may be padded at their end. The value goes up
  // by one per row and starts again at 0 after 255.
  for (int y = 0; y < grey.height(); ++y) std::memset(grey.scanLine(y), y % 256, grey.width());
  ASSERT_TRUE(withAlpha.save(QString::fromStdString((dir / "alpha.png").string()), "PNG"));
  ASSERT_TRUE(grey.save(QString::fromStdString((dir / "grey.jpg").string()), "JPG"));
  const std::filesystem::path shipped = VELMORA_SOURCE_DIR "/skins/main_normal.jpg";
  for (const auto& file : {shipped, dir / "alpha.png", dir / "grey.jpg"}) {
    const QImage plain(QString::fromStdString(file.string()));
    ASSERT_FALSE(plain.isNull()) << file;
    EXPECT_EQ(LoadSkinImage(file), plain) << file;
  }
}

TEST(NewImage, ALargeImageIsWritableAndACopyOfItIsItsOwn) {
  for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_Grayscale8}) {
    QImage image = NewImage(QSize(1100, 900), format);
    ASSERT_EQ(image.size(), QSize(1100, 900));
    ASSERT_EQ(image.format(), format);
    image.fill(Qt::white);
    // Copies of a QImage share their pixels until one of them is written to. The write below must
    // therefore give the copy pixels of its own first, or the original would turn black at (5, 5)
    // too.
    QImage copy = image;
    copy.setPixelColor(5, 5, Qt::black);
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::white)) << format;
    EXPECT_EQ(copy.pixelColor(5, 5), QColor(Qt::black)) << format;
  }
}

TEST(ToQRect, ButtonsAndCornersCoverTheirOwnAreas) {
  // The same four numbers give two areas: a button reads the last two as width and height, a
  // CornerRect as right and bottom, so 180 - 100 = 80 wide and 70 - 50 = 20 high.
  EXPECT_EQ(ToQRect(SkinButton{100, 50, 180, 70, ""}), QRect(100, 50, 180, 70));
  EXPECT_EQ(ToQRect(CornerRect{100, 50, 180, 70}), QRect(100, 50, 80, 20));
  EXPECT_TRUE(ToQRect(SkinButton{5, 5, 0, 10, ""}).isEmpty());
  // Right 40 lies left of 50, which gives an empty rectangle.
  EXPECT_TRUE(ToQRect(CornerRect{50, 50, 40, 60}).isEmpty());
  // The last column would be 2147483600 + 1000 - 1, too large for an int, so the right edge stops
  // at the largest value instead of wrapping to a negative one.
  EXPECT_EQ(ToQRect(SkinButton{2147483600, 0, 1000, 1, ""}).right(), 2147483647);
}

}  // namespace
}  // namespace velmora::skin
