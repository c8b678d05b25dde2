/*
 * Finds the settings file and moves six values between it and AppState. IniFilePath only picks a
 * path and creates nothing; the caller hands that path to LoadSettings and SaveSettings. Both use
 * the same section and key names, so a key renamed in one must be renamed in the other or the
 * setting falls back to its default.
 */
#include "settings/mod_Config.h"

#include "engines/DigestAlgorithm.h"
#include "platform/ProfileFile.h"
#include "platform/UserFolders.h"
#include "settings/AppState.h"

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {

const char kSection[] = "Set";
const char kFileName[] = "Set.ini";

// An unset variable and an empty one both come back as "", so callers need one test.
std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// stat follows links, so a link to a regular file counts, while a folder named Set.ini does not.
bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The root folder keeps its slash: "/opt/" gives "/opt", but "//" gives "/".
std::string WithoutTrailingSlashes(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

bool ReadFlag(const char* key, bool defaultValue, const std::string& iniPath) {
    return ProfileFile::GetInt(kSection, key, defaultValue ? 1 : 0, iniPath) != 0;
}

std::int32_t ReadIndex(const char* key, std::int32_t highest, const std::string& iniPath) {
    std::int32_t value = ProfileFile::GetInt(kSection, key, 0, iniPath);
    // An index out of range falls back to the first item instead of the nearest: with highest 2, a
    // stored 7 gives 0. The result can thus index the row's menu.
    return (value < 0 || value > highest) ? 0 : value;
}

// The last menu item of the row: MD2, SM3.
std::int32_t HighestIndex(HashRow row) {
    return static_cast<std::int32_t>(RowAlgorithms(row).size()) - 1;
}

} // namespace

std::string IniFilePath(const std::string& programFolder) {
    // Portable use: a Set.ini that already stands beside the program wins.
    if (!programFolder.empty()) {
        std::string folder = WithoutTrailingSlashes(programFolder);
        // For a program in the root folder the slash is dropped first, giving "/Set.ini" and not
        // "//Set.ini".
        std::string beside = (folder == "/" ? "" : folder) + "/" + kFileName;
        if (IsRegularFile(beside))
            return beside;
    }
    // The XDG rule: a relative XDG_CONFIG_HOME is invalid and ignored.
    std::string config = Env("XDG_CONFIG_HOME");
    if (config.empty() || config.front() != '/') {
        std::string home = HomeFolder();
        // With neither folder known the path is empty, which SaveSettings answers with false.
        if (home.empty())
            return {};
        config = WithoutTrailingSlashes(home) + "/.config";
    }
    return WithoutTrailingSlashes(config) + "/quorbix/" + kFileName;
}

void LoadSettings(AppState& state, const std::string& iniPath) {
    // The only flag that is on when the file has no value for it.
    state.bAlwaysOnTop = ReadFlag("AlwaysOnTop", true, iniPath);
    state.bAddMenu = ReadFlag("AddMenu", false, iniPath);
    state.bCalcString = ReadFlag("CalcString", false, iniPath);
    state.bLowerHash = ReadFlag("LowerHash", false, iniPath);
    // Each row has its own upper limit, taken from its algorithm list, so a longer list widens the
    // accepted range without a change here.
    state.lngMDHashType = ReadIndex("MDHashType", HighestIndex(HashRow::MD), iniPath);
    state.lngSHAHashType = ReadIndex("SHAHashType", HighestIndex(HashRow::SHA), iniPath);
}

bool SaveSettings(const AppState& state, const std::string& iniPath, bool* ownerRefused) {
    // Cleared before the first return, so a caller never reads an old refusal after an empty path.
    if (ownerRefused)
        *ownerRefused = false;
    if (iniPath.empty())
        return false;
    // Flags are written as 1 or 0, which ReadFlag turns back; it takes any nonzero number as true.
    auto flag = [](bool value) { return std::string(value ? "1" : "0"); };
    // All six in one replace: the file never holds a mix of old and new values.
    return ProfileFile::WriteStringsInOrder(
        kSection,
        {
            {"AlwaysOnTop", flag(state.bAlwaysOnTop)},
            {"AddMenu", flag(state.bAddMenu)},
            {"CalcString", flag(state.bCalcString)},
            {"LowerHash", flag(state.bLowerHash)},
            {"MDHashType", std::to_string(state.lngMDHashType)},
            {"SHAHashType", std::to_string(state.lngSHAHashType)},
        },
        iniPath, ownerRefused);
}
