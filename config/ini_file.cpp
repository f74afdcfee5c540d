#include "config/ini_file.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <system_error>

#include "config/text_encoding.h"

namespace velmora::ini {
namespace {

constexpr std::u16string_view kCrlf = u"\r\n";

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
  Line line{std::move(text), std::u16string(ending)};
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
  std::u16string units;
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE) {
    doc.encoding_ = Encoding::Utf16Le;
    units = text::DecodeUtf16Le(bytes.substr(2));
  } else if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    doc.encoding_ = Encoding::Utf8Bom;
    units = DecodeUtf8Or(bytes.substr(3), text::DecodeLegacyCodePage);
  } else if (std::optional<std::u16string> utf8 = text::DecodeUtf8(bytes)) {
    doc.encoding_ = Encoding::Utf8;
    units = std::move(*utf8);
  } else {
    doc.encoding_ = Encoding::Legacy;
    units = text::DecodeLegacyCodePage(bytes);
  }

  std::size_t pos = 0;
  while (pos < units.size()) {
    std::size_t end = pos;
    while (end < units.size() && units[end] != u'\r' && units[end] != u'\n') ++end;
    std::u16string_view ending;
    if (end < units.size()) {
      const bool crlf = units[end] == u'\r' && end + 1 < units.size() && units[end + 1] == u'\n';
      ending = std::u16string_view(units).substr(end, crlf ? 2 : 1);
    }
    doc.lines_.push_back(MakeLine(units.substr(pos, end - pos), ending));
    end += ending.size();
    pos = end;
  }
  return doc;
}

Document Document::Load(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Document{};
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return Parse(bytes);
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
    if (lines_[*insertAt - 1].ending.empty()) lines_[*insertAt - 1].ending = kCrlf;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(*insertAt), std::move(keyLine));
    return;
  }
  if (!lines_.empty() && lines_.back().ending.empty()) lines_.back().ending = kCrlf;
  lines_.push_back(MakeLine(u"[" + sectionName + u"]", kCrlf));
  lines_.push_back(std::move(keyLine));
}

std::string Document::Serialize() const {
  std::u16string units;
  for (const Line& line : lines_) {
    units += line.text;
    units += line.ending;
  }
  switch (encoding_) {
    case Encoding::Utf16Le: return "\xFF\xFE" + text::EncodeUtf16Le(units);
    case Encoding::Utf8Bom: return "\xEF\xBB\xBF" + text::EncodeUtf8(units);
    case Encoding::Legacy:
      // A file read in the legacy code page goes back in it; should a
      // character have no form there, UTF-8 keeps it rather than losing it.
      if (auto bytes = text::EncodeLegacyCodePage(units)) return *bytes;
      return text::EncodeUtf8(units);
    case Encoding::Utf8: break;
  }
  return text::EncodeUtf8(units);
}

bool Document::Save(const std::filesystem::path& path) const {
  return ReplaceFileAtomically(path, Serialize());
}

std::string ReadString(const std::filesystem::path& path, std::string_view section, std::string_view key,
                       std::size_t bufferChars) {
  return Document::Load(path).Read(section, key, bufferChars);
}

bool WriteString(const std::filesystem::path& path, std::string_view section, std::string_view key,
                 std::string_view value) {
  Document doc = Document::Load(path);
  doc.Write(section, key, value);
  return doc.Save(path);
}

bool WriteStrings(const std::filesystem::path& path, std::string_view section,
                  const std::vector<std::pair<std::string, std::string>>& values) {
  Document doc = Document::Load(path);
  for (const auto& [key, value] : values) doc.Write(section, key, value);
  return doc.Save(path);
}

bool ReplaceFileAtomically(const std::filesystem::path& target, std::string_view bytes) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // A link is followed so that the file it names is replaced, not the link.
  fs::path path = target;
  if (fs::is_symlink(fs::symlink_status(target, ec))) {
    path = fs::weakly_canonical(target, ec);
    if (ec) return false;
  }
  // A read-only file is refused, as the profile functions refuse it, although
  // the rename below would be allowed to replace it.
  const fs::file_status old = fs::status(path, ec);
  const bool exists = !ec && fs::exists(old);
  if (exists && (old.permissions() & fs::perms::owner_write) == fs::perms::none) return false;

  // The temporary file sits beside the target so that the rename stays on one
  // file system and is atomic; its name is unique per process and call.
  static std::atomic<unsigned> counter{0};
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  fs::path temp = path;
  temp += ".tmp-" + std::to_string(stamp) + "-" + std::to_string(counter.fetch_add(1));

  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      out.close();
      fs::remove(temp, ec);
      return false;
    }
    out.close();
    if (!out) {
      fs::remove(temp, ec);
      return false;
    }
  }
  // A user's file keeps its permissions across the replacement.
  if (exists) fs::permissions(temp, old.permissions(), ec);
  fs::rename(temp, path, ec);
  if (ec) {
    fs::remove(temp, ec);
    return false;
  }
  return true;
}

}  // namespace velmora::ini
