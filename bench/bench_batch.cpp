// quorbix_bench_batch FOLDER [WORKERS]
// The file list's work without its window, with MD5, SHA-256 and CRC-32:
// first the walk and then the batch over its rows, each timed on its own;
// then both at once as the window runs them, each row read as soon as the
// walk hands it over.
//   walk     10000 rows  0.062 s
//   batch    10000 rows  0.130 s  cpu 0.243 s
//   streamed 10000 rows  0.153 s  cpu 0.283 s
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

const FileBatch::Algorithms kAlgorithms = {
    &SelectDigest(HashRow::MD, 0), &SelectDigest(HashRow::SHA, 1), &SelectDigest(HashRow::CRC, 0)};

// Waits for the batch's end as a window would: woken by the batch, and
// looking on its own clock for what it was not told of.
class EndWait {
public:
    std::function<void()> Notify() {
        return [this] {
            const std::lock_guard lock(m_mutex);
            m_changed.notify_all();
        };
    }
    // The rows finished, once the batch has ended.
    std::size_t Wait(FileBatch& batch) {
        std::size_t taken = 0;
        std::unique_lock lock(m_mutex);
        while (!batch.Ended()) {
            m_changed.wait_for(lock, std::chrono::milliseconds(40));
            taken += batch.TakeFinished().size();
        }
        return taken + batch.TakeFinished().size();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: quorbix_bench_batch FOLDER [WORKERS]\n");
        return 2;
    }
    const unsigned workers = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 0;

    auto start = std::chrono::steady_clock::now();
    BatchSource source = CollectBatchFiles({argv[1]}, "/");
    std::printf("walk     %6zu rows  %.3f s\n", source.items.size(), SecondsSince(start));

    {
        EndWait end;
        FileBatch batch(std::move(source.items), kAlgorithms, end.Notify(), workers);
        start = std::chrono::steady_clock::now();
        const double cpuStart = CpuNow();
        batch.Start();
        const std::size_t rows = end.Wait(batch);
        std::printf("batch    %6zu rows  %.3f s  cpu %.3f s\n", rows, SecondsSince(start),
                    CpuNow() - cpuStart);
    }

    EndWait end;
    FileBatch batch(FileBatch::RowsToCome{}, kAlgorithms, end.Notify(), workers);
    start = std::chrono::steady_clock::now();
    const double cpuStart = CpuNow();
    batch.Start();
    WalkBatchFiles(
        {argv[1]}, "/", [](const std::string&) {},
        [&batch](std::vector<BatchItem> items) { batch.Add(std::move(items)); });
    batch.EndOfRows();
    const std::size_t rows = end.Wait(batch);
    std::printf("streamed %6zu rows  %.3f s  cpu %.3f s\n", rows, SecondsSince(start),
                CpuNow() - cpuStart);
    return 0;
}
