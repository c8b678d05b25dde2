#pragma once
#include "engines/DigestAlgorithm.h"

#include <string>
#include <vector>

// The file names checksum lists go by, as patterns for the file managers that
// show an entry only on files of some names. Built from the digest table (each
// algorithm's name and spellings, the tags list names carry; a '/' of a name
// written '-', as in sha512-256) and the forms publishers name lists by:
// names holding "SUMS" or "CHECKSUM", "<alg>sum" alone or before an extension,
// NAME.<alg>, NAME.<alg>sum, NAME.<alg>.txt, NAME.DIGESTS, *.sfv, and an
// algorithm's name in capitals, alone or with an extension (SHA256.sig).

// Globs of '*' and '?' alone (all that Thunar's patterns know), matched with
// case against the whole name: each form in lower case, in capitals and with
// a capital first letter (a.Sha1, Sha384Sums). One-file forms want a NAME
// before the dot, as the program does.
std::vector<std::string> ChecksumListGlobs(DigestTableView table = DigestTable());

// Name endings in lower case, for a match that ignores case (Nemo's
// Extensions). Names whose mark is not at their end (SHA256SUMS.gpg,
// CHECKSUM.SHA512-FreeBSD-…, SHASUMS256.txt, SHA256) have none: an ending
// that caught them would catch far too much else.
std::vector<std::string> ChecksumListSuffixes(DigestTableView table = DigestTable());
