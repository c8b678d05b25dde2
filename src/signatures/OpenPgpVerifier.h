#pragma once
#include "signatures/SignatureOptions.h"
#include "signatures/SignatureResult.h"
#include "signatures/SignedData.h"

#include <string_view>

// OpenPGP signatures through GPGME, which runs gpg.
//
// Keys: first the user's keyring as gpg sees it (pubring.kbx or pubring.gpg
// of the GnuPG home, with a copy of its trustdb.gpg, so the key's validity
// is the user's); the signatures whose key is not there are checked once
// more against the distribution keyrings. Each pass runs gpg with a home of
// its own, a fresh private folder whose gpg.conf names those keyrings
// ("no-default-keyring", "keyring FILE") and turns off key retrieval: no
// network look-up whatever the user's gpg.conf says, and nothing is written
// to the user's home or to a distribution keyring (gpg brings the trustdb's
// copy up to date in the private home; armoured keyrings, which gpg cannot
// name as a keyring, are imported into the private home's own keyring).
// The private homes are removed after the check.
//
// Time: the check runs in a child process of its own group, which the
// caller waits for up to the time limit; then the group (gpg with it) is
// killed and the result is Error(GpgTimedOut). A hung gpg-agent or gpg thus
// never holds the caller past the limit.

// A detached signature (binary or armoured) over `data`.
SignatureCheck VerifyOpenPgpDetached(std::string_view signature, const SignedData& data,
                                     const SignatureOptions& options);

// A clear-signed message, as ClearSignedText::armoured holds it.
SignatureCheck VerifyOpenPgpClearSigned(std::string_view armoured, const SignatureOptions& options);
