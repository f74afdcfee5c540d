// Reading and writing INI files with the semantics of the Windows profile
// functions (GetPrivateProfileStringW / WritePrivateProfileStringW), so that
// config.ini, Macro.dat and the skin files stay byte-compatible with files
// written on Windows.
//
// Every call opens the file by path: nothing is cached, so a file edited by
// hand between two operations is seen as it is now. Every write replaces the
// whole file through the FileReplacer it is given, durably: a crash, a power
// cut or a full disk never leaves a half-written file, and a failed write
// leaves the previous file byte-identical.
//
// Texts cross this interface as UTF-8. Section and key names compare without
// regard to ASCII case. Files are read as UTF-8 (with or without BOM),
// UTF-16LE (with BOM, or without one when every other byte is mostly NUL),
// or, when they are not valid UTF-8, in the legacy code page of Chinese
// Windows (code page 936). A write keeps the file's encoding and the exact
// bytes of every line it does not change.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file_replacer.h"

namespace velmora::ini {

enum class Encoding { Utf8, Utf8Bom, Utf16Le, Utf16LeNoBom, Legacy };

struct Line {
  enum class Kind : uint8_t { kOther, kSection, kKey };

  std::u16string text;    // without its line ending
  std::u16string ending;  // "\r\n", "\n", "\r" or empty for an unterminated last line
  // The line's bytes (text and ending) as read, written back unchanged until
  // the line is edited: text the decoder could not take exactly (a sequence
  // of no character in the code page) survives every save.
  std::string raw;
  bool edited = false;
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

  // Replaces the file at path with Serialize(); a document saved back to the
  // file it was loaded from unchanged leaves the file alone (an apply that
  // changes nothing costs no write and no sync).
  SaveResult Save(const std::filesystem::path& path, FileReplacer& files) const;

  Encoding encoding() const { return encoding_; }

 private:
  // The index of the key's line in the first section of that name.
  std::optional<std::size_t> FindKey(std::u16string_view section, std::u16string_view key) const;

  std::vector<Line> lines_;
  Encoding encoding_ = Encoding::Utf8;
  // The odd last byte of a UTF-16 file, kept at the end of the file.
  std::string oddByte_;
  // Where Load read the document from, and the bytes it read.
  std::filesystem::path loadedFrom_;
  std::string loadedBytes_;
};

// One profile read: Document::Load(path).Read(...).
std::string ReadString(const std::filesystem::path& path, std::string_view section, std::string_view key,
                       std::size_t bufferChars);

// One profile write: load, update, replace. A failure says why; the previous
// file is then unchanged.
SaveResult WriteString(const std::filesystem::path& path, std::string_view section, std::string_view key,
                       std::string_view value, FileReplacer& files);

// Several keys of one section written as one replacement of the file; the
// result is the same as one WriteString per pair, in order.
SaveResult WriteStrings(const std::filesystem::path& path, std::string_view section,
                        const std::vector<std::pair<std::string, std::string>>& values, FileReplacer& files);

}  // namespace velmora::ini
