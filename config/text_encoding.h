// Conversions between the encodings INI files come in. Pure functions.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmora::text {

// Strict UTF-8 decoding: nullopt on any malformed sequence.
std::optional<std::u16string> DecodeUtf8(std::string_view bytes);

// Lone surrogates become U+FFFD.
std::string EncodeUtf8(std::u16string_view units);

std::u16string DecodeUtf16Le(std::string_view bytes);
std::string EncodeUtf16Le(std::u16string_view units);

// ASCII only: each char widened as it is (names and values we write are ASCII).
std::u16string WidenAscii(std::string_view ascii);

// The legacy code page of Chinese Windows (code page 936, GBK with the
// euro sign at 0x80 and every free two-byte position in the private use
// area), as Windows converts it. Decoding never fails: a byte that starts no
// character (a lead byte without a valid trail byte) becomes U+FFFD on its
// own, so a line break is never taken into a character. Encoding gives
// nullopt when a character has no form in the code page.
std::u16string DecodeLegacyCodePage(std::string_view bytes);
std::optional<std::string> EncodeLegacyCodePage(std::u16string_view units);

}  // namespace velmora::text
