#pragma once
#include <iconv.h>

#include <string>
#include <string_view>

// One open converter from UTF-16 text to a character set, kept for many
// conversions. Characters the set cannot represent become "?" (one per code
// point); an unknown set falls back to UTF-8, and when even that cannot be
// opened nothing is written.
class CodePageConverter {
public:
    explicit CodePageConverter(const std::string& codepage);
    ~CodePageConverter();
    CodePageConverter(const CodePageConverter&) = delete;
    CodePageConverter& operator=(const CodePageConverter&) = delete;

    // Appends the text in the character set and leaves the converter in its
    // initial state. A piece that ends inside a surrogate pair converts its
    // cut half to "?". Returns false when going back to the initial state
    // wrote bytes: the set carries state from one character to the next, and
    // pieces converted apart do not join into the conversion of the whole.
    bool Append(std::u16string_view text, std::string& out);

    // Whether a text may be converted in pieces whose results are joined:
    // false for the sets whose conversion of a character depends on the ones
    // before it or that begin every conversion with a byte-order mark:
    // ISO-2022-* (escape sequences switch character sets), UTF-7 (base64
    // runs), HZ (~{ ~} shifts), the EBCDIC double-byte IBM93x/IBM13xx sets
    // (SO/SI shifts), CP1255, CP1258 and TCVN (a base letter waits for its
    // combining mark), BIG5-HKSCS and the JIS X 0213 sets (likewise), and
    // UTF-16, UTF-32, UCS-2, UCS-4 and UNICODE without a byte order (a BOM).
    // Append's result catches a stateful set this list misses.
    static bool ConvertsPiecewise(const std::string& codepage);

private:
    void AppendRun(std::u16string_view text, std::string& out);

    iconv_t m_cd;
};
