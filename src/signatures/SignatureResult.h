#pragma once
#include <cstdint>
#include <string>
#include <vector>

// What checking a signature gave, as plain values; the windows word them.

enum class SignatureKind {
    OpenPgp,  // GnuPG: detached (binary or armoured) or clear-signed
    Signify,  // OpenBSD's signify, detached or with the message embedded
    Minisign, // minisign, legacy ("Ed") or prehashed ("ED")
};

enum class SignatureState {
    Good,        // the signed bytes are as the key's holder signed them
    Bad,         // the bytes or the signature were changed (or one of several signatures is bad)
    NoPublicKey, // no key at hand for it: keyId/fingerprint say which one to look up
    ExpiredKey,  // made while the key was valid; the key has expired since
    RevokedKey,  // the key was revoked by its holder
    SignatureAfterKeyExpiry, // made after the key had expired
    Error,                   // nothing could be said; `error` tells why
};

enum class SignatureError {
    None,
    Malformed,            // not a signature of a known form, or cut short
    TooLarge,             // a signature or list over the limit (1 MiB)
    Unreadable,           // the signature or the signed file could not be read
    UnsupportedAlgorithm, // a form we know, with an algorithm we do not check
    GpgMissing,           // GnuPG (gpg) is not installed or GPGME cannot run it
    GpgTimedOut,          // gpg did not answer within the time limit
    UnreadableKeyring,    // a keyring or a key file that is there could not be read
    SignatureExpired,     // the signature itself carries an expiry date, now past
    GpgFailed,            // gpg ran and failed in another way
};

// The key's validity as gpg sees it in the user's keyring (its web of
// trust). NotApplicable for signify and minisign, whose keys are taken as
// the user put them in a key folder.
enum class KeyValidity {
    NotApplicable,
    Unknown, // not certified by the user nor by anyone the user trusts
    Never,   // the user said never to trust it
    Marginal,
    Full,
    Ultimate, // one of the user's own keys
};

// One signature.
struct SignatureResult {
    SignatureKind kind = SignatureKind::OpenPgp;
    SignatureState state = SignatureState::Error;
    SignatureError error = SignatureError::None; // set when state is Error
    // The key, as its tools show it: OpenPGP's fingerprint (or the long key
    // ID when the signature names no more), minisign's key ID (hex, up to 16 digits),
    // signify's key number in hex. Set for NoPublicKey too.
    std::string keyId;
    std::string fingerprint; // OpenPGP: the primary key's fingerprint, once the key is known
    std::string userId;      // OpenPGP: the key's first user ID ("Name (comment) <mail>")
    std::string signerName;
    std::string signerEmail;
    KeyValidity validity = KeyValidity::NotApplicable;
    // OpenPGP: the key came from a distribution keyring (/usr/share/keyrings),
    // not the user's own.
    bool distributionKeyring = false;
    // Signify and minisign: the public key file used; for NoPublicKey, the
    // file the signature named, if any ("openbsd-74-base.pub").
    std::string keyFile;
    std::string trustedComment; // minisign's signed comment
    std::int64_t signedAt = 0;  // seconds since 1970 when the signature tells; else 0
};

// A whole signature file (or clear-signed list), which may hold several
// signatures. `state` sums them up:
//   Bad when any is Bad; else Error when any is one; else RevokedKey when
//   any key is revoked; else Good when at least one is Good (the others'
//   keys being missing or expired are in `signatures`); else the first one's.
struct SignatureCheck {
    SignatureKind kind = SignatureKind::OpenPgp;
    SignatureState state = SignatureState::Error;
    SignatureError error = SignatureError::None;
    std::vector<SignatureResult> signatures;
    // The bytes the signature covers, which are what the caller may trust
    // and should read as the list: the list's bytes as given for a detached
    // signature, the signed text of a clear-signed list (dash escapes
    // removed, line ends as written), a signify file's embedded message.
    // Set whenever the signature file could be split, whatever the state:
    // only with Good is it known to come from the key's holder.
    std::string signedText;
    // A clear-signed list held lines outside its first signed text (before
    // its armour, after its signature, or a second message): they are not
    // in signedText.
    bool ignoredLines = false;
    // A signify file's embedded message (or a clear-signed copy of the list
    // beside it) is not the list's bytes as given:
    // what the list says is signedText, not what was read of the list.
    bool listDiffers = false;
};

// A check of one signature alone, with state and error.
SignatureCheck FailedCheck(SignatureKind kind, SignatureError error);
// Sums `check.signatures` into `check.state` and `check.error` as above.
void SumUp(SignatureCheck& check);
