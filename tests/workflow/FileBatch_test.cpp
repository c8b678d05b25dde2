#include "workflow/FileBatch.h"

#include "engines/mod_Hash.h"
#include "support/FileRun.h"
#include "support/TempDir.h"
#include "workflow/BatchRun.h"
#include "workflow/BatchSource.h"
#include "workflow/ChecksumList.h"
#include "workflow/ChecksumListWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

FileBatch::Algorithms Md5Sha256Crc() {
    return {&SelectDigest(HashRow::MD, 0), &SelectDigest(HashRow::SHA, 1),
            &SelectDigest(HashRow::CRC, 0)};
}

std::string Hex(const DigestAlgorithm& algorithm, const std::string& bytes) {
    return HashBytes(algorithm, bytes.data(), bytes.size());
}

std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Runs a batch to its end and gives its results by row.
std::map<std::size_t, BatchResult>
RunBatch(std::vector<BatchItem> items, unsigned workers = 0,
         std::uint64_t largeFileBytes = FileBatch::kLargeFileBytes,
         std::size_t* folderListsRead = nullptr,
         FileBatch::Algorithms algorithms = Md5Sha256Crc()) {
    std::mutex mutex;
    std::condition_variable woken;
    bool wake = false;
    FileBatch batch(
        std::move(items), std::move(algorithms),
        [&] {
            const std::lock_guard lock(mutex);
            wake = true;
            woken.notify_all();
        },
        workers, largeFileBytes);
    batch.Start();
    std::map<std::size_t, BatchResult> results;
    // Taken as the window takes them: each time's vector goes back in for its
    // room, and no row may come twice.
    std::vector<BatchResult> taken;
    const auto take = [&] {
        taken = batch.TakeFinished(std::move(taken));
        for (BatchResult& result : taken) {
            EXPECT_EQ(results.count(result.row), 0u) << "row " << result.row << " came twice";
            results[result.row] = std::move(result);
        }
    };
    for (;;) {
        {
            std::unique_lock lock(mutex);
            woken.wait(lock, [&] { return wake; });
            wake = false;
        }
        take();
        if (batch.Ended()) {
            take();
            if (folderListsRead)
                *folderListsRead = batch.FolderListsRead();
            return results;
        }
    }
}

std::vector<std::string> Names(const BatchSource& source) {
    std::vector<std::string> names;
    for (const BatchItem& item : source.items)
        names.push_back(item.name);
    return names;
}

bool RunTool(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

bool Installed(const std::string& tool) {
    return RunTool("command -v " + tool + " >/dev/null 2>&1");
}

} // namespace

TEST(CollectBatchFiles, WalksFoldersInNameOrderWithoutFollowingLinks) {
    TempDir dir;
    ASSERT_EQ(mkdir(dir.File("photos").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dir.File("photos/sub").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dir.File("docs").c_str(), 0755), 0);
    dir.Write("photos/b.jpg", "b");
    dir.Write("photos/a.jpg", "a");
    dir.Write("photos/sub/c.jpg", "cc");
    dir.Write("docs/readme", "r");
    dir.Write("outside.txt", "o");
    ASSERT_EQ(symlink(dir.File("outside.txt").c_str(), dir.File("photos/link").c_str()), 0);
    ASSERT_EQ(symlink(dir.File("photos").c_str(), dir.File("photos/sub/loop").c_str()), 0);
    ASSERT_EQ(mkfifo(dir.File("photos/pipe").c_str(), 0644), 0);

    // One folder: names relative to it.
    BatchSource one = CollectBatchFiles({dir.File("photos")}, "/");
    EXPECT_EQ(one.folder, dir.File("photos"));
    EXPECT_EQ(Names(one), (std::vector<std::string>{"a.jpg", "b.jpg", "pipe", "sub/c.jpg"}));
    EXPECT_EQ(one.items[2].kind, BatchItem::Kind::NotRegular);
    EXPECT_EQ(one.items[3].size, 2);
    EXPECT_EQ(one.items[3].path, dir.File("photos/sub/c.jpg"));
    // No folder holds a list: no row looks for one.
    for (const BatchItem& item : one.items)
        EXPECT_FALSE(item.listsBeside) << item.name;

    // A folder and a file elsewhere, named relative to the current folder:
    // the common folder holds both.
    BatchSource two = CollectBatchFiles({"docs", "./photos/../outside.txt"}, dir.Path());
    EXPECT_EQ(two.folder, dir.Path());
    EXPECT_EQ(Names(two), (std::vector<std::string>{"docs/readme", "outside.txt"}));

    // A name that is nothing is a row that says so.
    BatchSource missing = CollectBatchFiles({dir.File("none"), dir.File("outside.txt")}, "/");
    ASSERT_EQ(missing.items.size(), 2u);
    EXPECT_EQ(missing.items[0].kind, BatchItem::Kind::Unreadable);
    EXPECT_EQ(missing.items[0].error, ENOENT);
}

// A named path's ".." goes up from where the kernel stands at that step: from
// the folder a link leads to, not from the folder that holds the link. The
// file read is the one `cat` opens by that name, for a named file and for a
// list named with --check alike; names without ".." keep their links.
TEST(CollectBatchFiles, ADotDotAfterALinkLeadsWhereTheKernelGoes) {
    TempDir dir;
    for (const char* folder : {"far", "far/deep"})
        ASSERT_EQ(mkdir(dir.File(folder).c_str(), 0755), 0);
    ASSERT_EQ(symlink(dir.File("far/deep").c_str(), dir.File("lnk").c_str()), 0);
    dir.Write("x", "near");
    dir.Write("far/x", "far");
    dir.Write("far/deep/z", "z");
    dir.Write("y", "y");
    const DigestAlgorithm& sha256 = SelectDigest(HashRow::SHA, 1);

    BatchSource source = CollectBatchFiles({"lnk/../x", "y"}, dir.Path());
    EXPECT_EQ(source.folder, dir.Path());
    EXPECT_EQ(Names(source), (std::vector<std::string>{"far/x", "y"}));
    ASSERT_EQ(source.items.size(), 2u);
    EXPECT_EQ(source.items[0].path, dir.File("far/x"));
    std::map<std::size_t, BatchResult> results = RunBatch(source.items);
    EXPECT_EQ(results[0].hex[1], Hex(sha256, "far"));

    BatchSource linked = CollectBatchFiles({"lnk/z", "./y"}, dir.Path());
    EXPECT_EQ(Names(linked), (std::vector<std::string>{"lnk/z", "y"}));

    dir.Write("SHA256SUMS", Lower(Hex(sha256, "near")) + "  x\n");
    dir.Write("far/SHA256SUMS", Lower(Hex(sha256, "far")) + "  x\n");
    int error = -1;
    std::optional<BatchSource> checked =
        BatchFromChecksumList("lnk/../SHA256SUMS", dir.Path(), error);
    ASSERT_TRUE(checked);
    EXPECT_EQ(checked->folder, dir.File("far"));
    results = RunBatch(checked->items);
    EXPECT_EQ(results[0].verdict, BatchVerdict::Match);
    EXPECT_EQ(results[0].hex[1], Hex(sha256, "far"));
}

