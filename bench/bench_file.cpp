// quorbix_bench_file FILE [--md N] [--sha N]
// Runs the three file passes of the file flow (MD digest, SHA digest,
// CRC-32) one after another, each alone on the pass runner with nothing
// shown, and prints each result with its wall-clock and CPU time:
//   MD5     <hex> wall 1.234 s cpu 1.230 s
#include "FileBenchArgs.h"
#include "engines/DigestAlgorithm.h"
#include "engines/FilePassRunner.h"

#include <chrono>
#include <clocale>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <mutex>
#include <string>

namespace {

// One pass of `algorithm` over the file, alone on the runner, waited for.
std::string RunPass(const std::string& path, const DigestAlgorithm& algorithm) {
    std::mutex mutex;
    std::condition_variable changed;
    FilePassRunner runner([&] {
        std::lock_guard lock(mutex);
        changed.notify_all();
    });
    FilePassPlan plan;
    plan.path = path;
    plan[algorithm.row] = &algorithm;
    runner.Start(plan);
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return runner.Ended(algorithm.row); });
    return runner.Result(algorithm.row);
}

struct Seconds {
    double wall = 0;
    double cpu = 0; // user + system time of this process
};

double CpuNow() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

Seconds Timed(const std::function<std::string()>& pass, std::string& result) {
    auto start = std::chrono::steady_clock::now();
    double cpuStart = CpuNow();
    result = pass();
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
            CpuNow() - cpuStart};
}

void Print(const std::string& name, const std::string& result, Seconds seconds) {
    std::printf("%-7s %s wall %.3f s cpu %.3f s\n", name.c_str(), result.c_str(), seconds.wall,
                seconds.cpu);
}

} // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    const std::optional<FileBenchArgs> args = ParseFileBenchArgs(argc, argv, "quorbix_bench_file");
    if (!args)
        return 2;
    const std::string& path = args->path;
    const std::int32_t md = args->md;
    const std::int32_t sha = args->sha;

    const DigestAlgorithm& mdAlgorithm = SelectDigest(HashRow::MD, md);
    const DigestAlgorithm& shaAlgorithm = SelectDigest(HashRow::SHA, sha);
    const DigestAlgorithm& crcAlgorithm = SelectDigest(HashRow::CRC, 0);
    const std::string mdName(mdAlgorithm.name);
    const std::string shaName(shaAlgorithm.name);
    std::string mdResult, shaResult, crcResult;

    Seconds mdSeconds = Timed([&] { return RunPass(path, mdAlgorithm); }, mdResult);
    Seconds shaSeconds = Timed([&] { return RunPass(path, shaAlgorithm); }, shaResult);
    Seconds crcSeconds = Timed([&] { return RunPass(path, crcAlgorithm); }, crcResult);

    Print(mdName, mdResult, mdSeconds);
    Print(shaName, shaResult, shaSeconds);
    Print(std::string(crcAlgorithm.name), crcResult, crcSeconds);
    std::printf("total wall %.3f s cpu %.3f s\n",
                mdSeconds.wall + shaSeconds.wall + crcSeconds.wall,
                mdSeconds.cpu + shaSeconds.cpu + crcSeconds.cpu);
    return mdResult == "None" || shaResult == "None" || crcResult == "None" ? 1 : 0;
}
