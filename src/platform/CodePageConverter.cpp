#include "platform/CodePageConverter.h"
#include "platform/AsciiText.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>

namespace {

// iconv_open's failure value is (iconv_t)-1 by its definition.
const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1); // NOLINT(performance-no-int-to-ptr)

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}
// U+E0000 to U+E007F as a surrogate pair.
bool IsTagCharacter(char16_t high, char16_t low) {
    return high == 0xDB40 && low >= 0xDC00 && low <= 0xDC7F;
}

// Appends the converter's output to `out`, growing it as needed. `in`/`inLeft`
// may be null to flush a stateful encoding back to its initial shift state.
// Returns false with errno set when iconv stops for a reason other than room.
bool Convert(iconv_t cd, char** in, std::size_t* inLeft, std::string& out) {
    for (;;) {
        char buffer[16384];
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        std::size_t rc = iconv(cd, in, inLeft, &outPtr, &outLeft);
        int savedErrno = errno;
        out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
        if (rc != static_cast<std::size_t>(-1))
            return true;
        if (savedErrno != E2BIG) {
            errno = savedErrno;
            return false;
        }
    }
}

// Back to the initial shift state; true when that wrote nothing.
bool Reset(iconv_t cd, std::string& out) {
    const std::size_t before = out.size();
    Convert(cd, nullptr, nullptr, out);
    return out.size() == before;
}

// The input iconv reads: the text's own memory where it is UTF-16LE already.
class LittleEndianUnits {
public:
    explicit LittleEndianUnits(std::u16string_view text) {
        if constexpr (std::endian::native == std::endian::little) {
            m_data = reinterpret_cast<const char*>(text.data());
        } else {
            m_swapped.reserve(text.size() * 2);
            for (char16_t unit : text) {
                m_swapped.push_back(static_cast<char>(unit & 0xFF));
                m_swapped.push_back(static_cast<char>(unit >> 8));
            }
            m_data = m_swapped.data();
        }
    }
    const char* Data() const { return m_data; }

private:
    const char* m_data = nullptr;
    std::string m_swapped;
};

// Upper case without the punctuation that spellings of one name differ in:
// "iso-2022-jp", "ISO2022JP" and "ISO_2022_JP" are one set to iconv.
std::string Canonical(const std::string& name) {
    std::string key;
    for (char c : name)
        if (IsAsciiAlnum(c))
            key.push_back(AsciiUpper(c));
    return key;
}

bool StartsWith(const std::string& text, std::string_view prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

CodePageConverter::CodePageConverter(const std::string& codepage)
    : m_cd(iconv_open(codepage.c_str(), "UTF-16LE")) {
    if (m_cd == kNoConverter && codepage != "UTF-8")
        m_cd = iconv_open("UTF-8", "UTF-16LE");
}

CodePageConverter::~CodePageConverter() {
    if (m_cd != kNoConverter)
        iconv_close(m_cd);
}

void CodePageConverter::AppendRun(std::u16string_view text, std::string& out) {
    if (text.empty())
        return;
    const LittleEndianUnits units(text);
    char* in = const_cast<char*>(units.Data());
    char* const start = in;
    std::size_t inLeft = text.size() * 2;
    while (inLeft > 0) {
        if (Convert(m_cd, &in, &inLeft, out))
            break;
        // EILSEQ (not representable, or a lone surrogate) or EINVAL (a high
        // surrogate at the very end): one "?" stands for that one code point.
        const std::size_t unitIndex = static_cast<std::size_t>(in - start) / 2;
        std::size_t skipUnits = 1;
        if (IsHighSurrogate(text[unitIndex]) && unitIndex + 1 < text.size() &&
            IsLowSurrogate(text[unitIndex + 1]))
            skipUnits = 2;
        Convert(m_cd, nullptr, nullptr, out); // back to the initial shift state
        out.push_back('?');
        in += skipUnits * 2;
        inLeft -= skipUnits * 2;
    }
}

bool CodePageConverter::Append(std::u16string_view text, std::string& out) {
    if (m_cd == kNoConverter || text.empty())
        return true;
    // glibc leaves the Unicode tag characters (U+E0000 to U+E007F) out,
    // without an error, where the set lacks them; like any other character
    // the set cannot represent, each becomes "?".
    std::size_t runStart = 0;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (!IsTagCharacter(text[i], text[i + 1]))
            continue;
        AppendRun(text.substr(runStart, i - runStart), out);
        const std::size_t before = out.size();
        AppendRun(text.substr(i, 2), out);
        if (out.size() == before) {
            Convert(m_cd, nullptr, nullptr, out);
            out.push_back('?');
        }
        runStart = i + 2;
        ++i;
    }
    AppendRun(text.substr(runStart), out);
    return Reset(m_cd, out);
}

bool CodePageConverter::ConvertsPiecewise(const std::string& codepage) {
    const std::string key = Canonical(codepage);
    static constexpr std::array<std::string_view, 5> kStatefulParts = {"2022", "UTF7", "JISX0213",
                                                                       "HKSCS", "TCVN"};
    for (std::string_view part : kStatefulParts)
        if (key.find(part) != std::string::npos)
            return false;
    static constexpr std::array<std::string_view, 14> kStatefulSets = {
        "HZ",    "HZGB2312", "CP1255", "WINDOWS1255", "MSHEBR",  "CP1258",    "WINDOWS1258",
        "UTF16", "UTF32",    "UCS2",   "UCS4",        "UNICODE", "CSUNICODE", "CSUCS4"};
    if (key.find("10646") != std::string::npos) // ISO-10646/UCS2/ and the like
        return false;
    if (std::find(kStatefulSets.begin(), kStatefulSets.end(), key) != kStatefulSets.end())
        return false;
    // EBCDIC double-byte sets shift in and out with SO/SI.
    static constexpr std::array<std::string_view, 10> kShiftingEbcdic = {
        "930", "933", "935", "937", "939", "1364", "1371", "1388", "1390", "1399"};
    for (std::string_view number : kShiftingEbcdic)
        for (std::string_view prefix : {"IBM", "CP", "CSIBM"})
            if (StartsWith(key, prefix) && key.substr(prefix.size()) == number)
                return false;
    return true;
}