// The walk hands its rows over in groups as it goes, already in the byte
// order of their names, also where a folder's name starts another name
// ("a b/y" before "a/x", as "a b" < "a/"), and in the order a collected
// list has.
TEST(WalkBatchFiles, HandsTheRowsOverInGroupsInNameOrder) {
    TempDir dir;
    for (const char* folder : {"top", "top/a", "top/a b", "top/many"})
        ASSERT_EQ(mkdir(dir.File(folder).c_str(), 0755), 0);
    std::vector<std::string> names = {"a/x", "a b/y", "a-c", "a.txt", "a0", "Z"};
    for (int i = 0; i < 150; ++i)
        names.push_back("many/f" + std::to_string(i));
    for (const std::string& name : names)
        dir.Write("top/" + name, name);
    std::sort(names.begin(), names.end());

    std::vector<std::string> events;
    std::vector<std::string> walked;
    std::size_t groups = 0;
    WalkBatchFiles(
        {dir.File("top")}, "/", [&](const std::string& folder) { events.push_back(folder); },
        [&](std::vector<BatchItem> items) {
            ++groups;
            for (const BatchItem& item : items)
                walked.push_back(item.name);
        });
    EXPECT_EQ(events, std::vector<std::string>{dir.File("top")});
    EXPECT_EQ(walked, names);
    EXPECT_GT(groups, 1u);
    EXPECT_EQ(Names(CollectBatchFiles({dir.File("top")}, "/")), names);

    // Stopped, the walk hands over no more.
    std::atomic<bool> stop{false};
    std::size_t taken = 0;
    WalkBatchFiles(
        {dir.File("top")}, "/", [](const std::string&) {},
        [&](std::vector<BatchItem> items) {
            taken += items.size();
            stop = true;
        },
        &stop);
    EXPECT_LT(taken, names.size());
}

TEST(FileBatch, HashesEveryFileOnceAndChecksItAgainstTheListsBesideIt) {
    TempDir dir;
    ASSERT_EQ(mkdir(dir.File("release").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dir.File("plain").c_str(), 0755), 0);
    const std::string good = "good bytes";
    const std::string bad = "bad bytes";
    dir.Write("release/good.iso", good);
    dir.Write("release/bad.iso", bad);
    dir.Write("release/unlisted", "x");
    dir.Write("release/SHA256SUMS",
              Lower(Hex(SelectDigest(HashRow::SHA, 1), good)) + "  good.iso\n" +
                  Lower(Hex(SelectDigest(HashRow::SHA, 1), "other")) + "  bad.iso\n");
    dir.Write("plain/empty", "");
    std::string big(5 * FileBatch::kBufferBytes / 2, '\0');
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7 + i / 4096);
    dir.Write("plain/big", big);
    ASSERT_EQ(mkfifo(dir.File("plain/fifo").c_str(), 0644), 0);

    BatchSource source = CollectBatchFiles({dir.File("release"), dir.File("plain")}, "/");
    std::map<std::string, std::size_t> rowOf;
    for (std::size_t i = 0; i < source.items.size(); ++i)
        rowOf[source.items[i].name] = i;
    // One worker or three, each reading whole files; and with a worker for
    // every row, each file's digests on threads of their own.
    const std::pair<unsigned, std::uint64_t> runs[] = {
        {1, FileBatch::kLargeFileBytes}, {3, FileBatch::kLargeFileBytes}, {8, 1}};
    for (const auto& [workers, large] : runs) {
        SCOPED_TRACE(workers);
        std::map<std::size_t, BatchResult> results = RunBatch(source.items, workers, large);
        ASSERT_EQ(results.size(), source.items.size());

        const BatchResult& big = results[rowOf["plain/big"]];
        EXPECT_EQ(big.size, static_cast<std::int64_t>(5 * FileBatch::kBufferBytes / 2));
        std::string bigBytes(big.size, '\0');
        for (std::size_t i = 0; i < bigBytes.size(); ++i)
            bigBytes[i] = static_cast<char>(i * 7 + i / 4096);
        for (std::size_t row = 0; row < kHashRowCount; ++row)
            EXPECT_EQ(big.hex[row], Hex(*Md5Sha256Crc()[row], bigBytes)) << row;
        EXPECT_EQ(big.verdict, BatchVerdict::None);

        const BatchResult& empty = results[rowOf["plain/empty"]];
        EXPECT_EQ(empty.size, 0);
        EXPECT_EQ(empty.hex[0], SelectDigest(HashRow::MD, 0).emptyDigest);
        EXPECT_EQ(empty.hex[2], "00000000");

        EXPECT_EQ(results[rowOf["plain/fifo"]].verdict, BatchVerdict::NotRegular);
        EXPECT_EQ(results[rowOf["release/good.iso"]].verdict, BatchVerdict::Match);
        EXPECT_EQ(results[rowOf["release/good.iso"]].listName, "SHA256SUMS");
        EXPECT_EQ(results[rowOf["release/bad.iso"]].verdict, BatchVerdict::Mismatch);
        EXPECT_EQ(results[rowOf["release/unlisted"]].verdict, BatchVerdict::None);
    }
}

