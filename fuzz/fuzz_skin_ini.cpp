// Skin INI files as the layout reads them: list values of up to 259
// characters from the button, function-name and control sections, split
// into their seven fields and taken as buttons and rectangles; and the list
// splitting on the raw bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/ini_file.h"
#include "skin/skin_layout.h"

namespace skin = velmora::skin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const skin::SkinList raw = skin::SplitSkinList(bytes);
  (void)skin::ButtonFromList(raw);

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
    }
  }
  return 0;
}
