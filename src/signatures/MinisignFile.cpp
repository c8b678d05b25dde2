/*
 * Parses a minisign signature by walking its four lines in order, each step starting where the
 * last one ended, and gives nothing at the first that does not fit. It only splits the file into
 * its parts; no signature is checked here.
 */
#include "signatures/MinisignFile.h"

#include <cstring>

namespace {
constexpr std::string_view kTrusted = "trusted comment: ";
}

std::optional<MinisignSignature> ParseMinisignSignature(std::string_view bytes) {
    const std::optional<CommentLine> untrusted = ReadCommentLine(bytes, "untrusted comment: ");
    if (!untrusted)
        return std::nullopt;
    // 74 bytes: 2 of algorithm, 8 of key ID from offset 2 and 64 of signature from offset 10.
    const std::optional<Base64Line> line = ReadBase64Line(bytes, untrusted->next, 74);
    if (!line || line->next >= bytes.size())
        return std::nullopt;
    const std::optional<CommentLine> trusted = ReadCommentLine(bytes.substr(line->next), kTrusted);
    if (!trusted)
        return std::nullopt;
    // trusted->next counts from the start of the third line, so line->next is added to get a
    // position in bytes.
    const std::optional<Base64Line> global = ReadBase64Line(bytes, line->next + trusted->next, 64);
    if (!global || bytes.substr(global->next).find_first_not_of("\r\n") != std::string_view::npos)
        return std::nullopt;
    MinisignSignature signature;
    if (line->bytes.compare(0, 2, "ED") == 0)
        signature.prehashed = true;
    else if (line->bytes.compare(0, 2, "Ed") != 0)
        return std::nullopt;
    signature.untrustedComment = std::string(untrusted->comment);
    std::memcpy(signature.keyId.data(), line->bytes.data() + 2, signature.keyId.size());
    std::memcpy(signature.signature.data(), line->bytes.data() + 10, signature.signature.size());
    signature.trustedComment = std::string(trusted->comment);
    std::memcpy(signature.globalSignature.data(), global->bytes.data(),
                signature.globalSignature.size());
    return signature;
}

bool LooksLikeMinisign(std::string_view bytes) {
    std::size_t at = 0;
    // The position ends just past the second newline; with fewer than two there is no third line.
    for (int line = 0; line < 2; ++line) {
        at = bytes.find('\n', at);
        if (at == std::string_view::npos)
            return false;
        ++at;
    }
    return bytes.substr(at).starts_with(kTrusted);
}