// A folder's lists name the files below it as `sha256sum -c` run there reads
// them ("sub/f.bin", "./sub/deeper/g.bin"); the nearest folder whose lists
// name a file decides; lists above the folder opened, names with "../" and
// absolute names are never followed.
TEST(FileBatch, ListsAtTheTopOfAFolderCheckTheFilesBelowIt) {
    TempDir dir;
    for (const char* folder :
         {"above", "above/top", "above/top/sub", "above/top/sub/deeper", "above/top/bare"})
        ASSERT_EQ(mkdir(dir.File(folder).c_str(), 0755), 0);
    const DigestAlgorithm& sha256 = SelectDigest(HashRow::SHA, 1);
    const DigestAlgorithm& md5 = SelectDigest(HashRow::MD, 0);
    const auto line = [](const DigestAlgorithm& algorithm, const std::string& bytes,
                         const std::string& name) {
        return Lower(Hex(algorithm, bytes)) + "  " + name + "\n";
    };
    const std::string odd = "o\nd\xFF d";
    for (const std::string& name : std::vector<std::string>{
             "sub/f.bin", "sub/deeper/g.bin", "sub/bad.bin", "sub/near.bin", "sub/" + odd, "h.bin",
             "sub/plain.bin", "sub/abs.bin", "bare/b.bin"})
        dir.Write("above/top/" + name, name);
    const std::string top = dir.File("above/top");
    // The opened folder's list, for files one and two folders down.
    dir.Write("above/top/SHA256SUMS", line(sha256, "sub/f.bin", "sub/f.bin") +
                                          line(sha256, "sub/deeper/g.bin", "./sub/deeper/g.bin") +
                                          line(sha256, "as published", "sub/bad.bin") +
                                          line(sha256, "not near.bin", "sub/near.bin") + "\\" +
                                          line(sha256, "sub/" + odd, "sub/o\\nd\xFF d") +
                                          line(sha256, "other", top + "/sub/abs.bin") +
                                          line(sha256, "other", "bare/../sub/plain.bin"));
    // A nearer list decides for the file it names, whatever the top says; its
    // "../" name is not followed.
    dir.Write("above/top/sub/MD5SUMS",
              line(md5, "sub/near.bin", "near.bin") + line(md5, "other", "../h.bin"));
    // Above the folder opened: never read.
    dir.Write("above/SHA256SUMS", line(sha256, "other", "top/sub/plain.bin") +
                                      line(sha256, "other", "top/h.bin") +
                                      line(sha256, "other", "top/bare/b.bin"));

    struct Expected {
        BatchVerdict verdict;
        std::string listName;
    };
    const std::map<std::string, Expected> fromTop{
        {"sub/f.bin", {BatchVerdict::Match, "../SHA256SUMS"}},
        {"sub/deeper/g.bin", {BatchVerdict::Match, "../../SHA256SUMS"}},
        {"sub/bad.bin", {BatchVerdict::Mismatch, "../SHA256SUMS"}},
        {"sub/near.bin", {BatchVerdict::Match, "MD5SUMS"}},
        {"sub/" + odd, {BatchVerdict::Match, "../SHA256SUMS"}},
        {"sub/plain.bin", {BatchVerdict::None, ""}},
        {"sub/abs.bin", {BatchVerdict::None, ""}},
        {"h.bin", {BatchVerdict::None, ""}},
        {"bare/b.bin", {BatchVerdict::None, ""}}};
    const struct {
        const char* what;
        std::vector<std::string> paths;
        std::map<std::string, Expected> expected;
    } cases[] = {
        {"the top folder", {top}, fromTop},
        // Files and a folder named on their own: the common folder's lists
        // still reach them.
        {"files named",
         {top + "/sub/f.bin", top + "/sub/deeper", top + "/sub/near.bin", top + "/h.bin"},
         {{"sub/f.bin", fromTop.at("sub/f.bin")},
          {"sub/deeper/g.bin", fromTop.at("sub/deeper/g.bin")},
          {"sub/near.bin", fromTop.at("sub/near.bin")},
          {"h.bin", fromTop.at("h.bin")}}},
        // The folder opened is below the top list: it is not read.
        {"a folder below",
         {top + "/sub"},
         {{"f.bin", {BatchVerdict::None, ""}},
          {"deeper/g.bin", {BatchVerdict::None, ""}},
          {"near.bin", {BatchVerdict::Match, "MD5SUMS"}},
          {"plain.bin", {BatchVerdict::None, ""}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const BatchSource source = CollectBatchFiles(c.paths, "/");
        std::map<std::string, std::size_t> rowOf;
        for (std::size_t i = 0; i < source.items.size(); ++i)
            rowOf[source.items[i].name] = i;
        for (const unsigned workers : {1u, 4u}) {
            SCOPED_TRACE(workers);
            std::map<std::size_t, BatchResult> results = RunBatch(source.items, workers);
            for (const auto& [name, expected] : c.expected) {
                SCOPED_TRACE(name);
                ASSERT_EQ(rowOf.count(name), 1u);
                const BatchResult& result = results[rowOf[name]];
                EXPECT_EQ(result.verdict, expected.verdict);
                EXPECT_EQ(result.listName, expected.listName);
                // Each file holds its name below the top.
                EXPECT_EQ(result.hex[1],
                          Hex(sha256, source.items[rowOf[name]].path.substr(top.size() + 1)));
            }
        }
    }
}

// However many files a folder's lists serve, and however many folders with
// lists come between, the lists are read once: 10,000 files below one top
// list, and more folders with lists of their own than the batch keeps at once.
TEST(FileBatch, ATopListIsReadOnceForAllTheFilesBelowIt) {
    TempDir dir;
    ASSERT_EQ(mkdir(dir.File("all").c_str(), 0755), 0);
    const DigestAlgorithm& sha256 = SelectDigest(HashRow::SHA, 1);
    std::string list;
    for (int i = 0; i < 10000; ++i) {
        const std::string name = "all/f" + std::to_string(10000 + i);
        dir.Write(name, name);
        list += Lower(Hex(sha256, name)) + "  " + name + "\n";
    }
    constexpr int kNear = 24;
    for (int i = 0; i < kNear; ++i) {
        const std::string folder = "near" + std::to_string(10 + i);
        ASSERT_EQ(mkdir(dir.File(folder).c_str(), 0755), 0);
        dir.Write(folder + "/x", folder);
        dir.Write(folder + "/MD5SUMS", Lower(Hex(SelectDigest(HashRow::MD, 0), folder)) + "  x\n");
        // The top list is the one that names the last file of each: the
        // nearer list gives way where it does not name it.
        dir.Write(folder + "/y", "y");
        list += Lower(Hex(sha256, "y")) + "  " + folder + "/y\n";
    }
    dir.Write("SHA256SUMS", list);

    const BatchSource source = CollectBatchFiles({dir.Path()}, "/");
    ASSERT_EQ(source.items.size(), 10001u + 3 * kNear);
    for (const unsigned workers : {1u, 8u}) {
        SCOPED_TRACE(workers);
        std::size_t read = 0;
        const std::map<std::size_t, BatchResult> results =
            RunBatch(source.items, workers, FileBatch::kLargeFileBytes, &read);
        EXPECT_EQ(read, 1u + kNear);
        std::size_t matched = 0;
        for (const auto& [row, result] : results)
            matched += result.verdict == BatchVerdict::Match ? 1 : 0;
        // Every file but the lists.
        EXPECT_EQ(matched, 10000u + 2 * kNear);
    }
}

// A row's file seen as a regular file by the walk is opened without a second
// look; one that became a FIFO, a folder or nothing by its turn is still
// refused without blocking, and its row says so.
TEST(FileBatch, AFileReplacedAfterTheWalkIsRefusedWithoutBlocking) {
    TempDir dir;
    for (const char* name : {"fifo", "folder", "gone", "kept"})
        dir.Write(name, "x");
    BatchSource source = CollectBatchFiles({dir.Path()}, "/");
    ASSERT_EQ(Names(source), (std::vector<std::string>{"fifo", "folder", "gone", "kept"}));
    for (const char* name : {"fifo", "folder", "gone"})
        ASSERT_EQ(unlink(dir.File(name).c_str()), 0);
    // No writer ever opens the FIFO: a blocking open would hang here.
    ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0644), 0);
    ASSERT_EQ(mkdir(dir.File("folder").c_str(), 0755), 0);

    std::map<std::size_t, BatchResult> results = RunBatch(source.items, 1);
    ASSERT_EQ(results.size(), 4u);
    EXPECT_EQ(results[0].verdict, BatchVerdict::NotRegular);
    EXPECT_EQ(results[1].verdict, BatchVerdict::NotRegular);
    EXPECT_EQ(results[2].verdict, BatchVerdict::Unreadable);
    EXPECT_EQ(results[2].error, ENOENT);
    EXPECT_EQ(results[3].verdict, BatchVerdict::None);
    EXPECT_EQ(results[3].hex[2], Hex(SelectDigest(HashRow::CRC, 0), "x"));
}

// Files that fit the read buffer whole wait there until several can have
// their MD5 computed together: the values and an MD5SUMS verdict are still
// every file's own, also where the files waiting fill the buffer to its
// last byte or a file takes all of it.
TEST(FileBatch, FilesWaitingForTheirMd5TogetherGetTheirOwnValuesAndVerdicts) {
    TempDir dir;
    std::vector<std::pair<std::string, std::string>> files;
    const std::size_t quarter = FileBatch::kBufferBytes / 4;
    const std::size_t sizes[] = {quarter, quarter, quarter, quarter, FileBatch::kBufferBytes,
                                 1,       63,      64,      4096,    quarter + 1,
                                 0,       300000,  55,      4096,    FileBatch::kBufferBytes + 1};
    std::string md5sums;
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        std::string bytes(sizes[i], '\0');
        for (std::size_t b = 0; b < bytes.size(); ++b)
            bytes[b] = static_cast<char>(b * 31 + i * 7 + b / 997);
        const std::string name = "f" + std::to_string(100 + i);
        dir.Write(name, bytes);
        // The fourth file is listed with another file's MD5.
        const std::string& listed = i == 3 ? std::string("other") : bytes;
        md5sums += Lower(Hex(SelectDigest(HashRow::MD, 0), listed)) + "  " + name + "\n";
        files.emplace_back(name, std::move(bytes));
    }
    dir.Write("MD5SUMS", md5sums);
    BatchSource source = CollectBatchFiles({dir.Path()}, "/");
    std::map<std::string, std::size_t> rowOf;
    for (std::size_t i = 0; i < source.items.size(); ++i)
        rowOf[source.items[i].name] = i;
    for (const unsigned workers : {1u, 2u}) {
        SCOPED_TRACE(workers);
        std::map<std::size_t, BatchResult> results = RunBatch(source.items, workers);
        ASSERT_EQ(results.size(), source.items.size());
        for (std::size_t i = 0; i < files.size(); ++i) {
            const auto& [name, bytes] = files[i];
            SCOPED_TRACE(name);
            const BatchResult& result = results[rowOf[name]];
            EXPECT_EQ(result.size, static_cast<std::int64_t>(bytes.size()));
            for (std::size_t row = 0; row < kHashRowCount; ++row)
                EXPECT_EQ(result.hex[row], Hex(*Md5Sha256Crc()[row], bytes)) << row;
            EXPECT_EQ(result.verdict, i == 3 ? BatchVerdict::Mismatch : BatchVerdict::Match);
        }
    }
}

