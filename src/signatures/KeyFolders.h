#pragma once
#include "signatures/Ed25519KeyFile.h"

#include <optional>
#include <string>
#include <vector>

// Signify and minisign public keys in the key folders, looked up locally
// only: by the name a signature names, else by key number among the *.pub
// files. A key whose number differs from the signature's is never used.
struct FoundKey {
    Ed25519KeyFile key;
    std::string path;
};

struct KeyLookup {
    std::optional<FoundKey> found;
    bool unreadable = false; // a key file of that name or number could not be read
};

KeyLookup FindPublicKey(const std::vector<std::string>& folders, const std::string& name,
                        const KeyNumber& number);
