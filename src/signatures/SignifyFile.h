#pragma once
#include "signatures/Ed25519KeyFile.h"

#include <optional>
#include <string>
#include <string_view>

// A signify signature file:
//   untrusted comment: verify with openbsd-74-base.pub
//   base64 of "Ed" + 8-byte key number + 64-byte Ed25519 signature
// and, when made with `signify -S -e`, the signed message itself after these
// two lines (OpenBSD's SHA256.sig holds its list so).
struct SignifySignature {
    std::string comment;
    KeyNumber keyNumber{};
    Ed25519Signature signature{};
    bool embedded = false; // a message follows the two lines
    std::string message;   // that message, byte for byte
};

std::optional<SignifySignature> ParseSignifySignature(std::string_view bytes);

// The key file the comment names ("verify with NAME.pub"): its bare name,
// or empty when the comment names none or names a path.
std::string SignifyNamedKey(std::string_view comment);
