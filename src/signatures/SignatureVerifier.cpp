/*
 * Reads the bytes of a signature the finder listed and hands them to the check for their form:
 * OpenPGP with the full options, signify and minisign with the key folders. Both public calls come
 * down to Detached, except for a list that carries its own signature, which goes to ClearSigned.
 * An empty file path tells Detached that the signature is a list's. Failures found here come back
 * as a SignatureCheck with state Error.
 */
#include "signatures/SignatureVerifier.h"

#include "platform/AtomicFile.h"
#include "signatures/ClearSignedText.h"
#include "signatures/Ed25519Signatures.h"
#include "signatures/OpenPgpVerifier.h"

#include <utility>

namespace {

// Unknown falls under OpenPgp too, so a file of no known form is reported as a failed OpenPGP
// check.
SignatureKind KindOf(SignatureFormat format) {
    switch (format) {
    case SignatureFormat::Signify:
        return SignatureKind::Signify;
    case SignatureFormat::Minisign:
        return SignatureKind::Minisign;
    default:
        return SignatureKind::OpenPgp;
    }
}

SignatureError ErrorOfRead(ReadOutcome outcome) {
    return outcome == ReadOutcome::TooLarge ? SignatureError::TooLarge : SignatureError::Unreadable;
}

SignatureCheck ClearSigned(std::string_view bytes, const SignatureOptions& options) {
    const std::optional<ClearSignedText> split = SplitClearSigned(bytes);
    if (!split)
        return FailedCheck(SignatureKind::OpenPgp, SignatureError::Malformed);
    // The verdict and the text come from one split of the same bytes; lines outside the signed
    // text reach the caller only as the ignoredLines flag.
    SignatureCheck check = VerifyOpenPgpClearSigned(split->armoured, options);
    check.signedText = split->text;
    check.ignoredLines = split->ignoredLines;
    return check;
}

} // namespace

SignatureVerifier::SignatureVerifier(SignatureOptions options) : m_options(std::move(options)) {}

SignatureCheck SignatureVerifier::VerifyList(const FoundSignature& signature,
                                             std::string_view listBytes) const {
    if (!signature.inList)
        return Detached(signature, listBytes, {});
    // signature.path is not opened on this way: the verdict is on the bytes the caller read, even
    // if the list has changed on disk since.
    if (listBytes.size() > kSignatureSizeLimit)
        return FailedCheck(SignatureKind::OpenPgp, SignatureError::TooLarge);
    return ClearSigned(listBytes, m_options);
}

SignatureCheck SignatureVerifier::VerifyFile(const FoundSignature& signature,
                                             const std::string& filePath) const {
    if (signature.inList)
        return FailedCheck(SignatureKind::OpenPgp, SignatureError::Malformed);
    return Detached(signature, {}, filePath);
}

SignatureCheck SignatureVerifier::Detached(const FoundSignature& signature,
                                           std::string_view listBytes,
                                           const std::string& filePath) const {
    // The finder's format only labels failures; which check runs is decided below from the bytes
    // just read.
    const SignatureKind kind = KindOf(signature.format);
    if (filePath.empty() && listBytes.size() > kSignatureSizeLimit)
        return FailedCheck(kind, SignatureError::TooLarge);
    SmallFile file;
    if (const ReadOutcome read = ReadSmallFile(signature.path, kSignatureSizeLimit, file);
        read != ReadOutcome::Read)
        return FailedCheck(kind, ErrorOfRead(read));
    // The form as the bytes are now, which is what is checked.
    const SignedData data{listBytes, filePath};
    switch (DetectSignatureFormat(file.bytes)) {
    case SignatureFormat::OpenPgpBinary:
    case SignatureFormat::OpenPgpArmoured:
        return VerifyOpenPgpDetached(file.bytes, data, m_options);
    case SignatureFormat::Signify: {
        SignatureCheck check = CheckSignify(file.bytes, data, m_options.keyFolders);
        // Set for lists alone: with a file there are no list bytes to compare.
        check.listDiffers = filePath.empty() && check.signedText != listBytes;
        return check;
    }
    case SignatureFormat::Minisign:
        return CheckMinisign(file.bytes, data, m_options.keyFolders);
    case SignatureFormat::OpenPgpClearSigned: {
        // A clear-signed copy of the list beside it says what it signs
        // itself; a file cannot be signed so.
        if (!filePath.empty())
            return FailedCheck(kind, SignatureError::Malformed);
        // The copy's own text is checked and listBytes is only compared with it, so a copy that
        // differs can still be Good.
        SignatureCheck check = ClearSigned(file.bytes, m_options);
        check.listDiffers = check.signedText != listBytes;
        return check;
    }
    default:
        return FailedCheck(kind, SignatureError::Malformed);
    }
}
