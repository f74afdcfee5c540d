#include "skin/skin_image_cache.h"

#include "skin/skin_images.h"
#include "skin/skin_layout.h"

namespace velmora::skin {
namespace {

namespace fs = std::filesystem;

// The raster painter copies RGB32 and premultiplied ARGB32 sources without a
// conversion; any other format (a grey JPEG, a 24-bit or indexed BMP) would be
// converted at every draw. The conversion is the one drawing would make, so
// the pixels drawn stay the same.
QImage ForDrawing(QImage image) {
  if (image.isNull()) return image;
  const QImage::Format format =
      image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
  if (image.format() != format) image.convertTo(format);
  return image;
}

}  // namespace

SkinImageCache& SkinImageCache::Shared() {
  static SkinImageCache cache;
  return cache;
}

QImage SkinImageCache::Image(const fs::path& file) {
  // Looked at before the entry: a file replaced after this look is decoded
  // again at the next request, never kept with the new stamp and old pixels.
  const FileStamp stamp = StampOfFile(file);
  std::promise<QImage> decoded;
  std::shared_future<QImage> image;
  bool decode = false;
  {
    std::lock_guard lock(mutex_);
    if (file.parent_path() != folder_) {
      entries_.clear();
      folder_ = file.parent_path();
    }
    Entry& entry = entries_[file.filename().string()];
    if (entry.image.valid() && entry.stamp == stamp) {
      image = entry.image;
    } else {
      image = decoded.get_future().share();
      entry = {stamp, image};
      decode = true;
    }
  }
  if (decode) {
    decodings_.fetch_add(1);
    decoded.set_value(stamp.exists ? ForDrawing(LoadSkinImage(file)) : QImage());
  }
  return image.get();
}

void SkinImageCache::Clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

QImage CachedSkinImage(const fs::path& file) {
  return SkinImageCache::Shared().Image(file);
}

std::vector<fs::path> FirstPaintImages(const fs::path& skinsFolder) {
  std::vector<fs::path> images;
  for (const std::string_view name :
       {files::kMainNormal, files::kMainOver, files::kMainDown, files::kDpiSlider})
    images.push_back(skinsFolder / name);
  return images;
}

std::vector<fs::path> LaterImages(const fs::path& skinsFolder) {
  std::vector<fs::path> images;
  for (const std::string_view name :
       {files::kAdvancedNormal, files::kAdvancedOver, files::kAdvancedDown, files::kColorNormal,
        files::kColorOver, files::kColorDown, files::kColorPreviewGray, files::kColorPreviewBlue,
        files::kMenuMask, files::kMenuNormal, files::kMenuOver, files::kMenuDown, files::kSubMenuMask,
        files::kSubMenuNormal, files::kSubMenuOver, files::kSubMenuDown, files::kWarningMask,
        files::kWarningNormal, files::kWarningOver})
    images.push_back(skinsFolder / name);
  return images;
}

SkinImagePreloader::SkinImagePreloader(std::vector<fs::path> files)
    : thread_([this, files = std::move(files)] {
        for (const fs::path& file : files) {
          if (stop_.load()) break;
          CachedSkinImage(file);
        }
        finished_.store(true);
      }) {}

SkinImagePreloader::~SkinImagePreloader() {
  stop_.store(true);
  if (thread_.joinable()) thread_.join();
}

}  // namespace velmora::skin