TEST(FileBatch, StoppedKeepsTheRowsFinishedAndEnds) {
    TempDir dir;
    std::vector<BatchItem> items;
    for (int i = 0; i < 50; ++i) {
        BatchItem item;
        item.path = dir.Write("f" + std::to_string(i), std::string(1000, 'a'));
        item.name = "f" + std::to_string(i);
        item.size = 1000;
        items.push_back(item);
    }
    std::mutex mutex;
    std::condition_variable woken;
    std::size_t notified = 0;
    FileBatch batch(
        items, Md5Sha256Crc(),
        [&] {
            const std::lock_guard lock(mutex);
            ++notified;
            woken.notify_all();
        },
        2);
    batch.Start();
    {
        std::unique_lock lock(mutex);
        woken.wait(lock, [&] { return notified > 0; });
    }
    batch.Stop();
    {
        std::unique_lock lock(mutex);
        woken.wait(lock, [&] { return batch.Ended(); });
    }
    const std::vector<BatchResult> finished = batch.TakeFinished();
    EXPECT_GE(finished.size(), 1u);
    EXPECT_EQ(finished.size(), batch.RowsDone());
    for (const BatchResult& result : finished)
        EXPECT_EQ(result.hex[1], Hex(SelectDigest(HashRow::SHA, 1), std::string(1000, 'a')));
}

