/*
 * Makes a uniquely named folder for a test, fills it with files of given, patterned or sparse
 * content, and removes it again. Failures while creating throw; failures while cleaning up are
 * swallowed, since a destructor must not throw.
 */
#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <unistd.h>
#include <vector>

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp overwrites the six X's in place, which is why the
    // pattern is copied to a writable buffer ending in a null byte.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/quorbix-test-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = buffer.data();
}

TempDir::~TempDir() {
    std::error_code ec;
    // Tests may leave folders without permissions behind; give them back first.
    for (auto it = std::filesystem::recursive_directory_iterator(
             m_path, std::filesystem::directory_options::skip_permission_denied, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // An entry gets its permissions back before the iterator moves on, so a locked folder can
        // be entered by the next increment.
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    }
    std::filesystem::remove_all(m_path, ec);
}

std::string TempDir::Write(const std::string& name, const std::string& bytes) const {
    std::string path = File(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
    return path;
}

unsigned char PatternByte(std::uint64_t offset) {
    // The shift adds one per 8192 bytes, so neighbouring blocks differ: offset 0 gives 0, offset 1
    // gives 131, offset 8192 gives 1. The pattern repeats after 2 MiB.
    return static_cast<unsigned char>((offset * 131u + (offset >> 13)) & 0xFF);
}

std::string TempDir::WritePattern(const std::string& name, std::uint64_t size) const {
    std::string path = File(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::vector<char> chunk(1 << 20);
    for (std::uint64_t done = 0; done < size;) {
        std::size_t n =
            static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), size - done));
        // Counted from the start of the file, so the pattern runs on across chunks.
        for (std::size_t i = 0; i < n; ++i)
            chunk[i] = static_cast<char>(PatternByte(done + i));
        out.write(chunk.data(), static_cast<std::streamsize>(n));
        done += n;
    }
    if (!out)
        throw std::runtime_error("cannot write " + path);
    return path;
}

std::string TempDir::WriteSparse(const std::string& name, std::uint64_t size) const {
    std::string path = File(name);
    { std::ofstream out(path, std::ios::binary | std::ios::trunc); }
    // truncate needs an existing file, hence the empty one made and closed just before.
    if (truncate(path.c_str(), static_cast<off_t>(size)) != 0)
        throw std::runtime_error("truncate failed for " + path);
    return path;
}
