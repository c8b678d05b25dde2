#pragma once
// The text page's values computed the slow way, from the whole text at once:
// what the incremental cache must always agree with (tests and fuzz target).
#include "engines/Crc32Kernels.h"
#include "engines/mod_Hash.h"
#include "platform/CodePage.h"
#include "workflow/TextDigestCache.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

// Every kind of line break as the one LF that is hashed.
inline std::u16string AsHashed(std::u16string text) {
    for (char16_t& unit : text)
        if (unit == u'\r' || unit == u'\u2028' || unit == u'\u2029')
            unit = u'\n';
    return text;
}

inline TextDigestCache::Values ReferenceValues(const std::u16string& typed,
                                               const TextDigestCache::Settings& settings) {
    const std::u16string text = AsHashed(typed);
    const std::string ansi = ToCodePage(text, settings.codePage);
    const std::string bytes = settings.bUnicode ? ToUtf16Le(text) : ansi;
    TextDigestCache::Values values;
    values.md = HashBytes(SelectDigest(HashRow::MD, settings.mdIndex), bytes.data(), bytes.size());
    values.sha =
        HashBytes(SelectDigest(HashRow::SHA, settings.shaIndex), bytes.data(), bytes.size());
    const std::uint32_t reg = Crc32UpdateBytewise(
        0xFFFFFFFFu, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08X", static_cast<unsigned>(~reg));
    values.crc = crc;
    values.ansiBytes = std::min(ansi.find('\0'), ansi.size());
    values.units = text.size();
    return values;
}