// Rows given while the workers run (a walk under way) are each taken as
// they come, and the batch ends only once no more can come; a stop ends it
// while its workers wait for rows.
TEST(FileBatch, RowsGivenWhileItRunsAreAllRead) {
    TempDir dir;
    const auto rows = [&](int first, int count) {
        std::vector<BatchItem> items;
        for (int i = first; i < first + count; ++i) {
            BatchItem item;
            item.name = "f" + std::to_string(i);
            item.path = dir.Write(item.name, item.name);
            item.size = static_cast<std::int64_t>(item.name.size());
            items.push_back(item);
        }
        return items;
    };
    std::mutex mutex;
    std::condition_variable woken;
    const auto wake = [&] {
        const std::lock_guard lock(mutex);
        woken.notify_all();
    };
    // Told of rows only now and then, the test also looks on its own clock.
    const auto waitFor = [&](const std::function<bool()>& done) {
        std::unique_lock lock(mutex);
        for (int i = 0; i < 6000 && !done(); ++i)
            woken.wait_for(lock, std::chrono::milliseconds(10));
        return done();
    };

    FileBatch batch(FileBatch::RowsToCome{}, Md5Sha256Crc(), wake, 2);
    batch.Start();
    batch.Add(rows(0, 3));
    ASSERT_TRUE(waitFor([&] { return batch.RowsDone() == 3; }));
    EXPECT_FALSE(batch.Ended()); // more may come
    batch.Add(rows(3, 2));
    batch.EndOfRows();
    ASSERT_TRUE(waitFor([&] { return batch.Ended(); }));
    std::vector<BatchResult> finished = batch.TakeFinished();
    ASSERT_EQ(finished.size(), 5u);
    EXPECT_EQ(batch.BytesTotal(), 10u);
    for (const BatchResult& result : finished) {
        const std::string name = "f" + std::to_string(result.row);
        EXPECT_EQ(result.hex[1], Hex(SelectDigest(HashRow::SHA, 1), name)) << name;
    }

    FileBatch waiting(FileBatch::RowsToCome{}, Md5Sha256Crc(), wake, 2);
    waiting.Start();
    waiting.Stop();
    EXPECT_TRUE(waitFor([&] { return waiting.Ended(); }));
}

TEST(BatchFromChecksumList, RowsAreTheListsEntriesInsideItsFolderTree) {
    TempDir dir;
    ASSERT_EQ(mkdir(dir.File("pub").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dir.File("pub/sub").c_str(), 0755), 0);
    const DigestAlgorithm& sha256 = SelectDigest(HashRow::SHA, 1);
    dir.Write("pub/a", "a");
    dir.Write("pub/sub/b", "b");
    dir.Write("pub/corrupt", "not what was published");
    dir.Write("secret", "s");
    const std::string list = Lower(Hex(sha256, "a")) + "  a\n" + Lower(Hex(sha256, "b")) +
                             " *./sub/b\n" + Lower(Hex(sha256, "c")) + "  corrupt\n" +
                             Lower(Hex(sha256, "m")) + "  missing\n" + Lower(Hex(sha256, "s")) +
                             "  ../secret\n" + Lower(Hex(sha256, "s")) + "  " + dir.File("secret") +
                             "\n" + Lower(Hex(sha256, "a")) + "  " + dir.File("pub/a") + "\n";
    dir.Write("pub/SHA256SUMS", list);

    int error = -1;
    std::optional<BatchSource> source = BatchFromChecksumList("SHA256SUMS", dir.File("pub"), error);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->listName, "SHA256SUMS");
    EXPECT_EQ(source->listKind, (DigestKind{HashRow::SHA, 1}));
    EXPECT_EQ(Names(*source),
              (std::vector<std::string>{"a", "./sub/b", "corrupt", "missing", "../secret",
                                        dir.File("secret"), dir.File("pub/a")}));
    const std::map<std::size_t, BatchResult> results = RunBatch(source->items);
    const std::vector<BatchVerdict> expected{
        BatchVerdict::Match,   BatchVerdict::Match,   BatchVerdict::Mismatch, BatchVerdict::Missing,
        BatchVerdict::Outside, BatchVerdict::Outside, BatchVerdict::Match};
    ASSERT_EQ(results.size(), expected.size());
    for (std::size_t row = 0; row < expected.size(); ++row) {
        SCOPED_TRACE(source->items[row].name);
        EXPECT_EQ(results.at(row).verdict, expected[row]);
    }
    // Outside rows are never read.
    EXPECT_TRUE(results.at(4).hex.empty());

    dir.Write("pub/notes.txt", "no checksum here\n");
    EXPECT_FALSE(BatchFromChecksumList(dir.File("pub/notes.txt"), "/", error));
    EXPECT_EQ(error, 0);
    EXPECT_FALSE(BatchFromChecksumList(dir.File("pub/none"), "/", error));
    EXPECT_EQ(error, ENOENT);
}

