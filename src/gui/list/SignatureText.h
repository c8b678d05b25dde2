#pragma once
#include "workflow/ListSignature.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

// A list's signature in the user's words, for the marks, the status and the
// file list: "签名有效：NAME <EMAIL>（指纹 XXXX XXXX …）".
class SignatureText {
    Q_DECLARE_TR_FUNCTIONS(SignatureText)

public:
    // The state with the signer: "签名有效：…", "签名无效：清单已被改动",
    // "签名未验证：没有公钥 KEYID", an expired or revoked key, or why it could
    // not be checked.
    static QString State(const ListSignature& signature);
    // What follows it: the key's validity as gpg sees it, where the key came
    // from, the fingerprint or key file to look up.
    static QStringList Details(const ListSignature& signature);
    // Short, with the list's name: "SHA256SUMS 签名有效（Debian CD signing key）".
    static QString Summary(const ListSignature& signature);
    // Whether a match on the list's value may be shown as good (green).
    static bool Vouches(const ListSignature& signature) {
        return signature.state == SignatureState::Good;
    }
    static QString Reason(SignatureError error);
};
