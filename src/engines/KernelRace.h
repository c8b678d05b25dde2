#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Hand-written kernels race their library twin on the running machine, once
// per process, and the faster one serves every later call. A feature bit only
// says a kernel can run; how fast it runs differs from one processor to the
// next (a kernel 1.2x OpenSSL on one EPYC ran at 0.6x on the next).

struct KernelCandidate {
    std::string_view key;  // what the forcing variable names it by: "openssl", "clmul", ...
    std::string_view name; // how a report names it
    bool runsHere;         // false where the processor lacks what the kernel needs
    // Processes the buffer once; only called where runsHere holds.
    std::function<void(const std::uint8_t*, std::size_t)> run;
};

struct KernelChoice {
    std::size_t chosen = 0; // index into the candidates
    bool forced = false;    // named by the forcing variable instead of raced
    // Best time of each candidate over the trial buffer, in seconds; 0 for one
    // that was not timed (forced, or unable to run here).
    std::vector<double> seconds;
    std::vector<std::string> keys, names;

    const std::string& Key() const { return keys[chosen]; }
    const std::string& Name() const { return names[chosen]; }
    // Throughput of candidate i over that of the first (the library twin);
    // 0 when either was not timed.
    double SpeedAgainstFirst(std::size_t i) const;
    // "clmul (raced: table 1.00x, clmul 7.95x)", for benchmark reports.
    std::string Describe() const;
};

// Candidate 0 is the library twin: the fallback, and the one kept unless
// another is clearly faster, since a near tie is within the timing's noise.
// `forced` is the forcing variable's value (empty when unset): a key of a
// candidate that runs here picks it without a race; anything else is ignored.
KernelChoice RaceKernels(std::span<const KernelCandidate> candidates, std::string_view forced);

// The value of environment variable `name`, empty when unset.
std::string_view KernelForcing(const char* name);

// A trial buffer that fits any L2 cache, the same bytes for every race.
std::span<const std::uint8_t> KernelTrialBuffer();
