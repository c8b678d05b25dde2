#pragma once
#include "platform/FileReadFailure.h"

#include <QCoreApplication>
#include <QString>

// The status caption of a file run that gave no values: why, in the user's
// language. The core hands over the kind and the errno; the words are here.
class ReadFailureText {
    Q_DECLARE_TR_FUNCTIONS(ReadFailureText)

public:
    // "文件在读取时被修改", "无法读取文件：权限不足", "无法读取文件".
    static QString Caption(const FileReadFailure& failure);
    // The reason an errno gives, as the caption's end; empty for 0.
    static QString Reason(int error);
};
