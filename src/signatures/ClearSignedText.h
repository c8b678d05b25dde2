#pragma once
#include <optional>
#include <string>
#include <string_view>

// A PGP clear-signed text split into what the signature covers and the rest.
// Only the first message counts: lines before its BEGIN line, after its
// signature's END line, or a second message are anybody's, and set
// `ignoredLines` (blank lines alone do not).
struct ClearSignedText {
    // The signed lines, dash escapes ("- ") removed and trailing blanks and
    // CRs taken off (they are not signed), each ending in one LF.
    std::string text;
    // The message from its BEGIN line to its signature's END line, as
    // written: what gpg is given to verify, so that gpg and `text` see one
    // and the same message.
    std::string armoured;
    bool ignoredLines = false;
};

// nullopt when the bytes hold no whole clear-signed message (no BEGIN line,
// no empty line after the armour headers, no signature or no END line).
std::optional<ClearSignedText> SplitClearSigned(std::string_view bytes);

// Whether a line of the bytes opens a clear-signed message.
bool HoldsClearSigned(std::string_view bytes);
