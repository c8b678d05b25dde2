/*
 * Turns paths and their digests into the text of a checksum list, and saves such a text in one
 * atomic replacement. The two steps are separate, so the folder given for the names has to be the
 * one the list is then saved in.
 */
#include "workflow/ChecksumListWriter.h"

#include "engines/HexText.h"
#include "platform/AtomicFile.h"
#include "workflow/BatchSource.h"
#include "workflow/ChecksumList.h"

#include <cerrno>

std::string ChecksumListText(const std::vector<ChecksumListLine>& lines, std::string_view algorithm,
                             ChecksumListStyle style, const std::string& listFolder) {
    std::string text;
    for (const ChecksumListLine& line : lines) {
        const std::string name = RelativeTo(line.path, listFolder);
        // The mark goes before everything else on the line, in both styles: the name "a\b" gives
        // "\HEX  a\\b".
        if (ChecksumNameNeedsEscape(name))
            text += '\\';
        const std::string escaped = EscapeChecksumName(name);
        if (style == ChecksumListStyle::Gnu) {
            text += LowerHex(line.hex);
            text += "  ";
            text += escaped;
        } else {
            text += algorithm;
            text += " (";
            text += escaped;
            text += ") = ";
            text += LowerHex(line.hex);
        }
        text += '\n';
    }
    return text;
}

bool SaveChecksumList(const std::string& path, const std::string& text, int& error) {
    // Cleared first, so that a failure does not report an errno left by an earlier call.
    errno = 0;
    if (ReplaceFileAtomically(path, text, 0644)) {
        error = 0;
        return true;
    }
    error = errno;
    return false;
}
