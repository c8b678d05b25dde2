/*
 * Builds the caption in two steps: the kind of failure picks the sentence, and for an unreadable
 * file the errno adds the reason after it.
 */
#include "gui/toolkit/ReadFailureText.h"

#include <cerrno>

QString ReadFailureText::Caption(const FileReadFailure& failure) {
    switch (failure.kind) {
    case FileReadFailure::Kind::None:
        // No failure falls through to the empty caption at the end.
        break;
    case FileReadFailure::Kind::Changed:
        return tr("文件在读取时被修改");
    case FileReadFailure::Kind::Unreadable: {
        const QString reason = Reason(failure.error);
        return reason.isEmpty() ? tr("无法读取文件") : tr("无法读取文件：%1").arg(reason);
    }
    }
    return QString();
}

QString ReadFailureText::Reason(int error) {
    switch (error) {
    case 0:
        return QString();
    case EACCES:
    case EPERM:
        return tr("权限不足");
    case ENOENT:
    case ESTALE:
        return tr("文件已不存在");
    // On Linux EAGAIN is the same number, so a case of its own would be a duplicate label.
    case EWOULDBLOCK: // EAGAIN too: a lease its holder did not give up
        return tr("文件被其他程序占用");
    case EIO:
        return tr("读写错误");
    case ENOMEM:
    case ENFILE:
    case EMFILE:
        return tr("系统资源不足");
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
        return tr("设备不可用");
    case EFBIG:
    case EOVERFLOW:
        return tr("文件过大");
    case ENAMETOOLONG:
        return tr("路径过长");
    case ELOOP:
        return tr("符号链接过多");
    default:
        // An errno without words of its own keeps its number: 22 ends the caption with "错误代码 22".
        return tr("错误代码 %1").arg(error);
    }
}
