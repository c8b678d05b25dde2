/*
 * Starts hashing a path at construction and gives the running passes away at most once, to a
 * caller whose plan equals the stored one.
 */
#include "workflow/FileHeadStart.h"

#include "workflow/DigestKind.h"

#include <algorithm>

FilePassPlan FileHeadStart::UserPlan(const std::string& path, const AppState& state) {
    FilePassPlan plan;
    plan.path = path;
    const auto algorithms = SettingAlgorithms(state);
    std::copy(algorithms.begin(), algorithms.end(), plan.algorithms.begin());
    return plan;
}

FileHeadStart::FileHeadStart(const std::string& path, const AppState& state)
    : m_plan(UserPlan(path, state)), m_runner(std::make_unique<FilePassRunner>(nullptr)) {
    // Told of nothing until it is taken over: its new owner looks itself.
    m_runner->Start(m_plan);
}

FileHeadStart::~FileHeadStart() {
    if (m_runner)
        m_runner->Cancel();
}

// The runner leaves the member before the plans are compared, so a mismatch uses up the only
// chance too. Algorithms are compared by address: both plans must point at the same objects.
std::unique_ptr<FilePassRunner> FileHeadStart::Take(const FilePassPlan& plan) {
    std::unique_ptr<FilePassRunner> runner = std::move(m_runner);
    if (runner && (plan.path != m_plan.path || plan.algorithms != m_plan.algorithms))
        runner.reset();
    return runner;
}
