#pragma once
#include <string>

// The system's words for an errno value, as strerror gives them, but safe
// to call from any thread: strerror may hand back a buffer another call
// overwrites.
std::string ErrorText(int error);
