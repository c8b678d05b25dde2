/*
 * Looks a signature's public key up in the key folders in two sweeps: first the file of the given
 * name in each folder, then each folder's .pub files in name order. Both sweeps accept a file only
 * when it parses as a key and its number matches, so a name alone never selects a key. The
 * unreadable flag gathers over the whole search and may be set even when a later file gives the
 * key.
 */
#include "signatures/KeyFolders.h"

#include "platform/AtomicFile.h"

#include <algorithm>
#include <dirent.h>
#include <memory>

namespace {

// Key files are two short lines.
constexpr std::size_t kKeyFileLimit = 4096;
// A folder's first keys by name; a folder of thousands is no key folder.
constexpr std::size_t kKeysPerFolder = 256;

struct DirClose {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// What a file holds, when it is a key of that number.
std::optional<FoundKey> KeyIn(const std::string& path, const KeyNumber& number, bool& unreadable) {
    SmallFile file;
    const ReadOutcome read = ReadSmallFile(path, kKeyFileLimit, file);
    if (read == ReadOutcome::Missing)
        return std::nullopt;
    if (read != ReadOutcome::Read) {
        unreadable = true;
        return std::nullopt;
    }
    std::optional<Ed25519KeyFile> key = ParseEd25519KeyFile(file.bytes);
    if (!key || key->keyNumber != number)
        return std::nullopt;
    return FoundKey{std::move(*key), path};
}

std::vector<std::string> PublicKeysIn(const std::string& folder) {
    std::vector<std::string> names;
    std::unique_ptr<DIR, DirClose> dir(::opendir(folder.c_str()));
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        // The size test leaves out a file called just ".pub".
        if (name.size() > 4 && name.ends_with(".pub"))
            names.push_back(name);
    }
    // readdir keeps no order, so sorting must come before the cut: otherwise which 256 names stay
    // would be chance.
    std::sort(names.begin(), names.end());
    if (names.size() > kKeysPerFolder)
        names.resize(kKeysPerFolder);
    return names;
}

std::string InFolder(const std::string& folder, const std::string& name) {
    std::string path = folder;
    path += '/';
    path += name;
    return path;
}

} // namespace

KeyLookup FindPublicKey(const std::vector<std::string>& folders, const std::string& name,
                        const KeyNumber& number) {
    KeyLookup lookup;
    if (!name.empty())
        for (const std::string& folder : folders)
            if ((lookup.found = KeyIn(InFolder(folder, name), number, lookup.unreadable)))
                return lookup;
    // Files of the given name were tried in each folder above and are passed over here.
    for (const std::string& folder : folders)
        for (const std::string& file : PublicKeysIn(folder))
            if (file != name)
                if ((lookup.found = KeyIn(InFolder(folder, file), number, lookup.unreadable)))
                    return lookup;
    return lookup;
}
