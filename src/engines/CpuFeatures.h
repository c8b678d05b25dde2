#pragma once

// The instruction sets the processor and the system offer (the system must
// save the wider registers), asked once per process. They say only that a
// kernel can run here; the kernel races say which one is fastest.
struct CpuFeatures {
    bool pclmul = false;
    bool sse41 = false;
    bool avx512f = false;
    bool avx512vl = false;
    bool avx512bw = false;
};

const CpuFeatures& Cpu();
