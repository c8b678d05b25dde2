/*
 * Works out from the environment where keys are looked for, with the home folder as the fallback
 * and fixed system folders beside it.
 */
#include "signatures/SignatureOptions.h"

#include "platform/UserFolders.h"

#include <cstdlib>

namespace {

// Unset and empty variables both come back empty, so callers test only for empty.
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

} // namespace

std::string UserKeyFolder() {
    std::string config = Environment("XDG_CONFIG_HOME");
    // The base directory rules take only absolute paths.
    if (config.empty() || config.front() != '/')
        config = HomeFolder() + "/.config";
    return config + "/quorbix/keys";
}

SignatureOptions DefaultSignatureOptions() {
    SignatureOptions options;
    // Taken as it stands, even when relative, unlike XDG_CONFIG_HOME above.
    options.gnupgHome = Environment("GNUPGHOME");
    if (options.gnupgHome.empty())
        options.gnupgHome = HomeFolder() + "/.gnupg";
    options.distributionKeyringFolders = {"/usr/share/keyrings"};
    options.keyFolders = {UserKeyFolder(), "/etc/signify", "/usr/share/signify-openbsd-keys"};
    return options;
}
