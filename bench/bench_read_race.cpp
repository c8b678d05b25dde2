// quorbix_bench_read_race FOLDER [SECONDS] [KIB]
// A writer rewrites a file in place, whole, again and again, while readers
// read it whole through the reader, as the file list does: first with one
// pwrite per version (A, B, C in turn), then through a shared writable
// mapping. Each read ends one of three ways: a value of one version, a
// failure (Changed, "已修改"), or a value of no version (bytes of two
// versions), which must never come.
//   pwrite  values 123456  changed 7890  no version 0
//   mmap    values 0  changed 98765  no version 0
#include "platform/FileReader.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct Tally {
    std::atomic<long> values{0};
    std::atomic<long> changed{0};
    std::atomic<long> noVersion{0};
};

// Reads the file whole until told to stop.
void Read(const std::string& path, std::size_t bytes, const std::atomic<bool>& stop, Tally& tally) {
    FileReader reader;
    const FileReader::Buffer buffer = FileReader::AllocateBuffer(bytes);
    while (!stop.load()) {
        if (!reader.Open(path) || reader.Length() != bytes)
            continue;
        if (!reader.ReadExactly(buffer.get(), bytes)) {
            if (reader.Failure().kind == FileReadFailure::Kind::Changed)
                ++tally.changed;
            continue;
        }
        const std::uint8_t first = buffer[0];
        const bool one = std::all_of(buffer.get(), buffer.get() + bytes,
                                     [first](std::uint8_t b) { return b == first; });
        ++(one ? tally.values : tally.noVersion);
    }
}

void Report(const char* mode, const Tally& tally) {
    std::printf("%-7s values %ld  changed %ld  no version %ld\n", mode, tally.values.load(),
                tally.changed.load(), tally.noVersion.load());
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER [SECONDS] [KIB]\n", argv[0]);
        return 2;
    }
    const std::string path = std::string(argv[1]) + "/quorbix-read-race";
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 10;
    const std::size_t bytes = (argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 256) * 1024;
    const unsigned readers = std::max(1u, std::thread::hardware_concurrency() / 2);
    const std::vector<char> versions[] = {std::vector<char>(bytes, 'A'),
                                          std::vector<char>(bytes, 'B'),
                                          std::vector<char>(bytes, 'C')};
    for (const bool mapped : {false, true}) {
        const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || pwrite(fd, versions[0].data(), bytes, 0) != static_cast<ssize_t>(bytes)) {
            std::perror(path.c_str());
            return 1;
        }
        close(fd);
        std::atomic<bool> stop = false;
        Tally tally;
        std::vector<std::thread> threads;
        for (unsigned i = 0; i < readers; ++i)
            threads.emplace_back([&] { Read(path, bytes, stop, tally); });
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        // Opened anew for each version, as an editor or a copy would.
        for (std::size_t n = 1; std::chrono::steady_clock::now() < end; ++n) {
            const std::vector<char>& version = versions[n % 3];
            const int writer = open(path.c_str(), O_RDWR | O_CLOEXEC);
            if (writer < 0)
                continue;
            if (!mapped) {
                if (pwrite(writer, version.data(), bytes, 0) != static_cast<ssize_t>(bytes))
                    std::perror("pwrite");
            } else if (void* map =
                           mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, writer, 0);
                       map != MAP_FAILED) {
                std::copy(version.begin(), version.end(), static_cast<char*>(map));
                munmap(map, bytes);
            }
            close(writer);
            // Room between versions, so that reads may also fall between them.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        stop = true;
        for (std::thread& t : threads)
            t.join();
        Report(mapped ? "mmap" : "pwrite", tally);
    }
    unlink(path.c_str());
    return 0;
}
