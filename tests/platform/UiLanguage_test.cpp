/*
 * Checks how the user interface language is chosen from the locale variables. The table test hands
 * UiLanguageFor a lookup function backed by a map, so its cases don't depend on the machine's
 * settings; the last test sets real variables and calls UiLanguageFromEnvironment. The variables
 * count in the order LANGUAGE, LC_ALL, LC_MESSAGES, LANG, and the first one that names something
 * decides, even if it is only "C".
 */
#include "platform/UiLanguage.h"

#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// One row: the variables that are set and the language they must give. A variable missing from the
// map is not set.
struct LocaleCase {
    std::map<std::string, std::string> variables;
    UiLanguage expected;
};

// Lets a failed check print a word instead of the bytes of an enum value.
const char* NameOf(UiLanguage language) {
    return language == UiLanguage::Chinese ? "Chinese" : "English";
}

TEST(UiLanguage, TheFirstLocaleVariableSetDecides) {
    constexpr UiLanguage zh = UiLanguage::Chinese;
    constexpr UiLanguage en = UiLanguage::English;
    // zu and cy are near misses: they begin like zh and like C but are languages of their own. A
    // LANGUAGE list that names only other languages, such as "de:fr", gives English without a look
    // at LANG, while ":" names nothing and leaves the choice to LANG.
    const LocaleCase cases[] = {
        // Nothing named, C and POSIX: the design's Chinese.
        {{}, zh},
        {{{"LANG", "C"}}, zh},
        {{{"LANG", "C.UTF-8"}}, zh},
        {{{"LC_ALL", "C.utf8"}}, zh},
        {{{"LANG", "POSIX"}}, zh},
        // Any Chinese locale.
        {{{"LANG", "zh_CN.UTF-8"}}, zh},
        {{{"LANG", "zh_TW.Big5"}}, zh},
        {{{"LANG", "zh_HK"}}, zh},
        {{{"LANG", "zh_SG.GBK@stroke"}}, zh},
        {{{"LANG", "zh"}}, zh},
        {{{"LANG", "ZH_cn.UTF-8"}}, zh},
        // Any other language.
        {{{"LANG", "en_US.UTF-8"}}, en},
        {{{"LANG", "de_DE.UTF-8"}}, en},
        {{{"LANG", "ja_JP.UTF-8"}}, en},
        {{{"LANG", "zu_ZA.UTF-8"}}, en},
        {{{"LANG", "cy_GB.UTF-8"}}, en},
        // In the usual order; an empty variable counts as not set.
        {{{"LC_ALL", "en_GB.UTF-8"}, {"LANG", "zh_CN.UTF-8"}}, en},
        {{{"LC_ALL", ""}, {"LANG", "zh_CN.UTF-8"}}, zh},
        {{{"LC_MESSAGES", "fr_FR.UTF-8"}, {"LANG", "zh_CN.UTF-8"}}, en},
        {{{"LC_ALL", "zh_CN.UTF-8"}, {"LC_MESSAGES", "fr_FR.UTF-8"}}, zh},
        {{{"LC_ALL", "C.UTF-8"}, {"LANG", "en_US.UTF-8"}}, zh},
        {{{"LANGUAGE", "en_US"}, {"LC_ALL", "zh_CN.UTF-8"}}, en},
        {{{"LANGUAGE", "zh_CN"}, {"LANG", "en_US.UTF-8"}}, zh},
        // LANGUAGE is a list: its first language we speak wins.
        {{{"LANGUAGE", "zh_CN:en_US:en"}}, zh},
        {{{"LANGUAGE", "en_GB:en:zh_CN"}}, en},
        {{{"LANGUAGE", "de:zh_CN"}, {"LANG", "en_US.UTF-8"}}, zh},
        {{{"LANGUAGE", "de:fr"}, {"LANG", "zh_CN.UTF-8"}}, en},
        {{{"LANGUAGE", "::en"}}, en},
        {{{"LANGUAGE", ":"}, {"LANG", "zh_CN.UTF-8"}}, zh},
        {{{"LANGUAGE", ""}, {"LANG", "en_US.UTF-8"}}, en},
    };
    for (const LocaleCase& c : cases) {
        std::string trace;
        for (const auto& [name, value] : c.variables)
            trace += name + "=" + value + " ";
        SCOPED_TRACE(trace);
        // Stands in for the environment. An absent variable gives an empty string, the same answer
        // as one set to nothing.
        const UiLanguage language = UiLanguageFor([&c](const char* name) {
            const auto found = c.variables.find(name);
            return found == c.variables.end() ? std::string() : found->second;
        });
        EXPECT_STREQ(NameOf(language), NameOf(c.expected));
    }
}

TEST(UiLanguage, ReadsTheProcessEnvironment) {
    // LANGUAGE comes before LC_ALL, so a value from the user's own session would decide both
    // checks below.
    const ScopedEnv language("LANGUAGE", std::nullopt);
    const ScopedEnv messages("LC_MESSAGES", std::nullopt);
    const ScopedEnv lang("LANG", "zh_CN.UTF-8");
    {
        const ScopedEnv all("LC_ALL", "en_US.UTF-8");
        EXPECT_EQ(UiLanguageFromEnvironment(), UiLanguage::English);
    }
    // Needed again after the inner scope, since LC_ALL may then hold the value the test program
    // was started with.
    const ScopedEnv all("LC_ALL", std::nullopt);
    EXPECT_EQ(UiLanguageFromEnvironment(), UiLanguage::Chinese);
}

} // namespace
