#pragma once
#include "workflow/DigestKind.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

// The algorithms a checksum list or a pasted line may stand for, as the list
// and paste parsers know them. Kept apart from the digest table so that the
// parsers need only this file: what a tag, a list's name or a digit count may
// mean. The one bridge to the table is DigestKindOfAlgorithm.
enum class ChecksumAlgorithm {
    MD5,
    MD4,
    MD2,
    SHA1,
    SHA224,
    SHA256,
    SHA384,
    SHA512,
    SHA512_256,
    SHA3_256,
    SHA3_384,
    SHA3_512,
    BLAKE2b512,
    BLAKE2s256,
    SM3,
    CRC32,
};

// A stable key: "MD5", "SHA1", "SHA256", "SHA512/256", "SHA3-256",
// "BLAKE2b-512", "BLAKE2s-256", "SM3", "CRC32", ...
std::string_view ChecksumAlgorithmKey(ChecksumAlgorithm algorithm);

// Hex digits of the algorithm's digest.
std::size_t ChecksumAlgorithmHexLength(ChecksumAlgorithm algorithm);

// The algorithm a tag names, in any case, as the tools write it: "SHA256",
// "SHA-256", "SHA2-256", "sha256", "SHA3-256", "SHA512/256", "SHA-512/256",
// "SHA2-512/256", "SHA512t256", "BLAKE2b" (512 bits, as b2sum means it),
// "BLAKE2b-512", "BLAKE2B-512", "BLAKE2b512", "BLAKE2s", "BLAKE2s-256", "SM3",
// "CRC32", "CRC-32", and "B2" as list names abbreviate BLAKE2b. A '-' or '_'
// before a digit may be left out. No value for any other tag, also not for
// algorithms outside this set ("BLAKE2b-256", "SHA3-224", "RIPEMD160"), so
// their lines are never taken for one of ours.
std::optional<ChecksumAlgorithm> ChecksumAlgorithmForTag(std::string_view tag);

// Every algorithm whose digest has this many hex digits, most common first:
// 8 CRC32; 32 MD5 MD4 MD2; 40 SHA1; 56 SHA224; 64 SHA256 SHA3-256 BLAKE2s-256
// SHA512/256 SM3; 96 SHA384 SHA3-384; 128 SHA512 SHA3-512 BLAKE2b-512. Empty
// for any other length.
std::span<const ChecksumAlgorithm> ChecksumAlgorithmsOfHexLength(std::size_t hexLength);

// The digest table's kind for the algorithm, or no value while the table
// does not offer it.
std::optional<DigestKind> DigestKindOfAlgorithm(ChecksumAlgorithm algorithm);
