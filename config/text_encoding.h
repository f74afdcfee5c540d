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

// The legacy code page of Chinese Windows (GBK, code page 936). These two are
// bound to the operating system's converter (platform/), since a code page
// table does not belong in the core. Decoding never fails: bytes the converter
// rejects are taken as Latin-1 so that nothing is lost; encoding gives nullopt
// when a character has no GBK form.
std::u16string DecodeLegacyCodePage(std::string_view bytes);
std::optional<std::string> EncodeLegacyCodePage(std::u16string_view units);

}  // namespace velmora::text
