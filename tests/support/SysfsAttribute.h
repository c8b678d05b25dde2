#pragma once
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>

// A sysfs attribute that reads the same each time, if this machine has one:
// its size says a page, whatever it holds.
inline std::optional<std::string> StableSysfsAttribute() {
    for (const char* path : {"/sys/kernel/mm/transparent_hugepage/enabled",
                             "/sys/kernel/mm/transparent_hugepage/defrag", "/sys/power/state",
                             "/sys/kernel/kexec_loaded", "/sys/kernel/profiling"}) {
        struct stat info {};
        std::ostringstream bytes;
        bytes << std::ifstream(path, std::ios::binary).rdbuf();
        if (stat(path, &info) == 0 && S_ISREG(info.st_mode) && !bytes.str().empty())
            return path;
    }
    return std::nullopt;
}
