#include "workflow/ListedDigests.h"

#include "platform/FileReader.h"
#include "workflow/ChecksumList.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <memory>
#include <optional>
#include <string_view>

namespace {

struct DirClose {
    void operator()(DIR* dir) const { closedir(dir); }
};

struct Candidate {
    std::string name;
    ChecksumListFormat format;
};

// Entries whose type the folder already tells and that are no files are left
// out without a system call; the rest are checked again when opened.
bool MayBeRegularFile(unsigned char type) {
    return type == DT_REG || type == DT_LNK || type == DT_UNKNOWN;
}

// The checksum lists of a folder, read in one pass; false when the folder
// cannot be read to its end.
bool ListCandidates(const std::string& folder, const std::string& ownName,
                    std::vector<Candidate>& candidates) {
    std::unique_ptr<DIR, DirClose> dir(opendir(folder.c_str()));
    if (!dir)
        return false;
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(dir.get());
        if (!entry)
            return errno == 0;
        if (!MayBeRegularFile(entry->d_type))
            continue;
        const std::string_view name = entry->d_name;
        if (name == ownName)
            continue;
        if (std::optional<ChecksumListFormat> format = ChecksumListFormatOf(name))
            candidates.push_back({std::string(name), *format});
    }
}

// The bytes of a list, or false when it is no regular file, is too big or
// cannot be read whole.
bool ReadList(const std::string& path, std::string& bytes) {
    FileReader reader;
    if (!reader.Open(path) || reader.Length() == 0 || reader.Length() > kMaxListBytes)
        return false;
    bytes.resize(static_cast<std::size_t>(reader.Length()));
    return reader.ReadExactly(bytes.data(), bytes.size());
}

// The same value twice is of one algorithm, whichever both lines allow;
// any other line is a result of its own for now.
void Merge(std::vector<ListedDigest>& found, const ChecksumEntry& entry,
           const std::string& listName, const std::shared_ptr<ListSignatureCheck>& signature) {
    if (!entry.unsupported.empty()) {
        // Such a value says only that the file cannot be checked with it.
        for (const ListedDigest& known : found)
            if (known.unsupported == entry.unsupported)
                return;
        found.push_back({DigestKind{},
                         {},
                         entry.hex,
                         listName,
                         false,
                         {},
                         false,
                         entry.unsupported,
                         signature});
        return;
    }
    for (ListedDigest& known : found) {
        if (!known.Checkable() || known.signature != signature)
            continue;
        if (known.hex != entry.hex)
            continue;
        std::vector<DigestKind> both;
        for (DigestKind algorithm : known.candidates)
            if (std::find(entry.candidates.begin(), entry.candidates.end(), algorithm) !=
                entry.candidates.end())
                both.push_back(algorithm);
        if (both.empty())
            continue;
        known.candidates = std::move(both);
        return;
    }
    found.push_back(
        {DigestKind{}, entry.candidates, entry.hex, listName, false, {}, false, {}, signature});
}

// A later result of the same single algorithm as an earlier one, with
// another value, disputes it; each result is first checked with its first
// candidate.
void Settle(std::vector<ListedDigest>& found) {
    std::vector<ListedDigest> settled;
    for (ListedDigest& result : found) {
        if (!result.Checkable()) {
            settled.push_back(std::move(result));
            continue;
        }
        bool disputes = false;
        if (result.candidates.size() == 1)
            for (ListedDigest& earlier : settled)
                if (earlier.candidates == result.candidates) {
                    earlier.disputed = true;
                    earlier.otherValues.push_back(std::move(result.hex));
                    disputes = true;
                    break;
                }
        if (disputes)
            continue;
        result.kind = result.candidates.front();
        settled.push_back(std::move(result));
    }
    found = std::move(settled);
}

} // namespace

