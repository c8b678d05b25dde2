/*
 * Puts the result of a signature check into translated words at three lengths: State gives the
 * outcome with the signer, Details the lines that go with it, and Summary a short phrase led by
 * the list's name. All three read the same ListSignature and keep nothing between calls. A signer
 * is named by the best identity the check yielded, and an outcome without words of its own ends in
 * a general "could not be verified" text.
 */
#include "gui/list/SignatureText.h"

#include <QByteArray>
#include <QFile>

namespace {

QString FromUtf8(const std::string& text) {
    // The size is passed along, so a null byte inside the text does not cut it short.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString FileName(const std::string& path) {
    // The part after the last slash, or the whole path when it has none, decoded the way Qt
    // decodes file names.
    const std::size_t slash = path.rfind('/');
    return QFile::decodeName(
        QByteArray::fromStdString(slash == std::string::npos ? path : path.substr(slash + 1)));
}

// "ABCD EF01 …" as gpg prints a fingerprint, in groups of four.
QString Grouped(const std::string& hex) {
    QString out;
    for (std::size_t i = 0; i < hex.size(); ++i) {
        // The space goes before each group except the first, so "ABCDEF01" gives "ABCD EF01" with
        // nothing trailing.
        if (i > 0 && i % 4 == 0)
            out += QLatin1Char(' ');
        out += QLatin1Char(hex[i]);
    }
    return out;
}

// "NAME <EMAIL>" for OpenPGP; the key file for signify and minisign.
QString Signer(const SignatureResult& signer) {
    // Falls back step by step: the full user ID, the name with its email when there is one, the
    // key file's name, and last the key ID, which may itself be empty.
    if (!signer.userId.empty())
        return FromUtf8(signer.userId);
    if (!signer.signerName.empty())
        return signer.signerEmail.empty()
                   ? FromUtf8(signer.signerName)
                   : FromUtf8(signer.signerName + " <" + signer.signerEmail + ">");
    if (!signer.keyFile.empty())
        return FileName(signer.keyFile);
    return FromUtf8(signer.keyId);
}

QString ShortSigner(const SignatureResult& signer) {
    // Leaves the email out when a separate name is known; otherwise the fallbacks are those of
    // Signer.
    if (!signer.signerName.empty())
        return FromUtf8(signer.signerName);
    return Signer(signer);
}

} // namespace

QString SignatureText::Reason(SignatureError error) {
    // There is no default label, so a compiler that checks enum switches can point out an error
    // added later without words. At run time such a value gets the last line, as None does.
    switch (error) {
    case SignatureError::None:
        break;
    case SignatureError::Malformed:
        return tr("签名文件格式不对");
    case SignatureError::TooLarge:
        return tr("签名或清单过大");
    case SignatureError::Unreadable:
        return tr("无法读取签名或所签的文件");
    case SignatureError::UnsupportedAlgorithm:
        return tr("不支持该签名算法");
    case SignatureError::GpgMissing:
        return tr("没有安装 GnuPG（gpg）");
    case SignatureError::GpgTimedOut:
        return tr("gpg 未及时应答");
    case SignatureError::UnreadableKeyring:
        return tr("无法读取密钥环或密钥文件");
    case SignatureError::SignatureExpired:
        return tr("签名已过期");
    case SignatureError::GpgFailed:
        return tr("gpg 出错");
    }
    return tr("原因不明");
}

