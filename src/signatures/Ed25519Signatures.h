#pragma once
#include "signatures/SignatureResult.h"
#include "signatures/SignedData.h"

#include <string>
#include <string_view>
#include <vector>

// Signify and minisign signatures, checked with the public keys of the key
// folders (see KeyFolders.h). `signature` is the signature file's bytes.

// Signify. A signature with an embedded message is checked over that
// message, which becomes the check's signedText; `data` is then not read.
SignatureCheck CheckSignify(std::string_view signature, const SignedData& data,
                            const std::vector<std::string>& keyFolders);

// Minisign, legacy and prehashed; the trusted comment is checked too.
SignatureCheck CheckMinisign(std::string_view signature, const SignedData& data,
                             const std::vector<std::string>& keyFolders);
