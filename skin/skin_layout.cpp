#include "skin/skin_layout.h"

#include <algorithm>
#include <cctype>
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

  // The captions of the file, once its buttons were read (so the file is
  // known to be there). Optional: a missing section leaves them empty.
  void Captions(CaptionTable& captions) {
    if (!doc_) doc_ = ini::Document::Load(file_);
    for (int key = 0; key < kCaptionCount; ++key) {
      const std::string value = doc_->Read(kSectionCaptions, std::to_string(key), kListBufferChars);
      captions[static_cast<std::size_t>(key)] = value.empty() ? SkinCaption{} : CaptionFromValue(value);
    }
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

// Glyphs of a giant size cost the painter seconds and memory to draw, only
// to be clipped to a box no larger than the window: sizes and spacings are
// bounded at a size no window text needs.
constexpr int32_t kCaptionMaxPixels = 256;

// Fields of a caption value; the text is the rest of the value.
constexpr std::size_t kCaptionFieldColour = 5;
constexpr std::size_t kCaptionFieldStyle = 6;
constexpr std::size_t kCaptionFieldText = 7;

std::optional<uint32_t> ParseRgb(std::string_view text) {
  if (text.starts_with('#')) text.remove_prefix(1);
  constexpr std::size_t kDigits = 6;
  if (text.size() != kDigits) return std::nullopt;
  uint32_t rgb = 0;
  for (const char c : text) {
    uint32_t digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<uint32_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<uint32_t>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    rgb = rgb * 16 + digit;
  }
  return rgb;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

void ApplyStyleWord(SkinCaption& caption, std::string_view word) {
  constexpr std::string_view kSpacing = "spacing=";
  constexpr std::string_view kSize = "size=";
  if (EqualsIgnoringCase(word, "left")) {
    caption.align = CaptionAlign::kLeft;
  } else if (EqualsIgnoringCase(word, "centre") || EqualsIgnoringCase(word, "center")) {
    caption.align = CaptionAlign::kCentre;
  } else if (EqualsIgnoringCase(word, "right")) {
    caption.align = CaptionAlign::kRight;
  } else if (EqualsIgnoringCase(word, "wrap")) {
    caption.wrap = true;
  } else if (EqualsIgnoringCase(word, "bold")) {
    caption.bold = true;
  } else if (EqualsIgnoringCase(word, "frame")) {
    caption.frame = true;
  } else if (word.size() > kSpacing.size() && EqualsIgnoringCase(word.substr(0, kSpacing.size()), kSpacing)) {
    caption.letterSpacing =
        std::clamp(ParseDecimal(word.substr(kSpacing.size())), -kCaptionMaxPixels, kCaptionMaxPixels);
  } else if (word.size() > kSize.size() && EqualsIgnoringCase(word.substr(0, kSize.size()), kSize)) {
    // A size that is no size leaves the window's own.
    caption.pixelSize = std::clamp(ParseDecimal(word.substr(kSize.size())), 0, kCaptionMaxPixels);
  } else {
    LogWarning(LogCategory::Ui, "skin caption: unknown style word \"" + std::string(word) + "\" ignored");
  }
}

}  // namespace

SkinCaption CaptionFromValue(std::string_view value) {
  // Split at the first seven commas only: a caption's text may hold commas.
  std::array<std::string_view, kCaptionFieldText + 1> fields{};
  std::size_t begin = 0;
  for (std::size_t field = 0; field < kCaptionFieldText && begin <= value.size(); ++field) {
    const std::size_t comma = value.find(',', begin);
    if (comma == kNoComma) {
      fields[field] = value.substr(begin);
      begin = value.size() + 1;
      break;
    }
    fields[field] = value.substr(begin, comma - begin);
    begin = comma + 1;
  }
  if (begin <= value.size()) fields[kCaptionFieldText] = value.substr(begin);

  SkinCaption caption;
  caption.x = ParseDecimal(fields[kFieldX]);
  caption.y = ParseDecimal(fields[kFieldY]);
  caption.width = ParseDecimal(fields[kFieldWidth]);
  caption.height = ParseDecimal(fields[kFieldHeight]);
  const std::string_view colour = fields[kCaptionFieldColour];
  if (!colour.empty()) {
    if (const auto rgb = ParseRgb(colour)) {
      caption.rgb = *rgb;
    } else {
      LogWarning(LogCategory::Ui,
                 "skin caption: colour \"" + std::string(colour) + "\" is not RRGGBB; white");
    }
  }
  std::string_view style = fields[kCaptionFieldStyle];
  while (!style.empty()) {
    const std::size_t space = style.find(' ');
    const std::string_view word = style.substr(0, space);
    if (!word.empty()) ApplyStyleWord(caption, word);
    style = space == std::string_view::npos ? std::string_view{} : style.substr(space + 1);
  }
  caption.text = std::string(fields[kCaptionFieldText]);
  return caption;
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
  mainIni.Captions(layout.mainCaptions);
  SkinIni colorIni(layout.File(files::kColorIni), &badValues);
  if (!LoadButtons(colorIni, layout.colorButtons, show)) return false;
  colorIni.Captions(layout.colorCaptions);
  SkinIni advanceIni(layout.File(files::kAdvanceIni), &badValues);
  const bool loaded =
      LoadButtons(advanceIni, layout.advancedButtons, show) &&
      LoadCorner(advanceIni, kSectionEdit, kEditKeyRepeatCount, layout.repeatCountRect, show) &&
      LoadCorner(advanceIni, kSectionEdit, kEditKeyMacroName, layout.macroNameRect, show) &&
      LoadCorner(advanceIni, kSectionMacroDisplay, kDisplayKeyMacroList, layout.macroListRect, show) &&
      LoadCorner(advanceIni, kSectionMacroDisplay, kDisplayKeyEventList, layout.eventListRect, show);
  if (loaded) advanceIni.Captions(layout.advancedCaptions);
  return loaded;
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
  if (loaded) warningIni.Captions(layout.warningCaptions);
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

// A caption the skin does not have gets no text from the set: it would have
// no box to be drawn in.
void ApplyCaptionTexts(const ini::Document& set, std::string_view section, CaptionTable& captions) {
  for (std::size_t i = 0; i < captions.size(); ++i) {
    std::string text = set.Read(section, std::to_string(i), kListBufferChars);
    if (!text.empty() && captions[i].width > 0 && captions[i].height > 0) captions[i].text = std::move(text);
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
  ApplyCaptionTexts(set, kTextSetSectionMainCaptions, layout.mainCaptions);
  ApplyCaptionTexts(set, kTextSetSectionColorCaptions, layout.colorCaptions);
  ApplyCaptionTexts(set, kTextSetSectionAdvancedCaptions, layout.advancedCaptions);
  ApplyCaptionTexts(set, kTextSetSectionWarningCaptions, layout.warningCaptions);
  for (int code = 1; code < kFunctionNameCount; ++code) {
    std::string name = set.Read(kSectionFunctionNames, std::to_string(code), kListBufferChars);
    if (!name.empty()) layout.functionNames[static_cast<std::size_t>(code)] = std::move(name);
  }
  return true;
}

}  // namespace velmora::skin
