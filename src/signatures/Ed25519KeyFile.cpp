/*
 * Reads the line layout that signify and minisign files share, and parses public key files with
 * it. Each line reader returns the offset where the next line starts, so a parser chains them:
 * ReadCommentLine first, then ReadBase64Line from its offset. The two text functions turn the same
 * eight key number bytes into each tool's own spelling.
 */
#include "signatures/Ed25519KeyFile.h"

#include "signatures/Base64.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::string_view kUntrusted = "untrusted comment: ";
// Comments are one line of text; a longer one is no key file of these tools.
constexpr std::size_t kCommentLimit = 1024;

std::string Hex(const std::uint8_t* bytes, std::size_t size) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        text.push_back(digits[bytes[i] >> 4]);
        text.push_back(digits[bytes[i] & 15]);
    }
    return text;
}

} // namespace

// The prefix must hold no line feed, so that the first one found lies at or after its end and the
// subtraction cannot wrap. The returned comment is a view into the given bytes.
std::optional<CommentLine> ReadCommentLine(std::string_view bytes, std::string_view prefix) {
    if (!bytes.starts_with(prefix))
        return std::nullopt;
    const std::size_t end = bytes.find('\n');
    if (end == std::string_view::npos || end - prefix.size() > kCommentLimit)
        return std::nullopt;
    std::string_view comment = bytes.substr(prefix.size(), end - prefix.size());
    if (comment.ends_with('\r'))
        comment.remove_suffix(1);
    return CommentLine{comment, end + 1};
}

std::optional<Base64Line> ReadBase64Line(std::string_view bytes, std::size_t at, std::size_t size) {
    if (at > bytes.size())
        return std::nullopt;
    std::size_t end = bytes.find('\n', at);
    const std::size_t next = end == std::string_view::npos ? bytes.size() : end + 1;
    if (end == std::string_view::npos)
        end = bytes.size();
    std::string_view line = bytes.substr(at, end - at);
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    // Four characters for every three bytes, padded.
    if (line.size() != (size + 2) / 3 * 4)
        return std::nullopt;
    std::optional<std::string> decoded = DecodeBase64(line);
    // The length alone does not fix the size: 44 characters may decode to 31, 32 or 33 bytes,
    // depending on the padding.
    if (!decoded || decoded->size() != size)
        return std::nullopt;
    return Base64Line{std::move(*decoded), next};
}

std::optional<Ed25519KeyFile> ParseEd25519KeyFile(std::string_view bytes) {
    const std::optional<CommentLine> comment = ReadCommentLine(bytes, kUntrusted);
    if (!comment)
        return std::nullopt;
    // 42 is 2 bytes of "Ed", 8 of key number and 32 of key, hence the offsets 2 and 10 below.
    const std::optional<Base64Line> line = ReadBase64Line(bytes, comment->next, 42);
    if (!line || line->bytes.compare(0, 2, "Ed") != 0)
        return std::nullopt;
    // Nothing but blank lines may follow.
    if (bytes.substr(line->next).find_first_not_of("\r\n") != std::string_view::npos)
        return std::nullopt;
    Ed25519KeyFile key;
    key.comment = std::string(comment->comment);
    std::memcpy(key.keyNumber.data(), line->bytes.data() + 2, key.keyNumber.size());
    std::memcpy(key.key.data(), line->bytes.data() + 10, key.key.size());
    return key;
}

std::string SignifyKeyText(const KeyNumber& number) {
    return Hex(number.data(), number.size());
}

std::string MinisignKeyText(const KeyNumber& number) {
    KeyNumber reversed = number;
    std::reverse(reversed.begin(), reversed.end());
    // minisign prints the number without leading zeros.
    std::string text = Hex(reversed.data(), reversed.size());
    // The bytes 01 02 followed by six zeros reverse to "0000000000000201" and give "201". For an
    // all-zero number the search finds nothing, and the minimum keeps the last digit, giving "0".
    const std::size_t first = std::min(text.find_first_not_of('0'), text.size() - 1);
    return text.substr(first);
}
