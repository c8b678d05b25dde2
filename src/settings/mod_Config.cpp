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

bool ReadFlag(const ProfileFile& ini, const char* key, bool defaultValue) {
    return ini.Int(kSection, key, defaultValue ? 1 : 0) != 0;
}

std::int32_t ReadIndex(const ProfileFile& ini, const char* key, std::int32_t highest) {
    std::int32_t value = ini.Int(kSection, key, 0);
    return (value < 0 || value > highest) ? 0 : value;
}

// The last menu item of the row: MD2, SM3.
std::int32_t HighestIndex(HashRow row) {
    return static_cast<std::int32_t>(RowAlgorithms(row).size()) - 1;
}

// "MD5,SHA256,CRC32": names of the table, each once, in the table's order;
// none at all when one is no name of the table (a broken value is no choice).
std::vector<std::string> ReadAlgorithmNames(const ProfileFile& ini, const char* key) {
    const std::string value = ini.String(kSection, key, "");
    std::vector<std::string> names;
    std::vector<bool> named(DigestTable().size(), false);
    std::size_t start = 0;
    while (start <= value.size() && !value.empty()) {
        std::size_t end = value.find(',', start);
        if (end == std::string::npos)
            end = value.size();
        std::string name = value.substr(start, end - start);
        while (!name.empty() && (name.front() == ' ' || name.front() == '\t'))
            name.erase(name.begin());
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
            name.pop_back();
        const DigestAlgorithm* algorithm = FindDigestNamed(name);
        if (!algorithm)
            return {};
        const auto at = static_cast<std::size_t>(algorithm - DigestTable().data());
        if (named[at])
            return {};
        named[at] = true;
        start = end + 1;
    }
    for (std::size_t i = 0; i < named.size(); ++i)
        if (named[i])
            names.emplace_back(DigestTable()[i].name);
    return names;
}

std::string JoinNames(const std::vector<std::string>& names) {
    std::string joined;
    for (const std::string& name : names)
        joined += (joined.empty() ? "" : ",") + name;
    return joined;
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
    // One read for every key: a save by another instance meanwhile gives the
    // old settings or the new ones, never a mix.
    const ProfileFile ini = ProfileFile::Read(iniPath);
    state.bAlwaysOnTop = ReadFlag(ini, "AlwaysOnTop", true);
    state.bAddMenu = ReadFlag(ini, "AddMenu", false);
    state.bCalcString = ReadFlag(ini, "CalcString", false);
    state.bLowerHash = ReadFlag(ini, "LowerHash", false);
    state.lngMDHashType = ReadIndex(ini, "MDHashType", HighestIndex(HashRow::MD));
    state.lngSHAHashType = ReadIndex(ini, "SHAHashType", HighestIndex(HashRow::SHA));
    state.listAlgorithms = ReadAlgorithmNames(ini, "ListAlgorithms");
}

bool SaveSettings(const AppState& state, const std::string& iniPath, bool* ownerRefused) {
    if (ownerRefused)
        *ownerRefused = false;
    if (iniPath.empty())
        return false;
    auto flag = [](bool value) { return std::string(value ? "1" : "0"); };
    std::vector<std::pair<std::string, std::string>> keys{
        {"AlwaysOnTop", flag(state.bAlwaysOnTop)},
        {"AddMenu", flag(state.bAddMenu)},
        {"CalcString", flag(state.bCalcString)},
        {"LowerHash", flag(state.bLowerHash)},
        {"MDHashType", std::to_string(state.lngMDHashType)},
        {"SHAHashType", std::to_string(state.lngSHAHashType)},
    };
    // The file list's columns, beside the designed keys, once chosen.
    if (!state.listAlgorithms.empty())
        keys.emplace_back("ListAlgorithms", JoinNames(state.listAlgorithms));
    // All in one replace: the file never holds a mix of old and new values.
    return ProfileFile::WriteStringsInOrder(kSection, keys, iniPath, ownerRefused);
}
