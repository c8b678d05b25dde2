#include "workflow/BatchSource.h"

#include "platform/AtomicFile.h"
#include "workflow/ChecksumList.h"
#include "workflow/ChecksumListFormat.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <utility>

namespace {

// Lists named on purpose may be far larger than those looked for beside a file.
constexpr std::size_t kMaxCheckedListBytes = std::size_t{256} << 20;

std::string Absolute(const std::string& path, const std::string& currentFolder) {
    if (!path.empty() && path.front() == '/')
        return path;
    if (currentFolder.empty() || currentFolder == "/")
        return "/" + path;
    return currentFolder + "/" + path;
}

// "." and ".." steps and repeated slashes taken out by the text alone; a ".."
// above the root stays at the root. Links are not looked at: a name is
// judged by what it says.
std::string Lexical(const std::string& path) {
    std::vector<std::string_view> parts;
    std::string_view rest(path);
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string out;
    for (std::string_view part : parts) {
        out += '/';
        out += part;
    }
    return out.empty() ? "/" : out;
}

bool Inside(const std::string& path, const std::string& folder) {
    if (folder == "/")
        return path.size() > 1;
    return path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/';
}

std::string CommonFolder(const std::string& a, const std::string& b) {
    if (a == b || Inside(b, a))
        return a;
    if (Inside(a, b))
        return b;
    return CommonFolder(ParentFolder(a), b);
}

bool IsListName(const std::string& name) {
    return ChecksumListFormatOf(name).has_value();
}

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

class Walker {
public:
    Walker(std::vector<BatchItem>& items, const std::atomic<bool>* stop)
        : m_items(items), m_stop(stop) {}

    void AddFile(const std::string& path, const struct stat& info) {
        AddFile(path, info, FolderHoldsList(ParentFolder(path)));
    }

    void AddFolder(const std::string& path, const struct stat& info) {
        // Each folder once: a bind mount of a folder inside itself shows the
        // same device and inode again.
        if (!m_seen.insert({info.st_dev, info.st_ino}).second)
            return;
        std::unique_ptr<DIR, DirCloser> dir(opendir(path.c_str()));
        if (!dir) {
            BatchItem item;
            item.path = path;
            item.kind = BatchItem::Kind::Unreadable;
            item.error = errno;
            m_items.push_back(std::move(item));
            return;
        }
        struct Entry {
            std::string name;
            struct stat info;
        };
        std::vector<Entry> entries;
        bool holdsList = false;
        while (const dirent* entry = readdir(dir.get())) {
            const std::string_view name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            if (m_stop && m_stop->load())
                return;
            holdsList = holdsList || IsListName(entry->d_name);
            // The entry itself, looked up in the open folder: a link is left
            // out, whatever it points at.
            struct stat childInfo {};
            if (fstatat(dirfd(dir.get()), entry->d_name, &childInfo, AT_SYMLINK_NOFOLLOW) != 0 ||
                S_ISLNK(childInfo.st_mode))
                continue;
            entries.push_back({std::string(name), childInfo});
        }
        // Closed before going down, so a deep tree holds one folder open.
        dir.reset();
        m_listFolders[path] = holdsList;
        std::sort(entries.begin(), entries.end(),
                  [](const Entry& a, const Entry& b) { return a.name < b.name; });
        const std::string prefix = path == "/" ? "/" : path + "/";
        for (const Entry& entry : entries) {
            if (m_stop && m_stop->load())
                return;
            if (S_ISDIR(entry.info.st_mode))
                AddFolder(prefix + entry.name, entry.info);
            else
                AddFile(prefix + entry.name, entry.info, holdsList);
        }
    }

private:
    void AddFile(std::string path, const struct stat& info, bool listsBeside) {
        BatchItem item;
        item.path = std::move(path);
        if (S_ISREG(info.st_mode))
            item.size = info.st_size;
        else
            item.kind = BatchItem::Kind::NotRegular;
        item.listsBeside = listsBeside;
        m_items.push_back(std::move(item));
    }

    bool FolderHoldsList(const std::string& folder) {
        const auto known = m_listFolders.find(folder);
        if (known != m_listFolders.end())
            return known->second;
        bool holdsList = false;
        if (std::unique_ptr<DIR, DirCloser> dir{opendir(folder.c_str())})
            while (const dirent* entry = readdir(dir.get()))
                if (IsListName(entry->d_name)) {
                    holdsList = true;
                    break;
                }
        m_listFolders[folder] = holdsList;
        return holdsList;
    }