// A checked list's name is judged by where it leads, not by its text: a link
// in the list's folder to a file or folder outside it, or a ".." after a
// link to a folder outside, is shown and not read, while links that stay
// inside are read. The judgement holds when the file is opened, so a link
// put in a name's place after the list was read does not get out either.
TEST(BatchFromChecksumList, NamesThatLeadOutOfTheListsFolderThroughLinksAreNotRead) {
    TempDir dir;
    for (const char* folder : {"pub", "pub/inner", "pub/inner/deep", "etc", "etc/deep"})
        ASSERT_EQ(mkdir(dir.File(folder).c_str(), 0755), 0);
    dir.Write("hostname", "secret host");
    dir.Write("etc/passwd", "root:x:0:0");
    dir.Write("etc/b", "outer b");
    dir.Write("pub/a", "a");
    dir.Write("pub/b", "near b");
    dir.Write("pub/inner/b", "inner b");
    dir.Write("pub/swapped", "s");
    const auto link = [&](const std::string& target, const std::string& name) {
        ASSERT_EQ(symlink(target.c_str(), dir.File(name).c_str()), 0) << name;
    };
    link(dir.File("hostname"), "pub/linkout");
    link("../hostname", "pub/relout");
    link(dir.File("etc"), "pub/linkdir");
    link(dir.File("etc/deep"), "pub/outdir");
    link("inner/deep", "pub/indir");
    link("a", "pub/alias");
    link(dir.File("pub/a"), "pub/absalias");

    const DigestAlgorithm& sha256 = SelectDigest(HashRow::SHA, 1);
    struct Case {
        const char* name;
        const char* content; // what the list gives the value of
        BatchVerdict verdict;
    };
    const Case cases[] = {
        {"linkout", "secret host", BatchVerdict::Outside},
        {"relout", "secret host", BatchVerdict::Outside},
        {"linkdir/passwd", "root:x:0:0", BatchVerdict::Outside},
        {"outdir/../b", "outer b", BatchVerdict::Outside},
        {"indir/../b", "inner b", BatchVerdict::Match},
        {"alias", "a", BatchVerdict::Match},
        {"absalias", "a", BatchVerdict::Match},
        {"swapped", "secret host", BatchVerdict::Outside},
    };
    std::string list;
    for (const Case& c : cases)
        list += Lower(Hex(sha256, c.content)) + "  " + c.name + "\n";
    dir.Write("pub/SHA256SUMS", list);

    int error = -1;
    std::optional<BatchSource> source =
        BatchFromChecksumList(dir.File("pub/SHA256SUMS"), "/", error);
    ASSERT_TRUE(source);
    ASSERT_EQ(source->items.size(), std::size(cases));
    // After the list was read, before the file is opened.
    ASSERT_EQ(unlink(dir.File("pub/swapped").c_str()), 0);
    link(dir.File("hostname"), "pub/swapped");

    // Read whole by a worker, and with each digest on a thread of its own
    // (every file taken for a large one, a worker for every row).
    const std::pair<unsigned, std::uint64_t> runs[] = {{0, FileBatch::kLargeFileBytes}, {32, 1}};
    for (const auto& [workers, large] : runs) {
        SCOPED_TRACE(large);
        const std::map<std::size_t, BatchResult> results = RunBatch(source->items, workers, large);
        ASSERT_EQ(results.size(), std::size(cases));
        for (std::size_t row = 0; row < std::size(cases); ++row) {
            SCOPED_TRACE(cases[row].name);
            EXPECT_EQ(source->items[row].name, cases[row].name);
            EXPECT_EQ(results.at(row).verdict, cases[row].verdict);
            if (cases[row].verdict == BatchVerdict::Outside) {
                EXPECT_TRUE(results.at(row).hex.empty());
            }
        }
    }
}

// A list that does not name its algorithm (checksums.txt of 64 or 128 hex
// digits) is checked with every algorithm of the length, in the one read: a
// good file matches whichever it is, a corrupted one matches none.
TEST(BatchFromChecksumList, AnUnnamedAlgorithmIsCheckedWithEveryOneOfItsLength) {
    TempDir dir;
    const DigestAlgorithm& sha3 = *FindDigestTagged("SHA3-256");
    const DigestAlgorithm& blake2b = *FindDigestTagged("BLAKE2b-512");
    dir.Write("sha3.iso", "three");
    dir.Write("b2.iso", "bee two");
    dir.Write("bad.iso", "changed after it was published");
    dir.Write("checksums.txt", Lower(Hex(sha3, "three")) + "  sha3.iso\n" +
                                   Lower(Hex(blake2b, "bee two")) + "  b2.iso\n" +
                                   Lower(Hex(sha3, "as published")) + "  bad.iso\n");
    int error = -1;
    std::optional<BatchSource> source =
        BatchFromChecksumList(dir.File("checksums.txt"), "/", error);
    ASSERT_TRUE(source);
    const std::map<std::size_t, BatchResult> results = RunBatch(source->items);
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results.at(0).verdict, BatchVerdict::Match);
    EXPECT_EQ(results.at(1).verdict, BatchVerdict::Match);
    EXPECT_EQ(results.at(2).verdict, BatchVerdict::Mismatch);
    // The row says which algorithm the value turned out to be of.
    EXPECT_EQ(results.at(0).matchedKind, (DigestKind{sha3.row, sha3.index}));
    EXPECT_EQ(results.at(1).matchedKind, (DigestKind{blake2b.row, blake2b.index}));
    EXPECT_FALSE(results.at(2).matchedKind);
}

// A list of an algorithm the table lacks gives no verdict but says why, in a
// checked list and beside files alike; a missing file is still missing, and a
// list of ours beside it still decides.
TEST(FileBatch, ListsOfAnAlgorithmWeLackGiveNoVerdict) {
    TempDir dir;
    const DigestAlgorithm& sha256 = SelectDigest(HashRow::SHA, 1);
    ASSERT_EQ(mkdir(dir.File("md6").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dir.File("both").c_str(), 0755), 0);
    // MD6-256 lines: 64 hex digits, as a SHA-256 has; one is even right for it.
    dir.Write("md6/good1", "one");
    dir.Write("md6/good2", "two");
    dir.Write("md6/corrupt", "three, changed");
    dir.Write("md6/MD6SUMS", Lower(Hex(sha256, "one")) + "  good1\n" + std::string(64, 'a') +
                                 "  good2\n" + std::string(64, 'b') + "  corrupt\n" +
                                 std::string(64, 'c') + "  missing\n");
    dir.Write("both/f", "f");
    dir.Write("both/MD6SUMS", std::string(64, 'a') + "  f\n");
    dir.Write("both/SHA256SUMS", Lower(Hex(sha256, "f")) + "  f\n");

    int error = -1;
    std::optional<BatchSource> checked = BatchFromChecksumList(dir.File("md6/MD6SUMS"), "/", error);
    ASSERT_TRUE(checked);
    EXPECT_FALSE(checked->listKind);
    std::map<std::size_t, BatchResult> results = RunBatch(checked->items);
    const BatchVerdict expected[] = {BatchVerdict::Unsupported, BatchVerdict::Unsupported,
                                     BatchVerdict::Unsupported, BatchVerdict::Missing};
    ASSERT_EQ(results.size(), std::size(expected));
    for (std::size_t row = 0; row < results.size(); ++row) {
        SCOPED_TRACE(checked->items[row].name);
        EXPECT_EQ(results[row].verdict, expected[row]);
        if (expected[row] == BatchVerdict::Unsupported) {
            EXPECT_EQ(results[row].unsupported, "MD6");
            // The file is read all the same: its values are shown.
            EXPECT_EQ(results[row].hex[1].size(), 64u);
        }
    }

    BatchSource beside = CollectBatchFiles({dir.File("md6"), dir.File("both")}, "/");
    std::map<std::string, BatchResult> byName;
    for (auto& [row, result] : RunBatch(beside.items))
        byName[beside.items[row].name] = std::move(result);
    EXPECT_EQ(byName["md6/good1"].verdict, BatchVerdict::Unsupported);
    EXPECT_EQ(byName["md6/good1"].unsupported, "MD6");
    EXPECT_EQ(byName["md6/good1"].listName, "MD6SUMS");
    EXPECT_EQ(byName["md6/corrupt"].verdict, BatchVerdict::Unsupported);
    EXPECT_EQ(byName["both/f"].verdict, BatchVerdict::Match);
    EXPECT_EQ(byName["both/f"].listName, "SHA256SUMS");
}

