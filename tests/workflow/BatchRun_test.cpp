// A file list's run waits for no read: stopped or let go while its walk is
// inside a folder or a checked list's entry that does not answer (a stalled
// network mount), it returns at once, no row comes after the stop, and what
// the walk still uses lives until it ends. A list to check is looked at
// quickly first, each fault told by its kind; its entries come from the walk.
#include "workflow/BatchRun.h"

#include "engines/mod_Hash.h"
#include "platform/RetiredWork.h"
#include "support/TempDir.h"
#include "support/WalkHold.h"
#include "workflow/BatchSource.h"
#include "workflow/FileBatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

std::string Sha256(const std::string& bytes) {
    return HashBytes(SelectDigest(HashRow::SHA, 1), bytes.data(), bytes.size());
}

void WaitForEnd(const FileBatch& batch) {
    for (int i = 0; !batch.Ended() && i < 6000; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(batch.Ended());
}

} // namespace

// Stopped, and then let go, while the walk stands in a folder that does not
// answer: both return with the walk still held, the stopped batch ends with
// the rows handed over before, and the walk, let go later, hands over
// nothing more and ends on its own without touching what is gone (the
// sanitizer builds watch that).
TEST(BatchRun, StopAndRetireWaitForNoStalledWalk) {
    TempDir dir;
    ASSERT_EQ(mkdir(dir.File("tree").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dir.File("tree/stalled").c_str(), 0755), 0);
    // A group of rows goes over before the walk reaches the folder; the rest wait with it.
    for (int i = 0; i < 70; ++i)
        dir.Write("tree/a" + std::to_string(100 + i), "a");
    dir.Write("tree/stalled/b.txt", "b");
    const auto makeRun = [&] {
        return std::make_unique<BatchRun>(std::vector<std::string>{dir.File("tree")}, "/",
                                          ListAlgorithms(AppState{}, std::nullopt));
    };
    {
        WalkHold hold(dir.File("tree/stalled"));
        std::unique_ptr<BatchRun> run = makeRun();
        run->Start();
        ASSERT_TRUE(hold.WaitHolding());
        EXPECT_TRUE(hold.ReturnsWhileHeld([&] { run->Stop(); }));
        EXPECT_TRUE(run->Batch().RowsComplete());
        WaitForEnd(run->Batch());
        EXPECT_TRUE(hold.Holding());
        EXPECT_EQ(run->Batch().RowCount(), 64u);
        EXPECT_TRUE(hold.ReturnsWhileHeld([&] { RetiredWork::Retire(std::move(run)); }));
        EXPECT_TRUE(hold.Holding());
    }
    EXPECT_TRUE(RetiredWork::WaitEnded(std::chrono::minutes(1)));

    WalkHold hold(dir.File("tree/stalled"));
    std::unique_ptr<BatchRun> run = makeRun();
    run->Start();
    ASSERT_TRUE(hold.WaitHolding());
    run->Stop();
    WaitForEnd(run->Batch());
    // The workers have ended: the next word is the walk's end.
    std::atomic<bool> walkEnded{false};
    run->SetNotify([&] { walkEnded = true; });
    hold.Release();
    for (int i = 0; !walkEnded && i < 6000; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(walkEnded);
    EXPECT_EQ(run->Batch().RowCount(), 64u);
}

// A checked list's rows come from its walk, in the list's order, each
// checked against its line; an entry that does not answer holds up its own
// row and those after it, not the rows before, and a stop while it is held
// returns at once.
TEST(BatchRun, ACheckedListsEntriesAreLookedAtByItsWalk) {
    TempDir dir;
    std::string list;
    for (int i = 0; i < 200; ++i) {
        const std::string name = "f" + std::to_string(i);
        list += Sha256(name) + "  " + name + "\n";
        dir.Write(name, i == 3 ? "changed" : name);
    }
    dir.Write("SHA256SUMS", list);
    const ChecksumListLook look = LookAtChecksumList("SHA256SUMS", dir.Path());
    ASSERT_EQ(look.fault, CheckListFault::None);
    ASSERT_TRUE(look.list.kind);
    EXPECT_EQ(look.list.folder, dir.Path());
    {
        BatchRun run(look.list, ListAlgorithms(AppState{}, look.list.kind));
        // The list's algorithm alone.
        ASSERT_EQ(run.Algorithms().size(), 1u);
        EXPECT_EQ(run.Algorithms()[0]->name, "SHA256");
        run.Start();
        WaitForEnd(run.Batch());
        ASSERT_EQ(run.Batch().RowCount(), 200u);
        std::vector<BatchResult> results = run.Batch().TakeFinished();
        ASSERT_EQ(results.size(), 200u);
        for (const BatchResult& result : results) {
            SCOPED_TRACE(result.row);
            EXPECT_EQ(run.Batch().Item(result.row).name, "f" + std::to_string(result.row));
            EXPECT_EQ(result.verdict,
                      result.row == 3 ? BatchVerdict::Mismatch : BatchVerdict::Match);
        }
    }
    WalkHold hold(dir.File("f150"));
    BatchRun run(look.list, ListAlgorithms(AppState{}, look.list.kind));
    run.Start();
    ASSERT_TRUE(hold.WaitHolding());
    EXPECT_FALSE(run.Batch().RowsComplete());
    EXPECT_GE(run.Batch().RowCount(), 64u); // the groups before it
    EXPECT_LE(run.Batch().RowCount(), 150u);
    EXPECT_TRUE(hold.ReturnsWhileHeld([&] { run.Stop(); }));
    hold.Release();
}

// Each fault of a list named to check is told by its kind, from a look
// that reads only as far as the first line that names one of our
// algorithms: a list that opens with lines of an algorithm we lack is read
// on until one does.
TEST(LookAtChecksumList, TellsWhatIsWrongWithTheList) {
    TempDir dir;
    ASSERT_EQ(mkdir(dir.File("folder").c_str(), 0755), 0);
    ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0644), 0);
    dir.WriteSparse("huge", kMaxCheckedListBytes + 1);
    dir.Write("notes.txt", "no checksum here\n");
    std::string blake3;
    while (blake3.size() < 300 * 1024)
        blake3 += "XXH64 (x" + std::to_string(blake3.size()) + ") = " + std::string(16, 'a') + "\n";
    dir.Write("mixed.txt", blake3 + "SHA256 (y) = " + Sha256("y") + "\n");
    dir.Write("only3.txt", blake3);
    const struct {
        const char* name;
        CheckListFault fault;
        int error;
        bool kind;
    } rows[] = {
        {"none", CheckListFault::Unreadable, ENOENT, false},
        {"folder", CheckListFault::Folder, 0, false},
        {"fifo", CheckListFault::NotRegular, 0, false},
        {"huge", CheckListFault::TooLarge, 0, false},
        {"notes.txt", CheckListFault::NoChecksumLines, 0, false},
        {"mixed.txt", CheckListFault::None, 0, true},
        // Entries none of our algorithms can check: a list all the same.
        {"only3.txt", CheckListFault::None, 0, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const ChecksumListLook look = LookAtChecksumList(dir.File(row.name), "/");
        EXPECT_EQ(look.fault, row.fault);
        EXPECT_EQ(look.error, row.error);
        EXPECT_EQ(look.limit, kMaxCheckedListBytes);
        EXPECT_EQ(look.list.kind.has_value(), row.kind);
        if (row.kind) {
            EXPECT_EQ(look.list.kind->row, HashRow::SHA);
        }
        int error = -1;
        EXPECT_EQ(BatchFromChecksumList(dir.File(row.name), "/", error).has_value(),
                  row.fault == CheckListFault::None);
        EXPECT_EQ(error, row.error);
    }
}
