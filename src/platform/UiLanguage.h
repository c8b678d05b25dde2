#pragma once
#include <functional>
#include <string>

// The two languages the user interface speaks: the design's Chinese, and
// English for everyone else.
enum class UiLanguage { Chinese, English };

// The language for the locale variables as `variable` reads them (empty for
// one that is not set). The first set one of LANGUAGE, LC_ALL, LC_MESSAGES
// and LANG decides; LANGUAGE is a list of preferences ("de:zh_CN:en") whose
// first entry in a language we speak wins. Any Chinese locale (zh*), C,
// POSIX, or no locale at all is Chinese; any other language is English.
UiLanguage UiLanguageFor(const std::function<std::string(const char*)>& variable);

// The same for this process's environment.
UiLanguage UiLanguageFromEnvironment();
