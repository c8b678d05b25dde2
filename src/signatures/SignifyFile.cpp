#include "signatures/SignifyFile.h"

#include <cstring>

std::optional<SignifySignature> ParseSignifySignature(std::string_view bytes) {
    const std::optional<CommentLine> comment = ReadCommentLine(bytes, "untrusted comment: ");
    if (!comment)
        return std::nullopt;
    const std::optional<Base64Line> line = ReadBase64Line(bytes, comment->next, 74);
    // The line feed after the base64 ends the signature; signify writes it always.
    if (!line || line->bytes.compare(0, 2, "Ed") != 0 || line->next <= comment->next ||
        bytes[line->next - 1] != '\n')
        return std::nullopt;
    SignifySignature signature;
    signature.comment = std::string(comment->comment);
    std::memcpy(signature.keyNumber.data(), line->bytes.data() + 2, signature.keyNumber.size());
    std::memcpy(signature.signature.data(), line->bytes.data() + 10, signature.signature.size());
    signature.embedded = line->next < bytes.size();
    signature.message = std::string(bytes.substr(line->next));
    return signature;
}

std::string SignifyNamedKey(std::string_view comment) {
    constexpr std::string_view kVerifyWith = "verify with ";
    if (!comment.starts_with(kVerifyWith))
        return {};
    std::string_view name = comment.substr(kVerifyWith.size());
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
        name.remove_suffix(1);
    // A bare name only: the comment is untrusted, and may not lead us out
    // of the key folders.
    if (name.empty() || name == "." || name == ".." ||
        name.find_first_of("/\\") != std::string_view::npos ||
        name.find('\0') != std::string_view::npos)
        return {};
    return std::string(name);
}
