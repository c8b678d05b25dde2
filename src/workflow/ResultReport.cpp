#include "workflow/ResultReport.h"

namespace {
const std::u16string kLineEnd = u"\r\n";

// The caption reads "计算文件哈希 [<size>字节]"; the size part starts at its
// 8th UTF-16 unit, the "[". A bare caption has no size part.
std::u16string SizePart(const std::u16string& fileCaption) {
    constexpr std::size_t kSizeStart = 7;
    return fileCaption.size() > kSizeStart ? fileCaption.substr(kSizeStart) : std::u16string();
}
} // namespace

std::u16string BuildReport(const ReportFields& fields, bool bStrMode) {
    std::u16string report;
    report += fields.mdName + u": " + fields.md + kLineEnd;
    report += fields.shaName + u": " + fields.sha + kLineEnd;
    report += u"CRC32: " + fields.crc + kLineEnd;
    if (!bStrMode) {
        report += u"文件: " + fields.fileName + kLineEnd;
        report += u"大小: " + SizePart(fields.fileCaption) + kLineEnd;
        report += u"创建时间: " + fields.createTime + kLineEnd;
        report += u"修改时间: " + fields.modifyTime + kLineEnd;
    }
    return report;
}
