// The clear-signed splitter on any bytes: never a crash; the message given
// to gpg is a part of the bytes that splits again into the same signed text
// with nothing ignored, and the signed text is whole lines without trailing
// blanks.
#include "signatures/ClearSignedText.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::optional<ClearSignedText> split = SplitClearSigned(bytes);
    if (!split)
        return 0;
    if (!HoldsClearSigned(bytes) || bytes.find(split->armoured) == std::string_view::npos)
        std::abort();
    const std::optional<ClearSignedText> again = SplitClearSigned(split->armoured);
    if (!again || again->text != split->text || again->ignoredLines ||
        again->armoured != split->armoured)
        std::abort();
    if (!split->text.empty() && split->text.back() != '\n')
        std::abort();
    for (std::size_t at = split->text.find('\n'); at != std::string::npos;
         at = split->text.find('\n', at + 1))
        if (at > 0 && (split->text[at - 1] == ' ' || split->text[at - 1] == '\t' ||
                       split->text[at - 1] == '\r'))
            std::abort();
    return 0;
}
