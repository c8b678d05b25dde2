/*
 * Turns each file run event into one line of text, appended to a single list in the order of the
 * calls, so that a test can compare a whole run with a list of strings. PassEvents builds the
 * expected lines of a pass in the same wording, and BoxesIn turns the box lines back into numbers.
 */
#include "support/RecordingEvents.h"

#include <sstream>

void RecordingEvents::RunBegan(FileRunKind kind) {
    calls.push_back(kind == FileRunKind::WholeFile ? "run file" : "run row");
}

void RecordingEvents::PassBegan(HashRow /*row*/, const DigestAlgorithm& algorithm) {
    calls.push_back("began " + std::string(algorithm.name));
}

void RecordingEvents::PassReached(HashRow row, double share) {
    std::ostringstream line;
    // The CRC row spans half the bar: a share of 0.5 gives "box 1443.75" there and "box 2887.5" in
    // the other rows. The stream keeps six significant digits.
    line << "box " << share * (row == HashRow::CRC ? kBarWidth * 0.5 : kBarWidth);
    calls.push_back(line.str());
}

void RecordingEvents::PassEnded(HashRow /*row*/, bool readWhole) {
    calls.push_back(readWhole ? "end" : "end none");
}

void RecordingEvents::RunEnded(FileRunKind /*kind*/, const FileRunOutcome& outcome) {
    switch (outcome.kind) {
    case FileRunOutcome::Kind::Done:
        // An algorithm that could not be checked takes precedence over skipped lists, so only the
        // former is logged when both hold.
        if (!outcome.uncheckedAlgorithm.empty())
            calls.push_back("done, cannot check " + outcome.uncheckedAlgorithm);
        else
            calls.push_back(outcome.listsSkipped ? "done without lists" : "done");
        break;
    case FileRunOutcome::Kind::Cancelled:
        calls.push_back("cancelled");
        break;
    case FileRunOutcome::Kind::Changed:
        calls.push_back("changed");
        break;
    case FileRunOutcome::Kind::Unreadable:
        calls.push_back("unreadable " + std::to_string(outcome.error));
        break;
    }
}

std::vector<std::string> PassEvents(const std::string& algorithm, std::vector<std::string> boxes) {
    std::vector<std::string> calls = {"began " + algorithm};
    calls.insert(calls.end(), boxes.begin(), boxes.end());
    calls.push_back("end");
    return calls;
}

std::vector<double> BoxesIn(const std::vector<std::string>& calls) {
    std::vector<double> boxes;
    // "box " is four characters long, so "box 2887.5" leaves "2887.5" to convert.
    for (const std::string& call : calls)
        if (call.rfind("box ", 0) == 0)
            boxes.push_back(std::stod(call.substr(4)));
    return boxes;
}
