// Files that change while a pass reads them. Each pass either gives the
// digest of the file exactly as it was opened, or "None" with an empty bar;
// never a crash, a hang or a digest of bytes that were never the file.
#include "engines/cls_CRC32.h"
#include "engines/mod_Hash.h"
#include "faults/Unprivileged.h"
#include "support/RecordingProgress.h"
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

// Calls `change` at the first Pump, that is after the first progress step,
// while the pass is in the middle of the file.
class ChangingProgress : public RecordingProgress {
public:
    explicit ChangingProgress(std::function<void()> change) : m_change(std::move(change)) {}
    void Pump() override {
        RecordingProgress::Pump();
        if (m_change)
            std::exchange(m_change, nullptr)();
    }
    bool Changed() const { return !m_change; }

private:
    std::function<void()> m_change;
};

struct Pass {
    const char* name;
    std::function<std::string(const std::string& path, IProgressDisplay& progress)> run;
};

const Pass kPasses[] = {
    {"MD5",
     [](const std::string& path, IProgressDisplay& progress) {
         return GetHash_File(path, true, 0, FileHashOptions{progress});
     }},
    {"SHA-256",
     [](const std::string& path, IProgressDisplay& progress) {
         return GetHash_File(path, false, 1, FileHashOptions{progress});
     }},
    {"CRC-32",
     [](const std::string& path, IProgressDisplay& progress) {
         cls_CRC32 crc;
         return crc.GetCRC32Hash_File(path, progress, false);
     }},
};

void Append(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << bytes;
}

// What a changed file must give: its digest as opened, or "None".
enum class Outcome { AsOpened, None };

class FileChangesWhileHashing : public ::testing::Test {
protected:
    void SetUp() override { m_original = m_dir.WritePattern("original", kFileBytes); }

    // The file's digest by this pass when nothing disturbs it.
    std::string Undisturbed(const Pass& pass) {
        RecordingProgress progress;
        return pass.run(m_original, progress);
    }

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
    };
    for (const Pass& pass : kPasses) {
        const std::string whole = Undisturbed(pass);
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(pass.name) + ", file " + row.name);
            const std::string path = Copy("changing");
            ChangingProgress progress([&] { row.change(path); });
            const std::string result = pass.run(path, progress);
            ASSERT_TRUE(progress.Changed()) << "the pass never reached its first step";
            if (row.outcome == Outcome::AsOpened) {
                EXPECT_EQ(result, whole);
                EXPECT_EQ(progress.calls.back(), "fill");
            } else {
                EXPECT_EQ(result, "None");
                EXPECT_EQ(progress.calls.back(), "clear");
                EXPECT_EQ(progress.filledTo, 0);
            }
        }
    }
}

// Read permission is checked when a file is opened; taking it away later
// does not stop a pass that has the file open. Run without root, for whom
// the mode would mean nothing.
TEST_F(FileChangesWhileHashing, ReadPermissionTakenAwayMidwayKeepsTheOpenFile) {
    ASSERT_EQ(::chmod(m_dir.Path().c_str(), 0755), 0);
    for (const Pass& pass : kPasses) {
        SCOPED_TRACE(pass.name);
        const std::string whole = Undisturbed(pass);
        const std::string path = Copy("locked");
        ASSERT_EQ(::chown(path.c_str(), UnprivilegedUid(), UnprivilegedGid()), 0);
        const std::string report = RunUnprivileged([&] {
            std::string error;
            ChangingProgress progress([&] {
                if (::chmod(path.c_str(), 0) != 0 || ::access(path.c_str(), R_OK) == 0)
                    error = "the file is still readable";
            });
            const std::string result = pass.run(path, progress);
            if (!error.empty())
                return error;
            if (!progress.Changed())
                return std::string("the pass never reached its first step");
            return result == whole ? std::string() : "gave " + result + ", not " + whole;
        });
        EXPECT_EQ(report, "");
    }
}

// Changed in place while being read, the file is neither its old nor its new
// self when the pass ends: the bytes read before the change are old, those
// after it new, and the digest of that mix matches no version of the file.
TEST_F(FileChangesWhileHashing, ChangedInPlaceGivesNone) {
    struct Row {
        const char* name;
        std::function<void(const std::string& path)> change;
    };
    const Row rows[] = {
        {"rewritten at the same size",
         [](const std::string& path) {
             std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
             file.seekp(static_cast<std::streamoff>(kFileBytes - (4 << 20)));
             file << std::string(1 << 20, 'z');
         }},
        {"truncated, then grown past its old size",
         [](const std::string& path) {
             ASSERT_EQ(::truncate(path.c_str(), 40 << 20), 0);
             Append(path, std::string(20 << 20, 'y'));
         }},
    };
    for (const Pass& pass : kPasses) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(pass.name) + ", file " + row.name);
            const std::string path = Copy("changing");
            ChangingProgress progress([&] { row.change(path); });
            EXPECT_EQ(pass.run(path, progress), "None");
        }
    }
}
