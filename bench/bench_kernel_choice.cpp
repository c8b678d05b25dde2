// quorbix_bench_kernel_choice
// Prints which kernel each file pass uses on this machine, as the program
// chooses it (a race at first use, or the forcing variables), with each
// candidate's speed against its library twin:
//   MD5 pass: scalar (raced: openssl 1.00x, scalar 1.06x, avx512vl 0.58x)
//   CRC-32 pass: clmul (raced: table 1.00x, clmul 8.10x)
//   MD5 of small files side by side: avx512 (raced: one 1.00x, avx512 5.00x)
//   SHA-256 of small files side by side: avx512 (raced: one 1.00x, avx512 2.10x)
#include "engines/Crc32Kernels.h"
#include "engines/DigestAlgorithm.h"

#include <cstdio>

int main() {
    std::printf("MD5 pass: %s\n", Md5KernelChoice().Describe().c_str());
    std::printf("CRC-32 pass: %s\n", Crc32KernelChoice().Describe().c_str());
    std::printf("MD5 of small files side by side: %s\n", Md5ManyKernelChoice().Describe().c_str());
    std::printf("SHA-256 of small files side by side: %s\n",
                Sha256ManyKernelChoice().Describe().c_str());
    std::printf("SHA passes: OpenSSL\n");
    return 0;
}
