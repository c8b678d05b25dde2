#pragma once
#include "engines/DigestAlgorithm.h"
#include "engines/mod_Hash.h"
#include "platform/CodePage.h"

#include <cstdint>
#include <string>

// A test oracle, not part of the program: the MD or SHA digest of a whole
// text, upper case, straight from its bytes (the UTF-16LE code units when
// bUnicode, else the text in the active ANSI code page). The text page's
// digest cache, which hashes a text as it is typed, is checked against it.
inline std::string GetHash_String(const std::u16string& text, bool bMD, std::int32_t index,
                                  bool bUnicode) {
    const DigestAlgorithm& algorithm = SelectDigest(bMD ? HashRow::MD : HashRow::SHA, index);
    if (text.empty())
        return std::string(algorithm.emptyDigest);
    const std::string bytes = bUnicode ? ToUtf16Le(text) : ToAnsi(text);
    return HashBytes(algorithm, bytes.data(), bytes.size());
}
