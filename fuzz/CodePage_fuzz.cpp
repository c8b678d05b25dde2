// Code-page conversion of any UTF-16 text: never a crash in any character
// set, UTF-8 exactly as the standard encodes it, GBK that decodes back to the
// text or "?" in its place, and byte counts that fit the bytes.
#include "platform/CodePage.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fuzzer/FuzzedDataProvider.h>
#include <iconv.h>
#include <string>
#include <vector>

namespace {

// Code points of UTF-16 text; a lone surrogate becomes '?', as the
// conversion writes it.
std::vector<char32_t> CodePoints(const std::u16string& text) {
    std::vector<char32_t> points;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t unit = text[i];
        // The bound on i + 1 comes before the read of the next unit, so a high surrogate at the
        // very end falls through to the '?' branch.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            points.push_back(0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            points.push_back(U'?');
        } else {
            points.push_back(unit);
        }
    }
    return points;
}

// Expects points from CodePoints: no surrogates are left and the largest is 0x10FFFF, so four
// bytes always suffice.
std::string EncodeUtf8(const std::vector<char32_t>& points) {
    std::string bytes;
    for (char32_t p : points) {
        if (p < 0x80) {
            bytes += static_cast<char>(p);
        } else if (p < 0x800) {
            // U+00E9 becomes C3 A9: 0xC0 | 3, then 0x80 | 0x29.
            bytes += static_cast<char>(0xC0 | (p >> 6));
            bytes += static_cast<char>(0x80 | (p & 0x3F));
        } else if (p < 0x10000) {
            bytes += static_cast<char>(0xE0 | (p >> 12));
            bytes += static_cast<char>(0x80 | ((p >> 6) & 0x3F));
            bytes += static_cast<char>(0x80 | (p & 0x3F));
        } else {
            bytes += static_cast<char>(0xF0 | (p >> 18));
            bytes += static_cast<char>(0x80 | ((p >> 12) & 0x3F));
            bytes += static_cast<char>(0x80 | ((p >> 6) & 0x3F));
            bytes += static_cast<char>(0x80 | (p & 0x3F));
        }
    }
    return bytes;
}

// GBK bytes back to code points; false when they are no valid GBK.
bool DecodeGbk(const std::string& bytes, std::vector<char32_t>& points) {
    // Naming the byte order keeps iconv from writing a byte order mark, which would count as an
    // extra code point.
    iconv_t cd = iconv_open("UTF-32LE", "GBK");
    if (cd == reinterpret_cast<iconv_t>(-1))
        std::abort();
    std::string in = bytes;
    // A GBK byte yields at most one code point of four bytes, so the output cannot run out of room
    // and a failure means bad input. The extra four keep the buffer non-empty for empty text.
    std::vector<char> out(bytes.size() * 4 + 4);
    char* inPtr = in.data();
    std::size_t inLeft = in.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    const bool ok = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1);
    iconv_close(cd);
    if (!ok)
        return false;
    points.resize((out.size() - outLeft) / 4);
    if (!points.empty())
        std::memcpy(points.data(), out.data(), points.size() * 4);
    return true;
}

const char* const kCharsets[] = {"UTF-8", "GBK",        "GB18030", "BIG5",   "ISO-2022-JP",
                                 "UTF-7", "ISO-8859-1", "UCS-2",   "UTF-16", "NO-SUCH-CHARSET"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const char* charset = input.PickValueInArray(kCharsets);
    const std::string bytes = input.ConsumeRemainingBytesAsString();
    // An odd last byte is dropped: five bytes make two units.
    std::u16string text(bytes.size() / 2, u'\0');
    std::memcpy(text.data(), bytes.data(), text.size() * 2);

    // The result goes unchecked, since for most of these character sets only a crash counts.
    ToCodePage(text, charset);

    if (ToUtf16Le(text).size() != 2 * text.size())
        std::abort();

    const std::vector<char32_t> points = CodePoints(text);
    const std::string utf8 = ToCodePage(text, "UTF-8");
    if (utf8 != EncodeUtf8(points))
        std::abort();

    // Sizes are compared in code points, so a surrogate pair that GBK lacks must become one '?',
    // not two.
    const std::string gbk = ToCodePage(text, "GBK");
    std::vector<char32_t> back;
    if (!DecodeGbk(gbk, back) || back.size() != points.size())
        std::abort();
    for (std::size_t i = 0; i < points.size(); ++i)
        if (back[i] != points[i] && back[i] != U'?')
            std::abort();

    for (const char* active : {"UTF-8", "GBK"}) {
        SetActiveCodePage(active);
        const std::string ansi = ToAnsi(text);
        // The count must stop at the first NUL, or at the end if there is none: for bytes "a\0b"
        // only 1 passes.
        const std::size_t count = AnsiByteCount(text);
        if (count > ansi.size() || ansi.find('\0') < count ||
            (count < ansi.size() && ansi[count] != '\0'))
            std::abort();
    }
    // The active code page outlives this call and the fuzzer runs many inputs in one process, so
    // GBK must not stay set for the next.
    SetActiveCodePage("");
    return 0;
}
