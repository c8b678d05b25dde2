#include "workflow/BatchSource.h"

#include "platform/AtomicFile.h"
#include "platform/FolderHandle.h"
#include "workflow/ChecksumList.h"
#include "workflow/ChecksumListFormat.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

std::atomic<bool> g_probed{false};
std::mutex g_probeMutex;
std::condition_variable g_probeReturned;
int g_probeCalls = 0; // calls under way
std::shared_ptr<const WalkProbe> g_probe;

void Probe(const std::string& path) {
    if (!g_probed.load(std::memory_order_relaxed))
        return;
    std::shared_ptr<const WalkProbe> probe;
    {
        const std::lock_guard lock(g_probeMutex);
        if (!g_probe)
            return;
        probe = g_probe;
        ++g_probeCalls;
    }
    // Called unlocked: a probe that holds one walk up holds up no other.
    (*probe)(path);
    {
        const std::lock_guard lock(g_probeMutex);
        --g_probeCalls;
    }
    g_probeReturned.notify_all();
}

struct FdCloser {
    explicit FdCloser(int descriptor) : fd(descriptor) {}
    FdCloser(const FdCloser&) = delete;
    FdCloser& operator=(const FdCloser&) = delete;
    ~FdCloser() {
        if (fd >= 0)
            close(fd);
    }
    const int fd;
};

ChecksumListFormat FormatOfList(const std::string& name) {
    return ChecksumListFormatOf(name).value_or(ChecksumListFormat{});
}

std::string Absolute(const std::string& path, const std::string& currentFolder) {
    if (!path.empty() && path.front() == '/')
        return path;
    if (currentFolder.empty() || currentFolder == "/")
        return "/" + path;
    return currentFolder + "/" + path;
}

// "." and ".." steps and repeated slashes taken out by the text alone; a ".."
// above the root stays at the root. Links are not looked at, so only a path
// without ".." names the same file after it (see KernelPath).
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

