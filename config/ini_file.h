// Reading and writing INI files with the semantics of the Windows profile
// functions (GetPrivateProfileStringW / WritePrivateProfileStringW), so that
// config.ini, Macro.dat and the skin files stay byte-compatible with files
// written on Windows.
//
// Every call opens the file by path: nothing is cached, so a file edited by
// hand between two operations is seen as it is now. Every write replaces the
// whole file atomically (temporary file in the same folder, then rename): a
// crash or a full disk never leaves a half-written file, and a failed write
// leaves the previous file byte-identical.
//
// Texts cross this interface as UTF-8. Section and key names compare without
// regard to ASCII case. Files are read as UTF-8 (with or without BOM),
// UTF-16LE with BOM, or, when they are not valid UTF-8, in the legacy code
// page of Chinese Windows (GBK).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora::ini {

enum class Encoding { Utf8, Utf8Bom, Utf16Le, Legacy };

struct Line {
  enum class Kind : uint8_t { kOther, kSection, kKey };

  std::u16string text;    // without its line ending
  std::u16string ending;  // "\r\n", "\n", "\r" or empty for an unterminated last line
  // What the line is, worked out once when its text is set: the section name
  // or the key (blanks trimmed) is text[nameBegin, nameEnd), a key's value
  // (trimmed, quotes still on) text[valueBegin, valueEnd).
  Kind kind = Kind::kOther;
  uint32_t nameBegin = 0, nameEnd = 0;
  uint32_t valueBegin = 0, valueEnd = 0;
};

// One file, parsed into lines. Reads and writes through a Document behave like
// the same sequence of profile calls on the file; Document exists so that an
// operation touching many keys (a slot's 23 keys, a macro file's records)
// costs one read or one atomic write.
class Document {
 public:
  // Reads the whole file. A missing or unreadable file gives an empty
  // document (as the profile functions treat it).
  static Document Load(const std::filesystem::path& path);
  static Document Parse(std::string_view bytes);

  // The value of key in section, at most bufferChars - 1 UTF-16 code units
  // long (bufferChars as the character count of the caller's buffer), blanks
  // around it trimmed and one pair of enclosing quotes removed. Missing
  // section or key, or bufferChars of 0 or 1: the empty text.
  std::string Read(std::string_view section, std::string_view key, std::size_t bufferChars) const;

  // Whether the key exists (with any value) in the section.
  bool Contains(std::string_view section, std::string_view key) const;

  // An existing key keeps its place and its spelling and gets "key=value";
  // a new key goes after the last non-blank line of its section; a new
  // section goes at the end of the file. New lines end in CRLF.
  void Write(std::string_view section, std::string_view key, std::string_view value);

  // The file's bytes in the encoding it was read in (UTF-8 for a new file).
  std::string Serialize() const;

  // Replaces the file at path with Serialize(), atomically.
  bool Save(const std::filesystem::path& path) const;

  Encoding encoding() const { return encoding_; }

 private:
  // The index of the key's line in the first section of that name.
  std::optional<std::size_t> FindKey(std::u16string_view section, std::u16string_view key) const;

  std::vector<Line> lines_;
  Encoding encoding_ = Encoding::Utf8;
};

// One profile read: Document::Load(path).Read(...).
std::string ReadString(const std::filesystem::path& path, std::string_view section, std::string_view key,
                       std::size_t bufferChars);

// One profile write: load, update, replace atomically. False when the file
// could not be replaced (the previous file is then unchanged).
bool WriteString(const std::filesystem::path& path, std::string_view section, std::string_view key,
                 std::string_view value);

// Several keys of one section written as one replacement of the file; the
// result is the same as one WriteString per pair, in order.
bool WriteStrings(const std::filesystem::path& path, std::string_view section,
                  const std::vector<std::pair<std::string, std::string>>& values);

// Writes bytes to a temporary file beside path, then renames it over path.
// On any failure the temporary file is removed and path is left as it was.
bool ReplaceFileAtomically(const std::filesystem::path& path, std::string_view bytes);

}  // namespace velmora::ini
