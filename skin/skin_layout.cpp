#include "skin/skin_layout.h"

#include <algorithm>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "config/decimal.h"
#include "config/file_messages.h"
#include "config/ini_file.h"
#include "platform/log.h"

namespace velmora::skin {
namespace {

constexpr std::size_t kNoComma = std::string_view::npos;

// Field positions of a list value.
constexpr std::size_t kFieldX = 1;
constexpr std::size_t kFieldY = 2;
constexpr std::size_t kFieldWidth = 3;
constexpr std::size_t kFieldHeight = 4;
constexpr std::size_t kFieldText = 5;

// The comma search of the splitting rule: a start at or past the end finds
// nothing, as does a start after "no comma" (which restarts at 0, see below).
std::size_t NextComma(std::string_view value, std::size_t start) {
  if (start >= value.size()) return kNoComma;
  return value.find(',', start);
}

// One skin INI file, read once for all its keys: start-up reads over two
// hundred of them. Whether the file is there is still asked before each
// key, as every read of the list values does.
//
// Values with too many commas are gathered in badValues, when one is given,
// so that a whole load reports them in one message instead of one modal
// message per key; without it each is shown at once.
class SkinIni {
 public:
  explicit SkinIni(std::filesystem::path file, std::vector<std::string>* badValues = nullptr)
      : file_(std::move(file)), badValues_(badValues) {}

  std::optional<SkinList> List(std::string_view section, int index, const MessageSink& show) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file_, ec)) {
      LogWarning(LogCategory::Ui, "skin file missing: " + file_.string());
      if (show) show(FileMissingMessage(file_));
      return std::nullopt;
    }
    if (!doc_) doc_ = ini::Document::Load(file_);
    const std::string value = doc_->Read(section, std::to_string(index), kListBufferChars);
    if (static_cast<std::size_t>(std::count(value.begin(), value.end(), ',')) > kListCommas) {
      const std::string where =
          file_.filename().string() + " [" + std::string(section) + "] " + std::to_string(index);
      LogWarning(LogCategory::Ui, "skin value with more than six commas: " + where);
      if (badValues_ != nullptr) {
        badValues_->push_back(where);
      } else if (show) {
        show(kMessageBadIniValue);
      }
    }
    return SplitSkinList(value);
  }

 private:
  std::filesystem::path file_;
  std::vector<std::string>* badValues_;
  std::optional<ini::Document> doc_;
};

// The one message of a load for all its malformed values: the fixed text,
// then where they are (the first few of them).
void ReportBadValues(const std::vector<std::string>& badValues, const MessageSink& show) {
  if (badValues.empty() || !show) return;
  constexpr std::size_t kListed = 8;
  std::string text(kMessageBadIniValue);
  for (std::size_t i = 0; i < badValues.size() && i < kListed; ++i) text += "\n" + badValues[i];
  if (badValues.size() > kListed) text += "\n… (" + std::to_string(badValues.size()) + ")";
  show(text);
}

template <std::size_t N>
bool LoadButtons(SkinIni& file, std::array<SkinButton, N>& buttons, const MessageSink& show) {
  for (std::size_t i = 0; i < N; ++i) {
    const auto list = file.List(kSectionButtons, static_cast<int>(i), show);
    if (!list) return false;
    buttons[i] = ButtonFromList(*list);
  }
  return true;
}

bool LoadCorner(SkinIni& file, std::string_view section, int key, CornerRect& rect, const MessageSink& show) {
  const auto list = file.List(section, key, show);
  if (!list) return false;
  rect = CornerFromList(*list);
  return true;
}

}  // namespace

SkinList SplitSkinList(std::string_view value) {
  SkinList fields;
  if (value.find(',') == kNoComma) {
    fields[0] = std::string(value);
    return fields;
  }
  // Positions are kept as "one past the previous comma": 0 stands for the
  // previous position -1, which is also where the search restarts once a
  // comma is missing. Commas are ASCII, so byte positions in UTF-8 split the
  // value exactly where UTF-16 positions would.
  std::size_t begin = 0;
  std::size_t comma = kNoComma;
  for (std::size_t field = 0; field < kListCommas; ++field) {
    comma = NextComma(value, begin);
    if (comma != kNoComma) fields[field] = std::string(value.substr(begin, comma - begin));
    begin = comma == kNoComma ? 0 : comma + 1;
  }
  fields[kListCommas] = std::string(value.substr(begin));
  return fields;
}

std::optional<SkinList> LoadSkinList(const std::filesystem::path& file, std::string_view section, int index,
                                     const MessageSink& show) {
  return SkinIni(file).List(section, index, show);
}

