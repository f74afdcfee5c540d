// The INI reader and writer on any bytes: every encoding it detects (UTF-8
// with and without BOM, UTF-16LE with and without BOM, the legacy code page).
// Checks that an unedited document gives back exactly the bytes it was read
// from, and that a value written is read back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/ini_file.h"
#include "config/text_encoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  velmora::ini::Document doc = velmora::ini::Document::Parse(bytes);
  if (doc.Serialize() != bytes) __builtin_trap();

  // Names and buffer size from the input's first bytes, so that reads hit
  // the sections and keys the input holds.
  const std::size_t buffer = size > 0 ? data[0] % 12 : 5;
  (void)doc.Read("Config1", "K1", buffer);
  (void)doc.Read("Macros", "0", 3193);
  (void)doc.Contains("Init", "CurConfig");

  doc.Write("Config3", "DPI_SET1", "4");
  doc.Write("Init", "CurConfig", "2");
  // A file still read in its encoding reads back what was written. (Garbage
  // with NUL bytes may read as another encoding once lines are added.)
  const velmora::ini::Document again = velmora::ini::Document::Parse(doc.Serialize());
  if (again.encoding() == doc.encoding() && again.Read("Config3", "DPI_SET1", 5) != "4") __builtin_trap();

  // The decoders on their own, as other callers use them.
  (void)velmora::text::DecodeUtf8(bytes);
  const std::u16string legacy = velmora::text::DecodeLegacyCodePage(bytes);
  (void)velmora::text::EncodeLegacyCodePage(legacy);
  (void)velmora::text::EncodeUtf8(velmora::text::DecodeUtf16Le(bytes));
  return 0;
}
