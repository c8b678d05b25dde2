#pragma once
#include "support/ScopedEnv.h"

#include <string>

// HOME and the XDG data and config folders inside `home` for one scope, so
// that what the program writes there (settings, file-manager entries) goes
// nowhere else; the old values come back at the end.
class ScopedHome {
public:
    explicit ScopedHome(const std::string& home)
        : m_home("HOME", home), m_data("XDG_DATA_HOME", home + "/.local/share"),
          m_config("XDG_CONFIG_HOME", home + "/.config") {}

private:
    ScopedEnv m_home;
    ScopedEnv m_data;
    ScopedEnv m_config;
};
