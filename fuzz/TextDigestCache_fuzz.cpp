// Any sequence of changes, byte-mode and algorithm switches: the incremental
// values always equal those of the whole text hashed afresh, in stateless
// and stateful character sets, with segments small enough that every change
// crosses their boundaries.
#include "engines/Crc32Kernels.h"
#include "engines/mod_Hash.h"
#include "platform/CodePage.h"
#include "support/TextReference.h"
#include "workflow/TextDigestCache.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>

namespace {

// Units that matter to the cache: line breaks of every kind, a zero, both
// halves of a surrogate pair, characters of one, two and three UTF-8 bytes.
constexpr char16_t kPalette[] = {u'a',      u' ',      u'\n',  u'\r',    0x2028,
                                 0x2029,    0x0000,    0xD83D, 0xDE00,   u'\u00E9',
                                 u'\u4E2D', u'\u6587', 0xFFFD, u'\u20AC'};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    static const char* const kCodePages[] = {"UTF-8", "GBK", "ISO-8859-1", "ISO-2022-JP"};
    TextDigestCache::Settings settings{input.PickValueInArray(kCodePages), input.ConsumeBool(), 0,
                                       0};
    TextDigestCache cache(input.ConsumeIntegralInRange<std::size_t>(2, 24));
    std::u16string text;
    for (int step = 0; step < 64 && input.remaining_bytes() > 0; ++step) {
        switch (input.ConsumeIntegralInRange(0, 9)) {
        case 0:
            settings.bUnicode = !settings.bUnicode;
            break;
        case 1:
            settings.mdIndex = input.ConsumeIntegralInRange(0, 2);
            settings.shaIndex = input.ConsumeIntegralInRange(0, 3);
            break;
        default: {
            const std::size_t position = input.ConsumeIntegralInRange<std::size_t>(0, text.size());
            const std::size_t removed =
                input.ConsumeIntegralInRange<std::size_t>(0, text.size() - position);
            std::u16string added(input.ConsumeIntegralInRange<std::size_t>(0, 48), u'a');
            for (char16_t& unit : added)
                unit = input.ConsumeBool() ? input.PickValueInArray(kPalette)
                                           : input.ConsumeIntegral<char16_t>();
            text.replace(position, removed, added);
            cache.Replace(position, removed, added);
        }
        }
        const TextDigestCache::Values& got = cache.Compute(settings);
        const TextDigestCache::Values want = ReferenceValues(text, settings);
        if (got.md != want.md || got.sha != want.sha || got.crc != want.crc ||
            got.ansiBytes != want.ansiBytes || got.units != want.units)
            std::abort();
    }
    return 0;
}
