#pragma once
#include "signatures/SignatureResult.h"

#include <string>

// What the signatures of one checksum list (or of a file itself) said, summed
// up as a verdict carries it; the windows word it.
struct ListSignature {
    // The list's file name as it stands in the folder ("SHA256SUMS"); for a
    // file's own signature, the file's name.
    std::string listName;
    // The signature file that decided ("SHA256SUMS.gpg"); the list's own
    // name when it is clear-signed.
    std::string signatureName;
    bool overFile = false; // a signature of the file itself, not of a list
    SignatureKind kind = SignatureKind::OpenPgp;
    // Bad also when the signed message is not the list as read (a signify
    // file with another message embedded): that list is not what was signed.
    SignatureState state = SignatureState::Error;
    SignatureError error = SignatureError::None;
    // The signature that decided: the bad one, else the first good one,
    // else the first one. Empty fields where the check could not tell.
    SignatureResult signer;

    // The list's digests are not to be trusted at all.
    bool Discredits() const { return state == SignatureState::Bad; }
    bool operator==(const ListSignature& other) const {
        return listName == other.listName && signatureName == other.signatureName &&
               overFile == other.overFile && kind == other.kind && state == other.state &&
               error == other.error && signer.keyId == other.signer.keyId &&
               signer.userId == other.signer.userId && signer.keyFile == other.signer.keyFile;
    }
};
