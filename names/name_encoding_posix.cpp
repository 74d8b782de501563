#include <iconv.h>

#include <cstdint>
#include <memory>
#include <type_traits>

#include "names/name_encoding.h"

namespace filesend {
namespace {

// glibc's names for the code pages.
const char* iconv_name(NameEncoding encoding) {
    return encoding == NameEncoding::big5 ? "BIG5" : "GB18030";
}

struct IconvCloser {
    void operator()(iconv_t converter) const { ::iconv_close(converter); }
};
using Converter = std::unique_ptr<std::remove_pointer_t<iconv_t>, IconvCloser>;

}  // namespace

std::optional<std::string> utf8_from_name_encoding(std::string_view bytes, NameEncoding encoding) {
    iconv_t opened = ::iconv_open("UTF-8", iconv_name(encoding));
    if (reinterpret_cast<std::intptr_t>(opened) == -1) return std::nullopt;  // (iconv_t)-1
    const Converter converter(opened);
    // A character of one to four bytes there is at most four in UTF-8.
    std::string text(bytes.size() * 2 + 4, '\0');
    char* in = const_cast<char*>(bytes.data());  // iconv's signature; it only reads
    std::size_t in_left = bytes.size();
    char* out = text.data();
    std::size_t out_left = text.size();
    // Fails on an invalid or incomplete sequence (EILSEQ, EINVAL).
    if (::iconv(converter.get(), &in, &in_left, &out, &out_left) == static_cast<std::size_t>(-1) ||
        in_left != 0) {
        return std::nullopt;
    }
    text.resize(text.size() - out_left);
    return text;
}

}  // namespace filesend
