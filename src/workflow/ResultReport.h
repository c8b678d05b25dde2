#pragma once
#include <string>

// What the copy-all report is built from: the texts exactly as the window
// shows them.
struct ReportFields {
    std::u16string mdName;     // caption of the MD row label, e.g. u"MD5"
    std::u16string md;         // txtMd5
    std::u16string shaName;    // caption of the SHA row label, e.g. u"SHA256"
    std::u16string sha;        // txtSha1
    std::u16string crc;        // txtCrc32
    std::u16string fileName;   // txtFileName
    std::u16string size;       // the shown file's size, "[500字节]"; empty while no file is shown
    std::u16string createTime; // txtCreateTime
    std::u16string modifyTime; // txtModifyTime
};

// The names of the four file lines in the user's language, e.g. u"文件".
struct ReportLabels {
    std::u16string fileName;
    std::u16string size;
    std::u16string createTime;
    std::u16string modifyTime;
};

// The report lines, each "name: value" ended by CR LF; the four file lines
// only when the file page is shown (bStrMode false).
std::u16string BuildReport(const ReportFields& fields, const ReportLabels& labels, bool bStrMode);
