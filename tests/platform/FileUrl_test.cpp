#include "platform/FileUrl.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// A file URL names a local file when it has no host or "localhost" (RFC
// 8089); every other host, and whatever is no absolute file URL, is refused.
TEST(FileUrl, OnlyUrlsOfThisMachineNameALocalPath) {
    const std::optional<std::string> refused;
    struct Row {
        const char* url;
        std::optional<std::string> path;
    };
    const Row rows[] = {
        {"file:///a", "/a"},
        {"file://localhost/a", "/a"},
        {"file://LOCALHOST/a", "/a"},
        {"FILE://LocalHost/a/b", "/a/b"},
        {"file:/a", "/a"},
        {"file:///", "/"},
        {"file://otherhost/a", refused},
        {"file://localhost.example/a", refused},
        {"file://user@localhost/a", refused},
        {"file://localhost:80/a", refused},
        {"file://localhost", refused},
        {"file://", refused},
        {"file:a", refused},
        {"file:", refused},
        {"http://localhost/a", refused},
        {"/a", refused},
        {"fil:///a", refused},
        // Escapes give the exact bytes, also where they are no UTF-8.
        {"file:///a%20b%2Fc", "/a b/c"},
        {"file:///%E4%B8%AD%ff%FE", "/\xe4\xb8\xad\xff\xfe"},
        {"file:///100%25", "/100%"},
        {"file:///a%2", refused},
        {"file:///a%zz", refused},
        {"file:///a%", refused},
        {"file:///a%00b", refused},
        // A query or fragment would name another file than the path.
        {"file:///a?b", refused},
        {"file:///a#b", refused},
        {"file:///a%3Fb%23c", "/a?b#c"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.url);
        EXPECT_EQ(LocalPathOfFileUrl(row.url), row.path);
    }
}

} // namespace
