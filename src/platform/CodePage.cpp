#include "platform/CodePage.h"

#include <cerrno>
#include <iconv.h>
#include <langinfo.h>
#include <mutex>
#include <optional>

namespace {

std::mutex g_codePageMutex;
std::optional<std::string> g_codePage; // empty optional: read the locale on next use

// The C/POSIX locale names plain ASCII; desktops and Qt work in UTF-8 there, and
// ASCII could not hold the Chinese texts the program handles.
std::string LocaleCodePage() {
    std::string codeset = nl_langinfo(CODESET);
    if (codeset.empty() || codeset == "ANSI_X3.4-1968" || codeset == "ASCII")
        return "UTF-8";
    return codeset;
}

class IconvHandle {
public:
    IconvHandle(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~IconvHandle() {
        if (Valid())
            iconv_close(m_cd);
    }
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;

    bool Valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t Get() const { return m_cd; }

private:
    iconv_t m_cd;
};

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Appends the converter's output to `out`, growing it as needed. `in`/`inLeft`
// may be null to flush a stateful encoding back to its initial shift state.
// Returns false with errno set when iconv stops for a reason other than room.
bool Convert(iconv_t cd, char** in, std::size_t* inLeft, std::string& out) {
    for (;;) {
        char buffer[4096];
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

} // namespace

std::string ActiveCodePage() {
    std::lock_guard lock(g_codePageMutex);
    if (!g_codePage)
        g_codePage = LocaleCodePage();
    return *g_codePage;
}

void SetActiveCodePage(const std::string& codepage) {
    std::lock_guard lock(g_codePageMutex);
    if (codepage.empty())
        g_codePage.reset();
    else
        g_codePage = codepage;
}

std::string ToCodePage(const std::u16string& text, const std::string& codepage) {
    if (text.empty())
        return {};
    IconvHandle converter(codepage.c_str(), "UTF-16LE");
    if (!converter.Valid())
        return codepage == "UTF-8" ? std::string() : ToCodePage(text, "UTF-8");

    std::string input = ToUtf16Le(text);
    char* in = input.data();
    std::size_t inLeft = input.size();
    std::string out;
    out.reserve(text.size() * 2);
    while (inLeft > 0) {
        if (Convert(converter.Get(), &in, &inLeft, out))
            break;
        // EILSEQ (not representable, or a lone surrogate) or EINVAL (a high
        // surrogate at the very end): one "?" stands for that one code point.
        std::size_t unitIndex = static_cast<std::size_t>(in - input.data()) / 2;
        std::size_t skipUnits = 1;
        if (IsHighSurrogate(text[unitIndex]) && unitIndex + 1 < text.size() &&
            IsLowSurrogate(text[unitIndex + 1]))
            skipUnits = 2;
        Convert(converter.Get(), nullptr, nullptr, out); // back to the initial shift state
        out.push_back('?');
        in += skipUnits * 2;
        inLeft -= skipUnits * 2;
    }
    Convert(converter.Get(), nullptr, nullptr, out);
    return out;
}

std::string ToAnsi(const std::u16string& text) {
    return ToCodePage(text, ActiveCodePage());
}

std::string ToUtf16Le(const std::u16string& text) {
    std::string bytes;
    bytes.reserve(text.size() * 2);
    for (char16_t unit : text) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

std::size_t AnsiByteCount(const std::u16string& text) {
    std::string ansi = ToAnsi(text);
    std::size_t zero = ansi.find('\0');
    return zero == std::string::npos ? ansi.size() : zero;
}
