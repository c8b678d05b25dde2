/*
 * Gathers six bits per character and gives out a byte whenever eight are there; a wrong length, a
 * foreign character or non-zero leftover bits give nullopt, while an empty text decodes to no
 * bytes.
 */
#include "signatures/Base64.h"

namespace {

int Sextet(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

} // namespace

std::optional<std::string> DecodeBase64(std::string_view text) {
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::size_t padding = 0;
    // A third '=' stays in the text and fails in Sextet.
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=')
        ++padding;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    unsigned bits = 0;
    int count = 0;
    for (std::size_t i = 0; i < text.size() - padding; ++i) {
        const int value = Sextet(text[i]);
        if (value < 0)
            return std::nullopt;
        // In "TQ==", 19 and 16 make 1232; dropping the low 4 bits gives 77, 'M', and those bits
        // are zero. "TR==" makes 1233 and is refused.
        bits = (bits << 6) | static_cast<unsigned>(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<char>((bits >> count) & 0xFF));
        }
    }
    // The bits left over by padding must be zero, so one text has one meaning.
    if ((bits & ((1U << count) - 1)) != 0)
        return std::nullopt;
    return out;
}
