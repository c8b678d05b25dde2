#include "platform/ErrorText.h"

#include <array>
#include <cstring>

std::string ErrorText(int error) {
    std::array<char, 256> buffer{};
    // The GNU form: the text, in the buffer or a static string of its own.
    return ::strerror_r(error, buffer.data(), buffer.size());
}
