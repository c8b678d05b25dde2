#pragma once
#include "signatures/Ed25519KeyFile.h"

#include <optional>
#include <string>
#include <string_view>

// A minisign signature file:
//   untrusted comment: <text>
//   base64 of "Ed" (legacy: over the message) or "ED" (prehashed: over its
//     BLAKE2b-512) + 8-byte key ID + 64-byte Ed25519 signature
//   trusted comment: <text>
//   base64 of the 64-byte global signature over that signature + the
//     trusted comment's text
struct MinisignSignature {
    std::string untrustedComment;
    bool prehashed = false;
    KeyNumber keyId{};
    Ed25519Signature signature{};
    std::string trustedComment;
    Ed25519Signature globalSignature{};
};

std::optional<MinisignSignature> ParseMinisignSignature(std::string_view bytes);

// Whether bytes look like minisign's rather than signify's: the third line
// is a trusted comment.
bool LooksLikeMinisign(std::string_view bytes);
