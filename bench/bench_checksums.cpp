// The cost of looking for checksum lists beside a file, in a folder of 10,000
// files (warm cache): with no list at all, with one SHA256SUMS naming every
// file, and at the limits (64 lists of 1 MiB, each naming the file).
//   quorbix_bench_checksums [--benchmark_filter=...]
#include "workflow/ListedDigests.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kFiles = 10000;
constexpr char kSha256[] = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

std::string FileName(int i) {
    char name[32];
    std::snprintf(name, sizeof name, "file-%05d.bin", i);
    return name;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

// A scratch folder of kFiles empty files and whatever `fill` adds, removed at
// the end.
class Folder {
public:
    explicit Folder(void (*fill)(const Folder&) = nullptr) {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/quorbix-bench-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (!mkdtemp(buffer.data()))
            throw std::runtime_error("mkdtemp failed");
        m_path = buffer.data();
        for (int i = 0; i < kFiles; ++i)
            WriteFile(File(FileName(i)), "");
        if (fill)
            fill(*this);
    }
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

void Lookup(benchmark::State& state, const Folder& folder, std::size_t expected) {
    const std::string target = folder.File(FileName(kFiles - 2));
    for (auto _ : state) {
        std::vector<ListedDigest> found = FindListedDigests(target);
        if (found.size() != expected)
            state.SkipWithError("unexpected result");
        benchmark::DoNotOptimize(found);
    }
}

void NoLists(benchmark::State& state) {
    static const Folder folder;
    Lookup(state, folder, 0);
}

void OneListNamingEveryFile(benchmark::State& state) {
    static const Folder folder([](const Folder& made) {
        std::string list;
        for (int i = 0; i < kFiles; ++i)
            list += std::string(kSha256) + "  " + FileName(i) + "\n";
        WriteFile(made.File("SHA256SUMS"), list);
    });
    Lookup(state, folder, 1);
}

// Every list is read and parsed in full: each holds the name on its last line.
void SixtyFourFullLists(benchmark::State& state) {
    static const Folder folder([](const Folder& made) {
        std::string list;
        const std::string filler = std::string(kSha256) + "  other-name.bin\n";
        while (list.size() + filler.size() < kMaxListBytes - 100)
            list += filler;
        list += std::string(kSha256) + "  " + FileName(kFiles - 2) + "\n";
        for (std::size_t i = 0; i < kMaxListsPerFolder; ++i)
            WriteFile(made.File("list" + std::to_string(i) + ".sha256"), list);
    });
    Lookup(state, folder, 1);
}

} // namespace

BENCHMARK(NoLists)->Unit(benchmark::kMillisecond);
BENCHMARK(OneListNamingEveryFile)->Unit(benchmark::kMillisecond);
BENCHMARK(SixtyFourFullLists)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
