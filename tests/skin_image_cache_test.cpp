// The shared image cache: each skin image decoded once, in the form painting
// draws fastest, and decoded again when its file changes on disk.
#include <gtest/gtest.h>

#include <QImage>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "skin/skin_image_cache.h"
#include "tests/test_support.h"

namespace velmora::skin {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// Writes a plain one-colour image. BMP keeps pixels without loss, so tests that compare exact
// colours use the default, even under a .jpg name; those that pass "JPG" check only sizes. A
// failed assertion here leaves this helper, not the test that called it.
void Save(const fs::path& file, QColor colour, QSize size = {16, 12}, const char* format = "BMP") {
  QImage image(size, QImage::Format_RGB888);
  image.fill(colour);
  ASSERT_TRUE(image.save(QString::fromStdString(file.string()), format));
}

TEST(SkinImageCache, DecodesOnceAndAgainOnlyWhenTheFileChanges) {
  TempDir dir;
  const fs::path file = dir / "main_normal.jpg";
  Save(file, Qt::red);
  SkinImageCache cache;

  const QImage first = cache.Image(file);
  ASSERT_FALSE(first.isNull());
  EXPECT_EQ(first.format(), QImage::Format_RGB32);  // a 24-bit file, kept as painting draws it
  EXPECT_EQ(first.pixel(3, 3), qRgb(255, 0, 0));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(cache.Image(file), first);
  // Six requests so far, and only the first one decoded.
  EXPECT_EQ(cache.decodings(), 1);

  // A replaced image shows at the next request: another size, or the same
  // size written later.
  Save(file, Qt::blue, {20, 12});
  // A 20 by 12 image makes a longer file than a 16 by 12 one, so the change shows even if both
  // writes carry the same time.
  EXPECT_EQ(cache.Image(file).pixel(3, 3), qRgb(0, 0, 255));
  const auto stamp = fs::last_write_time(file);
  Save(file, Qt::green, {20, 12});
  // The green file is as long as the blue one, and two quick writes may get the same time, so the
  // time is moved on by a second to make the difference certain.
  fs::last_write_time(file, stamp + std::chrono::seconds(1));
  EXPECT_EQ(cache.Image(file).pixel(3, 3), qRgb(0, 255, 0));
  EXPECT_EQ(cache.decodings(), 3);

  // Another file renamed over the name, as a package upgrade installs one,
  // with the same size and the same time kept.
  const fs::path upgrade = dir / "main_normal.jpg.new";
  Save(upgrade, Qt::yellow, {20, 12});
  ASSERT_EQ(fs::file_size(upgrade), fs::file_size(file));
  fs::last_write_time(upgrade, fs::last_write_time(file));
  // The rename takes the yellow file's time along, so size and time both look unchanged; the cache
  // has to tell the two files apart by something else.
  fs::rename(upgrade, file);
  EXPECT_EQ(cache.Image(file).pixel(3, 3), qRgb(255, 255, 0));
  EXPECT_EQ(cache.decodings(), 4);
}

TEST(SkinImageCache, MissingAndBrokenFilesAreNullUntilAGoodFileComes) {
  TempDir dir;
  const fs::path file = dir / "dpi_slider.jpg";
  SkinImageCache cache;
  EXPECT_TRUE(cache.Image(file).isNull());
  testing::WriteFile(file, "not an image");
  EXPECT_TRUE(cache.Image(file).isNull());
  // A failure is kept like an image: asking again for the same broken file does not try to decode
  // it a second time.
  EXPECT_TRUE(cache.Image(file).isNull());
  EXPECT_EQ(cache.decodings(), 2);  // missing, then broken: each once
  fs::remove(file);
  Save(file, Qt::white, {8, 8}, "JPG");
  EXPECT_EQ(cache.Image(file).size(), QSize(8, 8));
}

TEST(SkinImageCache, ImagesWithAlphaArePremultipliedAndKeepTheirColours) {
  TempDir dir;
  const fs::path file = dir / "warning_mask.bmp";
  QImage image(4, 4, QImage::Format_ARGB32);
  // At alpha 255 premultiplying leaves the components as they are, so (200, 100, 50) has to come
  // back exactly; a lower alpha could lose some of it to rounding.
  image.fill(qRgba(200, 100, 50, 255));
  image.setPixel(0, 0, qRgba(0, 0, 0, 0));
  // PNG keeps the alpha channel, and the .bmp name does not matter to the decoding.
  ASSERT_TRUE(image.save(QString::fromStdString(file.string()), "PNG"));
  SkinImageCache cache;
  const QImage kept = cache.Image(file);
  EXPECT_EQ(kept.format(), QImage::Format_ARGB32_Premultiplied);
  EXPECT_EQ(kept.pixel(2, 2), qRgba(200, 100, 50, 255));
  EXPECT_EQ(qAlpha(kept.pixel(0, 0)), 0);
}

TEST(SkinImageCache, AnotherSkinFolderReplacesTheImagesOfThePreviousOne) {
  TempDir one, two;
  Save(one / "main_over.jpg", Qt::red);
  Save(two / "main_over.jpg", Qt::blue);
  SkinImageCache cache;
  EXPECT_EQ(cache.Image(one / "main_over.jpg").pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(cache.Image(two / "main_over.jpg").pixel(0, 0), qRgb(0, 0, 255));
  // The second folder's images took the place of the first one's, so going back costs a third
  // decoding.
  EXPECT_EQ(cache.Image(one / "main_over.jpg").pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(cache.decodings(), 3);
}

TEST(SkinImageCache, ThreadsAskingTogetherShareOneDecoding) {
  TempDir dir;
  const fs::path file = dir / "main_down.jpg";
  Save(file, Qt::yellow, {840, 560}, "JPG");
  SkinImageCache cache;
  std::vector<QImage> seen(4);
  std::vector<std::thread> threads;
  // Each thread writes to its own element of a vector that already has its full size, so the
  // references stay valid and no lock is needed; the images are read only after all threads are
  // joined.
  for (QImage& image : seen) threads.emplace_back([&cache, &file, &image] { image = cache.Image(file); });
  for (std::thread& t : threads) t.join();
  for (const QImage& image : seen) EXPECT_EQ(image.size(), QSize(840, 560));
  EXPECT_EQ(cache.decodings(), 1);
}

TEST(SkinImagePreloader, FillsTheSharedCacheOnItsThread) {
  TempDir dir;
  std::vector<fs::path> files;
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
    Save(dir / name, Qt::gray, {32, 32}, "JPG");
    files.push_back(dir / name);
  }
  // The shared cache outlives this test and may already have counted decodings for others, so the
  // count is compared with an earlier reading of itself and not with a fixed number.
  SkinImageCache& cache = SkinImageCache::Shared();
  {
    SkinImagePreloader preloader(files);
    while (!preloader.finished()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const int decoded = cache.decodings();
  // A file the preloader had missed would be decoded by this request and raise the count.
  for (const fs::path& file : files) EXPECT_EQ(CachedSkinImage(file).size(), QSize(32, 32));
  EXPECT_EQ(cache.decodings(), decoded);  // all three were ready
}

}  // namespace
}  // namespace velmora::skin
