// The copy-all report on any field texts and line names: CR LF line
// structure, the names in order, and every field verbatim.
#include "workflow/ResultReport.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>

namespace {

// Turns up to 160 fuzzer bytes into at most 80 UTF-16 units, and an odd last byte is dropped: 5
// bytes give 2 units. The bytes are copied raw, so zeros, lone surrogate halves, CR and LF can all
// turn up in a field or a name.
std::u16string ConsumeText(FuzzedDataProvider& input) {
    std::string bytes = input.ConsumeRandomLengthString(160);
    std::u16string text(bytes.size() / 2, u'\0');
    std::memcpy(text.data(), bytes.data(), text.size() * 2);
    return text;
}

// Reads "label field CR LF" at `at` and moves past it.
bool Expect(const std::u16string& report, std::size_t& at, const std::u16string& label,
            const std::u16string& field) {
    const std::u16string line = label + field + u"\r\n";
    // A report that ends too early is a mismatch here, not a read past its end, since compare cuts
    // the range at the string's end. It would throw if `at` lay beyond the end, but `at` moves
    // only over text that has matched.
    if (report.compare(at, line.size(), line) != 0)
        return false;
    at += line.size();
    return true;
}

bool HasLineBreak(const std::u16string& text) {
    return text.find_first_of(u"\r\n") != std::u16string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    ReportFields fields;
    for (std::u16string* field :
         {&fields.mdName, &fields.md, &fields.shaName, &fields.sha, &fields.crc, &fields.fileName,
          &fields.size, &fields.createTime, &fields.modifyTime})
        *field = ConsumeText(input);
    ReportLabels labels;
    for (std::u16string* label :
         {&labels.fileName, &labels.size, &labels.createTime, &labels.modifyTime})
        *label = ConsumeText(input);
    const bool bStrMode = input.ConsumeBool();

    const std::u16string report = BuildReport(fields, labels, bStrMode);

    std::size_t at = 0;
    // The && chain runs left to right and each Expect moves `at`, so the order of these calls is
    // the order of lines being checked. After the first mismatch no later line is tried.
    bool ok = Expect(report, at, fields.mdName + u": ", fields.md) &&
              Expect(report, at, fields.shaName + u": ", fields.sha) &&
              Expect(report, at, u"CRC32: ", fields.crc);
    if (ok && !bStrMode)
        ok = Expect(report, at, labels.fileName + u": ", fields.fileName) &&
             Expect(report, at, labels.size + u": ", fields.size) &&
             Expect(report, at, labels.createTime + u": ", fields.createTime) &&
             Expect(report, at, labels.modifyTime + u": ", fields.modifyTime);
    // Matching all the lines is not enough: `at` must also have reached the end, or extra text
    // after the last line would go unnoticed.
    if (!ok || at != report.size())
        std::abort();

    // Without line breaks in the fields and names, the report is exactly 3 or
    // 7 lines, each ended by CR LF and by nothing else.
    bool plain = true;
    for (const std::u16string* field :
         {&fields.mdName, &fields.md, &fields.shaName, &fields.sha, &fields.crc})
        plain = plain && !HasLineBreak(*field);
    // In string mode the report leaves out these lines, so a line break in one of them must not
    // keep the line count from being checked.
    if (!bStrMode)
        for (const std::u16string* field :
             {&fields.fileName, &fields.size, &fields.createTime, &fields.modifyTime,
              &labels.fileName, &labels.size, &labels.createTime, &labels.modifyTime})
            plain = plain && !HasLineBreak(*field);
    if (plain) {
        std::size_t lines = 0;
        for (std::size_t i = 0; i < report.size(); ++i) {
            // The end of the report is tested first, so that a CR as the last unit counts as a
            // lone one and the unit after it is not read.
            if (report[i] == u'\r' && (i + 1 == report.size() || report[i + 1] != u'\n'))
                std::abort();
            if (report[i] == u'\n' && (i == 0 || report[i - 1] != u'\r'))
                std::abort();
            lines += report[i] == u'\n';
        }
        if (lines != (bStrMode ? 3u : 7u))
            std::abort();
    }
    return 0;
}
