// Checksum lists and pasted digests on any bytes: every entry read has a
// usable name, candidates that all fit its upper-case digest, one only where
// something named the algorithm, and reads back the same from the GNU line
// that writes it; looking up one name finds exactly the entries a full parse
// has for it, also a one-file list's own name with its bare digests; a pasted
// digest is one that its own text, in any case and with blanks around, gives
// again, with the candidates of its length.
//
// The first byte picks the list's name (and with it the format, implied
// algorithm and one-file stem); the rest is the list (PGP armour, OpenSSL and
// BSD tags, group headers, bare and gpg --print-md digests), and also the
// pasted text.
#include "workflow/ChecksumList.h"
#include "workflow/PastedDigest.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kListNames[] = {"CHECKSUMS",
                                           "SHA256SUMS",
                                           "x.md4",
                                           "release.sfv",
                                           "MD5SUMS.txt",
                                           "SHA1SUMS",
                                           "x.iso.sha256",
                                           "Fedora-39-x86_64-CHECKSUM",
                                           "x.iso.DIGESTS",
                                           "b2sums.txt",
                                           "p_1.0_checksums.txt",
                                           "x.iso.sha3-256sum",
                                           "B3SUMS",
                                           "x.iso.b3"};

bool IsUpperHex(std::string_view text) {
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    return true;
}

std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

void CheckEntry(const ChecksumEntry& entry) {
    if (entry.name.empty() || !IsUpperHex(entry.hex))
        std::abort();
    // No candidates exactly when an algorithm we lack is named instead.
    if (entry.candidates.empty() == entry.unsupported.empty())
        std::abort();
    if (entry.candidates.empty())
        return;
    for (DigestKind algorithm : entry.candidates)
        if (DigestKindHexLength(algorithm) != entry.hex.size())
            std::abort();
    // Several candidates are all those of the length, in its order.
    const std::vector<DigestKind> all = DigestKindsOfHexLength(entry.hex.size());
    if (entry.candidates.size() > 1 &&
        !std::equal(entry.candidates.begin(), entry.candidates.end(), all.begin(), all.end()))
        std::abort();
    // Written back as a GNU line, the entry reads the same.
    const bool escaped = ChecksumNameNeedsEscape(entry.name);
    const std::string line =
        (escaped ? "\\" : "") + Lower(entry.hex) + "  " + EscapeChecksumName(entry.name);
    const std::optional<DigestKind> named =
        entry.candidates.size() == 1 ? std::optional(entry.candidates.front()) : std::nullopt;
    std::optional<ChecksumEntry> again = ParseChecksumLine(line, named);
    if (!again || again->name != entry.name || again->hex != entry.hex ||
        again->candidates != entry.candidates)
        std::abort();
}

bool SameEntry(const ChecksumEntry& a, const ChecksumEntry& b) {
    return a.name == b.name && a.candidates == b.candidates && a.hex == b.hex &&
           a.tagged == b.tagged && a.unsupported == b.unsupported;
}

// The search that reads only lines holding the name agrees with a full parse.
void CheckLookup(std::string_view bytes, const ChecksumListFormat& format,
                 const std::vector<ChecksumEntry>& all, std::string_view fileName) {
    if (fileName.empty() || fileName.find('/') != std::string_view::npos)
        return;
    std::vector<const ChecksumEntry*> expected;
    for (const ChecksumEntry& entry : all)
        if (entry.name == fileName ||
            (entry.name.starts_with("./") && entry.name.substr(2) == fileName))
            expected.push_back(&entry);
    const std::vector<ChecksumEntry> found = ParseChecksumListFor(bytes, format, fileName);
    if (found.size() != expected.size())
        std::abort();
    for (std::size_t i = 0; i < found.size(); ++i)
        if (!SameEntry(found[i], *expected[i]))
            std::abort();
}

void CheckPaste(std::string_view text) {
    std::optional<PastedDigest> pasted = ParsePastedDigest(text);
    if (!pasted)
        return;
    if (pasted->candidates.empty() || !IsUpperHex(pasted->hex) ||
        (pasted->named && pasted->candidates.size() != 1))
        std::abort();
    for (DigestKind algorithm : pasted->candidates)
        if (DigestKindHexLength(algorithm) != pasted->hex.size())
            std::abort();
    const std::string lower = Lower(pasted->hex);
    if (!SameDigest(lower, pasted->hex))
        std::abort();
    // The bare digest has every candidate of its length; an unnamed paste
    // has the same.
    std::optional<PastedDigest> bare = ParsePastedDigest(" \t" + lower + "\r\n");
    if (!bare || bare->hex != pasted->hex || bare->named ||
        (!pasted->named && bare->candidates != pasted->candidates))
        std::abort();
    // The kind to compare with always fits the digest.
    const DigestKind kind = PastedDigestKind(*pasted, 1, 2);
    if (DigestKindHexLength(kind) != pasted->hex.size())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::string_view listName = kListNames[data[0] % std::size(kListNames)];
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    std::optional<ChecksumListFormat> format = ChecksumListFormatOf(listName);
    if (!format)
        std::abort();
    const std::vector<ChecksumEntry> all = ParseChecksumList(bytes, *format);
    for (const ChecksumEntry& entry : all) {
        CheckEntry(entry);
        if (format->algorithm && !entry.tagged && entry.candidates.size() != 1 &&
            entry.unsupported.empty())
            std::abort();
    }
    // Names the list gives, one it may only hold inside other bytes, and a
    // one-file list's own.
    CheckLookup(bytes, *format, all, "x");
    if (!format->stem.empty())
        CheckLookup(bytes, *format, all, format->stem);
    for (std::size_t i = 0; i < all.size() && i < 4; ++i) {
        std::string_view name = all[i].name;
        if (name.starts_with("./"))
            name.remove_prefix(2);
        CheckLookup(bytes, *format, all, name);
    }
    CheckPaste(bytes);
    return 0;
}
