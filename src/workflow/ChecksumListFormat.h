#pragma once
#include "workflow/DigestKind.h"

#include <optional>
#include <string>
#include <string_view>

// What a checksum list's file name says about its lines, as publishers name
// their lists. Case does not matter, except in a name that is only an
// algorithm. The forms are those of ChecksumListNameForms
// (engines/ChecksumListNames.h), tried in its order; the file managers'
// entries are made from the same table.
//
// Lists for many files:
//   - any name holding "SUMS" or "CHECKSUM": SHA256SUMS, MD5SUMS.txt,
//     SHASUMS256.txt, b2sums.txt, CHECKSUMS, Fedora-…-x86_64-CHECKSUM,
//     project_1.2.3_checksums.txt, terraform_1.6.0_SHA256SUMS;
//   - "<alg>sum" as a word: sha256sum.txt, md5sum.txt, b2sum.txt;
//   - a name that is an algorithm in capitals, alone or with an extension:
//     SHA256, SHA256.sig;
//   - *.sfv ("name CRC" lines).
// Lists for one file, NAME.<alg>, NAME.<alg>sum and NAME.<alg>.txt for every
// algorithm (x.iso.sha256, x.iso.sha256sum, x.tar.gz.sha3-256, x.b2, x.md5)
// and NAME.DIGESTS: a line that is only a digest, or names standard input
// ("-" as "sha256sum < x > x.sha256" writes, "stdin" as openssl dgst does),
// applies to NAME.
//
// The algorithm, when the name gives one, is the tag right before "sum"/"sums"
// (SHA256SUMS, sha3-256sums, b2sums.txt, sha256sum.txt), after SHASUMS
// (SHASUMS256.txt), next to CHECKSUM (CHECKSUM.SHA512-FreeBSD-14.0-…,
// sha256_checksums.txt), the one-file list's extension, or the capitals name.
// A name that says an algorithm the table lacks (B3SUMS, b3sum.txt, x.b3,
// RIPEMD160SUMS, x.xxh128, XXH128SUMS, any "<alg>SUMS" whose tag of letters
// and digits is no algorithm of ours) is a list whose untagged lines cannot
// be checked: `unsupported` names that algorithm, and the lengths of its
// digests are never taken for one of ours.
// Otherwise the lines' tags or lengths decide.
struct ChecksumListFormat {
    bool sfv = false;                    // "name HEX" lines (a .sfv list)
    std::optional<DigestKind> algorithm; // the algorithm the name implies, if any
    std::string stem;                    // NAME of a one-file list, else empty
    // The algorithm the name implies when the table lacks it ("BLAKE3"),
    // else empty; `algorithm` then has no value.
    std::string unsupported;
};

// The format of a list by its file name (no folder part), or no value when the
// name is not a checksum list's.
std::optional<ChecksumListFormat> ChecksumListFormatOf(std::string_view fileName);
