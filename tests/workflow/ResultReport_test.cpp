#include "workflow/ResultReport.h"

#include <gtest/gtest.h>
#include <iterator>

namespace {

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
    fields.fileCaption = u"计算文件哈希 [3字节]";
    EXPECT_EQ(BuildReport(fields, true), u"MD5: D41D8CD98F00B204E9800998ECF8427E\r\n"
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
    EXPECT_EQ(BuildReport(fields, true), u"MD4: 31d6cfe0d16ae931b73c59d7e0c089c0\r\n"
                                         u"SHA256: None\r\n"
                                         u"CRC32: \r\n");
}

TEST(BuildReport, FilePageAddsTheFourFileLines) {
    ReportFields fields = EmptyTextUpper();
    fields.shaName = u"SHA256";
    fields.sha = u"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
    fields.fileName = u"/home/u/文档/a b.txt";
    fields.fileCaption = u"计算文件哈希 [500字节]";
    fields.createTime = u"None";
    fields.modifyTime = u"2024-02-29 23:05:09";
    EXPECT_EQ(BuildReport(fields, false),
              u"MD5: D41D8CD98F00B204E9800998ECF8427E\r\n"
              u"SHA256: e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855\r\n"
              u"CRC32: 00000000\r\n"
              u"文件: /home/u/文档/a b.txt\r\n"
              u"大小: [500字节]\r\n"
              u"创建时间: None\r\n"
              u"修改时间: 2024-02-29 23:05:09\r\n");
}

// The size line takes the caption from its 8th UTF-16 unit on; the bare caption
// (no file hashed since the page switch) gives the label alone.
TEST(BuildReport, SizeLineCutsTheCaptionAtItsEighthUnit) {
    struct Case {
        std::u16string caption;
        std::u16string sizeLine;
    };
    const Case cases[] = {
        {u"", u"大小: "},
        {u"计算文件哈希", u"大小: "},
        {u"计算文件哈希 ", u"大小: "},
        {u"计算文件哈希 [", u"大小: ["},
        {u"计算文件哈希 [None字节]", u"大小: [None字节]"},
        {u"计算文件哈希 [5368709120字节]", u"大小: [5368709120字节]"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        ReportFields fields;
        fields.mdName = u"MD5";
        fields.shaName = u"SHA1";
        fields.fileCaption = cases[i].caption;
        EXPECT_EQ(BuildReport(fields, false), u"MD5: \r\nSHA1: \r\nCRC32: \r\n文件: \r\n" +
                                                  cases[i].sizeLine +
                                                  u"\r\n创建时间: \r\n修改时间: \r\n");
    }
}

} // namespace
