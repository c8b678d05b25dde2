#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Windows-style profile (INI) files. Section and key names match without
// regard to ASCII case. Reading never fails: a missing, unreadable or
// malformed file reads as empty. Writing changes only the keys given, keeps
// every other line, section and comment, and replaces the file atomically;
// a file in a folder that takes no new file is rewritten in place instead.
class ProfileFile {
public:
    // The file as it stands now, read once: several keys read from it are of
    // one version, even while another program replaces the file.
    static ProfileFile Read(const std::string& path);
    // GetInt of this read.
    std::int32_t Int(const std::string& section, const std::string& key,
                     std::int32_t defaultValue) const;
    // A key's text of this read, without matching quotes; the default when
    // the key is missing.
    std::string String(const std::string& section, const std::string& key,
                       const std::string& defaultValue) const;

    // The integer reading of the Windows profile functions: empty value gives
    // the default; else leading blanks, an optional sign, decimal digits up to
    // the first other character; no digits gives 0; clamped to 32 bits. As on
    // Windows, a "0x" prefix reads hexadecimal digits and a value enclosed in
    // matching quotes is read without them.
    static std::int32_t GetInt(const std::string& section, const std::string& key,
                               std::int32_t defaultValue, const std::string& path);
    // Writes several keys of one section in a single atomic replace.
    // Returns false when the file could not be written (the old one is kept).
    static bool WriteStrings(const std::string& section,
                             const std::map<std::string, std::string>& keyValues,
                             const std::string& path);
    // The same, with new keys added in the order given (a map sorts them).
    // Run as root, a file or folder it makes in another user's folder is
    // given to that user; where that cannot be done nothing is written and
    // ownerRefused, when given, is set.
    static bool
    WriteStringsInOrder(const std::string& section,
                        const std::vector<std::pair<std::string, std::string>>& keyValues,
                        const std::string& path, bool* ownerRefused = nullptr);
    static bool WriteString(const std::string& section, const std::string& key,
                            const std::string& value, const std::string& path);

private:
    // The key's value, unquoted, as read; none where the file, section or key is not there.
    std::optional<std::string> Value(const std::string& section, const std::string& key) const;

    bool m_read = false; // the file was read (else every key is its default)
    std::string m_bytes;
};
