#pragma once
#include <string>

// What the copy-all report is built from: the texts exactly as the window
// shows them.
struct ReportFields {
    std::u16string mdName;      // caption of the MD row label, e.g. u"MD5"
    std::u16string md;          // txtMd5
    std::u16string shaName;     // caption of the SHA row label, e.g. u"SHA256"
    std::u16string sha;         // txtSha1
    std::u16string crc;         // txtCrc32
    std::u16string fileName;    // txtFileName
    std::u16string fileCaption; // caption of the file page, "计算文件哈希 [500字节]"
    std::u16string createTime;  // txtCreateTime
    std::u16string modifyTime;  // txtModifyTime
};

// The report lines, each ended by CR LF; the four file lines only when the
// file page is shown (bStrMode false).
std::u16string BuildReport(const ReportFields& fields, bool bStrMode);
