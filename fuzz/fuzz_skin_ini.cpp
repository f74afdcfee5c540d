// Skin INI files as the layout reads them: list values of up to 259
// characters from the button, function-name and control sections, split
// into their seven fields and taken as buttons and rectangles, and caption
// values; and the list splitting and the caption reading on the raw bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/ini_file.h"
#include "platform/log.h"
#include "skin/skin_layout.h"

namespace skin = velmora::skin;

namespace {

// Caption values it cannot read are logged; a line per input would be most
// of the fuzzer's time.
class Quiet : public velmora::LogSink {
 public:
  bool Enabled(velmora::LogCategory, velmora::LogLevel) const override { return false; }
  void Write(velmora::LogCategory, velmora::LogLevel, std::string_view) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static Quiet quiet;
  static const bool silenced = (velmora::SetLogSink(&quiet), true);
  (void)silenced;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const skin::SkinList raw = skin::SplitSkinList(bytes);
  (void)skin::ButtonFromList(raw);
  (void)skin::CaptionFromValue(bytes).IsEmpty();

  const velmora::ini::Document doc = velmora::ini::Document::Parse(bytes);
  for (const std::string_view section :
       {skin::kSectionButtons, skin::kSectionFunctionNames, skin::kSectionEdit, skin::kSectionMacroDisplay}) {
    for (int key = 0; key < 6; ++key) {
      const skin::SkinList list =
          skin::SplitSkinList(doc.Read(section, std::to_string(key), skin::kListBufferChars));
      const skin::SkinButton button = skin::ButtonFromList(list);
      (void)button.Contains(button.x, button.y);
      const skin::CornerRect rect = skin::CornerFromList(list);
      (void)rect.width();
      (void)rect.height();
      (void)skin::CaptionFromValue(
          doc.Read(skin::kSectionCaptions, std::to_string(key), skin::kListBufferChars));
    }
  }
  return 0;
}
