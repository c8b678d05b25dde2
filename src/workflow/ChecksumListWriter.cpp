/*
 * Turns files and their digests into the text of a GNU or BSD checksum list, and puts finished
 * text on disk by an atomic replace. The two halves share no state: ChecksumListText builds the
 * whole list in memory, and SaveChecksumList takes any text and a path. Nothing here compares the
 * folder the names are relative to with the folder saved in, so the caller has to keep them the
 * same.
 */
#include "workflow/ChecksumListWriter.h"

#include "engines/HexText.h"
#include "platform/AtomicFile.h"
#include "workflow/BatchSource.h"
#include "workflow/ChecksumList.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <sys/stat.h>

namespace {

// Temporaries of a save killed within the last hour may belong to a save
// still under way in another window.
constexpr long kStaleTemporarySeconds = 3600;

} // namespace

std::string ChecksumListName(const std::string& path, const std::string& listFolder) {
    return RelativeTo(path, listFolder);
}

bool ChecksumListNameWritable(std::string_view name) {
    return std::none_of(name.begin(), name.end(), [](char c) {
        // Where char is signed, a UTF-8 byte such as 0xC3 is -61 and would pass for a control byte
        // below 0x20 without the cast.
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && c != '\t' && c != '\n' && c != '\r') || byte == 0x7F;
    });
}

std::string ChecksumListText(const std::vector<ChecksumListLine>& lines, std::string_view algorithm,
                             ChecksumListStyle style, const std::string& listFolder) {
    std::string text;
    for (const ChecksumListLine& line : lines) {
        const std::string name = ChecksumListName(line.path, listFolder);
        if (!ChecksumListNameWritable(name))
            continue;
        // The mark goes before the digest or tag, since it applies to the whole line.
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
    error = 0;
    // Through a link, as the settings are written: the link stays.
    const std::string target = FinalLinkTarget(path);
    if (target.empty()) {
        error = ELOOP;
        return false;
    }
    struct stat info {};
    const bool existed = ::stat(target.c_str(), &info) == 0;
    if (existed && !S_ISREG(info.st_mode)) {
        error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    // Only what the replace keeps of the old file: its mode and owner.
    SmallFile previous;
    // These are zeros when stat failed; `previous` is handed on only if the file existed.
    previous.mode = info.st_mode & 07777;
    previous.uid = info.st_uid;
    previous.gid = info.st_gid;
    const std::string folder = ParentFolder(target);
    std::optional<NewEntryOwner> owner = existed ? std::nullopt : OwnerForNewEntries(folder);
    RemoveStaleTemporaryFiles(folder, kStaleTemporarySeconds);
    // Cleared after the calls above, so that an errno they left is not reported as the replace's;
    // EIO stands in when it sets none.
    errno = 0;
    if (ReplaceFileAtomically(target, text, existed ? previous.mode : 0644,
                              existed ? &previous : nullptr, owner ? &*owner : nullptr))
        return true;
    error = errno != 0 ? errno : EIO;
    return false;
}
