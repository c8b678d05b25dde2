// Files that change while the window's run reads them. Every pass either
// gives the digest of the file exactly as it was opened, or "None" and no
// fill; never a crash, a hang or a digest of bytes that were never the file.
#include "faults/Unprivileged.h"
#include "support/FileRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Past the first progress step of every pass (16 MiB for MD and SHA, 32 MiB
// for CRC-32) with more left to read.
constexpr std::uint64_t kFileBytes = 48ull << 20;
// Where the read is when the file changes: past the digest passes' first step.
constexpr std::uint64_t kChangeAt = 16ull << 20;

constexpr HashRow kRows[] = {HashRow::MD, HashRow::SHA, HashRow::CRC};

// The MD5, SHA-256 and CRC-32 of the file as the window's run gives them,
// with the file changed by `change` when the read gets to kChangeAt.
FileRunResult RunChanging(const std::string& path, const std::function<void()>& change,
                          bool& changed) {
    ChangeDuringRead during(path, kChangeAt, change);
    FileRunResult run = RunFile(path, 0, 1);
    changed = during.Happened();
    return run;
}

void Append(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << bytes;
}

// What a changed file must give: its digest as opened, or "None".
enum class Outcome { AsOpened, None };

class FileChangesWhileHashing : public ::testing::Test {
protected:
    void SetUp() override { m_original = m_dir.WritePattern("original", kFileBytes); }

    // The file's digests when nothing disturbs it.
    FileRunResult Undisturbed() { return RunFile(m_original, 0, 1); }

    // A fresh copy of the original to change.
    std::string Copy(const std::string& name) {
        std::string path = m_dir.File(name);
        fs::copy_file(m_original, path, fs::copy_options::overwrite_existing);
        return path;
    }

    TempDir m_dir;
    std::string m_original;
};

} // namespace

TEST_F(FileChangesWhileHashing, EachPassGivesTheFileAsOpenedOrNone) {
    struct Row {
        const char* name;
        std::function<void(const std::string& path)> change;
        Outcome outcome;
    };
    const Row rows[] = {
        // The open file stays readable to the end: its digest is the whole file.
        {"deleted", [](const std::string& path) { ASSERT_EQ(::unlink(path.c_str()), 0); },
         Outcome::AsOpened},
        {"replaced by another file",
         [this](const std::string& path) {
             std::string other = m_dir.Write("other", "another file, renamed over the path");
             ASSERT_EQ(::rename(other.c_str(), path.c_str()), 0);
         },
         Outcome::AsOpened},
        // A file still being written (a download, say) has no digest yet: what
        // was read may not be one version of it.
        {"grown", [](const std::string& path) { Append(path, std::string(1 << 20, 'x')); },
         Outcome::None},
        {"truncated to just short of its end",
         [](const std::string& path) { ASSERT_EQ(::truncate(path.c_str(), kFileBytes - 1), 0); },
         Outcome::None},
        {"cut to one byte",
         [](const std::string& path) { ASSERT_EQ(::truncate(path.c_str(), 1), 0); }, Outcome::None},
        // Changed in place, the file is neither its old nor its new self when
        // the passes end: the bytes read before the change are old, those
        // after it new, and the digest of that mix matches no version of it.
        {"rewritten at the same size",
         [](const std::string& path) {
             std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
             file.seekp(static_cast<std::streamoff>(kFileBytes - (4 << 20)));
             file << std::string(1 << 20, 'z');
         },
         Outcome::None},
        {"truncated, then grown past its old size",
         [](const std::string& path) {
             ASSERT_EQ(::truncate(path.c_str(), 40 << 20), 0);
             Append(path, std::string(20 << 20, 'y'));
         },
         Outcome::None},
    };
    const FileRunResult whole = Undisturbed();
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string("file ") + row.name);
        const std::string path = Copy("changing");
        bool changed = false;
        const FileRunResult run = RunChanging(
            path, [&] { row.change(path); }, changed);
        ASSERT_TRUE(changed) << "the read never got to the change";
        for (const HashRow pass : kRows) {
            SCOPED_TRACE("row " + std::to_string(static_cast<int>(pass)));
            if (row.outcome == Outcome::AsOpened) {
                EXPECT_EQ(run[pass], whole[pass]);
                EXPECT_EQ(run.PassOf(pass).back(), "end");
            } else {
                EXPECT_EQ(run[pass], "None");
                EXPECT_EQ(run.PassOf(pass).back(), "end none");
            }
        }
        EXPECT_EQ(run.failure.kind == FileReadFailure::Kind::None,
                  row.outcome == Outcome::AsOpened);
    }
}

// Read permission is checked when a file is opened; taking it away later
// does not stop a run that has the file open. Run without root, for whom
// the mode would mean nothing.
TEST_F(FileChangesWhileHashing, ReadPermissionTakenAwayMidwayKeepsTheOpenFile) {
    ASSERT_EQ(::chmod(m_dir.Path().c_str(), 0755), 0);
    const FileRunResult whole = Undisturbed();
    const std::string path = Copy("locked");
    ASSERT_EQ(::chown(path.c_str(), UnprivilegedUid(), UnprivilegedGid()), 0);
    const std::string report = RunUnprivileged([&] {
        std::string error;
        bool changed = false;
        const FileRunResult run = RunChanging(
            path,
            [&] {
                if (::chmod(path.c_str(), 0) != 0 || ::access(path.c_str(), R_OK) == 0)
                    error = "the file is still readable";
            },
            changed);
        if (!error.empty())
            return error;
        if (!changed)
            return std::string("the read never got to the change");
        for (const HashRow pass : kRows)
            if (run[pass] != whole[pass])
                return "gave " + run[pass] + ", not " + whole[pass];
        return std::string();
    });
    EXPECT_EQ(report, "");
}