SkinButton ButtonFromList(const SkinList& list) {
  return SkinButton{ParseDecimal(list[kFieldX]), ParseDecimal(list[kFieldY]), ParseDecimal(list[kFieldWidth]),
                    ParseDecimal(list[kFieldHeight]), list[kFieldText]};
}

CornerRect CornerFromList(const SkinList& list) {
  return CornerRect{ParseDecimal(list[kFieldX]), ParseDecimal(list[kFieldY]), ParseDecimal(list[kFieldWidth]),
                    ParseDecimal(list[kFieldHeight])};
}

namespace {

bool LoadPageFiles(SkinLayout& layout, std::vector<std::string>& badValues, const MessageSink& show) {
  SkinIni mainIni(layout.File(files::kMainIni), &badValues);
  if (!LoadButtons(mainIni, layout.mainButtons, show)) return false;
  layout.functionNames[0].clear();
  for (int code = 1; code < kFunctionNameCount; ++code) {
    const auto list = mainIni.List(kSectionFunctionNames, code, show);
    if (!list) return false;
    layout.functionNames[static_cast<std::size_t>(code)] = (*list)[0];
  }
  SkinIni colorIni(layout.File(files::kColorIni), &badValues);
  if (!LoadButtons(colorIni, layout.colorButtons, show)) return false;
  SkinIni advanceIni(layout.File(files::kAdvanceIni), &badValues);
  return LoadButtons(advanceIni, layout.advancedButtons, show) &&
         LoadCorner(advanceIni, kSectionEdit, kEditKeyRepeatCount, layout.repeatCountRect, show) &&
         LoadCorner(advanceIni, kSectionEdit, kEditKeyMacroName, layout.macroNameRect, show) &&
         LoadCorner(advanceIni, kSectionMacroDisplay, kDisplayKeyMacroList, layout.macroListRect, show) &&
         LoadCorner(advanceIni, kSectionMacroDisplay, kDisplayKeyEventList, layout.eventListRect, show);
}

}  // namespace

bool LoadPageLayout(const std::filesystem::path& skinsFolder, SkinLayout& layout, const MessageSink& show) {
  layout.skinsFolder = skinsFolder;
  std::vector<std::string> badValues;
  // Malformed values found before a missing file are still reported, first.
  const MessageSink deferred = [&](std::string_view text) {
    ReportBadValues(badValues, show);
    badValues.clear();
    if (show) show(text);
  };
  const bool loaded = LoadPageFiles(layout, badValues, deferred);
  ReportBadValues(badValues, show);
  return loaded;
}

bool LoadWarningLayout(SkinLayout& layout, const MessageSink& show) {
  std::vector<std::string> badValues;
  SkinIni warningIni(layout.File(files::kWarningIni), &badValues);
  const bool loaded = LoadButtons(warningIni, layout.warningButtons, show);
  ReportBadValues(badValues, show);
  return loaded;
}

namespace {

template <std::size_t N>
void ApplyTexts(const ini::Document& set, std::string_view section, std::array<SkinButton, N>& buttons) {
  for (std::size_t i = 0; i < N; ++i) {
    std::string text = set.Read(section, std::to_string(i), kListBufferChars);
    if (!text.empty()) buttons[i].text = std::move(text);
  }
}

}  // namespace

std::filesystem::path TextSetFile(const std::filesystem::path& skinsFolder, std::string_view language) {
  return skinsFolder / (std::string(kTextSetPrefix) + std::string(language) + ".ini");
}

bool ApplyTextSet(SkinLayout& layout, std::string_view language) {
  const std::filesystem::path file = TextSetFile(layout.skinsFolder, language);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    // A skin's own texts are Chinese, as the program's are: for Chinese a
    // missing set is the normal case, worth no line.
    if (language != "zh")
      LogInfo(LogCategory::Ui,
              "the skin has no text set " + file.filename().string() + "; its own texts are shown");
    return false;
  }
  const ini::Document set = ini::Document::Load(file);
  ApplyTexts(set, kTextSetSectionMain, layout.mainButtons);
  ApplyTexts(set, kTextSetSectionColor, layout.colorButtons);
  ApplyTexts(set, kTextSetSectionAdvanced, layout.advancedButtons);
  ApplyTexts(set, kTextSetSectionWarning, layout.warningButtons);
  for (int code = 1; code < kFunctionNameCount; ++code) {
    std::string name = set.Read(kSectionFunctionNames, std::to_string(code), kListBufferChars);
    if (!name.empty()) layout.functionNames[static_cast<std::size_t>(code)] = std::move(name);
  }
  return true;
}

}  // namespace velmora::skin
