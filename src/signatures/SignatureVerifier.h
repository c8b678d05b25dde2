#pragma once
#include "signatures/SignatureFinder.h"
#include "signatures/SignatureOptions.h"
#include "signatures/SignatureResult.h"

#include <string>
#include <string_view>

// Who signed the checksum list a download is checked against.
//
//   const std::string listBytes = ...;                 // as read for the list
//   SignatureVerifier verifier(DefaultSignatureOptions());
//   for (const FoundSignature& found : FindListSignatures(listPath, listBytes)) {
//       SignatureCheck check = verifier.VerifyList(found, listBytes);
//       if (check.state == SignatureState::Good)
//           ...parse check.signedText as the list, not listBytes...
//   }
//   for (const FoundSignature& found : FindFileSignatures(imagePath))
//       SignatureCheck check = verifier.VerifyFile(found, imagePath);
//
// Each call blocks (gpg runs for OpenPGP; see OpenPgpVerifier.h for how it
// is held to the options' time limit), so call it off the GUI thread. It
// never throws and never crashes on what the files hold; every failure is a
// SignatureCheck with state Error and its reason. The form of a signature is
// read from its bytes (FoundSignature::format), not its name.
//
// Only signed bytes count: a detached signature is checked over exactly the
// bytes the caller passes (those it read of the list, so the list read and
// the bytes checked are one); a clear-signed list and a signify file with
// its message embedded are checked over their signed part, which
// SignatureCheck::signedText holds and which is then what the list says.
class SignatureVerifier {
public:
    explicit SignatureVerifier(SignatureOptions options);

    // A signature of a list: detached beside it (its file is read here; over
    // 1 MiB is Error(TooLarge)), or the list itself when clear-signed, where
    // `listBytes` are the signed message. For a signify file with its
    // message embedded, or a clear-signed copy of the list beside it,
    // `listBytes` may be anything (even empty): the message is what is
    // checked and returned, and `listDiffers` says it is not the bytes given.
    SignatureCheck VerifyList(const FoundSignature& signature, std::string_view listBytes) const;

    // A detached signature of a file itself (an image), read by the check.
    SignatureCheck VerifyFile(const FoundSignature& signature, const std::string& filePath) const;

    const SignatureOptions& Options() const { return m_options; }

private:
    SignatureCheck Detached(const FoundSignature& signature, std::string_view listBytes,
                            const std::string& filePath) const;

    SignatureOptions m_options;
};
