#pragma once
#include <chrono>
#include <string>
#include <vector>

// Where keys are looked for, and how long gpg may take. The defaults are
// what a user's session has; tests point them elsewhere.
struct SignatureOptions {
    // The user's GnuPG home as gpg takes it: $GNUPGHOME, else ~/.gnupg.
    std::string gnupgHome;
    // Folders of keyrings read as well, read-only, never imported into the
    // user's: *.gpg and *.kbx files (binary keyrings, keyboxes) and *.asc.
    std::vector<std::string> distributionKeyringFolders;
    // Folders of signify and minisign public keys (*.pub).
    std::vector<std::string> keyFolders;
    // gpg itself; empty for the one GPGME finds.
    std::string gpgProgram;
    // The most a check that runs gpg may take, from its start to its answer.
    // A signature over a large file adds one second for each 100 MiB. A key
    // looked for in the distribution's keyrings too takes gpg two runs, and
    // a busy machine makes each slower: a hung gpg is still told, while a
    // slow one is not taken for a hung one.
    std::chrono::milliseconds timeout{15000};
};

// The user's: GnuPG home, /usr/share/keyrings, and the key folders
// $XDG_CONFIG_HOME/quorbix/keys (default ~/.config/quorbix/keys),
// /etc/signify and /usr/share/signify-openbsd-keys.
SignatureOptions DefaultSignatureOptions();

// $XDG_CONFIG_HOME/quorbix/keys, else ~/.config/quorbix/keys.
std::string UserKeyFolder();