// The absolute path of the file the kernel opens by the name. A ".." goes up
// from where the steps before it lead, a link to a folder followed, so the
// part up to the last ".." is resolved as the kernel resolves it; the rest,
// and a name without "..", keep their text and links ("." steps and repeated
// slashes taken out). Where that part leads nowhere the name stays as given,
// and the kernel refuses it as well.
std::string KernelPath(const std::string& path, const std::string& currentFolder) {
    std::string absolute = Absolute(path, currentFolder);
    std::size_t upTo = std::string::npos; // the end of the last ".." step
    for (std::size_t start = 0; start <= absolute.size();) {
        std::size_t end = absolute.find('/', start);
        if (end == std::string::npos)
            end = absolute.size();
        if (absolute.compare(start, end - start, "..") == 0)
            upTo = end;
        start = end + 1;
    }
    if (upTo == std::string::npos)
        return Lexical(absolute);
    const std::unique_ptr<char, decltype(&std::free)> resolved(
        realpath(absolute.substr(0, upTo).c_str(), nullptr), &std::free);
    if (!resolved)
        return absolute;
    return Lexical(std::string(resolved.get()) + "/" + absolute.substr(upTo));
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

struct Descriptor {
    explicit Descriptor(int descriptor) : fd(descriptor) {}
    ~Descriptor() {
        if (fd >= 0)
            close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int fd;
};

// What the walk keeps of an entry's status: a folder of many files holds one
// of these per entry until its files go out, and the whole `struct stat` is
// three times the size, all of it copied as the list grows.
struct EntryStatus {
    EntryStatus() = default;
    explicit EntryStatus(const struct stat& info)
        : mode(info.st_mode), device(info.st_dev), inode(info.st_ino), size(info.st_size) {}
    mode_t mode = 0;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
};

// A folder's entry in the byte order of the paths it leads to: a folder's
// name counts with the "/" its paths go on with, so that "a b" (and all
// "a b/...") comes before "a/x", as the whole names sort.
struct FolderEntry {
    std::string name;
    bool folder = false;
    bool looked = false; // `info` holds its status
    EntryStatus info;
    bool signedBeside = false; // a NAME.sig or NAME.asc is among the folder's entries
};

bool PathOrder(const FolderEntry& a, const FolderEntry& b) {
    const std::size_t common = std::min(a.name.size(), b.name.size());
    if (const int order = a.name.compare(0, common, b.name, 0, common); order != 0)
        return order < 0;
    // One name starts the other: the next byte decides, a folder's "/".
    const auto next = [common](const FolderEntry& e) -> int {
        if (e.name.size() > common)
            return static_cast<unsigned char>(e.name[common]);
        return e.folder ? '/' : -1;
    };
    return next(a) < next(b);
}

// Marks the files of a folder's entries, sorted in PathOrder, that have a
// detached signature beside them: the listing tells, so no file is looked at.
void MarkSignedFiles(std::vector<FolderEntry>& entries) {
    const auto holds = [&entries](std::string name) {
        const FolderEntry wanted{std::move(name), false, false, {}, false};
        return std::binary_search(entries.begin(), entries.end(), wanted, PathOrder);
    };
    for (FolderEntry& entry : entries)
        entry.signedBeside =
            !entry.folder && (holds(entry.name + ".sig") || holds(entry.name + ".asc"));
}

// The same for a file not walked (named, or a checked list's), by a look for
// the two names.
bool SignedBeside(const std::string& path) {
    struct stat info {};
    return stat((path + ".sig").c_str(), &info) == 0 || stat((path + ".asc").c_str(), &info) == 0;
}

class Walker {
public:
    Walker(std::string folder, const std::function<void(std::vector<BatchItem>)>& take,
           const std::atomic<bool>* stop)
        : m_folder(std::move(folder)), m_take(take), m_stop(stop) {}

    bool Stopped() const { return m_stop && m_stop->load(); }

    void AddFile(const std::string& path, const EntryStatus& info,
                 const std::optional<FileReader::SeenVersion>& seen) {
        AddFile(path, info, ListsOf(ParentFolder(path)), seen, SignedBeside(path));
    }

    void AddUnreadable(const std::string& path, int error) {
        BatchItem item;
        item.path = path;
        item.kind = BatchItem::Kind::Unreadable;
        item.error = error;
        Emit(std::move(item));
    }

    // A folder named: the lists of the folders between it and the common
    // folder may name its files too. Links in its own path are followed (the
    // user named it); none below it is.
    void AddFolder(const std::string& path, const EntryStatus& info) {
        m_root = std::make_shared<const FolderHandle>(path);
        if (m_root->Fd() < 0) {
            AddUnreadable(path, m_root->Error());
            return;
        }
        AddFolder(path, m_root->Fd(), nullptr, info, ListsAbove(path));
    }

    // Hands over the rows not handed over yet.
    void Flush() {
        if (!m_pending.empty())
            m_take(std::exchange(m_pending, {}));
    }

private:
    // Rows go over in groups: often enough that the first come at once,
    // seldom enough that handing them over costs nothing next to finding them.
    static constexpr std::size_t kGroup = 64;
    using ListChain = std::shared_ptr<const ListFolder>;

    // The folder `name` in the folder `at` (`at` itself without a name).
    // `above`: the nearest folder above this one, up to the common folder,
    // that holds a list. The flag goes down the recursion, so no folder is
    // read twice to learn it.
    void AddFolder(const std::string& path, int at, const char* name, const EntryStatus& info,
                   const ListChain& above) {
        // Held while its subfolders are walked, which are opened from it: a
        // folder swapped for a link since it was looked at is not followed.
        const Descriptor held(name ? openat(at, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                                   : fcntl(at, F_DUPFD_CLOEXEC, 0));
        if (!FirstVisit(held.fd, info))
            return;
        Probe(path);
        if (Stopped())
            return;
        std::unique_ptr<DIR, DirCloser> dir = OpenListing(path, held.fd);
        if (!dir)
            return;
        std::optional<Listing> listing = ReadListing(dir.get());
        if (!listing)
            return;
        std::vector<FolderEntry>& entries = listing->entries;
        const ListChain lists = listing->holdsList
                                    ? std::make_shared<const ListFolder>(ListFolder{path, above})
                                    : above;
        m_lists[path] = lists;
        std::sort(entries.begin(), entries.end(), PathOrder);
        MarkSignedFiles(entries);
        const std::string prefix = path == "/" ? "/" : path + "/";

        const std::optional<std::size_t> firstFolder =
            AddFilesAhead(dir.get(), prefix, entries, lists);
        // The rest are looked at before going down, and the folder's listing
        // is closed, so a deep tree holds one listing open (and a descriptor
        // of each folder on the way down).
        if (!firstFolder || !LookAtEntries(dir.get(), entries, *firstFolder))
            return;
        dir.reset();
        AddEntriesLookedAt(prefix, held.fd, entries, *firstFolder, lists);
    }

    // Each folder once: a bind mount of a folder inside itself shows the
    // same device and inode again. The folder opened (`fd`) counts, whatever
    // was looked at (`info`).
    bool FirstVisit(int fd, const EntryStatus& info) {
        struct stat opened {};
        const bool known = fd >= 0 && fstat(fd, &opened) == 0;
        return m_seen
            .insert(known ? std::pair{opened.st_dev, opened.st_ino}
                          : std::pair{info.device, info.inode})
            .second;
    }

    // The listing of the folder held as `fd`; null when it cannot be read,
    // which its row says unless the folder was made a link (or no folder)
    // since its look: left out then, as links are.
    std::unique_ptr<DIR, DirCloser> OpenListing(const std::string& path, int fd) {
        const int readable = fd < 0 ? -1 : openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        std::unique_ptr<DIR, DirCloser> dir(readable < 0 ? nullptr : fdopendir(readable));
        if (!dir) {
            const int error = errno;
            if (readable >= 0)
                close(readable);
            if (error != ENOTDIR && error != ELOOP)
                AddUnreadable(path, error);
        }
        return dir;
    }

    struct Listing {
        std::vector<FolderEntry> entries;
        bool holdsList = false; // one of the entries' names is a checksum list's
    };

    // A folder's entries as the listing gives them; none when stopped.
    std::optional<Listing> ReadListing(DIR* dir) const {
        Listing listing;
        while (const dirent* entry = readdir(dir)) {
            const std::string_view name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            if (Stopped())
                return std::nullopt;
            listing.holdsList = listing.holdsList || IsListName(entry->d_name);
            FolderEntry found{std::string(name), entry->d_type == DT_DIR, false, {}};
            // Where the file system gives no type, the status gives it now:
            // the order needs to know the folders.
            if (entry->d_type == DT_UNKNOWN && !Look(dir, found))
                continue;
            listing.entries.push_back(std::move(found));
        }
        return listing;
    }

    // The files ahead of the first folder go out as they are looked at, so
    // that the rows of a large folder come while it is still being read.
    // Where the first folder stands (the end when there is none); none when
    // stopped.
    std::optional<std::size_t> AddFilesAhead(DIR* dir, const std::string& prefix,
                                             std::vector<FolderEntry>& entries,
                                             const ListChain& lists) {
        std::size_t next = 0;
        for (; next < entries.size(); ++next) {
            FolderEntry& entry = entries[next];
            if (entry.folder)
                break;
            if (Stopped())
                return std::nullopt;
            if (!entry.looked && !Look(dir, entry))
                continue;
            if (S_ISDIR(entry.info.mode)) {
                entry.folder = true; // made a folder meanwhile
                break;
            }
            AddFile(prefix + entry.name, entry.info, lists, FileReader::SeenVersion{m_root},
                    entry.signedBeside);
        }
        return next;
    }

    // The entries from `first` on looked at, those not looked at yet; false
    // when stopped.
    bool LookAtEntries(DIR* dir, std::vector<FolderEntry>& entries, std::size_t first) const {
        for (std::size_t i = first; i < entries.size(); ++i) {
            if (Stopped())
                return false;
            if (!entries[i].looked)
                Look(dir, entries[i]);
        }
        return true;
    }

    // The entries from `first` on, each a folder gone down into or a file's
    // row; those that could not be looked at are left out.
    void AddEntriesLookedAt(const std::string& prefix, int folder,
                            const std::vector<FolderEntry>& entries, std::size_t first,
                            const ListChain& lists) {
        for (std::size_t i = first; i < entries.size(); ++i) {
            if (Stopped())
                return;
            const FolderEntry& entry = entries[i];
            if (!entry.looked)
                continue;
            if (S_ISDIR(entry.info.mode))
                AddFolder(prefix + entry.name, folder, entry.name.c_str(), entry.info, lists);
            else
                AddFile(prefix + entry.name, entry.info, lists, FileReader::SeenVersion{m_root},
                        entry.signedBeside);
        }
    }

    // The entry itself, looked up in the open folder: false for a link
    // (left out, whatever it points at) or an entry gone meanwhile.
    static bool Look(DIR* dir, FolderEntry& entry) {
        struct stat info {};
        entry.looked = fstatat(dirfd(dir), entry.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                       !S_ISLNK(info.st_mode);
        entry.info = EntryStatus(info);
        if (entry.looked)
            entry.folder = S_ISDIR(entry.info.mode);
        return entry.looked;
    }

    void AddFile(std::string path, const EntryStatus& info, ListChain listsBeside,
                 const std::optional<FileReader::SeenVersion>& seen, bool signedBeside) {
        BatchItem item;
        item.path = std::move(path);
        item.signedBeside = signedBeside && S_ISREG(info.mode);
        if (S_ISREG(info.mode)) {
            item.size = info.size;
            item.seenVersion = seen;
        } else {
            item.kind = BatchItem::Kind::NotRegular;
        }
        item.listsBeside = std::move(listsBeside);
        Emit(std::move(item));
    }

    void Emit(BatchItem item) {
        item.name = RelativeTo(item.path, m_folder);
        m_pending.push_back(std::move(item));
        if (m_pending.size() >= kGroup)
            Flush();
    }

    // The lists above a folder that may name its files: none above the
    // common folder, the folder the user opened.
    ListChain ListsAbove(const std::string& folder) {
        return Inside(folder, m_folder) ? ListsOf(ParentFolder(folder)) : nullptr;
    }

    // The lists of a folder not walked (a named file's, or one above a named
    // folder), each looked for once.
    ListChain ListsOf(const std::string& folder) {
        if (const auto known = m_lists.find(folder); known != m_lists.end())
            return known->second;
        ListChain lists = ListsAbove(folder);
        bool holdsList = false;
        if (std::unique_ptr<DIR, DirCloser> dir{opendir(folder.c_str())})
            while (const dirent* entry = readdir(dir.get()))
                if (IsListName(entry->d_name)) {
                    holdsList = true;
                    break;
                }
        if (holdsList)
            lists = std::make_shared<const ListFolder>(ListFolder{folder, std::move(lists)});
        m_lists[folder] = lists;
        return lists;
    }

    std::string m_folder;
    const std::function<void(std::vector<BatchItem>)>& m_take;
    const std::atomic<bool>* m_stop;
    std::vector<BatchItem> m_pending;
    std::set<std::pair<dev_t, ino_t>> m_seen;
    // The named folder being walked: its files are opened from it.
    std::shared_ptr<const FolderHandle> m_root;
    // By folder: the nearest folder at or above it that holds a list.
    std::map<std::string, ListChain> m_lists;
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

void WalkBatchFiles(const std::vector<std::string>& paths, const std::string& currentFolder,
                    const std::function<void(const std::string& folder)>& begin,
                    const std::function<void(std::vector<BatchItem>)>& take,
                    const std::atomic<bool>* stop) {
    struct Named {
        std::string path;
        int error = 0; // of its status, 0 when looked at
        struct stat info {};
        FolderEntry order; // its name below the common folder
    };
    std::vector<Named> named;
    std::string folder;
    for (const std::string& given : paths) {
        Named n;
        n.path = KernelPath(given, currentFolder);
        Probe(n.path);
        // A name given is followed, a link to a folder included: the user
        // pointed at what it leads to.
        if (stat(n.path.c_str(), &n.info) != 0)
            n.error = errno;
        const bool isFolder = n.error == 0 && S_ISDIR(n.info.st_mode);
        const std::string own = isFolder ? n.path : ParentFolder(n.path);
        folder = folder.empty() ? own : CommonFolder(folder, own);
        n.order.folder = isFolder;
        named.push_back(std::move(n));
    }
    for (Named& n : named)
        n.order.name = RelativeTo(n.path, folder);
    std::stable_sort(named.begin(), named.end(),
                     [](const Named& a, const Named& b) { return PathOrder(a.order, b.order); });
    begin(folder);

    Walker walker(folder, take, stop);
    for (const Named& n : named) {
        if (walker.Stopped())
            break;
        if (n.error != 0)
            walker.AddUnreadable(n.path, n.error);
        else if (S_ISDIR(n.info.st_mode))
            walker.AddFolder(n.path, EntryStatus(n.info));
        else
            walker.AddFile(n.path, EntryStatus(n.info), std::nullopt); // followed, as named
    }
    walker.Flush();
}

BatchSource CollectBatchFiles(const std::vector<std::string>& paths,
                              const std::string& currentFolder, const std::atomic<bool>* stop) {
    BatchSource source;
    WalkBatchFiles(
        paths, currentFolder, [&source](const std::string& folder) { source.folder = folder; },
        [&source](std::vector<BatchItem> items) {
            std::move(items.begin(), items.end(), std::back_inserter(source.items));
        },
        stop);
    return source;
}

std::optional<DigestKind> FirstKindOf(const ChecksumEntry& entry) {
    if (entry.candidates.empty())
        return std::nullopt;
    return entry.candidates.front();
}

void SetWalkProbe(WalkProbe probe) {
    std::unique_lock lock(g_probeMutex);
    g_probed = static_cast<bool>(probe);
    g_probe = probe ? std::make_shared<const WalkProbe>(std::move(probe)) : nullptr;
    // What the probe it replaces uses may go once this returns.
    g_probeReturned.wait(lock, [] { return g_probeCalls == 0; });
}

namespace {

// Why a list named to check cannot be checked, with the errno of an
// unreadable one.
struct ListFault {
    CheckListFault why = CheckListFault::None;
    int error = 0;
};

// The list opened as `fd` is a regular file no larger than the limit, and its
// reads then block; or the fault.
std::optional<ListFault> FaultOfListFile(int fd) {
    if (fd < 0)
        return ListFault{CheckListFault::Unreadable, errno};
    struct stat info {};
    if (fstat(fd, &info) != 0)
        return ListFault{CheckListFault::Unreadable, errno};
    if (S_ISDIR(info.st_mode))
        return ListFault{CheckListFault::Folder};
    if (!S_ISREG(info.st_mode))
        return ListFault{CheckListFault::NotRegular};
    if (static_cast<std::uint64_t>(info.st_size) > kMaxCheckedListBytes)
        return ListFault{CheckListFault::TooLarge};
    if (const int flags = fcntl(fd, F_GETFL); flags >= 0)
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return std::nullopt;
}

// Reads on until `bytes` holds `want` of them or the file ends (`atEnd`);
// the errno of a read that failed, else 0.
int ReadOn(int fd, std::size_t want, std::string& bytes, bool& atEnd) {
    while (bytes.size() < want) {
        const std::size_t had = bytes.size();
        bytes.resize(want);
        const ssize_t got = read(fd, bytes.data() + had, want - had);
        if (got < 0 && errno == EINTR) {
            bytes.resize(had);
            continue;
        }
        if (got < 0)
            return errno;
        bytes.resize(had + static_cast<std::size_t>(got));
        if (got == 0) {
            atEnd = true;
            break;
        }
    }
    return 0;
}

// The head is read in growing steps, each parsed up to its last whole
// line, until an entry names one of our algorithms (`kind`): twice the bytes
// each time, so even a list read whole is parsed about twice over.
std::optional<ListFault> LookAtListHead(int fd, const ChecksumListFormat& format,
                                        std::optional<DigestKind>& kind) {
    std::string bytes;
    std::size_t want = std::size_t{64} << 10;
    bool anyEntry = false;
    for (;;) {
        bool atEnd = false;
        if (const int error = ReadOn(fd, want, bytes, atEnd); error != 0)
            return ListFault{CheckListFault::Unreadable, error};
        if (bytes.size() > kMaxCheckedListBytes)
            return ListFault{CheckListFault::TooLarge}; // grown since its status
        const std::size_t lineEnd = atEnd ? bytes.size() : bytes.rfind('\n') + 1;
        const std::vector<ChecksumEntry> entries =
            ParseChecksumList(std::string_view(bytes).substr(0, lineEnd), format);
        anyEntry = anyEntry || !entries.empty();
        for (const ChecksumEntry& entry : entries)
            if ((kind = FirstKindOf(entry)))
                return std::nullopt;
        if (atEnd)
            break;
        want = std::min<std::size_t>(want * 2, kMaxCheckedListBytes + 1);
    }
    if (!anyEntry)
        return ListFault{CheckListFault::NoChecksumLines};
    return std::nullopt;
}

} // namespace

ChecksumListLook LookAtChecksumList(const std::string& listPath, const std::string& currentFolder) {
    ChecksumListLook look;
    look.limit = kMaxCheckedListBytes;
    CheckedList& list = look.list;
    list.path = KernelPath(listPath, currentFolder);
    list.folder = ParentFolder(list.path);
    list.name = list.path.substr(list.path.rfind('/') + 1);
    // Not blocking: a FIFO without a writer would hold the open for good.
    const FdCloser file{open(list.path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    std::optional<ListFault> fault = FaultOfListFile(file.fd);
    if (!fault)
        fault = LookAtListHead(file.fd, FormatOfList(list.name), list.kind);
    if (fault) {
        look.fault = fault->why;
        look.error = fault->error;
    }
    return look;
}

bool WalkChecksumList(const CheckedList& list,
                      const std::function<void(std::vector<BatchItem>)>& take,
                      const std::atomic<bool>* stop, PassedLines* passed) {
    const auto stopped = [stop] { return stop && stop->load(); };
    Probe(list.path);
    std::vector<ChecksumEntry> entries;
    std::shared_ptr<ListSignatureCheck> signature;
    {
        SmallFile file;
        if (stopped() || ReadSmallFile(list.path, kMaxCheckedListBytes, file) != ReadOutcome::Read)
            return false;
        entries = ParseChecksumList(file.bytes, FormatOfList(list.name), passed);
        // Who signed the list, checked over exactly the bytes read.
        signature = ListSignatureCheck::ForList(list.path, file.bytes);
    }
    if (entries.empty())
        return false;
    // Each name is judged by where it leads from the folder, links and ".."
    // as the kernel takes them, and its file is opened the same way when its
    // turn comes: what a name leads to outside the folder is never read.
    const auto beneath = std::make_shared<const FolderHandle>(list.folder);
    // Groups as a folder walk hands them over: the first rows come at once.
    constexpr std::size_t kGroup = 64;
    std::vector<BatchItem> pending;
    for (ChecksumEntry& entry : entries) {
        if (stopped())
            return true;
        BatchItem item;
        item.path = KernelPath(entry.name, list.folder);
        Probe(item.path);
        item.beneath = beneath;
        item.expected =
            BatchItem::Expected{FirstKindOf(entry).value_or(DigestKind{}), std::move(entry.hex),
                                std::move(entry.candidates), std::move(entry.unsupported)};
        // O_PATH: looked at, not opened, whatever it is.
        const FdCloser found{beneath->OpenBeneath(entry.name, O_PATH)};
        struct stat info {};
        if (found.fd < 0) {
            // A missing file is found missing when its turn comes.
            if (errno == EXDEV)
                item.kind = BatchItem::Kind::Outside;
        } else if (fstat(found.fd, &info) == 0) {
            if (S_ISREG(info.st_mode))
                item.size = info.st_size;
            else
                item.kind = BatchItem::Kind::NotRegular;
        }
        item.signedBeside =
            item.kind == BatchItem::Kind::File && item.size >= 0 && SignedBeside(item.path);
        item.name = std::move(entry.name);
        item.listSignature = signature;
        pending.push_back(std::move(item));
        if (pending.size() >= kGroup)
            take(std::exchange(pending, {}));
    }
    if (!pending.empty())
        take(std::move(pending));
    return true;
}

std::optional<BatchSource> BatchFromChecksumList(const std::string& listPath,
                                                 const std::string& currentFolder, int& error) {
    const ChecksumListLook look = LookAtChecksumList(listPath, currentFolder);
    error = look.error;
    if (look.fault != CheckListFault::None)
        return std::nullopt;
    BatchSource source;
    source.folder = look.list.folder;
    source.listName = look.list.name;
    source.listKind = look.list.kind;
    if (!WalkChecksumList(look.list, [&source](std::vector<BatchItem> items) {
            std::move(items.begin(), items.end(), std::back_inserter(source.items));
        }))
        return std::nullopt;
    if (!source.items.empty())
        source.listSignature = source.items.front().listSignature;
    return source;
}

void SignCheckedList(BatchSource& source, const std::string& listPath, std::string_view bytes) {
    source.listSignature = ListSignatureCheck::ForList(listPath, bytes);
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