QString SignatureText::State(const ListSignature& signature) {
    const SignatureResult& signer = signature.signer;
    switch (signature.state) {
    case SignatureState::Good: {
        QString who = Signer(signer);
        // The fingerprint is preferred, and a key ID stands in only for kinds other than OpenPGP.
        // The two-argument arg() fills both places in one pass, so a "%2" inside a signer's name
        // is not taken for a place to fill.
        if (!signer.fingerprint.empty())
            who = tr("%1（指纹 %2）").arg(who, Grouped(signer.fingerprint));
        else if (signature.kind != SignatureKind::OpenPgp && !signer.keyId.empty())
            who = tr("%1（密钥 ID %2）").arg(who, FromUtf8(signer.keyId));
        return tr("签名有效：%1").arg(who);
    }
    case SignatureState::Bad:
        // overFile tells a signature over the file itself from one over a checksum list.
        return signature.overFile ? tr("签名无效：文件已被改动") : tr("签名无效：清单已被改动");
    case SignatureState::NoPublicKey:
        return tr("签名未验证：没有公钥 %1").arg(FromUtf8(signer.keyId));
    case SignatureState::ExpiredKey:
        return tr("签名有效，但密钥已过期：%1").arg(Signer(signer));
    case SignatureState::RevokedKey:
        return tr("签名不可信：密钥已被吊销：%1").arg(Signer(signer));
    case SignatureState::SignatureAfterKeyExpiry:
        return tr("签名不可信：签名晚于密钥到期：%1").arg(Signer(signer));
    case SignatureState::Error:
        break;
    }
    return tr("签名未能验证：%1").arg(Reason(signature.error));
}

QStringList SignatureText::Details(const ListSignature& signature) {
    QStringList lines;
    const SignatureResult& signer = signature.signer;
    // Gives one hint for finding the key: the key file's name, else a fingerprint that differs
    // from the key ID, else, for OpenPGP, the key ID. When fingerprint and key ID are equal the
    // second test fails, and an OpenPGP signature still gets its line from the third.
    if (signature.state == SignatureState::NoPublicKey) {
        if (!signer.keyFile.empty())
            lines << tr("需要公钥文件 %1，放在 %2")
                         .arg(FileName(signer.keyFile), QStringLiteral("~/.config/quorbix/keys"));
        else if (!signer.fingerprint.empty() && signer.fingerprint != signer.keyId)
            lines << tr("要查找的指纹：%1").arg(Grouped(signer.fingerprint));
        else if (signature.kind == SignatureKind::OpenPgp && !signer.keyId.empty())
            lines << tr("要查找的指纹：%1").arg(Grouped(signer.keyId));
    }
    // How far the key is certified is said only beside an OpenPGP signature that held; for any
    // other outcome it could be read as a good word for the signature.
    if (signature.kind == SignatureKind::OpenPgp && signature.state == SignatureState::Good) {
        switch (signer.validity) {
        case KeyValidity::NotApplicable:
            break;
        case KeyValidity::Unknown:
            lines << tr("该密钥未经你认证");
            break;
        case KeyValidity::Never:
            lines << tr("你已设定不信任该密钥");
            break;
        case KeyValidity::Marginal:
            lines << tr("该密钥仅经部分认证");
            break;
        case KeyValidity::Full:
            lines << tr("该密钥已经认证");
            break;
        case KeyValidity::Ultimate:
            lines << tr("这是你自己的密钥");
            break;
        }
        if (signer.distributionKeyring)
            lines << tr("密钥来自系统密钥环");
    }
    if (!signature.signatureName.empty())
        lines << tr("签名文件：%1").arg(FileName(signature.signatureName));
    return lines;
}

QString SignatureText::Summary(const ListSignature& signature) {
    const QString list = FileName(signature.listName);
    switch (signature.state) {
    case SignatureState::Good:
        return tr("%1 签名有效（%2）").arg(list, ShortSigner(signature.signer));
    case SignatureState::Bad:
        return tr("%1 签名无效").arg(list);
    case SignatureState::NoPublicKey:
        return tr("%1 签名未验证：没有公钥").arg(list);
    case SignatureState::ExpiredKey:
        return tr("%1 签名有效，但密钥已过期").arg(list);
    case SignatureState::RevokedKey:
        return tr("%1 签名不可信：密钥已被吊销").arg(list);
    case SignatureState::SignatureAfterKeyExpiry:
        return tr("%1 签名不可信：签名晚于密钥到期").arg(list);
    case SignatureState::Error:
        break;
    }
    return tr("%1 签名未能验证").arg(list);
}
