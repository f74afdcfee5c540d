// Decoded skin images kept for the run. Painting asks for an image at every
// paint; decoding a page's three JPEG images took most of a paint's time, so
// each image is decoded once, in the form painting draws fastest, and decoded
// again only when its file on disk changes (another file under the name, or
// another size or time; one look at the file system an image): a replaced
// skin image still shows at the next paint.
#pragma once

#include <QImage>
#include <atomic>
#include <filesystem>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_stamp.h"

namespace velmora::skin {

class SkinImageCache {
 public:
  // The process's cache, shared by the window, its menus and the warning
  // window. It holds the images of one skins folder: asking for a file of
  // another folder (a test's own skin) drops the images of the previous one.
  static SkinImageCache& Shared();

  // The decoded image of file (RGB32, or premultiplied ARGB32 for an image
  // with alpha); a null image when the file is missing or cannot be decoded.
  // Any thread: a caller that asks while another thread decodes the same file
  // waits for that decoding instead of doing it again.
  QImage Image(const std::filesystem::path& file);

  // Forgets every image (the next request decodes again).
  void Clear();

  // How many decodings have run since construction (for tests).
  int decodings() const { return decodings_.load(); }

 private:
  struct Entry {
    FileStamp stamp;
    std::shared_future<QImage> image;
  };

  std::mutex mutex_;  // guards folder_ and entries_
  std::filesystem::path folder_;
  std::map<std::string, Entry> entries_;  // by file name
  std::atomic<int> decodings_{0};
};

// The shared cache's image of file.
QImage CachedSkinImage(const std::filesystem::path& file);

// The images the main page's first paint needs: its three looks and the
// slider knob.
std::vector<std::filesystem::path> FirstPaintImages(const std::filesystem::path& skinsFolder);
// The skin's other images: the other pages and the light preview, then the
// menus and the warning window.
std::vector<std::filesystem::path> LaterImages(const std::filesystem::path& skinsFolder);

// Decodes files into the shared cache on a thread of its own, in the given
// order, so that the first paint of another page or menu finds its images
// ready. The destructor lets the image being decoded finish, skips the rest
// and joins.
class SkinImagePreloader {
 public:
  explicit SkinImagePreloader(std::vector<std::filesystem::path> files);
  ~SkinImagePreloader();
  SkinImagePreloader(const SkinImagePreloader&) = delete;
  SkinImagePreloader& operator=(const SkinImagePreloader&) = delete;

  // Whether every file has been decoded (or skipped) and the thread is done.
  bool finished() const { return finished_.load(); }

 private:
  std::atomic<bool> stop_{false};      // written by the destructor, read by the thread
  std::atomic<bool> finished_{false};  // written by the thread
  std::thread thread_;
};

}  // namespace velmora::skin
