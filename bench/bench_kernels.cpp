// Throughput of each hashing kernel over a 1 MiB buffer held in memory.
#include "engines/Blake3Context.h"
#include "engines/Crc32Kernels.h"
#include "engines/DigestAlgorithm.h"
#include "engines/Md5Kernels.h"

#include <benchmark/benchmark.h>
#include <blake3.h>
#include <openssl/evp.h>

#include <vector>

namespace {

// 1 << 20 is 1,048,576 bytes, an exact multiple of MD5's 64-byte block, so Md5Blocks can hash all
// of it as 16,384 blocks. A size with a remainder would leave the tail unhashed but still counted
// in the reported rate.
constexpr std::size_t kBufferBytes = 1 << 20;

// The static is filled on the first call and only read afterwards. Callers fetch it before their
// timing loop, so filling it is not measured.
const std::vector<std::uint8_t>& Buffer() {
    static const std::vector<std::uint8_t> buffer = [] {
        std::vector<std::uint8_t> bytes(kBufferBytes);
        // The product's low byte repeats every 256 bytes; the shifted term moves that pattern on
        // by one every 2048 bytes. Byte 0 is 0, and byte 2048 is 0 + 1 = 1.
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<std::uint8_t>(i * 131 + (i >> 11));
        return bytes;
    }();
    return buffer;
}

// The index picks the algorithm within the MD or SHA row. Each iteration makes a fresh context, so
// the figure includes creating and finishing it as well as the update.
void Digest(benchmark::State& state, bool bMD, std::int32_t index) {
    const DigestAlgorithm& algorithm = SelectDigest(bMD ? HashRow::MD : HashRow::SHA, index);
    const auto& buffer = Buffer();
    // Room for SHA-512's 64 bytes, the longest digest among the algorithms registered below.
    unsigned char digest[64];
    for (auto _ : state) {
        auto context = algorithm.create();
        context->Update(buffer.data(), buffer.size());
        context->Final(digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * buffer.size()));
}

// OpenSSL's MD5, the library twin the table's MD5 row races against our block
// functions: the figure to compare Digest/MD5 with.
void OpenSslMd5(benchmark::State& state) {
    const auto& buffer = Buffer();
    unsigned char digest[16];
    unsigned int written = 0;
    for (auto _ : state) {
        EVP_Digest(buffer.data(), buffer.size(), digest, &written, EVP_md5(), nullptr);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * buffer.size()));
}

// One of our MD5 block functions alone, without the race.
void Md5Blocks(benchmark::State& state, Md5BlockFunction blocks, bool runsHere) {
    // Returning before the loop keeps a block function from executing instructions this processor
    // lacks.
    if (!runsHere) {
        state.SkipWithError("this processor cannot run it");
        return;
    }
    const auto& buffer = Buffer();
    for (auto _ : state) {
        Md5State md5 = kMd5InitialState;
        // The last argument counts blocks, not bytes. No padding or length block is added, so the
        // state left here is not the buffer's MD5 digest.
        blocks(md5, buffer.data(), buffer.size() / 64);
        benchmark::DoNotOptimize(md5);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * buffer.size()));
}

using Kernel = std::uint32_t (*)(std::uint32_t, const std::uint8_t*, std::size_t);

void Crc32(benchmark::State& state, Kernel kernel) {
    const auto& buffer = Buffer();
    // Set once, outside the loop: each iteration continues from the register the last one left,
    // which chains the calls together.
    std::uint32_t reg = 0xFFFFFFFFu;
    for (auto _ : state) {
        reg = kernel(reg, buffer.data(), buffer.size());
        benchmark::DoNotOptimize(reg);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * buffer.size()));
}

} // namespace

// BLAKE3 on one core, the figure b3sum --num-threads 1 gives, and the
// library's own hasher beside it.
void Blake3OneCore(benchmark::State& state) {
    const auto& buffer = Buffer();
    unsigned char digest[BLAKE3_OUT_LEN];
    for (auto _ : state) {
        Blake3Context context(Blake3Context::kOneCore);
        context.Update(buffer.data(), buffer.size());
        context.Final(digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * buffer.size()));
}

void Blake3Library(benchmark::State& state) {
    const auto& buffer = Buffer();
    unsigned char digest[BLAKE3_OUT_LEN];
    for (auto _ : state) {
        // Initialised anew in each iteration, as Blake3OneCore builds a new context, so both
        // figures include the setup.
        blake3_hasher hasher;
        blake3_hasher_init(&hasher);
        blake3_hasher_update(&hasher, buffer.data(), buffer.size());
        blake3_hasher_finalize(&hasher, digest, sizeof digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * buffer.size()));
}

// The second argument is only the label in the report; the flag and index after it choose the
// algorithm, so they must be kept in step by hand.
BENCHMARK_CAPTURE(Digest, MD5, true, 0);
BENCHMARK(OpenSslMd5);
BENCHMARK_CAPTURE(Md5Blocks, Scalar, Md5BlocksScalar, true);
// Where the check is false, this entry reports an error and the other benchmarks still run.
BENCHMARK_CAPTURE(Md5Blocks, Avx512vl, Md5BlocksTernaryLogic, Md5HasTernaryLogic());
BENCHMARK_CAPTURE(Digest, MD4, true, 1);
BENCHMARK_CAPTURE(Digest, MD2, true, 2);
BENCHMARK_CAPTURE(Digest, SHA1, false, 0);
BENCHMARK_CAPTURE(Digest, SHA256, false, 1);
BENCHMARK_CAPTURE(Digest, SHA384, false, 2);
BENCHMARK_CAPTURE(Digest, SHA512, false, 3);
// The table's BLAKE3 shares each 1 MiB update out among the cores.
BENCHMARK_CAPTURE(Digest, BLAKE3, false, 12)->UseRealTime();
BENCHMARK(Blake3OneCore);
BENCHMARK(Blake3Library);
BENCHMARK_CAPTURE(Digest, XXH3_64, false, 13);
BENCHMARK_CAPTURE(Digest, XXH128, false, 14);
// These four share one buffer and starting register, so their rates compare directly.
BENCHMARK_CAPTURE(Crc32, Dispatch, Crc32Update);
BENCHMARK_CAPTURE(Crc32, Clmul, Crc32UpdateClmul);
BENCHMARK_CAPTURE(Crc32, Slicing16, Crc32UpdateSlicing);
BENCHMARK_CAPTURE(Crc32, BytewiseReference, Crc32UpdateBytewise);

BENCHMARK_MAIN();
