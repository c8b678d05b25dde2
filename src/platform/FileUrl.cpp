/*
 * Turns a file: URL into a path on this machine by stripping the scheme and any host from a view
 * of the text, then decoding percent escapes once. Any part that does not fit refuses the whole
 * URL, so no partial path is returned.
 */
#include "platform/FileUrl.h"

#include "platform/AsciiText.h"

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::optional<std::string> LocalPathOfFileUrl(std::string_view url) {
    constexpr std::string_view kScheme = "file:";
    if (url.size() < kScheme.size() ||
        !EqualsIgnoringAsciiCase(url.substr(0, kScheme.size()), kScheme))
        return std::nullopt;
    std::string_view rest = url.substr(kScheme.size());
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const std::size_t slash = rest.find('/');
        const std::string_view host = rest.substr(0, slash);
        // RFC 8089: no host and "localhost" both mean this machine. A file
        // of another host is no file here, whatever path it shares with one.
        if (!host.empty() && !EqualsIgnoringAsciiCase(host, "localhost"))
            return std::nullopt;
        if (slash == std::string_view::npos)
            return std::nullopt;
        rest.remove_prefix(slash);
    }
    // Checked before decoding, so a raw ? or # is refused while %3F and %23 still give those
    // characters in the path.
    if (!rest.starts_with('/') || rest.find_first_of("?#") != std::string_view::npos)
        return std::nullopt;
    std::string path;
    path.reserve(rest.size());
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] != '%') {
            path += rest[i];
            continue;
        }
        const int high = i + 2 < rest.size() ? HexValue(rest[i + 1]) : -1;
        const int low = high >= 0 ? HexValue(rest[i + 2]) : -1;
        // A low of -1 also covers a cut-off escape or a bad first digit. %00 is refused because a
        // zero byte would end the path early in C calls.
        if (low < 0 || (high == 0 && low == 0))
            return std::nullopt;
        // %2F gives 2 * 16 + 15 = 47, a slash.
        path += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return path;
}
