/*
 * Races made-up kernels against each other and checks which one RaceKernels keeps. Candidate wraps
 * Churn in a callable whose cost is set by a pass count, so the expected winner follows from
 * relative work. The first candidate is the baseline for the speeds that SpeedAgainstFirst and
 * Describe give. A forced key overrides the measurement only if it names a candidate that can run
 * here.
 */
#include "engines/KernelRace.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Work whose cost scales with `passes`: a candidate made slow on purpose.
void Churn(const std::uint8_t* data, std::size_t size, int passes) {
    std::uint32_t sum = 0;
    for (int pass = 0; pass < passes; ++pass)
        for (std::size_t i = 0; i < size; ++i)
            sum = sum * 31 + data[i];
    // The volatile store makes the sum observable; without it an optimizer could drop the loops
    // and leave the candidates equally fast.
    volatile std::uint32_t sink = sum;
    (void)sink;
}

// The callable keeps the raw `calls` pointer, so the counter must outlive the candidate.
KernelCandidate Candidate(std::string_view key, int passes, bool runsHere = true,
                          int* calls = nullptr) {
    return {key, key, runsHere, [passes, calls](const std::uint8_t* data, std::size_t size) {
                if (calls)
                    ++*calls;
                Churn(data, size, passes);
            }};
}

struct RaceCase {
    const char* what;
    std::vector<int> passes; // cost of each candidate, library twin first
    std::string forced;
    std::string expected;
};

TEST(KernelRace, KeepsTheFasterAndHonoursTheForcingVariable) {
    const RaceCase cases[] = {
        {"own kernel made slower: the library twin stays", {1, 8}, "", "library"},
        {"own kernel clearly faster: it wins", {8, 1}, "", "own"},
        {"three candidates: the fastest wins", {8, 4, 1}, "", "third"},
        {"forced to the slower own kernel", {1, 8}, "own", "own"},
        {"forced to the slower library", {8, 1}, "library", "library"},
        {"an unknown forcing value is ignored", {1, 8}, "nonsense", "library"},
    };
    const char* keys[] = {"library", "own", "third"};
    for (const RaceCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<KernelCandidate> candidates;
        for (std::size_t i = 0; i < c.passes.size(); ++i)
            candidates.push_back(Candidate(keys[i], c.passes[i]));
        const KernelChoice choice = RaceKernels(candidates, c.forced);
        EXPECT_EQ(choice.Key(), c.expected);
        // Holds for unforced cases too: neither "" nor "nonsense" equals the expected key, so
        // `forced` must be false.
        EXPECT_EQ(choice.forced, c.forced == c.expected);
        if (!choice.forced) {
            for (std::size_t i = 0; i < c.passes.size(); ++i)
                EXPECT_GT(choice.SpeedAgainstFirst(i), 0.0) << keys[i];
        }
    }
}

TEST(KernelRace, AKernelTheProcessorCannotRunIsNeverCalledNorForced) {
    int calls = 0;
    // The barred kernel is given the cheaper work, 1 pass against 8, so it would win if it were
    // raced.
    const KernelCandidate candidates[] = {Candidate("library", 8),
                                          Candidate("own", 1, /*runsHere=*/false, &calls)};
    for (const char* forced : {"", "own"}) {
        SCOPED_TRACE(forced);
        const KernelChoice choice = RaceKernels(candidates, forced);
        EXPECT_EQ(choice.Key(), "library");
        EXPECT_FALSE(choice.forced);
        EXPECT_EQ(choice.SpeedAgainstFirst(1), 0.0);
    }
    EXPECT_EQ(calls, 0);
}

TEST(KernelRace, DescribeNamesTheChoiceAndEachSpeed) {
    const KernelCandidate candidates[] = {Candidate("library", 8), Candidate("own", 1)};
    const std::string text = RaceKernels(candidates, "").Describe();
    // rfind from position 0 is a prefix test; it stops before the second figure, which varies from
    // run to run.
    EXPECT_EQ(text.rfind("own (raced: library 1.00x, own ", 0), 0u) << text;
    EXPECT_EQ(RaceKernels(candidates, "library").Describe(), "library (forced)");
}

} // namespace
