#include "platform/CodePage.h"

#include "platform/CodePageConverter.h"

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
    std::string out;
    if (text.empty())
        return out;
    out.reserve(text.size() * 2);
    CodePageConverter(codepage).Append(text, out);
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
