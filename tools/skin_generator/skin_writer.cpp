#include <QString>
#include <system_error>

#include "platform/linux/durable_file_replacer.h"
#include "tools/skin_generator/skin_design.h"

namespace velmora::skin::design {

bool WriteSkin(const std::filesystem::path& folder, std::string* error) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const SkinLayout layout = DefaultLayout();
  DurableFileReplacer files(DurableFileReplacer::DefaultStateFolder());
  for (const auto& [name, bytes] : IniFiles(layout)) {
    if (!files.Replace(folder / name, bytes)) {
      if (error) *error = name;
      return false;
    }
  }
  for (const auto& [name, image] : Images(layout)) {
    const bool bmp = name.ends_with(".bmp");
    // Quality 95 keeps edges crisp and the looks of one page alike where a
    // button rectangle is copied from one image onto another.
    if (!image.save(QString::fromStdString((folder / name).string()), bmp ? "BMP" : "JPG", bmp ? -1 : 95)) {
      if (error) *error = name;
      return false;
    }
  }
  return true;
}

}  // namespace velmora::skin::design
