#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// 1 MiB: no signature, key or checksum list is near it.
inline constexpr std::size_t kSignatureSizeLimit = 1 << 20;

// Where signatures of a list or a file stand, and what form one is in.

enum class SignatureFormat {
    Unknown,
    OpenPgpBinary,      // a detached signature packet (gpg --detach-sign)
    OpenPgpArmoured,    // "-----BEGIN PGP SIGNATURE-----" (gpg --armor --detach-sign)
    OpenPgpClearSigned, // a list that carries its own signature (gpg --clearsign)
    Signify,            // "untrusted comment: " and one base64 line, maybe a message after
    Minisign,           // the same, then a trusted comment and a global signature
};

// Reads the form from the bytes, never from the file's name: a .sig may be
// any of the detached forms.
SignatureFormat DetectSignatureFormat(std::string_view bytes);

struct FoundSignature {
    std::string path; // the signature file; for a clear-signed list, the list itself
    SignatureFormat format = SignatureFormat::Unknown;
    bool overFile = false; // a signature of the file itself rather than of a list
    // The list carries its own signature (clear-signed): the list's bytes are
    // the signed message, and no other file is read.
    bool inList = false;
};

// A list's signatures: the list itself when it is clear-signed (judged from
// `listBytes`, the bytes the caller read of it), then those of LIST.gpg,
// LIST.sign, LIST.asc, LIST.sig, LIST.minisig that are regular files, in that
// order (a clear-signed copy of the list among them is checked as such,
// its signed text being what it says). A file there of no known form is listed with format Unknown,
// so that it is reported rather than passed over.
std::vector<FoundSignature> FindListSignatures(const std::string& listPath,
                                               std::string_view listBytes);

// Detached signatures of a file itself: FILE.sig, FILE.asc (Arch's images).
std::vector<FoundSignature> FindFileSignatures(const std::string& filePath);
