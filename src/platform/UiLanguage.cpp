#include "platform/UiLanguage.h"

#include "platform/AsciiText.h"

#include <cstdlib>
#include <optional>
#include <string_view>

namespace {

// The language part of a locale name: "zh" of "zh_CN.UTF-8@x", "C" of "C.UTF-8".
std::string LanguageOf(std::string_view locale) {
    std::string language(locale.substr(0, locale.find_first_of("_.@-")));
    for (char& c : language)
        c = AsciiLower(c);
    return language;
}

// Chinese for zh, C and POSIX, English for en; nothing for a language we do
// not speak.
std::optional<UiLanguage> Spoken(std::string_view locale) {
    const std::string language = LanguageOf(locale);
    if (language == "zh" || language == "c" || language == "posix")
        return UiLanguage::Chinese;
    if (language == "en")
        return UiLanguage::English;
    return std::nullopt;
}

} // namespace

UiLanguage UiLanguageFor(const std::function<std::string(const char*)>& variable) {
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const std::string value = variable(name);
        if (value.empty())
            continue;
        // A list of preferences: the first one we speak; only other
        // languages named gives English.
        std::string_view rest(value);
        bool named = false;
        while (!rest.empty()) {
            const std::size_t colon = rest.find(':');
            const std::string_view entry = rest.substr(0, colon);
            rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
            if (entry.empty())
                continue;
            named = true;
            if (const std::optional<UiLanguage> language = Spoken(entry))
                return *language;
        }
        if (named)
            return UiLanguage::English;
    }
    return UiLanguage::Chinese;
}

UiLanguage UiLanguageFromEnvironment() {
    return UiLanguageFor([](const char* name) {
        const char* value = std::getenv(name);
        return value ? std::string(value) : std::string();
    });
}