FolderLists ReadFolderLists(const std::string& folder) {
    FolderLists read;
    std::vector<Candidate> candidates;
    if (!ListCandidates(folder, std::string(), candidates))
        return read;
    read.readable = true;
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate& a, const Candidate& b) { return a.name < b.name; });
    // One more than a file may use: a file that is itself one of the lists
    // passes over itself and takes the next.
    if (candidates.size() > kMaxListsPerFolder + 1)
        candidates.resize(kMaxListsPerFolder + 1);
    for (Candidate& list : candidates) {
        FolderLists::List entry;
        entry.name = std::move(list.name);
        entry.format = std::move(list.format);
        const std::string path = folder + "/" + entry.name;
        entry.read = ReadList(path, entry.bytes);
        // Only found here, over the very bytes read; checked when asked.
        if (entry.read)
            entry.signature = ListSignatureCheck::ForList(path, entry.bytes);
        read.lists.push_back(std::move(entry));
    }
    return read;
}

void IndexFolderLists(FolderLists& folder) {
    for (FolderLists::List& list : folder.lists) {
        if (!list.read || list.indexed)
            continue;
        for (ChecksumEntry& entry : ParseChecksumList(list.bytes, list.format))
            list.entries[std::string(ListedFileName(entry.name))].push_back(std::move(entry));
        list.indexed = true;
        // What a lookup needs is in the entries now.
        std::string().swap(list.bytes);
    }
}

std::vector<ListedDigest> ListedDigestsIn(const FolderLists& folder, const std::string& ownName) {
    if (!folder.readable || ownName.empty() || ownName == "." || ownName == "..")
        return {};
    std::vector<ListedDigest> found;
    std::size_t used = 0;
    for (const FolderLists::List& list : folder.lists) {
        if (list.name == ownName)
            continue;
        if (used++ == kMaxListsPerFolder)
            break;
        if (!list.read)
            continue;
        if (list.indexed) {
            if (const auto named = list.entries.find(ownName); named != list.entries.end())
                for (const ChecksumEntry& entry : named->second)
                    Merge(found, entry, list.name, list.signature);
            continue;
        }
        for (const ChecksumEntry& entry : ParseChecksumListFor(list.bytes, list.format, ownName))
            Merge(found, entry, list.name, list.signature);
    }
    Settle(found);
    // A value whose algorithm is known is checked before one that may be of
    // several: the row's verdict then rests on what a list named.
    std::stable_sort(found.begin(), found.end(), [](const ListedDigest& a, const ListedDigest& b) {
        if (a.Checkable() != b.Checkable())
            return a.Checkable();
        if (a.kind.row != b.kind.row)
            return static_cast<int>(a.kind.row) < static_cast<int>(b.kind.row);
        return (a.candidates.size() == 1) > (b.candidates.size() == 1);
    });
    return found;
}

std::vector<ListedDigest> FindListedDigests(const std::string& filePath) {
    const std::size_t slash = filePath.rfind('/');
    const std::string ownName = slash == std::string::npos ? filePath : filePath.substr(slash + 1);
    if (ownName.empty() || ownName == "." || ownName == "..")
        return {};
    return ListedDigestsIn(ReadFolderLists(ListFolderOf(filePath)), ownName);
}

std::string ListedNameBelow(const std::string& folder, const std::string& filePath) {
    if (folder == "/")
        return filePath.size() > 1 && filePath.front() == '/' ? filePath.substr(1) : std::string();
    if (filePath.size() <= folder.size() + 1 || !filePath.starts_with(folder) ||
        filePath[folder.size()] != '/')
        return {};
    return filePath.substr(folder.size() + 1);
}

std::string ListFolderOf(const std::string& filePath) {
    const std::size_t slash = filePath.rfind('/');
    return slash == std::string::npos ? std::string(".")
           : slash == 0               ? std::string("/")
                                      : filePath.substr(0, slash);
}

const ListedDigest* PickListedDigest(const std::vector<ListedDigest>& found, HashRow row,
                                     std::int32_t shownIndex) {
    const std::string_view shownName = DigestKindName({row, shownIndex});
    const ListedDigest* first = nullptr;
    for (const ListedDigest& digest : found) {
        if (digest.kind.row != row || !digest.Checkable())
            continue;
        if (DigestKindName(digest.kind) == shownName)
            return &digest;
        if (!first)
            first = &digest;
    }
    return first;
}

std::string UncheckableAlgorithm(const std::vector<ListedDigest>& found) {
    if (std::any_of(found.begin(), found.end(),
                    [](const ListedDigest& digest) { return digest.Checkable(); }))
        return {};
    return found.empty() ? std::string() : found.front().unsupported;
}
