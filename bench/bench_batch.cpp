// quorbix_bench_batch FOLDER [WORKERS]
// The file list's work without its window: the walk of FOLDER and the batch
// over its rows with MD5, SHA-256 and CRC-32, each timed on its own.
//   walk    10000 rows  0.012 s
//   batch   10000 rows  0.150 s  cpu 0.290 s
#include "engines/DigestAlgorithm.h"
#include "workflow/BatchSource.h"
#include "workflow/FileBatch.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>

namespace {

double CpuNow() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: quorbix_bench_batch FOLDER [WORKERS]\n");
        return 2;
    }
    const unsigned workers = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 0;

    auto start = std::chrono::steady_clock::now();
    BatchSource source = CollectBatchFiles({argv[1]}, "/");
    std::printf("walk   %6zu rows  %.3f s\n", source.items.size(), SecondsSince(start));

    std::mutex mutex;
    std::condition_variable changed;
    const std::array<const DigestAlgorithm*, kHashRowCount> algorithms = {
        &SelectDigest(HashRow::MD, 0), &SelectDigest(HashRow::SHA, 1),
        &SelectDigest(HashRow::CRC, 0)};
    const FileBatch* ending = nullptr;
    FileBatch batch(
        std::move(source.items), algorithms,
        [&] {
            // Woken for the end only, as a window that polls would be.
            if (ending && ending->Ended()) {
                const std::lock_guard lock(mutex);
                changed.notify_all();
            }
        },
        workers);
    ending = &batch;
    start = std::chrono::steady_clock::now();
    const double cpuStart = CpuNow();
    batch.Start();
    std::size_t taken = 0;
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return batch.Ended(); });
    }
    taken += batch.TakeFinished().size();
    std::printf("batch  %6zu rows  %.3f s  cpu %.3f s\n", taken, SecondsSince(start),
                CpuNow() - cpuStart);
    return 0;
}