    std::vector<BatchItem>& m_items;
    const std::atomic<bool>* m_stop;
    std::set<std::pair<dev_t, ino_t>> m_seen;
    std::map<std::string, bool> m_listFolders;
};

bool ValidUtf8At(std::string_view text, std::size_t at, std::size_t& length) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::uint32_t min = 0;
    std::uint32_t code = 0;
    if (lead < 0x80) {
        length = 1;
        return true;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code = lead & 0x1F;
        min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code = lead & 0x0F;
        min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        code = lead & 0x07;
        min = 0x10000;
    } else {
        return false;
    }
    if (at + length > text.size())
        return false;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return false;
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    return code >= min && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
}

} // namespace

BatchSource CollectBatchFiles(const std::vector<std::string>& paths,
                              const std::string& currentFolder, const std::atomic<bool>* stop) {
    BatchSource source;
    Walker walker(source.items, stop);
    for (const std::string& named : paths) {
        const std::string path = Lexical(Absolute(named, currentFolder));
        struct stat info {};
        // A name given is followed, a link to a folder included: the user
        // pointed at what it leads to.
        if (stat(path.c_str(), &info) != 0) {
            BatchItem item;
            item.path = path;
            item.kind = BatchItem::Kind::Unreadable;
            item.error = errno;
            source.items.push_back(std::move(item));
        } else if (S_ISDIR(info.st_mode)) {
            walker.AddFolder(path, info);
        } else {
            walker.AddFile(path, info);
        }
        const std::string own = S_ISDIR(info.st_mode) ? path : ParentFolder(path);
        source.folder = source.folder.empty() ? own : CommonFolder(source.folder, own);
    }
    for (BatchItem& item : source.items)
        item.name = RelativeTo(item.path, source.folder);
    std::stable_sort(source.items.begin(), source.items.end(),
                     [](const BatchItem& a, const BatchItem& b) { return a.name < b.name; });
    return source;
}

std::optional<DigestKind> FirstKindOf(const ChecksumEntry& entry) {
    if (entry.candidates.empty())
        return std::nullopt;
    return entry.candidates.front();
}

std::optional<BatchSource> BatchFromChecksumList(const std::string& listPath,
                                                 const std::string& currentFolder, int& error) {
    error = 0;
    const std::string path = Lexical(Absolute(listPath, currentFolder));
    SmallFile list;
    errno = 0;
    if (ReadSmallFile(path, kMaxCheckedListBytes, list) != ReadOutcome::Read) {
        error = errno;
        return std::nullopt;
    }
    const std::string folder = ParentFolder(path);
    const std::size_t slash = path.rfind('/');
    const std::string listName = path.substr(slash + 1);
    const ChecksumListFormat format = ChecksumListFormatOf(listName).value_or(ChecksumListFormat{});
    const std::vector<ChecksumEntry> entries = ParseChecksumList(list.bytes, format);
    if (entries.empty())
        return std::nullopt;

    BatchSource source;
    source.folder = folder;
    source.listName = listName;
    source.listKind = FirstKindOf(entries.front());
    std::map<std::string, bool> listFolders;
    for (const ChecksumEntry& entry : entries) {
        BatchItem item;
        item.name = entry.name;
        item.path = Lexical(Absolute(entry.name, folder));
        const std::optional<DigestKind> kind = FirstKindOf(entry);
        if (kind)
            item.expected = BatchItem::Expected{*kind, entry.hex, entry.candidates};
        struct stat info {};
        if (!Inside(item.path, folder))
            item.kind = BatchItem::Kind::Outside;
        else if (!kind)
            item.kind = BatchItem::Kind::NoAlgorithm;
        else if (stat(item.path.c_str(), &info) == 0) {
            if (S_ISREG(info.st_mode))
                item.size = info.st_size;
            else
                item.kind = BatchItem::Kind::NotRegular;
        }
        // A missing file is found missing when its turn comes.
        source.items.push_back(std::move(item));
    }
    return source;
}

std::string DisplayName(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        std::size_t length = 1;
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c == 0x7F || !ValidUtf8At(bytes, i, length)) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
            length = 1;
        } else {
            out.append(bytes.substr(i, length));
        }
        i += length;
    }
    return out;
}

std::string RelativeTo(const std::string& path, const std::string& folder) {
    if (!Inside(path, folder))
        return path;
    return path.substr(folder == "/" ? 1 : folder.size() + 1);
}
