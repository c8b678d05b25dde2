#pragma once
#include "signatures/Ed25519.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A signify or minisign public key file; both tools write the same form:
//   untrusted comment: <text>
//   base64 of "Ed" + 8-byte key number + 32-byte Ed25519 public key
using KeyNumber = std::array<std::uint8_t, 8>;

struct Ed25519KeyFile {
    std::string comment;
    KeyNumber keyNumber{};
    Ed25519PublicKey key{};
};

std::optional<Ed25519KeyFile> ParseEd25519KeyFile(std::string_view bytes);

// The key number as signify and minisign show it: signify's bytes in order,
// minisign's as the little-endian number it is, in upper-case hex without
// leading zeros (as its key file's comment and its -V output write it).
std::string SignifyKeyText(const KeyNumber& number);
std::string MinisignKeyText(const KeyNumber& number);

// The first line of a signify or minisign file: "untrusted comment: <text>",
// and the offset just past its line feed; nullopt when the file does not
// start so.
struct CommentLine {
    std::string_view comment;
    std::size_t next = 0;
};
std::optional<CommentLine> ReadCommentLine(std::string_view bytes, std::string_view prefix);

// One base64 line from `at` (ending in a line feed or at the end), decoded
// and of exactly `size` bytes; `next` is past its line feed.
struct Base64Line {
    std::string bytes;
    std::size_t next = 0;
};
std::optional<Base64Line> ReadBase64Line(std::string_view bytes, std::size_t at, std::size_t size);
