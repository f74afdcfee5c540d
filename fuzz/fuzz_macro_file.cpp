// Macro files (Macro.dat, defMacro.dat, imported files): the INI text, the
// macro table read from it, and each record's hex text on its own. A table
// read, written and read again must come back the same.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "macros/macro_record.h"
#include "macros/macro_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const velmora::ini::Document doc = velmora::ini::Document::Parse(bytes);
  velmora::MacroTable table;
  velmora::ReadMacroDocument(doc, table);

  velmora::ini::Document written;
  velmora::WriteMacroDocument(written, table);
  velmora::MacroTable again;
  velmora::ReadMacroDocument(velmora::ini::Document::Parse(written.Serialize()), again);
  if (again.macroNum != table.macroNum) __builtin_trap();
  for (int i = 0; i < table.macroNum; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (velmora::EncodeRecordText(again.records[k]) != velmora::EncodeRecordText(table.records[k]))
      __builtin_trap();
  }

  (void)velmora::DecodeRecordText(bytes);
  return 0;
}
