// The GBK code page through glibc's iconv. This is the Linux binding of the
// legacy code-page conversion declared in config/text_encoding.h.
#include <iconv.h>

#include <cerrno>
#include <string>

#include "config/text_encoding.h"

namespace velmora::text {
namespace {

// Converts with one iconv descriptor; returns false when a sequence is
// rejected (the caller decides what to do with it).
bool Convert(const char* to, const char* from, std::string_view in, std::string& out) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  out.assign(in.size() * 4 + 16, '\0');
  char* src = const_cast<char*>(in.data());
  std::size_t srcLeft = in.size();
  char* dst = out.data();
  std::size_t dstLeft = out.size();
  const std::size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  iconv_close(cd);
  if (rc == static_cast<std::size_t>(-1)) return false;
  out.resize(out.size() - dstLeft);
  return true;
}

}  // namespace

std::u16string DecodeLegacyCodePage(std::string_view bytes) {
  std::string utf16;
  if (Convert("UTF-16LE", "GBK", bytes, utf16)) return DecodeUtf16Le(utf16);
  std::u16string latin1;
  for (char c : bytes) latin1.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
  return latin1;
}

std::optional<std::string> EncodeLegacyCodePage(std::u16string_view units) {
  std::string gbk;
  const std::string utf16 = EncodeUtf16Le(units);
  if (!Convert("GBK", "UTF-16LE", utf16, gbk)) return std::nullopt;
  return gbk;
}

}  // namespace velmora::text
