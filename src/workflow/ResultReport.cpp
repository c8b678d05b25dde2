/*
 * Builds the copied report by appending one line per digest row in the order MD, SHA, CRC, then
 * the file lines unless bStrMode is set. An empty value still gets its line, with nothing after
 * the colon.
 */
#include "workflow/ResultReport.h"

#include "engines/DigestAlgorithm.h"

namespace {
const std::u16string kLineEnd = u"\r\n";

std::u16string Line(const std::u16string& name, const std::u16string& value) {
    return name + u": " + value + kLineEnd;
}
} // namespace

std::u16string BuildReport(const ReportFields& fields, const ReportLabels& labels, bool bStrMode) {
    std::u16string report;
    report += Line(fields.mdName, fields.md);
    report += Line(fields.shaName, fields.sha);
    // The CRC row has one algorithm; its name is the table's.
    const std::string_view crcName = SelectDigest(HashRow::CRC, 0).name;
    // Widens the name char by char, which is right only while it is ASCII.
    report += Line(std::u16string(crcName.begin(), crcName.end()), fields.crc);
    if (!bStrMode) {
        report += Line(labels.fileName, fields.fileName);
        report += Line(labels.size, fields.size);
        report += Line(labels.createTime, fields.createTime);
        report += Line(labels.modifyTime, fields.modifyTime);
    }
    return report;
}
