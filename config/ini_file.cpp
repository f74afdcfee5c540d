#include "config/ini_file.h"

#include <fstream>
#include <iterator>

#include "config/text_encoding.h"

namespace velmora::ini {
namespace {

constexpr std::u16string_view kCrlf = u"\r\n";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";

// UTF-16LE written without a byte-order mark: INI text is mostly ASCII, whose
// high bytes are NUL, at the odd offsets. UTF-8 and the legacy code page
// have no NUL bytes in text at all.
bool LooksLikeUtf16LeWithoutBom(std::string_view bytes) {
  std::size_t oddNuls = 0;
  std::size_t evenNuls = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\0') ++(i % 2 != 0 ? oddNuls : evenNuls);
  }
  return oddNuls > 0 && oddNuls * 2 >= bytes.size() / 2 && evenNuls < oddNuls;
}

bool IsBlank(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\v' || c == u'\f';
}

char16_t FoldAscii(char16_t c) {
  return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
}

bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

std::u16string_view Trim(std::u16string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The UTF-8 decoding of bytes, or the fallback's when they are not UTF-8.
// (optional::value_or would run the fallback every time.)
template <typename Fallback>
std::u16string DecodeUtf8Or(std::string_view bytes, Fallback fallback) {
  if (std::optional<std::u16string> units = text::DecodeUtf8(bytes)) return std::move(*units);
  return fallback(bytes);
}

// Names passed by callers are trimmed as the profile functions trim them.
std::u16string Name(std::string_view utf8) {
  return std::u16string(Trim(DecodeUtf8Or(utf8, text::WidenAscii)));
}

// Sets what a line is from its text: "[name]" (blanks around, the name up to
// the last ']') or "key=value"; a line without '=' is neither, so no lookup
// ever matches it.
void Classify(Line& line) {
  const std::u16string_view t = line.text;
  line.kind = Line::Kind::kOther;
  std::size_t first = 0;
  while (first < t.size() && IsBlank(t[first])) ++first;
  if (first < t.size() && t[first] == u'[') {
    const std::size_t close = t.rfind(u']');
    if (close != std::u16string_view::npos && close > first) {
      line.kind = Line::Kind::kSection;
      line.nameBegin = static_cast<uint32_t>(first + 1);
      line.nameEnd = static_cast<uint32_t>(close);
      return;
    }
  }
  const std::size_t eq = t.find(u'=');
  if (eq == std::u16string_view::npos) return;
  std::size_t end = eq;
  while (end > first && IsBlank(t[end - 1])) --end;
  std::size_t valueBegin = eq + 1;
  std::size_t valueEnd = t.size();
  while (valueBegin < valueEnd && IsBlank(t[valueBegin])) ++valueBegin;
  while (valueEnd > valueBegin && IsBlank(t[valueEnd - 1])) --valueEnd;
  line.kind = Line::Kind::kKey;
  line.nameBegin = static_cast<uint32_t>(first);
  line.nameEnd = static_cast<uint32_t>(end);
  line.valueBegin = static_cast<uint32_t>(valueBegin);
  line.valueEnd = static_cast<uint32_t>(valueEnd);
}

std::u16string_view NameOf(const Line& line) {
  return std::u16string_view(line.text).substr(line.nameBegin, line.nameEnd - line.nameBegin);
}

Line MakeLine(std::u16string text, std::u16string_view ending) {
  Line line{std::move(text), std::u16string(ending), {}, true};
  Classify(line);
  return line;
}

std::u16string_view StripQuotes(std::u16string_view v) {
  if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front()) {
    return v.substr(1, v.size() - 2);
  }
  return v;
}

}  // namespace

