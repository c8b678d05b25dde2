#pragma once
#include <cstdint>
#include <string>

// A fresh folder under $TMPDIR, removed with everything in it on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }
    // Writes a file with the given bytes and returns its path.
    std::string Write(const std::string& name, const std::string& bytes) const;
    // A file of the given size whose bytes follow a fixed pattern (not zeros).
    std::string WritePattern(const std::string& name, std::uint64_t size) const;
    // A sparse file of the given size (all zeros), made with truncate.
    std::string WriteSparse(const std::string& name, std::uint64_t size) const;

private:
    std::string m_path;
};

// Pattern byte at an offset, as WritePattern writes it.
unsigned char PatternByte(std::uint64_t offset);
