// A file another program holds a write lease on (Samba's oplocks, NFS
// delegations): an open breaks the lease and is refused until the holder has
// let go, which it does within a moment. The pass waits for that, then
// reads the file.
#include "engines/mod_Hash.h"
#include "support/FileRun.h"
#include "support/LeaseHolder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

TEST(LeasedFile, IsReadOnceTheHolderLetsGo) {
    TempDir dir;
    const std::string bytes = "a file under a write lease";
    const std::string path = dir.Write("leased", bytes);
    LeaseHolder holder(path, std::chrono::milliseconds(300));
    if (!holder.Held())
        GTEST_SKIP() << "no write lease can be taken on " << dir.Path();
    EXPECT_EQ(RunFile(path)[HashRow::MD],
              HashBytes(SelectDigest(HashRow::MD, 0), bytes.data(), bytes.size()));
    EXPECT_TRUE(holder.Asked()) << "the holder was never asked to let go";
}
