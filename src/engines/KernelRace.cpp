/*
 * Picks the fastest of several interchangeable kernels by timing them on one shared buffer.
 * RaceKernels lets a forcing key that can run here settle the choice untimed; otherwise it times
 * the candidates over several rounds and compares their best times. SpeedAgainstFirst and Describe
 * read those times back, taking 0 as not timed.
 */
#include "engines/KernelRace.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

// Rounds after one warm-up; each candidate keeps its best round, which is the
// one least disturbed by other threads and interrupts.
constexpr int kRounds = 5;
// A challenger must beat the library twin by this factor to be chosen.
constexpr double kClearlyFaster = 1.03;

double TimeOnce(const KernelCandidate& candidate, std::span<const std::uint8_t> buffer) {
    const auto start = std::chrono::steady_clock::now();
    candidate.run(buffer.data(), buffer.size());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

double KernelChoice::SpeedAgainstFirst(std::size_t i) const {
    if (i >= seconds.size() || seconds[0] <= 0 || seconds[i] <= 0)
        return 0;
    // Each candidate processes the same bytes, so throughput is the inverse of time: 0.2 s for the
    // first against 0.1 s gives 2.0.
    return seconds[0] / seconds[i];
}

std::string KernelChoice::Describe() const {
    std::string text = Key() + (forced ? " (forced" : " (raced");
    const char* separator = ": ";
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const double speed = SpeedAgainstFirst(i);
        // A forced choice has no times, so no figure is appended and the text stays "clmul
        // (forced)".
        if (speed <= 0)
            continue;
        std::array<char, 32> figure{};
        std::snprintf(figure.data(), figure.size(), " %.2fx", speed);
        text += separator + keys[i] + figure.data();
        separator = ", ";
    }
    return text + ")";
}

KernelChoice RaceKernels(std::span<const KernelCandidate> candidates, std::string_view forced) {
    KernelChoice choice;
    for (const KernelCandidate& candidate : candidates) {
        choice.keys.emplace_back(candidate.key);
        choice.names.emplace_back(candidate.name);
    }
    choice.seconds.assign(candidates.size(), 0.0);
    if (candidates.empty())
        return choice;

    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (!forced.empty() && candidates[i].key == forced && candidates[i].runsHere) {
            choice.chosen = i;
            choice.forced = true;
            return choice;
        }
    }

    // The library twin normally runs everywhere; should it not, the first
    // that does is the one to beat.
    while (choice.chosen + 1 < candidates.size() && !candidates[choice.chosen].runsHere)
        ++choice.chosen;

    const std::span<const std::uint8_t> buffer = KernelTrialBuffer();
    std::vector<double> best(candidates.size(), std::numeric_limits<double>::infinity());
    // Round 0 warms up and is not recorded. Candidates take turns within a round, so a slow spell
    // tends to be shared between them.
    for (int round = 0; round <= kRounds; ++round) {
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            if (!candidates[i].runsHere)
                continue;
            const double seconds = TimeOnce(candidates[i], buffer);
            if (round > 0 && seconds < best[i])
                best[i] = seconds;
        }
    }
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (!candidates[i].runsHere)
            continue;
        choice.seconds[i] = best[i];
        // The bar moves with the leader: with times 100, 90 and 88, the second wins (92.7 < 100),
        // but the third does not displace it (90.64 is not below 90).
        if (best[i] * kClearlyFaster < best[choice.chosen])
            choice.chosen = i;
    }
    return choice;
}

// The view points into the environment's own storage, so it holds only while the variable is left
// unchanged.
std::string_view KernelForcing(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string_view(value) : std::string_view();
}

std::span<const std::uint8_t> KernelTrialBuffer() {
    // 64 KiB: a hundred microseconds of MD5, far inside any L2 cache.
    static const std::vector<std::uint8_t> buffer = [] {
        std::vector<std::uint8_t> bytes(std::size_t{64} * 1024);
        std::uint32_t state = 0x9E3779B9u;
        for (std::uint8_t& byte : bytes) {
            // Unsigned wrap-around is intended; the top byte is used because the low bits of such
            // a generator repeat in short cycles.
            state = state * 1664525u + 1013904223u;
            byte = static_cast<std::uint8_t>(state >> 24);
        }
        return bytes;
    }();
    return buffer;
}