Document Document::Parse(std::string_view bytes) {
  Document doc;
  std::string_view body = bytes;
  std::u16string units;
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE) {
    doc.encoding_ = Encoding::Utf16Le;
    body.remove_prefix(2);
  } else if (bytes.size() >= 3 && bytes.substr(0, 3) == kUtf8Bom) {
    doc.encoding_ = Encoding::Utf8Bom;
    body.remove_prefix(3);
    units = DecodeUtf8Or(body, text::DecodeLegacyCodePage);
  } else if (LooksLikeUtf16LeWithoutBom(bytes)) {
    doc.encoding_ = Encoding::Utf16LeNoBom;
  } else if (std::optional<std::u16string> utf8 = text::DecodeUtf8(bytes)) {
    doc.encoding_ = Encoding::Utf8;
    units = std::move(*utf8);
  } else {
    doc.encoding_ = Encoding::Legacy;
    units = text::DecodeLegacyCodePage(bytes);
  }
  const bool wide = doc.encoding_ == Encoding::Utf16Le || doc.encoding_ == Encoding::Utf16LeNoBom;
  if (wide) {
    units = text::DecodeUtf16Le(body);
    if (body.size() % 2 != 0) doc.oddByte_ = std::string(body.substr(body.size() - 1));
  }

  // The bytes of each line are found beside its units: every decoder here
  // turns CR and LF into themselves and never into part of a character, so
  // the n-th line break of the units is the n-th of the bytes.
  std::size_t pos = 0;
  std::size_t bytePos = 0;
  while (pos < units.size()) {
    std::size_t end = pos;
    while (end < units.size() && units[end] != u'\r' && units[end] != u'\n') ++end;
    std::u16string_view ending;
    if (end < units.size()) {
      const bool crlf = units[end] == u'\r' && end + 1 < units.size() && units[end + 1] == u'\n';
      ending = std::u16string_view(units).substr(end, crlf ? 2 : 1);
    }
    Line line = MakeLine(units.substr(pos, end - pos), ending);
    line.edited = false;
    if (wide) {
      line.raw = std::string(body.substr(2 * pos, 2 * (end - pos + ending.size())));
    } else {
      std::size_t byteEnd = body.find_first_of("\r\n", bytePos);
      if (byteEnd == std::string_view::npos) byteEnd = body.size();
      line.raw = std::string(body.substr(bytePos, byteEnd - bytePos + ending.size()));
      bytePos = byteEnd + ending.size();
    }
    doc.lines_.push_back(std::move(line));
    pos = end + ending.size();
  }
  return doc;
}

Document Document::Load(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Document{};
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  Document doc = Parse(bytes);
  doc.loadedFrom_ = path;
  doc.loadedBytes_ = std::move(bytes);
  return doc;
}

std::optional<std::size_t> Document::FindKey(std::u16string_view section, std::u16string_view key) const {
  // Only the first section of a name is searched, as the profile functions do.
  bool inSection = false;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const Line& line = lines_[i];
    if (line.kind == Line::Kind::kSection) {
      if (inSection) return std::nullopt;
      inSection = EqualsNoCase(NameOf(line), section);
    } else if (inSection && line.kind == Line::Kind::kKey && EqualsNoCase(NameOf(line), key)) {
      return i;
    }
  }
  return std::nullopt;
}

std::string Document::Read(std::string_view section, std::string_view key, std::size_t bufferChars) const {
  if (bufferChars < 2) return {};
  const auto found = FindKey(Name(section), Name(key));
  if (!found) return {};
  const Line& line = lines_[*found];
  std::u16string_view value =
      StripQuotes(std::u16string_view(line.text).substr(line.valueBegin, line.valueEnd - line.valueBegin));
  if (value.size() > bufferChars - 1) {
    value = value.substr(0, bufferChars - 1);
    // A cut through a surrogate pair would leave half a character.
    if (!value.empty() && value.back() >= 0xD800 && value.back() <= 0xDBFF) value.remove_suffix(1);
  }
  return text::EncodeUtf8(value);
}

bool Document::Contains(std::string_view section, std::string_view key) const {
  return FindKey(Name(section), Name(key)).has_value();
}

