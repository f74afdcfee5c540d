// Writes the default macro set shipped as skins/defMacro.dat, the set that
// restore defaults puts back, and its English-named twin defMacro_en.dat
// (the same events). Run:
//   velmora-make-default-macros skins/defMacro.dat
//   velmora-make-default-macros skins/defMacro_en.dat en
#include <cstdio>
#include <initializer_list>
#include <string_view>

#include "macros/macro_store.h"
#include "platform/linux/durable_file_replacer.h"
#include "platform/virtual_keys.h"

namespace {

using velmora::kVkKeyA;
using velmora::kVkKeyC;
using velmora::kVkKeyV;
using velmora::kVkLeftControl;
using velmora::MacroEvent;
using velmora::MacroRecord;

// waitMs is the pause in milliseconds after the event, not before it: Macro stores it in
// delayAfter at the event's own index.
struct Step {
  uint8_t key;
  uint8_t action;
  uint16_t waitMs;
};

// Builds a record that plays once by appending the steps in order. eventCount serves as the write
// position, so it ends up equal to the number of steps, which must fit the record's arrays.
MacroRecord Macro(std::u16string_view name, std::initializer_list<Step> steps) {
  MacroRecord r;
  velmora::SetMacroName(r, name);
  r.repeatMode = 0;
  r.repeatCount = 1;
  for (const Step& s : steps) {
    r.events[r.eventCount] = MacroEvent{s.key, s.action};
    r.delayAfter[r.eventCount] = s.waitMs;
    ++r.eventCount;
  }
  return r;
}

// Keeps left Ctrl down around all the letters, so one letter gives four events. {A, C} gives six:
// Ctrl down, A down, A up, C down, C up, Ctrl up.
MacroRecord CtrlShortcut(std::u16string_view name, std::initializer_list<uint8_t> letters) {
  MacroRecord r = Macro(name, {{kVkLeftControl, velmora::kActionPress, 20}});
  for (uint8_t letter : letters) {
    r.events[r.eventCount] = {letter, velmora::kActionPress};
    // The increment belongs to the delay's line, so that the event above and its delay share an
    // index.
    r.delayAfter[r.eventCount++] = 20;
    r.events[r.eventCount] = {letter, velmora::kActionRelease};
    r.delayAfter[r.eventCount++] = 20;
  }
  r.events[r.eventCount] = {kVkLeftControl, velmora::kActionRelease};
  r.delayAfter[r.eventCount++] = 30;
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  // A third argument other than "en" falls through to the usage text and exit code 2.
  const bool english = argc == 3 && std::string_view(argv[2]) == "en";
  if (argc != 2 && !english) {
    std::fprintf(stderr, "usage: %s OUTPUT.dat [en]\n", argv[0]);
    return 2;
  }
  velmora::MacroTable table;
  const MacroRecord macros[] = {
      CtrlShortcut(english ? u"Copy" : u"复制", {kVkKeyC}),
      CtrlShortcut(english ? u"Paste" : u"粘贴", {kVkKeyV}),
      CtrlShortcut(english ? u"Select all, copy" : u"全选并复制", {kVkKeyA, kVkKeyC}),
      Macro(english ? u"Double click" : u"双击左键",
            {{velmora::kKeyLeftButton, velmora::kActionPress, 30},
             {velmora::kKeyLeftButton, velmora::kActionRelease, 60},
             {velmora::kKeyLeftButton, velmora::kActionPress, 30},
             {velmora::kKeyLeftButton, velmora::kActionRelease, 30}}),
  };
  // macroNum is both the next free record and the final count, so the order of the array is the
  // order in the file.
  for (const MacroRecord& m : macros) table.records[static_cast<std::size_t>(table.macroNum++)] = m;

  velmora::ini::Document doc;
  velmora::WriteMacroDocument(doc, table);
  velmora::DurableFileReplacer files(velmora::DurableFileReplacer::DefaultStateFolder());
  if (const velmora::SaveResult saved = doc.Save(argv[1], files); !saved) {
    std::fprintf(stderr, "%s\n", saved.error().c_str());
    return 1;
  }
  return 0;
}
