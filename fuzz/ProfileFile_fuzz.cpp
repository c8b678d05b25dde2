// The profile-file reader and writer on any file content: reading never
// fails, a written key reads back, and every other line stays as it was.
#include "platform/ProfileFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A folder for the file under test, in $TMPDIR when set (scripts/fuzz.sh sets
// it to a folder of its own, removed even after a crash), else on tmpfs where
// there is one: the writer syncs each file it replaces, which a disk makes slow.
class ScratchFolder {
public:
    ScratchFolder() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = tmp && *tmp                       ? tmp
                              : ::access("/dev/shm", W_OK) == 0 ? "/dev/shm"
                                                                : "/tmp";
        pattern += "/quorbix-fuzz-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (!::mkdtemp(name.data()))
            std::abort();
        m_path = name.data();
    }
    ~ScratchFolder() {
        ::unlink(File().c_str());
        ::rmdir(m_path.c_str());
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    std::string File() const { return m_path + "/Set.ini"; }

private:
    std::string m_path;
};

void WriteFile(const std::string& path, const std::string& bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        std::abort();
    ::close(fd);
}

std::string ReadFile(const std::string& path) {
    std::string bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        std::abort();
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        bytes.append(buffer, n);
    std::fclose(file);
    return bytes;
}

// The file split at each LF; a CR stays with its line, so line ends count
// too (a line "x\r" before an LF reads as "x"). `open` tells whether the last
// line had no line end.
std::vector<std::string> LinesOf(const std::string& bytes, bool& open) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    open = false;
    while (start < bytes.size()) {
        std::size_t nl = bytes.find('\n', start);
        if (nl == std::string::npos) {
            lines.push_back(bytes.substr(start));
            open = true;
            break;
        }
        lines.push_back(bytes.substr(start, nl - start));
        start = nl + 1;
    }
    return lines;
}

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

std::string TrimBlanks(const std::string& text) {
    std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// True when `after` is `before` with the value of `key` replaced: the text up
// to the first '=' and the blanks after it kept, then the new value, then the
// CR of a CR LF line end.
bool IsValueChange(const std::string& before, const std::string& after, const std::string& key,
                   const std::string& value) {
    std::size_t eq = before.find('=');
    if (eq == std::string::npos || !SameNoCase(TrimBlanks(before.substr(0, eq)), key))
        return false;
    std::size_t valueAt = eq + 1;
    while (valueAt < before.size() && (before[valueAt] == ' ' || before[valueAt] == '\t'))
        ++valueAt;
    const std::string changed = before.substr(0, valueAt) + value;
    return after == changed || after == changed + "\r";
}

// Aligns the lines before and after a write of one key. Allowed: the key's
// line changed, or a "key=value" line added, plus a "[section]" header added
// with it, and a line end given to a last line that had none; nothing else.
bool OnlyTheKeyChanged(const std::string& beforeBytes, const std::string& afterBytes,
                       const std::string& section, const std::string& key,
                       const std::string& value) {
    bool beforeOpen = false, afterOpen = false;
    const std::vector<std::string> before = LinesOf(beforeBytes, beforeOpen);
    const std::vector<std::string> after = LinesOf(afterBytes, afterOpen);
    auto added = [](const std::string& line, const std::string& text) {
        return line == text || line == text + "\r";
    };
    // A last line without line end may gain one, but must mean the same: a
    // CR it ends with must not turn into the CR of a CR LF.
    auto kept = [&](std::size_t i, std::size_t j) {
        const bool stillOpen = afterOpen && j + 1 == after.size();
        if (!beforeOpen || i + 1 != before.size() || stillOpen)
            return before[i] == after[j];
        return after[j] == before[i] + "\r" ||
               (after[j] == before[i] && (before[i].empty() || before[i].back() != '\r'));
    };
    int changedKeys = 0, addedKeys = 0, addedHeaders = 0;
    std::size_t i = 0, j = 0;
    while (i < before.size() || j < after.size()) {
        if (i < before.size() && j < after.size() && kept(i, j)) {
            ++i, ++j;
        } else if (i < before.size() && j < after.size() && changedKeys == 0 &&
                   IsValueChange(before[i], after[j], key, value)) {
            ++changedKeys, ++i, ++j;
        } else if (j < after.size() && addedKeys == 0 && added(after[j], key + "=" + value)) {
            ++addedKeys, ++j;
        } else if (j < after.size() && addedHeaders == 0 && added(after[j], "[" + section + "]")) {
            ++addedHeaders, ++j;
        } else {
            return false;
        }
    }
    return changedKeys + addedKeys <= 1 && addedHeaders <= addedKeys;
}

bool IsPlainName(const std::string& name) {
    if (name.empty())
        return false;
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static ScratchFolder folder;
    const std::string path = folder.File();

    FuzzedDataProvider input(data, size);
    const std::string section = input.ConsumeRandomLengthString(24);
    const std::string key = input.ConsumeRandomLengthString(24);
    const std::int32_t number = input.ConsumeIntegral<std::int32_t>();
    const std::string content = input.ConsumeRemainingBytesAsString();
    const std::string value = std::to_string(number);
    const std::int32_t otherDefault = number == INT32_MAX ? 0 : number + 1;

    WriteFile(path, content);
    ProfileFile::GetInt(section, key, otherDefault, path);

    const bool written = ProfileFile::WriteString(section, key, value, path);
    const std::string after = ReadFile(path);
    if (!written) {
        // Refused: the file is as it was, and only for names that could not
        // read back.
        if (after != content || (IsPlainName(section) && IsPlainName(key)))
            std::abort();
        return 0;
    }
    if (ProfileFile::GetInt(section, key, otherDefault, path) != number)
        std::abort();
    if (!OnlyTheKeyChanged(content, after, section, key, value))
        std::abort();
    return 0;
}