void Document::Write(std::string_view section, std::string_view key, std::string_view value) {
  const std::u16string sectionName = Name(section);
  const std::u16string keyName = Name(key);
  const std::u16string wideValue = DecodeUtf8Or(value, text::WidenAscii);

  if (const auto found = FindKey(sectionName, keyName)) {
    Line& line = lines_[*found];
    line.text = std::u16string(NameOf(line)) + u"=" + wideValue;
    if (line.ending.empty()) line.ending = kCrlf;
    line.edited = true;
    Classify(line);
    return;
  }

  // Where the section is, its insertion point is after its last non-blank line.
  std::optional<std::size_t> insertAt;
  bool inSection = false;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].kind == Line::Kind::kSection) {
      if (insertAt) break;
      inSection = EqualsNoCase(NameOf(lines_[i]), sectionName);
      if (inSection) insertAt = i + 1;
      continue;
    }
    if (inSection && !Trim(lines_[i].text).empty()) insertAt = i + 1;
  }

  Line keyLine = MakeLine(keyName + u"=" + wideValue, kCrlf);
  if (insertAt) {
    Line& before = lines_[*insertAt - 1];
    if (before.ending.empty()) {
      before.ending = kCrlf;
      before.edited = true;
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(*insertAt), std::move(keyLine));
    return;
  }
  if (!lines_.empty() && lines_.back().ending.empty()) {
    lines_.back().ending = kCrlf;
    lines_.back().edited = true;
  }
  lines_.push_back(MakeLine(u"[" + sectionName + u"]", kCrlf));
  lines_.push_back(std::move(keyLine));
}

std::string Document::Serialize() const {
  const auto encode = [this](std::u16string_view units) -> std::optional<std::string> {
    switch (encoding_) {
      case Encoding::Utf16Le:
      case Encoding::Utf16LeNoBom: return text::EncodeUtf16Le(units);
      case Encoding::Legacy: return text::EncodeLegacyCodePage(units);
      case Encoding::Utf8:
      case Encoding::Utf8Bom: break;
    }
    return text::EncodeUtf8(units);
  };
  std::string out;
  if (encoding_ == Encoding::Utf16Le) out = kUtf16LeBom;
  if (encoding_ == Encoding::Utf8Bom) out = kUtf8Bom;
  for (const Line& line : lines_) {
    if (!line.edited) {
      out += line.raw;
      continue;
    }
    if (std::optional<std::string> bytes = encode(line.text + line.ending)) {
      out += *bytes;
      continue;
    }
    // A character with no form in the legacy code page is written as '?', as
    // Windows writes it into such a file. Turning the whole file into UTF-8
    // instead would rewrite every other line (losing the bytes no decoder
    // takes exactly) and give a file of mixed history that may no longer
    // read as the encoding it was written in.
    for (const char16_t unit : line.text + line.ending) {
      out += text::EncodeLegacyCodePage(std::u16string_view(&unit, 1)).value_or("?");
    }
  }
  return out + oddByte_;
}

SaveResult Document::Save(const std::filesystem::path& path, FileReplacer& files) const {
  std::string bytes = Serialize();
  if (!loadedFrom_.empty() && path == loadedFrom_ && bytes == loadedBytes_) return {};
  return files.Replace(path, std::move(bytes));
}

std::string ReadString(const std::filesystem::path& path, std::string_view section, std::string_view key,
                       std::size_t bufferChars) {
  return Document::Load(path).Read(section, key, bufferChars);
}

SaveResult WriteString(const std::filesystem::path& path, std::string_view section, std::string_view key,
                       std::string_view value, FileReplacer& files) {
  Document doc = Document::Load(path);
  doc.Write(section, key, value);
  return doc.Save(path, files);
}

SaveResult WriteStrings(const std::filesystem::path& path, std::string_view section,
                        const std::vector<std::pair<std::string, std::string>>& values, FileReplacer& files) {
  Document doc = Document::Load(path);
  for (const auto& [key, value] : values) doc.Write(section, key, value);
  return doc.Save(path, files);
}

}  // namespace velmora::ini
