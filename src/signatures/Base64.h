#pragma once
#include <optional>
#include <string>
#include <string_view>

// Standard base64 with '=' padding, as signify and minisign write it. Any
// other byte (blanks included) makes the text no base64.
std::optional<std::string> DecodeBase64(std::string_view text);