// Lists that give one file two values of one algorithm are never a plain
// match, whichever value fits and in whichever order or list they stand.
TEST(FileBatch, ListsThatDisagreeAreNeverAPlainMatch) {
    TempDir dir;
    const DigestAlgorithm& sha256 = SelectDigest(HashRow::SHA, 1);
    const std::string right = Lower(Hex(sha256, "x")), zeros(64, '0'), ones(64, '1');
    const struct {
        const char* folder;
        std::vector<std::pair<std::string, std::string>> lists;
        BatchVerdict verdict;
    } cases[] = {
        {"right first",
         {{"SHA256SUMS", right + "  x\n" + zeros + "  x\n"}},
         BatchVerdict::Disputed},
        {"right last", {{"SHA256SUMS", zeros + "  x\n" + right + "  x\n"}}, BatchVerdict::Disputed},
        {"right in the later list",
         {{"SHA256SUMS", zeros + "  x\n"}, {"SHA256SUMS.txt", right + "  x\n"}},
         BatchVerdict::Disputed},
        {"both wrong", {{"SHA256SUMS", zeros + "  x\n" + ones + "  x\n"}}, BatchVerdict::Mismatch},
        {"the same value twice",
         {{"SHA256SUMS", right + "  x\n" + right + "  ./x\n"}},
         BatchVerdict::Match},
    };
    std::vector<std::string> folders;
    for (const auto& c : cases) {
        ASSERT_EQ(mkdir(dir.File(c.folder).c_str(), 0755), 0);
        dir.Write(std::string(c.folder) + "/x", "x");
        for (const auto& [name, bytes] : c.lists)
            dir.Write(std::string(c.folder) + "/" + name, bytes);
        folders.push_back(dir.File(c.folder));
    }
    BatchSource source = CollectBatchFiles(folders, "/");
    std::map<std::string, BatchVerdict> verdicts;
    for (auto& [row, result] : RunBatch(source.items))
        verdicts[source.items[row].name] = result.verdict;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(verdicts[std::string(c.folder) + "/x"], c.verdict);
    }
}

TEST(ChecksumListText, TheToolsAndOurReaderAcceptWhatIsWritten) {
    TempDir dir;
    ASSERT_EQ(mkdir(dir.File("out").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dir.File("out/sub").c_str(), 0755), 0);
    // Names as coreutils must escape them, and bytes that are no UTF-8.
    const std::vector<std::string> names{"plain.iso", "with space", "back\\slash", "new\nline",
                                         "sub/\xff\xfe.bin"};
    const std::vector<std::pair<std::string, const DigestAlgorithm*>> tools = [] {
        std::vector<std::pair<std::string, const DigestAlgorithm*>> found{
            {"md5sum", &SelectDigest(HashRow::MD, 0)},
            {"sha256sum", &SelectDigest(HashRow::SHA, 1)}};
        for (const DigestAlgorithm& algorithm : DigestTable()) {
            std::string name(algorithm.name);
            std::transform(name.begin(), name.end(), name.begin(), ::toupper);
            if (name.starts_with("BLAKE2B") && algorithm.digestSize == 64)
                found.emplace_back("b2sum", &algorithm);
        }
        return found;
    }();
    for (const auto& [tool, algorithm] : tools) {
        for (ChecksumListStyle style : {ChecksumListStyle::Gnu, ChecksumListStyle::Bsd}) {
            SCOPED_TRACE(tool + (style == ChecksumListStyle::Gnu ? " GNU" : " BSD"));
            // b2sum's tag is its own ("BLAKE2b"); its GNU lines are shared.
            if (tool == "b2sum" && style == ChecksumListStyle::Bsd)
                continue;
            std::vector<ChecksumListLine> lines;
            for (const std::string& name : names) {
                const std::string bytes = "content of " + name;
                dir.Write("out/" + name, bytes);
                lines.push_back({dir.File("out/" + name), Hex(*algorithm, bytes)});
            }
            const std::string text =
                ChecksumListText(lines, algorithm->name, style, dir.File("out"));
            int error = -1;
            ASSERT_TRUE(SaveChecksumList(dir.File("out/LIST"), text, error));
            EXPECT_EQ(error, 0);

            if (Installed(tool)) {
                EXPECT_TRUE(RunTool("cd '" + dir.File("out") + "' && " + tool +
                                    " --quiet --strict -c LIST"));
            }

            std::vector<ChecksumEntry> entries = ParseChecksumList(text, ChecksumListFormat{});
            ASSERT_EQ(entries.size(), names.size());
            for (std::size_t i = 0; i < names.size(); ++i) {
                EXPECT_EQ(entries[i].name, names[i]);
                EXPECT_EQ(entries[i].hex, lines[i].hex);
                // A GNU line does not name its algorithm: it is one of its length.
                const std::vector<DigestKind>& candidates = entries[i].candidates;
                EXPECT_NE(std::find(candidates.begin(), candidates.end(),
                                    DigestKind{algorithm->row, algorithm->index}),
                          candidates.end());
            }
        }
    }
    // A file outside the list's folder is named by its whole path.
    const std::string text =
        ChecksumListText({{"/elsewhere/x", "AB"}}, "MD5", ChecksumListStyle::Bsd, dir.File("out"));
    EXPECT_EQ(text, "MD5 (/elsewhere/x) = ab\n");
    // Nowhere to write: false, and nothing left behind.
    int error = 0;
    EXPECT_FALSE(SaveChecksumList(dir.File("no/such/folder/LIST"), text, error));
    EXPECT_NE(error, 0);
}

