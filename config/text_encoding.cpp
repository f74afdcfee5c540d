/*
 * Converts text between UTF-16 code units, the form used in memory, and the bytes of UTF-8,
 * UTF-16LE and code page 936. Each decoder walks the bytes once and appends units; the encoders do
 * the reverse. They differ on bad input: strict UTF-8 decoding and legacy encoding give up with
 * nullopt, while the others substitute U+FFFD or pass units through. Legacy decoding indexes the
 * code page table directly, and legacy encoding uses a reverse table built from it on first use.
 */
#include "config/text_encoding.h"

#include <array>
#include <cstdint>

#include "config/cp936_table.h"

namespace velmora::text {

// The lead byte decides how many continuation bytes follow. 0xC0 and 0xC1 could only start
// overlong forms of ASCII and are refused as lead bytes, which is why the later overlong check
// covers just three and four byte sequences.
std::optional<std::u16string> DecodeUtf8(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto b0 = static_cast<unsigned char>(bytes[i]);
    char32_t cp = 0;
    std::size_t extra = 0;
    if (b0 < 0x80) {
      cp = b0;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
      cp = b0 & 0x1Fu;
      extra = 1;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      cp = b0 & 0x0Fu;
      extra = 2;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      cp = b0 & 0x07u;
      extra = 3;
    } else {
      return std::nullopt;
    }
    // i + extra is the index of the sequence's last byte, so a sequence cut off by the end of the
    // input is refused before any byte past it is read.
    if (i + extra >= bytes.size()) return std::nullopt;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto b = static_cast<unsigned char>(bytes[i + k]);
      if ((b & 0xC0u) != 0x80u) return std::nullopt;
      cp = (cp << 6) | (b & 0x3Fu);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
      return std::nullopt;
    }
    if (cp >= 0x10000) {
      // Splits the character into a surrogate pair: U+1F600 leaves 0xF600, whose upper bits give
      // 0xD83D and lower ten bits 0xDE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += extra + 1;
  }
  return out;
}

std::string EncodeUtf8(std::u16string_view units) {
  std::string out;
  out.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t cp = units[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      // A surrogate without its partner has no UTF-8 form. Replacing it keeps the output
      // acceptable to DecodeUtf8, but the original unit is lost.
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

// Units are taken as they come, lone surrogates and a byte order mark included. An odd last byte
// is dropped, so a caller that wants to keep it must hold it separately.
std::u16string DecodeUtf16Le(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size() / 2);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto lo = static_cast<unsigned char>(bytes[i]);
    const auto hi = static_cast<unsigned char>(bytes[i + 1]);
    out.push_back(static_cast<char16_t>(lo | (hi << 8)));
  }
  return out;
}

std::string EncodeUtf16Le(std::u16string_view units) {
  std::string out;
  out.reserve(units.size() * 2);
  for (char16_t u : units) {
    out.push_back(static_cast<char>(u & 0xFF));
    out.push_back(static_cast<char>(u >> 8));
  }
  return out;
}

std::u16string WidenAscii(std::string_view ascii) {
  std::u16string out;
  out.reserve(ascii.size());
  // Going through unsigned char keeps a byte of 0x80 or more from being sign-extended to 0xFFxx
  // where char is signed.
  for (char c : ascii) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace velmora::text

namespace velmora::text {
namespace {

// Single bytes of the code page beyond ASCII.
constexpr unsigned char kEuroByte = 0x80;
constexpr char16_t kEuroSign = 0x20AC;
constexpr unsigned char kLastByte = 0xFF;
constexpr char16_t kLastByteUnit = 0xF8F5;
constexpr char16_t kReplacement = 0xFFFD;

// The trail byte's column, or -1 when the byte cannot follow a lead byte.
int TrailIndex(unsigned char trail) {
  // 0x7F is no trail byte, so the columns close up over it: 0x7E is column 62 and 0x80 is column
  // 63.
  if (trail >= 0x40 && trail <= 0x7E) return trail - 0x40;
  if (trail >= 0x80 && trail <= 0xFE) return trail - 0x41;
  return -1;
}

// Bytes of each character of the code page: index 0 unused (no character
// encodes as 0 but NUL itself, which is ASCII), else lead << 8 | trail.
const std::array<uint16_t, 0x10000>& EncodeTable() {
  // Built once, by the first call; the language makes other threads wait until a function's static
  // is initialised.
  static const std::array<uint16_t, 0x10000> table = [] {
    std::array<uint16_t, 0x10000> t{};
    for (std::size_t i = 0; i < kCp936DoubleByteCount; ++i) {
      const auto lead = static_cast<unsigned>(kCp936FirstLead + i / kCp936TrailCount);
      const auto column = static_cast<unsigned>(i % kCp936TrailCount);
      // The reverse of TrailIndex: column 62 gives 0x7E, and column 63 skips 0x7F to give 0x80.
      const unsigned trail = column < 0x3F ? column + 0x40 : column + 0x41;
      // Where a character had two forms, the first one in byte order wins.
      uint16_t& slot = t[kCp936DoubleBytes[i]];
      if (slot == 0) slot = static_cast<uint16_t>((lead << 8) | trail);
    }
    // Set after the loop, so the single-byte forms replace whatever two-byte form the loop may
    // have stored for these two characters.
    t[kEuroSign] = kEuroByte;
    t[kLastByteUnit] = kLastByte;
    return t;
  }();
  return table;
}

}  // namespace

std::u16string DecodeLegacyCodePage(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      out.push_back(static_cast<char16_t>(b));
    } else if (b == kEuroByte) {
      out.push_back(kEuroSign);
    } else if (b == kLastByte) {
      out.push_back(kLastByteUnit);
    } else if (const int column =
                   i + 1 < bytes.size() ? TrailIndex(static_cast<unsigned char>(bytes[i + 1])) : -1;
               column >= 0) {
      // ASCII, 0x80 and 0xFF were handled above, so b is 0x81..0xFE here. Each lead byte owns a
      // row of kCp936TrailCount entries, and column picks the one within it.
      out.push_back(
          kCp936DoubleBytes[(b - kCp936FirstLead) * kCp936TrailCount + static_cast<std::size_t>(column)]);
      ++i;
    } else {
      // Only the one byte is consumed. After 0x81 0x0A, the next round still sees 0x0A as a line
      // feed.
      out.push_back(kReplacement);
    }
  }
  return out;
}

// All or nothing: one character without a form discards the whole result, so a caller never gets
// partly converted text.
std::optional<std::string> EncodeLegacyCodePage(std::u16string_view units) {
  const std::array<uint16_t, 0x10000>& table = EncodeTable();
  std::string out;
  out.reserve(units.size() * 2);
  for (const char16_t u : units) {
    if (u < 0x80) {
      out.push_back(static_cast<char>(u));
      continue;
    }
    const uint16_t code = table[u];
    if (code == 0) return std::nullopt;
    // Codes up to 0xFF are the single bytes 0x80 and 0xFF; larger ones are written lead byte
    // first.
    if (code > 0xFF) out.push_back(static_cast<char>(code >> 8));
    out.push_back(static_cast<char>(code & 0xFF));
  }
  return out;
}

}  // namespace velmora::text
