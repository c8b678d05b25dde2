// quorbix_bench_file FILE [--md N] [--sha N]
// Runs the three file passes of the file flow (MD digest, SHA digest,
// CRC-32) with a progress display that draws nothing, and prints each
// result with its wall-clock and CPU time:
//   MD5     <hex> wall 1.234 s cpu 1.230 s
#include "FileBenchArgs.h"
#include "engines/DigestAlgorithm.h"
#include "engines/IProgressDisplay.h"
#include "engines/cls_CRC32.h"
#include "engines/mod_Hash.h"

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>

namespace {

class NullProgress : public IProgressDisplay {
public:
    void SetCaption(const std::string&) override {}
    void SetFailureCaption(const FileReadFailure&) override {}
    void Clear() override {}
    void Repaint() override {}
    void DrawBox(double) override {}
    void FillProgress() override {}
    double BarWidth() const override { return 5775.0; }
    void Pump() override {}
};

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

    NullProgress progress;
    const std::string mdName(SelectDigest(true, md).name);
    const std::string shaName(SelectDigest(false, sha).name);
    std::string mdResult, shaResult, crcResult;

    Seconds mdSeconds = Timed(
        [&] {
            return GetHash_File(path, true, md, FileHashOptions{progress, false, mdName});
        },
        mdResult);
    Seconds shaSeconds = Timed(
        [&] {
            return GetHash_File(path, false, sha, FileHashOptions{progress, false, mdName});
        },
        shaResult);
    cls_CRC32 crc;
    Seconds crcSeconds =
        Timed([&] { return crc.GetCRC32Hash_File(path, progress, false); }, crcResult);

    Print(mdName, mdResult, mdSeconds);
    Print(shaName, shaResult, shaSeconds);
    Print("CRC32", crcResult, crcSeconds);
    std::printf("total wall %.3f s cpu %.3f s\n",
                mdSeconds.wall + shaSeconds.wall + crcSeconds.wall,
                mdSeconds.cpu + shaSeconds.cpu + crcSeconds.cpu);
    return mdResult == "None" || shaResult == "None" || crcResult == "None" ? 1 : 0;
}