TEST(DisplayName, ShowsEveryByteReadably) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"plain/name.txt", "plain/name.txt"},
        {"中文名.iso", "中文名.iso"},
        {"a\nb\rc\\d", "a\\nb\\rc\\\\d"},
        {"tab\there\x7f", "tab\\x09here\\x7F"},
        {"bad\xff\xc3(", "bad\\xFF\\xC3("},
        {"\xed\xa0\x80surrogate", "\\xED\\xA0\\x80surrogate"},
        {"\xc0\xafoverlong", "\\xC0\\xAFoverlong"},
    };
    for (const auto& [bytes, shown] : cases) {
        SCOPED_TRACE(shown);
        EXPECT_EQ(DisplayName(bytes), shown);
    }
}

// A file written to while its digests run on threads of their own reads
// "changed" and gives no value, as in the main window; the rows beside it
// are not touched.
TEST(FileBatch, AFileChangedWhileItsPassesReadItIsChanged) {
    TempDir dir;
    std::vector<BatchItem> items;
    for (const char* name : {"changing", "steady"}) {
        BatchItem item;
        item.path = dir.WritePattern(name, 3u << 20);
        item.name = name;
        item.size = 3 << 20;
        items.push_back(item);
    }
    const ChangeDuringRead change(items[0].path, 1u << 20,
                                  [&] { dir.Write("changing", "written meanwhile"); });
    std::map<std::size_t, BatchResult> results = RunBatch(items, 2, 1);
    EXPECT_EQ(results[0].verdict, BatchVerdict::Changed);
    EXPECT_EQ(results[0].size, -1);
    EXPECT_EQ(results[1].verdict, BatchVerdict::None);
    EXPECT_EQ(results[1].hex[1], Hex(SelectDigest(HashRow::SHA, 1), PatternContent(3u << 20)));
}

// The columns a file list computes: the user's choice or the main window's
// three; a checked list its own algorithm alone, with the choice beside it.
TEST(ListAlgorithms, OnlyTheWorkAskedFor) {
    const std::optional<DigestKind> none;
    const DigestKind sha256{HashRow::SHA, 1};
    const DigestKind sha512{HashRow::SHA, 3};
    const struct {
        std::vector<std::string> chosen;
        std::int32_t shaSetting;
        std::optional<DigestKind> listKind;
        std::vector<std::string> columns;
    } cases[] = {
        {{}, 0, none, {"MD5", "SHA1", "CRC32"}},
        {{}, 2, none, {"MD5", "SHA384", "CRC32"}},
        {{"SHA256", "CRC32"}, 0, none, {"SHA256", "CRC32"}},
        {{"CRC32", "SM3", "MD5"}, 0, none, {"MD5", "SM3", "CRC32"}}, // table order
        {{}, 0, sha256, {"SHA256"}},
        {{"SHA256"}, 0, sha256, {"SHA256"}},
        {{"MD5"}, 0, sha512, {"MD5", "SHA512"}},
        {{"NOSUCH"}, 0, none, {"MD5", "SHA1", "CRC32"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.chosen) + " " + testing::PrintToString(c.columns));
        AppState state;
        state.listAlgorithms = c.chosen;
        state.lngSHAHashType = c.shaSetting;
        EXPECT_EQ(AlgorithmNames(ListAlgorithms(state, c.listKind)), c.columns);
    }
}

// `--check SHA256SUMS` reads each file once and computes SHA-256 alone; a
// column the user added is computed in that same read, whichever way a file
// goes (small files together, a large one on passes of its own).
TEST(FileBatch, ACheckedListComputesItsAlgorithmAloneInOneReadPerFile) {
    TempDir dir;
    const DigestAlgorithm& sha256 = SelectDigest(HashRow::SHA, 1);
    std::string list;
    std::map<std::string, std::string> bytesOf;
    for (int i = 0; i < 200; ++i) {
        const std::string name = "f" + std::to_string(i);
        // Mostly small; every 50th large enough to go on passes of its own.
        const std::string bytes = i % 50 == 0
                                      ? std::string(300'000, static_cast<char>('a' + i % 26))
                                      : "file " + std::to_string(i);
        dir.Write(name, bytes);
        bytesOf[name] = bytes;
        list += Lower(Hex(sha256, bytes)) + "  " + name + "\n";
    }
    dir.Write("SHA256SUMS", list);

    const struct {
        std::vector<std::string> chosen;
        std::vector<std::string> columns;
    } cases[] = {{{}, {"SHA256"}}, {{"MD5"}, {"MD5", "SHA256"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.columns));
        int error = 0;
        std::optional<BatchSource> source =
            BatchFromChecksumList(dir.File("SHA256SUMS"), "/", error);
        ASSERT_TRUE(source);
        AppState state;
        state.listAlgorithms = c.chosen;
        const BatchAlgorithms algorithms = ListAlgorithms(state, source->listKind);
        ASSERT_EQ(AlgorithmNames(algorithms), c.columns);

        // Every digest begun, by file; and every open of a file, seen by the kernel.
        std::mutex mutex;
        std::map<std::string, std::multiset<std::string>> computed;
        FileBatch::SetDigestProbe([&](const std::string& path, const DigestAlgorithm& algorithm) {
            const std::lock_guard lock(mutex);
            computed[path.substr(path.rfind('/') + 1)].insert(std::string(algorithm.name));
        });
        const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(inotify_add_watch(watch, dir.Path().c_str(), IN_OPEN), 0);
        const std::map<std::size_t, BatchResult> results =
            RunBatch(source->items, 4, 200'000, nullptr, algorithms);
        FileBatch::SetDigestProbe(nullptr);
        std::map<std::string, int> opens;
        alignas(inotify_event) char events[64 * 1024];
        for (ssize_t got; (got = read(watch, events, sizeof events)) > 0;)
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                if (event->len > 0)
                    ++opens[event->name];
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        close(watch);

        ASSERT_EQ(results.size(), 200u);
        const std::multiset<std::string> wanted(c.columns.begin(), c.columns.end());
        for (const auto& [row, result] : results) {
            const std::string& name = source->items[row].name;
            SCOPED_TRACE(name);
            EXPECT_EQ(result.verdict, BatchVerdict::Match);
            EXPECT_EQ(computed[name], wanted);
            EXPECT_EQ(opens[name], 1);
            ASSERT_EQ(result.hex.size(), c.columns.size());
            EXPECT_EQ(result.hex.back(), Hex(sha256, bytesOf[name]));
            if (c.columns.size() > 1) {
                EXPECT_EQ(result.hex[0], Hex(SelectDigest(HashRow::MD, 0), bytesOf[name]));
            }
        }
    }
}
