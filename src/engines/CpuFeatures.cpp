/*
 * Asks the processor on the first call only and hands out the same constant record afterwards; on
 * anything but x86-64 each flag stays false.
 */
#include "engines/CpuFeatures.h"

const CpuFeatures& Cpu() {
    static const CpuFeatures features = [] {
        CpuFeatures found;
#if defined(__x86_64__)
        __builtin_cpu_init();
        found.pclmul = __builtin_cpu_supports("pclmul");
        found.sse41 = __builtin_cpu_supports("sse4.1");
        found.avx512f = __builtin_cpu_supports("avx512f");
        found.avx512vl = __builtin_cpu_supports("avx512vl");
        found.avx512bw = __builtin_cpu_supports("avx512bw");
#endif
        return found;
    }();
    return features;
}
