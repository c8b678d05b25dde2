/*
 * Checks the exact text that BuildReport makes from the shown values. The last argument chooses
 * the page: true gives the MD, SHA and CRC32 lines only, false adds four file lines whose names
 * come from the labels. Whole strings are compared, so a change in order, separator or line end
 * fails the tests.
 */
#include "workflow/ResultReport.h"

#include <gtest/gtest.h>

namespace {

// The order is file, size, created, modified, the same as that of the lines in the report.
const ReportLabels kDesignLabels{u"文件", u"大小", u"创建时间", u"修改时间"};

// Leaves the four file fields empty; tests that need them set them afterwards.
ReportFields EmptyTextUpper() {
    ReportFields fields;
    fields.mdName = u"MD5";
    fields.md = u"D41D8CD98F00B204E9800998ECF8427E";
    fields.shaName = u"SHA1";
    fields.sha = u"DA39A3EE5E6B4B0D3255BFEF95601890AFD80709";
    fields.crc = u"00000000";
    return fields;
}

TEST(BuildReport, TextPageHasTheThreeValueLinesOnly) {
    ReportFields fields = EmptyTextUpper();
    // File fields are left out on the text page even when they hold something.
    fields.fileName = u"/tmp/a.bin";
    fields.size = u"[3字节]";
    EXPECT_EQ(BuildReport(fields, kDesignLabels, true),
              u"MD5: D41D8CD98F00B204E9800998ECF8427E\r\n"
              u"SHA1: DA39A3EE5E6B4B0D3255BFEF95601890AFD80709\r\n"
              u"CRC32: 00000000\r\n");
}

TEST(BuildReport, TextPageKeepsShownCaseNamesAndMarkers) {
    ReportFields fields;
    fields.mdName = u"MD4";
    fields.md = u"31d6cfe0d16ae931b73c59d7e0c089c0";
    fields.shaName = u"SHA256";
    fields.sha = u"None";
    fields.crc = u"";
    // Values go in as given: lower case stays, "None" is kept, and an empty value still gets its
    // line, with the space after the colon and the \r\n.
    EXPECT_EQ(BuildReport(fields, kDesignLabels, true), u"MD4: 31d6cfe0d16ae931b73c59d7e0c089c0\r\n"
                                                        u"SHA256: None\r\n"
                                                        u"CRC32: \r\n");
}

TEST(BuildReport, FilePageAddsTheFourFileLines) {
    ReportFields fields = EmptyTextUpper();
    fields.shaName = u"SHA256";
    fields.sha = u"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
    fields.fileName = u"/home/u/文档/a b.txt";
    fields.size = u"[500字节]";
    fields.createTime = u"None";
    fields.modifyTime = u"2024-02-29 23:05:09";
    EXPECT_EQ(BuildReport(fields, kDesignLabels, false),
              u"MD5: D41D8CD98F00B204E9800998ECF8427E\r\n"
              u"SHA256: e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855\r\n"
              u"CRC32: 00000000\r\n"
              u"文件: /home/u/文档/a b.txt\r\n"
              u"大小: [500字节]\r\n"
              u"创建时间: None\r\n"
              u"修改时间: 2024-02-29 23:05:09\r\n");
}

// The file lines are named in the user's language; the lines, their order,
// the separators and the line ends stay.
TEST(BuildReport, FileLinesCarryTheNamesGiven) {
    ReportFields fields;
    fields.mdName = u"MD5";
    fields.shaName = u"SHA1";
    fields.fileName = u"/tmp/示例.txt";
    fields.size = u"[1 byte]";
    // The two times were never set, so their lines end right after the separator. The CRC32 name
    // does not come from the labels and stays the same in each language.
    EXPECT_EQ(BuildReport(fields, {u"File", u"Size", u"Created", u"Modified"}, false),
              u"MD5: \r\nSHA1: \r\nCRC32: \r\n"
              u"File: /tmp/示例.txt\r\n"
              u"Size: [1 byte]\r\n"
              u"Created: \r\n"
              u"Modified: \r\n");
    // No file shown: the size line is its name alone.
    fields.size.clear();
    // Only the size was cleared, so the file name set above must still appear.
    EXPECT_EQ(BuildReport(fields, kDesignLabels, false),
              u"MD5: \r\nSHA1: \r\nCRC32: \r\n文件: /tmp/示例.txt\r\n大小: \r\n创建时间: "
              u"\r\n修改时间: \r\n");
}

} // namespace
