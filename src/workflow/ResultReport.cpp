#include "workflow/ResultReport.h"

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
    report += Line(u"CRC32", fields.crc);
    if (!bStrMode) {
        report += Line(labels.fileName, fields.fileName);
        report += Line(labels.size, fields.size);
        report += Line(labels.createTime, fields.createTime);
        report += Line(labels.modifyTime, fields.modifyTime);
    }
    return report;
}
