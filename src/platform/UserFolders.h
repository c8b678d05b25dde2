#pragma once
#include <string>

// The user's home folder: $HOME, else the password database's entry; empty
// when neither gives one.
std::string HomeFolder();
