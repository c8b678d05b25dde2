/*
 * Builds the result of a check that failed before any signature was judged, and reduces the
 * results of several signatures to one state. A failed check holds no signatures, so summing it up
 * would replace its error with Malformed.
 */
#include "signatures/SignatureResult.h"

#include <algorithm>

SignatureCheck FailedCheck(SignatureKind kind, SignatureError error) {
    SignatureCheck check;
    check.kind = kind;
    check.state = SignatureState::Error;
    check.error = error;
    return check;
}

// Good beside NoPublicKey sums up to Good, while Good beside RevokedKey gives RevokedKey.
void SumUp(SignatureCheck& check) {
    const auto any = [&](SignatureState state) {
        return std::any_of(check.signatures.begin(), check.signatures.end(),
                           [&](const SignatureResult& one) { return one.state == state; });
    };
    check.error = SignatureError::None;
    if (check.signatures.empty()) {
        check.state = SignatureState::Error;
        check.error = SignatureError::Malformed;
    } else if (any(SignatureState::Bad)) {
        check.state = SignatureState::Bad;
    } else if (any(SignatureState::Error)) {
        check.state = SignatureState::Error;
        for (const SignatureResult& one : check.signatures)
            if (one.state == SignatureState::Error) {
                check.error = one.error;
                break;
            }
    } else if (any(SignatureState::RevokedKey)) {
        check.state = SignatureState::RevokedKey;
    } else if (any(SignatureState::Good)) {
        check.state = SignatureState::Good;
    } else {
        // Just NoPublicKey, ExpiredKey and SignatureAfterKeyExpiry are left here, and the empty
        // case is dealt with above, so front() exists.
        check.state = check.signatures.front().state;
    }
}
